/*
 * Tests the database repair run, RunRepairSteps, on databases made by Build. Each test seeds data,
 * sometimes damages the file, runs the steps, and checks the outcome's fields, the announced step
 * names, the prompts shown and the data left behind. When ServerEngineRun() is true the same tests
 * run against a server database; tests guarded by KR_FILE_ONLY concern the file engine only.
 * Covered cases are null replacement, deletion of unnumbered records, refusals that must leave the
 * file untouched, cancelling the scan, compaction with stale temporary files, rebuilding after a
 * damaged page, and unusable files.
 */
#include "repair.h"

#include "core_state.h"
#include "database.h"
#include "db_fixture.h"
#include "progress.h"
#include "recording_progress.h"
#include "table_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace {

// A file of the program's structure with the statements run on it; in the server
// run, this year's tables on the test's server database.
void Build(DbFixture& fx, const QString& path, const QStringList& statements) {
    // The exclusive server connection lives only inside the inner block. It is closed before
    // fx.raw runs the statements on its own connection.
    if (ServerEngineRun()) {
        {
            Database db;
            db.openServer(ServerTarget::Parse(Core().ServerAddress), 2015,
                          Database::Mode::Exclusive);
            TblSetupAll(db);
        }
        fx.raw(path, statements);
        return;
    }
    // File run: creates the file, sets up every table, then runs the statements in one transaction
    // committed at the end.
    Database::Create(path);
    Database db;
    db.open(path, Database::Mode::Exclusive);
    TblSetupAll(db);
    Database::Transaction tx(db);
    for (const QString& s : statements)
        db.execute(s);
    tx.commit();
}

// Opens a new connection for every query, so each check reads what the repair left in storage
// rather than state cached by the test. In a server run the query goes to the 2015 server database
// and path is not used.
QVariant Value(const QString& path, const QString& sql) {
    Database db;
    if (ServerEngineRun())
        db.openServer(ServerTarget::Parse(Core().ServerAddress), 2015);
    else
        db.open(path);
    return db.scalar(sql);
}

// Returns an empty array when the file cannot be opened, so before/after comparisons also work for
// a missing file.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes the data replace the whole file. A failing QVERIFY or QCOMPARE here is recorded
// but only returns from this helper, not from the calling test.
void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// The files of the folder, without the lock files.
QStringList Files(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (!name.endsWith(QLatin1String(".lock"))) out << name;
    return out;
}

// n rows numbered 1..n: "WITH ... INSERT INTO <into> SELECT <select> FROM n".
QString Rows(int n, const QString& into, const QString& select) {
    // Example: Rows(3, "T (A)", "i") counts i through 1, 2, 3 and inserts three rows into T with A
    // set to i. The select text may use i in expressions, as printf or (i + 1) / 2 do below.
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO %2 SELECT %3 FROM n")
        .arg(n)
        .arg(into, select);
}

// The four English step names in announcement order. The server run replaces the first.
const QStringList kSteps = {
    QStringLiteral("Low-level repair"), QStringLiteral("Compacting database"),
    QStringLiteral("Checking database structures"), QStringLiteral("Fixing null values")};

} // namespace

class TstRepair : public QObject {
    Q_OBJECT
private slots:
    void nullsBecomeFalseOrZero_data();
    void nullsBecomeFalseOrZero();
    void recordsWithoutNumberRemoved();
    void companyWithoutNumberFieldEndsTheRun();
    void cancelDuringScan_data();
    void cancelDuringScan();
    void staleTempFileRemovedAndFileCompacted();
    void refusedWhileAnotherProgramHasTheFile();
    void damagedPageRebuilt_data();
    void damagedPageRebuilt();
    void unusableFileLeftAlone_data();
    void unusableFileLeftAlone();
};

// done is the closing message after six nulls were replaced, and doneAgain the one for a second
// run that finds none. French rows expect translated step names and messages.
void TstRepair::nullsBecomeFalseOrZero_data() {
    QTest::addColumn<bool>("french");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("doneAgain");
    QTest::newRow("English") << false << kSteps
                             << QStringLiteral("Procedure complete.\nOccurences of null values:  6")
                             << QStringLiteral("Procedure complete.");
    QTest::newRow("French") << true
                            << QStringList{QStringLiteral("Étape 1"), QStringLiteral("Étape 2"),
                                           QStringLiteral("Étape 3"), QStringLiteral("Étape 4")}
                            << QStringLiteral(
                                   "Le procédé est fini.\nOccurences des valeurs nulles :  6")
                            << QStringLiteral("Le procédé est fini.");
}

void TstRepair::nullsBecomeFalseOrZero() {
    QFETCH(bool, french);
    QFETCH(QStringList, steps);
    DbFixture fx;
    // The language is set before the run so that step names and messages come out in that
    // language.
    SetFrench(french);
    const QString db = fx.dbPath();
    Build(fx, db,
          {QStringLiteral("INSERT INTO Company (Name1, Name2, Dealership, AveCostCurr, PayPeriods) "
                          "VALUES ('Alpha', NULL, NULL, NULL, 26)"),
           QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Salesperson, PayPeriods) "
                          "VALUES (1, NULL, NULL, NULL)"),
           QStringLiteral(
               "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, DateReturned, "
               "TotalKmCur, Cost) VALUES (1, 1, NULL, NULL, NULL, NULL)")});

    QStringList announced;
    // The callback records each step as it is announced, so the order seen live can be compared
    // with out.steps.
    const RepairOutcome out = RunRepairSteps(db, {[&](const QString& step) { announced << step; }});
    QVERIFY2(out.completed, qPrintable(out.failure));
    // On a server the first step is the server's own business, and says so.
    if (ServerEngineRun())
        steps[0] = french ? QStringLiteral("Étape 1 : le serveur vérifie lui-même ses données")
                          : QStringLiteral("Low-level repair: the server checks its own storage");
    QCOMPARE(announced, steps);
    QCOMPARE(out.steps, steps);
    // 6 = Dealership and AveCostCurr in Company, Salesperson and PayPeriods in Employee, and
    // TotalKmCur and Cost in Vehicle. The NULL texts and dates are not counted.
    QCOMPARE(out.nullsReplaced, 6);
    QVERIFY(!out.rebuilt);
    // No answers were queued and none were needed: a clean successful run asks nothing.
    QVERIFY(fx.env.prompts().shown.isEmpty());
    // QTEST compares against the current row's done column.
    QTEST(RepairDoneText(out), "done");

    // Booleans false, numbers 0; texts and dates keep their nulls.
    QCOMPARE(Value(db, QStringLiteral(
                           "SELECT count(*) FROM Company WHERE Dealership = 0 AND AveCostCurr = 0 "
                           "AND PayPeriods = 26 AND Name2 IS NULL"))
                 .toInt(),
             1);
    QCOMPARE(Value(db, QStringLiteral(
                           "SELECT count(*) FROM Employee WHERE Salesperson = 0 AND PayPeriods = 0 "
                           "AND Name IS NULL"))
                 .toInt(),
             1);
    // DateAvailable was never set in the insert, and it too must still be null afterwards.
    QCOMPARE(
        Value(db, QStringLiteral(
                      "SELECT count(*) FROM Vehicle WHERE TotalKmCur = 0 AND Cost = 0 AND "
                      "Description IS NULL AND DateReturned IS NULL AND DateAvailable IS NULL"))
            .toInt(),
        1);

    // A file without null values: no second line.
    const RepairOutcome again = RunRepairSteps(db);
    QVERIFY(again.completed);
    QCOMPARE(again.nullsReplaced, 0);
    QTEST(RepairDoneText(again), "doneAgain");
}

// Employee is recreated without an engine-assigned number so that a row with a NULL EmployeeNumber
// can exist. The repair must delete that row and keep the numbered one.
void TstRepair::recordsWithoutNumberRemoved() {
    DbFixture fx;
    const QString db = fx.dbPath();
    // An employee table from before the numbers were the engine's.
    Build(fx, db,
          {QStringLiteral("DROP TABLE Employee"),
           QStringLiteral("CREATE TABLE Employee (CompanyNumber INTEGER, EmployeeNumber INTEGER, "
                          "Name VARCHAR(30))"),
           QStringLiteral("INSERT INTO Employee VALUES (1, 7, 'Kept'), (1, NULL, 'No number')")});
    const RepairOutcome out = RunRepairSteps(db);
    QVERIFY2(out.completed, qPrintable(out.failure));
    QCOMPARE(Value(db, QStringLiteral("SELECT count(*) FROM Employee")).toInt(), 1);
    QCOMPARE(
        Value(db, QStringLiteral("SELECT Name FROM Employee WHERE EmployeeNumber = 7")).toString(),
        QStringLiteral("Kept"));
}

// A Company table without a CompanyNumber column stops the run before any step: one message
// answered with Ok, no steps recorded, and a failure text. In a file run the file must also stay
// byte for byte the same.
void TstRepair::companyWithoutNumberFieldEndsTheRun() {
    DbFixture fx;
    const QString db = fx.dbPath();
    Build(fx, db,
          {QStringLiteral("DROP TABLE Company"),
           QStringLiteral("CREATE TABLE Company (Name1 VARCHAR(40))"),
           QStringLiteral("INSERT INTO Company VALUES ('Alpha')")});
    // Captured before the run so a file run can be shown to have written nothing.
    const QByteArray before = Bytes(db);
    fx.env.prompts().answer(Answer::Ok);
    const RepairOutcome out = RunRepairSteps(db);
    QVERIFY(!out.completed);
    QVERIFY(out.steps.isEmpty());
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Repair.DeleteBadRecords"));
    QVERIFY(fx.env.prompts().last().text.contains(QStringLiteral(
        "\n\nThere is unrecoverable damage in the Company table. You should restore the file from "
        "a backup.  Database Repair is aborted.\n\n")));
    QVERIFY(out.failure.contains(QStringLiteral("unrecoverable damage")));
    if (!ServerEngineRun()) QCOMPARE(Bytes(db), before);
}

// With Yes, the 19 replacements already made are undone and scanCancelled is set, so 0 values were
// replaced. With No, the scan goes on through all 45 rows.
void TstRepair::cancelDuringScan_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<bool>("cancelled");
    // Cancel is pressed at the 20th record, before it is edited, when 19 values
    // were replaced already.
    QTest::newRow("Yes stops, undoing the scan") << int(Answer::Yes) << 0 << true;
    QTest::newRow("No goes on") << int(Answer::No) << 45 << false;
}

// RecordingProgress, installed as the status sink, presses cancel when the scanning step reaches
// record 20, which makes the repair ask whether to cancel. Forty-five employees with NULL
// PayPeriods give 45 values to replace, and the queued answer decides how many are.
void TstRepair::cancelDuringScan() {
    QFETCH(int, answer);
    QFETCH(int, replaced);
    QFETCH(bool, cancelled);
    DbFixture fx;
    auto status = std::make_shared<RecordingProgress>();
    status->cancelAt(QStringLiteral("Scanning for null values"), 20);
    Core().setStatus(status);
    const QString db = fx.dbPath();
    Build(fx, db,
          {Rows(45, QStringLiteral("Employee (CompanyNumber, Name, PayPeriods)"),
                QStringLiteral("1, 'E' || i, NULL"))});

    // The one queued answer goes to the cancel question, which is the only prompt of this run.
    fx.env.prompts().answer(answer);
    const RepairOutcome out = RunRepairSteps(db);
    QVERIFY2(out.completed, qPrintable(out.failure));
    QCOMPARE(out.nullsReplaced, replaced);
    QCOMPARE(out.scanCancelled, cancelled);

    const MessageRequest& question = fx.env.prompts().last();
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(question.text, QStringLiteral("Do you want to cancel Database Repair?"));
    QCOMPARE(question.title, QStringLiteral("Cancel"));
    QCOMPARE(question.buttons, Buttons::YesNo);
    QCOMPARE(question.defaultButton, 0);
    QCOMPARE(status->shown,
             QStringList{QStringLiteral("Database Repair | Scanning for null values")});
    QVERIFY(status->cancel && status->bar);
    // At least three progress readings, never decreasing. The bar reaches 100 only when the scan
    // ran to its end.
    QVERIFY(status->percents.size() > 2);
    QVERIFY(std::is_sorted(status->percents.begin(), status->percents.end()));
    QCOMPARE(status->percents.last() == 100, !cancelled);
    // After the run the progress display is hidden and no cancel marker is left behind.
    QVERIFY(!status->visible);
    QVERIFY(status->cancelMarker.isEmpty());

    // A cancelled scan leaves every value as it was, and the closing message says so.
    QCOMPARE(
        Value(db, QStringLiteral("SELECT count(*) FROM Employee WHERE PayPeriods = 0")).toInt(),
        replaced);
    // With No: 45 zeros and 0 nulls. With Yes: 0 zeros and all 45 nulls.
    QCOMPARE(
        Value(db, QStringLiteral("SELECT count(*) FROM Employee WHERE PayPeriods IS NULL")).toInt(),
        45 - replaced);
    QCOMPARE(RepairDoneText(out).startsWith(QStringLiteral("Database Repair was cancelled")),
             cancelled);
}

// 300 companies are inserted and all but the first ten deleted, which leaves free pages in the
// file. Compaction must bring freelist_count to 0 and shrink the file while keeping companies 1 to
// 10.
void TstRepair::staleTempFileRemovedAndFileCompacted() {
    KR_FILE_ONLY("the file's compaction (the server's VACUUM: nullsBecomeFalseOrZero)");
    DbFixture fx;
    const QString db = fx.dbPath();
    Build(fx, db,
          {Rows(300, QStringLiteral("Company (Name1, Name2)"),
                QStringLiteral("printf('Company %04d', i), 'Second line of the company name'")),
           QStringLiteral("DELETE FROM Company WHERE CompanyNumber > 10")});
    // The free list must be non-empty before the run, or the size check below would prove nothing.
    QVERIFY(Value(db, QStringLiteral("PRAGMA freelist_count")).toInt() > 0);
    const qint64 size = QFileInfo(db).size();
    // Left by a run that ended half way: not a database at all, with a journal.
    // Each run compacts into a name of its own and clears what earlier runs left.
    const QString temp = db + QStringLiteral(".compact-0123456789");
    Write(temp, QByteArrayLiteral("left over from an interrupted compaction"));
    Write(temp + QStringLiteral("-journal"), QByteArrayLiteral("its journal"));
    // The temporary name has the same .compact- form but differs from the stale one, so the
    // leftover file and journal are not reused and must be deleted by the run.
    QVERIFY(CompactTempPath(db) != temp);
    QVERIFY(CompactTempPath(db).startsWith(db + QStringLiteral(".compact-")));

    const RepairOutcome out = RunRepairSteps(db);
    QVERIFY2(out.completed, qPrintable(out.failure));
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(!QFileInfo::exists(temp));
    QVERIFY(!QFileInfo::exists(temp + QStringLiteral("-journal")));
    QCOMPARE(Value(db, QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    QVERIFY(QFileInfo(db).size() < size);
    QCOMPARE(Value(db, QStringLiteral("SELECT count(*) FROM Company")).toInt(), 10);
    // printf('%04d') pads to four digits, so company 10 is named Company 0010.
    QCOMPARE(
        Value(db, QStringLiteral("SELECT Name1 FROM Company WHERE CompanyNumber = 10")).toString(),
        QStringLiteral("Company 0010"));
}

// While other holds the database in shared mode, the repair cannot get exclusive use. It shows one
// message answered with Ok, runs no step, and leaves the file bytes and the folder listing
// unchanged. In a server run the NULL Dealership must also remain.
void TstRepair::refusedWhileAnotherProgramHasTheFile() {
    DbFixture fx;
    const QString db = fx.dbPath();
    Build(fx, db,
          {QStringLiteral("INSERT INTO Company (Name1, Dealership) VALUES ('Alpha', NULL)")});
    const QByteArray before = Bytes(db);
    const QStringList files = Files(fx.env.folder());
    Holder other(QStringLiteral("shared"), db, fx.env.serverAddress());
    QVERIFY2(other.ready(), qPrintable(other.answer()));

    fx.env.prompts().answer(Answer::Ok);
    const RepairOutcome out = RunRepairSteps(db);
    QVERIFY(!out.completed);
    QVERIFY(out.steps.isEmpty());
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Repair.OpenDbExclusive"));
    QVERIFY(fx.env.prompts().last().text.contains(QStringLiteral(
        "(3196)\n\nNo other users may access the database during this operation. Have other users "
        "close the database and try again.\n\n")));
    QVERIFY(out.failure.contains(QStringLiteral("No other users")));
    QCOMPARE(Bytes(db), before);
    // The folder listing must match, so the refused run left no temporary or backup file.
    QCOMPARE(Files(fx.env.folder()), files);
    if (ServerEngineRun())
        QCOMPARE(Value(db, QStringLiteral("SELECT count(*) FROM Company WHERE Dealership IS NULL"))
                     .toInt(),
                 1);
}

void TstRepair::damagedPageRebuilt_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<bool>("exact");
    // Vehicle has indexes, through which its records are counted; Company has
    // none, so its record numbers bound what was lost.
    QTest::newRow("vehicle page") << QStringLiteral("Vehicle") << QByteArrayLiteral("V-0250")
                                  << true;
    QTest::newRow("company page") << QStringLiteral("Company") << QByteArrayLiteral("C-0100")
                                  << false;
    // C-0200 is the last company inserted, so its record sits on the table's last page.
    QTest::newRow("last company page")
        << QStringLiteral("Company") << QByteArrayLiteral("C-0200") << false;
}

// Builds 200 companies, 200 employees with CompanyNumber i, and 400 vehicles. For the vehicles, (i
// + 1) / 2 gives two per company and employee (i = 1, 2 → 1; 3, 4 → 2). One page of the file is
// then overwritten, and the run must rebuild the file, keep the damaged copy as a backup, and
// report every loss.
void TstRepair::damagedPageRebuilt() {
    KR_FILE_ONLY("a damaged file rebuilt");
    QFETCH(QString, table);
    QFETCH(QByteArray, marker);
    QFETCH(bool, exact);
    DbFixture fx;
    const QString db = fx.dbPath();
    Build(fx, db,
          {Rows(200, QStringLiteral("Company (Name1, Name2, Address1, Prov)"),
                QStringLiteral(
                    "printf('C-%04d Lakeshore Motors and Leasing', i), "
                    "'Second line of the company name', '1234 Long Street Boulevard', 'ON'")),
           Rows(200, QStringLiteral("Employee (CompanyNumber, Name, Prov)"),
                QStringLiteral("i, printf('E-%04d Employee Name Here', i), 'ON'")),
           Rows(400,
                QStringLiteral("Vehicle (CompanyNumber, EmployeeNumber, Description, SerialNumber, "
                               "DateAvailable, DateReturned)"),
                QStringLiteral(
                    "(i + 1) / 2, (i + 1) / 2, printf('V-%04d Ford Escape with a long name', i), "
                    "printf('SN%018d', i), '2015-01-01', '0100-01-01'"))});
    const QHash<QString, int> totals{{QStringLiteral("Company"), 200},
                                     {QStringLiteral("Employee"), 200},
                                     {QStringLiteral("Vehicle"), 400}};

    // Garbage over the whole page that holds the marked record.
    const int pageSize = Value(db, QStringLiteral("PRAGMA page_size")).toInt();
    QByteArray data = Bytes(db);
    const qsizetype at = data.indexOf(marker);
    QVERIFY(at > 0);
    // The page index is the marker's byte offset divided by the page size. Page 0 holds the file
    // header, so the marker must be on a later page that lies wholly inside the file.
    const qsizetype page = at / pageSize;
    QVERIFY(page > 0 && (page + 1) * pageSize <= data.size());
    // Every byte of that page is replaced with the same filler value.
    data.replace(page * pageSize, pageSize, QByteArray(pageSize, char(0xA5)));
    Write(db, data);

    const RepairOutcome out = RunRepairSteps(db);
    QVERIFY2(out.completed, qPrintable(out.failure));
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(out.rebuilt);

    // The damaged file is kept as it was.
    QVERIFY(QFileInfo::exists(out.backupPath));
    QCOMPARE(QFileInfo(out.backupPath).absolutePath(), QFileInfo(db).absolutePath());
    // The backup sits in the database's folder and holds exactly the damaged bytes written above.
    QCOMPARE(Bytes(out.backupPath), data);

    // Every other record is there, but for the employees and vehicles of a company
    // that was lost, which are left out and counted; the damaged page's are counted.
    QCOMPARE(Value(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const int companies = Value(db, QStringLiteral("SELECT count(*) FROM Company")).toInt();
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        if (it.key() == table) continue;
        const int expected =
            table == QLatin1String("Company") ? it.value() * companies / totals[table] : it.value();
        QCOMPARE(Value(db, QStringLiteral("SELECT count(*) FROM ") + it.key()).toInt(), expected);
        if (expected == it.value()) continue;
        const auto loss = std::find_if(out.losses.begin(), out.losses.end(),
                                       [&](const TableLoss& l) { return l.table == it.key(); });
        QVERIFY(loss != out.losses.end());
        QCOMPARE(loss->dropped, qint64(it.value() - expected));
    }
    const int kept = Value(db, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    const int lost = totals[table] - kept;
    // Fewer than half lost: one damaged page must not cost the table most of its records.
    QVERIFY(lost > 0 && lost < totals[table] / 2);
    const QString field =
        table == QLatin1String("Company") ? QStringLiteral("Name1") : QStringLiteral("Description");
    // No record carrying the marker is left, so the marked record is among those lost.
    QCOMPARE(Value(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 LIKE '%3%'")
                           .arg(table, field, QString::fromLatin1(marker)))
                 .toInt(),
             0);
    // A Company page gives three losses: Company's own first, plus dropped records in Employee and
    // Vehicle. A Vehicle page gives only its own.
    QCOMPARE(out.losses.size(), table == QLatin1String("Company") ? 3 : 1);
    QCOMPARE(out.losses[0].table, table);
    QCOMPARE(out.losses[0].records, qint64(lost));
    QCOMPARE(out.losses[0].exact, exact);
    // exact picks the wording. For example, 12 companies lost without an exact count reads
    // "Company: up to 12 records could not be read."
    const QString line = table + (exact ? QStringLiteral(": %1 records could not be read.")
                                        : QStringLiteral(": up to %1 records could not be read."))
                                     .arg(lost);
    QVERIFY2(RebuildNotice(out).contains(line), qPrintable(RebuildNotice(out)));
    QVERIFY(RepairDoneText(out).contains(QDir::toNativeSeparators(out.backupPath)));

    // A new company never takes the number of one that was lost.
    Database d;
    d.open(db);
    d.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('New')"));
    // 200 is the highest company number the build assigned, so a new company must be numbered
    // above it.
    QVERIFY(d.lastInsertId() > 200);
}

// kind selects how the file is made unusable: 0 plain text, 1 a database with another program's
// application id and table, 2 a valid file whose table list is overwritten. extra is the sentence
// the message must carry.
void TstRepair::unusableFileLeftAlone_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extra");
    const QString notOpened = QStringLiteral("This database cannot be opened. It may not be a "
                                             "database. You should restore it from a backup.");
    QTest::newRow("text file") << 0 << notOpened;
    QTest::newRow("another program's database") << 1 << notOpened;
    QTest::newRow("table list unreadable")
        << 2
        << QStringLiteral("This database cannot be repaired. You should "
                          "restore it from a backup.");
}

// Every case stops after the first step, Low-level repair, with one message answered by Ok and a
// failure ending in extra. The file bytes and the folder listing must stay unchanged.
void TstRepair::unusableFileLeftAlone() {
    KR_FILE_ONLY("a file that cannot be used");
    QFETCH(int, kind);
    QFETCH(QString, extra);
    DbFixture fx;
    const QString db = fx.dbPath();
    switch (kind) {
    case 0:
        Write(db, QByteArrayLiteral("Name1,Prov\nAlpha,ON\n"));
        break;
    case 1:
        fx.raw(db, {QStringLiteral("PRAGMA application_id = 1234"),
                    QStringLiteral("CREATE TABLE Orders (Id INTEGER, Item TEXT)")});
        break;
    case 2: {
        Build(fx, db, {QStringLiteral("INSERT INTO Company (Name1) VALUES ('Alpha')")});
        // The header stays; the table list after it on the first page does not.
        const int pageSize = Value(db, QStringLiteral("PRAGMA page_size")).toInt();
        QByteArray data = Bytes(db);
        // The SQLite file header is the first 100 bytes. Only the rest of page 0, after the
        // header, is overwritten.
        data.replace(100, pageSize - 100, QByteArray(pageSize - 100, char(0xA5)));
        Write(db, data);
        break;
    }
    }
    const QByteArray before = Bytes(db);
    const QStringList files = Files(fx.env.folder());

    fx.env.prompts().answer(Answer::Ok);
    const RepairOutcome out = RunRepairSteps(db);
    QVERIFY(!out.completed);
    QCOMPARE(out.steps, QStringList{QStringLiteral("Low-level repair")});
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Functions.RepairDb"));
    QVERIFY2(fx.env.prompts().last().text.contains(QStringLiteral("\n\n") + extra +
                                                   QStringLiteral("\n\n")),
             qPrintable(fx.env.prompts().last().text));
    QVERIFY(out.failure.endsWith(extra));
    QCOMPARE(Bytes(db), before);
    QCOMPARE(Files(fx.env.folder()), files);
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication; these repair tests use no widgets.
QTEST_GUILESS_MAIN(TstRepair)
#include "tst_repair.moc"
