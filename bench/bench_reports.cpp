// Times the taxable benefits summary on a large company: the export with vehicles
// combined, the PDF, and the bare selection of the same rows by the sqlite3 tool.
//   bench_reports [FOLDER]   (a new folder is made in /tmp when none is given)
#include "bench_support.h"
#include "core_state.h"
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

#include <algorithm>
#include <cstdio>

namespace {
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

struct Figures {
    double build = 0, exportSeconds = 0, pdfSeconds = 0;
};

// Builds the company in the open database and times the export and the PDF.
Figures Measure(ProgramState& state, const QString& folder, const QString& tag, int scale) {
    const int employees = 10000 * scale, vehicles = 20000 * scale;
    Figures f;
    QElapsedTimer timer;
    timer.start();
    Build(state.Db, employees, vehicles);
    f.build = timer.elapsed() / 1000.0;
    std::printf("%s: built %d employees and %d vehicles in %.2f s\n", qPrintable(tag), employees,
                vehicles, f.build);

    const Row company = state.Db.select(QStringLiteral("SELECT * FROM Company")).first();
    RunOptions o;
    o.exportMode = true;
    o.reports[RunOptions::Summary] = true;
    o.choices.combined = true;
    o.exportPath = folder + QStringLiteral("/summary-") + tag + QStringLiteral(".csv");
    QFile::remove(o.exportPath);
    ReportContext ctx;
    ctx.company = company;
    ctx.exportPath = o.exportPath;
    timer.restart();
    RunReports(state.Db, ctx, o, 1, -9999);
    f.exportSeconds = timer.elapsed() / 1000.0;

    timer.restart();
    {
        ReportChoices c;
        c.combined = true;
        const Selection s = SelectRecords(state.Db, c, 1, -9999);
        PrinterTarget pdf(QString(),
                          folder + QStringLiteral("/summary-") + tag + QStringLiteral(".pdf"));
        ReportContext p;
        p.target = &pdf;
        p.company = company;
        PrintTBSummaryReport(p, s, true);
        pdf.EndDoc();
        std::printf("%s: summary PDF of %d pages\n", qPrintable(tag), pdf.pagesPrinted());
    }
    f.pdfSeconds = timer.elapsed() / 1000.0;
    state.closeDatabase();
    return f;
}
} // namespace

// bench_reports [--scale N] [FOLDER]: N times 10,000 employees and 20,000 vehicles
// (1 unless given). With KR_BENCH_PG set to an empty PostgreSQL database's address,
// the same run on the server follows, and the ratios of the two.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    QString folder = tmp.path();
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--scale") && i + 1 < argc)
            scale = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            folder = a;
    }
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/Krb2015.mdb"));

    ProgramState state;
    Core().ProgramFolder = folder;
    SetKmRates(0.27f, 0.24f);
    OpenDatabase();
    const Figures file = Measure(state, folder, QStringLiteral("file"), scale);

    QElapsedTimer timer;
    timer.start();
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

    std::printf("summary export, vehicles combined: %.3f s\n", file.exportSeconds);
    std::printf("summary PDF:                       %.3f s\n", file.pdfSeconds);
    std::printf("bare selection (sqlite3 tool):     %.3f s\n", bareSeconds);
    std::printf("export / bare selection:           %.1f x\n", file.exportSeconds / bareSeconds);

    const QString server = qEnvironmentVariable("KR_BENCH_PG");
    if (!server.isEmpty()) {
        if (!OpenEmptyServer(state, server)) return 1;
        const Figures pg = Measure(state, folder, QStringLiteral("server"), scale);
        std::printf("server summary export:             %.3f s (%.2f x the file's)\n",
                    pg.exportSeconds, pg.exportSeconds / file.exportSeconds);
        std::printf("server summary PDF:                %.3f s (%.2f x the file's)\n",
                    pg.pdfSeconds, pg.pdfSeconds / file.pdfSeconds);
        std::printf("server build:                      %.3f s (%.2f x the file's)\n", pg.build,
                    pg.build / file.build);
    }
    std::printf("peak memory:                       %.1f MB\n", PeakKb() / 1024.0);
    return 0;
}
