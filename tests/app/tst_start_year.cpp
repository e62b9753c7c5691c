#include "test_env.h"
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

// Starting each year from the one before, 2015 to 2026, as an office does at every
// year end, with the program itself.
class TstStartYear : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyYearFromTheOneBefore();
    void refusals_data();
    void refusals();
    void unpublishedFigures();

private:
    using Result = ProgramRun;
    Result run(const QStringList& args);
    QString write(const QString& name, const QByteArray& text);

    QTemporaryDir dir_;
    QString folder_;
    // The server run's database (the folder's files otherwise).
    std::unique_ptr<TestServerDb> server_ = std::make_unique<TestServerDb>();
};

TstStartYear::Result TstStartYear::run(const QStringList& args) {
    return RunProgram(QStringLiteral(KR_PROGRAM),
                      QStringList{QStringLiteral("--folder"), folder_} + server_->arguments() +
                          args,
                      dir_.filePath(QStringLiteral("config")));
}

QString TstStartYear::write(const QString& name, const QByteArray& text) {
    QFile f(dir_.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text);
    return f.fileName();
}

void TstStartYear::initTestCase() {
    folder_ = dir_.filePath(QStringLiteral("office"));
    QVERIFY(QDir().mkpath(folder_));
    // One employee of an Ontario company with an owned car of $30,000, all year,
    // 20,000 km of which 5,000 personal, without the optional method.
    QCOMPARE(run({"company", "add", "--name", "Maple", "--prov", "ON", "--pay-periods", "26",
                  "--planning", "no"})
                 .code,
             0);
    QCOMPARE(
        run({"import", "--company", "1", "--type", "employees", "--key", "filenumber", "--planning",
             "no",
             write("e.csv", "FILENUMBER,NAME,PROV,USEOPTIONALCALC\nE1,\"Walker, Susan\",ON,N\n")})
            .code,
        0);
    QCOMPARE(
        run({"import", "--company", "1", "--type", "vehicles", "--key", "description",
             "--calc-days", "--planning", "no",
             write("v.csv", "DESCRIPTION,FILENUMBER,COST,DATEAVAILABLE,TOTALKMCUR,PERSONALKMCUR\n"
                            "Civic,E1,30000,2015-01-01,20000,5000\n")})
            .code,
        0);
}

void TstStartYear::everyYearFromTheOneBefore() {
    // Each year: the standby charge 2 % x 30,000 x 12 months = 7,200, reduced (employment
    // use 75 %, personal km under 1,667 a month) by 5,000 / 20,004 to 1,799.64; plus the
    // operating cost benefit 5,000 km x the year's rate per km; shown in whole dollars.
    // Months are the law's from 2016 (366 days / 30 = 12.2 -> 12 in the leap years).
    const struct {
        int year;
        const char* rate;    // general rate per personal km
        const char* benefit; // 1,799.64 + 5,000 x rate
    } years[] = {
        {2016, "0.26", "3,100"}, {2017, "0.25", "3,050"}, {2018, "0.26", "3,100"},
        {2019, "0.28", "3,200"}, {2020, "0.28", "3,200"}, {2021, "0.27", "3,150"},
        {2022, "0.29", "3,250"}, {2023, "0.33", "3,450"}, {2024, "0.33", "3,450"},
        {2025, "0.34", "3,500"}, {2026, "0.34", "3,500"},
    };
    for (const auto& y : years) {
        const QString year = QString::number(y.year);
        // The kilometres go on into the next year, as the office's copy to planning does.
        QCOMPARE(run({"copy-to-planning"}).code, 0);
        const Result started = run({"start-year", year});
        QVERIFY2(started.code == 0, qPrintable(started.err));
        // What was made: the file, or the server's schema.
        QCOMPARE(
            started.out.trimmed(),
            (ServerEngineRun() ? QStringLiteral("krb%1") : QStringLiteral("Krb%1.mdb")).arg(year));
        // Later commands work in the newest year.
        const Result rates = run({"rates"});
        QVERIFY2(rates.out.contains(QStringLiteral("standard-cur\t%1\t%2 standard per km rate")
                                        .arg(QLatin1String(y.rate), year)),
                 qPrintable(rates.out));
        const QString out = dir_.filePath(QStringLiteral("summary%1.csv").arg(year));
        const Result exported = run(
            {"export", "--company", "all", "--year", year, "--reports", "summary", "--out", out});
        QVERIFY2(exported.code == 0, qPrintable(exported.err));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(f.readAll());
        QVERIFY2(csv.startsWith(
                     QStringLiteral("\"Automobile Taxable Benefits Summary (%1)\"").arg(year)),
                 qPrintable(csv));
        QVERIFY2(csv.contains(QStringLiteral("\"Walker, Susan\",\"E1\",\"ON\",\"\",\"%1\"")
                                  .arg(QLatin1String(y.benefit))),
                 qPrintable(year + QLatin1Char('\n') + csv));
    }
    QCOMPARE(QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("Krb2026.mdb"))),
             !ServerEngineRun());
}

void TstStartYear::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no year") << QStringList{"start-year"}
                             << "start-year takes the year to start, from 2016 to 2026.";
    QTest::newRow("the first year") << QStringList{"start-year", "2015"}
                                    << "start-year takes the year to start, from 2016 to 2026.";
    QTest::newRow("past the year data") << QStringList{"start-year", "2027"}
                                        << "start-year takes the year to start, from 2016 to 2026.";
    QTest::newRow("started already")
        << QStringList{"start-year", "2016"}
        << (ServerEngineRun() ? "2016 has been started already: the server holds "
                                "krb2016."
                              : "2016 has been started already: the folder holds "
                                "Krb2016.mdb.");
    QTest::newRow("bad planning answer") << QStringList{"start-year", "2020", "--planning", "maybe"}
                                         << "--planning takes yes or no.";
}

void TstStartYear::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Result r = run(args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TstStartYear::unpublishedFigures() {
    // A folder of its own, started in 2016: a New Brunswick employee (the GST/HST
    // fraction of the standby charge was not published for 2016) and a British
    // Columbia one with a car of $60,000 (the PST bands from $55,000 were not).
    const QString kept = folder_;
    std::unique_ptr<TestServerDb> keptServer =
        std::exchange(server_, std::make_unique<TestServerDb>());
    const auto back = qScopeGuard([&] {
        folder_ = kept;
        server_ = std::move(keptServer);
    });
    folder_ = dir_.filePath(QStringLiteral("figures"));
    QVERIFY(QDir().mkpath(folder_));
    QCOMPARE(run({"company", "add", "--name", "Fundy", "--prov", "NB", "--planning", "no"}).code,
             0);
    QCOMPARE(run({"start-year", "2016"}).code, 0);
    QCOMPARE(run({"import", "--company", "1", "--type", "employees", "--key", "filenumber",
                  write("fe.csv", "FILENUMBER,NAME,PROV,USEOPTIONALCALC\nE1,Anne,NB,N\n"
                                  "B1,Ray,BC,N\n")})
                 .code,
             0);
    const QString vehicles =
        write("fv.csv", "DESCRIPTION,FILENUMBER,COST,DATEAVAILABLE,TOTALKMCUR,PERSONALKMCUR\n"
                        "Civic,E1,30000,2016-01-01,20000,5000\n"
                        "Lexus,B1,60000,2016-03-01,20000,5000\n");
    const QStringList import = {"import", "--company",   "1",           "--type",       "vehicles",
                                "--key",  "description", "--calc-days", "--calc-taxes", vehicles};
    // The command line cannot ask: it refuses, naming the figure and how to give it,
    // and changes nothing.
    Result r = run(import);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("2016 PSTPassengerBandsBC (the PST bands on passenger "
                                           "vehicles, from the price where the higher rates "
                                           "start) was not published and has not been given. "
                                           "Give it with --figure 2016:PSTPassengerBandsBC=VALUE")),
             qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("Nothing was imported.")));
    r = run(import + QStringList{"--figure", "2016:PSTPassengerBandsBC=55000:8;56000:9;70000:10"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString list = dir_.filePath(QStringLiteral("fl.csv"));
    QCOMPARE(
        run({"export", "--company", "1", "--year", "2016", "--reports", "vehicles", "--out", list})
            .code,
        0);
    QFile l(list);
    QVERIFY(l.open(QIODevice::ReadOnly));
    // 9 % of $60,000 in the user's band from $56,000; GST 5 %.
    QVERIFY(QString::fromUtf8(l.readAll())
                .contains(
                    QStringLiteral("\"Lexus\",\"\",\"No\",\"C\",\"60,000\",\"3,000\",\"5,400\"")));

    const QString gst = dir_.filePath(QStringLiteral("fg.csv"));
    const QStringList exportGst = {"export",    "--company", "1",     "--year", "2016",
                                   "--reports", "gst",       "--out", gst};
    r = run(exportGst);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("2016 StandbyNB (the fraction of the standby charge "
                                           "that is GST/HST to remit) was not published")),
             qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(gst));
    for (const char* wrong : {"2016:StandbyNB=14/11x", "2016:StandbyXQ=14/114", "StandbyNB=1/2"}) {
        r = run(exportGst + QStringList{"--figure", wrong});
        QCOMPARE(r.code, 1);
        QVERIFY(!QFileInfo::exists(gst));
    }
    r = run(exportGst + QStringList{"--figure", "2016:StandbyNB=14/114"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Kept for later runs; the report says whose figure it is.
    QVERIFY(QFile::remove(gst));
    r = run(exportGst);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile g(gst);
    QVERIFY(g.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(g.readAll());
    // Anne's car with its 13 % HST: 2 % x 33,900 x 12 x 5,000 / 20,004 = 2,034, of which
    // 14/114 = 250, and 1,300 x 10 % = 130.
    QVERIFY2(csv.contains(QStringLiteral("\"Anne\",\"NB\",\"\",\"E1\",\"2,034\",\"1,300\","
                                         "\"250\",\"130\",\"380\"")),
             qPrintable(csv));
    QVERIFY2(csv.contains(QStringLiteral("\"2016 NB: the fraction of the standby charge that is "
                                         "GST/HST to remit: 14/114, as entered by the user\"")),
             qPrintable(csv));
}

QTEST_GUILESS_MAIN(TstStartYear)
#include "tst_start_year.moc"
