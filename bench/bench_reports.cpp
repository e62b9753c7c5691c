// Times the taxable benefits summary on a large company: the export with vehicles
// combined, the PDF, and the bare selection of the same rows by the sqlite3 tool.
//   bench_reports [FOLDER]   (a new folder is made in /tmp when none is given)
#include "km_rates.h"
#include "open_database.h"
#include "print_target.h"
#include "program_state.h"
#include "report_run.h"
#include "summary_report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {
long PeakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void Build(Database& db, int employees, int vehicles) {
    QRandomGenerator rng(2015);
    const char* provinces[] = {"ON", "QC", "AB", "BC", "NS"};
    Database::Transaction tx(db);
    db.execute(QStringLiteral(
        "INSERT INTO Company (Name1, Prov, Language) VALUES ('Big Fleet Inc.', 'ON', 'E')"));
    for (int e = 1; e <= employees; ++e)
        db.execute(QStringLiteral(
                       "INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, Department, "
                       "UseOptionalCalc, PayPeriods) VALUES (1, ?, ?, ?, ?, ?, 26)"),
                   {QStringLiteral("Employee %1").arg(e, 5, 10, QLatin1Char('0')),
                    QStringLiteral("F%1").arg(e), QLatin1String(provinces[e % 5]),
                    QStringLiteral("D%1").arg(e % 7), e % 3 == 0});
    for (int v = 0; v < vehicles; ++v) {
        const int employee = v % employees + 1;
        // Half the employees drive two vehicles one after the other; some of them
        // mix a lease with a purchase, which cannot combine.
        const bool second = v >= employees;
        const bool leased = second && employee % 4 == 0;
        const QDate from = second ? QDate(2015, 7, 1) : QDate(2015, 1, 1);
        const QVariant to = second ? QVariant(QDate(100, 1, 1)) : QVariant(QDate(2015, 6, 30));
        db.execute(
            QStringLiteral(
                "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, Leased, "
                "CostType, "
                "Cost, GST, PST, DateAvailable, DateReturned, DaysAvailableCur, DaysAvailablePlan, "
                "TotalKmCur, PersonalKmCur) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {employee, QStringLiteral("Vehicle %1").arg(v), leased,
             leased ? QStringLiteral("M") : QStringLiteral("C"),
             qlonglong(leased ? 5000000 : 250000000 + rng.bounded(100000) * 10000),
             qlonglong(12500000), qlonglong(20000000), from, to, second ? 184 : 181,
             second ? 366 : 0, int(10000 + rng.bounded(20000)), int(rng.bounded(9000))});
    }
    tx.commit();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/Krb2015.mdb"));

    ProgramState state;
    state.ProgramFolder = folder;
    SetKmRates(0.27f, 0.24f);
    OpenDatabase();
    const int employees = 10000, vehicles = 20000;
    QElapsedTimer timer;
    timer.start();
    Build(state.Db, employees, vehicles);
    std::printf("built %d employees and %d vehicles in %.2f s\n", employees, vehicles,
                timer.elapsed() / 1000.0);

    const Row company = state.Db.select(QStringLiteral("SELECT * FROM Company")).first();
    RunOptions o;
    o.exportMode = true;
    o.reports[RunOptions::Summary] = true;
    o.choices.combined = true;
    o.exportPath = folder + QStringLiteral("/summary.csv");
    QFile::remove(o.exportPath);
    ReportContext ctx;
    ctx.company = company;
    ctx.exportPath = o.exportPath;
    timer.restart();
    RunReports(state.Db, ctx, o, 1, -9999);
    const double exportSeconds = timer.elapsed() / 1000.0;

    timer.restart();
    {
        ReportChoices c;
        c.combined = true;
        const Selection s = SelectRecords(state.Db, c, 1, -9999);
        PrinterTarget pdf(QString(), folder + QStringLiteral("/summary.pdf"));
        ReportContext p;
        p.target = &pdf;
        p.company = company;
        PrintTBSummaryReport(p, s, true);
        pdf.EndDoc();
        std::printf("summary PDF: %d pages\n", pdf.pagesPrinted());
    }
    const double pdfSeconds = timer.elapsed() / 1000.0;
    state.closeDatabase();

    timer.restart();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QStringLiteral("/dev/null"));
    sqlite.start(
        QStringLiteral("sqlite3"),
        {folder + QStringLiteral("/Krb2015.mdb"),
         QStringLiteral(
             "SELECT Employee.*, Vehicle.* FROM Employee JOIN Vehicle ON Employee.EmployeeNumber = "
             "Vehicle.EmployeeNumber WHERE Employee.CompanyNumber = 1 AND Vehicle.DaysAvailableCur "
             "> 0 "
             "ORDER BY Employee.Name, Employee.EmployeeNumber;")});
    sqlite.waitForFinished(600000);
    const double bareSeconds = timer.elapsed() / 1000.0;

    std::printf("summary export, vehicles combined: %.3f s\n", exportSeconds);
    std::printf("summary PDF:                       %.3f s\n", pdfSeconds);
    std::printf("bare selection (sqlite3 tool):     %.3f s\n", bareSeconds);
    std::printf("export / bare selection:           %.1f x\n", exportSeconds / bareSeconds);
    std::printf("peak memory:                       %.1f MB\n", PeakKb() / 1024.0);
    return 0;
}
