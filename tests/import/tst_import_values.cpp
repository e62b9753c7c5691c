#include "field_ranges.h"
#include "import_values.h"

#include <QLocale>
#include <QTest>

class TestImportValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::Canada)); }

    // The most each kind of number field takes from a file, which is what the
    // windows take: a value at the limit passes, the next one above does not.
    void largestValues_data() {
        QTest::addColumn<bool>("vehicles");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("shown"); // the limit as the refusal writes it

        QTest::newRow("pay periods") << false << "PAYPERIODS"
                                     << "99"
                                     << "100"
                                     << " 99";
        QTest::newRow("pay periods to date") << false << "PAYPERIODSTODATEPLAN"
                                             << "99"
                                             << "99.5"
                                             << " 99";
        QTest::newRow("amount included") << false << "TBINCLUDEDQCUR"
                                         << "999,999,999.99"
                                         << "1,000,000,000"
                                         << " 999999999.99";
        QTest::newRow("cost, past the cents") << true << "COST"
                                              << "999999999.99004"
                                              << "999999999.991"
                                              << " 999999999.99";
        QTest::newRow("reimbursement") << true << "OPCOSTREIMBPLAN"
                                       << "999999999.99"
                                       << "1E9"
                                       << " 999999999.99";
        QTest::newRow("days") << true << "DAYSAVAILABLECUR"
                              << "366"
                              << "367"
                              << " 366";
        QTest::newRow("kilometres") << true << "PERSONALKMPLAN"
                                    << "999,999"
                                    << "1,000,000"
                                    << " 999999";
        QTest::newRow("rate as a fraction") << true << "GSTRATE"
                                            << "1"
                                            << "1.0001"
                                            << " 1";
    }
    void largestValues() {
        QFETCH(bool, vehicles);
        QFETCH(QString, field);
        QFETCH(QString, inside);
        QFETCH(QString, outside);
        QFETCH(QString, shown);
        const QHash<QString, FieldDef> fields = ImportableFields(vehicles);
        QVERIFY(fields.contains(field));
        const ImportRange range = ImportFieldRange(fields.value(field));
        // The check compares a number rounded to four decimals with the limit.
        const std::optional<DecimalNumber> in = ImportNumber(inside), out = ImportNumber(outside);
        QVERIFY(in && out);
        QVERIFY(in->roundedScaled(4) <= range.highestScaled);
        QVERIFY(out->roundedScaled(4) > range.highestScaled);
        QCOMPARE(ImportRangeNum(range.highestScaled), shown);
    }

    // Every number field but the record numbers has its range in the shared table,
    // and a file may give no more than it.
    void everyNumberFieldHasItsRange() {
        const QStringList recordNumbers = {"CompanyNumber", "CurrentEmployeeNumber",
                                           "EmployeeNumber", "CurrentVehicleNumber",
                                           "VehicleNumber"};
        for (const char* table : {"Company", "Employee", "Vehicle"}) {
            const FieldList list = TblStruct(QLatin1String(table));
            for (const FieldDef& f : list.fields()) {
                if (f.type != FieldType::Integer && f.type != FieldType::Long &&
                    f.type != FieldType::Currency)
                    continue;
                const std::optional<FieldRange> range = FieldRangeOf(f.name);
                const QString name = QLatin1String(table) + QLatin1Char('.') + f.name;
                QVERIFY2(range.has_value() != recordNumbers.contains(f.name), qPrintable(name));
                if (range) QCOMPARE(ImportFieldRange(f).highestScaled, range->highestScaled);
            }
        }
    }

    void dates_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("taken");
        QTest::newRow("last day of the year 99") << QDate(99, 12, 31) << false;
        QTest::newRow("the empty date") << QDate(100, 1, 1) << true;
        QTest::newRow("last day of the year 9999") << QDate(9999, 12, 31) << true;
        QTest::newRow("the year 10000") << QDate(10000, 1, 1) << false;
        QTest::newRow("before the common era") << QDate(-50, 1, 1) << false;
        QTest::newRow("no date") << QDate() << false;
    }
    void dates() {
        QFETCH(QDate, date);
        QFETCH(bool, taken);
        QCOMPARE(ImportDateInRange(date), taken);
    }
};

QTEST_MAIN(TestImportValues)
#include "tst_import_values.moc"
