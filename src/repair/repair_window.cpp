/*
 * Runs the File, Database Repair window, of which at most one exists at a time. Start raises the
 * open window, or closes the record windows and creates a new one. The constructor builds the
 * labels and buttons, then Form_Load sets the texts for the language, the size and the position. A
 * Start click closes the program's connection, runs the repair steps and lists each step as it
 * begins, then closes the window. Closing always goes through done, which refuses while a run is
 * under way and otherwise reopens the file once through Form_Unload.
 */
#include "repair_window.h"

#include "button_row.h"
#include "core_state.h"
#include "error_reporter.h"
#include "open_database.h"
#include "program_state.h"
#include "progress.h"
#include "prompts.h"
#include "shell.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// QPointer turns null when the window, deleted on close, is destroyed, so Instance returns null
// afterwards and Start builds a fresh window.
QPointer<Repair> g_repair;

// The record windows closed; false (after saying so) when one of them stays open.
bool CloseRecordWindows() {
    // The qualified call reaches the global function with the message in both languages; this
    // wrapper only fixes that message.
    return ::CloseRecordWindows(
        Tr(QStringLiteral("Please close Korimbo Ruva windows before running Database Repair."),
           QStringLiteral("Svp fermer les fenêtres avant de continuer.")));
}

} // namespace

Repair::Repair(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Repair"));
    // A fixed dialog of its own, without minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // With deletion on close, every run of the menu command after a close gets a new window and
    // fresh flags.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    lblIntegrity = new QLabel(this);
    lblIntegrity->setObjectName(QStringLiteral("lblIntegrity"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    lblIntegrity->setFont(font);
    lblIntegrity->setWordWrap(true);

    lblDoneItems = new QLabel(this);
    lblDoneItems->setObjectName(QStringLiteral("lblDoneItems"));
    lblDoneItems->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QHBoxLayout* buttons = MakeButtonRow(this, cmdStart, QStringLiteral("cmdStart"), cmdClose,
                                         QStringLiteral("cmdClose"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblIntegrity);
    layout->addWidget(lblDoneItems);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(cmdStart, &QPushButton::clicked, this, &Repair::cmdStart_Click);
    // Escape rejects the dialog as Close does.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, because it sets the texts of buttons that MakeButtonRow has only just created.
    Form_Load();
}

void Repair::Form_Load() {
    try {
        // The step list stays hidden until a run starts.
        lblDoneItems->hide();
        const QString path = State().DbPath;
        if (InFrench()) {
            lblIntegrity->setText(
                QStringLiteral("Cette fonction corrige des problèmes dans une base de données."));
            cmdStart->setText(QStringLiteral("&Commencer"));
            cmdClose->setText(QStringLiteral("&Fermer"));
            setWindowTitle(path.isEmpty() ? RepairTitle() : QStringLiteral("Réparer ") + path);
        } else {
            lblIntegrity->setText(
                QStringLiteral("Database Repair attempts to correct problems in a database."));
            cmdStart->setText(QStringLiteral("S&tart"));
            cmdClose->setText(QStringLiteral("&Close"));
            setWindowTitle(path.isEmpty() ? RepairTitle()
                                          : QStringLiteral("Database Repair - ") +
                                                QDir::toNativeSeparators(path));
        }
        // Wide enough for the whole caption (it names the file) within the screen.
        {
            const QScreen* screen =
                this->screen() ? this->screen() : QGuiApplication::primaryScreen();
            QFont bold = QApplication::font();
            bold.setBold(true); // as window managers draw captions
            // For a title 500 pixels wide the caption needs 620; on a screen 1920 wide the limit
            // is 1728, so the width is 620. A short title gets the minimum of 360.
            const int caption = QFontMetrics(bold).horizontalAdvance(windowTitle()) + 120;
            const int limit = screen ? screen->availableGeometry().width() * 9 / 10 : 1000;
            // qMax keeps qBound's upper bound at or above 360 on a narrow screen, since qBound
            // needs its minimum no greater than its maximum.
            setFixedSize(qBound(360, caption, qMax(360, limit)), 220);
        }
        // 100 twips right of the main window's left edge, 2000 twips below the top of the screen.
        if (Shell* main = TheShell()) {
            const QScreen* screen = main->mainWidget()->screen() ? main->mainWidget()->screen()
                                                                 : QGuiApplication::primaryScreen();
            // If there are 15 twips per pixel, the window sits 133 pixels below the top of the
            // screen.
            const int top = (screen ? screen->geometry().top() : 0) + 2000 / TwipsPerPixelY();
            move(main->mainWidget()->frameGeometry().left() + 100 / TwipsPerPixelX(), top);
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Repair.Form_Load"));
    }
}

void Repair::RestorePointer() {
    if (!waitPointer_) return;
    QApplication::restoreOverrideCursor();
    waitPointer_ = false;
}

void Repair::cmdStart_Click() {
    // Guards against a second run starting inside the first.
    if (running_) return;
    // The record windows may have been opened again while this one waited.
    if (!CloseRecordWindows()) return;
    // Stores the company the user is on before the connection closes, so the reopened file comes
    // back to it.
    SaveCurrentCompany();

    Shell* main = TheShell();
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitPointer_ = true;
    setEnabled(false);
    if (main) main->setBusy(true);
    lblDoneItems->clear();
    lblDoneItems->show();
    // Draws the disabled window and the empty list now, since DoRepairs keeps the event loop busy
    // until it returns.
    repaint();

    DoRepairs();

    // Safe to call twice, because waitPointer_ records whether DoRepairs already restored the
    // cursor before a message box.
    RestorePointer();
    setEnabled(true);
    if (main) main->setBusy(false);
    // Must be cleared before close, or done would return early and the window would stay open.
    running_ = false;
    close();
    if (main) {
        main->mainWidget()->raise();
        main->mainWidget()->activateWindow();
    }
}

void Repair::DoRepairs() {
    try {
        ProgramState& s = State();
        // The program's own connection must be closed before the repair steps work on the file.
        s.closeDatabase();
        // With no path in the state, the default database file in the program folder is repaired.
        const QString path = s.DbPath.isEmpty() ? Core().programFile(DatabaseFileName()) : s.DbPath;
        RepairCallbacks callbacks;
        callbacks.stepStarted = [this](const QString& step) {
            // Each step goes on a new line, and the repaint shows it at once because no events are
            // processed during the run.
            lblDoneItems->setText(lblDoneItems->text() + QLatin1Char('\n') + step);
            lblDoneItems->repaint();
        };
        outcome_ = RunRepairSteps(path, callbacks);
        if (outcome_.completed) {
            RestorePointer();
            MsgBox(RepairDoneText(outcome_), Buttons::Ok, Icon::Information, RepairTitle());
            lblDoneItems->clear();
            lblDoneItems->hide();
            setWindowTitle(RepairTitle());
        } else if (outcome_.rebuilt) {
            // A later step failed, but the user must still learn where the damaged file went.
            RestorePointer();
            MsgBox(RebuildNotice(outcome_), Buttons::Ok, Icon::Information, RepairTitle());
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Repair.DoRepairs"));
    }
}

void Repair::done(int result) {
    // Escape, Close and the title-bar button are all ignored while a run is under way.
    if (running_) return;
    // Form_Unload runs only once, however often done is reached.
    if (!unloaded_) {
        unloaded_ = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void Repair::Form_Unload() {
    try {
        ProgramState& s = State();
        // Without a run the file is still open: come back to the company the
        // user is on, not to the one remembered at the last exit.
        if (s.Db.isOpen()) SaveCurrentCompany();
        // Reopens the file as start-up does, whether or not a repair ran.
        OpenDatabaseOrEnd();
        if (Shell* main = TheShell()) {
            main->ShowDatabaseState();
            main->FitActiveChild();
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Repair.Form_Unload"));
    }
    // Kept outside the try, so the busy state and the cursor are reset even when reopening throws.
    if (Shell* main = TheShell()) main->setBusy(false);
    RestorePointer();
    StatusBox(false);
}

Repair* Repair::Instance() {
    return g_repair.data();
}

Repair* Repair::Start() {
    if (Repair* open = Instance()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    // No window is created while any record window stays open.
    if (!CloseRecordWindows()) return nullptr;
    auto* w = new Repair(TheShell() ? TheShell()->mainWidget() : nullptr);
    g_repair = w;
    w->show();
    return w;
}

void RegisterRepairCommands(Shell* main) {
    if (!main) return;
    // The window Start returns is not needed by the menu command.
    main->setCommand(QStringLiteral("mnuFileDatabaseRepair"), [] { Repair::Start(); });
}
