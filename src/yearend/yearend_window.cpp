/*
 * Provides the year-end commands of the main window: a non-modal dialog that brings last year's
 * database file forward over this year's, the copy of current-year vehicle figures into the
 * planning year, starting the next year, and opening another year. The dialog keeps its chosen
 * folder in folder_, and a guarded pointer keeps track of its single open instance. Proceed checks
 * that the folder holds last year's file and asks for confirmation. It then closes the program's
 * database, replaces the file (or, with a server address set, the server year), and reopens
 * whatever database results. Each entry point catches errors and reports them through HandleError
 * under its own procedure name.
 */
#include "yearend_window.h"

#include "button_row.h"
#include "copy_to_planning.h"
#include "core_state.h"
#include "database.h"
#include "error_reporter.h"
#include "failure.h"
#include "legacy_convert.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "progress.h"
#include "prompts.h"
#include "roll_forward.h"
#include "shell.h"
#include "startup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// QPointer clears itself when the dialog is deleted, which WA_DeleteOnClose makes happen on close,
// so Instance returns null afterwards and Start builds a new window.
QPointer<RollFwd> g_rollFwd;

// The procedure name reported for any failure during Proceed, including failures raised inside
// ReplaceDatabase.
const QString kProcedure = QStringLiteral("RollFwd.cmdRollFwd_Click");

// Builds the font by family name; the size is fractional, as in the 8.25 points used for the
// label.
QFont ArialFont(double points, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

RollFwd::RollFwd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RollFwd"));
    // A fixed dialog of its own, without a task bar entry.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Deleting on close is what lets g_rollFwd drop back to null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the main window stays usable; a second request only raises this one through
    // Start.
    setModal(false);

    lblFileListBox = new QLabel(this);
    lblFileListBox->setObjectName(QStringLiteral("lblFileListBox"));
    lblFileListBox->setFont(ArialFont(8.25, true));
    lblFileListBox->setWordWrap(true);

    fraDirectory = new QGroupBox(this);
    fraDirectory->setObjectName(QStringLiteral("fraDirectory"));
    dirList = new QLineEdit(fraDirectory);
    dirList->setObjectName(QStringLiteral("dirList"));
    dirList->setReadOnly(true);
    cmdBrowse = new QPushButton(fraDirectory);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setAutoDefault(false);
    filList = new QListWidget(fraDirectory);
    filList->setObjectName(QStringLiteral("filList"));
    // The list only shows what the folder holds; the file to use is chosen by name in
    // cmdRollFwd_Click, not from this list.
    filList->setEnabled(false);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(dirList, 1);
    folderRow->addWidget(cmdBrowse);
    auto* frameLayout = new QVBoxLayout(fraDirectory);
    frameLayout->addLayout(folderRow);
    frameLayout->addWidget(filList);

    // cmdRollFwd and cmdCancel are set by this call; the connects and Form_Load below use them, so
    // it must come before both.
    QHBoxLayout* buttons = MakeButtonRow(this, cmdRollFwd, QStringLiteral("cmdRollFwd"), cmdCancel,
                                         QStringLiteral("cmdCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFileListBox);
    layout->addWidget(fraDirectory, 1);
    layout->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, &RollFwd::cmdBrowse_Click);
    connect(cmdRollFwd, &QPushButton::clicked, this, &RollFwd::cmdRollFwd_Click);
    // QDialog answers Escape with reject(); Cancel does the same.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, as it sets the texts of widgets created above.
    Form_Load();
}

// Catches and reports its own errors, so a failure here still leaves a constructed window.
void RollFwd::Form_Load() {
    try {
        if (InFrench()) {
            setWindowTitle(QStringLiteral("Avancer les données de l'année derniere"));
            lblFileListBox->setText(WithYears(
                QStringLiteral("Choisissez le répertoire de votre base de données Korimbo Ruva de "
                               "{previous} et cliquez Procéder.")));
            cmdBrowse->setText(QStringLiteral("Parcourir..."));
            cmdRollFwd->setText(QStringLiteral("Procéder"));
            cmdCancel->setText(QStringLiteral("Annuler"));
        } else {
            setWindowTitle(QStringLiteral("Bring Forward Previous Year's Data"));
            lblFileListBox->setText(
                WithYears(QStringLiteral("Select the location of your {previous} Korimbo Ruva "
                                         "database and click Proceed.")));
            cmdBrowse->setText(QStringLiteral("Browse..."));
            cmdRollFwd->setText(QStringLiteral("&Proceed"));
            cmdCancel->setText(QStringLiteral("&Cancel"));
        }
        // The dialog starts on the program's own folder; Browse can change it.
        setFolder(Core().ProgramFolder);
        // The size is fixed before centring, because the move uses width() and height(): on an
        // available area centred at (960,540), the window goes to (730,370).
        setFixedSize(460, 340);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
        EnterAsTab(this);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("RollFwd.Form_Load"));
    }
}

// cleanPath normalises the folder, so "C:/Data/../Krb/" becomes "C:/Krb". The list holds only
// files, hidden and system ones included, sorted by name without regard to case.
void RollFwd::setFolder(const QString& folder) {
    folder_ = QDir::cleanPath(folder);
    dirList->setText(QDir::toNativeSeparators(folder_));
    filList->clear();
    filList->addItems(QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                              QDir::Name | QDir::IgnoreCase));
}

void RollFwd::cmdBrowse_Click() {
    try {
        const QString chosen = Core().prompts().chooseFolder(windowTitle(), folder_);
        // An empty answer means the chooser was dismissed; the current folder is kept.
        if (!chosen.isEmpty()) setFolder(chosen);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("RollFwd.cmdBrowse_Click"));
    }
}

void RollFwd::cmdRollFwd_Click() {
    try {
        const bool french = InFrench();
        // The expected file name comes from the year logic, not from the list, so a folder with
        // other files still fails the check below.
        const QString source = QDir(folder_).filePath(PreviousYearFileName());
        if (!QFileInfo::exists(source)) {
            MsgBox(Tr(WithYears(QStringLiteral("The selected folder does not contain a {previous} "
                                               "Korimbo Ruva database file.")),
                      WithYears(
                          QStringLiteral("Le répertoire choisi ne contient pas une base de données "
                                         "Korimbo Ruva de {previous}."))),
                   Buttons::Ok, Icon::Warning);
            return;
        }
        const QString question =
            french
                ? WithYears(QStringLiteral(
                      "CECI DÉTRUIRA TOUTES LES DONNÉES QUE VOUS AVEZ SAISIES DANS LA BASE DE "
                      "DONNÉES DE {current}. ÊTES-VOUS SÛR VOUS VOULEZ-VOUS FAIRE CECI?"))
                : QStringLiteral("Selected folder: ") + QDir::toNativeSeparators(folder_) +
                      WithYears(QStringLiteral(
                          "\n\nBRINGING FORWARD {previous} KORIMBO RUVA DATA WILL DESTROY ANY DATA "
                          "YOU HAVE ENTERED IN THE {current} DATABASE. ARE YOU SURE YOU WANT TO DO "
                          "THIS?"));
        // On refusal, nothing has been closed or changed yet.
        if (!ConfirmNo(question,
                       Tr(QStringLiteral("WARNING!!"), QStringLiteral("AVERTISSEMENT!!")))) {
            MsgBox(Tr(QStringLiteral("Procedure cancelled"), QStringLiteral("Procédé décommandé")),
                   Buttons::Ok, Icon::Information);
            return;
        }

        QString backup;
        bool done = false;
        // The program's own connection is closed first, as the replacement needs the target not
        // held open elsewhere.
        State().closeDatabase();
        try {
            // Exceptions are caught here rather than by the outer handler, so the database is
            // still reopened below; done then stays false.
            done = ReplaceDatabase(source, backup);
        } catch (const std::exception& e) {
            HandleError(e, kProcedure);
        }
        if (done) {
            QString text =
                Tr(WithYears(QStringLiteral("{previous} data has been brought forward.")),
                   WithYears(QStringLiteral("Les données de {previous} ont été avancés.")));
            // backup stays empty when there was no earlier target to keep.
            if (!backup.isEmpty())
                text +=
                    QLatin1Char('\n') +
                    Tr(WithYears(QStringLiteral("The previous {current} database was kept as %1.")),
                       WithYears(
                           QStringLiteral("L'ancienne base de données de {current} est gardée "
                                          "sous %1.")))
                        .arg(QDir::toNativeSeparators(backup));
            MsgBox(text, Buttons::Ok, Icon::Information);
        }
        // Whatever happened above, the program goes on with this year's file.
        OpenDatabaseOrEnd();
        // On failure the dialog stays open, so another folder can be chosen and tried.
        if (done) close();
    } catch (const std::exception& e) {
        HandleError(e, kProcedure);
    }
}

// A non-empty server address selects the server path. target is then only the server's display
// name, used in the in-use message; on the server, backup receives the schema name kept beside the
// year.
bool RollFwd::ReplaceDatabase(const QString& source, QString& backup) {
    // On a server, the year's tables there take the file's records; the folder's
    // file is not the program's database then.
    const bool onServer = !Core().ServerAddress.isEmpty();
    const QString target = onServer ? ServerTarget::Parse(Core().ServerAddress).display()
                                    : Core().programFile(DatabaseFileName());
    const ReplaceOutcome outcome =
        onServer ? ReplaceServerYearWithBroughtForward(source, RollForwardServerYear, &backup)
                 : ReplaceWithBroughtForward(source, target, RollForward, &backup);
    // Every outcome except Done yields false.
    switch (outcome) {
    case ReplaceOutcome::Done:
        return true;
    case ReplaceOutcome::InUse:
        // Another program with the file open would lose its data under it.
        HandleError(Failure(FailureNo::InUse,
                            QStringLiteral("The database '%1' is already in use by another "
                                           "person or process.")
                                .arg(QDir::toNativeSeparators(target))),
                    kProcedure,
                    QStringLiteral("No other users may access the database during this "
                                   "operation. Have other users close the database and try "
                                   "again."));
        return false;
    // Falls through to false without a message, since the roll-forward has already told the user
    // about a failure or Cancel.
    case ReplaceOutcome::NotBroughtForward:
        break;
    }
    return false;
}

RollFwd* RollFwd::Instance() {
    return g_rollFwd.data();
}

// Reuses an open window, bringing it to the front. Otherwise it creates one, parented to the main
// widget when a shell exists and parentless before it does.
RollFwd* RollFwd::Start() {
    if (RollFwd* open = Instance()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* w = new RollFwd(TheShell() ? TheShell()->mainWidget() : nullptr);
    g_rollFwd = w;
    w->show();
    return w;
}

// Refuses to run while the vehicle or employee editors stay open. It then asks up to three
// questions, and runs the copy only when each is answered yes.
void CopyCurrentToPlanning() {
    try {
        Shell* main = TheShell();
        if (main) {
            // Each may ask to save and refuse to close.
            const bool vehicleClosed = main->closeEditor(EditorKind::Vehicle);
            const bool employeeClosed = main->closeEditor(EditorKind::Employee);
            if (!vehicleClosed || !employeeClosed) {
                MsgBox(Tr(QStringLiteral("Please close Korimbo Ruva windows before proceeding."),
                          QStringLiteral("Svp fermer les fenêtres avant de continuer.")));
                return;
            }
        }
        const bool french = InFrench();
        const bool go =
            french
                ? Confirm(WithYears(QStringLiteral(
                      "Avancer les kilomètres totaux et les kilomètres personnels pour "
                      "l 'année courante ({current}) à l'année prochaine ({planning})?\n\n")))
                : Confirm(
                      WithYears(QStringLiteral(
                          "This will copy the vehicle data for the current year ({current}) to the "
                          "planning year ({planning}) for all vehicles that are available at the "
                          "end "
                          "of {current} (i.e. the Date Returned box is blank). The total "
                          "kilometres, "
                          "personal kilometres and, optionally, the reimbursements,  will be "
                          "copied. Do you want to continue?\n\n")),
                      QStringLiteral("Copy Current Year Data to Planning Year?"));
        if (!go) return;

        bool reimbursements = false;
        // The reimbursement question is asked only when at least one vehicle has reimbursements;
        // otherwise they are not copied.
        if (CountReimbursedVehicles(State().Db) > 0)
            reimbursements =
                french ? Confirm(QStringLiteral("Avancer les remboursements aussi?"),
                                 QStringLiteral("Avancer les remboursements?"))
                       : Confirm(QStringLiteral("Do you want to copy the reimbursements also?"),
                                 QStringLiteral("Copy Reimbursements?"));
        if (!Confirm(Tr(QStringLiteral("OK to proceed?"), QStringLiteral("Continuer?")))) return;

        try {
            // Only a cancel is handled here, as a no-change outcome; other exceptions go to the
            // outer handler.
            CopyToPlanning(State().Db, reimbursements);
        } catch (const OperationCancelled&) {
            MsgBox(Tr(QStringLiteral("Copying was cancelled. Nothing was changed."),
                      QStringLiteral("La copie a été annulée. Rien n'a été changé.")),
                   Buttons::Ok, Icon::Information, CopyToPlanningTitle());
            return;
        }
        MsgBox(Tr(QStringLiteral("Done"), QStringLiteral("Complet")));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("MainScrn.mnuFileCurrentToPlanning_Click"));
    }
}

namespace {
// The record windows closed; false (after saying so) when one of them stays open.
bool RecordWindowsClosed() {
    return CloseRecordWindows(
        Tr(QStringLiteral("Please close Korimbo Ruva windows before proceeding."),
           QStringLiteral("Svp fermer les fenêtres avant de continuer.")));
}

// The years other than this one whose files the folder holds, oldest first.
QList<int> OtherYears() {
    // On a server the list comes from the server's years, limited to kFirstYear..kLastYear and
    // without the current year. Otherwise each year in that range is probed for its file in the
    // program folder, for example Krb2014.mdb.
    QList<int> years;
    if (!Core().ServerAddress.isEmpty()) {
        for (int y : Database::ServerYears(ServerTarget::Parse(Core().ServerAddress)))
            if (y != CurrentYear() && y >= kFirstYear && y <= kLastYear) years << y;
        return years;
    }
    for (int y = kFirstYear; y <= kLastYear; ++y)
        if (y != CurrentYear() &&
            QFileInfo::exists(Core().programFile(QStringLiteral("Krb%1.mdb").arg(y))))
            years << y;
    return years;
}
} // namespace

// Stops when the next year lies past kLastYear or has already been started. Otherwise, for a file,
// it builds the next year's file from this one; the server case is left to the next run.
void StartNextYear() {
    try {
        const int year = CurrentYear();
        const int next = PlanningYear();
        if (next > kLastYear) {
            MsgBox(Tr(QStringLiteral("This program has no year data after %1."),
                      QStringLiteral("Ce programme n'a pas de données après %1."))
                       .arg(year),
                   Buttons::Ok, Icon::Warning);
            return;
        }
        // For current year 2015 the target is Krb2016.mdb in the program folder; the started check
        // and the replacement both use this path.
        const QString target = Core().programFile(QStringLiteral("Krb%1.mdb").arg(next));
        const bool onServer = !Core().ServerAddress.isEmpty();
        const bool started =
            onServer
                ? Database::ServerYears(ServerTarget::Parse(Core().ServerAddress)).contains(next)
                : QFileInfo::exists(target);
        if (started) {
            MsgBox(Tr(QStringLiteral("%1 has been started already. Open it with File, Open "
                                     "Another Year."),
                      QStringLiteral("%1 est déjà commencée. Ouvrez-la avec Fichier, Ouvrir une "
                                     "autre année."))
                       .arg(next),
                   Buttons::Ok, Icon::Information);
            return;
        }
        if (!RecordWindowsClosed()) return;
        if (!Confirm(Tr(QStringLiteral("Start %2? This makes the %2 database from the %1 "
                                       "database, which stays as it is, and then opens it."),
                        QStringLiteral("Commencer %2? La base de données de %2 sera faite à "
                                       "partir de celle de %1, qui reste telle quelle, puis "
                                       "ouverte."))
                         .arg(year)
                         .arg(next),
                     Tr(QStringLiteral("Start the Next Year?"),
                        QStringLiteral("Commencer l'année suivante?"))))
            return;
        SaveCurrentCompany();
        if (onServer) {
            // The next run makes the year on the server from this one, asking the
            // bringing-forward question, as it makes a year the server lacks.
            RestartInYear(next);
            return;
        }
        State().closeDatabase();
        // Brought forward as the new year: its day counts and its question.
        SetCurrentYear(next);
        ReplaceOutcome outcome = ReplaceOutcome::NotBroughtForward;
        QString backup;
        try {
            outcome = ReplaceWithBroughtForward(Core().programFile(PreviousYearFileName()), target,
                                                RollForward, &backup);
        } catch (const std::exception& e) {
            HandleError(e, QStringLiteral("MainScrn.mnuFileStartYear_Click"));
        }
        // On success the program restarts in the new year and does not reopen the old one here.
        if (outcome == ReplaceOutcome::Done) {
            RestartInYear(next);
            return;
        }
        if (outcome == ReplaceOutcome::InUse)
            MsgBox(Tr(QStringLiteral("%1 is open in another program. Close it there and try "
                                     "again."),
                      QStringLiteral("%1 est ouverte dans un autre programme. Fermez-la et "
                                     "essayez encore."))
                       .arg(DatabaseFileName()),
                   Buttons::Ok, Icon::Warning);
        // Restores the year on every other outcome, a thrown error included, before reopening this
        // year's database.
        SetCurrentYear(year);
        OpenDatabaseOrEnd();
        // Refreshes the main window's display of the reopened database.
        if (Shell* main = TheShell()) main->ShowDatabaseState();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("MainScrn.mnuFileStartYear_Click"));
    }
}

void OpenAnotherYear() {
    try {
        // Nothing is asked when there is no other year, and the message names the folder or the
        // server, depending on which was searched.
        const QList<int> years = OtherYears();
        if (years.isEmpty()) {
            MsgBox(Core().ServerAddress.isEmpty()
                       ? Tr(QStringLiteral("The folder holds no database of another year."),
                            QStringLiteral("Le répertoire ne contient aucune base de données "
                                           "d'une autre année."))
                       : Tr(QStringLiteral("The server holds no other year."),
                            QStringLiteral("Le serveur ne contient aucune autre année.")),
                   Buttons::Ok, Icon::Information);
            return;
        }
        QStringList names;
        for (int y : years)
            names << QString::number(y);
        // The last listed year is offered as the default. The answer is trimmed, so " 2014 " is
        // accepted, while "2014.0" fails the text match below.
        const QString answer =
            InputBox(
                Tr(QStringLiteral("Year to open (%1):"), QStringLiteral("Année à ouvrir (%1) :"))
                    .arg(names.join(QStringLiteral(", "))),
                Tr(QStringLiteral("Open Another Year"), QStringLiteral("Ouvrir une autre année")),
                names.last())
                .trimmed();
        // An empty answer is treated as Cancel.
        if (answer.isEmpty()) return;
        if (!names.contains(answer)) {
            MsgBox((Core().ServerAddress.isEmpty()
                        ? Tr(QStringLiteral("The folder holds no database of %1."),
                             QStringLiteral("Le répertoire ne contient aucune base de données "
                                            "de %1."))
                        : Tr(QStringLiteral("The server holds no %1."),
                             QStringLiteral("Le serveur ne contient pas %1.")))
                       .arg(answer),
                   Buttons::Ok, Icon::Warning);
            return;
        }
        if (!RecordWindowsClosed()) return;
        SaveCurrentCompany();
        // toInt cannot fail here, because the answer matched one of the listed numbers.
        RestartInYear(answer.toInt());
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("MainScrn.mnuFileOpenYear_Click"));
    }
}

// A null shell registers nothing; each entry is bound by its menu name to a capture-free call.
void RegisterYearEndCommands(Shell* main) {
    if (!main) return;
    main->setCommand(QStringLiteral("mnuFileStartYear"), [] { StartNextYear(); });
    main->setCommand(QStringLiteral("mnuFileOpenYear"), [] { OpenAnotherYear(); });
    main->setCommand(QStringLiteral("mnuFileRollFwd"), [] { RollFwd::Start(); });
    main->setCommand(QStringLiteral("mnuFileCurrentToPlanning"), [] { CopyCurrentToPlanning(); });
}
