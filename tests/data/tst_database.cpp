/*
 * Tests how the program opens its year's database. Each test builds a DbFixture with a fresh
 * folder, may prepare the file with raw statements, then calls OpenDatabase. It then checks the
 * state's Db, its record sets, the file's columns and bytes, and the prompts the test environment
 * recorded. Any prompt a test expects is answered ahead with Ok, and the count of shown prompts
 * tells whether an error was reported. Other tests drive Database directly: stored values, reading
 * row by row, checking pages alongside use, and the field list limit.
 */
#include "db_fixture.h"

#include "core_state.h"
#include "currency.h"
#include "failure.h"

#include "currency.h"
#include "open_database.h"
#include "table_setup.h"
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// The Company column names, in the order a new or upgraded file must have them; compared with the
// names of DbFixture::columns joined by commas.
const QString kCompanyCols =
    QStringLiteral("CompanyNumber,CurrentEmployeeNumber,FileNumber,Name1,Name2,Address1,Address2,"
                   "City,Prov,Postal,Dealership,AveCostCurr,AveCostPlan,PayPeriods,"
                   "PayPeriodsToDateCur,PayPeriodsToDatePlan,Language,LargeBusiness");

// Keeps the first word of each "Name TYPE" entry, so "Name1 VARCHAR(40)" becomes "Name1".
QStringList names(const QStringList& cols) {
    QStringList out;
    for (const QString& c : cols)
        out << c.section(QLatin1Char(' '), 0, 0);
    return out;
}

// An unopened file reads as an empty array; tests use this to compare a file's bytes before and
// after an open.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// An old Company table as an earlier edition might have left it: plain columns,
// no auto-number, a field of its own and a shorter name.
QStringList oldCompanyTable(const QString& extraColumn) {
    // The argument goes just before the closing parenthesis, so it must be empty or start with ",
    // ". For example, ", LargeBusiness BOOLEAN" gives a table whose only difference from the
    // current one is its plain columns.
    return {QStringLiteral("CREATE TABLE Company (CompanyNumber INTEGER, CurrentEmployeeNumber "
                           "INTEGER, FileNumber VARCHAR(15), Name1 VARCHAR(40), Name2 VARCHAR(40), "
                           "Address1 VARCHAR(30), Address2 VARCHAR(30), City VARCHAR(30), Prov "
                           "VARCHAR(2), Postal VARCHAR(10), Dealership BOOLEAN, AveCostCurr "
                           "CURRENCY, AveCostPlan CURRENCY, PayPeriods SMALLINT, "
                           "PayPeriodsToDateCur SMALLINT, PayPeriodsToDatePlan SMALLINT, Language "
                           "VARCHAR(1)%1)")
                .arg(extraColumn)};
}
} // namespace

class TstDatabase : public QObject {
    Q_OBJECT
private slots:
    void newFileHasTheThreeEmptyTables();
    void upgradeKeepsRecords_data();
    void upgradeKeepsRecords();
    void duplicateNumbersKeepEveryRecord();
    void matchingStructureIsLeftAlone();
    void leftoverTempIsRemoved();
    void remembersTheCurrentCompany_data();
    void remembersTheCurrentCompany();
    void notADatabaseIsNeverTouched_data();
    void notADatabaseIsNeverTouched();
    void lastYearsFileIsCopiedAndBroughtForward();
    void folderThatCannotBeUsed();
    void valuesRoundTrip();
    void rowsOneAtATime();
    void pagesReadAlongside_data();
    void pagesReadAlongside();
    void fieldListHasALimit();
};

// An open in an empty folder creates the file without any prompt. The caption lambda records what
// companyChanged leads to; with no company it must end as the application title.
void TstDatabase::newFileHasTheThreeEmptyTables() {
    DbFixture fx;
    QString caption = QStringLiteral("unset");
    QObject::connect(&fx.state, &CurrentRecords::companyChanged, [&] {
        caption = fx.state.hasCompany() ? QStringLiteral("company") : Core().AppTitle;
    });
    OpenDatabase();
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(fx.state.Db.isOpen());
    QCOMPARE(caption, Core().AppTitle);
    QCOMPARE(names(fx.columns(fx.dbPath(), QStringLiteral("Company"))).join(QLatin1Char(',')),
             kCompanyCols);
    // Employee has 18 fields and Vehicle 28.
    QCOMPARE(fx.state.Db.tableFields(QStringLiteral("Employee")).size(), 18);
    QCOMPARE(fx.state.Db.tableFields(QStringLiteral("Vehicle")).size(), 28);
    QVERIFY(fx.state.rsCompany->isEmpty());
    // With no Company record, the current employee number is -9999.
    QCOMPARE(fx.state.currentEmployeeNumber(), -9999);
    QVERIFY(fx.state.rsVehicle->isEmpty());
    // A record added now gets number 1 and the column defaults.
    fx.state.Db.execute(QStringLiteral("INSERT INTO Vehicle (Description) VALUES (?)"),
                        {QStringLiteral("Van")});
    const Row r = fx.state.Db.select(QStringLiteral("SELECT * FROM Vehicle")).first();
    QCOMPARE(r.value(QStringLiteral("VehicleNumber")).toInt(), 1);
    QCOMPARE(r.value(QStringLiteral("Leased")), QVariant(false));
    QCOMPARE(r.value(QStringLiteral("Cost")).value<Currency>(), Currency());
    QVERIFY(r.value(QStringLiteral("DateAvailable")).isNull());
    QVERIFY(r.value(QStringLiteral("SerialNumber")).isNull());
}

// Each row builds an old Company table with extraColumn, adds one record numbered 7 and one
// numbered 3. It expects the open to rebuild the table while keeping Name1 and the raw AveCostCurr
// of record 7.
void TstDatabase::upgradeKeepsRecords_data() {
    QTest::addColumn<QString>("extraColumn"); // added to the old Company table
    QTest::addColumn<QString>("insert");      // one old record
    QTest::addColumn<QString>("expectName1");
    QTest::addColumn<qint64>("expectAveCostRaw");

    // The old table lacks LargeBusiness: the bulk copy keeps everything and the
    // new field takes its default.
    QTest::newRow("missing field") << QString()
                                   << "INSERT INTO Company (CompanyNumber, Name1, AveCostCurr, "
                                      "Language) VALUES (7, 'Acme', 123456789, 'E')"
                                   << "Acme" << qint64(123456789);
    // An extra field: copied record by record without it, silently.
    QTest::newRow("extra field") << ", LargeBusiness BOOLEAN, Notes VARCHAR(50)"
                                 << "INSERT INTO Company (CompanyNumber, Name1, AveCostCurr, "
                                    "Notes) VALUES (7, 'Acme', 5, 'x')"
                                 << "Acme" << qint64(5);
    // A field of another type: the value is converted, not reinterpreted.
    QTest::newRow("type changed") << ", LargeBusiness SMALLINT"
                                  << "INSERT INTO Company (CompanyNumber, Name1, AveCostCurr, "
                                     "LargeBusiness) VALUES (7, 'Acme', 10000, 1)"
                                  << "Acme" << qint64(10000);
}

void TstDatabase::upgradeKeepsRecords() {
    QFETCH(QString, extraColumn);
    QFETCH(QString, insert);
    QFETCH(QString, expectName1);
    QFETCH(qint64, expectAveCostRaw);
    DbFixture fx;
    fx.raw(fx.dbPath(),
           oldCompanyTable(extraColumn)
               << insert
               << QStringLiteral("INSERT INTO Company (CompanyNumber, Name1) VALUES (3, 'Zeta')"));
    // This open sees the old structure and upgrades Company; no prompt may appear, and on failure
    // the prompt texts are shown.
    OpenDatabase();
    QVERIFY2(fx.env.prompts().shown.isEmpty(),
             qPrintable(fx.env.prompts().texts().join(QLatin1Char('|'))));
    QCOMPARE(names(fx.columns(fx.dbPath(), QStringLiteral("Company"))).join(QLatin1Char(',')),
             kCompanyCols);
    // Ordered by number, the rows are 3 'Zeta' then 7, so rows[1] is the record from the data row.
    const QVector<Row> rows =
        fx.state.Db.select(QStringLiteral("SELECT * FROM Company ORDER BY CompanyNumber"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].value(QStringLiteral("CompanyNumber")).toInt(), 7);
    QCOMPARE(rows[1].value(QStringLiteral("Name1")).toString(), expectName1);
    QCOMPARE(rows[1].value(QStringLiteral("AveCostCurr")).value<Currency>().raw(),
             expectAveCostRaw);
    // The rebuilt table numbers new records after the highest kept one.
    fx.state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('New')"));
    // The highest kept number is 7, so the next record gets 8.
    QCOMPARE(fx.state.Db.lastInsertId(), 8);
    // The file as it was is kept beside it; on a server, a schema beside the year's.
    if (ServerEngineRun()) {
        const QString copy =
            fx.state.Db
                .scalar(QStringLiteral("SELECT string_agg(schema_name, ',') FROM "
                                       "information_schema.schemata WHERE schema_name LIKE "
                                       "'krb2015_before_upgrade_%'"))
                .toString();
        QVERIFY2(!copy.isEmpty() && !copy.contains(u','), qPrintable(copy));
        QCOMPARE(
            fx.state.Db.scalar(QStringLiteral("SELECT count(*) FROM %1.company").arg(copy)).toInt(),
            2);
        return;
    }
    // In a file run, exactly one copy of the old file sits beside it.
    const QStringList copies =
        QDir(fx.env.folder()).entryList({QStringLiteral("Krb2015-before-upgrade-*.mdb")});
    QCOMPARE(copies.size(), 1);
}

// Two old records share CompanyNumber 1. Rebuilding reports one Error prompt naming Company, yet
// both records remain, in their original order.
void TstDatabase::duplicateNumbersKeepEveryRecord() {
    DbFixture fx;
    fx.raw(
        fx.dbPath(),
        oldCompanyTable(QStringLiteral(", LargeBusiness BOOLEAN"))
            << QStringLiteral("INSERT INTO Company (CompanyNumber, Name1) VALUES (1, 'First')")
            << QStringLiteral("INSERT INTO Company (CompanyNumber, Name1) VALUES (1, 'Second')"));
    // The Ok answer is queued before the open that shows the prompt.
    fx.env.prompts().answer(Answer::Ok);
    OpenDatabase();
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("An error has occurred while updating the structure of the database. "
                            "Please check Company for duplicate records.  Press OK to continue."));
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Error"));
    const QVector<Row> rows =
        fx.state.Db.select(QStringLiteral("SELECT Name1 FROM Company ORDER BY CompanyNumber"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(QStringLiteral("Name1")).toString(), QStringLiteral("First"));
    QCOMPARE(rows[1].value(QStringLiteral("Name1")).toString(), QStringLiteral("Second"));
}

// Marked KR_FILE_ONLY. It checks that a table already matching except for letter case is not
// rebuilt at all, and that a Text field of another size is rebuilt.
void TstDatabase::matchingStructureIsLeftAlone() {
    KR_FILE_ONLY("field names in another letter case, the file's bytes unchanged");
    DbFixture fx;
    OpenDatabase();
    fx.state.closeDatabase();
    // Field names in other letter case still match.
    fx.raw(fx.dbPath(), {QStringLiteral("ALTER TABLE Employee RENAME COLUMN Name TO NAME"),
                         QStringLiteral("INSERT INTO Employee (NAME) VALUES ('Kept')")});
    const QByteArray before = readAll(fx.dbPath());
    OpenDatabase();
    QVERIFY(fx.state.Db.isOpen());
    // Index 3 is the fourth column, Name, after CompanyNumber, EmployeeNumber and
    // CurrentVehicleNumber; it keeps its upper-case name, so the table was not rebuilt.
    QCOMPARE(fx.columns(fx.dbPath(), QStringLiteral("Employee")).at(3),
             QStringLiteral("NAME VARCHAR(30)"));
    // No before-upgrade copy is made, and after closing, the bytes equal the snapshot, so the open
    // wrote nothing.
    QVERIFY(QDir(fx.env.folder()).entryList({QStringLiteral("*before-upgrade*")}).isEmpty());
    fx.state.closeDatabase();
    QCOMPARE(readAll(fx.dbPath()), before);

    // A Text field of another size rebuilds the whole table.
    fx.raw(fx.dbPath(),
           {QStringLiteral("DROP TABLE Employee"),
            QStringLiteral(
                "CREATE TABLE Employee (CompanyNumber INTEGER, EmployeeNumber INTEGER, "
                "CurrentVehicleNumber INTEGER, Name VARCHAR(25), FileNumber VARCHAR(15), Prov "
                "VARCHAR(2), Salesperson BOOLEAN, PayPeriods SMALLINT, PayPeriodsToDateCur "
                "SMALLINT, TBIncludedCur CURRENCY, TBIncludedQCur CURRENCY, PayPeriodsToDatePlan "
                "SMALLINT, TBIncludedPlan CURRENCY, TBIncludedQPlan CURRENCY, UseOptionalCalc "
                "BOOLEAN, MultipleVehicle BOOLEAN, Department VARCHAR(6), Language VARCHAR(1))"),
            QStringLiteral("INSERT INTO Employee (CompanyNumber, EmployeeNumber, Name) VALUES (1, "
                           "5, 'Short name')")});
    // Name VARCHAR(25) against the expected 30 makes the open rebuild Employee to VARCHAR(30),
    // keeping record 5's value.
    OpenDatabase();
    QCOMPARE(fx.columns(fx.dbPath(), QStringLiteral("Employee")).at(3),
             QStringLiteral("Name VARCHAR(30)"));
    QCOMPARE(
        fx.state.Db.scalar(QStringLiteral("SELECT Name FROM Employee WHERE EmployeeNumber = 5"))
            .toString(),
        QStringLiteral("Short name"));
}

// A table named TEMP left in the file is dropped by the next open.
void TstDatabase::leftoverTempIsRemoved() {
    DbFixture fx;
    OpenDatabase();
    fx.state.closeDatabase();
    fx.raw(fx.dbPath(), {QStringLiteral("CREATE TABLE \"TEMP\" (x INTEGER)")});
    OpenDatabase();
    QVERIFY(fx.state.Db.isOpen());
    QVERIFY(!fx.state.Db.hasTable(QStringLiteral("TEMP")));
}

// stored is what the settings hold as the current company number. The companies are inserted as
// Gamma, beta, Alpha, so they get numbers 1, 2, 3. "2" selects beta. "0", "99" and "abc" all land
// on Alpha, whose Name1 sorts first, not on Gamma, the lowest number. Only "abc" also shows a
// prompt.
void TstDatabase::remembersTheCurrentCompany_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reported");
    QTest::newRow("remembered") << "2"
                                << "beta" << false;
    QTest::newRow("none") << "0"
                          << "Alpha" << false;
    QTest::newRow("deleted company") << "99"
                                     << "Alpha" << false;
    QTest::newRow("not a number") << "abc"
                                  << "Alpha" << true;
}

void TstDatabase::remembersTheCurrentCompany() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(bool, reported);
    DbFixture fx;
    OpenDatabase();
    // Names sort without regard to case.
    for (const char* n : {"Gamma", "beta", "Alpha"})
        fx.state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES (?)"),
                            {QString::fromLatin1(n)});
    fx.state.closeDatabase();
    // Writes the remembered number with the database closed, so the next open reads it.
    Core().settings().write(Core().AppTitle, QStringLiteral("CurrentCompany"),
                            QStringLiteral("Number"), stored);
    if (reported) fx.env.prompts().answer(Answer::Ok);
    OpenDatabase();
    // Exactly one prompt, titled KrbW.OpenDatabase, when the stored value is reported; none
    // otherwise.
    QCOMPARE(fx.env.prompts().shown.size(), reported ? 1 : 0);
    if (reported) QCOMPARE(fx.env.prompts().last().title, QStringLiteral("KrbW.OpenDatabase"));
    QCOMPARE(fx.state.rsCompany->value(QStringLiteral("Name1")).toString(), expected);
}

// Three contents that are not databases: bytes given with an explicit length, an empty file, and a
// text file.
void TstDatabase::notADatabaseIsNeverTouched_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("garbage") << QByteArray("\x01\x02garbage that is no database at all\n", 36);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("[ProvON]\nGSTRate=13\n");
}

void TstDatabase::notADatabaseIsNeverTouched() {
    KR_FILE_ONLY("a file that is no database is left as it is");
    QFETCH(QByteArray, content);
    DbFixture fx;
    {
        QFile f(fx.dbPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    fx.env.prompts().answer(Answer::Ok);
    // The open must report a failure containing "(3049)" and the words saying the file was left
    // alone, and must leave Db closed.
    OpenDatabase();
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    const MessageRequest& m = fx.env.prompts().last();
    QCOMPARE(m.title, QStringLiteral("KrbW.OpenDatabase"));
    QVERIFY2(m.text.contains(QStringLiteral("(3049)")), qPrintable(m.text));
    QVERIFY(m.text.contains(QStringLiteral("The file has been left as it is.")));
    QVERIFY(!fx.state.Db.isOpen());
    // The bytes are unchanged, and the folder still holds this single file, so no copy or side
    // file was made.
    QCOMPARE(readAll(fx.dbPath()), content);
    QCOMPARE(QDir(fx.env.folder()).entryList(QDir::Files).size(), 1);
}

// Marked KR_FILE_ONLY. Last year's file, Krb2014.mdb, is created through raw with no statements,
// then set up with TblSetupAll and one Company record, inside a block so the connection closes
// before its bytes are read.
void TstDatabase::lastYearsFileIsCopiedAndBroughtForward() {
    KR_FILE_ONLY(
        "last year's file copied and brought forward (the server's years: tst_server_commands)");
    DbFixture fx;
    const QString previous = fx.env.path(QStringLiteral("Krb2014.mdb"));
    fx.raw(previous, {});
    {
        // Last year's file, of this program's format.
        Database old;
        old.open(previous, Database::Mode::Exclusive);
        TblSetupAll(old);
        old.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Last year')"));
    }
    const QByteArray before = readAll(previous);
    QString rolled;
    // The rollForward hook receives the path of the copy to bring forward; it edits that copy and
    // returns true for success.
    fx.state.rollForward = [&](const QString& path) {
        rolled = path;
        Database db;
        db.open(path, Database::Mode::Exclusive);
        db.execute(QStringLiteral("UPDATE Company SET Name1 = 'Brought forward'"));
        return true;
    };
    OpenDatabase();
    QVERIFY(!rolled.isEmpty());
    // Once open, the copy either no longer exists or is the year's file itself, and the company
    // shows the hook's change.
    QVERIFY(!QFile::exists(rolled) || rolled == fx.dbPath());
    QCOMPARE(fx.state.rsCompany->value(QStringLiteral("Name1")).toString(),
             QStringLiteral("Brought forward"));
    fx.state.closeDatabase();
    // Last year's file stays byte for byte as it was.
    QCOMPARE(readAll(previous), before);

    // A failed roll-forward leaves no new file behind.
    DbFixture fx2;
    const QString previous2 = fx2.env.path(QStringLiteral("Krb2014.mdb"));
    QFile::copy(previous, previous2);
    fx2.state.rollForward = [](const QString&) { return false; };
    OpenDatabase();
    QVERIFY(!QFile::exists(fx2.dbPath()));
    QVERIFY(!fx2.state.Db.isOpen());
}

// Marked KR_FILE_ONLY. A program folder that does not exist gives one prompt containing "cannot be
// created" and no open database.
void TstDatabase::folderThatCannotBeUsed() {
    KR_FILE_ONLY("a folder the program cannot write");
    DbFixture fx;
    Core().ProgramFolder = fx.env.path(QStringLiteral("no/such/folder"));
    fx.env.prompts().answer(Answer::Ok);
    OpenDatabase();
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QVERIFY2(fx.env.prompts().last().text.contains(QStringLiteral("cannot be created")),
             qPrintable(fx.env.prompts().last().text));
    QVERIFY(!fx.state.Db.isOpen());
}

// Values written through execute come back as the same types: a raw currency of 123456789, a date
// far in the past, a boolean and accented text.
void TstDatabase::valuesRoundTrip() {
    DbFixture fx;
    OpenDatabase();
    Database& db = fx.state.Db;
    db.execute(QStringLiteral("INSERT INTO Vehicle (Cost, DateAvailable, DateReturned, Leased, "
                              "Description, TotalKmCur) VALUES (?, ?, ?, ?, ?, ?)"),
               {QVariant::fromValue(Currency::fromRaw(123456789)), QDate(2015, 3, 15),
                QDate(100, 1, 1), true, QStringLiteral("Véhicule d'été"), 25000});
    const Row r = db.select(QStringLiteral("SELECT * FROM Vehicle")).first();
    QCOMPARE(r.value(QStringLiteral("Cost")).value<Currency>().raw(), 123456789);
    QCOMPARE(r.value(QStringLiteral("DateAvailable")).toDate(), QDate(2015, 3, 15));
    QCOMPARE(r.value(QStringLiteral("DateReturned")).toDate(), QDate(100, 1, 1));
    QCOMPARE(r.value(QStringLiteral("Leased")), QVariant(true));
    QCOMPARE(r.value(QStringLiteral("Description")).toString(), QStringLiteral("Véhicule d'été"));
    QCOMPARE(r.value(QStringLiteral("TotalKmCur")).toInt(), 25000);
    // Stored forms stay readable by other tools.
    QCOMPARE(
        db.scalar(QStringLiteral("SELECT DateReturned || '|' || Cost FROM Vehicle")).toString(),
        QStringLiteral("0100-01-01|123456789"));

    // Each entry pairs a value toStored must refuse with the failure number it must throw. For
    // example, "ONT" has three characters for a Text field of size 2 and is refused with 3163, and
    // 40000 as Integer is refused with 6.
    const struct {
        FieldType type;
        int size;
        QVariant value;
        int failure;
    } refused[] = {
        {FieldType::Text, 2, QStringLiteral("ONT"), 3163},
        {FieldType::Integer, 0, 40000, 6},
        {FieldType::Long, 0, 3e9, 6},
        {FieldType::Currency, 0, QStringLiteral("abc"), 13},
        {FieldType::Date, 0, QStringLiteral("not a date"), 13},
    };
    for (const auto& c : refused) {
        try {
            Database::toStored(c.type, c.size, c.value);
            // Reached only when toStored did not throw; the failing value is printed.
            QFAIL(qPrintable(c.value.toString()));
        } catch (const Failure& f) {
            QCOMPARE(f.number(), c.failure);
        }
    }
}

// Reading rows one at a time: typed as select types them, in order, other
// statements running meanwhile, stopping when asked, failing as select fails.
void TstDatabase::rowsOneAtATime() {
    // Four vehicles cost 10000 to 40000 in raw units; the filter Cost > 10000 leaves 2, 3 and 4.
    DbFixture fx;
    OpenDatabase();
    Database& db = fx.state.Db;
    for (int i = 1; i <= 4; ++i)
        db.execute(QStringLiteral("INSERT INTO Vehicle (Cost, Description) VALUES (?, ?)"),
                   {QVariant::fromValue(Currency::fromRaw(i * 10000)), QString::number(i)});
    QStringList seen;
    QVector<int> counted;
    // The callback writes to Company and runs a full select while each is still reading. Returning
    // false after the second row stops the reading, so 4 is never seen.
    db.each(QStringLiteral("SELECT * FROM Vehicle WHERE Cost > ? ORDER BY rowid"),
            {QVariant::fromValue(Currency::fromRaw(10000))}, [&](const Row& r) {
                seen << r.value(QStringLiteral("Description")).toString() + QLatin1Char('=') +
                            QString::number(
                                r.value(QStringLiteral("Cost")).value<Currency>().raw());
                db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES (?)"), {seen.last()});
                counted << db.select(QStringLiteral("SELECT * FROM Vehicle")).size();
                return seen.size() < 2;
            });
    QCOMPARE(seen, QStringList({QStringLiteral("2=20000"), QStringLiteral("3=30000")}));
    // Each select during the reading sees all 4 vehicles, and exactly 2 Company records were
    // added.
    QCOMPARE(counted, QVector<int>({4, 4}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt(), 2);
    // A statement naming an unknown column throws Failure, as select does.
    QVERIFY_THROWS_EXCEPTION(Failure, db.each(QStringLiteral("SELECT Nothing FROM Vehicle"), {},
                                              [](const Row&) { return true; }));
}

void TstDatabase::pagesReadAlongside_data() {
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound") << false;
    QTest::newRow("a page overwritten") << true;
}

// A file used at once is read page by page alongside; nothing is written into it
// before that reading has found it sound.
void TstDatabase::pagesReadAlongside() {
    // Marked KR_FILE_ONLY. 300 records make the file span several pages; in the damaged case its
    // last 4096 bytes are overwritten with 0xff.
    KR_FILE_ONLY("the pages of a file");
    QFETCH(bool, damaged);
    DbFixture fx;
    OpenDatabase();
    const QString path = fx.state.Db.path();
    for (int i = 0; i < 300; ++i)
        fx.state.Db.execute(QStringLiteral("INSERT INTO Vehicle (Description) VALUES (?)"),
                            {QStringLiteral("Vehicle %1 with a description").arg(i)});
    fx.state.closeDatabase();
    if (damaged) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(file.size() - 4096);
        file.write(QByteArray(4096, '\xff'));
    }
    const QByteArray before = readAll(path);

    // Alone for a change of structure, the file is read at open.
    Database alone;
    // Only the damaged case tries an exclusive open with the alongside check, and that open must
    // throw; the sound case never opens alone.
    if (damaged)
        QVERIFY_THROWS_EXCEPTION(Failure, alone.open(path, Database::Mode::Exclusive, false,
                                                     Database::PageCheck::Alongside));
    alone.close();

    Database db;
    // A shared open succeeds and reads even on the damaged file. The first write then fails with
    // NotADatabase when damage was found and succeeds otherwise, and by then the page check has
    // finished.
    db.open(path, Database::Mode::Shared, false, Database::PageCheck::Alongside);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt(), 0);
    int failure = 0;
    try {
        db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Alpha')"));
    } catch (const Failure& f) {
        failure = f.number();
    }
    QVERIFY(db.pageCheckDone());
    QCOMPARE(db.foundDamaged(), damaged);
    QCOMPARE(failure, damaged ? int(FailureNo::NotADatabase) : 0);
    db.close();
    // A damaged file must keep its bytes, since nothing was written before the check.
    if (damaged) QCOMPARE(readAll(path), before);
}

// Filling a FieldList to MaxFields is allowed. One more shows a critical Error prompt and throws
// ProgramEnded, so the Ok answer is queued first.
void TstDatabase::fieldListHasALimit() {
    DbFixture fx;
    FieldList list;
    for (int i = 0; i < FieldList::MaxFields; ++i)
        list.LoadFldArray(QString::number(i), FieldType::Long);
    fx.env.prompts().answer(Answer::Ok);
    QVERIFY_THROWS_EXCEPTION(ProgramEnded,
                             list.LoadFldArray(QStringLiteral("one too many"), FieldType::Long));
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Maximum number of fields in a table is exceeded."));
    QCOMPARE(fx.env.prompts().last().icon, Icon::Critical);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Error"));
    // TblStruct gives 28 fields for CVehicle and none for an unknown name.
    QCOMPARE(TblStruct(QStringLiteral("CVehicle")).count(), 28);
    QCOMPARE(TblStruct(QStringLiteral("Other")).count(), 0);
}

// Runs the slots with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
