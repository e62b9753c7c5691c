/*
 * Converts both Jet fixtures once into a shared temporary folder, then checks the converted
 * copies. The checks cover format detection from the first bytes, date serials, every stored value
 * read back as text, amounts patched into the raw bytes, a schema identical to a freshly created
 * file, and roll-forward of the converted data. The start-up cases drive OpenDatabase inside a
 * DbFixture and check which prompts appear, which files are left in the folder and that the source
 * bytes are untouched. QtTest runs initTestCase before any data function, so every case that reads
 * converted_ depends on it having succeeded.
 */
#include "db_fixture.h"

#include "currency.h"
#include "database.h"
#include "failure.h"
#include "jet_reader.h"
#include "legacy_convert.h"
#include "open_database.h"
#include "roll_forward.h"
#include "table_defs.h"
#include "table_setup.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

// Last year's file as the earlier Windows editions wrote it, and the same data
// with an Employee table that lacks MultipleVehicle and has a Notes field.
const QString kPlain = QStringLiteral("Krb2014.mdb");
const QString kExtraField = QStringLiteral("Krb2014-extra-field.mdb");

// KR_FIXTURES must expand to a string literal, because it is joined to "/legacy/" at compile time.
QString Fixture(const QString& name) {
    return QStringLiteral(KR_FIXTURES "/legacy/") + name;
}

// An open failure is not checked: a file that cannot be opened reads as an empty array, which then
// fails the byte comparisons that callers make.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A stored value as text: NULL, text in quotes, amounts with four decimals, ISO dates.
QString Shown(const QVariant& value, const QString& storedType) {
    if (storedType == QLatin1String("null")) return QStringLiteral("NULL");
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toPlainString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    default:
        return value.toString();
    }
}

// One field of every record of a table, by record number.
QString ColumnOf(const QString& path, const QString& table, const QString& field) {
    // Table and field names are pasted into the SQL, so only the test's own constants may be
    // passed here.
    Database db;
    db.open(path);
    QStringList out;
    // Ordering by AutoNumberField lists values by record number, so a deleted record simply leaves
    // no entry, as in "1,3,4" for the companies.
    for (const Row& r : db.select(QStringLiteral("SELECT %1, typeof(%1) FROM %2 ORDER BY %3")
                                      .arg(field, table, AutoNumberField(table))))
        out << Shown(r.at(0), r.at(1).toString());
    return out.join(QLatin1Char(','));
}

// Everything that makes up a file's structure.
QString StructureOf(const QString& path) {
    Database db;
    db.open(path);
    QStringList out{db.scalar(QStringLiteral("PRAGMA application_id")).toString(),
                    db.scalar(QStringLiteral("PRAGMA user_version")).toString()};
    for (const Row& r :
         db.select(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT "
                                  "LIKE 'sqlite%' ORDER BY type, name")))
        out << r.at(0).toString() + QLatin1Char(' ') + r.at(1).toString() + QLatin1Char(' ') +
                   r.at(2).toString();
    return out.join(QLatin1Char('\n'));
}

// The program folder's files, lock files left out.
QStringList Files(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (!name.endsWith(QLatin1String(".lock"))) out << name;
    return out;
}

// The fixture with the amount of vehicle 1's Cost (12345.6789, stored once in
// the file as a 64-bit count of ten-thousandths) replaced.
QByteArray WithVehicleCost(qint64 raw) {
    QByteArray bytes = ReadAll(Fixture(kPlain));
    QByteArray from(8, '\0'), to(8, '\0');
    qToLittleEndian<qint64>(123456789, from.data());
    qToLittleEndian<qint64>(raw, to.data());
    const qsizetype at = bytes.indexOf(from);
    // An empty result means the pattern was not found or was found twice, where a replacement
    // could land somewhere other than the Cost. The caller verifies that the result is not empty.
    if (at < 0 || bytes.indexOf(from, at + 1) >= 0) return {};
    bytes.replace(at, 8, to);
    return bytes;
}

} // namespace

class TstLegacyConvert : public QObject {
    Q_OBJECT
    QTemporaryDir converted_;
    // Each converted copy keeps its fixture's file name inside converted_. The folder lives as
    // long as the test object, so every case reads the same conversions.
    QString convertedPath(const QString& fixture) const { return converted_.filePath(fixture); }

private slots:
    void initTestCase();
    void detectsTheFormatByItsFirstBytes_data();
    void detectsTheFormatByItsFirstBytes();
    void datesFromTheStoredNumber_data();
    void datesFromTheStoredNumber();
    void keepsEveryValue_data();
    void keepsEveryValue();
    void amountsAtTheLimits_data();
    void amountsAtTheLimits();
    void convertedFileHasTheStructureOfANewFile();
    void rollForwardAfterConversion_data();
    void rollForwardAfterConversion();
    void startUpBringsLastYearsJetFileForward();
    void startUpConvertsThisYearsJetFile();
    void damagedFileChangesNothing_data();
    void damagedFileChangesNothing();
};

void TstLegacyConvert::initTestCase() {
    // The fixtures are checked first, so a missing file gives a clear message instead of a
    // conversion failure further on.
    for (const QString& name : {kPlain, kExtraField})
        QVERIFY2(
            QFile::exists(Fixture(name)),
            qPrintable(QStringLiteral("fixture missing: %1 (it belongs in tests/fixtures/legacy)")
                           .arg(Fixture(name))));
    // The conversion must ask nothing, produce a file that Detect calls Ours, and leave no ".part"
    // file beside the output.
    DbFixture fx;
    for (const QString& name : {kPlain, kExtraField}) {
        ConvertJetDatabase(Fixture(name), convertedPath(name));
        QVERIFY(fx.env.prompts().shown.isEmpty());
        QCOMPARE(Database::Detect(convertedPath(name)), DbFileKind::Ours);
        QVERIFY(!QFile::exists(convertedPath(name) + QStringLiteral(".part")));
    }
}

void TstLegacyConvert::detectsTheFormatByItsFirstBytes_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    // jet3 differs from the fixture in one zeroed byte, which Detect must read as the older
    // format. moved drops the first four bytes, so the signature no longer sits where Detect looks
    // for it.
    const QByteArray jet4 = ReadAll(Fixture(kPlain));
    QByteArray jet3 = jet4;
    jet3[0x14] = 0;
    QByteArray moved = jet4;
    moved.remove(0, 4);
    QTest::newRow("version 4") << jet4 << int(DbFileKind::Jet4);
    QTest::newRow("version 3") << jet3 << int(DbFileKind::Jet3);
    QTest::newRow("signature out of place") << moved << int(DbFileKind::NotADatabase);
    // This row reads the copy made in initTestCase.
    QTest::newRow("ours") << ReadAll(convertedPath(kPlain)) << int(DbFileKind::Ours);
    // An empty file must be classed as not a database rather than raise an error.
    QTest::newRow("empty") << QByteArray() << int(DbFileKind::NotADatabase);
}

void TstLegacyConvert::detectsTheFormatByItsFirstBytes() {
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    QTemporaryDir dir;
    // The name says nothing: only the first bytes count.
    const QString path = dir.filePath(QStringLiteral("Krb2015.txt"));
    WriteAll(path, content);
    QCOMPARE(int(Database::Detect(path)), kind);
}

void TstLegacyConvert::datesFromTheStoredNumber_data() {
    // Serials count days from 1899-12-30; for example, 41699 days later is 2014-03-01. Dates range
    // from year 100 to 9999, and -657434 gives 0100-01-01, the value the converted files hold for
    // unset dates. One day past either end, or NaN, gives a null QDate.
    QTest::addColumn<double>("serial");
    QTest::addColumn<QDate>("date");
    QTest::newRow("empty date") << -657434.0 << QDate(100, 1, 1);
    QTest::newRow("day zero") << 0.0 << QDate(1899, 12, 30);
    QTest::newRow("ordinary") << 41699.0 << QDate(2014, 3, 1);
    QTest::newRow("time of day dropped") << 41699.75 << QDate(2014, 3, 1);
    // Before day zero the fraction counts forward from the whole day.
    QTest::newRow("before 1900 with a time") << -1.25 << QDate(1899, 12, 29);
    // The half day is dropped, which still gives the last valid day; the next whole serial,
    // 2958466, is already out of range.
    QTest::newRow("last date") << 2958465.5 << QDate(9999, 12, 31);
    QTest::newRow("before year 100") << -657435.0 << QDate();
    QTest::newRow("after 9999") << 2958466.0 << QDate();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QDate();
}

void TstLegacyConvert::datesFromTheStoredNumber() {
    QFETCH(double, serial);
    QFETCH(QDate, date);
    QCOMPARE(JetReader::DateFromSerial(serial), date);
}

// Each row names one converted fixture, one table and one field, with the field's values for every
// record joined by commas. The accented UTF-8 text checks that non-ASCII names survive the
// conversion.
void TstLegacyConvert::keepsEveryValue_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // by record number, as Shown() writes them

    // fixture refers to kPlain or kExtraField itself, so comparing it with kPlain picks the prefix
    // for the row name.
    const struct {
        const QString& fixture;
        const char *table, *field, *expected;
    } rows[] = {
        // Company 2 was deleted: the numbers keep their gap.
        {kPlain, "Company", "CompanyNumber", "1,3,4"},
        {kPlain, "Company", "Name1",
         "\"Société Québécoise Ltée\",\"Lakeshore Motors Inc.\",\"Prairie Widgets Ltd.\""},
        {kPlain, "Company", "Name2", "\"Division des véhicules d'entreprise\",\"\",NULL"},
        {kPlain, "Company", "Address2", "\"Bureau 500\",\"\",NULL"},
        {kPlain, "Company", "City", "\"Montréal\",\"Toronto\",\"Edmonton\""},
        {kPlain, "Company", "Dealership", "false,true,false"},
        {kPlain, "Company", "LargeBusiness", "true,false,false"},
        {kPlain, "Company", "AveCostCurr", "0.0000,31250.5000,19999.9900"},
        {kPlain, "Company", "AveCostPlan", "0.0000,32875.1234,0.0000"},
        {kPlain, "Company", "PayPeriodsToDatePlan", "4,10,3"},
        {kPlain, "Company", "CurrentEmployeeNumber", "1,4,0"},
        {kPlain, "Employee", "CompanyNumber", "1,1,3,3,3,4,4"},
        {kPlain, "Employee", "Name",
         "\"Gagnon, Marie-Hélène\",\"Côté, François\",\"Smith, John\",\"O'Neil, Patrick\","
         "\"Wong, Grace\",\"Doe, Jane\",\"Macdonald, Ian\""},
        {kPlain, "Employee", "Department",
         "\"ADMIN\",\"FIN\",\"SALES\",\"SERV\",\"\",NULL,\"OPS\""},
        {kPlain, "Employee", "Prov", "\"QC\",\"QC\",\"ON\",\"ON\",\"ON\",NULL,\"AB\""},
        {kPlain, "Employee", "PayPeriods", "26,26,52,52,52,NULL,12"},
        {kPlain, "Employee", "TBIncludedCur",
         "4321.5678,0.0000,5200.0000,3120.7500,2600.0100,NULL,1800.0000"},
        {kPlain, "Employee", "TBIncludedQPlan", "676.6400,0.0000,0.0000,0.0000,0.0000,NULL,0.0000"},
        {kPlain, "Employee", "Salesperson", "false,false,true,false,false,false,false"},
        {kPlain, "Employee", "UseOptionalCalc", "true,false,false,true,false,false,false"},
        {kPlain, "Employee", "MultipleVehicle", "true,false,false,false,true,false,true"},
        {kPlain, "Employee", "CurrentVehicleNumber", "2,0,3,5,7,8,10"},
        {kPlain, "Vehicle", "EmployeeNumber", "1,1,3,4,4,5,5,6,7,7"},
        {kPlain, "Vehicle", "DateAvailable",
         "2013-06-15,2014-03-01,2014-01-01,2014-05-15,2011-09-01,2015-02-01,2012-01-10,2014-07-01,"
         "2014-11-01,2014-12-31"},
        {kPlain, "Vehicle", "DateReturned",
         "0100-01-01,0100-01-01,0100-01-01,2015-05-14,2014-04-30,0100-01-01,NULL,0100-01-01,"
         "2015-10-31,0100-01-01"},
        {kPlain, "Vehicle", "Cost",
         "12345.6789,549.9900,31250.5000,287.4567,23999.9900,35678.1234,19500.0000,28000.0000,"
         "689.5000,20999.9999"},
        {kPlain, "Vehicle", "Leased", "false,true,false,true,false,false,false,false,true,false"},
        {kPlain, "Vehicle", "CostType",
         "\"C\",\"M\",\"C\",\"P\",\"C\",\"C\",\"C\",\"C\",\"M\",\"C\""},
        {kPlain, "Vehicle", "DaysAvailablePlan", "365,365,365,134,0,334,365,365,304,365"},
        {kPlain, "Vehicle", "PSTRate",
         "0.0997,0.0997,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000"},
        {kPlain, "Vehicle", "SBCReimbCur",
         "1200.5000,0.0000,0.0000,100.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0100"},
        // Vehicle 3's serial number is empty, vehicle 8's null.
        {kPlain, "Vehicle", "SerialNumber",
         "\"4T1BF1FK5DU123456\",\"5J6RM4H50EL012345\",\"\",\"1FTFW1EF0EFA00001\","
         "\"1G1ZC5E09BF000002\",\"1N4AZ0CP0FC300003\",\"JM1BL1V72C1000004\",NULL,"
         "\"4S4BSANC0F3000005\",\"2T1BURHE0FC000006\""},
        // The Employee table without MultipleVehicle: it takes its default, and the
        // fields on either side of it keep their values.
        {kExtraField, "Employee", "MultipleVehicle", "false,false,false,false,false,false,false"},
        {kExtraField, "Employee", "UseOptionalCalc", "true,false,false,true,false,false,false"},
        {kExtraField, "Employee", "Department",
         "\"ADMIN\",\"FIN\",\"SALES\",\"SERV\",\"\",NULL,\"OPS\""},
        {kExtraField, "Employee", "Name",
         "\"Gagnon, Marie-Hélène\",\"Côté, François\",\"Smith, John\",\"O'Neil, Patrick\","
         "\"Wong, Grace\",\"Doe, Jane\",\"Macdonald, Ian\""},
        {kExtraField, "Vehicle", "Cost",
         "12345.6789,549.9900,31250.5000,287.4567,23999.9900,35678.1234,19500.0000,28000.0000,"
         "689.5000,20999.9999"},
    };
    // Row names such as "plain Vehicle.Cost" must be unique within the table. Only expected is
    // decoded as UTF-8, because table and field names are ASCII.
    for (const auto& r : rows)
        QTest::addRow("%s %s.%s", r.fixture == kPlain ? "plain" : "extra field", r.table, r.field)
            << r.fixture << QString::fromLatin1(r.table) << QString::fromLatin1(r.field)
            << QString::fromUtf8(r.expected);
}

void TstLegacyConvert::keepsEveryValue() {
    QFETCH(QString, fixture);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    DbFixture fx;
    QCOMPARE(ColumnOf(convertedPath(fixture), table, field), expected);
}

void TstLegacyConvert::amountsAtTheLimits_data() {
    // raw is the stored count of ten-thousandths: -123456789 gives -12345.6789, and -100 gives
    // -0.0100. The largest 64-bit value, 9223372036854775807, must come out as
    // 922337203685477.5807 digit for digit, which a double could not hold exactly.
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative") << qint64(-123456789) << "-12345.6789";
    QTest::newRow("a cent below zero") << qint64(-100) << "-0.0100";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922337203685477.5807";
}

void TstLegacyConvert::amountsAtTheLimits() {
    QFETCH(qint64, raw);
    QFETCH(QString, expected);
    DbFixture fx;
    // The patched image is written into the fixture's folder and converted there, and only the
    // first Cost value (vehicle 1's) is compared.
    const QByteArray bytes = WithVehicleCost(raw);
    QVERIFY(!bytes.isEmpty());
    const QString jet = fx.env.path(QStringLiteral("amount.mdb"));
    WriteAll(jet, bytes);
    const QString ours = fx.env.path(QStringLiteral("converted.mdb"));
    ConvertJetDatabase(jet, ours);
    QCOMPARE(ColumnOf(ours, QStringLiteral("Vehicle"), QStringLiteral("Cost"))
                 .section(QLatin1Char(','), 0, 0),
             expected);
}

void TstLegacyConvert::convertedFileHasTheStructureOfANewFile() {
    DbFixture fx;
    const QString fresh = fx.env.path(QStringLiteral("new.mdb"));
    Database::Create(fresh);
    {
        // The block closes this exclusive connection before StructureOf opens the file again.
        Database db;
        db.open(fresh, Database::Mode::Exclusive);
        TblSetupAll(db);
    }
    const QString expected = StructureOf(fresh);
    // The reference schema must use AUTOINCREMENT, so an equal converted schema does too, which
    // the numbering check below relies on.
    QVERIFY(expected.contains(QStringLiteral("AUTOINCREMENT")));
    for (const QString& name : {kPlain, kExtraField}) {
        QCOMPARE(StructureOf(convertedPath(name)), expected);
        // A record added after the conversion is numbered after the kept ones.
        const QString copy = fx.env.path(name);
        QVERIFY(QFile::copy(convertedPath(name), copy));
        Database db;
        db.open(copy);
        db.execute(QStringLiteral("INSERT INTO Vehicle (Description) VALUES ('New')"));
        // The ten vehicles kept are numbered up to 10, so the next record gets 11.
        QCOMPARE(db.lastInsertId(), 11);
    }
}

void TstLegacyConvert::rollForwardAfterConversion_data() {
    // With planning, each planning field moves into its current counterpart: the company to-date
    // periods 4,10,3 were PayPeriodsToDatePlan, and the current days equal the old
    // DaysAvailablePlan. Without planning, the current figures start at zero.
    QTest::addColumn<bool>("planning");
    QTest::addColumn<QString>("companyToDate");
    QTest::addColumn<QString>("employeeOne"); // PayPeriodsToDateCur, TBIncludedCur, TBIncludedQCur
    QTest::addColumn<QString>("daysCur");
    QTest::newRow("planning brought forward") << true << "4,10,3"
                                              << "4,664.8500,676.6400"
                                              << "365,365,365,134,0,334,365,365,304,365";
    QTest::newRow("current year from zero") << false << "0,0,0"
                                            << "0,0.0000,0.0000"
                                            << "0,0,0,0,0,0,0,0,0,0";
}

void TstLegacyConvert::rollForwardAfterConversion() {
    QFETCH(bool, planning);
    QFETCH(QString, companyToDate);
    QFETCH(QString, employeeOne);
    QFETCH(QString, daysCur);
    DbFixture fx;
    const QString path = fx.env.path(QStringLiteral("Krb2015.mdb"));
    // The roll-forward works on a copy named for the new year, so the shared conversion is left
    // unchanged.
    QVERIFY(QFile::copy(convertedPath(kPlain), path));
    QVERIFY(RollForwardFile(path, planning));
    QVERIFY(fx.env.prompts().shown.isEmpty());

    const auto column = [&](const char* table, const char* field) {
        return ColumnOf(path, QString::fromLatin1(table), QString::fromLatin1(field));
    };
    // This expectation is the same in both rows, whichever way planning is set.
    QCOMPARE(column("Company", "AveCostCurr"), QStringLiteral("0.0000,32875.1234,19999.9900"));
    QCOMPARE(column("Company", "PayPeriodsToDateCur"), companyToDate);
    // The plan figures are cleared in both rows.
    QCOMPARE(column("Company", "PayPeriodsToDatePlan"), QStringLiteral("0,0,0"));
    QCOMPARE(QStringList({column("Employee", "PayPeriodsToDateCur").section(QLatin1Char(','), 0, 0),
                          column("Employee", "TBIncludedCur").section(QLatin1Char(','), 0, 0),
                          column("Employee", "TBIncludedQCur").section(QLatin1Char(','), 0, 0)})
                 .join(QLatin1Char(',')),
             employeeOne);
    // Planning copies DaysAvailablePlan 365,365,365,134,0,… into the current field, whereas no
    // planning gives zeros throughout.
    QCOMPARE(column("Vehicle", "DaysAvailableCur"), daysCur);
    // Vehicles 4, 5 and 9 are returned before 2016.
    QCOMPARE(column("Vehicle", "DaysAvailablePlan"),
             QStringLiteral("366,366,366,0,0,366,366,366,0,366"));
    // What the roll-forward does not touch stays as it was read.
    QCOMPARE(column("Company", "Name1"),
             QStringLiteral(
                 "\"Société Québécoise Ltée\",\"Lakeshore Motors Inc.\",\"Prairie Widgets Ltd.\""));
    // The 0100-01-01 dates and the one NULL come through the roll-forward unchanged.
    QCOMPARE(
        column("Vehicle", "DateReturned"),
        QStringLiteral(
            "0100-01-01,0100-01-01,0100-01-01,2015-05-14,2014-04-30,0100-01-01,NULL,0100-01-01,"
            "2015-10-31,0100-01-01"));
    QCOMPARE(column("Vehicle", "Cost").section(QLatin1Char(','), 0, 0),
             QStringLiteral("12345.6789"));
}

void TstLegacyConvert::startUpBringsLastYearsJetFileForward() {
    // Only Krb2014.mdb, a Jet file, is in the folder. Opening converts it and rolls it forward
    // into Krb2015.mdb through the RollForward function placed in the state. The one prompt is
    // answered Yes, so the company to-date periods take the plan values 4,10,3.
    KR_FILE_ONLY(
        "the folder's files read at start-up (a server's year is moved with copy-database)");
    DbFixture fx;
    const QString previous = fx.env.path(kPlain);
    QVERIFY(QFile::copy(Fixture(kPlain), previous));
    const QByteArray before = ReadAll(previous);
    fx.state.rollForward = RollForward;
    fx.env.prompts().answer(Answer::Yes);
    OpenDatabase();

    // The planning question is the one thing asked.
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Bring Planning Information Forward?"));
    QVERIFY(fx.state.Db.isOpen());
    QCOMPARE(Database::Detect(fx.dbPath()), DbFileKind::Ours);
    QCOMPARE(fx.state.rsCompany->value(QStringLiteral("Name1")).toString(),
             QStringLiteral("Lakeshore Motors Inc."));
    QCOMPARE(fx.state.Db
                 .scalar(QStringLiteral(
                     "SELECT group_concat(PayPeriodsToDateCur) FROM "
                     "(SELECT PayPeriodsToDateCur FROM Company ORDER BY CompanyNumber)"))
                 .toString(),
             QStringLiteral("4,10,3"));
    // The database is closed before the folder is listed.
    fx.state.closeDatabase();
    // Exactly the old and the new file remain, with no backup or intermediate file left behind.
    QCOMPARE(Files(fx.env.folder()), QStringList({kPlain, QStringLiteral("Krb2015.mdb")}));
    QCOMPARE(ReadAll(previous), before);
}

// The Jet file already carries this year's name, so it is converted in place and not rolled
// forward. The stub below counts its calls, and the count must stay zero.
void TstLegacyConvert::startUpConvertsThisYearsJetFile() {
    KR_FILE_ONLY("the folder's files read at start-up");
    DbFixture fx;
    QVERIFY(QFile::copy(Fixture(kExtraField), fx.dbPath()));
    const QByteArray original = ReadAll(fx.dbPath());
    // A backup of an earlier conversion is never overwritten.
    const QString earlier = fx.env.path(QStringLiteral("Krb2015-jet-backup.mdb"));
    WriteAll(earlier, "an earlier backup");
    int rolled = 0;
    // The stub returns true on each call, and rolled records how many calls were made.
    fx.state.rollForward = [&](const QString&) { return ++rolled > 0; };
    OpenDatabase();

    QVERIFY(fx.env.prompts().shown.isEmpty());
    QCOMPARE(rolled, 0);
    QVERIFY(fx.state.Db.isOpen());
    QCOMPARE(Database::Detect(fx.dbPath()), DbFileKind::Ours);
    // Converted, not rolled forward.
    QCOMPARE(fx.state.Db
                 .scalar(QStringLiteral(
                     "SELECT PayPeriodsToDateCur FROM Company WHERE CompanyNumber = 3"))
                 .toInt(),
             52);
    // The Employee table had no MultipleVehicle field, so all seven employees take the default,
    // false.
    QCOMPARE(fx.state.Db
                 .scalar(QStringLiteral("SELECT count(*) FROM Employee WHERE NOT MultipleVehicle"))
                 .toInt(),
             7);
    // The original bytes go to a backup. Because Krb2015-jet-backup.mdb already exists, the next
    // free name, with "-2", is used.
    QCOMPARE(Files(fx.env.folder()), QStringList({QStringLiteral("Krb2015-jet-backup-2.mdb"),
                                                  QStringLiteral("Krb2015-jet-backup.mdb"),
                                                  QStringLiteral("Krb2015.mdb")}));
    QCOMPARE(ReadAll(fx.env.path(QStringLiteral("Krb2015-jet-backup-2.mdb"))), original);
    QCOMPARE(ReadAll(earlier), QByteArray("an earlier backup"));

    // The next start opens the converted file as it is.
    OpenDatabase();
    QVERIFY(fx.state.Db.isOpen());
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QCOMPARE(Files(fx.env.folder()).size(), 3);
}

void TstLegacyConvert::damagedFileChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    // The cases cover: last year's file cut at 100000 bytes; the same file without its final 4096
    // bytes, under both last year's and this year's names; one changed byte; and bytes that are
    // not a database at all. For the file missing its last page, the reader counts the records and
    // reports 10 expected and 0 read.
    const QByteArray whole = ReadAll(Fixture(kPlain));
    const QString damaged = QStringLiteral("The file may be damaged or incomplete.");
    QTest::newRow("last year's, cut inside a page") << kPlain << whole.left(100000) << damaged;
    // libmdb itself reads such a file without complaint, the Vehicle table empty.
    QTest::newRow("last year's, last page missing")
        << kPlain << whole.left(whole.size() - 4096)
        << QStringLiteral("the table Vehicle holds 10 records, of which 0 could be read");
    QTest::newRow("this year's, last page missing")
        << QStringLiteral("Krb2015.mdb") << whole.left(whole.size() - 4096) << damaged;
    // One byte that sends the older format's library into an endless loop of warnings:
    // its reader is stopped, and this program and its lock carry on. What the library
    // makes of that page depends on the memory it is given, so under the address
    // sanitizer's allocator it reads on instead.
#if !defined(__SANITIZE_ADDRESS__)
    QByteArray looping = whole;
    looping[95516] = 0x20;
    QTest::newRow("last year's, reader looping")
        << kPlain << looping << QStringLiteral("reading it produced a flood of warnings");
#endif
    QTest::newRow("last year's, no database") << kPlain << QByteArray("not a database at all")
                                              << QStringLiteral("Unrecognized database format");
}

// Each case must show one message titled KrbW.OpenDatabase containing 3049, the case's own text,
// the native path and "left as it is". There must be no roll-forward and no open database, the
// folder must hold only the file, and its bytes must be unchanged.
void TstLegacyConvert::damagedFileChangesNothing() {
    KR_FILE_ONLY("the folder's files read at start-up");
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    DbFixture fx;
    const QString path = fx.env.path(name);
    WriteAll(path, content);
    int rolled = 0;
    fx.state.rollForward = [&](const QString&) { return ++rolled > 0; };
    // The single message is answered Ok so that OpenDatabase returns.
    fx.env.prompts().answer(Answer::Ok);
    OpenDatabase();

    QCOMPARE(fx.env.prompts().shown.size(), 1);
    const MessageRequest& m = fx.env.prompts().last();
    QCOMPARE(m.title, QStringLiteral("KrbW.OpenDatabase"));
    QVERIFY2(m.text.contains(QStringLiteral("(3049)")) && m.text.contains(says) &&
                 m.text.contains(QDir::toNativeSeparators(path)) &&
                 m.text.contains(QStringLiteral("The file has been left as it is.")),
             qPrintable(m.text));
    QCOMPARE(rolled, 0);
    QVERIFY(!fx.state.Db.isOpen());
    QCOMPARE(Files(fx.env.folder()), QStringList{name});
    QCOMPARE(ReadAll(path), content);

    // Copied into another file's place: that file stays as it was.
    const QString dest = fx.env.path(QStringLiteral("dest.mdb"));
    WriteAll(dest, "kept");
    try {
        // The copy must throw NotADatabase before it writes anything to dest, so the "kept" bytes
        // are still there afterwards.
        CopyDatabaseFile(path, dest);
        QFAIL("the damaged file was copied");
    } catch (const Failure& f) {
        QCOMPARE(f.number(), FailureNo::NotADatabase);
    }
    QCOMPARE(ReadAll(dest), QByteArray("kept"));
    QCOMPARE(Files(fx.env.folder()), QStringList({name, QStringLiteral("dest.mdb")}));
}

QTEST_GUILESS_MAIN(TstLegacyConvert)
#include "tst_legacy_convert.moc"
