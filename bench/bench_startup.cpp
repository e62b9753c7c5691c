// Times the program's start-up to an idle main window on a large folder, against an
// empty Qt main window started and measured the same way.
//
//   bench_startup [--scale N] [--runs R] [--x11] [FOLDER]
//
// N times 10,000 employees in one company (10 unless given: 100,000), each with two
// vehicles; and 1,000 companies of 20 employees each. FOLDER keeps the files for the
// next run (a new folder in /tmp is used and removed when none is given). Each run is a
// child process: the program (`korimbo-ruva --folder DIR`, from this build's bin
// folder, with KR_QUIT_WHEN_IDLE set) or this binary with --empty-window. Both say
// "idle" on their standard output once their window is on the screen and nothing is
// left to do, and end; the time to that line is the figure. They run under the
// offscreen platform, or with --x11 on the X server in DISPLAY.
#include "core_state.h"
#include "open_database.h"
#include "program_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

// Notes the first expose of a window: the widgets paint as it is handled.
struct ExposeWatch : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose) seen = true;
        return false;
    }
};

// The empty window: a bare QMainWindow of the size the program opens at on its first
// start, shown, then "idle" once it is on the screen and the event queue is empty.
int EmptyWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    window.resize(qMin(1120, screen.width() * 9 / 10), qMin(800, screen.height() * 9 / 10));
    window.show();
    ExposeWatch exposed;
    window.windowHandle()->installEventFilter(&exposed);
    QTimer idle;
    idle.setInterval(0);
    QObject::connect(&idle, &QTimer::timeout, &app, [&] {
        if (!exposed.seen) return;
        std::printf("idle\n");
        std::fflush(stdout);
        app.quit();
    });
    idle.start();
    return app.exec();
}

// Names in no particular order against their numbers, some with accents, a few empty.
QString EmployeeName(int e) {
    static const char* surnames[] = {"Tremblay",  "Gagnon",    "O'Brien",  "roy",      "Côté",
                                     "Bouchard",  "MacDonald", "Lévesque", "Smith",    "Nguyen",
                                     "Pelletier", "Bélanger",  "wilson",   "D'Amours", "Singh",
                                     "Chen",      "Ångström"};
    static const char* given[] = {"Émilie",    "Luc", "Sarah",  "Jean-François", "Amy", "Raj",
                                  "Geneviève", "Pat", "Hélène", "Mark",          "Zoë", "Kim"};
    if (e % 5000 == 0) return QString();
    const quint32 h = quint32(e) * 2654435761u;
    return QString::fromUtf8(surnames[h % 17]) + QStringLiteral(", ") +
           QString::fromUtf8(given[(h >> 8) % 12]) + QLatin1Char(' ') +
           QString::number((h >> 12) % 100000);
}

// companies companies of perCompany employees each, two vehicles each, in one
// transaction, into the folder's Krb2015.mdb.
bool Build(ProgramState& state, const QString& folder, int companies, int perCompany) {
    const QString file = folder + QStringLiteral("/Krb2015.mdb");
    const int employees = companies * perCompany;
    if (QFileInfo::exists(file)) {
        // Kept from an earlier run: used again when it holds as many employees.
        Database db;
        db.open(file);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM Employee")).toInt() == employees &&
            db.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt() == companies)
            return true;
        db.close();
        QFile::remove(file);
    }
    QDir().mkpath(folder);
    Core().ProgramFolder = folder;
    OpenDatabase();
    if (!state.Db.isOpen()) return false;
    QElapsedTimer timer;
    timer.start();
    QRandomGenerator rng(2015);
    Database& db = state.Db;
    Database::Transaction tx(db);
    for (int c = 1; c <= companies; ++c)
        db.execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name1, Prov, Language) "
                                  "VALUES (?, ?, 'ON', 'E')"),
                   {c, companies == 1 ? QStringLiteral("Big Fleet Inc.")
                                      : QStringLiteral("Fleet %1 Ltd.").arg((c * 7919) % 100000)});
    const char* provinces[] = {"ON", "QC", "AB", "BC", "NS"};
    for (int e = 1; e <= employees; ++e) {
        const int company = (e - 1) / perCompany + 1;
        db.execute(QStringLiteral("INSERT INTO Employee (EmployeeNumber, CompanyNumber, Name, "
                                  "FileNumber, Prov, Department, Language, UseOptionalCalc, "
                                  "PayPeriods) VALUES (?, ?, ?, ?, ?, ?, 'E', ?, 26)"),
                   {e, company, EmployeeName(e), QStringLiteral("F%1").arg(e),
                    QLatin1String(provinces[e % 5]), QStringLiteral("D%1").arg(e % 7), e % 3 == 0});
        // A car bought for the first half of the year, then one bought or leased.
        for (int v = 0; v < 2; ++v) {
            const bool leased = v == 1 && e % 4 == 0;
            db.execute(
                QStringLiteral("INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, "
                               "Leased, CostType, Cost, GST, PST, DateAvailable, DateReturned, "
                               "DaysAvailableCur, DaysAvailablePlan, TotalKmCur, PersonalKmCur) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {company, e, QStringLiteral("Vehicle %1").arg(2 * e + v), leased,
                 leased ? QStringLiteral("M") : QStringLiteral("C"),
                 qlonglong(leased ? 5000000 : 250000000 + rng.bounded(100000) * 10000),
                 qlonglong(12500000), qlonglong(20000000), QDate(2015, v ? 7 : 1, 1),
                 v ? QVariant(QDate(100, 1, 1)) : QVariant(QDate(2015, 6, 30)), v ? 184 : 181,
                 v ? 366 : 0, int(10000 + rng.bounded(20000)), int(rng.bounded(9000))});
        }
    }
    tx.commit();
    state.closeDatabase();
    std::printf("built %d companies, %d employees and %d vehicles in %.1f s\n", companies,
                employees, 2 * employees, timer.elapsed() / 1000.0);
    return true;
}

struct Child {
    QString program;
    QStringList args;
    QProcessEnvironment env;
};

// Seconds from the start of the child to its "idle"; negative when it never said so.
double TimeToIdle(const Child& c) {
    QProcess p;
    p.setProcessEnvironment(c.env);
    QElapsedTimer timer;
    timer.start();
    p.start(c.program, c.args);
    QByteArray out;
    double seconds = -1;
    while (p.waitForReadyRead(120000)) {
        out += p.readAllStandardOutput();
        if (out.contains("idle\n")) {
            seconds = timer.nsecsElapsed() / 1e9;
            break;
        }
    }
    if (!p.waitForFinished(120000)) p.kill();
    if (seconds < 0)
        std::fprintf(stderr, "%s never became idle:\n%s\n", qPrintable(c.program),
                     p.readAllStandardError().constData());
    return seconds;
}

struct Times {
    QVector<double> runs;
    double best() const { return *std::min_element(runs.begin(), runs.end()); }
    double median() const {
        QVector<double> s = runs;
        std::sort(s.begin(), s.end());
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--empty-window") == 0) return EmptyWindow(argc, argv);

    int scale = 10, runs = 7;
    bool x11 = false;
    QString kept;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = std::max(1, atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else if (a == "--x11")
            x11 = true;
        else
            kept = QString::fromLocal8Bit(a);
    }
    if (x11 && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "--x11 needs an X server in DISPLAY.\n");
        return 2;
    }
    QTemporaryDir tmp;
    const QString root = kept.isEmpty() ? tmp.path() : QFileInfo(kept).absoluteFilePath();
    // The settings the program reads: the language chosen, so that it asks nothing.
    const QString config = root + QStringLiteral("/config"), home = root + QStringLiteral("/home");
    QDir().mkpath(config + QStringLiteral("/korimbo-ruva"));
    QDir().mkpath(home);
    {
        QFile settings(config + QStringLiteral("/korimbo-ruva/Korimbo Ruva (2015).conf"));
        if (!settings.open(QIODevice::WriteOnly)) return 1;
        settings.write("[Settings]\nLanguage=E\n");
    }
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());

    QCoreApplication app(argc, argv);
    ProgramState state;
    const QString big = root + QStringLiteral("/one-company"),
                  many = root + QStringLiteral("/many-companies"),
                  none = root + QStringLiteral("/no-companies");
    if (!Build(state, big, 1, 10000 * scale) || !Build(state, many, 1000, 20) ||
        !Build(state, none, 0, 0))
        return 1;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("KR_QUIT_WHEN_IDLE"), QStringLiteral("1"));
    if (x11)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString bin = QCoreApplication::applicationDirPath();
    const Child children[] = {
        {QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")}, env},
        {bin + QStringLiteral("/korimbo-ruva"), {QStringLiteral("--folder"), big}, env},
        {bin + QStringLiteral("/korimbo-ruva"), {QStringLiteral("--folder"), many}, env},
        {bin + QStringLiteral("/korimbo-ruva"), {QStringLiteral("--folder"), none}, env},
    };
    constexpr int kChildren = int(std::size(children));
    Times times[kChildren];
    // One run of each unmeasured first (files and fonts into the cache), then the
    // runs in turn, so that a slower moment of the machine falls on all of them.
    for (const Child& c : children)
        if (TimeToIdle(c) < 0) return 1;
    for (int r = 0; r < runs; ++r)
        for (int k = 0; k < kChildren; ++k) {
            const double s = TimeToIdle(children[k]);
            if (s < 0) return 1;
            times[k].runs << s;
        }

    const Times& empty = times[0];
    std::printf("start-up to an idle main window (%s), best / median of %d runs:\n",
                x11 ? qPrintable(QStringLiteral("X server ") + qEnvironmentVariable("DISPLAY"))
                    : "offscreen",
                runs);
    std::printf("  empty Qt main window:                        %.3f s / %.3f s\n", empty.best(),
                empty.median());
    const QString labels[] = {QString(),
                              QStringLiteral("1 company of %1 employees")
                                  .arg(QLocale(QLocale::English).toString(10000 * scale)),
                              QStringLiteral("1,000 companies, 20,000 employees"),
                              QStringLiteral("no companies")};
    for (int k = 1; k < kChildren; ++k) {
        const QString& label = labels[k];
        std::printf("  program, %-35s %.3f s / %.3f s  (%.1f x / %.1f x the empty window)\n",
                    qPrintable(label + QLatin1Char(':')), times[k].best(), times[k].median(),
                    times[k].best() / empty.best(), times[k].median() / empty.median());
    }
    return 0;
}
