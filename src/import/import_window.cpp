/*
 * Builds the non-modal Import Data dialog and runs an import from it. The dialog collects the
 * file, the data type, the field to match on and what to do with unmatched lines. Options turns
 * the combo positions into ImportOptions. cmdStart_Click then validates the file, asks about
 * calculations and the target company, calls ImportFile and shows the outcome. At most one dialog
 * is kept in g_import; Start creates or raises it, and ImportCommand opens it from the menu once
 * the record editors have closed. SetBusy shows a wait cursor and disables the windows while work
 * runs, and done clears that busy state on any close.
 */
#include "import_window.h"

#include "button_row.h"
#include "captions.h"
#include "conversions.h"
#include "core_state.h"
#include "error_reporter.h"
#include "import_apply.h"
#include "program_state.h"
#include "progress.h"
#include "prompts.h"
#include "settings_store.h"
#include "shell.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The QPointer turns null once the dialog deletes itself on close, so Start then builds a new one.
QPointer<frmImport> g_import;

QFont ArialFont(double points, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void Fill(QComboBox* box, const QString& first, const QString& second) {
    box->clear();
    box->addItem(first);
    box->addItem(second);
    // Both items are replaced and the first is selected, which Options reads as the first choice.
    box->setCurrentIndex(0);
}

} // namespace

frmImport::frmImport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing deletes the dialog, which in turn clears g_import.
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the main window stays usable while the dialog is open.
    setModal(false);
    setFont(ArialFont(8.25, false));

    lblInstructions = new QLabel(this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setFont(ArialFont(8.25, true));
    lblInstructions->setWordWrap(true);

    fraImportFile = new QGroupBox(this);
    fraImportFile->setObjectName(QStringLiteral("fraImportFile"));
    cmdSelectImportFile = new QPushButton(fraImportFile);
    cmdSelectImportFile->setObjectName(QStringLiteral("cmdSelectImportFile"));
    cmdSelectImportFile->setAutoDefault(false);
    lblSourceFile = new QLabel(fraImportFile);
    lblSourceFile->setObjectName(QStringLiteral("lblSourceFile"));
    lblSourceFile->setFrameShape(QFrame::StyledPanel);
    lblSourceFile->setFrameShadow(QFrame::Sunken);
    lblSourceFile->setMinimumWidth(300);
    lblSourceFile->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lblDataType = new QLabel(fraImportFile);
    lblDataType->setObjectName(QStringLiteral("lblDataType"));
    cboDataType = new QComboBox(fraImportFile);
    cboDataType->setObjectName(QStringLiteral("cboDataType"));
    lblLink = new QLabel(fraImportFile);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    cboLinkOn = new QComboBox(fraImportFile);
    cboLinkOn->setObjectName(QStringLiteral("cboLinkOn"));
    lblActionType = new QLabel(fraImportFile);
    lblActionType->setObjectName(QStringLiteral("lblActionType"));
    cboAction = new QComboBox(fraImportFile);
    cboAction->setObjectName(QStringLiteral("cboAction"));

    auto* grid = new QGridLayout(fraImportFile);
    grid->addWidget(cmdSelectImportFile, 0, 0);
    grid->addWidget(lblSourceFile, 0, 1);
    grid->addWidget(lblDataType, 1, 0);
    grid->addWidget(cboDataType, 1, 1);
    grid->addWidget(lblLink, 2, 0);
    grid->addWidget(cboLinkOn, 2, 1);
    grid->addWidget(lblActionType, 3, 0);
    grid->addWidget(cboAction, 3, 1);
    grid->setColumnStretch(1, 1);

    // cmdStart and cmdClose are created here and must exist before Form_Load sets their captions
    // and before the connections below.
    QHBoxLayout* buttons = MakeButtonRow(this, cmdStart, QStringLiteral("cmdStart"), cmdClose,
                                         QStringLiteral("cmdClose"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInstructions);
    layout->addWidget(fraImportFile);
    layout->addLayout(buttons);

    // activated fires only on a user's choice, not when Fill sets the index, so refilling the
    // boxes does not re-enter this handler.
    connect(cboDataType, &QComboBox::activated, this, [this] { cboDataType_Change(); });
    connect(cmdSelectImportFile, &QPushButton::clicked, this,
            [this] { cmdSelectImportFile_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    // QDialog answers Escape with reject(); Close does the same.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, once every widget it touches exists.
    Form_Load();
}

frmImport::~frmImport() = default;

void frmImport::Form_Load() {
    try {
        const bool french = InFrench();
        lblSourceFile->clear();
        lblInstructions->setText(
            QStringLiteral(" Import Data will import Employee and Vehicle information into ") +
            QStringLiteral("the current company from a .csv (comma separated values) file. ") +
            QStringLiteral(
                "The file can be created by saving a spreadsheet file to .csv format. ") +
            QStringLiteral("See User Guide Appendix D for further information."));
        setWindowTitle(french ? QStringLiteral("Importer les données")
                              : QStringLiteral("Import Data"));
        fraImportFile->setTitle(french ? QStringLiteral("Fichier d'importation")
                                       : QStringLiteral("Import File"));
        cmdSelectImportFile->setText(french ? QStringLiteral("C&hoisir")
                                            : QStringLiteral("&Select"));
        cmdStart->setText(french ? QStringLiteral("&Commencer") : QStringLiteral("S&tart"));
        cmdClose->setText(french ? QStringLiteral("&Fermer") : QStringLiteral("&Close"));
        lblDataType->setText(french ? QStringLiteral("Le type de données")
                                    : QStringLiteral("Type of data"));
        lblActionType->setText(french ? QStringLiteral("Si les données sont manquantes")
                                      : QStringLiteral("When matching record not found"));
        Fill(cboDataType, french ? QStringLiteral("Employés") : QStringLiteral("Employees"),
             french ? QStringLiteral("Véhicules") : QStringLiteral("Vehicles"));
        // Fills the link and action boxes for the Employees entry that Fill has just selected.
        ConfigureControls(false);
        EnterAsTab(this);

        // Near the left edge of the main window.
        adjustSize();
        // At least 520 pixels wide; the height is whatever the contents need.
        resize(std::max(width(), 520), height());
        if (Shell* main = TheShell()) {
            const QRect frame = main->mainWidget()->geometry();
            // Offset 20 and 80 pixels from the top-left corner of the main widget's geometry.
            move(frame.left() + 20, frame.top() + 80);
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Import.Form_Load"));
    }
}

void frmImport::ConfigureControls(bool busy) {
    try {
        // Start is enabled only once a file is chosen and no work is running; the calls in this
        // file all pass false, so the file label alone decides.
        cmdStart->setEnabled(!lblSourceFile->text().isEmpty() && !busy);
        const bool vehicles = cboDataType->currentIndex() == 1;
        if (InFrench()) {
            lblLink->setText(vehicles ? QStringLiteral("Mettre à jour les véhicules avec le même")
                                      : QStringLiteral("Mettre à jour les employés avec le même"));
            // Both boxes are refilled on each call, so picking a file or changing the data type
            // puts the link and action choices back to their first item.
            if (vehicles) {
                Fill(cboLinkOn, QStringLiteral("Numéro de série"), QStringLiteral("Description"));
                Fill(cboAction, QStringLiteral("Ajouter un véhicule"), QStringLiteral("Sauter"));
            } else {
                Fill(cboLinkOn, QStringLiteral("Numéro de dossier"),
                     QStringLiteral("Nom de l'employé(e)"));
                Fill(cboAction, QStringLiteral("Ajouter un(e) employé(e)"),
                     QStringLiteral("Sauter"));
            }
        } else {
            lblLink->setText(vehicles ? QStringLiteral("Update vehicles with matching")
                                      : QStringLiteral("Update employees with matching"));
            if (vehicles) {
                Fill(cboLinkOn, QStringLiteral("Serial # / Unit #"),
                     QStringLiteral("Vehicle description"));
                Fill(cboAction, QStringLiteral("Add vehicle"), QStringLiteral("Skip"));
            } else {
                Fill(cboLinkOn, QStringLiteral("Employee file number"),
                     QStringLiteral("Employee name"));
                Fill(cboAction, QStringLiteral("Add employee"), QStringLiteral("Skip"));
            }
        }
        FixLanguageCaptions(this);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Import.ConfigureControls"));
    }
}

void frmImport::cboDataType_Change() {
    try {
        ConfigureControls(false);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Import.cboDataType_Change"));
    }
}

QString frmImport::sourceFile() const {
    // The label shows native separators; converting back gives later file calls '/' separators,
    // e.g. "C:\data\staff.csv" becomes "C:/data/staff.csv".
    return QDir::fromNativeSeparators(lblSourceFile->text());
}

void frmImport::setSourceFile(const QString& path) {
    lblSourceFile->setText(QDir::toNativeSeparators(path));
    ConfigureControls(false);
}

void frmImport::cmdSelectImportFile_Click() {
    try {
        FileRequest request;
        request.title = QStringLiteral("Select Import File");
        try {
            // A failing read is ignored, leaving the folder as FileRequest starts it.
            request.folder = GetSetting(QStringLiteral("Settings"), QStringLiteral("ImportDir"));
        } catch (...) {
        }
        request.filter = QStringLiteral("CSV Files (*.csv)");
        request.defaultSuffix = QStringLiteral("csv");
        request.mustExist = true;
        const QString chosen = Core().prompts().openFile(request);
        // A cancelled choice returns an empty path, and the current file stays.
        if (chosen.isEmpty()) return;
        try {
            // Only the folder is kept, as the starting point of the next choice.
            SaveSetting(QStringLiteral("Settings"), QStringLiteral("ImportDir"), PathOnly(chosen));
        } catch (...) {
            // The folder is only a convenience for the next choice.
        }
        setSourceFile(chosen);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Import.cmdSelectImportFile_Click"));
    }
}

ImportOptions frmImport::Options() const {
    ImportOptions o;
    o.vehicles = cboDataType->currentIndex() == 1;
    const bool second = cboLinkOn->currentIndex() == 1;
    // The second link item gives DESCRIPTION or NAME, the first SERIALNUMBER or FILENUMBER.
    // linkField stays empty, so a vehicle file may link by either heading.
    o.keyField = o.vehicles
                     ? (second ? QStringLiteral("DESCRIPTION") : QStringLiteral("SERIALNUMBER"))
                     : (second ? QStringLiteral("NAME") : QStringLiteral("FILENUMBER"));
    // The first action item (add) sets addMissing; the second (skip) clears it.
    o.addMissing = cboAction->currentIndex() == 0;
    // The company is read when Start is clicked, not when the dialog opened.
    o.companyNumber = State().currentCompanyNumber();
    return o;
}

void frmImport::SetBusy(bool busy) {
    // Override cursors stack, so each SetBusy(true) needs a matching SetBusy(false).
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    if (Shell* main = TheShell()) main->setBusy(busy);
    // Disabling the dialog prevents a second Start while an import runs.
    setEnabled(!busy);
}

void frmImport::cmdStart_Click() {
    try {
        const QString path = sourceFile();
        // The file is checked again at click time, since it may have been moved or deleted after
        // it was chosen.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            MsgBox(QStringLiteral("Please select a file to import data from."), Buttons::Ok,
                   Icon::Information, QString());
            return;
        }
        ProgramState& s = State();
        if (!s.rsCompany || s.rsCompany->RecordCount() == 0 || !s.hasCompany()) {
            MsgBox(QStringLiteral("You need a company in this database in order to import data."),
                   Buttons::Ok, Icon::Warning, QString());
            return;
        }
        const ImportOptions options = Options();
        ImportData data;
        SetBusy(true);
        // Idle's destructor runs SetBusy(false) on every way out of this block: the early returns,
        // the normal end, and an exception before the catch below runs.
        struct Idle {
            frmImport* w;
            ~Idle() { w->SetBusy(false); }
        } idle{this};

        // ValidateImportFile has already shown the fault or taken the user's No, so returning
        // without a message is enough.
        if (!ValidateImportFile(path, options, &data)) return;
        ImportRun run;
        run.companyNumber = options.companyNumber;
        run.vehicles = options.vehicles;
        run.addMissing = options.addMissing;
        // The calculation questions come after the file passes and before the company
        // confirmation; a No to that confirmation discards the answers.
        run.calc = AskAboutCalculations(data.headings);
        if (!Confirm(QStringLiteral("This will update the current company: ") +
                         CStrX(s.rsCompany->value(QStringLiteral("Name1"))) +
                         QStringLiteral("\n\nOK to proceed?"),
                     QStringLiteral("Update Current Company?")))
            return;
        ImportOutcome outcome;
        // The outcome is shown only when ImportFile reports success.
        if (ImportFile(data, run, &outcome)) ShowImportOutcome(outcome);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Import.cmdStart_Click"));
    }
}

// Every way of closing (Close, Escape, the close box) ends here.
void frmImport::done(int result) {
    // Clears the busy state even when the dialog closes in the middle of work. The loop removes
    // every stacked override cursor, not just one.
    if (Shell* main = TheShell()) main->setBusy(false);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    StatusBox(false, QString());
    // QDialog::done hides the dialog and, with WA_DeleteOnClose set, deletes it.
    QDialog::done(result);
}

frmImport* frmImport::Instance() {
    return g_import.data();
}

frmImport* frmImport::Start() {
    // An existing dialog is reused. A new one is parented to the main widget when a shell exists.
    if (!g_import) g_import = new frmImport(TheShell() ? TheShell()->mainWidget() : nullptr);
    // show, raise and activateWindow bring a dialog that is already open to the front instead of
    // opening a second one.
    g_import->show();
    g_import->raise();
    g_import->activateWindow();
    return g_import.data();
}

void ImportCommand() {
    try {
        Shell* main = TheShell();
        if (main) {
            // A closed window is deleted later: what close answered tells whether it closed.
            const bool vehicle = main->closeEditor(EditorKind::Vehicle);
            // Each close is attempted even when an earlier one refused, since all three results
            // are taken before they are tested.
            const bool employee = main->closeEditor(EditorKind::Employee);
            const bool company = main->closeEditor(EditorKind::Company);
            // If any editor stays open, the import dialog does not open.
            if (!vehicle || !employee || !company) {
                MsgBox(Tr(QStringLiteral(
                              "Please close Korimbo Ruva windows before running importing data."),
                          QStringLiteral("Svp fermer les fenêtres avant de continuer.")));
                return;
            }
        }
        frmImport::Start();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("MainScrn.mnuFileImport_Click"));
    }
}

void RegisterImportCommands(Shell* main) {
    // Without a shell, nothing is registered.
    if (!main) return;
    main->setCommand(QStringLiteral("mnuFileImport"), [] { ImportCommand(); });
}
