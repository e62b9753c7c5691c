/*
 * Exercises the import of employee and vehicle CSV files into company 1 from end to end. Each case
 * builds a fresh program folder and database through Fixture, writes the file, runs
 * CheckImportFile and then ImportFile, and compares the stored rows, the outcome counts and the
 * prompts shown. The check must run first, because ImportFile takes the ImportData it filled and
 * reads the file again, so a file changed in between is refused. Refused files, rows the database
 * refuses, and a cancel from the progress window must all leave every table as it was, which
 * Everything captures before and after. Prompt answers are queued on the test environment before
 * the call that asks.
 */
#include "import_apply.h"
#include "import_check.h"

#include "core_state.h"
#include "engine_faults.h"
#include "open_database.h"
#include "program_state.h"
#include "recording_progress.h"
#include "test_env.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Replaces the file at path with bytes. A failed open fails the running test and returns at once,
// because QVERIFY returns from this void function.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Rows of a query as "a|b|c" texts, values as stored ("null" for a null).
QStringList Dump(Database& db, const QString& sql) {
    // Rows come in the order the query gives, so callers add ORDER BY to make lists comparable.
    // Joining the columns with '|' lets a whole row compare as one string.
    QStringList out;
    for (const Row& r : db.select(sql, {}, false)) {
        QStringList items;
        for (int i = 0; i < r.count(); ++i)
            items << (r.at(i).isNull() ? QStringLiteral("null") : r.at(i).toString());
        out << items.join(u'|');
    }
    return out;
}

// Every table in full: what must not change when a file is refused.
QStringList Everything(Database& db) {
    // ORDER BY 1 sorts each table by its first column, so two snapshots compare equal when no row
    // changed, whatever order the store returns.
    return Dump(db, QStringLiteral("SELECT * FROM Company ORDER BY 1")) +
           Dump(db, QStringLiteral("SELECT * FROM Employee ORDER BY 1")) +
           Dump(db, QStringLiteral("SELECT * FROM Vehicle ORDER BY 1"));
}

// Company 1 is a dealership in Ontario with an average cost; company 2 is
// another employer whose records must never be touched.
const QStringList kCompanies = {
    QStringLiteral(
        "INSERT INTO Company (CompanyNumber, Name1, Prov, PayPeriods, PayPeriodsToDateCur, "
        "PayPeriodsToDatePlan, Dealership, Language, AveCostCurr) "
        "VALUES (1, 'Lakeshore Motors', 'ON', 26, 5, 0, 1, 'F', 312505000)"),
    QStringLiteral(
        "INSERT INTO Company (CompanyNumber, Name1, Prov, PayPeriods, Dealership, Language) "
        "VALUES (2, 'Other Co', 'QC', 52, 0, 'E')"),
};

// Builds an Employee insert with 26 pay periods. Only the name has its single quotes doubled, so
// O'Neil becomes O''Neil inside the SQL literal.
QString Emp(int number, int company, const char* name, const char* fileNumber,
            const char* prov = "ON", int salesperson = 0) {
    return QStringLiteral("INSERT INTO Employee (EmployeeNumber, CompanyNumber, Name, FileNumber, "
                          "Prov, PayPeriods, "
                          "Salesperson) VALUES (%1, %2, '%3', '%4', '%5', 26, %6)")
        .arg(number)
        .arg(company)
        .arg(QString::fromUtf8(name).replace(u'\'', QStringLiteral("''")),
             QString::fromUtf8(fileNumber), QString::fromLatin1(prov))
        .arg(salesperson);
}

// Every vehicle built here has cost type C, cost 200000000, GST 10000000 and GSTPlan 7770000, is
// available from 2014-01-01 and has 0100-01-01 as its return date; only the number, owner, serial
// and description vary.
QString Veh(int number, int company, int employee, const char* serial, const char* description) {
    return QStringLiteral(
               "INSERT INTO Vehicle (VehicleNumber, CompanyNumber, EmployeeNumber, SerialNumber, "
               "Description, CostType, Cost, DateAvailable, DateReturned, GST, PST, GSTPlan, "
               "PSTPlan) "
               "VALUES (%1, %2, %3, '%4', '%5', 'C', 200000000, '2014-01-01', '0100-01-01', "
               "10000000, 0, 7770000, 0)")
        .arg(number)
        .arg(company)
        .arg(employee)
        .arg(QString::fromLatin1(serial), QString::fromUtf8(description));
}

// A program folder with a database, the rate files and the given records.
struct Fixture {
    // The two rate files are copied in before the database opens. Both companies and the case's
    // setup rows are inserted before the company recordset opens, so it sees them.
    explicit Fixture(const QStringList& setup) : env(state) {
        for (const char* f : {"PROV2015.ini", "PROV2016.ini"})
            QFile::copy(QStringLiteral(KR_PROGRAM_FOLDER "/") + QLatin1String(f),
                        env.path(QLatin1String(f)));
        OpenDatabase();
        for (const QString& sql : kCompanies + setup)
            state.Db.execute(sql);
        OpenCompanyRecordset();
    }
    // Checks and applies a file as the window does once every question is answered Yes.
    bool import(const QByteArray& bytes, bool vehicles, const QString& key, bool add = true,
                ImportCalculations calc = {}) {
        // Each call rewrites in.csv, so a second import in one test replaces the first file.
        const QString path = env.path(QStringLiteral("in.csv"));
        Write(path, bytes);
        ImportOptions options;
        options.vehicles = vehicles;
        options.keyField = key;
        options.addMissing = add;
        options.companyNumber = 1;
        ImportData data;
        // A file the check refuses returns false before any ImportRun is made, so ImportFile never
        // runs for it.
        if (!CheckImportFile(path, options, &data)) return false;
        ImportRun run;
        run.companyNumber = 1;
        run.vehicles = vehicles;
        run.addMissing = add;
        run.calc = calc;
        // Resetting outcome keeps counts from an earlier import in the same test from carrying
        // over.
        outcome = ImportOutcome();
        return ImportFile(data, run, &outcome);
    }
    QStringList dump(const QString& sql) { return Dump(state.Db, sql); }

    // Field order matters: env's constructor takes state, so state must stay declared first to be
    // built first.
    ProgramState state;
    TestEnv env;
    // Holds the counts and unmatched links of the last ImportFile call made through import.
    ImportOutcome outcome;
};

} // namespace

// Each slot with a _data partner runs once per newRow, fetching that row's columns with QFETCH.
class TstImportApply : public QObject {
    Q_OBJECT
private slots:
    void employees_data();
    void employees();
    void vehicles_data();
    void vehicles();
    void storedVehicleSteps_data();
    void storedVehicleSteps();
    void taxesAndPlanningCopy_data();
    void taxesAndPlanningCopy();
    void unmatchedEmployees();
    void manyLines();
    void refusedLineUndoesTheFile();
    void changedFileIsNotImported_data();
    void changedFileIsNotImported();
    void proceedQuestion_data();
    void proceedQuestion();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void calculationQuestions();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void progressReachesTheWindow();
};

// Each row gives the setup inserts, the file, the key column, whether lines without a match add
// records, the expected imported and added counts, and company 1's employees afterwards.
void TstImportApply::employees_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("imported");
    QTest::addColumn<int>("added");
    // In the first row the quoted "Adams, Amy" keeps its comma inside one field. The new employee
    // takes ON, 5 periods to date and language F from company 1, and 12 pay periods from the file.
    QTest::addColumn<QStringList>("rows"); // company 1's employees

    // Rows:
    // Name|FileNumber|Prov|PayPeriods|PayPeriodsToDateCur|Salesperson|UseOptionalCalc|MultipleVehicle|Language
    QTest::newRow("new employee takes the company's defaults, then the file's values")
        << QStringList()
        << QByteArray("NAME,PAYPERIODS\nAdams, Amy,12\n").replace("Adams, Amy", "\"Adams, Amy\"")
        << "NAME" << true << 1 << 1 << QStringList{"Adams, Amy|null|ON|12|5|1|1|0|F"};
    // Keys match without regard to letter case, including the accented letter, so GAGNON, ÉLISE
    // matches gagnon, élise, and the stored name is overwritten with the file's spelling.
    QTest::newRow("name differing in letter case is updated and takes the file's case")
        << QStringList{Emp(7, 1, "GAGNON, ÉLISE", "A-1")}
        << QByteArray("Name,Prov\n\"gagnon, élise\",QC\n") << "NAME" << true << 1 << 0
        << QStringList{"gagnon, élise|A-1|QC|26|0|0|0|0|null"};
    // DEPARTMENT is not among the compared columns, so this row shows only that a key holding an
    // apostrophe matched and its letter case was taken.
    QTest::newRow("an apostrophe in the key")
        << QStringList{Emp(7, 1, "O'Neil, Pat", "A-1")}
        << QByteArray("NAME,DEPARTMENT\n\"O'NEIL, PAT\",Sales\n") << "NAME" << true << 1 << 0
        << QStringList{"O'NEIL, PAT|A-1|ON|26|0|0|0|0|null"};
    // The empty NAME and PROV cells keep the stored values, oui in SALESPERSON is stored as 1, and
    // the stored a-9 becomes A-9.
    QTest::newRow("file number key; empty values keep the stored ones")
        << QStringList{Emp(7, 1, "Brown, Bo", "a-9")}
        << QByteArray("FILENUMBER,NAME,SALESPERSON,PROV\nA-9,,oui,\n") << "FILENUMBER" << true << 1
        << 0 << QStringList{"Brown, Bo|A-9|ON|26|0|1|0|0|null"};
    // With add false, Z-1 has no match and adds nothing, yet it still counts toward imported,
    // giving 2.
    QTest::newRow("skip: a line without a match changes nothing but counts")
        << QStringList{Emp(7, 1, "Brown, Bo", "A-9")}
        << QByteArray("FILENUMBER,PAYPERIODS\nZ-1,52\nA-9,12\n") << "FILENUMBER" << false << 2 << 0
        << QStringList{"Brown, Bo|A-9|ON|12|0|0|0|0|null"};
    // The one line updates both company-1 records named Twin; employee 9 in company 2 is checked
    // as unchanged by employees().
    QTest::newRow("every stored record with the key is updated; other companies are not")
        << QStringList{Emp(7, 1, "Twin", "T-1"), Emp(8, 1, "Twin", "T-2"), Emp(9, 2, "Twin", "T-3")}
        << QByteArray("NAME,PAYPERIODS\ntwin,52\n") << "NAME" << true << 1 << 0
        << QStringList{"twin|T-1|ON|52|0|0|0|0|null", "twin|T-2|ON|52|0|0|0|0|null"};
    // PayPeriods is a whole field, so 26.5 is stored as 26 by rounding half to even. TBINCLUDEDCUR
    // is read but not compared, and the missing Name stays null.
    QTest::newRow("numbers: halves to even in whole fields")
        << QStringList()
        << QByteArray(
               "FILENUMBER,PAYPERIODS,PAYPERIODSTODATECUR,TBINCLUDEDCUR\nX,26.5,15,1.23456\n")
        << "FILENUMBER" << true << 1 << 1 << QStringList{"null|X|ON|26|15|1|1|0|F"};
    // Of four lines, two match stored file numbers and two are added. Each line changes only the
    // cells it fills, so B-1 keeps its name and C-2 takes the company's ON.
    QTest::newRow("lines filling different fields each set only their own")
        << QStringList{Emp(7, 1, "Brown, Bo", "A-9"), Emp(8, 1, "Cole, Cy", "B-1")}
        << QByteArray("FILENUMBER,NAME,PROV\nA-9,\"Adams, Al\",QC\nB-1,,MB\nC-2,Cruz,\nD-3,,SK\n")
        << "FILENUMBER" << true << 4 << 2
        << QStringList{"Adams, Al|A-9|QC|26|0|0|0|0|null", "Cole, Cy|B-1|MB|26|0|0|0|0|null",
                       "Cruz|C-2|ON|26|5|1|1|0|F", "null|D-3|SK|26|5|1|1|0|F"};
}

// Company 2's employees are captured before the import and compared after it, so any change
// outside company 1 fails the row.
void TstImportApply::employees() {
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(bool, add);
    QFETCH(int, imported);
    QFETCH(int, added);
    QFETCH(QStringList, rows);
    Fixture fx(setup);
    const QStringList otherCompany =
        fx.dump(QStringLiteral("SELECT * FROM Employee WHERE CompanyNumber = 2"));
    QVERIFY(fx.import(file, false, key, add));
    QCOMPARE(fx.outcome.imported, imported);
    QCOMPARE(fx.outcome.added, added);
    QCOMPARE(fx.dump(QStringLiteral(
                 "SELECT Name, FileNumber, Prov, PayPeriods, PayPeriodsToDateCur, Salesperson, "
                 "UseOptionalCalc, MultipleVehicle, Language FROM Employee WHERE CompanyNumber = 1 "
                 "ORDER BY EmployeeNumber")),
             rows);
    QCOMPARE(fx.dump(QStringLiteral("SELECT * FROM Employee WHERE CompanyNumber = 2")),
             otherCompany);
    // No answer was queued, so an empty shown list proves that a passing file asks nothing.
    QVERIFY(fx.env.prompts().shown.isEmpty());
}

void TstImportApply::vehicles_data() {
    // In the first row, S-100 is the salesperson, so a vehicle without a description gets the
    // company's average cost, 312505000. New vehicles show 2015-01-01 with 365 and 366 days when
    // the file gives no date.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("added");
    // Rows list EmployeeNumber, Description, SerialNumber, CostType, Cost, DateAvailable,
    // DateReturned and both years' days available, sorted by employee and then by vehicle.
    QTest::addColumn<QStringList>("rows"); // company 1's vehicles

    // Employee 1 sells cars; employee 2 does not; employee 3 shares employee 2's name in another
    // company.
    QTest::newRow("salesperson's new vehicle without a description: at average cost")
        << QByteArray("SERIALNUMBER,FILENUMBER\nS-1,S-100\n") << "SERIALNUMBER" << 1
        << QStringList{"1|Vehicle at average cost|S-1|C|312505000|2015-01-01|0100-01-01|365|366",
                       "2|Old car|OLD|C|200000000|2014-01-01|0100-01-01|0|0"};
    // The cost "25,000" is read with its thousands comma as 25000 and stored as 250000000, ten
    // thousand times the amount. The new vehicle is number 11 because vehicle 10 is stored, and
    // dupuis matches company 1's Dupuis, not employee 3.
    QTest::newRow("another employee's new vehicle without a description: named by its number")
        << QByteArray("SERIALNUMBER,NAME,COST\nS-2,dupuis,\"25,000\"\n") << "SERIALNUMBER" << 1
        << QStringList{"2|Old car|OLD|C|200000000|2014-01-01|0100-01-01|0|0",
                       "2|Vehicle 11|S-2|C|250000000|2015-01-01|0100-01-01|365|366"};
    // NOPE matches no file number, so the NAME column links the line. The new vehicle has no
    // serial and cost 0, unlike the salesperson's average cost.
    QTest::newRow("unknown file number, name found: the vehicle goes to that employee")
        << QByteArray("DESCRIPTION,FILENUMBER,NAME,DATEAVAILABLE\nVan,NOPE,Dupuis,2015-03-15\n")
        << "DESCRIPTION" << 1
        << QStringList{"2|Old car|OLD|C|200000000|2014-01-01|0100-01-01|0|0",
                       "2|Van|null|C|0|2015-03-15|0100-01-01|365|366"};
    // The key old matches employee 2's OLD without regard to case and takes the file's case. The
    // km value "12,000" is read but not compared, and nothing is added.
    QTest::newRow("stored serial of the same employee is updated in the file's case")
        << QByteArray(
               "SerialNumber,Name,Description,TotalKmCur\nold,DUPUIS,Old car (red),\"12,000\"\n")
        << "SERIALNUMBER" << 0
        << QStringList{"2|Old car (red)|old|C|200000000|2014-01-01|0100-01-01|0|0"};
    // Serial matching stays within the linked employee: OLD for S-100 does not update employee 2's
    // OLD, so a second vehicle with that serial is added.
    QTest::newRow("the same serial for another employee is another vehicle")
        << QByteArray("SERIALNUMBER,FILENUMBER,DESCRIPTION\nOLD,S-100,Demo\n") << "SERIALNUMBER"
        << 1
        << QStringList{"1|Demo|OLD|C|312505000|2015-01-01|0100-01-01|365|366",
                       "2|Old car|OLD|C|200000000|2014-01-01|0100-01-01|0|0"};
}

// Employee 3 in company 2 shares employee 2's name and file number, so a match must stay in
// company 1. Every row imports exactly one line.
void TstImportApply::vehicles() {
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(int, added);
    QFETCH(QStringList, rows);
    Fixture fx({Emp(1, 1, "Seller, Sam", "S-100", "ON", 1), Emp(2, 1, "Dupuis", "D-200", "QC"),
                Emp(3, 2, "Dupuis", "D-200", "QC"), Veh(10, 1, 2, "OLD", "Old car")});
    QVERIFY(fx.import(file, true, key));
    QCOMPARE(fx.outcome.added, added);
    QCOMPARE(fx.outcome.imported, 1);
    QCOMPARE(fx.dump(QStringLiteral(
                 "SELECT EmployeeNumber, Description, SerialNumber, CostType, Cost, DateAvailable, "
                 "DateReturned, DaysAvailableCur, DaysAvailablePlan FROM Vehicle "
                 "WHERE CompanyNumber = 1 ORDER BY EmployeeNumber, VehicleNumber")),
             rows);
}

// A line that updates a stored vehicle works out what it calls for on the
// vehicle as it is then stored, and stores only that vehicle's changes.
void TstImportApply::storedVehicleSteps_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("calcTaxes");
    QTest::addColumn<bool>("calcDays");
    // Company 1's vehicles:
    // Description|Cost|GSTRate|GST|PST|GSTPlan|PSTPlan|DaysAvailableCur|DaysAvailablePlan
    QTest::addColumn<QStringList>("rows");

    // This is the expected row of vehicle 11 (BLANK), which the first three files leave alone; its
    // description is empty, as Veh stored it.
    const QString blank = QStringLiteral("|200000000|0|10000000|0|7770000|0|0|0");
    // Cost 30000 is stored as 300000000. At the 5 % rate, stored as 500, GST is 1500 (15000000),
    // and Quebec's 9.975 % gives 2992.50 (29925000). The planning-year taxes copy the current
    // ones.
    QTest::newRow("new cost, taxes worked out at the 5 % rate it then takes")
        << QByteArray("SERIALNUMBER,NAME,COST\nOLD,Dupuis,30000\n") << true << false
        << QStringList{"Old car|300000000|500|15000000|29925000|15000000|29925000|0|0", blank};
    // From 2015-03-15, 31 + 28 + 14 = 73 days of 2015 come before it, leaving 365 - 73 = 292 days;
    // the planning year counts all 366.
    QTest::newRow("new date available, days of both years worked out")
        << QByteArray("SERIALNUMBER,NAME,DATEAVAILABLE\nOLD,Dupuis,2015-03-15\n") << false << true
        << QStringList{"Old car|200000000|0|10000000|0|7770000|0|292|366", blank};
    // With no calculation asked, GST 100 and PST 200 are stored as 1000000 and 2000000 and copied
    // to GSTPlan and PSTPlan.
    QTest::newRow("current-year taxes given: the planning year's follow")
        << QByteArray("SERIALNUMBER,NAME,GST,PST\nOLD,Dupuis,100,200\n") << false << false
        << QStringList{"Old car|200000000|0|1000000|2000000|1000000|2000000|0|0", blank};
    // The BLANK vehicle's empty description becomes "Vehicle 11" from its number, although the
    // file gives no description; Old car stays as it is.
    QTest::newRow("a stored vehicle without a description is named by its number")
        << QByteArray("SERIALNUMBER,NAME,TOTALKMCUR\nBLANK,Dupuis,100\n") << false << false
        << QStringList{"Old car|200000000|0|10000000|0|7770000|0|0|0",
                       "Vehicle 11|200000000|0|10000000|0|7770000|0|0|0"};
}

// calcDays sets both year flags at once. Each file updates one stored vehicle, so imported is 1
// and added is 0.
void TstImportApply::storedVehicleSteps() {
    QFETCH(QByteArray, file);
    QFETCH(bool, calcTaxes);
    QFETCH(bool, calcDays);
    QFETCH(QStringList, rows);
    Fixture fx({Emp(2, 1, "Dupuis", "D-200", "QC"), Veh(10, 1, 2, "OLD", "Old car"),
                Veh(11, 1, 2, "BLANK", "")});
    ImportCalculations calc;
    calc.taxes = calcTaxes;
    calc.daysCur = calc.daysPlan = calcDays;
    QVERIFY(fx.import(file, true, QStringLiteral("SERIALNUMBER"), true, calc));
    QCOMPARE(fx.outcome.imported, 1);
    QCOMPARE(fx.outcome.added, 0);
    QCOMPARE(fx.dump(QStringLiteral(
                 "SELECT Description, Cost, GSTRate, GST, PST, GSTPlan, PSTPlan, DaysAvailableCur, "
                 "DaysAvailablePlan FROM Vehicle WHERE CompanyNumber = 1 ORDER BY VehicleNumber")),
             rows);
}

void TstImportApply::taxesAndPlanningCopy_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("calcTaxes");
    QTest::addColumn<QString>("row"); // GSTRate|GST|PST|GSTPlan|PSTPlan of vehicle "V"

    // Employee 2 works in Quebec: QST 9.975 %, not on the GST.
    QTest::newRow("purchase without a rate: 5 % set, plan follows")
        << QByteArray("DESCRIPTION,NAME,COST\nV,Dupuis,30000\n") << true
        << "500|15000000|29925000|15000000|29925000";
    // GSTRATE 0.07 is stored as 700 and used in place of 5 %: 7 % of 10000 is 700 (7000000), and
    // the QST is 9.975 % of 10000, which is 997.50 (9975000).
    QTest::newRow("purchase at the vehicle's own rate")
        << QByteArray("DESCRIPTION,NAME,COST,GSTRATE\nV,Dupuis,10000,0.07\n") << true
        << "700|7000000|9975000|7000000|9975000";
    // For a lease, GSTRate stays 0 and both years come from the province's rates. 5 % of 549.99 is
    // 27.4995, stored as 275000, and 9.975 % is 54.86, stored as 548600.
    QTest::newRow("lease: both years from the province's rates")
        << QByteArray("DESCRIPTION,NAME,COST,LEASED,COSTTYPE\nV,Dupuis,549.99,Y,M\n") << true
        << "0|275000|548600|275000|548600";
    // Without a calculation, the given GST and PST are copied to the planning year.
    QTest::newRow("taxes given without planning-year taxes: copied")
        << QByteArray("DESCRIPTION,NAME,GST,PST\nV,Dupuis,100,200\n") << false
        << "0|1000000|2000000|1000000|2000000";
    // GSTPLAN 50 is stored as 500000 and kept, while the missing PSTPlan is copied from PST 200.
    QTest::newRow("planning-year taxes given: kept")
        << QByteArray("DESCRIPTION,NAME,GST,PST,GSTPLAN\nV,Dupuis,100,200,50\n") << false
        << "0|1000000|2000000|500000|2000000";
}

// The second import matches v against V without regard to case and renames the description to v,
// hence the second query on 'v'. Its taxes must equal those the first import stored.
void TstImportApply::taxesAndPlanningCopy() {
    QFETCH(QByteArray, file);
    QFETCH(bool, calcTaxes);
    QFETCH(QString, row);
    Fixture fx({Emp(2, 1, "Dupuis", "D-200", "QC")});
    ImportCalculations calc;
    calc.taxes = calcTaxes;
    QVERIFY(fx.import(file, true, QStringLiteral("DESCRIPTION"), true, calc));
    QCOMPARE(
        fx.dump(QStringLiteral(
            "SELECT GSTRate, GST, PST, GSTPlan, PSTPlan FROM Vehicle WHERE Description = 'V'")),
        QStringList{row});

    // A later file that only moves the kilometres leaves the stored taxes alone.
    QVERIFY(fx.import("DESCRIPTION,NAME,TOTALKMCUR\nv,Dupuis,100\n", true,
                      QStringLiteral("DESCRIPTION")));
    QCOMPARE(
        fx.dump(QStringLiteral(
            "SELECT GSTRate, GST, PST, GSTPlan, PSTPlan FROM Vehicle WHERE Description = 'v'")),
        QStringList{row});
}

// A file longer than the records the store writes at a time (on a server the added
// records are written many at once): every record there, each vehicle named after
// its number, and a refused value on a line far from the end named by that line.
void TstImportApply::manyLines() {
    // 1200 vehicles pass any batch size the store writes at a time. New vehicles are numbered from
    // 1 upward, and each description "Vehicle N" must match its own number.
    Fixture fx({Emp(2, 1, "Dupuis", "D-200", "QC")});
    QByteArray file = "SERIALNUMBER,FILENUMBER,TOTALKMCUR\n";
    for (int i = 1; i <= 1200; ++i)
        file += QStringLiteral("S%1,D-200,%2\n").arg(i).arg(i).toUtf8();
    QVERIFY(fx.import(file, true, QStringLiteral("SERIALNUMBER")));
    QCOMPARE(fx.outcome.added, 1200);
    QCOMPARE(fx.outcome.imported, 1200);
    // Comparing Description with 'Vehicle ' || VehicleNumber counts only vehicles named after
    // their own number; the result must be 1200 rows numbered 1 to 1200.
    QCOMPARE(fx.dump(QStringLiteral("SELECT count(*), min(VehicleNumber), max(VehicleNumber) FROM "
                                    "Vehicle WHERE Description = 'Vehicle ' || VehicleNumber")),
             QStringList{"1200|1|1200"});
    // TotalKmCur equals the line's index, so S3 and S1200 check values from near the start and
    // from the end of the file.
    QCOMPARE(fx.dump(QStringLiteral("SELECT TotalKmCur FROM Vehicle WHERE SerialNumber IN ('S3', "
                                    "'S1200') ORDER BY VehicleNumber")),
             (QStringList{"3", "1200"}));

    // The database refuses the vehicle of line 702.
    QByteArray refused = "SERIALNUMBER,FILENUMBER\n";
    for (int i = 1; i <= 1000; ++i)
        refused += QStringLiteral("T%1,D-200\n").arg(i).toUtf8();
    RefuseChanges(fx.state.Db, QStringLiteral("refuse"), QStringLiteral("INSERT"),
                  QStringLiteral("Vehicle"), QStringLiteral("NEW.SerialNumber = 'T701'"));
    const QStringList before = Everything(fx.state.Db);
    // Ok is queued for the error message the refused import shows.
    fx.env.prompts().answer(Answer::Ok);
    QVERIFY(!fx.import(refused, true, QStringLiteral("SERIALNUMBER")));
    // The whole file is undone, including the 700 vehicles inserted before the refused one.
    QCOMPARE(Everything(fx.state.Db), before);
    QVERIFY2(
        fx.env.prompts().last().text.contains(QStringLiteral("Line  702. Nothing was imported.")),
        qPrintable(fx.env.prompts().last().text));
}

void TstImportApply::unmatchedEmployees() {
    // Only S1 links to an employee of company 1: O-1 belongs to company 2 and Nobody matches no
    // one. Both go into withoutEmployee and unmatched, one line each, and the empty FileNumber is
    // kept as is.
    Fixture fx({Emp(2, 1, "Dupuis", "D-200", "QC"), Emp(3, 2, "Other", "O-1", "QC")});
    QVERIFY(fx.import("SERIALNUMBER,FILENUMBER,NAME\nS1,D-200,\nS2,O-1,Other\nS3,,Nobody\n", true,
                      QStringLiteral("SERIALNUMBER")));
    QCOMPARE(fx.outcome.imported, 1);
    QCOMPARE(fx.outcome.added, 1);
    QCOMPARE(fx.outcome.withoutEmployee, 2);
    QCOMPARE(fx.outcome.unmatched,
             QStringLiteral("Name: Other / FileNumber: O-1\nName: Nobody / FileNumber: \n"));
    QCOMPARE(fx.dump(QStringLiteral("SELECT SerialNumber FROM Vehicle")), QStringList{"S1"});

    // These are two answers for the two messages ShowImportOutcome shows: the totals, then the
    // list of vehicles without an employee.
    fx.env.prompts().answer(Answer::Ok);
    fx.env.prompts().answer(Answer::Ok);
    ShowImportOutcome(fx.outcome);
    QCOMPARE(fx.env.prompts().shown.size(), 2);
    QCOMPARE(fx.env.prompts().shown[0].request.title, QStringLiteral("Import Data"));
    QCOMPARE(fx.env.prompts().shown[0].request.text,
             QStringLiteral("Procedure complete.\nRecords imported:  1\nRecords added:  1"));
    QCOMPARE(fx.env.prompts().shown[1].request.title, QStringLiteral("Unable to Add Vehicles"));
    QCOMPARE(
        fx.env.prompts().shown[1].request.text,
        QStringLiteral(
            " 2 vehicle(s) could not be added or updated because the associated employee could not "
            "be "
            "found using the linking field. The linking fields in the input file are as follows:\n"
            "Name: Other / FileNumber: O-1\nName: Nobody / FileNumber: \n"));
}

void TstImportApply::refusedLineUndoesTheFile() {
    Fixture fx({Emp(7, 1, "Brown, Bo", "A-9")});
    // The database refuses the third line's value.
    RefuseChanges(fx.state.Db, QStringLiteral("refuse"), QStringLiteral("INSERT"),
                  QStringLiteral("Employee"), QStringLiteral("NEW.Name = 'Bad'"));
    const QStringList before = Everything(fx.state.Db);
    fx.env.prompts().answer(Answer::Ok);
    QVERIFY(!fx.import("NAME,PAYPERIODS\n\"Brown, Bo\",12\nNew One,52\nBad,1\nLast,2\n", false,
                       QStringLiteral("NAME")));
    QCOMPARE(Everything(fx.state.Db), before);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Import.ImportFile"));
    QVERIFY2(
        fx.env.prompts().last().text.contains(QStringLiteral("Line  4. Nothing was imported.")),
        qPrintable(fx.env.prompts().last().text));
}

// The file is read again for the import: if it changed after the check (the
// user edited it while answering the questions), nothing of it is imported.
void TstImportApply::changedFileIsNotImported_data() {
    // Each row is what in.csv becomes after the check passed; an empty value means the file is
    // deleted.
    QTest::addColumn<QByteArray>("changed");
    const QByteArray head = "NAME,PAYPERIODS\n";
    // Only 52 becomes 53, which shows a single changed value is enough.
    QTest::newRow("a value") << head + "\"Brown, Bo\",12\nNew One,53\n";
    QTest::newRow("a line added") << head + "\"Brown, Bo\",12\nNew One,52\nMore,1\n";
    QTest::newRow("a value that no longer passes") << head + "\"Brown, Bo\",12\nNew One,x\n";
    // DEPARTMENT replaces PAYPERIODS while the lines stay the same.
    QTest::newRow("other headings")
        << QByteArray("NAME,DEPARTMENT\n\"Brown, Bo\",12\nNew One,52\n");
    QTest::newRow("gone") << QByteArray();
}

// The check and the import are called directly, not through Fixture::import, so the file can
// change between them.
void TstImportApply::changedFileIsNotImported() {
    QFETCH(QByteArray, changed);
    Fixture fx({Emp(7, 1, "Brown, Bo", "A-9")});
    const QStringList before = Everything(fx.state.Db);
    const QString path = fx.env.path(QStringLiteral("in.csv"));
    Write(path, "NAME,PAYPERIODS\n\"Brown, Bo\",12\nNew One,52\n");
    ImportOptions options;
    options.keyField = QStringLiteral("NAME");
    options.companyNumber = 1;
    ImportData data;
    QVERIFY(CheckImportFile(path, options, &data));
    // An empty row deletes the file instead of writing an empty one.
    if (changed.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        Write(path, changed);
    ImportRun run;
    run.companyNumber = 1;
    fx.env.prompts().answer(Answer::Ok);
    ImportOutcome outcome;
    QVERIFY(!ImportFile(data, run, &outcome));
    QCOMPARE(Everything(fx.state.Db), before);
    QVERIFY2(fx.env.prompts().last().text.contains(QStringLiteral("Nothing was imported.")),
             qPrintable(fx.env.prompts().last().text));
    // A deleted file only needs to report that nothing was imported; the changed-file wording is
    // checked only while the file still exists.
    if (!changed.isEmpty())
        QVERIFY2(
            fx.env.prompts().last().text.contains(QStringLiteral("changed after it was checked")),
            qPrintable(fx.env.prompts().last().text));
}

void TstImportApply::proceedQuestion_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("vehicles");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("text");

    // brown, bo matches Brown, Bo without regard to case, so one line updates and New is to be
    // added.
    QTest::newRow("employees, add") << QByteArray("NAME\n\"brown, bo\"\nNew\n") << false << true
                                    << " 2 input lines in total.\n 1 input lines will update a "
                                       "matching employee record, based on Employee "
                                       "Name.\n 1 employee records will be added (if the required "
                                       "information is available). \nOK to proceed "
                                       "with import?";
    // With add false, the line about additions is dropped, leaving an empty line before the
    // question; none of A, B and C matches.
    QTest::newRow("skip: no line about additions")
        << QByteArray("NAME\nA\nB\nC\n") << false << false
        << " 3 input lines in total.\n 0 input lines will update a matching employee record, based "
           "on Employee "
           "Name.\n\nOK to proceed with import?";
    // Vehicle 10, "Old car", belongs to employee 7 (Brown, Bo), so only that line counts as an
    // update; the same description for Other counts as an addition.
    QTest::newRow("vehicles count matches of the linked employee only")
        << QByteArray("DESCRIPTION,NAME\nold car,Brown, Bo\nOld car,Other\n")
               .replace("Brown, Bo", "\"Brown, Bo\"")
        << true << true
        << " 2 input lines in total.\n 1 input lines will update a matching vehicle record, based "
           "on Vehicle "
           "Description.\n 1 vehicle records will be added (if the required information is "
           "available). \nOK to "
           "proceed with import?";
}

// Answering No makes ValidateImportFile return false, and the last prompt holds the Yes/No
// question compared here.
void TstImportApply::proceedQuestion() {
    QFETCH(QByteArray, file);
    QFETCH(bool, vehicles);
    QFETCH(bool, add);
    QFETCH(QString, text);
    Fixture fx(
        {Emp(7, 1, "Brown, Bo", "A-9"), Emp(8, 1, "Other", "A-8"), Veh(10, 1, 7, "S", "Old car")});
    const QString path = fx.env.path(QStringLiteral("in.csv"));
    Write(path, file);
    ImportOptions options;
    options.vehicles = vehicles;
    options.keyField = vehicles ? QStringLiteral("DESCRIPTION") : QStringLiteral("NAME");
    options.addMissing = add;
    options.companyNumber = 1;
    fx.env.prompts().answer(Answer::No);
    ImportData data;
    QVERIFY(!ValidateImportFile(path, options, &data));
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Proceed with Import?"));
    QCOMPARE(fx.env.prompts().last().text, text);
    QCOMPARE(fx.env.prompts().last().buttons, Buttons::YesNo);
}

void TstImportApply::refusedFilesChangeNothing_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message"); // a part of the message shown

    const QByteArray head = "NAME,FILENUMBER,PAYPERIODS\n";
    QTest::newRow("empty") << QByteArray() << "The file is empty.";
    QTest::newRow("ragged") << head + "A,1,2\nB,2\n"
                            << "ragged";
    // The 16-byte sample includes null bytes, so it is built with an explicit size to keep them in
    // the array.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "not a text file";
    QTest::newRow("unterminated quote") << head + "\"A,1,2\n"
                                        << "closing quote is missing";
    // 10 << 20 puts 10485760 bytes into a single value.
    QTest::newRow("10 MB line") << head + QByteArray(10 << 20, 'x') + "\n"
                                << "too long";
    QTest::newRow("key repeated, other letter case")
        << head + "A,k-1,2\nB,K-1,3\n"
        << "The key field (FILENUMBER) on line  3 repeats the value of "
           "line  2. It is required and must be unique.";
    // 31 n characters exceed the 30-character limit the message names.
    QTest::newRow("value too long") << head + QByteArray(31, 'n') + ",k,1\n"
                                    << "Maximum length is  30 characters.";
    QTest::newRow("amount in another form") << head + "A,k,$26\n"
                                            << "must be numeric";
    // 40000 pay periods exceeds the largest allowed value, 99.
    QTest::newRow("number too large") << head + "A,k,40000\n"
                                      << "is too large. The largest value is  99.";
}

// Exactly one prompt, the refusal, may be shown, and no table may change.
void TstImportApply::refusedFilesChangeNothing() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    Fixture fx({Emp(7, 1, "A", "k")});
    const QStringList before = Everything(fx.state.Db);
    fx.env.prompts().answer(Answer::Ok);
    QVERIFY(!fx.import(file, false, QStringLiteral("FILENUMBER")));
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QVERIFY2(fx.env.prompts().last().text.contains(message),
             qPrintable(fx.env.prompts().last().text));
    QCOMPARE(Everything(fx.state.Db), before);
}

void TstImportApply::calculationQuestions() {
    ProgramState state;
    TestEnv env(state);
    // Dates without the days of either year, and a cost without taxes: three questions.
    env.prompts().answer(Answer::Yes);
    env.prompts().answer(Answer::No);
    env.prompts().answer(Answer::Yes);
    // DATEAVAILABLE without either days column raises the two day questions, and COST without GST
    // or PST raises the tax question. The queued answers Yes, No, Yes go to them in that order.
    ImportCalculations c = AskAboutCalculations({"SERIALNUMBER", "DATEAVAILABLE", "COST"});
    QVERIFY(c.daysCur && !c.daysPlan && c.taxes);
    QCOMPARE(env.prompts().shown.size(), 3);
    QCOMPARE(env.prompts().shown[0].request.title,
             QStringLiteral("Calculation Option - Days Available Current Year"));
    QCOMPARE(env.prompts().shown[1].request.title,
             QStringLiteral("Calculation Option - Days Available Planning Year"));
    QCOMPARE(env.prompts().shown[2].request.text,
             QStringLiteral("The vehicle cost is being imported but the taxes are not. Would you "
                            "like to have Korimbo "
                            "Ruva calculate the taxes?"));

    // Columns that give what would be worked out: no question.
    c = AskAboutCalculations(
        {"DATERETURNED", "DAYSAVAILABLECUR", "DAYSAVAILABLEPLAN", "COST", "PST"});
    // DATERETURNED comes with both days columns and COST with PST, so nothing is asked and the
    // prompt count stays at 3.
    QVERIFY(!c.daysCur && !c.daysPlan && !c.taxes);
    QCOMPARE(env.prompts().shown.size(), 3);
}

// Lines that update the stored record of the fixture below and add many more: on a
// server, added records are written 500 at a time.
QByteArray LargeFile(bool vehicles, int lines) {
    QByteArray file =
        vehicles ? "SERIALNUMBER,FILENUMBER,TOTALKMCUR,DATEAVAILABLE\nS1,D-200,9,2015-02-01\n"
                 : "FILENUMBER,NAME,PAYPERIODS\nD-200,Dupuis,12\n";
    // %1 appears twice in the vehicle template, so arg(i) fills both the serial and the km with i.
    for (int i = 2; i <= lines; ++i)
        file += (vehicles ? QStringLiteral("S%1,D-200,%1,2015-03-01\n")
                          : QStringLiteral("F-%1,Employee %1,52\n"))
                    .arg(i)
                    .toUtf8();
    return file;
}

void TstImportApply::cancelChangesNothing_data() {
    QTest::addColumn<bool>("vehicles");
    QTest::addColumn<QString>("stage"); // what the window shows when Cancel is pressed
    QTest::addColumn<int>("after");     // the times its events ran in that stage
    QTest::addColumn<bool>("french");
    // Each row cancels once during the check or during the import; the last row repeats a vehicle
    // import with French texts.
    QTest::newRow("employees, while checking") << false << "Checking the import file" << 3 << false;
    QTest::newRow("employees, while importing") << false << "Importing employees" << 800 << false;
    QTest::newRow("vehicles, while importing") << true << "Importing vehicles" << 800 << false;
    QTest::newRow("vehicles, in French")
        << true << QStringLiteral("Importation des véhicules") << 700 << true;
}

void TstImportApply::cancelChangesNothing() {
    QFETCH(bool, vehicles);
    QFETCH(QString, stage);
    QFETCH(int, after);
    QFETCH(bool, french);
    Fixture fx({Emp(2, 1, "Dupuis", "D-200", "QC"), Veh(1, 1, 2, "S1", "Old")});
    // SetFrench switches the texts, so the stage and the final message compare in French. The
    // recording window is installed as Core's status before the import reports to it.
    SetFrench(french);
    auto window = std::make_shared<RecordingProgress>();
    window->cancelAt(stage, after);
    Core().setStatus(window);
    const QStringList before = Everything(fx.state.Db);
    fx.env.prompts().answer(Answer::Ok);
    ImportCalculations calc;
    // The day calculation is turned on for vehicles, so it also runs on each line before the
    // cancel.
    calc.daysCur = vehicles;
    QVERIFY(!fx.import(LargeFile(vehicles, 1200), vehicles,
                       vehicles ? QStringLiteral("SERIALNUMBER") : QStringLiteral("FILENUMBER"),
                       true, calc));
    QVERIFY(window->text().startsWith(stage));
    // Depth 0 shows that no transaction was left open once the cancel undid the import.
    QCOMPARE(fx.state.Db.transactionDepth(), 0);
    QCOMPARE(Everything(fx.state.Db), before);
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text,
             french ? QStringLiteral("L'importation a été annulée. Rien n'a été importé.")
                    : QStringLiteral("The import was cancelled. Nothing was imported."));
    QCOMPARE(fx.env.prompts().last().title,
             french ? QStringLiteral("Importer les données") : QStringLiteral("Import Data"));
    // The window went before the message came.
    QVERIFY(!window->visible);
    QVERIFY(window->cancelMarker.isEmpty());
}

void TstImportApply::progressReachesTheWindow() {
    // A 300-line vehicle file passes both stages with the recording window installed. shown lists
    // each stage's title and text in order, and at the end cancel and bar must be set and visible
    // must be false.
    Fixture fx({Emp(2, 1, "Dupuis", "D-200", "QC"), Veh(1, 1, 2, "S1", "Old")});
    auto window = std::make_shared<RecordingProgress>();
    Core().setStatus(window);
    QVERIFY(fx.import(LargeFile(true, 300), true, QStringLiteral("SERIALNUMBER")));
    QCOMPARE(fx.outcome.imported, 300);
    QCOMPARE(window->shown,
             (QStringList{QStringLiteral("Import Data | Checking the import file..."),
                          QStringLiteral("Import Data | Importing vehicles...")}));
    QVERIFY(window->cancel && window->bar && !window->visible);
    // Each stage's bar rises to its end.
    const qsizetype second = window->percents.lastIndexOf(0);
    QVERIFY(second > 0);
    const QList<int> checking = window->percents.mid(0, second),
                     importing = window->percents.mid(second);
    for (const QList<int>& bar : {checking, importing}) {
        QVERIFY(std::is_sorted(bar.begin(), bar.end()));
        QCOMPARE(bar.last(), 100);
    }
    // More than 50 values for 300 lines shows that the importing bar moves many times, not only at
    // its two ends.
    QVERIFY(importing.size() > 50);
}

QTEST_MAIN(TstImportApply)
#include "tst_import_apply.moc"
