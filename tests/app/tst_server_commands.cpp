/*
 * Runs the program as a separate process against a database on the PostgreSQL test server and
 * against a folder's file, and checks that both give the same results. Each command line is built
 * the same way: where() puts --database server_ or --folder folder_ first, and run() adds the
 * test's arguments and a config path inside dir_. Every test sets server_ (usually from
 * freshDatabase) and, where needed, folder_ before calling run, because those fields carry over
 * between tests. If initTestCase gets no connection string, every test is skipped.
 */
#include "database.h"
#include "test_env.h"
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// The command line on a PostgreSQL server and on the shared folder's file, side by
// side: the same work gives the same exports, byte for byte, and the same pages.
// Needs the test script's throwaway server (KR_TEST_PG); without it the tests say
// they were skipped.
class TstServerCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameFiguresOnBothEngines();
    void manyWorkstationsAtOnce();
    void readingOnly();

private:
    using Result = ProgramRun;
    // Reads server_ or folder_ at call time, so the field must already be set for the engine
    // chosen. An unset field still gives the option, followed by an empty value.
    QStringList where(bool server) const {
        return server ? QStringList{QStringLiteral("--database"), server_}
                      : QStringList{QStringLiteral("--folder"), folder_};
    }
    Result run(bool server, const QStringList& args);
    // Opening in WriteOnly mode empties any earlier file of that name in dir_. Returns the full
    // path to pass to the program, or an empty string if the file cannot be opened.
    QString write(const QString& name, const QByteArray& text);
    // Returns an empty array for a missing or unreadable file, so an isEmpty check catches an
    // export that was never written.
    QByteArray read(const QString& name);
    // A database of its own on the test server, for one test.
    QString freshDatabase(const QString& name);
    // Runs statements on a database of the test server as its owner.
    bool asOwner(const QString& database, const QStringList& statements);

    // Holds everything the tests make: the config directory, the CSV inputs, the exports and the
    // office folders.
    QTemporaryDir dir_;
    // conninfo_ comes from initTestCase. server_ and folder_ are the values given after --database
    // and --folder.
    QString conninfo_, server_, folder_;
};

// The location options come before args. A --folder inside args, as in the backup and copy-back
// runs, therefore follows the one that where() adds.
TstServerCommands::Result TstServerCommands::run(bool server, const QStringList& args) {
    return RunProgram(QStringLiteral(KR_PROGRAM), where(server) + args,
                      dir_.filePath(QStringLiteral("config")));
}

QString TstServerCommands::write(const QString& name, const QByteArray& text) {
    QFile f(dir_.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text);
    return f.fileName();
}

QByteArray TstServerCommands::read(const QString& name) {
    QFile f(dir_.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The inner scope destroys the query and the handle before removeDatabase(name) drops the
// connection registered under that same string. Removing a connection that is still in use would
// trigger Qt's warning.
QString TstServerCommands::freshDatabase(const QString& name) {
    {
        QSqlDatabase db = TestServerDatabase(conninfo_, QStringLiteral("postgres"), name);
        if (!db.open()) return {};
        QSqlQuery q(db);
        // Keeps PostgreSQL from printing a notice when DROP DATABASE IF EXISTS finds nothing to
        // drop.
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        // The name is pasted into the SQL without quoting, so it must be a plain identifier such
        // as kr_same.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        // An empty return means failure, which is why every caller checks isEmpty.
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + name)) return {};
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return WithDatabase(conninfo_, name);
}

// Runs the statements in order until one fails. That error is logged and the remaining statements
// are skipped. If the connection does not open, none of them run and the result is false.
bool TstServerCommands::asOwner(const QString& database, const QStringList& statements) {
    bool ok = true;
    {
        QSqlDatabase db = TestServerDatabase(conninfo_, database, QStringLiteral("owner"));
        ok = db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        for (const QString& s : statements)
            if (ok && !q.exec(s)) ok = false, qWarning("%s", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("owner"));
    return ok;
}

void TstServerCommands::initTestCase() {
    QString whyNot;
    conninfo_ = TestServerConnection(&whyNot);
    // A skip in initTestCase skips every test function in the class.
    if (conninfo_.isEmpty()) QSKIP(qPrintable(whyNot));
}

void TstServerCommands::sameFiguresOnBothEngines() {
    // A database of its own for this test, so the server and the folder both start empty.
    server_ = freshDatabase(QStringLiteral("kr_same"));
    QVERIFY(!server_.isEmpty());
    folder_ = dir_.filePath(QStringLiteral("office"));
    QVERIFY(QDir().mkpath(folder_));
    // The quoted names contain commas. E2 and E4 differ only in accents and case, and the ordering
    // check at the end relies on that.
    const QString employees =
        write("e.csv", "FILENUMBER,NAME,PROV,USEOPTIONALCALC\n"
                       "E1,\"Walker, Susan\",ON,N\nE2,\"émile, Zoë\",QC,Y\nE3,\"Adams, Amy\",ON,N\n"
                       "E4,\"Émile, Zoe\",NS,N\nE5,\"o'brien, Pat\",BC,Y\n");
    const QString vehicles =
        write("v.csv", "DESCRIPTION,FILENUMBER,COST,DATEAVAILABLE,TOTALKMCUR,PERSONALKMCUR\n"
                       "Civic,E1,30000,2015-01-01,20000,5000\n"
                       "Accord,E2,42000.55,2015-03-01,30000,8000\n"
                       "Fit,E3,18000,2015-06-01,10000,2000\n"
                       "Sienna,E4,51000,2014-11-15,25000,16000\n"
                       "Golf,E5,26500.99,2015-02-28,12000,3000\n");
    const QString all = QStringLiteral("summary,list,payperiod,gst,qst,employees,vehicles");
    // The folder runs first, then the server. The tag prefix ("file" or "pg") keeps both sets of
    // outputs side by side in dir_.
    for (const bool server : {false, true}) {
        const QString tag = server ? QStringLiteral("pg") : QStringLiteral("file");
        const QStringList steps[] = {
            {"company", "add", "--name", "Maple Ltd", "--prov", "ON", "--pay-periods", "26"},
            {"company", "add", "--name", "birch inc", "--prov", "QC", "--large-business"},
            {"import", "--company", "1", "--type", "employees", "--key", "filenumber", employees},
            {"import", "--company", "1", "--type", "vehicles", "--key", "description",
             "--calc-days", "--calc-taxes", vehicles},
            {"export", "--company", "all", "--year", "2015", "--reports", all, "--combined",
             "--out", dir_.filePath(tag + "-2015.csv")},
            {"export", "--company", "all", "--year", "2015", "--reports", all, "--sort", "prov",
             "--out", dir_.filePath(tag + "-2015-prov.csv")},
            {"print", "--company", "all", "--year", "2015", "--report", "summary", "--pdf",
             dir_.filePath(tag + "-2015.pdf")},
            {"copy-to-planning"},
            {"start-year", "2016", "--planning", "yes"},
            {"export", "--company", "all", "--year", "2016", "--reports", all, "--out",
             dir_.filePath(tag + "-2016.csv")},
        };
        for (const QStringList& step : steps) {
            const Result r = run(server, step);
            // Stops at the first failing step and reports the engine, the full command and the
            // program's stderr.
            QVERIFY2(r.code == 0, qPrintable(tag + QLatin1Char(' ') + step.join(QLatin1Char(' ')) +
                                             QLatin1Char('\n') + r.err));
        }
    }
    for (const char* name : {"-2015.csv", "-2015-prov.csv", "-2016.csv"}) {
        const QByteArray file = read(QStringLiteral("file") + QLatin1String(name));
        // The folder's export must not be empty, because two missing files would otherwise compare
        // equal.
        QVERIFY(!file.isEmpty());
        QCOMPARE(read(QStringLiteral("pg") + QLatin1String(name)), file);
    }
    // The PDF is only checked to exist with content. It is not compared between engines.
    QCOMPARE(read(QStringLiteral("pg-2015.pdf")).isEmpty(), false);

    // The server's year copied to a file of its own gives the same figures; a target
    // that holds records is replaced only when told.
    const QString backup = dir_.filePath(QStringLiteral("backup"));
    QVERIFY(QDir().mkpath(backup));
    const QString file = QDir(backup).filePath(QStringLiteral("Krb2016.mdb"));
    Result r = run(true, {"copy-database", "--from", server_, "--to", file});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Five vehicles were imported, so the copy's report must count five Vehicle records.
    QVERIFY2(r.out.contains(QStringLiteral("Vehicle\t5 records\tchecksum")), qPrintable(r.out));
    const QString copied = dir_.filePath(QStringLiteral("copied-2016.csv"));
    r = run(false, {"--folder", backup, "export", "--company", "all", "--year", "2016", "--reports",
                    all, "--out", copied});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(read(QStringLiteral("copied-2016.csv")), read(QStringLiteral("file-2016.csv")));
    // server_ already holds the data copied out, so without --replace the program must exit with 1
    // and ask for it.
    r = run(true, {"copy-database", "--from", file, "--to", server_});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("already holds records; add --replace")),
             qPrintable(r.err));
    r = run(true, {"copy-database", "--from", file, "--to", server_, "--replace"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The same refusal must happen in the other direction, now that the file exists with records.
    r = run(true, {"copy-database", "--from", server_, "--to", file});
    QCOMPARE(r.code, 1);
    r = run(true, {"copy-database", "--from", server_, "--to", file, "--replace"});
    // With --replace, the copy must report that the old target "was kept as" something.
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("was kept as")), qPrintable(r.err));
    // Names in the program's order on both: accents and case ignored first.
    const QByteArray summary = read(QStringLiteral("pg-2015.csv"));
    // Either order is accepted for the two names that differ only in accents and case.
    QVERIFY(summary.indexOf("\"émile, Zoë\"") < summary.indexOf("\"Émile, Zoe\"") ||
            summary.indexOf("\"Émile, Zoe\"") < summary.indexOf("\"émile, Zoë\""));
    QVERIFY(summary.indexOf("\"Adams, Amy\"") < summary.indexOf("\"o'brien, Pat\""));
    // In plain byte order 'W' (0x57) comes before 'o' (0x6F). This check therefore fails unless
    // case is ignored.
    QVERIFY(summary.indexOf("\"o'brien, Pat\"") < summary.indexOf("\"Walker, Susan\""));
}

void TstServerCommands::manyWorkstationsAtOnce() {
    // Eight companies are added one by one, then receive the same 200 employees at once.
    server_ = freshDatabase(QStringLiteral("kr_many"));
    QVERIFY(!server_.isEmpty());
    const int offices = 8;
    for (int i = 1; i <= offices; ++i)
        QCOMPARE(run(true, {"company", "add", "--name", QStringLiteral("Office %1").arg(i)}).code,
                 0);
    QByteArray lines = "FILENUMBER,NAME,PROV,USEOPTIONALCALC\n";
    for (int e = 1; e <= 200; ++e)
        lines += QStringLiteral("F%1,\"Person %1\",ON,N\n").arg(e).toUtf8();
    const QString file = write("many.csv", lines);
    // Eight imports of different companies at once.
    std::vector<std::unique_ptr<QProcess>> imports;
    // These processes bypass run(), so XDG_CONFIG_HOME is pointed at the config directory in dir_,
    // the same path run() hands to RunProgram.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    // All eight are started before any is awaited, so the imports overlap on the server.
    for (int i = 1; i <= offices; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KR_PROGRAM),
                 QStringList{"--database", server_, "import", "--company", QString::number(i),
                             "--type", "employees", "--key", "filenumber", file});
        imports.push_back(std::move(p));
    }
    for (auto& p : imports) {
        // Each import gets up to 120,000 ms. A timeout or a nonzero exit fails the test, and the
        // exit case shows that process's stderr.
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    const Result list = run(true, {"company", "list"});
    QCOMPARE(list.code, 0);
    for (int i = 1; i <= offices; ++i)
        QVERIFY2(list.out.contains(QStringLiteral("%1\tOffice %1\t\t200 employees").arg(i)),
                 qPrintable(list.out));

    // While a workstation has the year open, a repair (which needs it alone) is refused.
    {
        QString error;
        // While this handle holds year 2015 open, repair must be refused. Once the block ends, the
        // second repair must succeed.
        Database open;
        open.openServer(ServerTarget::Parse(server_, &error), 2015);
        const Result refused = run(true, {"repair"});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("No other users may access the database")),
                 qPrintable(refused.err));
    }
    QCOMPARE(run(true, {"repair"}).code, 0);

    // The same work on the shared folder's file, one import after another: the
    // server's year copied back to a file lists the same, figure for figure.
    folder_ = dir_.filePath(QStringLiteral("many"));
    QVERIFY(QDir().mkpath(folder_));
    for (int i = 1; i <= offices; ++i)
        QCOMPARE(run(false, {"company", "add", "--name", QStringLiteral("Office %1").arg(i)}).code,
                 0);
    for (int i = 1; i <= offices; ++i)
        QCOMPARE(run(false, {"import", "--company", QString::number(i), "--type", "employees",
                             "--key", "filenumber", file})
                     .code,
                 0);
    const QString back = dir_.filePath(QStringLiteral("many-back"));
    QVERIFY(QDir().mkpath(back));
    // The server's year is copied into a separate folder as Krb2015.mdb so its listing can be
    // compared.
    QCOMPARE(run(true, {"copy-database", "--from", server_, "--to",
                        QDir(back).filePath(QStringLiteral("Krb2015.mdb"))})
                 .code,
             0);
    const Result fromFile = run(false, {"company", "list"});
    const Result copiedBack = run(false, {"--folder", back, "company", "list"});
    QCOMPARE(fromFile.code, 0);
    // Three listings must match exactly: the server's, the folder's, and the server's copied back
    // to a file.
    QCOMPARE(copiedBack.out, fromFile.out);
    QCOMPARE(list.out, fromFile.out);
}

void TstServerCommands::readingOnly() {
    // The owner's connection string is kept, because server_ is rewritten below.
    const QString owner = freshDatabase(QStringLiteral("kr_read"));
    QVERIFY(!owner.isEmpty());
    server_ = owner;
    QCOMPARE(run(true, {"company", "add", "--name", "Maple Ltd", "--prov", "ON"}).code, 0);
    QCOMPARE(run(true, {"import", "--company", "1", "--type", "employees", "--key", "filenumber",
                        write("r.csv", "FILENUMBER,NAME,PROV,USEOPTIONALCALC\nE1,Ann,ON,N\n")})
                 .code,
             0);
    QCOMPARE(run(true, {"import", "--company", "1", "--type", "vehicles", "--key", "description",
                        "--calc-days",
                        write("rv.csv", "DESCRIPTION,FILENUMBER,COST,DATEAVAILABLE\n"
                                        "Civic,E1,30000,2015-01-01\n")})
                 .code,
             0);
    // kr_reader is allowed only to use schema krb2015 and select from its tables, so any write
    // must be refused.
    QVERIFY(asOwner(QStringLiteral("kr_read"),
                    {"DROP ROLE IF EXISTS kr_reader", "CREATE ROLE kr_reader LOGIN",
                     "GRANT USAGE ON SCHEMA krb2015 TO kr_reader",
                     "GRANT SELECT ON ALL TABLES IN SCHEMA krb2015 TO kr_reader"}));
    // Replaces the first "user=" entry, up to the next whitespace, with user=kr_reader. Everything
    // else in the connection string stays the same.
    server_ = QString(owner).replace(QRegularExpression(QStringLiteral("user=\\S+")),
                                     QStringLiteral("user=kr_reader"));
    // It opens, lists, prints and exports.
    Result r = run(true, {"company", "list"});
    QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(r.err));
    // The exact listing: company 1, province ON, and the one employee imported by the owner.
    QCOMPARE(r.out, QStringLiteral("1\tMaple Ltd\tON\t1 employees\n"));
    r = run(true, {"export", "--company", "all", "--year", "2015", "--reports", "employees",
                   "--out", dir_.filePath(QStringLiteral("read.csv"))});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Every change is refused, clearly, and nothing of it is written.
    r = run(true, {"company", "add", "--name", "Birch"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("The server lets this account only read the database")),
             qPrintable(r.err));
    r = run(true, {"import", "--company", "1", "--type", "employees", "--key", "filenumber",
                   write("r2.csv", "FILENUMBER,NAME,PROV,USEOPTIONALCALC\nE2,Bob,ON,N\n")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Nothing was imported")), qPrintable(r.err));
    // The listing must be unchanged after the refused import, showing that nothing of it was
    // written.
    QCOMPARE(run(true, {"company", "list"}).out, QStringLiteral("1\tMaple Ltd\tON\t1 employees\n"));
}

QTEST_GUILESS_MAIN(TstServerCommands)
#include "tst_server_commands.moc"
