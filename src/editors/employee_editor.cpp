/*
 * The employee record window. It builds its form from the kFields table and loads the employee
 * record set's current row into it. It checks pay-period and amount fields as they are left, saves
 * through SaveEmployee, and shows the taxable benefit figures worked out from the employee's
 * vehicles. LoadFields fills the fields under the Loading guard, remembers the loaded row, opens
 * the vehicle records, then runs ConfigureForm, which calls ShowTB, followed by FormatData. The
 * vehicle list mirrors rsVehicle row for row; fillingList_ silences selection handling while the
 * list is rebuilt, configuring_ stops ConfigureForm re-entering through checkbox signals, and
 * leaving_ stops a field's check from running twice.
 */
#include "employee_editor.h"

#include "benefit.h"
#include "captions.h"
#include "conversions.h"
#include "days.h"
#include "employee_records.h"
#include "error_reporter.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "prompts.h"
#include "province_combo.h"
#include "provinces.h"
#include "record_lookup.h"
#include "shell.h"
#include "text_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Prefix for this window's failure reports, such as "Employee.LoadFields".
const QString kProc = QStringLiteral("Employee.");

// The length a field allows the user to type; a longer text the window writes
// itself (a large amount with its separators) widens it for the time being.
const char* const kTypingLength = "typingLength";

bool IsFrench(const QString& letter) {
    return letter.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
}
// "A" matches because the French list reads "Anglais", whose first letter LanguageLetter stores.
bool IsEnglish(const QString& letter) {
    return letter.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0 ||
           letter.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
}

QVariant Money(Currency c) {
    return QVariant::fromValue(c);
}

// The employee's text boxes in the order of txt.
using Kind = TextBoxField::Kind;
// Index i describes txt[i], and every load, save, format and check loop walks the table with that
// index. The order is not the form's: Department (3) stands above the pay periods (2) on screen.
// The keys template is handed to FilterKeys unchanged.
constexpr TextBoxField kFields[] = {
    {"FileNumber", 15, Kind::Text, nullptr, false},
    {"Name", 30, Kind::Text, nullptr, false},
    {"PayPeriods", 2, Kind::PayPeriods, "NZ+", false},
    {"Department", 6, Kind::Text, nullptr, true},
    {"PayPeriodsToDateCur", 2, Kind::PayPeriods, "NZ+", false},
    {"TBIncludedCur", 9, Kind::Amount, "NZ+", false},
    {"TBIncludedQCur", 9, Kind::Amount, "NZ+", false},
    {"TBIncludedPlan", 9, Kind::Amount, "NZ+", false},
    {"TBIncludedQPlan", 9, Kind::Amount, "NZ+", false},
    {"PayPeriodsToDatePlan", 2, Kind::PayPeriods, "NZ+", false},
};
// The loops use the literal 10, so the table and txt must stay in step.
static_assert(std::size(kFields) == 10, "one entry per text box");

// The vehicle list's date column: the widest date of the locale and two spaces
// (month abbreviations such as "juill." are longer than three letters).
int DateColumnWidth() {
    int widest = 0;
    // Day 28 exists in every month, so each month's date is valid.
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, int(FormatDateMedium(QDate(2015, month, 28)).size()));
    // Never narrower than 11 characters. For example, a widest date of 12 characters gives 14, and
    // one of 8 gives 11.
    return std::max(11, widest + 2);
}

// Above the vehicle list, in its columns.
QString VehicleHeading() {
    const int dates = DateColumnWidth();
    // In both languages the third heading starts at column 36 plus the date width, where each list
    // line's return date starts.
    return InFrench()
               ? PadR(QStringLiteral("Véhicules"), 35) +
                     PadR(QStringLiteral("Disponible"), dates + 1) + QStringLiteral("Retourné")
               : PadR(QStringLiteral("Vehicles"), 36) + PadR(QStringLiteral("Available"), dates) +
                     QStringLiteral("Returned");
}

} // namespace

EmployeeEditor::EmployeeEditor(QWidget* parent) : EditorBase(EditorKind::Employee, parent) {
    setObjectName(QStringLiteral("Employee"));
    setWindowTitle(QStringLiteral("Employee Information"));
    // The toolbar is built before the form because BuildForm puts toolBar() at the top of the
    // layout.
    BuildToolBar();
    BuildForm();
}

// --- The form ------------------------------------------------------------------

int EmployeeEditor::FigureWidth() const {
    // Room for the widest figure the sample allows plus a margin; the amount boxes take the same
    // width so they line up with the labels.
    return fontMetrics().horizontalAdvance(QStringLiteral("(000,000,000)")) + 16;
}

// A sunken, right-aligned label that shows a computed amount; the user cannot edit it.
QLabel* EmployeeEditor::Figure(const QString& name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setFixedWidth(FigureWidth());
    return l;
}

void EmployeeEditor::BuildForm() {
    const QString cur = CurrentYearText();
    const QString plan = PlanningYearText();
    const QFontMetrics fm = fontMetrics();
    const int charWidth = fm.horizontalAdvance(QLatin1Char('W'));
    auto caption = [this](const QString& text, const QString& name = QString()) {
        auto* l = new QLabel(text, this);
        if (!name.isEmpty()) l->setObjectName(name);
        return l;
    };
    auto centred = [&](const QString& text, const QString& name) {
        QLabel* l = caption(text, name);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        return l;
    };

    // All ten boxes exist before any is configured, since each setting below looks up its entry in
    // kFields by the same index.
    for (int i = 0; i < 10; ++i) {
        txt[i] = new QLineEdit(this);
        txt[i]->setObjectName(QStringLiteral("txt%1").arg(i));
    }
    for (int i = 0; i < 10; ++i) {
        const TextBoxField& f = kFields[i];
        txt[i]->setMaxLength(f.length);
        // The typed limit is kept in a property so that SetFieldText can widen the box for a
        // longer formatted text and the handler below can narrow it again.
        txt[i]->setProperty(kTypingLength, f.length);
        // A text the window widened the field for narrows it again once edited.
        connect(txt[i], &QLineEdit::textEdited, txt[i], [field = txt[i]](const QString& text) {
            const int typing = field->property(kTypingLength).toInt();
            // Narrows only once the text fits, because lowering maxLength cuts off a longer text.
            // With a limit of 9, a 12-character formatted amount keeps 12 until the user edits it
            // down to 9 or fewer characters.
            if (field->maxLength() > typing && text.length() <= typing) field->setMaxLength(typing);
        });
        Watch(txt[i]);
        if (f.upper) UpperCase(txt[i]);
        if (f.keys) FilterKeys(txt[i], QLatin1String(f.keys));
        // Pay periods and amounts are right-aligned like the figure labels.
        if (f.kind != Kind::Text) txt[i]->setAlignment(Qt::AlignRight);
    }
    // Widths are counted in "W" characters plus a margin: 10 for the file number, 17 for the name
    // and 5 for the department.
    txt[0]->setFixedWidth(charWidth * 10 + 12);
    txt[1]->setFixedWidth(charWidth * 17 + 12);
    txt[3]->setFixedWidth(charWidth * 5 + 12);
    // The three pay-period boxes get room for four digits.
    for (int i : {2, 4, 9})
        txt[i]->setFixedWidth(fm.horizontalAdvance(QStringLiteral("0000")) + 14);

    comProv = MakeProvinceBox();
    comProv->setFixedWidth(fm.horizontalAdvance(QStringLiteral("WW")) + 48);
    // The box receives the focus for its line edit.
    comProv->installEventFilter(this);

    comLanguage = MakeLanguageBox();
    comLanguage->setFixedWidth(fm.horizontalAdvance(QStringLiteral("Français")) + 48);

    chkSalesperson = new QCheckBox(QStringLiteral("Salesperson"), this);
    chkSalesperson->setObjectName(QStringLiteral("chkSalesperson"));
    chkUseOptionalCalc =
        new QCheckBox(QStringLiteral("Use optional calculation, if beneficial"), this);
    chkUseOptionalCalc->setObjectName(QStringLiteral("chkUseOptionalCalc"));
    chkMultipleVehicle = new QCheckBox(QStringLiteral("Show combined vehicles"), this);
    chkMultipleVehicle->setObjectName(QStringLiteral("chkMultipleVehicle"));
    // Only in the runs whose years grant the 2020 and 2021 relief.
    chkRelief2019 =
        new QCheckBox(QStringLiteral("Met the 2019 conditions (2020 and 2021 relief)"), this);
    chkRelief2019->setObjectName(QStringLiteral("chkRelief2019"));
    chkRelief2019->setVisible(ReliefYearsInRun());
    // Each box both marks the record as changed and reconfigures the window, so the figures follow
    // the tick.
    for (QCheckBox* box : {chkSalesperson, chkUseOptionalCalc, chkRelief2019, chkMultipleVehicle}) {
        Watch(box);
        connect(box, &QCheckBox::toggled, this, [this] { CheckBoxChanged(); });
    }

    cmdRefresh = new QPushButton(QStringLiteral("Refresh Calculations"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { RefreshClicked(); });

    // Fixed pitch, so that the columns of the lines stand under the heading.
    const QFont listFont(QStringLiteral("Courier New"), 10);
    lblVehicleHeading = new QLabel(this);
    lblVehicleHeading->setObjectName(QStringLiteral("lblVehicleHeading"));
    lblVehicleHeading->setFont(listFont);
    lstVehicles = new QListWidget(this);
    lstVehicles->setObjectName(QStringLiteral("lstVehicles"));
    lstVehicles->setFont(listFont);
    lstVehicles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstVehicles->installEventFilter(this);
    // Tall enough for five lines of the list's font.
    lstVehicles->setMinimumHeight(QFontMetrics(listFont).lineSpacing() * 5 + 8);
    // Each item's UserRole holds the vehicle number, which VehicleSelected uses to find the
    // record.
    connect(lstVehicles, &QListWidget::currentRowChanged, this,
            [this](int row) { VehicleSelected(row); });
    connect(lstVehicles, &QListWidget::itemDoubleClicked, this, [this] {
        if (Shell* m = TheShell()) m->runCommand(QStringLiteral("mnuVehiclesEdit"));
    });

    // In the Taxable Benefit frame, odd numbers are the current year and even numbers the planning
    // year. Pairs 1–2 are the single vehicle's federal figures, 3–4 its Quebec figures, 5–6 the
    // combined federal figures and 7–8 the combined Quebec figures.
    for (int i = 1; i <= 8; ++i)
        lblTB[i] = Figure(QStringLiteral("lblTB%1").arg(i));
    lblTBTotalCur = Figure(QStringLiteral("lblTBTotalCur"));
    lblTBTotalQCur = Figure(QStringLiteral("lblTBTotalQCur"));
    lblTBTotalPlan = Figure(QStringLiteral("lblTBTotalPlan"));
    lblTBTotalQPlan = Figure(QStringLiteral("lblTBTotalQPlan"));
    lblTBPerPdCur = Figure(QStringLiteral("lblTBPerPdCur"));
    lblTBPerPdQCur = Figure(QStringLiteral("lblTBPerPdQCur"));
    lblTBPerPdPlan = Figure(QStringLiteral("lblTBPerPdPlan"));
    lblTBPerPdQPlan = Figure(QStringLiteral("lblTBPerPdQPlan"));
    // The amounts included stand in the columns of the figures.
    for (QLineEdit* amount : {txt[5], txt[6], txt[7], txt[8]})
        amount->setFixedWidth(FigureWidth());

    // Editing: leaving a field.
    connect(txt[1], &QLineEdit::editingFinished, this, [this] {
        // The main window shows the name as typed once the user leaves the name box, even before
        // it is saved.
        if (Shell* m = TheShell()) m->ShowEmployeeNameTyped(txt[1]->text());
    });
    // The pay-period and amount fields are left through the event filter, which
    // can keep the focus in a field whose value is out of range.

    // The employee.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(6);
    struct Line {
        const char* caption;
        QWidget* field;
    };
    const Line lines[] = {{"Employee file number", txt[0]},
                          {"Employee name", txt[1]},
                          {"Department", txt[3]},
                          {"Province of employment", comProv},
                          {"Language (E / F)", comLanguage},
                          {"Pay periods per year", txt[2]}};
    int row = 0;
    for (const Line& l : lines) {
        QLabel* label = caption(QLatin1String(l.caption));
        // Each caption is the buddy of its field, which takes the focus in its place.
        label->setBuddy(l.field);
        fields->addWidget(label, row, 0);
        fields->addWidget(l.field, row, 1, Qt::AlignLeft);
        ++row;
    }
    auto* options = new QVBoxLayout;
    options->setSpacing(8);
    options->addWidget(chkSalesperson);
    options->addWidget(chkUseOptionalCalc);
    options->addWidget(chkRelief2019);
    options->addWidget(chkMultipleVehicle);
    options->addStretch(1);
    options->addWidget(cmdRefresh, 0, Qt::AlignLeft);
    // The options span all the employee rows in column 3; column 2 is a fixed gap and column 4
    // takes the spare width.
    fields->addLayout(options, 0, 3, row, 1);
    fields->setColumnMinimumWidth(2, 24);
    fields->setColumnStretch(4, 1);

    // Taxable Benefit: the selected vehicle and the vehicles combined.
    auto* tbFrame = new QGroupBox(QStringLiteral("Taxable Benefit"), this);
    tbFrame->setObjectName(QStringLiteral("fraTB"));
    auto* tb = new QGridLayout(tbFrame);
    tb->setHorizontalSpacing(8);
    lblSingle = centred(QStringLiteral("Single Vehicle"), QStringLiteral("lblSingle"));
    lblCombined = centred(QStringLiteral("Combined Vehicles"), QStringLiteral("lblCombined"));
    lblSingleFed = centred(QStringLiteral("Federal"), QStringLiteral("lblSingleFed"));
    lblSingleQue = centred(QStringLiteral("Quebec"), QStringLiteral("lblSingleQue"));
    lblCombinedFed = centred(QStringLiteral("Federal"), QStringLiteral("lblCombinedFed"));
    lblCombinedQue = centred(QStringLiteral("Quebec"), QStringLiteral("lblCombinedQue"));
    tb->addWidget(lblSingle, 0, 1, 1, 2);
    tb->addWidget(lblCombined, 0, 3, 1, 2);
    tb->addWidget(lblSingleFed, 1, 1);
    tb->addWidget(lblSingleQue, 1, 2);
    tb->addWidget(lblCombinedFed, 1, 3);
    tb->addWidget(lblCombinedQue, 1, 4);
    tb->addWidget(caption(QStringLiteral("Current year (") + cur + u')'), 2, 0);
    tb->addWidget(caption(QStringLiteral("Planning year (") + plan + u')'), 3, 0);
    for (int i = 0; i < 4; ++i) {
        tb->addWidget(lblTB[2 * i + 1], 2, i + 1);
        tb->addWidget(lblTB[2 * i + 2], 3, i + 1);
    }
    tb->setColumnStretch(5, 1);

    // Taxable Benefit Per Pay Period: both years, federal and Quebec.
    auto* ppFrame = new QGroupBox(QStringLiteral("Taxable Benefit Per Pay Period"), this);
    ppFrame->setObjectName(QStringLiteral("fraPerPay"));
    auto* pp = new QGridLayout(ppFrame);
    pp->setHorizontalSpacing(8);
    pp->addWidget(centred(cur, QStringLiteral("lblYearCur")), 0, 1, 1, 2);
    pp->addWidget(centred(plan, QStringLiteral("lblYearPlan")), 0, 3, 1, 2);
    pp->addWidget(caption(QStringLiteral("Pay periods to date")), 1, 0);
    pp->addWidget(txt[4], 1, 1, Qt::AlignRight);
    pp->addWidget(txt[9], 1, 3, Qt::AlignRight);
    for (int y = 0; y < 2; ++y) {
        lblPerPdFed[y] = centred(QStringLiteral("Federal"), y == 0 ? QStringLiteral("lblFedCur")
                                                                   : QStringLiteral("lblFedPlan"));
        lblPerPdQue[y] = centred(QStringLiteral("Quebec"), y == 0 ? QStringLiteral("lblQueCur")
                                                                  : QStringLiteral("lblQuePlan"));
        pp->addWidget(lblPerPdFed[y], 2, 1 + 2 * y);
        pp->addWidget(lblPerPdQue[y], 2, 2 + 2 * y);
    }
    pp->addWidget(caption(QStringLiteral("Amount for the year (all vehicles)")), 3, 0);
    pp->addWidget(lblTBTotalCur, 3, 1);
    pp->addWidget(lblTBTotalQCur, 3, 2);
    pp->addWidget(lblTBTotalPlan, 3, 3);
    pp->addWidget(lblTBTotalQPlan, 3, 4);
    pp->addWidget(caption(QStringLiteral("Amount included to date")), 4, 0);
    // The four boxes follow the columns above them: current federal, current Quebec, planning
    // federal, planning Quebec, the same order as kFields 5 to 8.
    for (int i = 0; i < 4; ++i)
        pp->addWidget(txt[5 + i], 4, 1 + i);
    pp->addWidget(caption(QStringLiteral("Amount per remaining pay period")), 5, 0);
    pp->addWidget(lblTBPerPdCur, 5, 1);
    pp->addWidget(lblTBPerPdQCur, 5, 2);
    pp->addWidget(lblTBPerPdPlan, 5, 3);
    pp->addWidget(lblTBPerPdQPlan, 5, 4);
    pp->setColumnStretch(5, 1);
    // Kept so that AlignFrames can line the frames up again after ConfigureForm changes the
    // captions' language.
    tbGrid_ = tb;
    ppGrid_ = pp;
    AlignFrames();

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->setSpacing(8);
    body->addLayout(fields);
    body->addSpacing(4);
    body->addWidget(lblVehicleHeading);
    body->addWidget(lstVehicles, 1);
    body->addWidget(tbFrame);
    body->addWidget(ppFrame);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(toolBar());
    outer->addLayout(body, 1);

    // Tab order: the employee, the options, the pay periods and amounts, the list.
    QWidget* order[] = {txt[0],         txt[1],
                        txt[3],         comProv,
                        comLanguage,    txt[2],
                        chkSalesperson, chkUseOptionalCalc,
                        chkRelief2019,  chkMultipleVehicle,
                        cmdRefresh,     lstVehicles,
                        txt[4],         txt[9],
                        txt[5],         txt[6],
                        txt[7],         txt[8]};
    // Each widget is chained to the one before it, in the order of the list.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    lblVehicleHeading->setText(VehicleHeading());
}

void EmployeeEditor::AlignFrames() {
    // Both frames keep their figure columns in line, whatever the captions' language.
    int width = 0;
    // The widest caption in column 0 of either frame sets both frames' first column, so their
    // figure columns stand under each other.
    for (QGridLayout* grid : {tbGrid_, ppGrid_})
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* item = grid->itemAtPosition(row, 0))
                if (item->widget()) width = std::max(width, item->widget()->sizeHint().width());
    tbGrid_->setColumnMinimumWidth(0, width);
    ppGrid_->setColumnMinimumWidth(0, width);
}

void EmployeeEditor::SetFieldText(QLineEdit* field, const QString& text) {
    const int typing = field->property(kTypingLength).toInt();
    // The limit is raised before setText, which would otherwise cut the text to maxLength. With a
    // typed limit of 9 and an 11-character text, the limit becomes 11.
    field->setMaxLength(std::max<int>(typing, static_cast<int>(text.length())));
    field->setText(text);
}

// --- Record set, load, save --------------------------------------------------

QString EmployeeEditor::SaveQuestion() const {
    // Tr picks the English or the French text for the interface language.
    return Tr(QStringLiteral("Do you want to save changes to Employee record?"),
              QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'employé?"));
}

RecordSet* EmployeeEditor::Records() const {
    return State().rsEmployee.get();
}

void EmployeeEditor::SelectLanguage(const QString& letter) {
    // Index 1 is French, 0 English, and -1 (nothing chosen) for any other letter or an empty one.
    comLanguage->setCurrentIndex(IsFrench(letter) ? 1 : IsEnglish(letter) ? 0 : -1);
}

QString EmployeeEditor::LanguageLetter() const {
    // "E" or "F" in the English interface and "A" or "F" in the French one; empty when no language
    // is chosen.
    return comLanguage->currentIndex() < 0 ? QString() : comLanguage->currentText().left(1);
}

bool EmployeeEditor::LoadFields() {
    ProgramState& s = State();
    try {
        // Cleared first, so a load that finds no employee also leaves the window unchanged.
        setDirty(false);
        if (!s.rsEmployee || !s.hasEmployee()) return false;
        {
            // Everything filled inside this block is not an edit, and handlers that check
            // loading() leave the configuring to the end of the load.
            Loading loading(this);
            const Row r = s.rsEmployee->row();
            // Taken before the fields are touched; a later save compares against this row.
            RememberLoaded();
            auto text = [&](const char* field) { return CStrX(r.value(QLatin1String(field))); };
            for (int i = 0; i < 10; ++i)
                SetFieldText(txt[i], text(kFields[i].field));
            const QString prov = text("Prov");
            // MatchFixedString compares without case. The stored code is then put back as the edit
            // text, so a code that matches no item is still shown.
            comProv->setCurrentIndex(comProv->findText(prov, Qt::MatchFixedString));
            comProv->setEditText(prov);
            chkSalesperson->setChecked(CB2Chk(r.value(QStringLiteral("Salesperson"))) == 1);
            chkUseOptionalCalc->setChecked(CB2Chk(r.value(QStringLiteral("UseOptionalCalc"))) == 1);
            chkMultipleVehicle->setChecked(CB2Chk(r.value(QStringLiteral("MultipleVehicle"))) == 1);
            chkRelief2019->setChecked(CB2Chk(r.value(QStringLiteral("Relief2019"))) == 1);
            SelectLanguage(text("Language"));
            // Inside the guard, so the placeholder name is not an edit.
            if (txt[1]->text().isEmpty()) txt[1]->setText(UnnamedEmployee());

            if (Shell* m = TheShell()) m->ShowCurrentEmployeeName();
            // Opened inside the guard, so the vehicle list filled from it does not count as a
            // change.
            OpenVehicleRecordset();
        }
        // No language of its own: the company's, else the interface's. This counts
        // as a change, so that the choice gets stored.
        if (comLanguage->currentIndex() < 0) {
            const QString company =
                s.hasCompany() ? CStrX(s.rsCompany->value(QStringLiteral("Language"))) : QString();
            if (IsFrench(company))
                comLanguage->setCurrentIndex(1);
            else if (IsEnglish(company))
                comLanguage->setCurrentIndex(0);
            else
                comLanguage->setCurrentIndex(InFrench() ? 1 : 0);
        }
        // Configure, then format: ConfigureForm computes the figures from the loaded values before
        // the amounts are formatted.
        ConfigureForm();
        FormatData();
        return true;
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("LoadFields"));
        return false;
    }
}

void EmployeeEditor::FormatData() {
    try {
        // Reformatting rewrites the text, which must not mark the record as changed.
        Formatting formatting(this);
        for (int i = 0; i < 10; ++i)
            if (kFields[i].kind == Kind::Amount) SetFieldText(txt[i], FormatCur0(txt[i]->text()));
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("FormatData"));
    }
}

bool EmployeeEditor::EditsOK() {
    try {
        // A figure field still holding the focus has not been left yet, for example when Save
        // comes from Ctrl+S, so its check and formatting run here first.
        if (!FinishEdit()) return false;
        if (!IsProv(comProv->currentText())) {
            // An unknown province keeps the save from going on and puts the focus back in the box.
            comProv->setFocus();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("EditsOK"));
        return false;
    }
}

bool EmployeeEditor::AskFixVehicleRecords() {
    ProgramState& s = State();
    // Asked only when the stored record is not a salesperson, the box is now ticked, and a vehicle
    // is available in either year.
    if (CIntX(s.rsEmployee->value(QStringLiteral("Salesperson"))) != 0 ||
        !chkSalesperson->isChecked())
        return false;
    if (!AnyAvailableInEitherYear(VehicleRows())) return false;
    const bool yes = ConfirmNo(
        Tr(QStringLiteral("You are changing this employee to a salesperson. ") +
               QStringLiteral("Vehicle costs and other vehicle information must be ") +
               QStringLiteral("updated.  Click Yes to make ") +
               QStringLiteral("the changes, No to leave this employee as a non-salesperson."),
           QStringLiteral("Vous avez demandé de changer cet employé en vendeur. ") +
               QStringLiteral("Les coûts de véhicule doivent être mis à jour. Cliquetez ") +
               QStringLiteral("Oui pour faire les changements ou Non pour laisser cet employé en "
                              "tant que non-vendeur")),
        Tr(QStringLiteral("Update Vehicle Information for Salesperson?"),
           QStringLiteral("Changer Les Renseignements des Véhicules?")));
    if (!yes) {
        MsgBox(Tr(QStringLiteral("Employee NOT changed to salesperson."),
                  QStringLiteral("L'employé(e) n'a pas été changé.")));
        // Saved as a non-salesperson; the save reconfigures afterwards.
        const QSignalBlocker block(chkSalesperson);
        chkSalesperson->setChecked(false);
    }
    return yes;
}

bool EmployeeEditor::Update() {
    ProgramState& s = State();
    RecordSet* rs = s.rsEmployee.get();
    // Returns false with no employee to save, which makes AskSave answer Cancel.
    if (!rs || !s.hasEmployee()) return false;
    try {
        if (txt[1]->text().isEmpty()) txt[1]->setText(UnnamedEmployee());
        // A change of case only does not count as a new name.
        const bool nameChanged =
            CStrX(rs->value(QStringLiteral("Name"))).compare(txt[1]->text(), Qt::CaseInsensitive) !=
            0;
        // Taken from the tick before the question below, which may untick the box.
        const bool becomesSalesperson =
            CIntX(rs->value(QStringLiteral("Salesperson"))) == 0 && chkSalesperson->isChecked();
        const bool fixVehicles = AskFixVehicleRecords();
        // The vehicle the window stood on, so the rebuilt list can return to it.
        const QVariant vehicleWas = s.rsVehicle && s.rsVehicle->AbsolutePosition() >= 0
                                        ? s.rsVehicle->value(QStringLiteral("VehicleNumber"))
                                        : QVariant();
        Row values;
        for (int i = 0; i < 10; ++i)
            values.set(QLatin1String(kFields[i].field),
                       StoredValue(kFields[i].kind, txt[i]->text()));
        values.set(QStringLiteral("Prov"), comProv->currentText());
        values.set(QStringLiteral("Salesperson"), chkSalesperson->isChecked());
        values.set(QStringLiteral("UseOptionalCalc"), chkUseOptionalCalc->isChecked());
        values.set(QStringLiteral("MultipleVehicle"), chkMultipleVehicle->isChecked());
        // Stored only when the run covers the relief years and the record has the column.
        if (ReliefYearsInRun() && rs->row().contains(QStringLiteral("Relief2019")))
            values.set(QStringLiteral("Relief2019"), chkRelief2019->isChecked());
        values.set(QStringLiteral("Language"), LanguageLetter());
        try {
            // The loaded row lets the save detect that another user saved the record since it was
            // loaded. The vehicle records are passed only when the user agreed to update them.
            SaveEmployee(*rs, Loaded(), values, fixVehicles ? s.rsVehicle.get() : nullptr,
                         s.rsCompany->row());
        } catch (...) {
            // The record sets show the stored records again.
            if (s.rsVehicle && s.rsVehicle->AbsolutePosition() >= 0) s.rsVehicle->refresh();
            throw;
        }
        // The row just saved becomes the one the next save compares against.
        RememberLoaded();
        setDirty(false);

        // Becoming a salesperson changes the vehicles' records, so the list and the vehicle window
        // are rebuilt and return to the vehicle shown before the save.
        if (becomesSalesperson && s.rsVehicle && !s.rsVehicle->isEmpty()) {
            ShowVehicleList();
            if (vehicleWas.isValid() && FindVehicle(*s.rsVehicle, vehicleWas.toLongLong()))
                MoveInVehicleList();
            RefreshVehicleForm();
        }
        ConfigureForm();
        if (Shell* m = TheShell())
            if (RecordEditor* vehicles = m->editor(EditorKind::Vehicle)) vehicles->ConfigureForm();
        // Only a new name is announced, so the other windows show it.
        if (nameChanged) {
            emit s.employeeChanged();
            emit s.recordsChanged();
        }
        return true;
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("UpdateEmployee"));
        // When another user saved first, the window now shows the stored record.
        ShowStoredAfterConflict(e);
        return false;
    }
}

void EmployeeEditor::NewRecord() {
    ProgramState& s = State();
    Shell* m = TheShell();
    try {
        // The vehicle is asked first, then this employee, then the company; the first Cancel stops
        // the chain.
        if (AskSaveVehicle() == Answer::Cancel || AskSave() == Answer::Cancel ||
            AskSaveCompany() == Answer::Cancel) {
            // Nothing is created; a window holding edits the user kept stays open.
            if (!Dirty() && m)
                QTimer::singleShot(0, m->mainWidget(),
                                   [m] { m->closeEditor(EditorKind::Employee); });
            return;
        }
        if (!s.hasCompany() || !s.rsEmployee) return;
        // The new record is built from the current company's row.
        AddEmployee(*s.rsEmployee, NewEmployeeValues(s.rsCompany->row()));

        LoadFields();
        show();
        // The name box takes the focus with its placeholder selected, so typing replaces it.
        txt[1]->setFocus();
        txt[1]->selectAll();
        emit s.recordsChanged();
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("NewEmployee"));
    }
}

void EmployeeEditor::AfterMove() {
    LoadFields(); // configures and formats too
    // Other windows follow the current employee.
    emit State().currentMoved();
}

void EmployeeEditor::SaveDeclined() {
    // LoadFields clears the flag and configures and formats, so nothing more is needed.
    LoadFields();
}

void EmployeeEditor::closeEvent(QCloseEvent* e) {
    // The close may be refused; the main window's name is reset only when the window really
    // closes.
    EditorBase::closeEvent(e);
    // A name typed but not saved leaves the main window.
    if (e->isAccepted())
        if (Shell* m = TheShell()) m->ShowCurrentEmployeeName();
}

// --- Configure and the benefit display ---------------------------------------

void EmployeeEditor::ConfigureForm(int mode) {
    // configuring_ stops re-entry: unticking a box below emits toggled, which calls
    // CheckBoxChanged and would run this method again. The mode is passed to ShowTB, and only mode
    // 0 also fills the per-pay figures.
    if (configuring_) return;
    configuring_ = true;
    const auto done = qScopeGuard([this] { configuring_ = false; });
    try {
        ProgramState& s = State();
        const bool dealership =
            s.hasCompany() && CIntX(s.rsCompany->value(QStringLiteral("Dealership"))) != 0;
        chkSalesperson->setEnabled(dealership);
        // Only a dealership's employees can be salespeople. A stored tick is cleared here, outside
        // the load guard, so the record counts as changed.
        if (!dealership && chkSalesperson->isChecked()) chkSalesperson->setChecked(false);
        ShowTB(mode);
        FixLanguageCaptions(this);
        // Not among the shared captions; the French window still reads French.
        if (InFrench()) cmdRefresh->setText(QStringLiteral("Recalculer"));
        AlignFrames();
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("ConfigureForm"));
    }
}

QVector<Row> EmployeeEditor::VehicleRows() const {
    QVector<Row> rows;
    const ProgramState& s = State();
    if (!s.rsVehicle || s.rsVehicle->isEmpty()) return rows;
    // A clone is walked so that rsVehicle stays on its current record.
    std::unique_ptr<RecordSet> v = s.rsVehicle->Clone();
    for (v->MoveFirst(); !v->isEOF(); v->MoveNext())
        rows.append(v->row());
    return rows;
}

Row EmployeeEditor::EmployeeForFigures() const {
    // Salesperson and the optional calculation count as stored; the pay periods
    // and the amounts included count as they stand in the window.
    Row r = State().rsEmployee->row();
    // Only the non-text fields are overlaid on the stored row.
    for (int i = 0; i < 10; ++i)
        if (kFields[i].kind != Kind::Text)
            r.set(QLatin1String(kFields[i].field), StoredValue(kFields[i].kind, txt[i]->text()));
    return r;
}

void EmployeeEditor::ShowTB(int mode) {
    ProgramState& s = State();
    try {
        if (!s.hasEmployee()) return;
        const Row employee = s.rsEmployee->row();
        // The province is read from the stored record, not from the box, so a new province changes
        // the columns only once it is saved.
        const bool quebec = CStrX(employee.value(QStringLiteral("Prov")))
                                .compare(QLatin1String("QC"), Qt::CaseInsensitive) == 0;
        const QVector<Row> vehicles = VehicleRows();
        const bool hasVehicle = !vehicles.isEmpty();

        // A box stored ticked for vehicles that cannot be combined is unticked,
        // which counts as a change.
        const bool combinable = IsCombined(vehicles);
        chkMultipleVehicle->setEnabled(combinable);
        if (!combinable && chkMultipleVehicle->isChecked()) chkMultipleVehicle->setChecked(false);
        const bool combined = chkMultipleVehicle->isChecked();

        // The single vehicle's federal figures need a vehicle; the Quebec columns also need the QC
        // province; the combined columns need the box ticked, and their Quebec ones QC too.
        for (QWidget* w : {static_cast<QWidget*>(lblTB[1]), static_cast<QWidget*>(lblTB[2])})
            w->setVisible(hasVehicle);
        for (QWidget* w : {lblTB[3], lblTB[4], lblSingleFed, lblSingleQue})
            w->setVisible(hasVehicle && quebec);
        for (QWidget* w : {lblTB[5], lblTB[6], lblSingle, lblCombined})
            w->setVisible(combined);
        for (QWidget* w : {lblTB[7], lblTB[8], lblCombinedFed, lblCombinedQue})
            w->setVisible(combined && quebec);
        for (QWidget* w : {lblTBTotalCur, lblTBTotalPlan, lblTBPerPdCur, lblTBPerPdPlan})
            w->setVisible(hasVehicle);
        for (QWidget* w :
             {static_cast<QWidget*>(lblPerPdFed[0]), static_cast<QWidget*>(lblPerPdFed[1]),
              static_cast<QWidget*>(lblPerPdQue[0]), static_cast<QWidget*>(lblPerPdQue[1]),
              static_cast<QWidget*>(lblTBTotalQCur), static_cast<QWidget*>(lblTBTotalQPlan),
              static_cast<QWidget*>(lblTBPerPdQCur), static_cast<QWidget*>(lblTBPerPdQPlan),
              static_cast<QWidget*>(txt[6]), static_cast<QWidget*>(txt[8])})
            w->setVisible(hasVehicle && quebec);
        if (!hasVehicle) return;

        const Row company = s.rsCompany->row();
        // The vehicle the record set stands on, otherwise the employee's first vehicle.
        const Row& vehicle =
            s.rsVehicle->AbsolutePosition() >= 0 ? s.rsVehicle->row() : vehicles.first();
        // The first call fills the current-year row and the second the planning-year row, with the
        // same text in the federal and Quebec labels.
        const QString single[2] = {FormatCur0(Money(CalcTB(vehicle, employee, company, true))),
                                   FormatCur0(Money(CalcTB(vehicle, employee, company, false)))};
        lblTB[1]->setText(single[0]);
        lblTB[3]->setText(single[0]);
        lblTB[2]->setText(single[1]);
        lblTB[4]->setText(single[1]);
        // A mode other than 0 stops after the single-vehicle figures.
        if (mode != 0) return;
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("ShowTB"));
        return;
    }

    // ShowPerPay: the amounts for the year and per remaining pay period.
    try {
        const QVector<Row> vehicles = VehicleRows();
        // The figures use the pay periods and amounts as typed, not yet saved.
        const Row employee = EmployeeForFigures();
        const Row company = s.rsCompany->row();
        const bool combined = chkMultipleVehicle->isChecked();
        QLabel* total[2] = {lblTBTotalCur, lblTBTotalPlan};
        QLabel* totalQ[2] = {lblTBTotalQCur, lblTBTotalQPlan};
        QLabel* perPay[2] = {lblTBPerPdCur, lblTBPerPdPlan};
        QLabel* perPayQ[2] = {lblTBPerPdQCur, lblTBPerPdQPlan};
        // y 0 is the current year and y 1 the planning year; the combined labels are filled only
        // when the box is ticked.
        for (int y = 0; y < 2; ++y) {
            const YearBenefit b =
                EmployeeYearBenefit(vehicles, employee, company, y == 0, combined);
            const QString amount = FormatCur0(Money(b.amount));
            if (combined) {
                lblTB[5 + y]->setText(amount);
                lblTB[7 + y]->setText(amount);
            }
            total[y]->setText(amount);
            totalQ[y]->setText(amount);
            perPay[y]->setText(FormatCur0(Money(b.perPayFederal)));
            perPayQ[y]->setText(FormatCur0(Money(b.perPayQuebec)));
        }
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("ShowPerPay"));
    }
}

// --- The vehicle list ------------------------------------------------------------

void EmployeeEditor::ShowVehicleList() {
    ProgramState& s = State();
    // While the list is rebuilt, clear and setCurrentRow fire currentRowChanged; the flag keeps
    // VehicleSelected from treating those as picks.
    fillingList_ = true;
    const auto done = qScopeGuard([this] { fillingList_ = false; });
    try {
        lblVehicleHeading->setText(VehicleHeading());
        lstVehicles->clear();
        if (!s.rsVehicle || s.rsVehicle->isEmpty()) return;
        std::unique_ptr<RecordSet> v = s.rsVehicle->Clone();
        const int dates = DateColumnWidth();
        for (v->MoveFirst(); !v->isEOF(); v->MoveNext()) {
            // Description padded to 35 plus a space, then the available date padded to the date
            // column, then the return date, lined up under VehicleHeading.
            const QString line =
                PadR(v->value(QStringLiteral("Description")), 35) + u' ' +
                PadR(FormatDateMedium(v->value(QStringLiteral("DateAvailable"))), dates) +
                FormatDateMedium(v->value(QStringLiteral("DateReturned")));
            auto* item = new QListWidgetItem(line, lstVehicles);
            item->setData(Qt::UserRole, CLngX(v->value(QStringLiteral("VehicleNumber"))));
        }
        const int current = s.hasEmployee()
                                ? CLngX(s.rsEmployee->value(QStringLiteral("CurrentVehicleNumber")))
                                : 0;
        // The employee's current vehicle, otherwise the first line.
        int row = 0;
        for (int i = 0; i < lstVehicles->count(); ++i)
            if (lstVehicles->item(i)->data(Qt::UserRole).toInt() == current) {
                row = i;
                break;
            }
        // List rows and record positions come from the same walk, so one row number selects both.
        s.rsVehicle->setAbsolutePosition(row);
        lstVehicles->setCurrentRow(row);
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("ShowVehicleList"));
    }
}

void EmployeeEditor::MoveInVehicleList() {
    fillingList_ = true;
    const auto done = qScopeGuard([this] { fillingList_ = false; });
    try {
        const ProgramState& s = State();
        const int row = s.rsVehicle ? s.rsVehicle->AbsolutePosition() : -1;
        // A position outside the list leaves the selection where it is.
        if (row >= 0 && row < lstVehicles->count()) lstVehicles->setCurrentRow(row);
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("MoveInVehicleList"));
    }
}

void EmployeeEditor::VehicleListChanged() {
    ShowVehicleList();
    RefreshVehicleForm();
    // While loading, the load configures the whole window afterwards.
    if (!loading()) ConfigureForm(1);
}

void EmployeeEditor::VehicleSelected(int row) {
    if (fillingList_ || row < 0) return;
    try {
        // The number is read before the question, because answering No may rebuild the list under
        // this row.
        const QVariant number = lstVehicles->item(row)->data(Qt::UserRole);
        if (AskSaveVehicle() == Answer::Cancel) {
            // The list goes back to the record set's current vehicle.
            MoveInVehicleList(); // the old selection stays
            return;
        }
        // Answering No may have deleted a vehicle never saved and rebuilt the list,
        // so the vehicle is found by its number, not by the line.
        RecordSet* rs = State().rsVehicle.get();
        if (!rs || rs->isEmpty()) return;
        FindVehicle(*rs, number.toLongLong());
        MoveInVehicleList();
        RefreshVehicleForm();
        ConfigureForm(1);
    } catch (const std::exception& e) {
        HandleError(e, kProc + QStringLiteral("lstVehicles_Click"));
    }
}

// --- Editing -------------------------------------------------------------------

void EmployeeEditor::CheckBoxChanged() {
    // During a load or a configure, the caller configures afterwards.
    if (loading() || configuring_) return;
    ConfigureForm();
}

bool EmployeeEditor::IsFigureField(const QObject* field) const {
    const int i = BoxIndex(txt, field);
    // Pay-period and amount boxes are checked when left; text boxes never are.
    return i >= 0 && kFields[i].kind != Kind::Text;
}

bool EmployeeEditor::LeaveField(QLineEdit* field) {
    // Fields filled by a load pass without a check.
    if (loading()) return true;
    if (const int i = BoxIndex(txt, field); i >= 0 && kFields[i].kind == Kind::PayPeriods) {
        // Returning false keeps the focus in the field, since the caller treats it as out of
        // range.
        if (!WholeInRange(CIntX(field->text()), FieldRanges::PayPeriods,
                          QStringLiteral("Pay periods"), QStringLiteral("Les périodes de paie")))
            return false;
    } else {
        // An invalid amount is left unformatted and the field keeps the focus.
        if (!IsValidCur(field->text())) return false;
        Formatting formatting(this);
        SetFieldText(field, FormatCur0(field->text()));
    }
    // The figures are worked out again from the values now in the boxes.
    ConfigureForm();
    return true;
}

bool EmployeeEditor::FinishEdit() {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field || !IsFigureField(field)) return true;
    // The message box of a failed check takes the focus; the flag keeps that focus-out from
    // checking the field a second time, and the rollback clears it on return.
    QScopedValueRollback<bool> busy(leaving_, true);
    return LeaveField(field);
}

void EmployeeEditor::ProvinceLeft() {
    if (IsProv(comProv->currentText())) return;
    // The focus goes back from the event loop, once the move to the other widget has finished.
    QTimer::singleShot(0, comProv, [box = comProv] { box->setFocus(); });
}

void EmployeeEditor::RefreshClicked() {
    const ProgramState& s = State();
    // Refreshing is a save: only edits and at least one vehicle make it run.
    if (Dirty() && !loading() && s.rsVehicle && !s.rsVehicle->isEmpty()) Save();
}

bool EmployeeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comProv && event->type() == QEvent::FocusIn) {
        // The box passes the focus to its line edit without its event filters.
        QTimer::singleShot(0, comProv, [box = comProv] { box->lineEdit()->selectAll(); });
    } else if (watched == comProv && event->type() == QEvent::FocusOut && isVisible()) {
        // Only the user leaving the box: not a message box or the box's own list.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
            GuardedVoid(kProc + QStringLiteral("comProv_LostFocus"), [this] { ProvinceLeft(); });
    } else if (event->type() == QEvent::FocusOut && !leaving_ && IsFigureField(watched) &&
               isVisible()) {
        // Switching to another window or opening a menu does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* to = QApplication::focusWidget();
        // QWidget::window() is named because this class's own window() returns this; the check
        // runs only when the focus moves to another widget of the same top-level window.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason && to && to->window() == QWidget::window()) {
            auto* field = static_cast<QLineEdit*>(watched);
            QScopedValueRollback<bool> busy(leaving_, true);
            if (!Guarded(kProc + QStringLiteral("txt_LostFocus"), true,
                         [&] { return LeaveField(field); }))
                field->setFocus(Qt::OtherFocusReason); // out of range: the focus stays
        }
    } else if (watched == lstVehicles && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete in the list deletes the selected vehicle through the menu command and is consumed
        // here.
        if (Shell* m = TheShell()) m->runCommand(QStringLiteral("mnuVehiclesDelete"));
        return true;
    }
    // The base filter still selects the text on focus-in.
    return EditorBase::eventFilter(watched, event);
}
