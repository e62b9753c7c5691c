#include "currency.h"
#include "database.h"
#include "table_setup.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Result {
    int code;
    QString out, err;
};

// The program run as an accountant would run it, with settings of its own.
class Cli {
public:
    Cli() { QVERIFY(dir.isValid()); }
    Result run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KR_PROGRAM), QStringList{QStringLiteral("--folder"), dir.path()} + args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Employees and vehicles are added with the data layer, as the windows would.
    void exec(const QString& sql, const QVariantList& params = {}) {
        Database db;
        db.open(path(QStringLiteral("Krb2015.mdb")));
        db.execute(sql, params);
    }
    QTemporaryDir dir;
};

QByteArray Read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Last year's file, made as last year's program would have left it: one vehicle
// with figures for last year (2014) and its planning year (2015).
void MakeLastYear(const QString& path) {
    Database::Create(path);
    Database db;
    db.open(path, Database::Mode::Exclusive);
    TblSetupAll(db);
    db.execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name1, Prov) VALUES (1, 'Lakeshore Motors', 'ON')"));
    db.execute(QStringLiteral("INSERT INTO Employee (EmployeeNumber, CompanyNumber, Name, Prov) VALUES (1, 1, 'Adams, Amy', 'ON')"));
    db.execute(QStringLiteral("INSERT INTO Vehicle (VehicleNumber, CompanyNumber, EmployeeNumber, CostType, Cost, DateAvailable, "
                              "DateReturned, TotalKmCur, TotalKmPlan) VALUES (1, 1, 1, 'C', 300000000, '2013-01-01', "
                              "'0100-01-01', 25000, 24000)"));
}

QVariant Field(const QString& path, const QString& sql) {
    Database db;
    db.open(path);
    return db.scalar(sql);
}

// The names and contents of the files in a folder.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) out.insert(name, Read(dir.filePath(name)));
    return out;
}
} // namespace

class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void companyAddAndList();
    void refusals_data();
    void refusals();
    void exportAndPrint();
    void printQueue();
    void rollForward_data();
    void rollForward();
    void rollForwardRefused();
    void copyToPlanning_data();
    void copyToPlanning();
};

void TstCommandLine::companyAddAndList() {
    Cli cli;
    Result r = cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"),
                        QStringLiteral("Société Québécoise Ltée"), QStringLiteral("--prov"), QStringLiteral("qc"),
                        QStringLiteral("--ave-cost-cur"), QStringLiteral("31250.50"), QStringLiteral("--language"),
                        QStringLiteral("F"), QStringLiteral("--dealership")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("Company 1 added: Société Québécoise Ltée"));
    QCOMPARE(r.err, QString());
    r = cli.run({QStringLiteral("company"), QStringLiteral("list")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("1\tSociété Québécoise Ltée\tQC\t0 employees\n"));
    Database db;
    db.open(cli.path(QStringLiteral("Krb2015.mdb")));
    const Row row = db.select(QStringLiteral("SELECT * FROM Company")).first();
    QCOMPARE(row.value(QStringLiteral("AveCostCurr")).value<Currency>(), *Currency::parseDecimal(QStringLiteral("31250.5")));
    QCOMPARE(row.value(QStringLiteral("Dealership")), QVariant(true));
    QCOMPARE(row.value(QStringLiteral("Language")).toString(), QStringLiteral("F"));
}

void TstCommandLine::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 1 << "Unknown command";
    QTest::newRow("no name") << QStringList{"company", "add"} << 1 << "company add needs --name.";
    QTest::newRow("bad province") << QStringList{"company", "add", "--name", "X", "--prov", "ZZ"} << 1
                                  << "'ZZ' is not a province code.";
    QTest::newRow("bad amount") << QStringList{"company", "add", "--name", "X", "--ave-cost-cur", "lots"} << 1
                                << "--ave-cost-cur takes an amount";
    QTest::newRow("bad year") << QStringList{"export", "--company", "all", "--year", "2017", "--reports", "summary", "--out", "x.csv"}
                              << 1 << "--year takes 2015 or 2016.";
    QTest::newRow("no such company") << QStringList{"export", "--company", "Nobody", "--year", "2015", "--reports", "summary", "--out", "x.csv"}
                                     << 1 << "No company 'Nobody'.";
    QTest::newRow("pdf or printer") << QStringList{"print", "--company", "all", "--report", "summary", "--year", "2015"}
                                    << 1 << "print needs either --pdf FILE or --printer NAME.";
    QTest::newRow("no last year's file") << QStringList{"rollforward", "--from", "nowhere", "--planning", "yes"} << 1
                                         << "The selected folder does not contain a 2014 Korimbo Ruva database file.";
    QTest::newRow("planning yes or no") << QStringList{"rollforward", "--from", ".", "--planning", "maybe"} << 1
                                        << "--planning takes yes or no.";
}

void TstCommandLine::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    Cli cli;
    const Result r = cli.run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(cli.path(QStringLiteral("x.csv"))));
}

void TstCommandLine::exportAndPrint() {
    Cli cli;
    QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Lakeshore Motors"),
                      QStringLiteral("--prov"), QStringLiteral("ON")})
                 .code,
             0);
    cli.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, Department) VALUES "
                            "(1, 'Adams, Amy', 'E1', 'ON', 'SALES'), (1, 'Bouchard, Luc', 'E2', 'QC', 'ADMIN')"));
    cli.exec(QStringLiteral("INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, CostType, Cost, GST, PST, "
                            "DateAvailable, DateReturned, DaysAvailableCur, TotalKmCur, PersonalKmCur) VALUES "
                            "(1, 1, 'Camry', 'C', 300000000, 15000000, 24000000, '2015-01-01', '0100-01-01', 365, 20000, 5000), "
                            "(1, 2, 'Civic', 'C', 300000000, 15000000, 24000000, '2015-01-01', '0100-01-01', 365, 20000, 5000)"));
    const QString csv = cli.path(QStringLiteral("summary.csv"));
    QFile::remove(csv);
    Result r = cli.run({QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("Lakeshore Motors"),
                        QStringLiteral("--year"), QStringLiteral("2015"), QStringLiteral("--reports"), QStringLiteral("summary"),
                        QStringLiteral("--out"), csv});
    QCOMPARE(r.code, 0);
    QCOMPARE(Read(csv),
             QByteArray("\"Automobile Taxable Benefits Summary (2015)\"\r\n"
                        "\"Company:  Lakeshore Motors\"\r\n"
                        "\"Employee Name\",\"File No.\",\"Prov\",\"Dept.\",\"Federal Benefit\",\"Quebec Benefit\"\r\n"
                        "\"Adams, Amy\",\"E1\",\"ON\",\"SALES\",\"3,384\",\"0\"\r\n"
                        "\"Bouchard, Luc\",\"E2\",\"QC\",\"ADMIN\",\"3,384\",\"3,384\"\r\n"
                        "\"COMPANY TOTALS:\",\"\",\"\",\"\",\"6,768\",\"3,384\"\r\n"
                        "\"\"\r\n"));
    // Written afresh each time, unless asked to append.
    QCOMPARE(cli.run({QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--year"),
                      QStringLiteral("2015"), QStringLiteral("--reports"), QStringLiteral("summary"), QStringLiteral("--out"), csv})
                 .code,
             0);
    const qint64 once = Read(csv).size();
    cli.run({QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--year"),
             QStringLiteral("2015"), QStringLiteral("--reports"), QStringLiteral("summary"), QStringLiteral("--out"), csv,
             QStringLiteral("--append")});
    QCOMPARE(Read(csv).size(), once * 2);
    // Several reports in one run go into one file in the run's fixed order,
    // whatever order they were named in.
    r = cli.run({QStringLiteral("export"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--year"),
                 QStringLiteral("2015"), QStringLiteral("--reports"),
                 QStringLiteral("vehicles,gst,summary,payperiod,qst,list,employees"), QStringLiteral("--out"), csv});
    QCOMPARE(r.code, 0);
    QStringList titles;
    for (const QByteArray& line : Read(csv).split('\n'))
        if (line.endsWith("(2015)\"\r")) titles << QString::fromUtf8(line.mid(1, line.indexOf(" (2015)") - 1));
    QCOMPARE(titles, QStringList({"Automobile Taxable Benefits Summary", "Employee and Vehicle List",
                                  "Automobile Taxable Benefits Per Pay Period",
                                  "Net Remittable GST/HST Re. Automobile Taxable Benefits",
                                  "Net Remittable QST Re. Automobile Taxable Benefits", "Employee List", "Vehicle List"}));

    const QString pdf = cli.path(QStringLiteral("summary.pdf"));
    r = cli.run({QStringLiteral("print"), QStringLiteral("--company"), QStringLiteral("all"), QStringLiteral("--report"),
                 QStringLiteral("summary"), QStringLiteral("--year"), QStringLiteral("2015"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(r.code, 0);
    const QString page = PdfText(pdf);
    QVERIFY2(page.contains(QRegularExpression(QStringLiteral("COMPANY TOTALS:\\s+6,768\\s+3,384"))), qPrintable(page));
}

void TstCommandLine::printQueue() {
    // The test command sets up a CUPS queue named PDF whose jobs land in ~/PDF.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
    if (!lpstat.waitForFinished() || lpstat.exitCode() != 0) QSKIP("no PDF print queue on this machine");
    Cli cli;
    QVERIFY(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Queue Test")}).code == 0);
    cli.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov) VALUES (1, 'Adams, Amy', 'ON')"));
    cli.exec(QStringLiteral("INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, CostType, Cost, DateAvailable, "
                            "DateReturned, DaysAvailableCur) VALUES (1, 1, 'C', 300000000, '2015-01-01', '0100-01-01', 365)"));
    const QDir out(QDir::homePath() + QStringLiteral("/PDF"));
    const QStringList before = out.entryList({QStringLiteral("*.pdf")});
    const Result r = cli.run({QStringLiteral("print"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--report"),
                              QStringLiteral("summary"), QStringLiteral("--year"), QStringLiteral("2015"),
                              QStringLiteral("--printer"), QStringLiteral("PDF")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.contains(QStringLiteral("Report(s) sent to printer.")));
    QString job;
    for (int i = 0; i < 60 && job.isEmpty(); ++i) {
        for (const QString& f : out.entryList({QStringLiteral("*.pdf")}))
            if (!before.contains(f)) job = out.filePath(f);
        if (job.isEmpty()) QTest::qWait(500);
    }
    QVERIFY2(!job.isEmpty(), "the print job did not come out of the queue");
    QTest::qWait(500); // the file is written in one go once it appears; let it close
    const QString meta = PdfInfo(job);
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
    const QString source = cli.path(QStringLiteral("old/Krb2014.mdb"));
    MakeLastYear(source);
    const QByteArray sourceBytes = Read(source);
    const QString target = cli.path(QStringLiteral("Krb2015.mdb"));
    const QString kmCur = QStringLiteral("SELECT TotalKmCur FROM Vehicle WHERE VehicleNumber = 1");
    const QStringList args = {QStringLiteral("rollforward"), QStringLiteral("--from"), cli.path(QStringLiteral("old")),
                              QStringLiteral("--planning"), planning};

    // First year on this machine: nothing to keep.
    Result r = cli.run(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(Field(target, kmCur).toInt(), totalKmCur);
    QCOMPARE(Field(target, QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);
    QCOMPARE(Read(source), sourceBytes);

    // Again over this year's file: that one is kept, under the printed name.
    cli.exec(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Entered this year')"));
    const QByteArray before = Read(target);
    r = cli.run(args);
    QCOMPARE(r.code, 0);
    const QString backup = r.out.trimmed();
    QVERIFY2(QRegularExpression(QStringLiteral("^Krb2015-backup-\\d{8}-\\d{6}(-\\d+)?\\.mdb$")).match(backup).hasMatch(),
             qPrintable(r.out));
    QCOMPARE(Read(cli.path(backup)), before);
    QCOMPARE(Field(target, QStringLiteral("SELECT count(*) FROM Company")).toInt(), 1);
    QCOMPARE(Field(target, kmCur).toInt(), totalKmCur);
    // The work file is gone.
    const QStringList left = QDir(cli.dir.path()).entryList({QStringLiteral("*.new*")}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void TstCommandLine::rollForwardRefused() {
    Cli cli;
    QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Keep Me")}).code, 0);
    QVERIFY(QDir(cli.dir.path()).mkdir(QStringLiteral("old")));
    const auto before = Snapshot(cli.dir.path());

    // No last year's file in the folder named.
    Result r = cli.run({QStringLiteral("rollforward"), QStringLiteral("--from"), cli.path(QStringLiteral("old")),
                        QStringLiteral("--planning"), QStringLiteral("yes")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("The selected folder does not contain a 2014 Korimbo Ruva database file."));
    QCOMPARE(Snapshot(cli.dir.path()), before);

    // This year's file open in another program.
    MakeLastYear(cli.path(QStringLiteral("old/Krb2014.mdb")));
    const auto withSource = Snapshot(cli.dir.path());
    {
        Database other;
        other.open(cli.path(QStringLiteral("Krb2015.mdb")));
        r = cli.run({QStringLiteral("rollforward"), QStringLiteral("--from"), cli.path(QStringLiteral("old")),
                     QStringLiteral("--planning"), QStringLiteral("yes")});
    }
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("open in another program")), qPrintable(r.err));
    QCOMPARE(Snapshot(cli.dir.path()), withSource);
}

void TstCommandLine::copyToPlanning_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<qint64>("sbcReimbPlan"); // ten-thousandths
    QTest::newRow("kilometres only") << QStringList{} << qint64(0);
    QTest::newRow("with reimbursements") << QStringList{"--reimbursements"} << qint64(1500000);
}

void TstCommandLine::copyToPlanning() {
    QFETCH(QStringList, flags);
    QFETCH(qint64, sbcReimbPlan);
    Cli cli;
    QCOMPARE(cli.run({QStringLiteral("company"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Lakeshore Motors")}).code, 0);
    cli.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov) VALUES (1, 'Adams, Amy', 'ON')"));
    cli.exec(QStringLiteral("INSERT INTO Vehicle (VehicleNumber, CompanyNumber, EmployeeNumber, CostType, Cost, DateAvailable, "
                            "DateReturned, TotalKmCur, PersonalKmCur, SBCReimbCur) VALUES "
                            "(1, 1, 1, 'C', 300000000, '2015-01-01', '0100-01-01', 20000, 5000, 1500000), "
                            "(2, 1, 1, 'C', 300000000, '2015-01-01', '2015-12-31', 30000, 6000, 1500000)"));
    const Result r = cli.run(QStringList{QStringLiteral("copy-to-planning")} + flags);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Done: 1 vehicles updated.\n"));
    Database db;
    db.open(cli.path(QStringLiteral("Krb2015.mdb")));
    const QVector<Row> rows = db.select(
        QStringLiteral("SELECT TotalKmPlan, PersonalKmPlan, SBCReimbPlan FROM Vehicle ORDER BY VehicleNumber"), {}, false);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].at(0).toInt(), 20000);
    QCOMPARE(rows[0].at(1).toInt(), 5000);
    QCOMPARE(rows[0].at(2).toLongLong(), sbcReimbPlan);
    QCOMPARE(rows[1].at(0).toInt(), 0); // returned before the end of the year
}

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_command_line.moc"
