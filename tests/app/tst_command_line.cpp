/*
 * Runs the program's command line as separate processes against a private temporary folder, then
 * checks exit codes, standard output and error, and what each run leaves in the year's data,
 * export files and settings. Cli owns that folder and the test server, starts every run with its
 * own configuration home, locale and optional file size limit, and gathers one Result per run. The
 * free helpers build last year's file or a fleet, read fields and records back through the data
 * layer, and snapshot the folder to prove that a refused or failed run changed nothing. While a
 * Cli lives, g_server holds its server's address, so OpenThisYear and Snapshot read the server's
 * year instead of the file; a second Cli would overwrite it, and destroying either one clears it.
 * The slots cover the commands, their refusals, damaged files, concurrent starts, runs killed at
 * random moments and full disks.
 */
#include "currency.h"
#include "database.h"
#include "table_setup.h"
#include "test_env.h"
#include "test_server.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <pwd.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {
// In the server run, the address of the running test's server database.
QString g_server;

// This year's database as the commands of the test see it: the file at path, or
// in the server run the year's schema on the test's server database.
void OpenThisYear(Database& db, const QString& path, Database::Mode mode = Database::Mode::Shared) {
    // An empty g_server means the file run, and path is opened directly. Otherwise path is ignored
    // and the 2015 schema on the server named by g_server is opened, which is why Snapshot can
    // pass an empty path in the server run.
    if (g_server.isEmpty())
        db.open(path, mode);
    else
        db.openServer(ServerTarget::Parse(g_server), 2015, mode);
}

// Outcome of one finished run: code is the process exit code, and out and err hold the whole
// standard output and error decoded as UTF-8.
struct Result {
    int code;
    QString out, err;
};

// The program run as an accountant would run it, with settings of its own.
class Cli {
public:
    // Fails the current test if the temporary folder could not be made. Publishes the server's
    // address through g_server until this object is destroyed, so every helper that opens this
    // year's data follows the same run mode as the program started by start().
    Cli() {
        QVERIFY(dir.isValid());
        g_server = server.address();
    }
    // g_server is shared by every test, so clearing it here puts OpenThisYear and Snapshot back in
    // the file run once this Cli is gone.
    ~Cli() { g_server.clear(); }
    // A single command is a one-element batch of runTogether, so it gets exactly the same
    // environment, arguments and 60-second wait as concurrent runs.
    Result run(const QStringList& args) { return runTogether({args}).first(); }
    // Starts every command at once and waits for all of them.
    QVector<Result> runTogether(const QVector<QStringList>& commands) {
        // Every process is started before the first wait, so the commands really overlap. Each
        // QProcess is held by unique_ptr, so it keeps a fixed address while the vector grows.
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QStringList& args : commands) {
            running.push_back(std::make_unique<QProcess>());
            start(*running.back(), args);
        }
        QVector<Result> results;
        for (auto& p : running) {
            // Each wait lasts up to 60 seconds and follows start order, so results line up index
            // for index with commands, whatever order the processes end in.
            p->waitForFinished(60000);
            results.append({p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                            QString::fromUtf8(p->readAllStandardError())});
        }
        return results;
    }
    // Each run inherits the system environment but gets its own configuration home inside the
    // temporary folder. Settings written by one run, as in rates, therefore stay out of the user's
    // configuration and out of other tests.
    void start(QProcess& p, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        // The runner's own platform choice is not passed on to the program.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // LC_ALL is set beside LANG because it overrides every other locale variable the runner
        // might carry. An empty locale leaves the inherited settings as they are.
        if (!locale.isEmpty()) {
            env.insert(QStringLiteral("LANG"), locale);
            env.insert(QStringLiteral("LC_ALL"), locale);
        }
        // A run the test kills on purpose skips the sanitizer's leak check at its end:
        // killed in the middle of that check, the checker's helper would report the
        // program it could no longer look at.
        if (killed)
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                           QStringLiteral(":detect_leaks=0"));
        // The environment must be set before start, since the child copies it when it is launched.
        p.setProcessEnvironment(env);
        // --folder points the program at the temporary folder, then come the test server's
        // arguments, then the command under test. Every run, direct or under prlimit, gets this
        // same list.
        const QStringList programArgs =
            QStringList{QStringLiteral("--folder"), dir.path()} + server.arguments() + args;
        // A disk that fills up: writes past the limit fail (SIGXFSZ is ignored, see
        // initTestCase), as they do on a full disk.
        if (fileSizeLimit > 0)
            p.start(QStringLiteral("prlimit"),
                    QStringList{QStringLiteral("--fsize=%1").arg(fileSizeLimit),
                                QStringLiteral("--"), QStringLiteral(KR_PROGRAM)} +
                        programArgs);
        else
            p.start(QStringLiteral(KR_PROGRAM), programArgs);
    }
    // Absolute path of a name inside the temporary folder, for example path("Krb2015.mdb") for
    // this year's file. The name may include a subfolder, such as old/Krb2014.mdb.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Employees and vehicles are added with the data layer, as the windows would.
    void exec(const QString& sql, const QVariantList& params = {}) {
        // Each statement uses a fresh connection opened in the default shared mode and in the run
        // mode g_server selects, scoped to this call.
        Database db;
        OpenThisYear(db, path(QStringLiteral("Krb2015.mdb")));
        db.execute(sql, params);
    }
    // QTemporaryDir removes the folder and its contents when the Cli is destroyed, so each test
    // starts from an empty folder.
    QTemporaryDir dir;
    TestServerDb server;      // the server run's database (the file's folder otherwise)
    QString locale;           // the user's locale (LANG) when set
    bool killed = false;      // the runs started are killed on purpose
    qint64 fileSizeLimit = 0; // bytes a file may grow to, when set
};

// The folder where the PDF printer behind a queue's device (cups-pdf:/NAME) puts this
// user's jobs: the Out line of its configuration, cups-pdf-NAME.conf (cups-pdf.conf for
// the plain device), with ${HOME} and ${USER} taken from the password database as the
// printer takes them. Empty when the device is not that printer.
QString PdfPrinterFolder(const QString& device) {
    // Any other device, for example a real printer's, yields an empty folder, which printQueue
    // treats as a broken test queue.
    if (!device.startsWith(QLatin1String("cups-pdf:/"))) return {};
    // The text after the prefix names the printer instance; empty text means the plain device and
    // so the plain configuration file.
    const QString instance = device.mid(int(qstrlen("cups-pdf:/")));
    QFile conf(instance.isEmpty() ? QStringLiteral("/etc/cups/cups-pdf.conf")
                                  : QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(instance));
    // Used when the configuration cannot be opened or has no Out line. When several Out lines
    // appear, the loop keeps the last one.
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
    if (conf.open(QIODevice::ReadOnly))
        for (const QByteArray& line : conf.readAll().split('\n'))
            if (line.startsWith("Out ")) out = QString::fromLocal8Bit(line.mid(4).trimmed());
    // With no password entry for the current user, ${HOME} and ${USER} cannot be filled in, so the
    // result is empty.
    const passwd* user = getpwuid(getuid());
    if (!user) return {};
    out.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(user->pw_dir));
    out.replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(user->pw_name));
    return out;
}

// Whole contents of a file. A file that does not exist or cannot be opened reads as empty, and
// Snapshot and the byte comparisons treat it that way.
QByteArray Read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Last year's file, made as last year's program would have left it: one vehicle
// with figures for last year (2014) and its planning year (2015).
void MakeLastYear(const QString& path) {
    // Made through the data layer, not the program, with the tables set up by TblSetupAll.
    // Exclusive mode is possible because nothing else uses the new file yet.
    Database::Create(path);
    Database db;
    db.open(path, Database::Mode::Exclusive);
    TblSetupAll(db);
    // Company 1 in Ontario, with the single employee below; a brought-forward list shows it as
    // number, name, ON and 1 employees.
    db.execute(QStringLiteral(
        "INSERT INTO Company (CompanyNumber, Name1, Prov) VALUES (1, 'Lakeshore Motors', 'ON')"));
    db.execute(QStringLiteral("INSERT INTO Employee (EmployeeNumber, CompanyNumber, Name, Prov) "
                              "VALUES (1, 1, 'Adams, Amy', 'ON')"));
    // Cost 300000000 is 30,000.00 in ten-thousandths, and DateReturned 0100-01-01 marks a car not
    // returned. TotalKmCur 25000 is last year's figure; TotalKmPlan 24000 is the planning figure
    // that becomes this year's current kilometres when planning is brought forward.
    db.execute(QStringLiteral(
        "INSERT INTO Vehicle (VehicleNumber, CompanyNumber, EmployeeNumber, CostType, Cost, "
        "DateAvailable, "
        "DateReturned, TotalKmCur, TotalKmPlan) VALUES (1, 1, 1, 'C', 300000000, '2013-01-01', "
        "'0100-01-01', 25000, 24000)"));
}

// Company 1, Lakeshore Motors in Ontario, added as an accountant would.
void AddLakeshore(Cli& cli) {
    // A failed QCOMPARE only returns from this helper. The failure is still recorded for the test,
    // but the caller carries on after it.
    QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"),
                      QStringLiteral("Lakeshore Motors"), QStringLiteral("--prov"),
                      QStringLiteral("ON")})
                 .code,
             0);
}

// One company in Ontario, with employees "Employee 1" to "Employee n" (file
// numbers E1 to En), each with one car bought for 30,000 and driven all year.
void MakeFleet(Cli& cli, int employees) {
    // The company is added through the program first, so the year's file exists and company 1 is
    // numbered as the command numbers it.
    AddLakeshore(cli);
    // The recursive query counts i from 1 to employees. For example, 3 gives Employee 1 to
    // Employee 3 with file numbers E1 to E3, all in company 1. One statement inserts the whole
    // set, which keeps 3000 rows quick.
    cli.exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                 "INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov) SELECT 1, "
                 "'Employee ' || i, 'E' || i, 'ON' FROM n"),
             {employees});
    // One vehicle per employee row: 365 days available, 20000 km of which 5000 are personal, at a
    // cost of 300000000 ten-thousandths. damagedAndHostileFiles relies on this when it treats any
    // vehicle number above 1500, or any other description or cost, as a record MakeFleet never
    // wrote.
    cli.exec(QStringLiteral(
        "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, CostType, Cost, "
        "DateAvailable, DateReturned, DaysAvailableCur, TotalKmCur, PersonalKmCur) SELECT 1, "
        "EmployeeNumber, 'Camry', 'C', 300000000, '2015-01-01', '0100-01-01', 365, 20000, 5000 "
        "FROM Employee"));
}

// A single value from this year's data through Database::scalar. Each call uses a new connection,
// so it sees what the last finished run left.
QVariant Field(const QString& path, const QString& sql) {
    Database db;
    OpenThisYear(db, path);
    return db.scalar(sql);
}

// The names and contents of the files in a folder; in the server run, the records
// of the server's year too.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    // Keyed by file name, so two snapshots are equal only when the same files exist with the same
    // bytes. A leftover work file and a changed database both show as a difference.
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    // Only regular, non-hidden files at the top level are taken; a subfolder such as old is not
    // entered.
    for (const QString& name : dir.entryList(QDir::Files))
        out.insert(name, Read(dir.filePath(name)));
    // In the server run the year's data is not in the folder. Three tables are added as
    // pseudo-files named "server Company" and so on, with each row's values joined by '|' and
    // ordered by the first column, so two reads of unchanged data give the same text.
    if (!g_server.isEmpty()) {
        Database db;
        // An empty path is enough, because OpenThisYear ignores it whenever g_server is set.
        OpenThisYear(db, {});
        for (const char* table : {"Company", "Employee", "Vehicle"}) {
            QByteArray rows;
            for (const Row& r :
                 db.select(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)),
                           {}, false)) {
                for (int i = 0; i < r.count(); ++i)
                    rows += r.at(i).toString().toUtf8() + '|';
                rows += '\n';
            }
            out.insert(QStringLiteral("server ") + QLatin1String(table), rows);
        }
    }
    return out;
}

// Fails the test unless the file opens and every byte is written. WriteOnly truncates any earlier
// content, so the file ends up holding exactly bytes.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The taxes of imported vehicles come from the rate files of the program folder.
void CopyRateFiles(const Cli& cli) {
    // KR_PROGRAM names the program's executable, and the rate files sit beside it. QFile::copy
    // refuses an existing target, so this is meant for a fresh Cli.
    const QDir bin = QFileInfo(QStringLiteral(KR_PROGRAM)).dir();
    for (const QString& name : {QStringLiteral("PROV2015.ini"), QStringLiteral("PROV2016.ini")})
        QVERIFY(QFile::copy(bin.filePath(name), cli.path(name)));
}

// A field as the comparisons read it: amounts in ten-thousandths, dates in ISO form.
QString Text(const QVariant& v) {
    // Null becomes an empty string; for example, a NULL Department prints as "Department=".
    if (v.isNull()) return QString();
    // A Currency value prints as its raw integer, so 30,000.00 prints as 300000000 and no locale
    // formatting enters the comparison.
    if (v.userType() == qMetaTypeId<Currency>()) return QString::number(v.value<Currency>().raw());
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    // Booleans print as Yes or No, the words the expected strings use, for example for
    // UseOptionalCalc.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    return v.toString();
}

// Each record of a query as one line "Field=value; ...", so that a difference
// names its field.
QStringList Records(const QString& path, const QString& sql, const QVariantList& params = {}) {
    Database db;
    OpenThisYear(db, path);
    QStringList out;
    // Field names come from each row, so they follow the SELECT list's order; a row with Name and
    // Prov gives "Name=X; Prov=ON".
    for (const Row& r : db.select(sql, params)) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i)
            fields << r.name(i) + u'=' + Text(r.at(i));
        out << fields.join(QStringLiteral("; "));
    }
    return out;
}

// Runs a command with its standard error on a terminal of its own (standard output
// still a pipe); err is what the terminal received.
Result RunOnTerminal(Cli& cli, const QStringList& args) {
    int master = -1, slave = -1;
    termios raw{};
    cfmakeraw(&raw); // the bytes as written, line ends untranslated
    // If no pseudo-terminal can be opened, the result carries exit code -1, which a caller
    // comparing with 0 then reports.
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return {-1, {}, {}};
    QProcess p;
    // Runs in the child after fork and before exec. Only standard error is replaced by the
    // terminal side, so standard output stays the QProcess pipe and the program sees a terminal on
    // stderr alone.
    p.setChildProcessModifier([slave] { dup2(slave, STDERR_FILENO); });
    cli.start(p, args);
    ::close(slave);
    // Non-blocking, so drain returns as soon as the terminal has nothing buffered instead of
    // waiting for more output.
    fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray err;
    // Reads until nothing is left or read fails. Once the child has exited and the parent's copy
    // of the slave is closed, reads on the master end with an error, which also ends the loop.
    auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            err.append(buffer, n);
    };
    // Drained every 50 ms while the program runs. A terminal buffer left to fill up would hold the
    // program at its next write to standard error.
    while (!p.waitForFinished(50))
        drain();
    // A last drain catches what was written between the final poll and the exit.
    drain();
    ::close(master);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(err)};
}

// The block of an export file that starts with the given heading line, cut as a
// user would in a spreadsheet: from the heading line to the last row.
QByteArray HeadingAndRows(const QByteArray& file, const QByteArray& heading) {
    // Splitting on LF leaves each CR on its line, and appending LF restores it, so the block keeps
    // the export's CR LF line ends.
    const QList<QByteArray> lines = file.split('\n');
    QByteArray out;
    bool inBlock = false;
    for (const QByteArray& line : lines) {
        // The heading is matched by prefix, for example "Name","Prov", for the employee list. The
        // first matching line starts the block, and the heading line itself is kept.
        if (!inBlock && line.startsWith(heading)) inBlock = true;
        if (!inBlock) continue;
        // If no such line follows, the block runs to the end of the file.
        if (line == "\"\"\r") break; // the empty line that closes the block
        out += line + '\n';
    }
    return out;
}
} // namespace

// QtTest runs each private slot as a test in declaration order. A slot ending in _data fills the
// table its namesake fetches from, and the test runs once per row.
class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void companyAddAndList();
    void lastYearsFileBroughtForwardFirst_data();
    void lastYearsFileBroughtForwardFirst();
    void leftoversOfAKilledRunAreNotTakenUp();
    void startingTogether_data();
    void startingTogether();
    void damagedAndHostileFiles_data();
    void damagedAndHostileFiles();
    void killedAtRandomMoments_data();
    void killedAtRandomMoments();
    void fullDiskIsNoSuccess_data();
    void fullDiskIsNoSuccess();
    void help_data();
    void help();
    void refusals_data();
    void refusals();
    void exportAndPrint();
    void printQueue();
    void rollForward_data();
    void rollForward();
    void rollForwardRefused();
    void copyToPlanning_data();
    void copyToPlanning();
    void importRefused_data();
    void importRefused();
    void importApplied();
    void progressOnlyOnATerminal();
    void importOfExportedLists_data();
    void importOfExportedLists();
    void importTaxRatesOfTheProvince();
    void importWithoutItsRates_data();
    void importWithoutItsRates();
    void rates_data();
    void rates();
};

// An ignored signal stays ignored across exec. Setting it here, in the test process, passes it on
// to every program and prlimit started later.
void TstCommandLine::initTestCase() {
    // Writes past a file size limit then fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Each row pairs the --planning words with the exit code expected and the current kilometres of
// the brought-forward vehicle.
void TstCommandLine::lastYearsFileBroughtForwardFirst_data() {
    QTest::addColumn<QStringList>("planning");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("totalKmCur"); // of the brought-forward vehicle; null: no file
    // Leaving out --planning, or giving a word other than yes or no, is refused with exit code 1.
    QTest::newRow("not said") << QStringList{} << 1 << QVariant();
    QTest::newRow("wrong word") << QStringList{"--planning", "maybe"} << 1 << QVariant();
    QTest::newRow("planning brought forward")
        << QStringList{"--planning", "yes"} << 0 << QVariant(24000);
    QTest::newRow("current year from zero") << QStringList{"--planning", "no"} << 0 << QVariant(0);
}

void TstCommandLine::lastYearsFileBroughtForwardFirst() {
    // The reason text is handed to KR_FILE_ONLY, which limits this test to the file run.
    KR_FILE_ONLY("last year's file in the folder brought forward at the first start");
    QFETCH(QStringList, planning);
    QFETCH(int, code);
    QFETCH(QVariant, totalKmCur);
    Cli cli;
    // Only last year's file is present, so this list command is the first start and must bring
    // that file forward itself.
    MakeLastYear(cli.path(QStringLiteral("Krb2014.mdb")));
    const Result r =
        cli.run(QStringList{QStringLiteral("company"), QStringLiteral("list")} + planning);
    QCOMPARE(r.code, code);
    const QString target = cli.path(QStringLiteral("Krb2015.mdb"));
    if (totalKmCur.isNull()) {
        // The refusal must tell the user the command to run, and it must not create this year's
        // file.
        QVERIFY2(r.err.contains(QStringLiteral("add --planning yes")), qPrintable(r.err));
        QVERIFY(!QFile::exists(target));
        return;
    }
    // Columns are number, name, province and employee count, tab separated; the one employee of
    // last year's file is carried over.
    QCOMPARE(r.out, QStringLiteral("1\tLakeshore Motors\tON\t1 employees\n"));
    // Brought forward, not copied: last year's planning figures moved or cleared.
    QCOMPARE(Field(target, QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(),
             totalKmCur.toInt());
    // The planning kilometres start from 0 in the new year, whichever --planning was given.
    QCOMPARE(Field(target, QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);
    // 366 days available in planning year 2016, a leap year, for a car that was never returned.
    QCOMPARE(Field(target, QStringLiteral("SELECT DaysAvailablePlan FROM Vehicle")).toInt(), 366);
    // Nothing is left of the work.
    QCOMPARE(QDir(cli.dir.path())
                 .entryList({QStringLiteral("Krb2015.mdb.*-*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TstCommandLine::leftoversOfAKilledRunAreNotTakenUp() {
    KR_FILE_ONLY("work files a killed run left in the folder");
    Cli cli;
    // Last year's file sits in a subfolder that --from names, so the folder itself holds only the
    // leftovers planted below.
    QVERIFY(QDir(cli.dir.path()).mkdir(QStringLiteral("old")));
    MakeLastYear(cli.path(QStringLiteral("old/Krb2014.mdb")));
    // A journal of another file, caught while its transaction was open: played back
    // into a file it does not belong to, it would write that file's pages there.
    const QString other = cli.path(QStringLiteral("other.mdb"));
    // A second, unrelated file of the same shape, whose journal is captured below.
    MakeLastYear(other);
    QByteArray journal;
    {
        Database db;
        db.open(other);
        // The update and the 200 inserted companies make the open transaction change several
        // pages, so the journal captured while it is open is not empty.
        db.execute(QStringLiteral("BEGIN"));
        db.execute(QStringLiteral("UPDATE Vehicle SET TotalKmPlan = 99999"));
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 200) INSERT INTO Company (Name1) SELECT 'Stale ' || i "
                                  "FROM n"));
        // Read while the transaction is still open; the ROLLBACK that follows leaves other.mdb as
        // it was before the transaction.
        journal = Read(other + QStringLiteral("-journal"));
        db.execute(QStringLiteral("ROLLBACK"));
    }
    QVERIFY(journal.size() > 0);
    // Left by killed runs: a work file with its journal, and a journal whose file is gone.
    Write(cli.path(QStringLiteral("Krb2015.mdb.new-0123456789")), Read(other));
    Write(cli.path(QStringLiteral("Krb2015.mdb.new-0123456789-journal")), journal);
    // A journal under this year's own name, with no Krb2015.mdb beside it.
    Write(cli.path(QStringLiteral("Krb2015.mdb-journal")), journal);

    const Result r = cli.run({QStringLiteral("rollforward"), QStringLiteral("--from"),
                              cli.path(QStringLiteral("old")), QStringLiteral("--planning"),
                              QStringLiteral("yes")});
    QCOMPARE(r.code, 0);
    const QString target = cli.path(QStringLiteral("Krb2015.mdb"));
    // The brought-forward year must be sound and take nothing from the planted files: one company,
    // as in last year's file, and the current kilometres taken from last year's planning figure of
    // 24000.
    QCOMPARE(Field(target, QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
    QCOMPARE(Field(target, QStringLiteral("SELECT count(*) FROM Company")).toInt(), 1);
    QCOMPARE(Field(target, QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(), 24000);
    // Afterwards only the year's file and its lock file remain; each planted work file and journal
    // is gone.
    QCOMPARE(QDir(cli.dir.path())
                 .entryList({QStringLiteral("Krb2015.mdb*")}, QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("Krb2015.mdb"), QStringLiteral("Krb2015.mdb.lock")}));
}

void TstCommandLine::startingTogether_data() {
    QTest::addColumn<bool>("lastYear");    // only last year's file in the folder
    QTest::addColumn<bool>("rollForward"); // one of them brings the file forward by command
    QTest::newRow("new folder") << false << false;
    QTest::newRow("last year's file only") << true << false;
    QTest::newRow("bringing forward beside them") << true << true;
}

void TstCommandLine::startingTogether() {
    QFETCH(bool, lastYear);
    QFETCH(bool, rollForward);
    Cli cli;
    if (lastYear) MakeLastYear(cli.path(QStringLiteral("Krb2014.mdb")));
    const QStringList list = {QStringLiteral("company"), QStringLiteral("list"),
                              QStringLiteral("--planning"), QStringLiteral("yes")};
    // Four identical list commands, all asking to bring planning forward, race for the same first
    // start.
    QVector<QStringList> commands(4, list);
    // In the third row the second command is replaced by a rollforward from the temporary folder
    // itself, which holds last year's file.
    if (rollForward)
        commands[1] = {QStringLiteral("rollforward"), QStringLiteral("--from"), cli.dir.path(),
                       QStringLiteral("--planning"), QStringLiteral("yes")};
    const QVector<Result> results = cli.runTogether(commands);
    const QString lakeshore = QStringLiteral("1\tLakeshore Motors\tON\t1 employees\n");
    bool broughtForward = false;
    for (int i = 0; i < results.size(); ++i) {
        // Bringing forward over a file another program has open is refused cleanly.
        if (rollForward && i == 1 && results[i].code != 0) {
            QVERIFY2(results[i].err.contains(QStringLiteral("open in another program")),
                     qPrintable(results[i].err));
            continue;
        }
        // Each other run must succeed despite the race, with its standard error shown when it does
        // not.
        QVERIFY2(results[i].code == 0, qPrintable(results[i].err));
        if (commands[i].contains(QStringLiteral("rollforward"))) {
            broughtForward = true;
        } else if (ServerEngineRun()) {
            // A server's year is made from the server's last year, never from the
            // folder's file; the file comes only through rollforward, which may
            // run before or after the others.
            QVERIFY2(results[i].out.isEmpty() || (rollForward && results[i].out == lakeshore),
                     qPrintable(results[i].out));
        } else {
            // In the file run each list sees the brought-forward company when last year's file was
            // present, and nothing in a new folder.
            QCOMPARE(results[i].out, lastYear ? lakeshore : QString());
        }
    }
    const QString target = cli.path(QStringLiteral("Krb2015.mdb"));
    // The file's integrity is checked only in the file run, since the server run keeps no year in
    // the folder.
    if (!ServerEngineRun())
        QCOMPARE(Field(target, QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    // In the server run the kilometres are checked only when the rollforward itself succeeded,
    // because only it brings the folder's file onto the server.
    if (lastYear && (!ServerEngineRun() || broughtForward))
        QCOMPARE(Field(target, QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(), 24000);
}

void TstCommandLine::damagedAndHostileFiles_data() {
    QTest::addColumn<QString>("harm");
    QTest::addColumn<bool>("planted"); // objects that repair leaves out, every record kept
    // The first three rows damage bytes of the file directly. The others run SQL, with several
    // statements separated by " | ".
    QTest::newRow("last 4 KB cut off") << "truncate" << false;
    QTest::newRow("a page overwritten with another") << "page" << false;
    QTest::newRow("bytes scattered") << "scatter" << false;
    QTest::newRow("trigger")
        << "CREATE TRIGGER Wipe AFTER INSERT ON Company BEGIN DELETE FROM Vehicle; "
           "UPDATE Company SET Name1 = 'x'; END"
        << true;
    // Vehicle is replaced by a view over a renamed table. For this row the test only checks that
    // each command is refused.
    QTest::newRow("view named Vehicle")
        << "ALTER TABLE Vehicle RENAME TO Vehicle2 | CREATE VIEW Vehicle AS SELECT * FROM Vehicle2"
        << false;
    QTest::newRow("table CVehicle") << "CREATE TABLE CVehicle (x)" << true;
    QTest::newRow("index of its own") << "CREATE INDEX Odd ON Employee (Name)" << true;
}

void TstCommandLine::damagedAndHostileFiles() {
    KR_FILE_ONLY("a damaged or hostile file");
    QFETCH(QString, harm);
    QFETCH(bool, planted);
    Cli cli;
    // 1500 employees and vehicles make the file span many 4096-byte pages, so a page from the
    // first quarter and one near the end hold different content.
    MakeFleet(cli, 1500);
    const QString path = cli.path(QStringLiteral("Krb2015.mdb"));
    QByteArray bytes = Read(path);
    // The page size the byte damage below assumes for the file.
    const int page = 4096;
    if (harm == QLatin1String("truncate")) {
        // Removes the last 4096 bytes of the file.
        bytes.chop(page);
    } else if (harm == QLatin1String("page")) {
        // An employee page copied over a vehicle page.
        const int pages = int(bytes.size() / page);
        // With 100 pages, for example, page 25 is copied over page 98, counting from 0.
        bytes.replace((pages - 2) * page, page, bytes.mid((pages / 4) * page, page));
    } else if (harm == QLatin1String("scatter")) {
        // The fixed seed 7 damages the same bytes on every run.
        QRandomGenerator random(7);
        for (int i = 0; i < 6; ++i) {
            // Start positions fall in [4096, size - 4096), so the first page is never touched and
            // each 64-byte run stays inside the file.
            const int at = page + int(random.bounded(bytes.size() - 2 * page));
            for (int j = 0; j < 64; ++j)
                bytes[at + j] = char(random.bounded(256));
        }
    } else {
        // Planted through a direct connection. The file is read back after closing, so bytes holds
        // the planted version.
        Database db;
        db.open(path);
        for (const QString& sql : harm.split(QStringLiteral(" | ")))
            db.execute(sql);
        db.close();
        bytes = Read(path);
    }
    // Written back in every case, so bytes and the file agree for the unchanged-file checks below.
    Write(path, bytes);

    const QString csv = cli.path(QStringLiteral("out.csv"));
    // Four commands that read or write the year: listing, exporting every report, printing the
    // list to PDF, and importing one employee.
    const QVector<QStringList> commands = {
        {QStringLiteral("company"), QStringLiteral("list")},
        {QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("all"),
         QStringLiteral("--year"), QStringLiteral("2015"), QStringLiteral("--reports"),
         QStringLiteral("summary,list,employees,vehicles"), QStringLiteral("--out"), csv},
        {QStringLiteral("print"), QStringLiteral("--company"), QStringLiteral("all"),
         QStringLiteral("--year"), QStringLiteral("2015"), QStringLiteral("--report"),
         QStringLiteral("list"), QStringLiteral("--pdf"), cli.path(QStringLiteral("out.pdf"))},
        {QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("1"),
         QStringLiteral("--type"), QStringLiteral("employees"), QStringLiteral("--key"),
         QStringLiteral("name"), cli.path(QStringLiteral("in.csv"))}};
    // A valid one-row import file, so a refusal can only come from the damaged year.
    Write(cli.path(QStringLiteral("in.csv")), "Name,Prov\r\n\"New, Person\",ON\r\n");
    for (const QStringList& command : commands) {
        const Result r = cli.run(command);
        // Each command must exit with 1 and point the user at the repair command.
        QVERIFY2(r.code == 1, qPrintable(command.first() + QStringLiteral(": ") +
                                         QString::number(r.code) + r.err));
        QVERIFY2(r.err.contains(QStringLiteral("korimbo-ruva repair")),
                 qPrintable(command.first() + r.err));
        // The damaged file must stay byte for byte as it was, and no export file may appear,
        // whichever command ran.
        QCOMPARE(Read(path), bytes);
        QVERIFY(!QFile::exists(csv));
    }
    if (!planted) {
        // For the view row only the refusals are checked; no repair result is asserted.
        if (harm.startsWith(QLatin1String("ALTER"))) return;
        // The repair keeps only true records, under their own numbers.
        const Result r = cli.run({QStringLiteral("repair")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Every surviving vehicle must match what MakeFleet wrote and point at an existing
        // employee; any other value means a record the repair invented from damaged bytes.
        QCOMPARE(Field(path, QStringLiteral(
                                 "SELECT count(*) FROM Vehicle WHERE Description <> 'Camry' OR "
                                 "DateAvailable <> '2015-01-01' OR Cost <> 300000000 OR "
                                 "VehicleNumber > 1500 OR EmployeeNumber NOT IN "
                                 "(SELECT EmployeeNumber FROM Employee)"))
                     .toInt(),
                 0);
        QCOMPARE(
            Field(path, QStringLiteral("SELECT count(*) FROM Employee WHERE Name <> 'Employee ' || "
                                       "EmployeeNumber OR Prov <> 'ON'"))
                .toInt(),
            0);
        // More than 1000 of the 1500 vehicles must survive, so a repair that dropped almost
        // everything would not pass.
        QVERIFY(Field(path, QStringLiteral("SELECT count(*) FROM Vehicle")).toInt() > 1000);
        // After the repair the year is accepted again.
        QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("list")}).code, 0);
        return;
    }
    // The repair leaves out what is not the program's and keeps every record.
    const Result r = cli.run({QStringLiteral("repair")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // None of the planted trigger, view, table or index may remain after the repair.
    QCOMPARE(Field(path, QStringLiteral(
                             "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view') "
                             "OR name IN ('CVehicle', 'Odd')"))
                 .toInt(),
             0);
    // All 1500 vehicles are kept while the planted objects are removed.
    QCOMPARE(Field(path, QStringLiteral("SELECT count(*) FROM Vehicle")).toInt(), 1500);
    // The same import that was refused now succeeds, and the vehicle count is checked again after
    // it.
    QCOMPARE(
        cli.run({QStringLiteral("import"), QStringLiteral("--company"), QStringLiteral("1"),
                 QStringLiteral("--type"), QStringLiteral("employees"), QStringLiteral("--key"),
                 QStringLiteral("name"), cli.path(QStringLiteral("in.csv"))})
            .code,
        0);
    QCOMPARE(Field(path, QStringLiteral("SELECT count(*) FROM Vehicle")).toInt(), 1500);
    // 1500 employees from MakeFleet plus the one imported.
    QCOMPARE(Field(path, QStringLiteral("SELECT count(*) FROM Employee")).toInt(), 1501);
}

void TstCommandLine::killedAtRandomMoments_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("import") << "import";
    QTest::newRow("bringing forward") << "rollforward";
    QTest::newRow("repair and compaction") << "repair";
}

// Each operation is killed (SIGKILL) at random moments of its run; the file then
// holds exactly what it held before or after, and the next run goes through. The
// seed is printed, so that a failure can be replayed (KR_FAULT_SEED).
void TstCommandLine::killedAtRandomMoments() {
    QFETCH(QString, operation);
    // KR_FAULT_SEED, when set, replays a reported run; otherwise each run of the test draws a
    // fresh seed.
    const quint32 seed = qEnvironmentVariableIsSet("KR_FAULT_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KR_FAULT_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo("fault injection seed %u", seed);
    QRandomGenerator random(seed);
    // Enough rows that a run lasts long enough to be killed part way through.
    const int employees = 3000;
    qint64 wholeRunUs = 0; // how long a run takes when nothing stops it
    int interrupted = 0;
    // Run -1 is an undisturbed run that only measures how long a whole run takes; runs 0 to 11 are
    // the killed ones, each in a fresh folder.
    for (int run = -1; run < 12; ++run) {
        Cli cli;
        const QString db = cli.path(QStringLiteral("Krb2015.mdb"));
        QStringList args;
        if (operation == QLatin1String("rollforward")) {
            QVERIFY(QDir(cli.dir.path()).mkdir(QStringLiteral("old")));
            MakeLastYear(cli.path(QStringLiteral("old/Krb2014.mdb")));
            args = {QStringLiteral("rollforward"), QStringLiteral("--from"),
                    cli.path(QStringLiteral("old")), QStringLiteral("--planning"),
                    QStringLiteral("yes")};
        } else {
            // Company 1 is made by the program, so the year's file exists for the import and
            // repair operations.
            QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("add"),
                              QStringLiteral("--name"), QStringLiteral("Lakeshore Motors")})
                         .code,
                     0);
            if (operation == QLatin1String("import")) {
                // 3000 employees, each "Employee i" with file number Ei, province ON and 26 pay
                // periods; row 12, for example, is "Employee 12",E12,ON,26.
                QByteArray csv = "Name,FileNumber,Prov,PayPeriods\r\n";
                for (int i = 1; i <= employees; ++i)
                    csv += QStringLiteral("\"Employee %1\",E%1,ON,26\r\n").arg(i).toUtf8();
                Write(cli.path(QStringLiteral("in.csv")), csv);
                args = {QStringLiteral("import"),    QStringLiteral("--company"),
                        QStringLiteral("1"),         QStringLiteral("--type"),
                        QStringLiteral("employees"), QStringLiteral("--key"),
                        QStringLiteral("name"),      cli.path(QStringLiteral("in.csv"))};
            } else {
                // Records the repair clears up, and free pages for the compaction.
                cli.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < 3000) "
                                        "INSERT INTO Employee (CompanyNumber, Name, Salesperson) "
                                        "SELECT 1, 'Employee ' || i, "
                                        "NULL FROM n"));
                // Leaves 1500 employees, all with a NULL Salesperson, and the pages of the deleted
                // rows free for compaction.
                cli.exec(QStringLiteral("DELETE FROM Employee WHERE EmployeeNumber > 1500"));
                args = {QStringLiteral("repair")};
            }
        }
        if (run < 0) {
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(cli.run(args).code, 0);
            // Nanoseconds become microseconds, the unit of the random delay below.
            wholeRunUs = timer.nsecsElapsed() / 1000;
            continue;
        }
        // Killed at a moment within the time a whole run takes here.
        QProcess p;
        // Set only around start, so the leak-check option reaches the run that is killed and not
        // the rerun after it.
        cli.killed = true;
        cli.start(p, args);
        cli.killed = false;
        QVERIFY(p.waitForStarted());
        // A uniform delay in [0, wholeRunUs) microseconds, so kills land early in some runs and
        // late in others. A run that ends before the kill exits normally and is not counted below.
        QThread::usleep(random.bounded(quint32(wholeRunUs)));
        p.kill();
        p.waitForFinished();
        // Only runs the kill actually interrupted end as crashes; the tally is reported at the
        // end.
        if (p.exitStatus() == QProcess::CrashExit) ++interrupted;

        // finished false checks the state the kill left; true checks it again after a complete
        // second run.
        const auto check = [&](bool finished) {
            // On a server: the year's tables, made whole or not at all.
            const bool there =
                ServerEngineRun()
                    ? Database::ServerYears(ServerTarget::Parse(g_server)).contains(2015)
                    : QFile::exists(db);
            // Only a rollforward killed before it made the year may leave no year at all; every
            // other case must leave one.
            if (!there) {
                QVERIFY2(!finished && operation == QLatin1String("rollforward"),
                         "the file is gone");
                return;
            }
            Database d;
            OpenThisYear(d, db);
            if (!ServerEngineRun())
                QCOMPARE(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                         QStringLiteral("ok"));
            if (operation == QLatin1String("import")) {
                const int n = d.scalar(QStringLiteral("SELECT count(*) FROM Employee")).toInt();
                // All or nothing: either none of the 3000 employees or every one.
                QVERIFY2(n == 0 || n == employees, qPrintable(QString::number(n)));
                if (finished) QCOMPARE(n, employees);
                // Every imported row must be whole. substr(Name, 10) is the number after "Employee
                // ", so "Employee 12" needs E12, and every row needs 26 pay periods.
                QCOMPARE(
                    d.scalar(QStringLiteral("SELECT count(*) FROM Employee WHERE FileNumber <> "
                                            "'E' || substr(Name, 10) OR PayPeriods <> 26"))
                        .toInt(),
                    0);
            } else if (operation == QLatin1String("rollforward")) {
                // A brought-forward year always holds last year's planning kilometres as its
                // current figure.
                QCOMPARE(d.scalar(QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(), 24000);
            } else {
                // The 1500 remaining employees are never lost by the repair.
                QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM Employee")).toInt(), 1500);
                const int nulls =
                    d.scalar(
                         QStringLiteral("SELECT count(*) FROM Employee WHERE Salesperson IS NULL"))
                        .toInt();
                // The repair's change to Salesperson is all or nothing: every NULL remains, or
                // none does.
                QVERIFY2(nulls == 0 || nulls == 1500, qPrintable(QString::number(nulls)));
                if (finished) QCOMPARE(nulls, 0);
            }
        };
        check(false);
        // The next run of the same command must succeed whatever the kill left; the seed and run
        // number appear in the message so the case can be replayed.
        const Result again = cli.run(args);
        QVERIFY2(again.code == 0,
                 qPrintable(QStringLiteral("seed %1, run %2: ").arg(seed).arg(run) + again.err));
        check(true);
        // What the killed run left under work names is gone once the next one is done.
        QCOMPARE(QDir(cli.dir.path())
                     .entryList({QStringLiteral("Krb2015.mdb.*-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
    // The count of interrupted runs shows how many of the 12 delays fell inside a run.
    qInfo("a whole run %lld ms; %d of 12 runs killed before they ended", wholeRunUs / 1000,
          interrupted);
}

void TstCommandLine::fullDiskIsNoSuccess_data() {
    QTest::addColumn<QStringList>("args"); // OUT stands for the file written
    QTest::addColumn<QString>("out");
    QTest::addColumn<qint64>("limit");
    const QStringList exportArgs = {"export",
                                    "--company",
                                    "all",
                                    "--year",
                                    "2015",
                                    "--reports",
                                    "summary,list,employees,vehicles",
                                    "--out",
                                    "OUT"};
    const QStringList printArgs = {"print",    "--company", "all",   "--year", "2015",
                                   "--report", "list",      "--pdf", "OUT"};
    // 20000 bytes is passed to prlimit as the largest size any file the program writes may reach.
    QTest::newRow("export, disk full") << exportArgs << "benefits.csv" << qint64(20000);
    QTest::newRow("export, appended, disk full")
        << (exportArgs + QStringList{"--append"}) << "benefits.csv" << qint64(20000);
    // /dev/full rejects writes with a no-space error, so no size limit is needed.
    QTest::newRow("export to a device") << exportArgs << "/dev/full" << qint64(0);
    // "." names the folder itself, which cannot be written as a file.
    QTest::newRow("export to a folder") << exportArgs << "." << qint64(0);
    QTest::newRow("PDF, disk full") << printArgs << "list.pdf" << qint64(20000);
    QTest::newRow("PDF to a device") << printArgs << "/dev/full" << qint64(0);
}

void TstCommandLine::fullDiskIsNoSuccess() {
    KR_FILE_ONLY("a full disk under the file");
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(qint64, limit);
    Cli cli;
    MakeFleet(cli, 600);
    // Absolute targets are used as given, and others are placed in the temporary folder; "."
    // becomes the folder path itself.
    const QString path = out.startsWith(QLatin1Char('/')) ? out : cli.path(out);
    const QByteArray before = "kept as it was\r\n";
    // Relative targets start with known content, so truncating or appending to them on failure
    // would show. /dev/full and the folder get none.
    if (!out.startsWith(QLatin1Char('/')) && out != QLatin1String(".")) Write(path, before);
    // Taken before the limit is set and compared after the run, so the database and the target are
    // both covered.
    const QMap<QString, QByteArray> folder = Snapshot(cli.dir.path());
    cli.fileSizeLimit = limit;
    // The anchors replace only an element that is exactly OUT and leave other arguments alone.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), path);
    const Result r = cli.run(args);
    QVERIFY2(r.code != 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("cannot be written")) ||
                 r.err.contains(QStringLiteral("is not a file that can be written")),
             qPrintable(r.err));
    // No completion or printing message may appear despite the failed write.
    QVERIFY2(!r.err.contains(QStringLiteral("complete")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("sent to printer")), qPrintable(r.err));
    // The file named keeps what it held, and nothing else is left in the folder.
    QCOMPARE(Snapshot(cli.dir.path()), folder);
}

void TstCommandLine::companyAddAndList() {
    Cli cli;
    // One add combines an accented name, a lower-case province, an amount with a decimal part, a
    // language and the dealership flag.
    Result r = cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"),
                        QStringLiteral("Société Québécoise Ltée"), QStringLiteral("--prov"),
                        QStringLiteral("qc"), QStringLiteral("--ave-cost-cur"),
                        QStringLiteral("31250.50"), QStringLiteral("--language"),
                        QStringLiteral("F"), QStringLiteral("--dealership")});
    QCOMPARE(r.code, 0);
    // trimmed drops the trailing newline; nothing may appear on standard error.
    QCOMPARE(r.out.trimmed(), QStringLiteral("Company 1 added: Société Québécoise Ltée"));
    QCOMPARE(r.err, QString());
    r = cli.run({QStringLiteral("company"), QStringLiteral("list")});
    QCOMPARE(r.code, 0);
    // The province is stored in upper case.
    QCOMPARE(r.out, QStringLiteral("1\tSociété Québécoise Ltée\tQC\t0 employees\n"));
    Database db;
    OpenThisYear(db, cli.path(QStringLiteral("Krb2015.mdb")));
    // Read back straight from the data to check fields that company list does not print.
    const Row row = db.select(QStringLiteral("SELECT * FROM Company")).first();
    // 31250.50 given on the command line and 31250.5 parsed here must give the same stored amount.
    QCOMPARE(row.value(QStringLiteral("AveCostCurr")).value<Currency>(),
             *Currency::parseDecimal(QStringLiteral("31250.5")));
    QCOMPARE(row.value(QStringLiteral("Dealership")), QVariant(true));
    QCOMPARE(row.value(QStringLiteral("Language")).toString(), QStringLiteral("F"));
}

void TstCommandLine::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("shown");
    // Text that the full usage must contain for each command.
    const QStringList every = {"company add --name NAME", "company list",     "export --company",
                               "print --company",         "import --company", "repair",
                               "rollforward --from DIR",  "copy-to-planning"};
    QTest::newRow("every command") << QStringList{"--help"} << every;
    QTest::newRow("short form") << QStringList{"-h"} << every;
    // Help for one command shows its options, with the description of --append on an indented line
    // after it.
    QTest::newRow("one command")
        << QStringList{"export", "--help"}
        << QStringList{"--reports summary[,list,payperiod,gst,qst,employees,vehicles]",
                       "--append\n      add to the end of FILE instead of replacing it"};
    // --help is honoured even when it comes before the command name.
    QTest::newRow("help first") << QStringList{"--help", "import"}
                                << QStringList{"[--planning yes|no] FILE", "--action add|skip"};
    QTest::newRow("per-km rates") << QStringList{"rates", "set", "--help"}
                                  << QStringList{
                                         "rates set [--standard-cur RATE] [--salesperson-cur RATE]",
                                         "--salesperson-plan RATE\n"};
}

void TstCommandLine::help() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, shown);
    Cli cli;
    const Result r = cli.run(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    for (const QString& text : shown)
        QVERIFY2(r.out.contains(text), qPrintable(text + QStringLiteral("\n") + r.out));
    // Asking for help must not create this year's file.
    QVERIFY(!QFile::exists(cli.path(QStringLiteral("Krb2015.mdb"))));
}

void TstCommandLine::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Each row gives the arguments, the exit code and a text the error output must contain.
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 1 << "Unknown command";
    QTest::newRow("no name") << QStringList{"company", "add"} << 1
                             << "company add needs --name NAME.";
    QTest::newRow("unknown option")
        << QStringList{"company", "list", "--frob"} << 1 << "Unknown option 'frob'.";
    QTest::newRow("option without its value")
        << QStringList{"export", "--company"} << 1 << "Missing value after '--company'.";
    QTest::newRow("word too many")
        << QStringList{"repair", "now"} << 1 << "repair takes no word 'now'.";
    QTest::newRow("option before the command")
        << QStringList{"--year", "2015", "export"} << 1 << "The command comes first";
    QTest::newRow("bad province") << QStringList{"company", "add", "--name", "X", "--prov", "ZZ"}
                                  << 1 << "'ZZ' is not a province code.";
    QTest::newRow("bad amount") << QStringList{"company",        "add", "--name", "X",
                                               "--ave-cost-cur", "lots"}
                                << 1 << "--ave-cost-cur takes an amount";
    QTest::newRow("bad year") << QStringList{"export",    "--company", "all",   "--year", "2017",
                                             "--reports", "summary",   "--out", "x.csv"}
                              << 1 << "--year takes 2015 or 2016.";
    QTest::newRow("no such company")
        << QStringList{"export",    "--company", "Nobody", "--year", "2015",
                       "--reports", "summary",   "--out",  "x.csv"}
        << 1 << "No company 'Nobody'.";
    QTest::newRow("pdf or printer")
        << QStringList{"print", "--company", "all", "--report", "summary", "--year", "2015"} << 1
        << "print needs either --pdf FILE or --printer NAME.";
    // --from must name a folder that holds last year's file; one that has none is refused.
    QTest::newRow("no last year's file")
        << QStringList{"rollforward", "--from", "nowhere", "--planning", "yes"} << 1
        << "The selected folder does not contain a 2014 Korimbo Ruva database file.";
    QTest::newRow("planning yes or no")
        << QStringList{"rollforward", "--from", ".", "--planning", "maybe"} << 1
        << "--planning takes yes or no.";
    QTest::newRow("rates without a word")
        << QStringList{"rates", "now"} << 1 << "rates takes no word 'now'.";
}

void TstCommandLine::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    Cli cli;
    const Result r = cli.run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused export must not leave its output file behind.
    QVERIFY(!QFile::exists(cli.path(QStringLiteral("x.csv"))));
}

void TstCommandLine::exportAndPrint() {
    Cli cli;
    AddLakeshore(cli);
    // One employee in Ontario and one in Quebec, so the Quebec benefit column is filled for one
    // only.
    cli.exec(QStringLiteral(
        "INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, Department) VALUES "
        "(1, 'Adams, Amy', 'E1', 'ON', 'SALES'), (1, 'Bouchard, Luc', 'E2', 'QC', 'ADMIN')"));
    // Two identical purchased cars: cost 30,000.00, GST 1,500.00 and PST 2,400.00 in
    // ten-thousandths, each available all 365 days, with 5000 of 20000 km personal.
    cli.exec(QStringLiteral(
        "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, CostType, Cost, GST, "
        "PST, "
        "DateAvailable, DateReturned, DaysAvailableCur, TotalKmCur, PersonalKmCur) VALUES "
        "(1, 1, 'Camry', 'C', 300000000, 15000000, 24000000, '2015-01-01', '0100-01-01', 365, "
        "20000, 5000), "
        "(1, 2, 'Civic', 'C', 300000000, 15000000, 24000000, '2015-01-01', '0100-01-01', 365, "
        "20000, 5000)"));
    // Removed first, so the exact comparison sees only this run's output.
    const QString csv = cli.path(QStringLiteral("summary.csv"));
    QFile::remove(csv);
    Result r = cli.run({QStringLiteral("export"), QStringLiteral("--company"),
                        QStringLiteral("Lakeshore Motors"), QStringLiteral("--year"),
                        QStringLiteral("2015"), QStringLiteral("--reports"),
                        QStringLiteral("summary"), QStringLiteral("--out"), csv});
    QCOMPARE(r.code, 0);
    // Each federal benefit is 3,384, so the total is 2 × 3,384 = 6,768. The Quebec total of 3,384
    // comes from the Quebec employee alone, and the block ends with an empty quoted line.
    QCOMPARE(Read(csv),
             QByteArray("\"Automobile Taxable Benefits Summary (2015)\"\r\n"
                        "\"Company:  Lakeshore Motors\"\r\n"
                        "\"Employee Name\",\"File No.\",\"Prov\",\"Dept.\",\"Federal "
                        "Benefit\",\"Quebec Benefit\"\r\n"
                        "\"Adams, Amy\",\"E1\",\"ON\",\"SALES\",\"3,384\",\"0\"\r\n"
                        "\"Bouchard, Luc\",\"E2\",\"QC\",\"ADMIN\",\"3,384\",\"3,384\"\r\n"
                        "\"COMPANY TOTALS:\",\"\",\"\",\"\",\"6,768\",\"3,384\"\r\n"
                        "\"\"\r\n"));
    // Written afresh each time, unless asked to append.
    QCOMPARE(cli.run({QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("1"),
                      QStringLiteral("--year"), QStringLiteral("2015"), QStringLiteral("--reports"),
                      QStringLiteral("summary"), QStringLiteral("--out"), csv})
                 .code,
             0);
    // Size of one replacing export, used to check that --append adds exactly one more block.
    const qint64 once = Read(csv).size();
    cli.run({QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("1"),
             QStringLiteral("--year"), QStringLiteral("2015"), QStringLiteral("--reports"),
             QStringLiteral("summary"), QStringLiteral("--out"), csv, QStringLiteral("--append")});
    // Appending the same report doubles the file.
    QCOMPARE(Read(csv).size(), once * 2);
    // Several reports in one run go into one file in the run's fixed order,
    // whatever order they were named in.
    r = cli.run({QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("1"),
                 QStringLiteral("--year"), QStringLiteral("2015"), QStringLiteral("--reports"),
                 QStringLiteral("vehicles,gst,summary,payperiod,qst,list,employees"),
                 QStringLiteral("--out"), csv});
    QCOMPARE(r.code, 0);
    // Title lines are those ending in (2015)" plus the CR left by splitting on LF. The title is
    // the text between the opening quote and " (2015)".
    QStringList titles;
    for (const QByteArray& line : Read(csv).split('\n'))
        if (line.endsWith("(2015)\"\r"))
            titles << QString::fromUtf8(line.mid(1, line.indexOf(" (2015)") - 1));
    // This order matches the one the export help lists: summary, list, payperiod, gst, qst,
    // employees, vehicles.
    QCOMPARE(titles,
             QStringList({"Automobile Taxable Benefits Summary", "Employee and Vehicle List",
                          "Automobile Taxable Benefits Per Pay Period",
                          "Net Remittable GST/HST Re. Automobile Taxable Benefits",
                          "Net Remittable QST Re. Automobile Taxable Benefits", "Employee List",
                          "Vehicle List"}));

    const QString pdf = cli.path(QStringLiteral("summary.pdf"));
    r = cli.run({QStringLiteral("print"), QStringLiteral("--company"), QStringLiteral("all"),
                 QStringLiteral("--report"), QStringLiteral("summary"), QStringLiteral("--year"),
                 QStringLiteral("2015"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(r.code, 0);
    // PdfText gives the PDF's text; the pattern allows any spacing between the label and the two
    // totals.
    const QString page = PdfText(pdf);
    QVERIFY2(page.contains(QRegularExpression(QStringLiteral("COMPANY TOTALS:\\s+6,768\\s+3,384"))),
             qPrintable(page));
}

void TstCommandLine::printQueue() {
    // The test command sets up this queue; its PDF printer writes each job to a file.
    const QString queue = QStringLiteral("KorimboRuvaTest");
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-v"), queue});
    // The test needs a configured queue; without one it is skipped, not failed.
    if (!lpstat.waitForFinished() || lpstat.exitCode() != 0)
        QSKIP("no test print queue on this machine");
    // lpstat -v prints the queue's name followed by ": " and its device; the text after the first
    // ": " is the device.
    const QString device = QString::fromUtf8(lpstat.readAllStandardOutput())
                               .section(QStringLiteral(": "), 1)
                               .trimmed();
    const QString folder = PdfPrinterFolder(device);
    QVERIFY2(!folder.isEmpty(),
             qPrintable(QStringLiteral("the test queue's device is not a PDF printer: ") + device));
    Cli cli;
    QVERIFY(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"),
                     QStringLiteral("Queue Test")})
                .code == 0);
    cli.exec(QStringLiteral(
        "INSERT INTO Employee (CompanyNumber, Name, Prov) VALUES (1, 'Adams, Amy', 'ON')"));
    cli.exec(QStringLiteral(
        "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, CostType, Cost, DateAvailable, "
        "DateReturned, DaysAvailableCur) VALUES (1, 1, 'C', 300000000, '2015-01-01', '0100-01-01', "
        "365)"));
    const QDir out(folder);
    // Job files already present are noted, so only a new one counts as this run's job.
    const QStringList before = out.entryList({QStringLiteral("*.pdf")});
    const Result r =
        cli.run({QStringLiteral("print"), QStringLiteral("--company"), QStringLiteral("1"),
                 QStringLiteral("--report"), QStringLiteral("summary"), QStringLiteral("--year"),
                 QStringLiteral("2015"), QStringLiteral("--printer"), queue});
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.contains(QStringLiteral("Report(s) sent to printer.")));
    QString job;
    // Polls up to 60 times, 500 ms apart (about 30 seconds in all), for a PDF that was not there
    // before.
    for (int i = 0; i < 60 && job.isEmpty(); ++i) {
        for (const QString& f : out.entryList({QStringLiteral("*.pdf")}))
            if (!before.contains(f)) job = out.filePath(f);
        if (job.isEmpty()) QTest::qWait(500);
    }
    QVERIFY2(!job.isEmpty(), "the print job did not come out of the queue");
    QTest::qWait(500); // the file is written in one go once it appears; let it close
    // PdfInfo gives the document information. The job file is removed before the checks, so a
    // failing check does not leave it in the printer's folder.
    const QString meta = PdfInfo(job);
    QFile::remove(job);
    // The summary must come out as a single page on letter-size paper.
    QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(meta));
    QVERIFY2(meta.contains(QStringLiteral("(letter)")), qPrintable(meta));
}

void TstCommandLine::rollForward_data() {
    QTest::addColumn<QString>("planning");
    QTest::addColumn<int>("totalKmCur");
    QTest::newRow("planning brought forward") << "yes" << 24000;
    QTest::newRow("current year from zero") << "no" << 0;
}

void TstCommandLine::rollForward() {
    QFETCH(QString, planning);
    QFETCH(int, totalKmCur);
    Cli cli;
    QVERIFY(QDir(cli.dir.path()).mkdir(QStringLiteral("old")));
    // Last year's file lives in old, which --from names.
    const QString source = cli.path(QStringLiteral("old/Krb2014.mdb"));
    MakeLastYear(source);
    // Kept to prove that bringing forward never modifies the source file.
    const QByteArray sourceBytes = Read(source);
    const QString target = cli.path(QStringLiteral("Krb2015.mdb"));
    const QString kmCur = QStringLiteral("SELECT TotalKmCur FROM Vehicle WHERE VehicleNumber = 1");
    const QStringList args = {QStringLiteral("rollforward"), QStringLiteral("--from"),
                              cli.path(QStringLiteral("old")), QStringLiteral("--planning"),
                              planning};

    // First year on this machine: nothing to keep.
    Result r = cli.run(args);
    QCOMPARE(r.code, 0);
    // With no year yet in the folder there is nothing to back up, so no name is printed.
    QCOMPARE(r.out, QString());
    QCOMPARE(Field(target, kmCur).toInt(), totalKmCur);
    // Planning kilometres start from 0 whichever --planning was given.
    QCOMPARE(Field(target, QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);
    QCOMPARE(Read(source), sourceBytes);

    // Again over this year's file: that one is kept, under the printed name.
    cli.exec(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Entered this year')"));
    // Content of this year's file before the second rollforward, compared with the backup below.
    const QByteArray before = Read(target);
    r = cli.run(args);
    QCOMPARE(r.code, 0);
    // The program prints the backup's name alone on standard output.
    const QString backup = r.out.trimmed();
    if (ServerEngineRun()) {
        // On a server, this year's records are kept in a schema beside the year's.
        QVERIFY2(QRegularExpression(QStringLiteral("^krb2015_backup_\\d{8}_\\d{6}(_\\d+)?$"))
                     .match(backup)
                     .hasMatch(),
                 qPrintable(r.out));
        // The company entered this year is found in the backup schema, named by the printed text.
        QCOMPARE(Field(target, QStringLiteral("SELECT count(*) FROM %1.company WHERE Name1 = "
                                              "'Entered this year'")
                                   .arg(backup))
                     .toInt(),
                 1);
    } else {
        // The date and time in the name vary between runs, and a numeric suffix is allowed after
        // them.
        QVERIFY2(QRegularExpression(QStringLiteral("^Krb2015-backup-\\d{8}-\\d{6}(-\\d+)?\\.mdb$"))
                     .match(backup)
                     .hasMatch(),
                 qPrintable(r.out));
        // The backup file is an exact copy of the year as it stood before the rollforward.
        QCOMPARE(Read(cli.path(backup)), before);
    }
    // The new year holds only last year's company; the one entered this year survives only in the
    // backup.
    QCOMPARE(Field(target, QStringLiteral("SELECT count(*) FROM Company")).toInt(), 1);
    QCOMPARE(Field(target, kmCur).toInt(), totalKmCur);
    // The work file is gone.
    const QStringList left =
        QDir(cli.dir.path()).entryList({QStringLiteral("*.new*")}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void TstCommandLine::rollForwardRefused() {
    Cli cli;
    QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"),
                      QStringLiteral("Keep Me")})
                 .code,
             0);
    QVERIFY(QDir(cli.dir.path()).mkdir(QStringLiteral("old")));
    // Includes the year made by company add, so any change to it and any new top-level file show.
    const auto before = Snapshot(cli.dir.path());

    // No last year's file in the folder named.
    Result r = cli.run({QStringLiteral("rollforward"), QStringLiteral("--from"),
                        cli.path(QStringLiteral("old")), QStringLiteral("--planning"),
                        QStringLiteral("yes")});
    QCOMPARE(r.code, 1);
    QCOMPARE(
        r.err.trimmed(),
        QStringLiteral("The selected folder does not contain a 2014 Korimbo Ruva database file."));
    QCOMPARE(Snapshot(cli.dir.path()), before);

    // This year's file open in another program.
    MakeLastYear(cli.path(QStringLiteral("old/Krb2014.mdb")));
    // Snapshot does not enter old, so adding last year's file changes nothing in it; the
    // comparison covers the year and the other top-level files.
    const auto withSource = Snapshot(cli.dir.path());
    {
        // other holds the year open only inside this block, for exactly the length of the run.
        Database other;
        OpenThisYear(other, cli.path(QStringLiteral("Krb2015.mdb")));
        r = cli.run({QStringLiteral("rollforward"), QStringLiteral("--from"),
                     cli.path(QStringLiteral("old")), QStringLiteral("--planning"),
                     QStringLiteral("yes")});
    }
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("open in another program")), qPrintable(r.err));
    QCOMPARE(Snapshot(cli.dir.path()), withSource);
}

void TstCommandLine::copyToPlanning_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<qint64>("sbcReimbPlan"); // ten-thousandths
    QTest::newRow("kilometres only") << QStringList{} << qint64(0);
    // 1500000 ten-thousandths is 150.00, the reimbursement entered for this year.
    QTest::newRow("with reimbursements") << QStringList{"--reimbursements"} << qint64(1500000);
}

void TstCommandLine::copyToPlanning() {
    QFETCH(QStringList, flags);
    QFETCH(qint64, sbcReimbPlan);
    Cli cli;
    QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"),
                      QStringLiteral("Lakeshore Motors")})
                 .code,
             0);
    cli.exec(QStringLiteral(
        "INSERT INTO Employee (CompanyNumber, Name, Prov) VALUES (1, 'Adams, Amy', 'ON')"));
    // Vehicle 1 is never returned; vehicle 2 is returned on 2015-12-31, before the planning year
    // starts.
    cli.exec(QStringLiteral(
        "INSERT INTO Vehicle (VehicleNumber, CompanyNumber, EmployeeNumber, CostType, Cost, "
        "DateAvailable, "
        "DateReturned, TotalKmCur, PersonalKmCur, SBCReimbCur) VALUES "
        "(1, 1, 1, 'C', 300000000, '2015-01-01', '0100-01-01', 20000, 5000, 1500000), "
        "(2, 1, 1, 'C', 300000000, '2015-01-01', '2015-12-31', 30000, 6000, 1500000)"));
    const Result r = cli.run(QStringList{QStringLiteral("copy-to-planning")} + flags);
    QCOMPARE(r.code, 0);
    // Only vehicle 1 counts as updated.
    QCOMPARE(r.out, QStringLiteral("Done: 1 vehicles updated.\n"));
    Database db;
    OpenThisYear(db, cli.path(QStringLiteral("Krb2015.mdb")));
    const QVector<Row> rows = db.select(
        QStringLiteral(
            "SELECT TotalKmPlan, PersonalKmPlan, SBCReimbPlan FROM Vehicle ORDER BY VehicleNumber"),
        {}, false);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].at(0).toInt(), 20000);
    QCOMPARE(rows[0].at(1).toInt(), 5000);
    // Reimbursements are copied only with --reimbursements; otherwise they stay 0.
    QCOMPARE(rows[0].at(2).toLongLong(), sbcReimbPlan);
    QCOMPARE(rows[1].at(0).toInt(), 0); // returned before the end of the year
}

void TstCommandLine::importRefused_data() {
    QTest::addColumn<QStringList>("args"); // FILE stands for the file below
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    // FILE in each template is replaced by the written file's path in importRefused.
    const QStringList employees = {"import",    "--company", "Lakeshore Motors", "--type",
                                   "employees", "--key",     "filenumber",       "FILE"};
    const QStringList vehicles = {"import",   "--company", "Lakeshore Motors", "--type",
                                  "vehicles", "--key",     "serialnumber",     "FILE"};
    // The fault comes after good lines, so that an import that wrote line by line would show.
    const QByteArray emp =
        "NAME,FILENUMBER,PROV,PAYPERIODS\nNew Person,E9,ON,26\nOther Person,E10,QC,52\n";
    // The third line is 10 << 20 = 10,485,760 bytes of x, far beyond any line the import accepts.
    const QByteArray longLine =
        "NAME,FILENUMBER\nNew Person,E9\n" + QByteArray(10 << 20, 'x') + ",E10\n";

    QTest::newRow("empty file") << employees << QByteArray() << "The file is empty.";
    // The new third data line has three values where the heading has four.
    QTest::newRow("ragged line") << employees << emp + "Third Person,E11,ON\n"
                                 << "(The file is 'ragged'.)";
    // Binary bytes that include NUL characters, placed after two good lines.
    QTest::newRow("binary garbage")
        << employees << emp + QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)
        << "holds a NUL character";
    QTest::newRow("unterminated quote")
        << employees << emp + "\"Third, Person,E11,ON,26\n"
        << "Line 4: a quoted item starts here and its closing quote is missing.";
    QTest::newRow("10 MB line") << employees << longLine << "Line 3 is too long";
    QTest::newRow("key repeated, other case")
        << employees << emp + "Third Person,e9,ON,26\n"
        << "The key field (FILENUMBER) on line  4 repeats the value of line  2.";
    // 40 letters (45 bytes) pass, 41 do not.
    QTest::newRow("value too long")
        << vehicles
        << QByteArray("SERIALNUMBER,FILENUMBER,DESCRIPTION\n"
                      "S-1,E1,Véhicule électrique Hyundai Kona Préféré\n"
                      "S-2,E1,Ford F-150 SuperCrew Lariat 4x4 long box.\n")
        << "Line  3, column  3 (DESCRIPTION) is too long. Maximum length is  40 characters.";
    QTest::newRow("PAYPERIODS not numeric") << employees << emp + "Third Person,E11,ON,biweekly\n"
                                            << "Line  4, column  4 (PAYPERIODS) must be numeric.";

    // args[4] is the --type value.
    QStringList args = employees;
    args[4] = "drivers";
    QTest::newRow("unknown type") << args << emp << "--type takes employees or vehicles.";
    args = employees;
    // args[6] is the --key value; serialnumber belongs to vehicles.
    args[6] = "serialnumber";
    QTest::newRow("key of the other type")
        << args << emp << "--key takes filenumber or name for employees.";
    // The first seven elements are kept, which drops FILE.
    QTest::newRow("missing FILE") << employees.mid(0, 7) << emp << "import needs one FILE.";
    args = employees;
    // args[2] is the --company value.
    args[2] = "Nobody";
    QTest::newRow("unknown company") << args << emp << "No company 'Nobody'.";
}

void TstCommandLine::importRefused() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    Cli cli;
    // Company 1 in Ontario with one employee, E1, so updates and repeated keys have a record to
    // meet.
    QCOMPARE(cli.run({"company", "add", "--name", "Lakeshore Motors", "--prov", "ON"}).code, 0);
    cli.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov) VALUES "
                            "(1, 'Adams, Amy', 'E1', 'ON')"));
    const QString path = cli.path(QStringLiteral("import.csv"));
    Write(path, file);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^FILE$")), path);
    // Taken after the import file is written, so only changes made by the refused run show.
    const auto before = Snapshot(cli.dir.path());

    const Result r = cli.run(args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // Every refusal leaves the folder, including this year's file, byte for byte as it was. The
    // good lines before the bad one must not have been written.
    QVERIFY(Snapshot(cli.dir.path()) == before);
}

void TstCommandLine::importApplied() {
    Cli cli;
    // The rate files in the data folder give the --calc-taxes run below its provincial rates.
    CopyRateFiles(cli);
    // A Quebec company with 26 pay periods, 4 of them to date, in French; these are the defaults
    // new employees receive.
    QCOMPARE(cli.run({"company", "add", "--name", "Lakeshore Motors", "--prov", "QC",
                      "--pay-periods", "26", "--pay-periods-to-date-cur", "4", "--language", "F"})
                 .code,
             0);
    // E1 starts with values unlike the company's, so the update can be seen to keep them.
    cli.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, "
                            "PayPeriods, Department, Language) "
                            "VALUES (1, 'Adams, Amy', 'E1', 'ON', 52, 'SALES', 'E')"));
    const QString db = cli.path(QStringLiteral("Krb2015.mdb"));

    // One employee updated (its file number in another case), two added.
    const QString employees = cli.path(QStringLiteral("employees.csv"));
    // e1 meets E1 despite its case and updates it; E2 and E3 are new, and E3 has an empty
    // department.
    Write(employees, "FileNumber,Name,Department\r\n"
                     "e1,\"Adams, Amy\",FLEET\r\n"
                     "E2,\"O'Neil, Pat\",ADMIN\r\n"
                     "E3,Bélanger Luc,\r\n");
    Result r = cli.run({"import", "--company", "Lakeshore Motors", "--type", "employees", "--key",
                        "filenumber", employees});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Procedure complete.\nRecords imported: 3\nRecords added: 2\n"));
    QCOMPARE(r.err, QString());
    const QString people = QStringLiteral(
        "SELECT Name, FileNumber, Prov, PayPeriods, PayPeriodsToDateCur, Department, "
        "Language, UseOptionalCalc FROM Employee ORDER BY EmployeeNumber");
    // The updated employee keeps its own province, pay periods and language, and takes the new
    // file number spelling e1 and department FLEET.
    QCOMPARE(Records(db, people),
             QStringList({"Name=Adams, Amy; FileNumber=e1; Prov=ON; PayPeriods=52; "
                          "PayPeriodsToDateCur=0; Department=FLEET; "
                          "Language=E; UseOptionalCalc=No",
                          // New employees take the company's province, pay periods and language.
                          "Name=O'Neil, Pat; FileNumber=E2; Prov=QC; PayPeriods=26; "
                          "PayPeriodsToDateCur=4; Department=ADMIN; "
                          "Language=F; UseOptionalCalc=Yes",
                          "Name=Bélanger Luc; FileNumber=E3; Prov=QC; PayPeriods=26; "
                          "PayPeriodsToDateCur=4; Department=; "
                          "Language=F; UseOptionalCalc=Yes"}));

    // Vehicles linked by file number or by name; their days and taxes worked out.
    const QString vehicles = cli.path(QStringLiteral("vehicles.csv"));
    // S-1 is linked by file number E2 and its cost has a thousands separator. S-2 is linked by
    // name in lower case. S-3 matches neither an existing file number nor a name.
    Write(
        vehicles,
        "SERIALNUMBER,FILENUMBER,NAME,DESCRIPTION,LEASED,COSTTYPE,COST,DATEAVAILABLE,DATERETURNED\n"
        "S-1,E2,,Camry,No,C,\"30,000\",2015-03-01,2015-08-31\n"
        "S-2,,bélanger luc,Civic,Yes,M,400,2015-01-01,\n"
        "S-3,E9,Nobody,Golf,No,C,20000,2015-01-01,\n");
    r = cli.run({"import", "--company", "1", "--type", "vehicles", "--key", "serialnumber",
                 "--calc-days", "--calc-taxes", vehicles});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Procedure complete.\nRecords imported: 2\nRecords added: 2\n"));
    // The unmatched vehicle is reported by name and file number on standard error and is not
    // counted as imported.
    QVERIFY2(r.err.contains(QStringLiteral("1 vehicle(s) could not be added")) &&
                 r.err.contains(QStringLiteral("Name: Nobody / FileNumber: E9")),
             qPrintable(r.err));
    // S-1 costs 30,000.00: GST at 5 % is 1,500.00 = 15000000, and QST at 9.975 % is 2,992.50 =
    // 29925000. March to August is 31+30+31+30+31+31 = 184 days. S-2's 400.00 gives 20.00 = 200000
    // and 39.90 = 399000, and 2016 has 366 days.
    QCOMPARE(
        Records(db,
                QStringLiteral("SELECT e.Name, v.SerialNumber, v.Cost, v.GSTRate, v.GST, v.PST, "
                               "v.GSTPlan, v.PSTPlan, "
                               "v.DateReturned, v.DaysAvailableCur, v.DaysAvailablePlan FROM "
                               "Vehicle v JOIN Employee e "
                               "ON e.EmployeeNumber = v.EmployeeNumber ORDER BY v.SerialNumber")),
        QStringList(
            {// Purchased: 5 % of its own, QST 9.975 % on the cost alone; in use 1 March to 31
             // August.
             "Name=O'Neil, Pat; SerialNumber=S-1; Cost=300000000; GSTRate=500; GST=15000000; "
             "PST=29925000; "
             "GSTPlan=15000000; PSTPlan=29925000; DateReturned=2015-08-31; DaysAvailableCur=184; "
             "DaysAvailablePlan=0",
             // Leased: the province's rates of each year; not returned.
             "Name=Bélanger Luc; SerialNumber=S-2; Cost=4000000; GSTRate=0; GST=200000; "
             "PST=399000; "
             "GSTPlan=200000; PSTPlan=399000; DateReturned=0100-01-01; DaysAvailableCur=365; "
             "DaysAvailablePlan=366"}));
}

// Progress goes to standard error on a terminal only: scripts and tests that read
// it get the messages alone.
void TstCommandLine::progressOnlyOnATerminal() {
    Cli cli;
    AddLakeshore(cli);
    const QString file = cli.path(QStringLiteral("employees.csv"));
    // 200000 rows make the import slow enough that progress has time to show.
    QByteArray lines = "FILENUMBER,NAME,PAYPERIODS\n";
    for (int i = 1; i <= 200000; ++i)
        lines += QStringLiteral("E%1,Employee %1,26\n").arg(i).toUtf8();
    Write(file, lines);
    const QStringList args{"import",    "--company", "1",          "--type",
                           "employees", "--key",     "filenumber", file};

    // Duration of the first run, used below to tell a run too quick for progress from a missing
    // progress line.
    QElapsedTimer clock;
    clock.start();
    Result r = cli.run(args);
    const qint64 took = clock.elapsed();
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral(
                        "Procedure complete.\nRecords imported: 200000\nRecords added: 200000\n"));
    // With standard error a pipe, only messages are written there, and a successful run has none.
    QCOMPARE(r.err, QString());

    // The same file again on a terminal: each record is updated.
    r = RunOnTerminal(cli, args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             QStringLiteral("Procedure complete.\nRecords imported: 200000\nRecords added: 0\n"));
    // An empty terminal output is accepted only when the first run took under 2 seconds.
    if (r.err.isEmpty() && took < 2000) QSKIP("The import ended before its progress would show.");
    // One line per stage shown, rewritten in place, ended once its stage is done.
    static const QRegularExpression line(
        QStringLiteral("^(?:\r(Checking the import file|Importing employees)\\.\\.\\. "
                       "(\\d{1,3})% *)+$"));
    // Split on LF: each complete line is one stage, and the last element is empty when the output
    // ends with LF.
    const QStringList shown = r.err.split(QLatin1Char('\n'));
    QCOMPARE(shown.last(), QString()); // the last line ended too
    QVERIFY2(shown.size() >= 2, qPrintable(r.err));
    // Each line is one or more updates, each starting with CR to rewrite the line, such as
    // "\rImporting employees... 50% \rImporting employees... 100%". The captured percentage is the
    // last update's, and it must be 100.
    for (const QString& l : shown.mid(0, shown.size() - 1)) {
        const QRegularExpressionMatch m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        QCOMPARE(m.captured(2), QStringLiteral("100"));
    }
}

void TstCommandLine::importOfExportedLists_data() {
    // The lists are written and read back in the user's locale: amounts with its
    // thousands separators, dates with its month names.
    QTest::addColumn<QString>("locale");
    QTest::newRow("English (Canada)") << "en_CA.UTF-8";
    QTest::newRow("French (Canada)") << "fr_CA.UTF-8";
}

void TstCommandLine::importOfExportedLists() {
    QFETCH(QString, locale);
    Cli cli;
    // Set before the first run, so every command, the export and the imports alike, runs in this
    // locale.
    cli.locale = locale;
    const QString db = cli.path(QStringLiteral("Krb2015.mdb"));
    QCOMPARE(cli.run({"company", "add", "--name", "Fleet A", "--prov", "ON", "--pay-periods", "26",
                      "--ave-cost-cur", "28000"})
                 .code,
             0);
    // B's defaults differ from everything A's lists hold, so a value that does not come through
    // shows.
    QCOMPARE(cli.run({"company", "add", "--name", "Fleet B", "--prov", "AB", "--pay-periods", "12",
                      "--language", "F", "--dealership", "--ave-cost-cur", "99000"})
                 .code,
             0);
    // The employee rows include a comma, a doubled apostrophe, embedded quotes, accents and a NULL
    // department, all of which must survive the round trip through CSV.
    cli.exec(
        QStringLiteral("INSERT INTO Employee (EmployeeNumber, CompanyNumber, Name, FileNumber, "
                       "Prov, Department, Salesperson, Language, "
                       "PayPeriods, UseOptionalCalc) VALUES "
                       "(1, 1, 'Adams, Amy', 'E-100', 'ON', 'SALES', 1, 'E', 26, 1), "
                       "(2, 1, 'O''Neil, Pat', 'E-101', 'NS', 'ADMIN', 0, 'E', 52, 0), "
                       "(3, 1, 'Bélanger, Françoise', 'É-102', 'QC', 'FINANÇ', 0, 'F', 24, 1), "
                       "(4, 1, 'Lee, Kim \"KJ\"', 'E-103', 'BC', NULL, 0, 'E', 12, 0)"));
    // Five vehicles with different cost types, leased and purchased, one returned mid-year, and
    // amounts with and without reimbursements, so every column of the vehicle list carries a
    // distinct value.
    cli.exec(QStringLiteral(
        "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, SerialNumber, Leased, "
        "CostType, Cost, GST, PST, "
        "DateAvailable, DateReturned, DaysAvailableCur, TotalKmCur, PersonalKmCur, SBCReimbCur, "
        "OpCostReimbCur, "
        "ActualCostCur) VALUES "
        // A salesperson's demonstrator, a lease returned mid-year and its purchased successor.
        "(1, 1, 'Demo Camry', '2T1BURHE0FC123456', 0, 'C', 350000000, 17500000, 28000000, "
        "'2015-01-01', '0100-01-01', "
        "365, 42000, 8000, 12000000, 6000000, 45000000), "
        "(1, 2, 'Civic, leased', 'SHHFK7H5', 1, 'M', 6500000, 9800000, 0, '2014-09-15', "
        "'2015-06-30', 181, 12000, 3000, "
        "0, 2500000, 18000000), "
        "(1, 2, 'F-150 pickup', '1FTEW1EG5FK', 0, 'C', 480000000, 72000000, 0, '2015-07-01', "
        "'0100-01-01', 184, 15500, "
        "1200, 0, 0, 21000000), "
        "(1, 3, 'Véhicule de l''entreprise', 'QC-7781', 0, 'C', 295000000, 14750000, 29430000, "
        "'2015-02-15', "
        "'0100-01-01', 320, 25000, 10000, 5000000, 0, 0), "
        "(1, 4, 'Prius', 'JTDKN3DU', 1, 'P', 78000000, 3900000, 5460000, '2015-01-01', "
        "'0100-01-01', 365, 9000, 9000, "
        "0, 0, 0)"));

    const QString exported = cli.path(QStringLiteral("lists.csv"));
    Result r = cli.run({"export", "--company", "Fleet A", "--year", "2015", "--reports",
                        "employees,vehicles", "--out", exported});
    QCOMPARE(r.code, 0);
    const QByteArray lists = Read(exported);
    const QString employees = cli.path(QStringLiteral("employees.csv")),
                  vehicles = cli.path(QStringLiteral("vehicles.csv"));
    // The employee block is found by its heading "Name","Prov", and the vehicle block by
    // "Name","FileNumber",.
    Write(employees, HeadingAndRows(lists, "\"Name\",\"Prov\","));
    Write(vehicles, HeadingAndRows(lists, "\"Name\",\"FileNumber\","));
    // A heading plus 4 employees gives 5 lines; a heading plus 5 vehicles gives 6.
    QCOMPARE(Read(employees).count('\n'), 5);
    QCOMPARE(Read(vehicles).count('\n'), 6);

    // Imported into company 2 by name, so every row becomes a new employee of that company.
    r = cli.run(
        {"import", "--company", "Fleet B", "--type", "employees", "--key", "name", employees});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Procedure complete.\nRecords imported: 4\nRecords added: 4\n"));
    r = cli.run({"import", "--company", "Fleet B", "--type", "vehicles", "--key", "serialnumber",
                 vehicles});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Procedure complete.\nRecords imported: 5\nRecords added: 5\n"));
    QCOMPARE(r.err, QString());

    const QString people = QStringLiteral("SELECT Name, Prov, Department, FileNumber, Salesperson, "
                                          "Language, PayPeriods, UseOptionalCalc FROM Employee "
                                          "WHERE CompanyNumber = ? ORDER BY Name");
    // Company 1 has four employees, and company 2's records must match them field for field; the
    // SELECT leaves out the numbers that differ between the companies.
    QCOMPARE(Records(db, people, {1}).size(), 4);
    QCOMPARE(Records(db, people, {2}), Records(db, people, {1}));
    // The lists give a salesperson's vehicle at the company's average cost, so
    // that is the cost B receives.
    const QString fleet = QStringLiteral(
        "SELECT e.Name AS Driver, v.Description, v.SerialNumber, v.Leased, v.CostType, "
        "CASE WHEN ? = 1 AND e.Salesperson = 1 THEN c.AveCostCurr ELSE v.Cost END AS Cost, v.GST, "
        "v.PST, "
        "v.DateAvailable, "
        "v.DateReturned, v.DaysAvailableCur, v.TotalKmCur, v.PersonalKmCur, v.SBCReimbCur, "
        "v.OpCostReimbCur, "
        "v.ActualCostCur FROM Vehicle v JOIN Employee e ON e.EmployeeNumber = v.EmployeeNumber "
        "JOIN Company c ON c.CompanyNumber = v.CompanyNumber WHERE v.CompanyNumber = ? ORDER BY "
        "v.SerialNumber");
    // The first parameter switches the CASE. True replaces a salesperson's vehicle cost with the
    // company's average cost, and false keeps the stored cost. Company 1 is read with true and
    // company 2 with false, and the two lists must match.
    QCOMPARE(Records(db, fleet, {true, 1}).size(), 5);
    QCOMPARE(Records(db, fleet, {false, 2}), Records(db, fleet, {true, 1}));
}

// Purchased cars without a GST rate of their own take the HST or GST of their
// driver's province, read from the files beside the program when the folder has none.
void TstCommandLine::importTaxRatesOfTheProvince() {
    Cli cli;
    AddLakeshore(cli);
    cli.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov) VALUES "
                            "(1, 'Adams, Amy', 'E1', 'ON'), (1, 'Boyd, Ian', 'E2', 'NS'), "
                            "(1, 'Chan, Lee', 'E3', 'AB')"));
    const QString vehicles = cli.path(QStringLiteral("vehicles.csv"));
    // No rate files are copied here, so the rates must come from the files beside the program.
    Write(vehicles, "SERIALNUMBER,FILENUMBER,DESCRIPTION,COST\n"
                    "S-1,E1,Camry,30000\n"
                    "S-2,E2,Civic,30000\n"
                    "S-3,E3,Golf,30000\n");
    // Vehicles are linked to employees by file number; no GST rate is given, so each takes its
    // driver's province rate.
    const Result r = cli.run({"import", "--company", "1", "--type", "vehicles", "--key",
                              "serialnumber", "--calc-taxes", vehicles});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Nothing may appear on standard error. At 13 %, 30,000.00 gives 3,900.00 = 39000000 for ON;
    // 15 % gives 45000000 for NS and 5 % gives 15000000 for AB.
    QCOMPARE(r.err, QString());
    // A purchase keeps its rate in the planning year.
    QCOMPARE(Records(cli.path(QStringLiteral("Krb2015.mdb")),
                     QStringLiteral("SELECT SerialNumber, GSTRate, GST, GSTPlan FROM Vehicle "
                                    "ORDER BY SerialNumber")),
             QStringList({"SerialNumber=S-1; GSTRate=1300; GST=39000000; GSTPlan=39000000",
                          "SerialNumber=S-2; GSTRate=1500; GST=45000000; GSTPlan=45000000",
                          "SerialNumber=S-3; GSTRate=500; GST=15000000; GSTPlan=15000000"}));
}

void TstCommandLine::importWithoutItsRates_data() {
    QTest::addColumn<QByteArray>("rates"); // the folder's PROV2015.ini; null: a folder in its place
    QTest::addColumn<QString>("message");  // DIR: the program folder
    // The folder's file holds only the AB section, while the employee is in ON.
    QTest::newRow("province missing from the folder's file")
        << QByteArray("[ProvAB]\nGSTRate=5\nPSTRate=0\nHSTProv=N\nTaxOnTax=N\n")
        << "The rate file 'DIR/PROV2015.ini' has no GSTRate for province ON.";
    // A null QByteArray selects the directory case in importWithoutItsRates.
    QTest::newRow("the folder's file cannot be read")
        << QByteArray()
        << "The GSTRate of province ON cannot be read. The rate file "
           "'DIR/PROV2015.ini' cannot be read.";
}

// A rate the taxes need that cannot be read ends the import: nothing is written.
void TstCommandLine::importWithoutItsRates() {
    QFETCH(QByteArray, rates);
    QFETCH(QString, message);
    Cli cli;
    AddLakeshore(cli);
    cli.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov) VALUES "
                            "(1, 'Adams, Amy', 'E1', 'ON')"));
    // A directory named PROV2015.ini stands where the file is expected, so it cannot be read as
    // one.
    if (rates.isNull())
        QVERIFY(QDir(cli.dir.path()).mkdir(QStringLiteral("PROV2015.ini")));
    else
        Write(cli.path(QStringLiteral("PROV2015.ini")), rates);
    const QString vehicles = cli.path(QStringLiteral("vehicles.csv"));
    Write(vehicles, "SERIALNUMBER,FILENUMBER,COST\nS-1,E1,30000\n");
    const auto before = Snapshot(cli.dir.path());
    const Result r = cli.run({"import", "--company", "1", "--type", "vehicles", "--key",
                              "serialnumber", "--calc-taxes", vehicles});
    QCOMPARE(r.code, 1);
    // replace edits message in place, turning DIR into the temporary folder's path before the
    // search.
    QVERIFY2(r.err.contains(message.replace(QStringLiteral("DIR"), cli.dir.path())),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Nothing was imported.")), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // Nothing was written: neither the year nor any other file changed.
    QVERIFY(Snapshot(cli.dir.path()) == before);
}

void TstCommandLine::rates_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output"); // standard output, or a part of the message when refused
    // The settings as the window reads them: KmRateThisYear, KmRateThisYearSman,
    // KmRateNextYear, KmRateNextYearSman; empty when not written.
    QTest::addColumn<QStringList>("stored");
    // No key written, so each of the four settings reads as empty.
    const QStringList none = {"", "", "", ""};
    const QString salesperson =
        QStringLiteral("per km rate for employees involved in selling or leasing automobiles");
    // Showing the rates prints the defaults, 0.27 and 0.24 for both years, and writes no setting.
    QTest::newRow("shown") << QStringList{"rates"} << 0
                           << QStringLiteral("standard-cur\t0.27\t2015 standard per km rate\n"
                                             "salesperson-cur\t0.24\t2015 %1\n"
                                             "standard-plan\t0.27\t2016 standard per km rate\n"
                                             "salesperson-plan\t0.24\t2016 %1\n")
                                  .arg(salesperson)
                           << none;
    QTest::newRow("one set") << QStringList{"rates", "set", "--standard-plan", "0.28"} << 0
                             << "standard-plan\t0.28\t2016 standard per km rate\n"
                             << QStringList{"", "", "0.28", ""};
    // 0 and 0.99 are both accepted. ".3" prints as 0.3, " 0.255 " is trimmed, and its three
    // decimals are kept.
    QTest::newRow("all four, at the bounds")
        << QStringList{"rates",
                       "set",
                       "--salesperson-plan",
                       "0",
                       "--standard-cur",
                       "0.99",
                       "--standard-plan",
                       ".3",
                       "--salesperson-cur",
                       " 0.255 "}
        << 0
        << QStringLiteral("standard-cur\t0.99\t2015 standard per km rate\n"
                          "salesperson-cur\t0.255\t2015 %1\n"
                          "standard-plan\t0.3\t2016 standard per km rate\n"
                          "salesperson-plan\t0\t2016 %1\n")
               .arg(salesperson)
        << QStringList{"0.99", "0.255", "0.3", "0"};
    QTest::newRow("letters") << QStringList{"rates", "set", "--standard-cur", "abc"} << 1
                             << "--standard-cur 'abc': Rate must be numeric." << none;
    QTest::newRow("empty") << QStringList{"rates", "set", "--salesperson-cur", ""} << 1
                           << "--salesperson-cur '': Rate must be numeric." << none;
    // "nan" is refused as not numeric rather than being compared with the range.
    QTest::newRow("not a number") << QStringList{"rates", "set", "--standard-cur", "nan"} << 1
                                  << "Rate must be numeric." << none;
    QTest::newRow("above 0.99") << QStringList{"rates", "set", "--standard-plan", "0.995"} << 1
                                << "--standard-plan '0.995': Rate must be between 0.00 and 0.99."
                                << none;
    // 1 is above the 0.99 bound.
    QTest::newRow("one dollar") << QStringList{"rates", "set", "--standard-plan", "1"} << 1
                                << "Rate must be between 0.00 and 0.99." << none;
    // The option=value form is accepted, so the negative value is read as the value and is refused
    // only for its range.
    QTest::newRow("negative") << QStringList{"rates", "set", "--salesperson-plan=-0.01"} << 1
                              << "Rate must be between 0.00 and 0.99." << none;
    // The valid --standard-cur is not written either, so every rate is checked before any is
    // stored.
    QTest::newRow("one refused, none written")
        << QStringList{"rates", "set", "--standard-cur", "0.3", "--standard-plan", "x"} << 1
        << "--standard-plan 'x': Rate must be numeric." << none;
    QTest::newRow("nothing to set") << QStringList{"rates", "set"} << 1
                                    << "rates set needs at least one of --standard-cur" << none;
}

void TstCommandLine::rates() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, output);
    QFETCH(QStringList, stored);
    Cli cli;
    const Result r = cli.run(args);
    QCOMPARE(r.code, code);
    if (code == 0) {
        QCOMPARE(r.out, output);
        QCOMPARE(r.err, QString());
    } else {
        QVERIFY2(r.err.contains(output), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
    // The file the program writes under the configuration home that Cli::start sets; the keys live
    // in the Factors group.
    const QSettings settings(
        cli.path(QStringLiteral("config/korimbo-ruva/Korimbo Ruva (2015).conf")),
        QSettings::IniFormat);
    // Collected in the order of the stored column, with an empty string for an absent key.
    QStringList values;
    for (const char* key :
         {"KmRateThisYear", "KmRateThisYearSman", "KmRateNextYear", "KmRateNextYearSman"})
        values << settings.value(QStringLiteral("Factors/") + QLatin1String(key)).toString();
    QCOMPARE(values, stored);
    // What was written is what the program reads from then on.
    const Result shown = cli.run({"rates"});
    QCOMPARE(shown.code, 0);
    // Each stored value must appear between tabs in the listing, that is, as a whole value column.
    for (const QString& value : stored)
        if (!value.isEmpty())
            QVERIFY2(shown.out.contains(u'\t' + value + u'\t'), qPrintable(shown.out));
}

// A main built on QCoreApplication, with no GUI. The .moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_command_line.moc"
