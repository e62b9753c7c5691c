#include "command_line.h"
#include "core_state.h"
#include "database.h"
#include "editor_factory.h"
#include "failure.h"
#include "gui_prompts.h"
#include "import_window.h"
#include "main_window.h"
#include "open_database.h"
#include "preview_window.h"
#include "program_state.h"
#include "program_year.h"
#include "repair_window.h"
#include "report_window.h"
#include "server_dialog.h"
#include "settings_store.h"
#include "startup.h"
#include "version.h"
#include "yearend_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {
// Where the databases are kept without --folder: beside the program in its build
// folder; once installed (its rate files in ../share/korimbo-ruva), in the user's
// own data folder, never beside the program.
QString DefaultProgramFolder() {
    const QString bin = QCoreApplication::applicationDirPath();
    if (!QFileInfo::exists(bin + QStringLiteral("/../share/korimbo-ruva/PROV2015.ini"))) return bin;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

// KR_QUIT_WHEN_IDLE (the start-up benchmark, bench/bench_startup.cpp): once the main
// window is on the screen and the event queue is empty, the program says "idle" on
// its standard output and ends, without the shut-down's questions or settings.
class QuitWhenIdle : public QObject {
public:
    explicit QuitWhenIdle(QWidget* main) : QObject(main) {
        // The window's widgets have painted once its first expose has been handled.
        main->windowHandle()->installEventFilter(this);
        auto* idle = new QTimer(this);
        idle->setInterval(0);
        connect(idle, &QTimer::timeout, this, [this] {
            if (!exposed_) return;
            std::printf("idle\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        idle->start();
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose) exposed_ = true;
        return false;
    }

private:
    bool exposed_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QString folder;
    bool folderGiven = false;
    QString server; // a PostgreSQL server instead of the folder's files
    QString year;   // before the command: the taxation year to work in
    QStringList rest;
    bool commandSeen = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--folder") && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]), folderGiven = true;
        else if (a.startsWith(QLatin1String("--folder=")))
            folder = a.mid(9), folderGiven = true;
        else if (a == QLatin1String("--database") && i + 1 < argc)
            server = QString::fromLocal8Bit(argv[++i]);
        else if (a.startsWith(QLatin1String("--database=")))
            server = a.mid(11);
        else if (!commandSeen && a == QLatin1String("--year") && i + 1 < argc)
            year = QString::fromLocal8Bit(argv[++i]);
        else if (!commandSeen && a.startsWith(QLatin1String("--year=")))
            year = a.mid(7);
        else if (a == QLatin1String("-h"))
            rest << QStringLiteral("--help");
        else if (a == QLatin1String("--version")) {
            std::printf("korimbo-ruva %s\n", qPrintable(AppVersion()));
            return 0;
        } else {
            if (!a.startsWith(QLatin1Char('-'))) commandSeen = true;
            rest << a;
        }
    }
    const bool command = IsCommand(rest) || rest.contains(QStringLiteral("--help"));
    // --year before the command chooses nothing: a command names its year itself.
    if (command && !year.isEmpty()) {
        rest.prepend(year);
        rest.prepend(QStringLiteral("--year"));
        year.clear();
    }
    // Commands run without a screen; pages are still laid out with real fonts.
    if (command) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The toolkit's own notices are not the command's output.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korimbo-ruva"));
    // The menu entry the installed program's windows belong to.
    QGuiApplication::setDesktopFileName(QStringLiteral("ca.korimboruva.KorimboRuva"));

    ProgramState state;
    if (!command) Core().setPrompts(std::make_shared<GuiPrompts>());
    if (folder.isEmpty()) folder = DefaultProgramFolder();
    if (!QFileInfo(folder).isDir()) {
        Core().prompts().message({QStringLiteral("The program folder '%1' does not exist.")
                                      .arg(QDir::toNativeSeparators(folder)),
                                  QStringLiteral("Korimbo Ruva"), Buttons::Ok, Icon::Critical, 0});
        return 1;
    }
    Core().ProgramFolder = QFileInfo(folder).absoluteFilePath();
    // The windows work from the server the user chose last, unless told otherwise.
    if (!command && server.isEmpty() && !folderGiven)
        server = Core().settings().read(QStringLiteral("Korimbo Ruva"), QStringLiteral("Server"),
                                        QStringLiteral("Address"));
    int newest = kFirstYear;
    if (!server.isEmpty()) {
        QString error;
        const ServerTarget target = ServerTarget::Parse(server, &error);
        if (!target.valid) {
            Core().prompts().message(
                {error, QStringLiteral("Korimbo Ruva"), Buttons::Ok, Icon::Critical, 0});
            return 1;
        }
        Core().ServerAddress = server;
        // Where the server wants a password the client's files do not give, the
        // windows ask for it; it is kept for this run only.
        QVector<int> years;
        QString unreachable;
        if (!ReachServer(target, &years, &unreachable)) {
            Core().prompts().message(
                {unreachable, QStringLiteral("Korimbo Ruva"), Buttons::Ok, Icon::Critical, 0});
            return 1;
        }
        for (int y : years)
            if (y >= kFirstYear && y <= kLastYear) newest = y;
    } else {
        newest = NewestDatabaseYear(Core().ProgramFolder);
    }
    // The year asked for, else the newest year whose file the folder (or the server)
    // holds.
    bool yearRead = false;
    const int chosen = year.isEmpty() ? newest : year.toInt(&yearRead);
    if ((!year.isEmpty() && !yearRead) || !SetCurrentYear(chosen)) {
        Core().prompts().message({QStringLiteral("--year takes a year from %1 to %2, not '%3'.")
                                      .arg(kFirstYear)
                                      .arg(kLastYear)
                                      .arg(year),
                                  QStringLiteral("Korimbo Ruva"), Buttons::Ok, Icon::Critical, 0});
        return 1;
    }
    if (command) return RunCommand(rest);

    UseDesktopConventions();
    Program program;
    program.setEditorFactory(CreateEditor);
    const int rc = program.Start();
    if (rc >= 0) return rc;
    RegisterReportCommands(program.mainWindow());
    // A moment after start the report fonts are loaded, so that the first preview
    // shows its page as soon as any later one.
    QTimer::singleShot(1500, program.mainWindow(), [] { Preview::PrepareDrawing(); });
    RegisterYearEndCommands(program.mainWindow());
    RegisterImportCommands(program.mainWindow());
    RegisterRepairCommands(program.mainWindow());
    RegisterServerCommands(program.mainWindow());
    if (qEnvironmentVariableIsSet("KR_QUIT_WHEN_IDLE")) new QuitWhenIdle(program.mainWindow());
    return app.exec();
}
