// Times the reports of one large company: the taxable benefits summary's export
// with vehicles combined and its PDF against the bare selection of the same rows
// by the sqlite3 tool; every company report of both years in one printed run; the
// detailed computation of every employee; and the preview's first page against
// the pages after it (the summary with and without combined vehicles, and the
// detailed computation). Each step's peak memory is its own.
//   bench_reports [--scale N] [--previews] [--cold] [FOLDER]   (a new folder in /tmp
//   when none is given)
#include "bench_support.h"
#include "core_state.h"
#include "km_rates.h"
#include "open_database.h"
#include "preview_window.h"
#include "print_target.h"
#include "program_state.h"
#include "report_run.h"
#include "summary_report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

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
    double build = 0, selectSeconds = 0, exportSeconds = 0, pdfSeconds = 0, allSeconds = 0,
           detailSeconds = 0;
    long exportKb = 0, pdfKb = 0, allKb = 0, detailKb = 0;
    // The preview's first page and the pages after it, by the report previewed.
    struct Preview {
        const char* what;
        double first = 0, page = 0, longest = 0;
        int pages = 0;
    };
    QVector<Preview> previews;
};

// A report in the preview, paged through by a user who presses Next at once: the
// time to the first page on screen, and the mean time of the pages after it.
void MeasurePreview(Database& db, const Row& company, RunOptions o, Figures::Preview* f) {
    constexpr int kPages = 30;
    QElapsedTimer timer;
    QVector<qint64> shownAt;
    QPointer<Preview> preview;
    // The program's client area, there before the report starts.
    QMdiArea clientArea;
    clientArea.resize(1120, 800);
    clientArea.show();
    PreviewTarget target([&] {
        preview = new Preview;
        clientArea.addSubWindow(preview)->resize(900, 700);
        QObject::connect(preview, &Preview::markerChanged, [&] {
            if (!preview || !preview->isPaused()) return;
            shownAt << timer.nsecsElapsed();
            // The user presses the button once the page is on screen.
            QTimer::singleShot(0, preview, [&] {
                if (!preview) return;
                if (shownAt.size() < kPages) {
                    preview->NextPage();
                } else {
                    preview->StopPreview();
                    preview->close();
                }
            });
        });
        return preview.data();
    });
    o.previewMode = true;
    ReportContext ctx;
    ctx.target = &target;
    ctx.company = company;
    // As the report window does: Close stops the report after its page.
    ctx.cancelled = [] { return Core().status().cancelMarker == QLatin1String("X"); };
    timer.start();
    RunReports(db, ctx, o, 1, -9999);
    delete preview.data();
    Core().status().cancelMarker.clear();
    Core().CancelPrint = false;
    if (shownAt.size() < 2) return;
    f->pages = static_cast<int>(shownAt.size());
    f->first = shownAt.first() / 1e9;
    // A page is the median wait for the next one; the longest wait is told apart (a
    // combined summary counts its company once its first page is up).
    QVector<qint64> waits;
    for (qsizetype i = 1; i < shownAt.size(); ++i)
        waits << shownAt[i] - shownAt[i - 1];
    std::sort(waits.begin(), waits.end());
    f->page = waits[waits.size() / 2] / 1e9;
    f->longest = waits.last() / 1e9;
}

// Builds the company in the open database and times the export and the PDF.
Figures Measure(ProgramState& state, const QString& folder, const QString& tag, int scale,
                bool previewsOnly, bool prepare) {
    const int employees = 10000 * scale, vehicles = 20000 * scale;
    Figures f;
    QElapsedTimer timer;
    timer.start();
    Build(state.Db, employees, vehicles);
    f.build = timer.elapsed() / 1000.0;
    std::printf("%s: built %d employees and %d vehicles in %.2f s\n", qPrintable(tag), employees,
                vehicles, f.build);

    const Row company = state.Db.select(QStringLiteral("SELECT * FROM Company")).first();
    if (!previewsOnly) {
        timer.restart();
        {
            ReportChoices c;
            c.combined = true;
            const Selection s = SelectRecords(state.Db, c, 1, -9999);
            f.selectSeconds = timer.elapsed() / 1000.0;
            std::printf("%s: selection of %d rows in %.3f s\n", qPrintable(tag),
                        static_cast<int>(s.rows.size()), f.selectSeconds);
        }

        RunOptions o;
        o.exportMode = true;
        o.reports[RunOptions::Summary] = true;
        o.choices.combined = true;
        o.exportPath = folder + QStringLiteral("/summary-") + tag + QStringLiteral(".csv");
        QFile::remove(o.exportPath);
        ReportContext ctx;
        ctx.company = company;
        ctx.exportPath = o.exportPath;
        ResetPeak();
        timer.restart();
        RunReports(state.Db, ctx, o, 1, -9999);
        f.exportSeconds = timer.elapsed() / 1000.0;

        f.exportKb = PeakSinceResetKb();

        ResetPeak();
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
        f.pdfKb = PeakSinceResetKb();

        // A whole run printed to a PDF file: its time, pages and peak memory.
        const auto printed = [&](const char* name, const RunOptions& o, double* seconds, long* kb) {
            ResetPeak();
            timer.restart();
            PrinterTarget pdf(QString(), folder + QLatin1Char('/') + QLatin1String(name) +
                                             QLatin1Char('-') + tag + QStringLiteral(".pdf"));
            ReportContext p;
            p.target = &pdf;
            p.company = company;
            RunReports(state.Db, p, o, 1, -9999);
            *seconds = timer.elapsed() / 1000.0;
            *kb = PeakSinceResetKb();
            std::printf("%s: %s, %d pages\n", qPrintable(tag), name, pdf.pagesPrinted());
        };
        RunOptions all; // every company report, both years
        all.reports.fill(true);
        all.currentYear = all.planningYear = true;
        all.choices.combined = true;
        printed("company", all, &f.allSeconds, &f.allKb);
        RunOptions detail; // the detailed computation of everyone, federal, the current year
        detail.kind = ReportKind::DetailedComputation;
        detail.choices.combined = true;
        printed("detail", detail, &f.detailSeconds, &f.detailKb);
    }

    RunOptions summary;
    summary.reports[RunOptions::Summary] = true;
    RunOptions combinedSummary = summary;
    combinedSummary.choices.combined = true;
    RunOptions detailPreview;
    detailPreview.kind = ReportKind::DetailedComputation;
    // The first preview of a run also loads what every preview uses (the window's
    // parts, the fonts of its page): it is told apart from the others.
    f.previews = {{prepare ? "summary (the run's first preview, fonts loaded)"
                           : "summary (the run's first preview, nothing loaded before)"},
                  {"summary"},
                  {"summary, vehicles combined"},
                  {"detailed computation"}};
    // The program loads the report fonts a moment after it starts (unless told not
    // to, the run's first preview has them).
    if (prepare) Preview::PrepareDrawing();
    MeasurePreview(state.Db, company, summary, &f.previews[0]);
    // The others are the median of a few previews each.
    const auto median = [&](const RunOptions& o, Figures::Preview* out) {
        QVector<Figures::Preview> runs(5, *out);
        for (Figures::Preview& r : runs)
            MeasurePreview(state.Db, company, o, &r);
        std::sort(runs.begin(), runs.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        *out = runs[runs.size() / 2];
    };
    median(summary, &f.previews[1]);
    median(combinedSummary, &f.previews[2]);
    median(detailPreview, &f.previews[3]);
    state.closeDatabase();
    return f;
}
void PrintPreviews(const Figures& f) {
    for (const Figures::Preview& p : f.previews)
        if (p.pages > 1)
            std::printf("preview of the %s: first page %.4f s, next %d pages %.4f s each "
                        "(median; longest %.4f s), first / one page %.1f x\n",
                        p.what, p.first, p.pages - 1, p.page, p.longest, p.first / p.page);
}
} // namespace

// bench_reports [--scale N] [--previews] [--cold] [FOLDER]: N times 10,000 employees
// and 20,000 vehicles (1 unless given); --previews measures the previews alone;
// --cold leaves the report fonts for the first preview to load. With KR_BENCH_PG set to
// an empty PostgreSQL database's address, the same run on the server follows, and the ratios of the
// two.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    QString folder = tmp.path();
    int scale = 1;
    bool previewsOnly = false, prepare = true;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--scale") && i + 1 < argc)
            scale = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (a == QLatin1String("--previews"))
            previewsOnly = true;
        else if (a == QLatin1String("--cold"))
            prepare = false;
        else
            folder = a;
    }
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/Krb2015.mdb"));

    ProgramState state;
    Core().ProgramFolder = folder;
    SetKmRates(0.27f, 0.24f);
    OpenDatabase();
    const Figures file =
        Measure(state, folder, QStringLiteral("file"), scale, previewsOnly, prepare);
    if (previewsOnly) {
        PrintPreviews(file);
        return 0;
    }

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

    std::printf("summary export, vehicles combined: %.3f s, peak %.0f MB\n", file.exportSeconds,
                file.exportKb / 1024.0);
    std::printf("summary PDF:                       %.3f s, peak %.0f MB\n", file.pdfSeconds,
                file.pdfKb / 1024.0);
    std::printf("every company report, both years:  %.3f s, peak %.0f MB\n", file.allSeconds,
                file.allKb / 1024.0);
    std::printf("detailed computation, everyone:    %.3f s, peak %.0f MB\n", file.detailSeconds,
                file.detailKb / 1024.0);
    std::printf("bare selection (sqlite3 tool):     %.3f s\n", bareSeconds);
    std::printf("export / bare selection:           %.1f x\n", file.exportSeconds / bareSeconds);
    PrintPreviews(file);
    const QString server = qEnvironmentVariable("KR_BENCH_PG");
    if (!server.isEmpty()) {
        if (!OpenEmptyServer(state, server)) return 1;
        const Figures pg = Measure(state, folder, QStringLiteral("server"), scale, false, true);
        std::printf("server summary export:             %.3f s (%.2f x the file's)\n",
                    pg.exportSeconds, pg.exportSeconds / file.exportSeconds);
        std::printf("server summary PDF:                %.3f s (%.2f x the file's)\n",
                    pg.pdfSeconds, pg.pdfSeconds / file.pdfSeconds);
        std::printf("server every company report:       %.3f s (%.2f x the file's)\n",
                    pg.allSeconds, pg.allSeconds / file.allSeconds);
        std::printf("server build:                      %.3f s (%.2f x the file's)\n", pg.build,
                    pg.build / file.build);
    }
    std::printf("peak memory:                       %.1f MB\n", PeakKb() / 1024.0);
    return 0;
}
