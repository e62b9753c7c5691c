/*
 * Tests the year-end conversion that turns a copy of last year's database into this year's, on a
 * file and on a server schema. Helpers fill a last-year fixture through start-up and convert it
 * with a given planning answer. They then read every record of the three tables back as text, so a
 * before and after snapshot can be compared field by field. Answers queued in the test
 * environment's prompts stand in for the user, and a RecordingProgress installed as status lets a
 * test cancel part way. OpenYear and BringForward switch on Core().ServerAddress; tests that only
 * make sense for a file are skipped with KR_FILE_ONLY.
 */
#include "roll_forward.h"

#include "core_state.h"
#include "currency.h"
#include "open_database.h"
#include "program_state.h"
#include "recording_progress.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <utility>

namespace {

using Fields = QList<std::pair<QString, QVariant>>;

// Turns decimal text into a Currency held in a QVariant, so fixture values are stored with the
// same type the program reads back. The parse result is dereferenced directly, so each literal
// passed here must parse.
QVariant Cur(const char* text) {
    return QVariant::fromValue(*Currency::parseDecimal(QString::fromLatin1(text)));
}

// Used as the DateReturned of vehicles still held. Vehicles 1 and 6 carry this date and, in the
// expected results, get all 366 days of 2016, the same as vehicle 7 whose return date is null.
const QString kEmpty = QStringLiteral("0100-01-01");

// Builds one parameterised INSERT from the field list, keeping names and values in the same order.
// For example {{"A",1},{"B",2}} on table T gives "INSERT INTO T (A,B) VALUES (?,?)" with 1 and 2
// bound. Because values are bound rather than spliced into the text, names with apostrophes and
// accents, such as O'Neil, go in unchanged.
void Insert(Database& db, const QString& table, const Fields& fields) {
    QStringList names, marks;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);
}

// Last year's file (current year 2014, planning year 2015) with rows of the
// legacy fixture: companies 1, 3 and 4, and vehicles that were returned before,
// during and after last year's planning year.
void FillLastYear(Database& db) {
    // Company 1 plans no average cost and has none, company 3 plans one, and company 4 plans none
    // but has a current one. Together they cover each case of the average cost rule checked later.
    Insert(db, QStringLiteral("Company"),
           {{"CompanyNumber", 1},
            {"Name1", QStringLiteral("Société Québécoise Ltée")},
            {"Prov", "QC"},
            {"AveCostCurr", Cur("0")},
            {"AveCostPlan", Cur("0")},
            {"PayPeriods", 26},
            {"PayPeriodsToDateCur", 26},
            {"PayPeriodsToDatePlan", 4}});
    Insert(db, QStringLiteral("Company"),
           {{"CompanyNumber", 3},
            {"Name1", "Lakeshore Motors Inc."},
            {"Prov", "ON"},
            {"AveCostCurr", Cur("31250.5")},
            {"AveCostPlan", Cur("32875.1234")},
            {"PayPeriods", 52},
            {"PayPeriodsToDateCur", 52},
            {"PayPeriodsToDatePlan", 10}});
    Insert(db, QStringLiteral("Company"),
           {{"CompanyNumber", 4},
            {"Name1", "Prairie Widgets Ltd."},
            {"Prov", "AB"},
            {"AveCostCurr", Cur("19999.99")},
            {"AveCostPlan", Cur("0")},
            {"PayPeriods", 12},
            {"PayPeriodsToDateCur", 12},
            {"PayPeriodsToDatePlan", 3}});

    // Employee 1 has both the plain and the Q-suffixed taxable-benefit figures, current and
    // planned; employee 4 leaves the Q fields unset.
    Insert(db, QStringLiteral("Employee"),
           {{"EmployeeNumber", 1},
            {"CompanyNumber", 1},
            {"Name", QStringLiteral("Gagnon, Marie-Hélène")},
            {"Prov", "QC"},
            {"PayPeriods", 26},
            {"PayPeriodsToDateCur", 26},
            {"PayPeriodsToDatePlan", 4},
            {"TBIncludedCur", Cur("4321.5678")},
            {"TBIncludedQCur", Cur("4398.1234")},
            {"TBIncludedPlan", Cur("664.85")},
            {"TBIncludedQPlan", Cur("676.64")},
            {"UseOptionalCalc", true},
            {"MultipleVehicle", true}});
    Insert(db, QStringLiteral("Employee"),
           {{"EmployeeNumber", 4},
            {"CompanyNumber", 3},
            {"Name", "O'Neil, Patrick"},
            {"Prov", "ON"},
            {"PayPeriods", 52},
            {"PayPeriodsToDateCur", 52},
            {"PayPeriodsToDatePlan", 10},
            {"TBIncludedCur", Cur("3120.75")},
            {"TBIncludedPlan", Cur("600.01")}});

    // Vehicle 1 gives each current and planning figure a different value. That lets the expected
    // table tell whether a current field took last year's planning value or was cleared; for
    // example TotalKmCur becomes 24000, not 25000.
    Insert(db, QStringLiteral("Vehicle"),
           {{"VehicleNumber", 1},
            {"CompanyNumber", 1},
            {"EmployeeNumber", 1},
            {"Description", QStringLiteral("Toyota Camry 2013 (voiture de fonction)")},
            {"DateAvailable", "2013-06-15"},
            {"DateReturned", kEmpty},
            {"CostType", "C"},
            {"Cost", Cur("12345.6789")},
            {"PST", Cur("1231")},
            {"GST", Cur("617")},
            {"PSTPlan", Cur("1231")},
            {"GSTPlan", Cur("617")},
            {"DaysAvailableCur", 365},
            {"DaysAvailablePlan", 365},
            {"TotalKmCur", 25000},
            {"TotalKmPlan", 24000},
            {"PersonalKmCur", 8000},
            {"PersonalKmPlan", 7500},
            {"SBCReimbCur", Cur("1200.5")},
            {"SBCReimbPlan", Cur("1300")},
            {"OpCostReimbCur", Cur("250.25")},
            {"OpCostReimbPlan", Cur("260")},
            {"ActualCostCur", Cur("3456.78")},
            {"ActualCostPlan", Cur("3500")}});
    // One vehicle per row: its number, its dates as text, and last year's current and planning day
    // counts. A null returned pointer becomes a null DateReturned below.
    struct Days {
        int number;
        const char *available, *returned;
        int cur, plan;
    };
    // Against the 2016 planning year expected later: vehicle 11 arrives 2016-03-01, so 366 − 31 −
    // 29 = 306 days; vehicle 12 leaves 2016-02-29, so 31 + 29 = 60 days; vehicles 4, 5 and 9 are
    // returned before 2016 and get 0.
    const Days days[] = {
        {4, "2014-05-15", "2015-05-14", 231, 134}, // returned during last year's planning year
        {5, "2011-09-01", "2014-04-30", 120, 0},   // returned during last year
        {6, "2015-02-01", "0100-01-01", 0, 334},
        {7, "2012-01-10", nullptr, 365, 365}, // no return date at all
        {9, "2014-11-01", "2015-10-31", 61, 304},
        {11, "2016-03-01", "0100-01-01", 0, 0},   // arrives in the new planning year
        {12, "2015-01-01", "2016-02-29", 0, 365}, // returned in the new planning year
    };
    // All these vehicles belong to company 3 and employee 4. Kilometres are offset by the vehicle
    // number so each record differs; for example vehicle 7's TotalKmPlan is 2007, which a Yes
    // answer moves into TotalKmCur.
    for (const Days& d : days)
        Insert(
            db, QStringLiteral("Vehicle"),
            {{"VehicleNumber", d.number},
             {"CompanyNumber", 3},
             {"EmployeeNumber", 4},
             {"Description", QStringLiteral("Vehicle %1").arg(d.number)},
             {"DateAvailable", QString::fromLatin1(d.available)},
             {"DateReturned", d.returned ? QVariant(QString::fromLatin1(d.returned)) : QVariant()},
             {"CostType", "C"},
             {"Cost", Cur("20000")},
             {"DaysAvailableCur", d.cur},
             {"DaysAvailablePlan", d.plan},
             {"TotalKmCur", 1000 + d.number},
             {"TotalKmPlan", 2000 + d.number},
             {"SBCReimbPlan", Cur("0.01")}});
}

// Every field the conversion may change; all others must come through as they were.
const QStringList kConverted = {
    "AveCostCurr",       "PayPeriodsToDateCur", "PayPeriodsToDatePlan", "TBIncludedCur",
    "TBIncludedQCur",    "TBIncludedPlan",      "TBIncludedQPlan",      "DaysAvailableCur",
    "DaysAvailablePlan", "TotalKmCur",          "TotalKmPlan",          "PersonalKmCur",
    "PersonalKmPlan",    "SBCReimbCur",         "SBCReimbPlan",         "OpCostReimbCur",
    "OpCostReimbPlan",   "ActualCostCur",       "ActualCostPlan"};

// Each table paired with the field holding its record number. Contents keys each record by that
// field and walks the tables in this order.
const char* const kTables[][2] = {
    {"Company", "CompanyNumber"}, {"Employee", "EmployeeNumber"}, {"Vehicle", "VehicleNumber"}};

// Renders a field for comparison. Invalid or null becomes "null", and Currency goes through
// toPlainString, which the expected values show with four decimals (Cur("664.85") reads back as
// "664.8500"). Anything else goes through QVariant::toString.
QString Text(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("null");
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toPlainString();
    return v.toString();
}

// Opens this year's file at path; in the server run, this year's schema on the
// test's server database.
void OpenYear(Database& db, const QString& path, Database::Mode mode = Database::Mode::Shared,
              bool acceptForeign = false) {
    // An empty server address means a file run. Otherwise path is not used, and the 2015 year on
    // the server named by Core().ServerAddress is opened.
    if (Core().ServerAddress.isEmpty())
        db.open(path, mode, acceptForeign);
    else
        db.openServer(ServerTarget::Parse(Core().ServerAddress), 2015, mode, acceptForeign);
}

// RollForwardFile, or on the server the same conversion of the year's tables in
// one transaction.
bool BringForward(const QString& path, bool planning) {
    // On a file run, RollForwardFile opens the file itself.
    if (Core().ServerAddress.isEmpty()) return RollForwardFile(path, planning);
    // On a server the conversion runs under an exclusive open, inside one transaction committed
    // only after RollForwardDatabase returns, so the year's tables change together. This branch
    // returns true once it gets past the commit.
    Database db;
    OpenYear(db, path, Database::Mode::Exclusive);
    Database::Transaction tx(db);
    RollForwardDatabase(db, planning);
    tx.commit();
    return true;
}

// All records of the three tables, as text, by table and record number.
QMap<QString, QMap<int, QMap<QString, QString>>> Contents(const QString& path) {
    // Opened shared and with acceptForeign set, the same way for the snapshot before the
    // conversion and the one after it.
    Database db;
    OpenYear(db, path, Database::Mode::Shared, true);
    // QMap keeps table names, record numbers and field names sorted, so two snapshots compare
    // equal with == whatever order the rows come back in.
    QMap<QString, QMap<int, QMap<QString, QString>>> out;
    for (const auto& t : kTables)
        for (const Row& r :
             db.select(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t[0])))) {
            // Each record is keyed by its own number field, e.g. Vehicle records by VehicleNumber.
            // Every column, the number included, is then stored as text.
            auto& rec = out[QLatin1String(t[0])][r.value(QLatin1String(t[1])).toInt()];
            for (int i = 0; i < r.count(); ++i)
                rec[r.name(i)] = Text(r.at(i));
        }
    return out;
}

// A file that cannot be opened gives an empty array, which compares unequal to an earlier read of
// a non-empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A copy of last year's file becomes this year's: last year's planning figures
// move to the current year or start from zero, the planning figures are cleared
// and the new planning year's days are counted from the vehicles' dates.
class TstRollForward : public QObject {
    Q_OBJECT
private slots:
    // Supplies the planning answer rows for conversion.
    void conversion_data();
    // Converts the fixture with each answer and checks both the changed fields and everything
    // else.
    void conversion();
    void question_data();
    // Checks the planning question's wording in both languages and that the answer given decides
    // the current figures.
    void question();
    // Checks that a conversion is refused while another process holds the file, and that it leaves
    // the bytes untouched.
    void refusedWhileOpenElsewhere();
    // Checks that a conversion failing part way leaves every table as it was.
    void failureLeavesFileAsItWas();
    // Checks start-up when the folder holds only last year's file.
    void firstStartWithOnlyLastYearsFile();
    // Checks that a cancelled conversion changes nothing and tells the user.
    void cancelChangesNothing();
    // Checks that a cancelled replacement leaves this year's file and the folder untouched.
    void cancelKeepsThisYearsFile();
};

namespace {
// A last-year file made through start-up, closed again; returns its path.
QString LastYearFile(ProgramState& state) {
    // Closing releases the database before any conversion opens it. refusedWhileOpenElsewhere
    // shows a conversion being refused while another process holds the file.
    OpenDatabase();
    FillLastYear(state.Db);
    const QString path = state.DbPath;
    state.closeDatabase();
    return path;
}
} // namespace

// Each row runs conversion once: true stands for Yes to bringing the planning data forward, false
// for No.
void TstRollForward::conversion_data() {
    QTest::addColumn<bool>("planning");
    QTest::newRow("planning data brought forward") << true;
    QTest::newRow("current year from zero") << false;
}

// Converts the fixture once with the row's answer. It then checks the listed fields against the
// yes or no column, and every other field against the snapshot taken before.
void TstRollForward::conversion() {
    QFETCH(bool, planning);
    ProgramState state;
    TestEnv env(state);
    const QString path = LastYearFile(state);
    const auto before = Contents(path);

    // BringForward is given the answer directly, so no question may be shown.
    QVERIFY(BringForward(path, planning));
    QVERIFY(env.prompts().shown.isEmpty());
    const auto after = Contents(path);

    struct Expect {
        const char* table;
        int number;
        const char* field;
        const char *yes, *no;
    };
    // Each row gives the text Contents should read for one field after Yes and after No. After No
    // most current figures drop to zero, and planning figures are cleared under either answer. For
    // example, employee 1's TBIncludedCur reads 664.8500 after Yes, which is last year's
    // TBIncludedPlan, and 0.0000 after No.
    static const Expect expected[] = {
        // A company's average cost moves only when last year planned one.
        {"Company", 1, "AveCostCurr", "0.0000", "0.0000"},
        {"Company", 3, "AveCostCurr", "32875.1234", "32875.1234"},
        {"Company", 4, "AveCostCurr", "19999.9900", "19999.9900"},
        {"Company", 3, "AveCostPlan", "32875.1234", "32875.1234"},
        {"Company", 1, "PayPeriodsToDateCur", "4", "0"},
        {"Company", 3, "PayPeriodsToDateCur", "10", "0"},
        {"Company", 4, "PayPeriodsToDateCur", "3", "0"},
        {"Company", 4, "PayPeriodsToDatePlan", "0", "0"},
        {"Employee", 1, "PayPeriodsToDateCur", "4", "0"},
        {"Employee", 1, "TBIncludedCur", "664.8500", "0.0000"},
        {"Employee", 1, "TBIncludedQCur", "676.6400", "0.0000"},
        {"Employee", 4, "TBIncludedCur", "600.0100", "0.0000"},
        {"Employee", 1, "PayPeriodsToDatePlan", "0", "0"},
        {"Employee", 1, "TBIncludedPlan", "0.0000", "0.0000"},
        {"Employee", 1, "TBIncludedQPlan", "0.0000", "0.0000"},
        {"Vehicle", 1, "TotalKmCur", "24000", "0"},
        {"Vehicle", 1, "PersonalKmCur", "7500", "0"},
        {"Vehicle", 1, "SBCReimbCur", "1300.0000", "0.0000"},
        {"Vehicle", 1, "OpCostReimbCur", "260.0000", "0.0000"},
        {"Vehicle", 1, "ActualCostCur", "3500.0000", "0.0000"},
        {"Vehicle", 1, "TotalKmPlan", "0", "0"},
        {"Vehicle", 1, "PersonalKmPlan", "0", "0"},
        {"Vehicle", 1, "SBCReimbPlan", "0.0000", "0.0000"},
        {"Vehicle", 1, "OpCostReimbPlan", "0.0000", "0.0000"},
        {"Vehicle", 1, "ActualCostPlan", "0.0000", "0.0000"},
        {"Vehicle", 7, "TotalKmCur", "2007", "0"},
        {"Vehicle", 7, "SBCReimbCur", "0.0100", "0.0000"},
        // Days: this year's are last year's planning days; the new planning
        // year's (2016, 366 days) are counted from the dates whatever the answer.
        {"Vehicle", 1, "DaysAvailableCur", "365", "0"},
        {"Vehicle", 1, "DaysAvailablePlan", "366", "366"},
        {"Vehicle", 4, "DaysAvailableCur", "134", "0"},
        {"Vehicle", 4, "DaysAvailablePlan", "0", "0"},
        {"Vehicle", 5, "DaysAvailableCur", "0", "0"},
        {"Vehicle", 5, "DaysAvailablePlan", "0", "0"},
        {"Vehicle", 6, "DaysAvailableCur", "334", "0"},
        {"Vehicle", 6, "DaysAvailablePlan", "366", "366"},
        {"Vehicle", 7, "DaysAvailablePlan", "366", "366"},
        {"Vehicle", 9, "DaysAvailableCur", "304", "0"},
        {"Vehicle", 9, "DaysAvailablePlan", "0", "0"},
        {"Vehicle", 11, "DaysAvailablePlan", "306", "306"},
        {"Vehicle", 12, "DaysAvailableCur", "365", "0"},
        {"Vehicle", 12, "DaysAvailablePlan", "60", "60"},
    };
    // A failure names the table, record, field and the text found. For example, "Vehicle 4
    // DaysAvailableCur: 231" means last year's current days were kept instead of its planning 134.
    for (const Expect& e : expected) {
        const QString got = after[QLatin1String(e.table)][e.number][QLatin1String(e.field)];
        QVERIFY2(got == QLatin1String(planning ? e.yes : e.no),
                 qPrintable(
                     QStringLiteral("%1 %2 %3: %4").arg(e.table).arg(e.number).arg(e.field, got)));
    }

    // Nothing else changes, and no record is added or lost.
    for (const auto& t : kTables) {
        // The same record numbers in each table before and after: nothing is added or dropped.
        const QString table = QLatin1String(t[0]);
        QCOMPARE(after[table].keys(), before[table].keys());
        // Fields named in kConverted are skipped here, including those the expected table does not
        // check.
        for (auto rec = before[table].cbegin(); rec != before[table].cend(); ++rec)
            for (auto f = rec->cbegin(); f != rec->cend(); ++f)
                if (!kConverted.contains(f.key()))
                    QVERIFY2(
                        after[table][rec.key()][f.key()] == f.value(),
                        qPrintable(
                            QStringLiteral("%1 %2 %3").arg(table).arg(rec.key()).arg(f.key())));
    }
}

// The two rows cover both languages and both answers. The French row expects an empty title.
void TstRollForward::question_data() {
    QTest::addColumn<bool>("french");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("English, Yes")
        << false << Answer::Yes << QStringLiteral("Bring Planning Information Forward?")
        << QStringLiteral(
               "The permanent information (companies, employees and vehicles) entered in the 2014 "
               "Korimbo Ruva program has been brought forward into the 2015 Korimbo Ruva "
               "database.\n\n"
               "If you entered planning information for the year 2015 (kilometers, reimbursements, "
               "pay "
               "periods to date, etc.) in the 2014 program, you have the option to bring it "
               "forward so "
               "that last year's PLANNING information becomes this year's CURRENT information.  "
               "Select "
               "Yes to bring this information forward, or No to set current year values to "
               "zero.\n\n");
    QTest::newRow("French, No")
        << true << Answer::No << QString()
        << QStringLiteral(
               "Les renseignements permanente (compagnies, employés et véhicules) écrite dans "
               "Korimbo "
               "Ruva 2014 a été avancé dans la base de données d'Korimbo Ruva 2015.\n\n"
               "Si vous écriviez l'information de planification pour l'année 2015 (kilomètres, "
               "remboursements, périodes de paie, etc...) dans Korimbo Ruva 2014, vous avez "
               "l'option "
               "pour l'avancer. L'information PLANIFICATION de l'année dernière devienne "
               "l'information "
               "COURANTE de cette année. Choisissez Oui pour avancer cette information, ou Non "
               "pour "
               "remettre à zéro les valeurs.\n\n");
}

// Converts with the row's answer queued, then checks the single question shown and the answer's
// effect on one field.
void TstRollForward::question() {
    QFETCH(bool, french);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ProgramState state;
    TestEnv env(state);
    QString path = LastYearFile(state);
    // Set after the fixture is made, so only the question's language changes.
    SetFrench(french);

    env.prompts().answer(answer);
    if (ServerEngineRun()) {
        // On a server last year's tables are a schema of their own, brought forward
        // when this year's is first opened.
        Database db;
        OpenYear(db, path);
        // Renaming the fixture's schema from krb2015 to krb2014 turns it into last year's and
        // leaves no 2015 schema. The following OpenDatabase, with rollForwardServer set, then
        // brings it forward and asks the question.
        db.execute(QStringLiteral("ALTER SCHEMA krb2015 RENAME TO krb2014"));
        db.close();
        state.rollForwardServer = RollForwardServerYear;
        OpenDatabase();
        QVERIFY(state.Db.isOpen());
        // On a server, Contents reads through OpenYear, which does not use the path. Taking
        // state.DbPath keeps the final check the same in both runs.
        path = state.DbPath;
        state.closeDatabase();
    } else {
        QVERIFY(RollForward(path));
    }
    // Exactly one prompt, the planning question, with button 0 (Yes) as its default.
    QCOMPARE(env.prompts().shown.size(), 1);
    const MessageRequest& m = env.prompts().last();
    QCOMPARE(m.text, text);
    QCOMPARE(m.title, title);
    QCOMPARE(m.buttons, Buttons::YesNo);
    QCOMPARE(m.icon, Icon::Question);
    QCOMPARE(m.defaultButton, 0);
    // The answer decides what the current year starts with.
    QCOMPARE(Contents(path)[QStringLiteral("Company")][3][QStringLiteral("PayPeriodsToDateCur")],
             answer == Answer::Yes ? QStringLiteral("10") : QStringLiteral("0"));
}

// Skipped on a server. A helper process holds the file open shared while RollForward is tried.
void TstRollForward::refusedWhileOpenElsewhere() {
    KR_FILE_ONLY("the file converted in place (the server's exclusive lock: tst_server_commands)");
    ProgramState state;
    TestEnv env(state);
    const QString path = LastYearFile(state);
    const QByteArray content = ReadAll(path);
    {
        // Another running program holds the file open.
        QProcess other;
        // KR_DB_HOLDER is started with "shared" and the path. Waiting for its "ready" line makes
        // sure it has the file open before the conversion starts; waitForReadyRead gives up after
        // 10 seconds without output.
        other.start(QStringLiteral(KR_DB_HOLDER), {QStringLiteral("shared"), path});
        QVERIFY(other.waitForStarted());
        QVERIFY(other.waitForReadyRead(10000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));
        // When the block is left, including through a failed check's early return, this closes the
        // helper's standard input and waits up to 10 seconds for it to finish.
        auto release = qScopeGuard([&] {
            other.closeWriteChannel();
            other.waitForFinished(10000);
        });
        // Yes answers the planning question and Ok the error report; these are the two prompts
        // counted below.
        env.prompts().answer(Answer::Yes).answer(Answer::Ok);
        QVERIFY(!RollForward(path));
        QCOMPARE(env.prompts().shown.size(), 2);
        const MessageRequest& m = env.prompts().last();
        QCOMPARE(m.title, QStringLiteral("KrbW.RollForward"));
        // The report's title names RollForward, and its text carries the code checked for.
        QVERIFY2(m.text.contains(QStringLiteral("(3196)")), qPrintable(m.text));
    }
    // The byte comparison shows the refused attempt wrote nothing to the file.
    QCOMPARE(ReadAll(path), content);
    // Once the other user has gone the conversion goes ahead.
    QVERIFY(RollForwardFile(path, true));
}

void TstRollForward::failureLeavesFileAsItWas() {
    // Skipped on a server.
    KR_FILE_ONLY("the file converted in place");
    ProgramState state;
    TestEnv env(state);
    const QString path = LastYearFile(state);
    {
        // A trigger that refuses the vehicles' changes: a file holding one is not
        // converted at all.
        Database db;
        // The trigger is made in its own block, so this Database is out of scope before Contents
        // and the conversion open the file.
        db.open(path);
        db.execute(QStringLiteral("CREATE TRIGGER NoVehicleChange BEFORE UPDATE ON Vehicle "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // Snapshot taken with the trigger in place. The trigger aborts any update of Vehicle, so the
    // conversion cannot complete.
    const auto before = Contents(path);
    // Ok answers the failure report. The planning answer is passed directly, so no question is
    // asked.
    env.prompts().answer(Answer::Ok);
    QVERIFY(!RollForwardFile(path, true));
    QCOMPARE(env.prompts().last().title, QStringLiteral("KrbW.RollForward"));
    // The report carries the database's error, which names the trigger.
    QVERIFY(env.prompts().last().text.contains(QStringLiteral("trigger NoVehicleChange")));
    // A whole-snapshot match: no change to any of the three tables stays, not only none to the
    // vehicles.
    QVERIFY(Contents(path) == before);
}

void TstRollForward::firstStartWithOnlyLastYearsFile() {
    // Skipped on a server.
    KR_FILE_ONLY("last year's file in the folder (the server's last year: question)");
    ProgramState state;
    TestEnv env(state);
    // Last year's name in the program folder, where start-up looks for it.
    const QString previous = env.path(QStringLiteral("Krb2014.mdb"));
    {
        const QString made = LastYearFile(state);
        // Last year's file has a field this year's structure no longer has.
        Database db;
        db.open(made);
        // An extra column that this year's structure lacks; the converted Vehicle table must not
        // carry it.
        db.execute(QStringLiteral("ALTER TABLE Vehicle ADD COLUMN Colour VARCHAR(10)"));
        db.close();
        // Moves the file just made to last year's name.
        QVERIFY(QFile::rename(made, previous));
    }
    const QByteArray lastYear = ReadAll(previous);

    // With the rollForward hook set, OpenDatabase brings last year's file forward on start-up and
    // asks the planning question, answered Yes here.
    state.rollForward = RollForward;
    env.prompts().answer(Answer::Yes);
    OpenDatabase();
    QCOMPARE(env.prompts().shown.size(), 1);
    QCOMPARE(env.prompts().last().title, QStringLiteral("Bring Planning Information Forward?"));
    QVERIFY(state.Db.isOpen());
    // The converted data open as this year's file, Krb2015.mdb.
    QCOMPARE(state.Db.path(), env.path(QStringLiteral("Krb2015.mdb")));
    // 32875.1234 is company 3's planned average cost, now its current one.
    QCOMPARE(Text(state.Db.scalar(
                 QStringLiteral("SELECT AveCostCurr FROM Company WHERE CompanyNumber = 3"))),
             QStringLiteral("32875.1234"));
    // Vehicle 6 has no return date in use, so 2016's planning days count all 366.
    QCOMPARE(
        state.Db
            .scalar(QStringLiteral("SELECT DaysAvailablePlan FROM Vehicle WHERE VehicleNumber = 6"))
            .toInt(),
        366);
    // Guards against the loop below passing on an empty field list.
    QVERIFY(!state.Db.tableFields(QStringLiteral("Vehicle")).isEmpty());
    for (const FieldDef& f : state.Db.tableFields(QStringLiteral("Vehicle")))
        QVERIFY(f.name != QLatin1String("Colour"));
    state.closeDatabase();

    // Last year's file is only read; its bytes are unchanged.
    QCOMPARE(ReadAll(previous), lastYear);
    // No copy of the converted file was kept beside it.
    const QStringList files = QDir(env.folder()).entryList({QStringLiteral("*.mdb*")}, QDir::Files);
    // No file named with before-upgrade is left in the folder.
    for (const QString& f : files)
        QVERIFY2(!f.contains(QLatin1String("before-upgrade")), qPrintable(f));
}

// Cancel part way through the vehicles: the file (on a server, the year's tables
// in the caller's transaction) is as it was, and the user is told.
void TstRollForward::cancelChangesNothing() {
    ProgramState state;
    TestEnv env(state);
    const QString path = LastYearFile(state);
    const auto before = Contents(path);
    // Installed through setStatus, the progress window records the percentages shown and whether
    // it is visible; cancelAt arranges the cancel.
    auto window = std::make_shared<RecordingProgress>();
    // The three tables shifted, then two vehicles' days counted.
    window->cancelAt(QStringLiteral("Bringing the 2014 data forward..."), 6);
    Core().setStatus(window);
    // Yes answers the planning question and Ok the cancel message.
    env.prompts().answer(Answer::Yes).answer(Answer::Ok);
    if (ServerEngineRun()) {
        Database db;
        OpenYear(db, path, Database::Mode::Exclusive);
        Database::Transaction tx(db);
        // tx is never committed here. RollForwardServerYear returning false reports the cancel.
        QVERIFY(!RollForwardServerYear(db));
    } else {
        QVERIFY(!RollForward(path));
    }
    // A last percentage strictly between 0 and 100 shows the cancel came part way, not before the
    // start or after the end.
    QVERIFY(window->percents.last() > 0 && window->percents.last() < 100);
    // The progress window is hidden again after the cancel.
    QVERIFY(!window->visible);
    QVERIFY(Contents(path) == before);
    // Two prompts: the planning question and the cancel message checked next.
    QCOMPARE(env.prompts().shown.size(), 2);
    QCOMPARE(env.prompts().last().text,
             QStringLiteral("Bringing the 2014 data forward was cancelled. Nothing was changed."));
}

// This year's file is replaced only once last year's is brought forward whole: a
// cancelled run leaves it, and nothing beside it.
void TstRollForward::cancelKeepsThisYearsFile() {
    // Skipped on a server.
    KR_FILE_ONLY("this year's file replaced (the server's year: cancelChangesNothing)");
    ProgramState state;
    TestEnv env(state);
    const QString source = env.path(QStringLiteral("Krb2014.mdb"));
    // Last year's file sits under its 2014 name beside a target that is a plain text file. Any
    // write to the target would show in its bytes.
    QVERIFY(QFile::rename(LastYearFile(state), source));
    const QString target = env.path(QStringLiteral("Krb2015.mdb"));
    QFile thisYear(target);
    QVERIFY(thisYear.open(QIODevice::WriteOnly));
    thisYear.write("this year's file");
    thisYear.close();
    // The folder's listing before the attempt, compared afterwards to show that no work or backup
    // file stays.
    const QStringList files = QDir(env.folder()).entryList(QDir::Files);
    auto window = std::make_shared<RecordingProgress>();
    // Sets the cancel in the bringing-forward progress, so the conversion stops before any
    // replacement.
    window->cancelAt(QStringLiteral("Bringing"), 4);
    Core().setStatus(window);
    env.prompts().answer(Answer::Yes).answer(Answer::Ok);
    QString backup;
    // NotBroughtForward means the target was not replaced; no backup path is handed back.
    QCOMPARE(ReplaceWithBroughtForward(source, target, RollForward, &backup),
             ReplaceOutcome::NotBroughtForward);
    QVERIFY(backup.isEmpty());
    QCOMPARE(ReadAll(target), QByteArray("this year's file"));
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files), files);
    QCOMPARE(env.prompts().shown.size(), 2);
}

// A GUI-less test main: the conversion's prompts are answered and recorded by the test
// environment.
QTEST_GUILESS_MAIN(TstRollForward)
#include "tst_roll_forward.moc"
