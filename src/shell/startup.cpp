#include "startup.h"

#include "captions.h"
#include "conversions.h"
#include "core_state.h"
#include "error_reporter.h"
#include "gui_prompts.h"
#include "km_rates.h"
#include "main_window.h"
#include "nav_panel.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "provinces.h"
#include "record_lookup.h"
#include "roll_forward.h"
#include "settings_store.h"
#include "status_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTimer>

QString InstanceLockPath() {
    return QDir(Core().settings().folder())
        .filePath(QStringLiteral("running-%1.lock").arg(CurrentYearText()));
}

void OpenDatabaseOrEnd(Database::PageCheck check) {
    const OpenResult r = OpenDatabase(check);
    if (r.stop == OpenStop::None) return;
    MsgBox(r.message, Buttons::Ok, r.icon,
           r.title.isEmpty() ? std::optional<QString>() : std::optional<QString>(r.title));
    Core().prompts().endProgram(1);
}

std::function<void(int year)>& RestartHook() {
    static std::function<void(int)> hook;
    return hook;
}

void RestartInYear(int year) {
    if (RestartHook()) {
        RestartHook()(year);
        return;
    }
    QStringList args{QStringLiteral("--folder"), Core().ProgramFolder, QStringLiteral("--year"),
                     QString::number(year)};
    if (!Core().ServerAddress.isEmpty())
        args << QStringLiteral("--database") << Core().ServerAddress;
    QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    // Closing the main window ends this run as the user's Exit does.
    if (Shell* shell = TheShell()) shell->mainWidget()->close();
}

Program::Program() = default;

Program::~Program() {
    // The windows go before the database they show.
    main_.reset();
    status_.reset();
}

bool Program::AnotherCopyRunning() {
    QDir().mkpath(Core().settings().folder());
    instance_ = std::make_unique<QLockFile>(InstanceLockPath());
    instance_->setStaleLockTime(0); // only a lock whose process is gone is stale
    return !instance_->tryLock(0);
}

int Program::Start() {
    ProgramState& s = State();

    // 1. The application title, under which every setting is kept.
    Core().AppTitle = QLatin1String(kBuiltInTitle) + QStringLiteral(" (") + CurrentYearText() +
                      QStringLiteral(")");

    // 2-5. The interface language.
    QString language = GetSetting(QStringLiteral("Settings"), QStringLiteral("Language"));
    // A year started from an earlier one keeps the language chosen there.
    for (int year = PreviousYear(); language.isEmpty() && year >= kFirstYear; --year) {
        try {
            language = Core().settings().read(
                QStringLiteral("%1 (%2)").arg(QLatin1String(kBuiltInTitle)).arg(year),
                QStringLiteral("Settings"), QStringLiteral("Language"));
        } catch (const std::exception&) {
            // An earlier year's settings that cannot be read are not asked about.
        }
    }
    while (language.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0 &&
           language.compare(QLatin1String("E"), Qt::CaseInsensitive) != 0) {
        language =
            InputBox(QStringLiteral("Language / Langue\n(E=English, F=Français):")).toUpper();
        if (language.isEmpty()) return 0;
    }
    try {
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Language"), language);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.Main"));
    }
    Core().French = language.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
    UseToolkitLanguage(Core().French);

    try {
        // 6. The main window, at its saved place but not shown yet, in the language.
        main_ = std::make_unique<MainScrn>();
        if (factory_) main_->setEditorFactory(factory_);
        FixLanguageMain(main_.get());
        FixLanguageToolBar(main_->toolBar());
        status_ = std::make_shared<Status>();
        Core().setStatus(status_);

        // 7. One running copy per user.
        if (AnotherCopyRunning()) {
            MsgBox(Tr(QStringLiteral("Korimbo Ruva is already running"),
                      QStringLiteral("Korimbo Ruva marche déjà.")),
                   Buttons::Ok, Icon::Warning, QStringLiteral("Korimbo Ruva"));
            return 0;
        }

        // 8. Help file and the name the diagnostic switch is kept under.
        const QString suffix = CurrentYearText().right(2);
        Core().HelpFile =
            Core().programFile(QStringLiteral("Krb") + suffix + QStringLiteral("W.HLP"));
        Core().IniPath =
            Core().programFile(QStringLiteral("Krb") + suffix + QStringLiteral("W.ini"));

        // 9.
        main_->show();

        // 10-12.
        ProvSetup();
        LoadConstants();
        s.TableNames = TableNames();

        // 13. The database, the record sets and the tree.
        MainScrn* main = main_.get();
        s.rollForward = RollForward;
        s.rollForwardServer = RollForwardServerYear;
        // The file's pages are read alongside: the window is there at once.
        OpenDatabaseOrEnd(Database::PageCheck::Alongside);
        main->ShowDatabaseState();

        // 14-15. The right-hand panel and the panel's captions.
        main->FitActiveChild();
        FixLanguageCaptions(main->leftPanel());

        // 16. Companies and employees without a language take the interface's.
        if (s.Db.isOpen()) {
            try {
                FillMissingLanguages(s.Db,
                                     Core().French ? QStringLiteral("F") : QStringLiteral("E"));
            } catch (const Failure&) {
                // A damaged file refuses the change; it is let go below.
                if (!s.Db.foundDamaged()) throw;
            }
        }

        // 17. A file found damaged as it is read is let go, as at open: its windows
        // close unsaved (nothing can be written into it), and only the repair is
        // offered.
        const auto letGoIfDamaged = [main] {
            if (!State().Db.isOpen() || !State().Db.foundDamaged()) return;
            for (EditorKind kind : {EditorKind::Vehicle, EditorKind::Employee, EditorKind::Company})
                main->hideEditor(kind);
            LetGoIfDamaged();
            main->ShowCurrentCompanyName();
            main->ShowCurrentEmployeeName();
            main->ShowDatabaseState();
        };
        if (s.Db.isOpen() && !s.Db.pageCheckDone()) {
            auto* watch = new QTimer(main);
            watch->setInterval(20);
            QObject::connect(watch, &QTimer::timeout, main, [watch, letGoIfDamaged] {
                if (State().Db.isOpen() && !State().Db.pageCheckDone()) return;
                watch->deleteLater();
                letGoIfDamaged();
            });
            watch->start();
        } else {
            letGoIfDamaged();
        }
    } catch (const std::exception& e) {
        // Start-up stops where it failed; the program keeps what was done so far.
        HandleError(e, QStringLiteral("KrbW.Main"));
        if (main_ && !main_->isVisible()) main_->show();
    }
    return -1;
}
