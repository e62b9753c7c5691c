/*
 * Lets the user choose the reports, the employees, the year, the sort, the province and department
 * filters and the Quebec reports, turns those choices into a RunOptions and hands it to
 * RunReports. Start opens at most one window, tracked by g_window, as a fixed child of the shell;
 * Activated closes it when there is no company or employee, and ConfigureForm enables the controls
 * that fit the current choices and records. Run sets the core's preview and export flags, which
 * Options reads, builds the preview, printer or export target, calls RunReports, then restores the
 * buttons and flags. During a run, Close, Esc and closing the window only set Core().CancelPrint,
 * and Run closes the window once the run ends. Load restores the choices from the settings and
 * SaveChoices writes them back when the window closes.
 */
#include "report_window.h"

#include "conversions.h"
#include "core_state.h"
#include "error_reporter.h"
#include "failure.h"
#include "preview_window.h"
#include "printer_setup.h"
#include "program_state.h"
#include "program_year.h"
#include "progress.h"
#include "prompts.h"
#include "province_combo.h"
#include "provinces.h"
#include "settings_store.h"
#include "shell.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The single open window. QPointer becomes null when the widget is destroyed, and closeEvent also
// clears it, so Instance() returns null once the window is gone.
QPointer<PrintReports> g_window;

// Every choice of this window is stored in this settings section.
const QString kSettings = QStringLiteral("Settings");

// Both literals are read as UTF-8 so that the accents of the French texts survive, then passed
// together to Tr.
QString T(const char* english, const char* french) {
    return Tr(QString::fromUtf8(english), QString::fromUtf8(french));
}

// An information box with the window's own title, used for the messages that close the window in
// Activated.
void Info(const QString& text) {
    MsgBox(text, Buttons::Ok, Icon::Information, Tr(QStringLiteral("Print Reports"), QString()));
}

// Option buttons may be set off as well as on, so that none of a group is chosen.
void SetOption(QRadioButton* option, bool on) {
    if (on) {
        option->setChecked(true);
    } else if (option->isChecked()) {
        // An auto-exclusive button that is checked ignores setChecked(false), so exclusivity is
        // switched off for the moment it is cleared and then restored.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

// A check box's state as stored: "0" or "1".
bool CheckSetting(const QString& key, const QString& defaultValue) {
    // Trimmed first, so a stored " 1 " still reads as ticked.
    const QString text = GetSetting(kSettings, key, defaultValue).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    // Anything that is not an integer throws, and Load's catch then reports it. Any integer other
    // than zero counts as ticked, so "2" gives true.
    if (!ok)
        throw Failure(FailureNo::TypeMismatch,
                      QStringLiteral("Type mismatch: the setting %1/%2 holds \"%3\", not 0 or 1.")
                          .arg(kSettings, key, text));
    return value != 0;
}

// Stored as "0" or "1", the form CheckSetting reads back.
void SaveCheck(const QString& key, const QCheckBox* box) {
    SaveSetting(kSettings, key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void UpperCase(QLineEdit* field) {
    // textEdited fires only on the user's typing and not on setText, so the setText below does not
    // call this handler again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        const QString upper = text.toUpper();
        // Returning early when nothing changes keeps the edit and its undo history as they were.
        if (upper == text) return;
        // setText moves the cursor to the end, so the position is kept and restored. Upper-casing
        // does not change the length of ordinary letters.
        const int pos = field->cursorPosition();
        field->setText(upper);
        field->setCursorPosition(pos);
    });
}

} // namespace

// When set, every printed run, including a print asked from the preview, uses the target it makes
// instead of the printer set-up.
std::function<std::unique_ptr<PrintTarget>()> PrintReports::printerFactory;

std::unique_ptr<PrintTarget> PrintReports::MakePrinterTarget() {
    // The factory, when present, replaces the set-up lookup entirely, so no printer needs to be
    // installed.
    if (printerFactory) return printerFactory();
    // Where the printer set-up said, with its settings.
    const std::optional<PrinterSettings> settings = CurrentPrinterSettings();
    // As on any system without a printer: the printer error.
    if (!settings) throw Failure(482, QStringLiteral("Printer error: no printer is installed."));
    // Throws when there are no printer settings. Run's catch then reports it against the procedure
    // of the button that was pressed.
    return std::make_unique<PrinterTarget>(*settings);
}

// Null while no report window is open; Start uses it to allow only one window at a time.
PrintReports* PrintReports::Instance() {
    return g_window;
}

// Building the controls comes first, because the notices, the shortcut and Load below all use
// them.
PrintReports::PrintReports(ReportKind kind, bool bIsExport) : kind_(kind), isExport_(bIsExport) {
    setObjectName(QStringLiteral("PrintReports"));
    BuildControls();
    // The window shows the current company and employee as they are now.
    CurrentRecords& current = State();
    for (auto notice : {&CurrentRecords::companyChanged, &CurrentRecords::employeeChanged,
                        &CurrentRecords::employeesReopened, &CurrentRecords::recordsChanged})
        connect(&current, notice, this, [this] {
            // Changes to the records reconfigure the form only while no run is going and only
            // while this window is the active child. A run keeps the options it started with.
            if (!running_ && active_) ConfigureForm();
        });
    // Polls every 100 ms after the preview asks to print, until the preview run has stopped (see
    // PrintFromPreviewTick).
    TimerPrintCalledFromPreview = new QTimer(this);
    TimerPrintCalledFromPreview->setObjectName(QStringLiteral("TimerPrintCalledFromPreview"));
    TimerPrintCalledFromPreview->setInterval(100);
    connect(TimerPrintCalledFromPreview, &QTimer::timeout, this,
            [this] { PrintFromPreviewTick(); });
    // Enter moves to the next field; Esc closes, or stops a run.
    EnterAsTab(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut fires wherever the focus is inside this window, but not when the focus is in
    // another child window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { EscapePressed(); });
    // Load runs with loading_ set, so the option changes it makes do not call ConfigureForm before
    // the window is shown.
    Load();
}

PrintReports::~PrintReports() = default;

QMdiSubWindow* PrintReports::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void PrintReports::BuildControls() {
    // Each radio button is kept in optionButtons_ by its Option value and named "opt" followed by
    // that value; opt() looks buttons up there.
    auto option = [this](Option which, QWidget* parent, const QString& caption = {}) {
        auto* o = new QRadioButton(caption, parent);
        o->setObjectName(QStringLiteral("opt%1").arg(static_cast<int>(which)));
        optionButtons_[static_cast<size_t>(which)] = o;
    };
    auto frame = [this](const char* name, const QString& caption) {
        auto* f = new QGroupBox(caption, this);
        f->setObjectName(QLatin1String(name));
        return f;
    };

    // The same frame shows either the company (summaries) or the current employee and entire
    // company choices (employee reports).
    fraEmployees = frame("fraEmployees", kind_ == ReportKind::CompanySummaries
                                             ? T("Selected Company", "Compagnie Sélectionnée")
                                             : T("Employees", "Employés"));
    // No caption here: Load and ConfigureForm set it to the current employee's name.
    option(Option::CurrentEmployee, fraEmployees);
    option(Option::EntireCompany, fraEmployees, T("Entire company", "Tous les employés"));
    lblCompanyName = new QLabel(fraEmployees);
    lblCompanyName->setObjectName(QStringLiteral("lblCompanyName"));
    QFont bold = lblCompanyName->font();
    bold.setBold(true);
    lblCompanyName->setFont(bold);
    lblCompanyName->setMinimumWidth(250);
    {
        auto* l = new QVBoxLayout(fraEmployees);
        l->addWidget(opt(Option::CurrentEmployee));
        l->addWidget(opt(Option::EntireCompany));
        l->addWidget(lblCompanyName);
        l->addStretch(1);
    }

    fraYear = frame("fraYear", T("Taxation Year", "Année fiscal"));
    for (int i = 0; i < 2; ++i) {
        chkYear[i] = new QCheckBox(fraYear);
        chkYear[i]->setObjectName(QStringLiteral("chkYear%1").arg(i));
    }
    {
        auto* l = new QVBoxLayout(fraYear);
        l->addWidget(chkYear[0]);
        l->addWidget(chkYear[1]);
        l->addStretch(1);
    }

    fraSort = frame("fraSort", T("Sort Employees By", "Trier les employés par :"));
    option(Option::SortName, fraSort, T("Name", "Nom"));
    option(Option::SortFileNumber, fraSort, T("File number", "Numéro de dossier"));
    option(Option::SortProvince, fraSort, T("Province + name", "Province + nom"));
    option(Option::SortDepartment, fraSort, T("Department + name", "Département + nom"));
    option(Option::SortCost, fraSort, T("Purchase / lease cost", "Coût du véhicule / location"));
    {
        auto* l = new QVBoxLayout(fraSort);
        for (Option o : {Option::SortName, Option::SortFileNumber, Option::SortProvince,
                         Option::SortDepartment, Option::SortCost})
            l->addWidget(opt(o));
        l->addStretch(1);
    }

    fraProv = frame("fraProv", QStringLiteral("Provinces"));
    option(Option::AllProvinces, fraProv, T("All provinces", "Toutes les provinces"));
    option(Option::ProvinceSelect, fraProv, T("Select:", "Choisir :"));
    comProv = new QComboBox(fraProv);
    comProv->setObjectName(QStringLiteral("comProv"));
    comProv->setEditable(true);
    comProv->setInsertPolicy(QComboBox::NoInsert);
    LoadComboProv(comProv);
    comProv->setCurrentIndex(-1);
    // Wide enough for two wide letters plus the drop-down arrow and the frame.
    comProv->setFixedWidth(comProv->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 48);
    UpperCase(comProv->lineEdit());
    // Lets eventFilter check the province when the user leaves the list.
    comProv->installEventFilter(this);
    {
        auto* l = new QGridLayout(fraProv);
        l->addWidget(opt(Option::AllProvinces), 0, 0, 1, 3);
        l->addWidget(opt(Option::ProvinceSelect), 1, 0);
        l->addWidget(comProv, 1, 1);
        l->setColumnStretch(2, 1);
    }

    fraDept = frame("fraDept", T("Departments", "Départements"));
    option(Option::AllDepartments, fraDept, T("All departments", "Tous"));
    option(Option::DepartmentEnter, fraDept, T("Enter:", "Enrg. :"));
    txt0 = new QLineEdit(fraDept);
    txt0->setObjectName(QStringLiteral("txt0"));
    // Department entries are at most six characters, and the field is sized to match.
    txt0->setMaxLength(6);
    txt0->setFixedWidth(txt0->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")) + 12);
    UpperCase(txt0);
    {
        auto* l = new QGridLayout(fraDept);
        l->addWidget(opt(Option::AllDepartments), 0, 0, 1, 3);
        l->addWidget(opt(Option::DepartmentEnter), 1, 0);
        l->addWidget(txt0, 1, 1);
        l->setColumnStretch(2, 1);
    }

    fraQue = frame("fraQue", T("Quebec Employees", "Employés du Québec"));
    option(Option::QuebecBoth, fraQue, T("Both reports", "Les deux rapports"));
    option(Option::QuebecFederalOnly, fraQue, T("Federal only", "Fédéral seulement"));
    option(Option::QuebecOnly, fraQue, T("Quebec only", "Québec seulement"));
    {
        auto* l = new QHBoxLayout(fraQue);
        for (Option o : {Option::QuebecBoth, Option::QuebecFederalOnly, Option::QuebecOnly})
            l->addWidget(opt(o));
        l->addStretch(1);
    }

    fraReports = frame("fraReports", T("Reports to Print", "Rapports à Imprimer"));
    const std::pair<const char*, const char*> reports[] = {
        {"Taxable Benefits Summary", "Sommaire avantage"},
        {"Employee/Vehicle  List", "Employés et véhicules"},
        {"Taxable Benefits per Pay Period", "Avantages par période de paie"},
        {"Remittable G.S.T.", "Remise T.P.S."},
        {"Remittable Q.S.T.", "Remise T.V.Q."},
        {"Employee List", "Employés"},
        {"Vehicle List", "Véhicules"},
    };
    // The seven boxes follow RunOptions::Report order, 0 Summary to 6 Vehicles. Options copies box
    // i into o.reports[i], and the run looks up its procedures by that index.
    for (int i = 0; i < 7; ++i) {
        chkReports[i] = new QCheckBox(T(reports[i].first, reports[i].second), fraReports);
        chkReports[i]->setObjectName(QStringLiteral("chkReports%1").arg(i));
    }
    {
        // The export-only lists take the places of the tax reports.
        auto* l = new QGridLayout(fraReports);
        l->addWidget(chkReports[0], 0, 0);
        l->addWidget(chkReports[1], 1, 0);
        l->addWidget(chkReports[2], 2, 0);
        l->addWidget(chkReports[3], 0, 1);
        l->addWidget(chkReports[4], 1, 1);
        // Boxes 5 and 6 share the cells of 3 and 4. Start shows one pair or the other, never both.
        l->addWidget(chkReports[5], 0, 1);
        l->addWidget(chkReports[6], 1, 1);
        l->setColumnStretch(0, 1);
        l->setColumnStretch(1, 1);
    }
    // The export-only lists are hidden until Start turns the window into an export.
    chkReports[5]->hide();
    chkReports[6]->hide();

    chkCombined = new QCheckBox(
        T("Combine vehicles where possible", "Combiner les véhicules, si applicable"), this);
    chkCombined->setObjectName(QStringLiteral("chkCombined"));
    chkBlankForm = new QCheckBox(this);
    chkBlankForm->setObjectName(QStringLiteral("chkBlankForm"));

    printerRow = new QWidget(this);
    txtCurrentPrinter = new QLineEdit(printerRow);
    txtCurrentPrinter->setObjectName(QStringLiteral("txtCurrentPrinter"));
    txtCurrentPrinter->setReadOnly(true);
    txtCurrentPrinter->setFocusPolicy(Qt::NoFocus);
    // Buttons do not become the default when focused, so Enter, turned into Tab by EnterAsTab,
    // never presses a focused button.
    auto button = [this](const char* name, const QString& caption, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdPrinterSetup = button("cmdPrinterSetup", T("Printer &Setup", "&Configuration"), printerRow);
    {
        auto* l = new QHBoxLayout(printerRow);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(txtCurrentPrinter, 1);
        l->addWidget(cmdPrinterSetup);
    }
    cmdPrint = button("cmdPrint", T("&Print", "&Imprimer"), this);
    cmdPreview = button("cmdPreview", T("P&review", "&Aperçu"), this);
    cmdExport = button("cmdExport", T("&Export", "&Exporter"), this);
    cmdClose = button("cmdClose", T("&Close", "&Fermer"), this);

    auto* grid = new QGridLayout(this);
    // The window keeps its layout's size: controls that are shown or hidden later resize it
    // instead of leaving gaps.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(fraEmployees, 0, 0);
    grid->addWidget(fraYear, 0, 1);
    grid->addWidget(fraSort, 1, 0, 2, 1);
    grid->addWidget(fraProv, 1, 1);
    grid->addWidget(fraDept, 2, 1);
    grid->addWidget(fraQue, 3, 0, 1, 2);
    grid->addWidget(fraReports, 4, 0, 1, 2);
    grid->addWidget(chkCombined, 5, 0, 1, 2);
    grid->addWidget(chkBlankForm, 6, 0, 1, 2);
    grid->addWidget(printerRow, 7, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {cmdPrint, cmdPreview, cmdExport, cmdClose}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 8, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Switching an exclusive group emits toggled twice, once off and once on. Reacting only to the
    // button turned on runs ConfigureForm once per change.
    for (QRadioButton* o : optionButtons_)
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ConfigureForm();
        });
    for (int i = 0; i < 2; ++i)
        connect(chkYear[i], &QCheckBox::toggled, this, [this, i] { YearClicked(i); });
    // Each click runs inside GuardedVoid under a procedure name, which is the name given with any
    // error the action raises.
    auto handler = [this](QPushButton* b, const char* procedure, void (PrintReports::*action)()) {
        connect(b, &QPushButton::clicked, this, [this, procedure, action] {
            GuardedVoid(QLatin1String(procedure), [&] { (this->*action)(); });
        });
    };
    handler(cmdPrint, "PrintReports.cmdPrint_Click", &PrintReports::PrintClicked);
    handler(cmdPreview, "PrintReports.cmdPreview_Click", &PrintReports::PreviewClicked);
    handler(cmdExport, "PrintReports.cmdExport_Click", &PrintReports::ExportClicked);
    handler(cmdPrinterSetup, "PrintReports.cmdPrinterSetup_Click",
            &PrintReports::PrinterSetupClicked);
    handler(cmdClose, "PrintReports.cmdClose_Click", &PrintReports::CloseClicked);
}

// The sort buttons and the settings that remember them.
const std::pair<PrintReports::Option, const char*> PrintReports::kSortSettings[5] = {
    {Option::SortName, "ReportSortName"},
    {Option::SortFileNumber, "ReportSortFile"},
    {Option::SortProvince, "ReportSortProv"},
    {Option::SortDepartment, "ReportSortDept"},
    {Option::SortCost, "ReportSortCost"}};

// Everything from the settings, then the controls shown or hidden for this kind of report. Any
// throw stops the rest of Load, and the remaining controls keep their defaults.
void PrintReports::Load() {
    loading_ = true;
    try {
        ShowCurrentPrinter();
        chkYear[0]->setText(T("Current year (", "L'année courante (") + CurrentYearText() +
                            QLatin1Char(')'));
        chkYear[1]->setText(T("Planning year (", "L'année prochaine (") + PlanningYearText() +
                            QLatin1Char(')'));

        if (kind_ != ReportKind::CompanySummaries) {
            const bool all = GetSettingBool(kSettings, QStringLiteral("ReportEmpAll"), false);
            SetOption(opt(Option::EntireCompany), all);
            SetOption(opt(Option::CurrentEmployee), !all);
            // The order matters: setting a button on unchecks the others in its group, and setting
            // one off changes nothing else. If ReportQueBoth and ReportQueFedOnly are both stored
            // true, Federal only ends up chosen.
            SetOption(opt(Option::QuebecBoth),
                      GetSettingBool(kSettings, QStringLiteral("ReportQueBoth"), true));
            SetOption(opt(Option::QuebecOnly),
                      GetSettingBool(kSettings, QStringLiteral("ReportQueQueOnly"), false));
            SetOption(opt(Option::QuebecFederalOnly),
                      GetSettingBool(kSettings, QStringLiteral("ReportQueFedOnly"), false));
            // The forms have no Quebec version.
            if (IsEmployeeForm(kind_)) SetOption(opt(Option::QuebecFederalOnly), true);
        } else {
            // Only the first five report boxes are remembered. The export-only lists 5 and 6
            // always start unticked.
            for (int i = 0; i < 5; ++i)
                chkReports[i]->setChecked(
                    CheckSetting(QStringLiteral("Report%1").arg(i), QStringLiteral("0")));
        }
        chkCombined->setChecked(CheckSetting(QStringLiteral("Combined"), QStringLiteral("0")));
        // Each box's click rule applies: two stored ticks leave the planning year.
        chkYear[0]->setChecked(CheckSetting(QStringLiteral("ReportYearCurr"), QStringLiteral("1")));
        // YearClicked still unticks the other box here, but its call to ConfigureForm returns at
        // once because loading_ is set.
        chkYear[1]->setChecked(CheckSetting(QStringLiteral("ReportYearPlan"), QStringLiteral("0")));
        for (const auto& [o, key] : kSortSettings)
            SetOption(opt(o), GetSettingBool(kSettings, QLatin1String(key), o == Option::SortName));
        const bool allProv = GetSettingBool(kSettings, QStringLiteral("ReportProvAll"), true);
        SetOption(opt(Option::AllProvinces), allProv);
        SetOption(opt(Option::ProvinceSelect), !allProv);
        const bool allDept = GetSettingBool(kSettings, QStringLiteral("ReportDeptAll"), true);
        SetOption(opt(Option::AllDepartments), allDept);
        SetOption(opt(Option::DepartmentEnter), !allDept);
        const QString prov = GetSetting(kSettings, QStringLiteral("ReportProvSelected"));
        // The match ignores case, and an unknown text gives index -1. setEditText then still shows
        // the stored text, even when it is not in the list.
        comProv->setCurrentIndex(comProv->findText(prov, Qt::MatchFixedString));
        comProv->setEditText(prov);
        txt0->setText(GetSetting(kSettings, QStringLiteral("ReportDeptEntered")));

        if (kind_ != ReportKind::CompanySummaries) {
            lblCompanyName->hide();
            // The Quebec choice applies only to the detailed computation. The two forms stay on
            // Federal only, as set above.
            fraQue->setVisible(kind_ == ReportKind::DetailedComputation);
            chkBlankForm->setText(
                kind_ == ReportKind::DetailedComputation
                    ? T("Print election forms", "Imprimer les formulaires choisis")
                    : T("Print a single blank form", "Imprimer un formulaire blanc"));
            fraReports->hide();
            cmdExport->hide();
            const ProgramState& s = State();
            // The Current employee option is captioned with the employee's name when there is one.
            if (s.hasEmployee())
                opt(Option::CurrentEmployee)
                    ->setText(CStrX(s.rsEmployee->value(QStringLiteral("Name"))));
        } else {
            // Company summaries always cover the entire company, so both employee options are
            // hidden and only the company name shows.
            opt(Option::CurrentEmployee)->hide();
            opt(Option::EntireCompany)->hide();
            const ProgramState& s = State();
            if (s.hasCompany())
                lblCompanyName->setText(CStrX(s.rsCompany->value(QStringLiteral("Name1"))));
            fraQue->hide();
            chkBlankForm->hide();
            fraReports->show();
            cmdExport->show();
            // The export window keeps only the report boxes and the Export and Close buttons.
            if (isExport_) {
                // Export only: no printer, and Export stands left of Close.
                printerRow->hide();
                cmdPrint->hide();
                cmdPreview->hide();
                fraReports->setTitle(T("Data to Export", "Données à exporter"));
            }
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.Form_Load"));
    }
    // Cleared even after a failure, so that ConfigureForm works again.
    loading_ = false;
}

// Pending edits to the vehicle, employee and company are offered for saving first, and Cancel on
// any of them opens nothing.
void PrintReports::Start(ReportKind kind, bool bIsExport) {
    try {
        if (AskSaveVehicle() == Answer::Cancel || AskSaveEmployee() == Answer::Cancel ||
            AskSaveCompany() == Answer::Cancel)
            return;
        Shell* main = TheShell();
        if (!main) return;
        // A second window is refused and the open one is brought forward instead.
        if (PrintReports* open = Instance()) {
            MsgBox(T("Close current report selection window before starting another report.",
                     "Fermer le rapport courant avant de commencer un autre rapport."));
            if (QMdiSubWindow* sub = open->subWindow()) {
                main->activateChild(sub);
                sub->raise();
            }
            return;
        }

        // QPointer because showing the window can close and destroy it before the next lines run.
        QPointer<PrintReports> w = new PrintReports(kind, bIsExport);
        g_window = w;
        if (InFrench()) {
            w->setWindowTitle(bIsExport ? QStringLiteral("Exporter les données")
                                        : QStringLiteral("Imprimer les rapports"));
        } else {
            // The kind's integer value, clamped to 1..4, picks one of these four captions: 1 gives
            // the first, and anything above 4 the last.
            const char* captions[] = {"Print Company Summary Reports",
                                      "Print Employee Detail Report", "Print Data Entry Form",
                                      "Print Mileage Log"};
            w->setWindowTitle(
                bIsExport ? QStringLiteral("Export Korimbo Ruva Data")
                          : QLatin1String(captions[qBound(1, static_cast<int>(kind), 4) - 1]));
        }
        if (bIsExport) {
            // An export has no tax reports: boxes 3 and 4 are hidden and unticked, so their
            // remembered ticks do not run, and the lists take their places.
            for (int i : {3, 4}) {
                w->chkReports[i]->hide();
                w->chkReports[i]->setChecked(false);
            }
            w->chkReports[5]->show();
            w->chkReports[6]->show();
        } else {
            // A printed run never includes the export-only lists.
            w->chkReports[5]->setChecked(false);
            w->chkReports[6]->setChecked(false);
        }

        QMdiSubWindow* sub = main->addChild(w);
        // A fixed window: no minimise or maximise button, and it stays where it is put.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Lets eventFilter stop the child window from being dragged or double-clicked.
        sub->installEventFilter(w);
        // The window keeps the size of its controls, whatever the client area's.
        if (sub->layout()) sub->layout()->setSizeConstraint(QLayout::SetFixedSize);
        // active_ follows the shell's active child, so Activated runs only when this window
        // becomes active, not every time it is reported as active.
        main->onChildActivated(w, [w](QMdiSubWindow* active) {
            // Losing the application's focus changes nothing.
            if (!active || !w) return;
            if (active != w->subWindow()) {
                w->active_ = false;
                return;
            }
            if (w->active_) return;
            w->active_ = true;
            w->Activated();
        });
        sub->show();
        // Showing it may have closed it already (no company, no employee).
        if (!w || Instance() != w) return;
        main->activateChild(sub);
        // If activation did not reach the callback, Activated is called here instead, once.
        if (w && Instance() == w && !w->active_) {
            w->active_ = true;
            w->Activated();
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.Start"));
    }
}

// Runs each time the window becomes the active child again, so changes made elsewhere meanwhile
// are picked up.
void PrintReports::Activated() {
    try {
        const ProgramState& s = State();
        if (!s.hasCompany()) {
            Info(T("To print reports, first create a company with employees and vehicles.",
                   "Pour imprimer des rapports, créez une compagnie avec des employés et des "
                   "véhicules."));
            if (QMdiSubWindow* sub = subWindow()) sub->close();
            return;
        }
        if (!s.hasEmployee()) {
            Info(T("To print a report, add an employee to the current company or select a "
                   "different company.",
                   "Pour imprimer des rapports, ajoutez un employé à la compagnie courante ou "
                   "choisissez une autre "
                   "compagnie."));
            if (QMdiSubWindow* sub = subWindow()) sub->close();
            return;
        }
        ConfigureForm();
        if (Shell* main = TheShell()) {
            main->RefreshOpenWindowsList();
            main->FitActiveChild();
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.Form_Activate"));
    }
}

// loading_ keeps Load's changes out, and configuring_ blocks the nested calls caused by SetOption
// below.
void PrintReports::ConfigureForm() {
    if (loading_ || configuring_) return;
    // Choosing an option below runs this again; once is enough.
    configuring_ = true;
    try {
        const ProgramState& s = State();
        const int company = s.currentCompanyNumber();
        // The Quebec count reads the database, so it is done only in the cases that need it.
        auto quebecCount = [&] { return CountQuebecEmployees(State().Db, company); };
        if (kind_ != ReportKind::CompanySummaries) {
            if (s.hasEmployee())
                opt(Option::CurrentEmployee)
                    ->setText(CStrX(s.rsEmployee->value(QStringLiteral("Name"))));
            // With only the current employee, sorting and filtering have nothing to choose from,
            // so their frames are disabled.
            const bool onlyCurrent = opt(Option::CurrentEmployee)->isChecked();
            for (QGroupBox* f : {fraSort, fraProv, fraDept})
                f->setEnabled(!onlyCurrent);
            if (kind_ == ReportKind::DetailedComputation) {
                // For the current employee, a Quebec province decides. For the entire company, at
                // least one Quebec employee does.
                const bool quebec =
                    onlyCurrent ? s.hasEmployee() &&
                                      UpperAllTrim(s.rsEmployee->value(QStringLiteral("Prov"))) ==
                                          QLatin1String("QC")
                                : quebecCount() > 0;
                fraQue->setEnabled(quebec);
                const bool both = opt(Option::QuebecBoth)->isChecked(),
                           federal = opt(Option::QuebecFederalOnly)->isChecked(),
                           que = opt(Option::QuebecOnly)->isChecked();
                // Falls back to Federal only when nothing is chosen, or when Quebec does not apply
                // and Quebec only is the choice left. For example, an Ontario employee with Quebec
                // only stored gets Federal only.
                if ((quebec && !both && !federal && !que) || (!quebec && !both && !federal))
                    SetOption(opt(Option::QuebecFederalOnly), true);
            }
        } else {
            if (s.hasCompany())
                lblCompanyName->setText(CStrX(s.rsCompany->value(QStringLiteral("Name1"))));
            const bool quebec = quebecCount() > 0;
            // The Q.S.T. report needs Quebec employees; without any, the box is disabled and
            // unticked.
            chkReports[4]->setEnabled(quebec);
            if (!quebec) chkReports[4]->setChecked(false);
        }
        // The province list and department field are usable only when their option is chosen,
        // whatever the report kind.
        comProv->setEnabled(opt(Option::ProvinceSelect)->isChecked());
        txt0->setEnabled(opt(Option::DepartmentEnter)->isChecked());
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.ConfigureForm"));
    }
    configuring_ = false;
}

// Ticking one year unticks the other. Unticking the only ticked one leaves no year, which
// RunReports refuses with its own message.
void PrintReports::YearClicked(int index) {
    try {
        // At most one year at a time.
        if (chkYear[index]->isChecked()) chkYear[1 - index]->setChecked(false);
        ConfigureForm();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.chkYear_Click"));
    }
}

// The preview and export modes come from the core flags, so this must be called after Run has set
// them.
RunOptions PrintReports::Options() const {
    const CoreState& core = Core();
    RunOptions o;
    o.kind = kind_;
    o.exportMode = core.ExportMode;
    o.previewMode = core.PreviewMode;
    ReportChoices& c = o.choices;
    c.kind = kind_;
    c.currentEmployeeOnly =
        kind_ != ReportKind::CompanySummaries && opt(Option::CurrentEmployee)->isChecked();
    c.provinceSelected = opt(Option::ProvinceSelect)->isChecked();
    // The province is trimmed, while the department is passed as typed.
    c.province = comProv->currentText().trimmed();
    c.departmentEntered = opt(Option::DepartmentEnter)->isChecked();
    c.department = txt0->text();
    c.combined = chkCombined->isChecked();
    // If no sort button is chosen, the sort falls back to Name.
    c.sort = opt(Option::SortFileNumber)->isChecked()   ? ReportChoices::Sort::FileNumber
             : opt(Option::SortProvince)->isChecked()   ? ReportChoices::Sort::ProvinceName
             : opt(Option::SortDepartment)->isChecked() ? ReportChoices::Sort::DepartmentName
             : opt(Option::SortCost)->isChecked()       ? ReportChoices::Sort::Cost
                                                        : ReportChoices::Sort::Name;
    o.currentYear = chkYear[0]->isChecked();
    o.planningYear = chkYear[1]->isChecked();
    c.currentYear = o.currentYear;
    for (int i = 0; i < 7; ++i)
        o.reports[i] = kind_ == ReportKind::CompanySummaries && chkReports[i]->isChecked();
    // If neither Both nor Quebec only is chosen, the run is Federal only.
    o.quebec = opt(Option::QuebecBoth)->isChecked()   ? RunOptions::Quebec::Both
               : opt(Option::QuebecOnly)->isChecked() ? RunOptions::Quebec::QuebecOnly
                                                      : RunOptions::Quebec::FederalOnly;
    // The blank-form tick counts only for the employee reports.
    o.blankForm = kind_ != ReportKind::CompanySummaries && chkBlankForm->isChecked();
    o.exportPath = exportPath_;
    return o;
}

void PrintReports::PrintClicked() {
    Run(Output::Printer);
}
void PrintReports::PreviewClicked() {
    Run(Output::Preview);
}

void PrintReports::ExportClicked() {
    // An empty path means the user cancelled or the dialog failed, and nothing runs.
    exportPath_ = GetExportFileName();
    if (!exportPath_.isEmpty()) Run(Output::Export);
}

void PrintReports::Run(Output output) {
    // Guards against a second run starting inside this one, for example from the preview's print
    // timer.
    if (running_) return;
    CoreState& core = Core();
    ProgramState& s = State();
    running_ = true;
    std::unique_ptr<PrintTarget> target;
    try {
        // Set before Options is read inside the RunReports call below, which takes its modes from
        // these flags.
        core.PreviewMode = output == Output::Preview;
        core.ExportMode = output == Output::Export;
        // The preview opens its window only when the run first asks for it. An export gets no
        // target, as RunReports allows.
        if (output == Output::Preview)
            target = std::make_unique<PreviewTarget>([this] { return OpenPreview(); });
        else if (output == Output::Printer)
            target = MakePrinterTarget();
        // No second run can start inside this one.
        cmdPrint->setEnabled(false);
        // The buttons are disabled at once, so nothing can start a second run; EscapePressed also
        // relies on cmdPreview's state to tell that a run is going.
        cmdPreview->setEnabled(false);
        cmdExport->setEnabled(false);

        // A fresh context for each run: its target, export path and company row belong to this run
        // only.
        ReportContext ctx;
        ctx.target = target.get();
        // An export is written beside the chosen file and replaces it only once whole.
        std::unique_ptr<ExportFile> exportFile;
        if (output == Output::Export) {
            // The export writes to a working file. exportDone, which RunReports calls only after a
            // complete export, commits it over the chosen file.
            exportFile = std::make_unique<ExportFile>(exportPath_, false);
            ctx.exportPath = exportFile->workPath();
            ctx.exportDone = [&exportFile] { exportFile->Commit(); };
        }
        if (s.hasCompany()) ctx.company = s.rsCompany->row();
        // The result is not used: RunReports has already shown every message, and the cleanup
        // below is the same for every outcome.
        RunReports(s.Db, ctx, Options(), s.currentCompanyNumber(), s.currentEmployeeNumber());

        if (output == Output::Preview) {
            // The preview closes once the run returns, and this window is brought back to the
            // front.
            ClosePreview();
            if (QMdiSubWindow* sub = subWindow()) {
                if (Shell* main = TheShell()) main->activateChild(sub);
                sub->raise();
            }
        }
    } catch (const std::exception& e) {
        cmdPrint->setEnabled(true);
        cmdPreview->setEnabled(true);
        cmdExport->setEnabled(true);
        core.PreviewMode = core.ExportMode = false;
        // Output's integer value picks one of these three names for the error report.
        const char* procedures[] = {"PrintReports.cmdPrint_Click", "PrintReports.cmdPreview_Click",
                                    "PrintReports.cmdExport_Click"};
        HandleError(e, QLatin1String(procedures[int(output)]));
        // A preview left open by the failure goes too.
        ClosePreview();
    }

    // Common cleanup after success or failure. The flags are cleared so that later code does not
    // see a preview or export mode left over.
    StatusBox(false);
    cmdPrint->setEnabled(true);
    cmdPreview->setEnabled(true);
    if (cmdPrint->isVisible()) cmdPrint->setFocus();
    core.PreviewMode = false;
    cmdExport->setEnabled(true);
    core.ExportMode = false;
    // The printer or preview target is released only after the run and its messages are over.
    target.reset();
    running_ = false;
    // CancelPrint still set means Close, Esc or a close request came during the run. The flag is
    // cleared and running_ is already false, so closeEvent accepts the close.
    if (core.CancelPrint) {
        core.CancelPrint = false;
        if (QMdiSubWindow* sub = subWindow()) sub->close();
    }
}

Preview* PrintReports::OpenPreview() {
    // An open preview is reused for the rest of the run, so every report of the run goes into the
    // same preview window.
    if (preview_ && !preview_->isClosed()) return preview_;
    preview_ = Preview::Create();
    if (preview_) {
        // Printing from the preview uses the same printer target as the Print button.
        preview_->printerTarget = [] { return MakePrinterTarget(); };
        // The request only starts the timer: the preview run must end before a printed run can
        // begin.
        connect(preview_, &Preview::printRequested, this,
                [this] { TimerPrintCalledFromPreview->start(); });
    }
    return preview_;
}

void PrintReports::ClosePreview() {
    if (!preview_) return;
    if (!preview_->isClosed()) {
        if (QMdiSubWindow* sub = preview_->subWindow())
            sub->close();
        else
            preview_->close();
    }
    // Forgotten even if the user already closed it, so OpenPreview creates a new one next time.
    preview_ = nullptr;
}

void PrintReports::ClearPageMarker() {
    if (preview_) preview_->setPageMarker(QString());
}

// While the preview is open, each tick asks the run to stop. Once the preview is closed and the
// run has ended, the timer stops and a printed run starts.
void PrintReports::PrintFromPreviewTick() {
    try {
        if (preview_ && !preview_->isClosed()) {
            // The suspended report leaves its page and stops; so does every
            // further report of the run, at its first page.
            preview_->setPageMarker(QString());
            // Any non-empty marker makes AskCancelPrint stop a preview run without asking.
            Core().status().cancelMarker = QStringLiteral("X");
            return;
        }
        // The timer keeps running and tries again on its next tick.
        if (running_) return; // the preview run is still ending
        TimerPrintCalledFromPreview->stop();
        Run(Output::Printer);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.TimerPrintCalledFromPreview_Timer"));
    }
}

// Asks again when the user declines to overwrite, starting in the last folder chosen. Any
// exception gives an empty path, so no export runs.
QString PrintReports::GetExportFileName() {
    try {
        QString folder = GetSetting(kSettings, QStringLiteral("ExportDir"));
        for (;;) {
            FileRequest request;
            request.title = QStringLiteral("Select Export File");
            request.folder = folder;
            request.filter = QStringLiteral("CSV Files (*.csv)");
            request.defaultSuffix = QStringLiteral("csv");
            // A new file may be named; its folder must exist.
            request.mustExist = false;
            const QString path = Core().prompts().openFile(request);
            if (path.isEmpty()) return {};
            folder = PathOnly(path);
            SaveSetting(kSettings, QStringLiteral("ExportDir"), folder);
            // A new file needs no confirmation.
            if (!QFileInfo::exists(path)) return path;
            // Replaced once the new export is whole.
            if (Confirm(QStringLiteral("The selected file will be overwritten. OK?"),
                        QStringLiteral("OK to Overwrite File?")))
                return path;
        }
    } catch (const std::exception&) {
        return {};
    }
}

void PrintReports::PrinterSetupClicked() {
    Shell* main = TheShell();
    // The set-up dialog is parented to the shell's main widget when there is one. The printer
    // shown is refreshed afterwards.
    PrinterSetup(main ? main->mainWidget() : this);
    ShowCurrentPrinter();
}

void PrintReports::ShowCurrentPrinter() {
    txtCurrentPrinter->setText(PrinterDescription(CurrentPrinterSettings()));
}

// While a run is going, Close only asks it to stop, and Run closes the window once it has ended.
void PrintReports::CloseClicked() {
    ClearPageMarker();
    if (!running_) {
        if (QMdiSubWindow* sub = subWindow()) sub->close();
    } else {
        Core().CancelPrint = true;
    }
}

void PrintReports::EscapePressed() {
    try {
        // cmdPreview is enabled only when no run is going, because Run disables it for the whole
        // run.
        if (cmdPreview->isEnabled()) {
            if (QMdiSubWindow* sub = subWindow()) sub->close();
        } else {
            ClearPageMarker();
            Core().CancelPrint = true;
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.Form_KeyDown"));
    }
}

// During a run, closing is refused; the run is asked to stop, and Run closes the window
// afterwards.
void PrintReports::closeEvent(QCloseEvent* e) {
    if (running_) {
        // Refused during a run, which stops and then closes the window.
        ClearPageMarker();
        Core().CancelPrint = true;
        e->ignore();
        return;
    }
    TimerPrintCalledFromPreview->stop();
    ClosePreview();
    // The choices are saved only on a close that is accepted, so choices made during a run are
    // saved when the window finally closes.
    SaveChoices();
    if (Shell* main = TheShell()) main->RemoveFromOpenWindowsList(windowTitle());
    // Cleared here so that Start can open a new window at once.
    if (g_window == this) g_window = nullptr;
    e->accept();
}

// Only the choices that apply to this kind are written, so an employee report leaves the stored
// report boxes as they were.
void PrintReports::SaveChoices() {
    try {
        if (kind_ != ReportKind::CompanySummaries)
            SaveSettingBool(kSettings, QStringLiteral("ReportEmpAll"),
                            opt(Option::EntireCompany)->isChecked());
        if (kind_ == ReportKind::DetailedComputation) {
            SaveSettingBool(kSettings, QStringLiteral("ReportQueBoth"),
                            opt(Option::QuebecBoth)->isChecked());
            SaveSettingBool(kSettings, QStringLiteral("ReportQueFedOnly"),
                            opt(Option::QuebecFederalOnly)->isChecked());
            SaveSettingBool(kSettings, QStringLiteral("ReportQueQueOnly"),
                            opt(Option::QuebecOnly)->isChecked());
        }
        if (kind_ == ReportKind::CompanySummaries)
            for (int i = 0; i < 5; ++i)
                SaveCheck(QStringLiteral("Report%1").arg(i), chkReports[i]);
        SaveCheck(QStringLiteral("Combined"), chkCombined);
        SaveCheck(QStringLiteral("ReportYearCurr"), chkYear[0]);
        SaveCheck(QStringLiteral("ReportYearPlan"), chkYear[1]);
        for (const auto& [o, key] : kSortSettings)
            SaveSettingBool(kSettings, QLatin1String(key), opt(o)->isChecked());
        SaveSettingBool(kSettings, QStringLiteral("ReportProvAll"),
                        opt(Option::AllProvinces)->isChecked());
        SaveSetting(kSettings, QStringLiteral("ReportProvSelected"), comProv->currentText());
        SaveSettingBool(kSettings, QStringLiteral("ReportDeptAll"),
                        opt(Option::AllDepartments)->isChecked());
        SaveSetting(kSettings, QStringLiteral("ReportDeptEntered"), txt0->text());
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.Form_Unload"));
    }
}

bool PrintReports::eventFilter(QObject* watched, QEvent* event) {
    // isVisible keeps the check from running while the window is being hidden or closed.
    if (watched == comProv && event->type() == QEvent::FocusOut && isVisible()) {
        // Only the user leaving the list: not a message box or the list's own popup.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to a message box or to the list's own popup has another reason and is
        // ignored.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
            GuardedVoid(QStringLiteral("PrintReports.comProv_LostFocus"), [this] {
                // A text that is not a province sends the focus back to the list. The focus call
                // is queued so that it runs after the current focus change has finished.
                if (!IsProv(comProv->currentText()))
                    QTimer::singleShot(0, comProv, [box = comProv] { box->setFocus(); });
            });
    } else if (watched == subWindow()) {
        // The window stays where it is put: dragging its title bar does nothing.
        if (event->type() == QEvent::MouseMove &&
            (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            return true;
        // A double click on the title bar is swallowed, so the window keeps its fixed form.
        if (event->type() == QEvent::MouseButtonDblClick) return true;
    }
    // Every other event goes to the normal handling.
    return QWidget::eventFilter(watched, event);
}

// Each menu command opens the report window for its kind; the export command opens the company
// summaries as an export.
void RegisterReportCommands(Shell* main) {
    if (!main) return;
    main->setCommand(QStringLiteral("mnuReportsCompanySummaries"),
                     [] { PrintReports::Start(ReportKind::CompanySummaries, false); });
    main->setCommand(QStringLiteral("mnuFileExport"),
                     [] { PrintReports::Start(ReportKind::CompanySummaries, true); });
    main->setCommand(QStringLiteral("mnuReportsEmployeeDetail"),
                     [] { PrintReports::Start(ReportKind::DetailedComputation, false); });
    main->setCommand(QStringLiteral("mnuReportsDataEntryForm"),
                     [] { PrintReports::Start(ReportKind::DataEntryForm, false); });
    main->setCommand(QStringLiteral("mnuReportsMileageLog"),
                     [] { PrintReports::Start(ReportKind::MileageLog, false); });
    // The printer set-up keeps its choices for the printed runs of the session.
    main->setCommand(QStringLiteral("mnuFilePrinterSetup"), [main] {
        // After the set-up, an open report window shows the newly chosen printer.
        PrinterSetup(main->mainWidget());
        if (PrintReports* w = PrintReports::Instance()) w->ShowCurrentPrinter();
    });
}
