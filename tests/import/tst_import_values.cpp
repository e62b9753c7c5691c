/*
 * Tests the import value helpers directly: the range each number field allows, whether the shared
 * range table matches the table structures, the accepted date span, locale-dependent number
 * reading and type overflow. ImportNumber reads text into a DecimalNumber, which is then compared
 * after four-decimal rounding against ImportFieldRange's limit or passed to ImportNumberValue,
 * which throws when the field type cannot hold it. The default locale is English (Canada) for
 * every test. numbers() switches it only around one call.
 */
#include "field_ranges.h"
#include "import_values.h"

#include <QLocale>
#include <QTest>

class TestImportValues : public QObject {
    Q_OBJECT

private slots:
    // Rows such as "999,999,999.99" below rely on this locale reading commas as thousands groups.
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
        // 99.5 fails against a limit of 99, so fractions are not dropped before the comparison.
        QTest::newRow("pay periods to date") << false << "PAYPERIODSTODATEPLAN"
                                             << "99"
                                             << "99.5"
                                             << " 99";
        QTest::newRow("amount included") << false << "TBINCLUDEDQCUR"
                                         << "999,999,999.99"
                                         << "1,000,000,000"
                                         << " 999999999.99";
        // 999999999.99004 rounds at four decimals to 999999999.9900 and passes. 999999999.991
        // becomes 999999999.9910, which is above the limit.
        QTest::newRow("cost, past the cents") << true << "COST"
                                              << "999999999.99004"
                                              << "999999999.991"
                                              << " 999999999.99";
        // An exponent form is read as a number, and 1E9 is one cent above the limit.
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
        // 1.0001 is the smallest four-decimal step above a rate limit of 1.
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
        // A value at the limit passes and the next one above fails, both compared as scaled
        // integers.
        QVERIFY(in->roundedScaled(4) <= range.highestScaled);
        QVERIFY(out->roundedScaled(4) > range.highestScaled);
        // ImportRangeNum writes the limit with a leading space, as the refusal messages show it.
        QCOMPARE(ImportRangeNum(range.highestScaled), shown);
    }

    // Every number field but the record numbers has its range in the shared table,
    // and a file may give no more than it.
    void everyNumberFieldHasItsRange() {
        // Only these five record-number fields are expected to have no entry in the shared range
        // table.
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
                // This holds when exactly one of the two is true: the field has a range, or it is
                // a record number.
                QVERIFY2(range.has_value() != recordNumbers.contains(f.name), qPrintable(name));
                // Where both exist, the import limit must equal the shared table's limit.
                if (range) QCOMPARE(ImportFieldRange(f).highestScaled, range->highestScaled);
            }
        }
    }

    void dates_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("taken");
        // Year 100 to year 9999 is accepted. 99-12-31, year 10000, a negative year and an invalid
        // QDate are refused.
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

    // Numbers as a file gives them: as the locale writes them, else with commas
    // grouping thousands; a group mark before anything but three figures is no
    // number, never a value with the mark dropped.
    void numbers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // plain C digits; empty when not numeric
        // The same rows run in each locale. The french flag flips the rows where a comma can be
        // read as the decimal mark, such as "1234,567" as 1234.567, while English refuses a group
        // before four figures.
        for (const char* l : {"en_CA", "en_US", "fr_CA"}) {
            const QByteArray at = QByteArray(l) + ' ';
            const bool french = QByteArray(l).startsWith("fr");
            QTest::newRow(at + "plain whole") << l << "1234567"
                                              << "1234567";
            QTest::newRow(at + "commas grouping") << l << "1,234,567"
                                                  << "1234567";
            QTest::newRow(at + "commas grouping and a point") << l << "1,234,567.89"
                                                              << "1234567.89";
            QTest::newRow(at + "decimal comma") << l << "12345,67" << (french ? "12345.67" : "");
            QTest::newRow(at + "two figures after the comma")
                << l << "1,23" << (french ? "1.23" : "");
            QTest::newRow(at + "four figures first")
                << l << "1234,567" << (french ? "1234.567" : "");
            QTest::newRow(at + "short middle group") << l << "1,23,456"
                                                     << "";
            QTest::newRow(at + "comma after the point") << l << "1.234,5"
                                                        << "";
            QTest::newRow(at + "comma first") << l << ",123" << (french ? "0.123" : "");
            // In French the comma is decimal, so (1,234) is -1.234; in English it is a group,
            // giving -1234.
            QTest::newRow(at + "negative in parentheses")
                << l << "(1,234)" << (french ? "-1.234" : "-1234");
            QTest::newRow(at + "commas only") << l << ",,,"
                                              << "";
        }
        // French Canada takes a space, a no-break space or a narrow no-break space as group marks;
        // English (Canada) refuses a space.
        QTest::newRow("fr_CA space") << "fr_CA"
                                     << "1 234,56"
                                     << "1234.56";
        QTest::newRow("fr_CA no-break space")
            << "fr_CA" << QString::fromUtf8("1\u00a0234,56") << "1234.56";
        QTest::newRow("fr_CA narrow no-break space")
            << "fr_CA" << QString::fromUtf8("1\u202f234\u202f567,8") << "1234567.8";
        QTest::newRow("fr_CA short space group") << "fr_CA"
                                                 << "12 34,5"
                                                 << "";
        QTest::newRow("en_CA space") << "en_CA"
                                     << "1 234.56"
                                     << "";
    }
    void numbers() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, value);
        // The default locale is restored before any QCOMPARE. A failing compare returns at once
        // and would otherwise leave the next rows in the wrong locale.
        QLocale::setDefault(QLocale(locale));
        const std::optional<DecimalNumber> d = ImportNumber(text);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Canada));
        QCOMPARE(d.has_value(), !value.isEmpty());
        // The value is compared as plain digits with a point, not in the locale's own format.
        if (d) QCOMPARE(QString::fromStdString(d->toPlainString()), value);
    }

    // What a field's type cannot hold is an overflow the import check reports
    // with its line and column; the value itself is never cut to fit.
    void numberValueOverflow_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        // Integer takes up to 32767 and Long up to 2147483647; one more fails each, and 1E+16
        // overflows Currency.
        QTest::newRow("integer at its limit") << "Integer"
                                              << "32767" << true;
        QTest::newRow("integer past its limit") << "Integer"
                                                << "32768" << false;
        QTest::newRow("long at its limit") << "Long"
                                           << "2147483647" << true;
        QTest::newRow("long past its limit") << "Long"
                                             << "2147483648" << false;
        QTest::newRow("currency past its limit") << "Currency"
                                                 << "1E+16" << false;
    }
    void numberValueOverflow() {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        // Only the type is set, since the overflow depends on the field type alone.
        FieldDef field{};
        field.type = type == u"Integer" ? FieldType::Integer
                     : type == u"Long"  ? FieldType::Long
                                        : FieldType::Currency;
        const std::optional<DecimalNumber> d = ImportNumber(text);
        QVERIFY(d);
        // Overflow is reported by any std::exception from ImportNumberValue, never by a value cut
        // to fit.
        bool thrown = false;
        try {
            ImportNumberValue(field, *d);
        } catch (const std::exception&) {
            thrown = true;
        }
        QCOMPARE(thrown, !fits);
    }
};

QTEST_MAIN(TestImportValues)
#include "tst_import_values.moc"
