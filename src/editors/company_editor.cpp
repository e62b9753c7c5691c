/*
 * Shows and edits the current company of rsCompany: twelve text boxes described by kFields, a
 * province box, a language box and two check boxes. LoadFields fills the widgets from the record,
 * ConfigureForm enables the average-cost fields for dealerships and writes the year captions, and
 * FormatData formats the amounts. The event filter checks pay periods, amounts and the province as
 * focus leaves a field, and EditsOK repeats the check for the field still being edited before
 * Update writes through SaveCompany. After a save, the employee and vehicle record sets are read
 * again and their windows reloaded unless they hold unsaved changes.
 */
#include "company_editor.h"

#include "captions.h"
#include "company_records.h"
#include "conversions.h"
#include "error_reporter.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "province_combo.h"
#include "provinces.h"
#include "shell.h"
#include "text_forms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

QString UnnamedCompany() {
    return Tr(QStringLiteral("(Unnamed company)"), QStringLiteral("(Nouvelle compagnie)"));
}

// What an average cost field lets the user type.
constexpr int kAveCostLength = 12;

// The company's text boxes in the order of txt_.
using Kind = TextBoxField::Kind;
// Position matters: txt_[i] is described by kFields[i], and the code below names indexes directly
// (1 is Name1, 8 and 9 the average costs, 10 and 11 the pay periods to date). Reordering entries
// would break both. Each entry gives the field name, the maximum length, the kind, the allowed
// keys or null, and whether input is upper-cased.
constexpr TextBoxField kFields[] = {
    {"FileNumber", 15, Kind::Text, nullptr, false},
    {"Name1", 40, Kind::Text, nullptr, false},
    {"Name2", 40, Kind::Text, nullptr, false},
    {"Address1", 30, Kind::Text, nullptr, false},
    {"Address2", 30, Kind::Text, nullptr, false},
    {"City", 30, Kind::Text, nullptr, false},
    {"Postal", 10, Kind::Text, nullptr, true},
    {"PayPeriods", 2, Kind::PayPeriods, "NZ+", false},
    {"AveCostCurr", kAveCostLength, Kind::Amount, "N", false},
    {"AveCostPlan", kAveCostLength, Kind::Amount, "N", false},
    {"PayPeriodsToDateCur", 2, Kind::PayPeriods, nullptr, false},
    {"PayPeriodsToDatePlan", 2, Kind::PayPeriods, nullptr, false},
};
static_assert(std::size(kFields) == 12, "one entry per text box");

// An average cost in whole dollars may be longer than what can be typed
// ("(999,999,999)"); it is shown whole, not cut.
void SetAmountText(QLineEdit* field, const QString& text) {
    // Example: a 15-character text raises the limit to 15, and a shorter one sets it back to 12,
    // so typing stays limited while a longer stored amount is still shown in full.
    field->setMaxLength(std::max<int>(kAveCostLength, static_cast<int>(text.size())));
    field->setText(text);
}

// After the company was saved: the record set reads its current record again, and
// its window, when open without unsaved changes, shows what is stored now. A
// window with unsaved changes keeps them; its save reports a record changed here.
void ShowStored(Shell* main, EditorKind kind, RecordSet* rs) {
    // The record set is refreshed only when it is positioned on a record. Any error is swallowed
    // here and left for LoadFields to report.
    try {
        if (rs && !rs->isEmpty() && rs->AbsolutePosition() >= 0) rs->refresh();
    } catch (...) {
        // LoadFields reports what cannot be read.
    }
    // A window with unsaved changes is skipped so that its edits are not overwritten, and a window
    // whose load fails is left as it is.
    RecordEditor* e = main ? main->editor(kind) : nullptr;
    if (!e || e->Dirty()) return;
    if (!e->LoadFields()) return;
    e->ConfigureForm();
    e->FormatData();
}
} // namespace

CompanyEditor::CompanyEditor(QWidget* parent) : EditorBase(EditorKind::Company, parent) {
    setObjectName(QStringLiteral("Company"));
    setWindowTitle(QStringLiteral("Company Information"));
    BuildToolBar();

    // The boxes are named "txt0" to "txt11" after their index. Every kind other than Text is
    // right-aligned.
    for (int i = 0; i < 12; ++i) {
        const TextBoxField& f = kFields[i];
        txt_[i] = new QLineEdit(this);
        txt_[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        txt_[i]->setMaxLength(f.length);
        Watch(txt_[i]);
        if (f.kind != Kind::Text) txt_[i]->setAlignment(Qt::AlignRight);
        if (f.keys) FilterKeys(txt_[i], QLatin1String(f.keys));
        if (f.upper) UpperCase(txt_[i]);
    }

    comProv = MakeProvinceBox();
    // The province box goes through this window's event filter, so leaving it checks the province.
    comProv->installEventFilter(this);

    comLanguage = MakeLanguageBox();

    chkDealership = new QCheckBox(QStringLiteral("Ruva dealership or leasing business"), this);
    chkDealership->setObjectName(QStringLiteral("chkDealership"));
    Watch(chkDealership);
    // clicked fires only for user clicks, not for setChecked. That is why LoadFields' callers and
    // FixEmployeeRecords call ConfigureForm themselves after changing the box.
    connect(chkDealership, &QCheckBox::clicked, this, [this] { ConfigureForm(); });
    chkLargeBusiness =
        new QCheckBox(QStringLiteral("Large business required to recapture ITCs"), this);
    chkLargeBusiness->setObjectName(QStringLiteral("chkLargeBusiness"));
    Watch(chkLargeBusiness);

    for (int i = 0; i < 2; ++i) {
        lblAveCost[i] = new QLabel(this);
        lblAveCost[i]->setObjectName(QStringLiteral("lblAveCost%1").arg(i));
        lblToDate[i] = new QLabel(this);
        lblToDate[i]->setObjectName(QStringLiteral("lblToDate%1").arg(i));
    }
    // The name and the two average costs also go through this window's event filter, so leaving
    // them runs FieldLeft.
    for (QLineEdit* f : {txt_[1], txt_[8], txt_[9]})
        f->installEventFilter(this);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    int row = 0;
    grid->addWidget(label(QStringLiteral("File number"), txt_[0]), row, 0);
    grid->addWidget(txt_[0], row++, 1);
    grid->addWidget(label(QStringLiteral("Name"), txt_[1]), row, 0);
    grid->addWidget(txt_[1], row++, 1, 1, 3);
    grid->addWidget(txt_[2], row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Address"), txt_[3]), row, 0);
    grid->addWidget(txt_[3], row++, 1, 1, 3);
    grid->addWidget(txt_[4], row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("City"), txt_[5]), row, 0);
    grid->addWidget(txt_[5], row++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Province"), comProv), row, 0);
    grid->addWidget(comProv, row, 1);
    grid->addWidget(label(QStringLiteral("Postal code"), txt_[6]), row, 2);
    grid->addWidget(txt_[6], row++, 3);
    grid->addWidget(label(QStringLiteral("Language (E / F)"), comLanguage), row, 0);
    grid->addWidget(comLanguage, row++, 1);
    grid->addWidget(chkDealership, row++, 0, 1, 4);
    grid->addWidget(chkLargeBusiness, row++, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("Pay periods per year"), txt_[7]), row, 0);
    grid->addWidget(txt_[7], row++, 1);
    grid->addWidget(lblAveCost[0], row, 0);
    grid->addWidget(txt_[8], row, 1);
    grid->addWidget(lblToDate[0], row, 2);
    grid->addWidget(txt_[10], row++, 3);
    grid->addWidget(lblAveCost[1], row, 0);
    grid->addWidget(txt_[9], row, 1);
    grid->addWidget(lblToDate[1], row, 2);
    grid->addWidget(txt_[11], row++, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);

    // The fields keep a readable width however wide the window is.
    auto* form = new QWidget(this);
    form->setLayout(grid);
    form->setMaximumWidth(820);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 8);
    column->addWidget(toolBar());
    column->addWidget(form, 1, Qt::AlignLeft);

    // The tab order follows the grid row by row, from left to right.
    setTabOrder(txt_[0], txt_[1]);
    setTabOrder(txt_[1], txt_[2]);
    setTabOrder(txt_[2], txt_[3]);
    setTabOrder(txt_[3], txt_[4]);
    setTabOrder(txt_[4], txt_[5]);
    setTabOrder(txt_[5], comProv);
    setTabOrder(comProv, txt_[6]);
    setTabOrder(txt_[6], comLanguage);
    setTabOrder(comLanguage, chkDealership);
    setTabOrder(chkDealership, chkLargeBusiness);
    setTabOrder(chkLargeBusiness, txt_[7]);
    setTabOrder(txt_[7], txt_[8]);
    setTabOrder(txt_[8], txt_[9]);
    setTabOrder(txt_[9], txt_[10]);
    setTabOrder(txt_[10], txt_[11]);
    // Enables the average-cost fields and writes the year captions for a form that holds no record
    // yet.
    ConfigureForm();
}

RecordSet* CompanyEditor::Records() const {
    return State().rsCompany.get();
}

QString CompanyEditor::SaveQuestion() const {
    return Tr(
        QStringLiteral("Do you want to save changes to Company record?"),
        QStringLiteral("Voulez-vous enregistrer les modifications apportées à la compagnie?"));
}

bool CompanyEditor::LoadFields() {
    try {
        ProgramState& s = State();
        if (!s.hasCompany()) return false;
        RecordSet& rs = *s.rsCompany;
        {
            // The widgets are filled inside this scope. RememberLoaded and setDirty(false) come
            // after it, so the loaded values become the baseline for later changes.
            Loading guard(this);
            for (int i = 0; i < 12; ++i)
                txt_[i]->setText(CStrX(rs.value(QLatin1String(kFields[i].field))));
            // Clearing the selection first lets the stored text show as it is, even when it
            // matches no item in the list.
            comProv->setCurrentIndex(-1);
            comProv->setEditText(CStrX(rs.value(QStringLiteral("Prov"))));
            chkDealership->setChecked(CB2Chk(rs.value(QStringLiteral("Dealership"))) == 1);
            chkLargeBusiness->setChecked(CB2Chk(rs.value(QStringLiteral("LargeBusiness"))) == 1);
            const QString language = UpperAllTrim(rs.value(QStringLiteral("Language")));
            // "F" selects item 1, and "A" or "E" selects item 0. Any other value, including an
            // empty one, leaves no selection, and the default is filled in below.
            comLanguage->setCurrentIndex(
                language == QLatin1String("F")                                       ? 1
                : (language == QLatin1String("A") || language == QLatin1String("E")) ? 0
                                                                                     : -1);
        }
        RememberLoaded();
        setDirty(false);
        // A company without a language takes the interface's, and a nameless one
        // is named; both count as changes to be saved.
        if (comLanguage->currentIndex() < 0) comLanguage->setCurrentIndex(InFrench() ? 1 : 0);
        if (txt_[1]->text().isEmpty()) txt_[1]->setText(UnnamedCompany());
        if (Shell* m = TheShell()) m->ShowCurrentCompanyName(txt_[1]->text(), true);
        OpenEmployeeRecordset();
        return true;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Company.LoadFields"));
        return false;
    }
}

// Index 0 is the current year and 1 the planning year. Only the average-cost boxes and their
// labels depend on the dealership box; the pay-periods-to-date captions are rewritten but stay
// enabled.
void CompanyEditor::ConfigureForm() {
    try {
        const bool dealer = chkDealership->isChecked();
        for (int i = 0; i < 2; ++i) {
            txt_[8 + i]->setEnabled(dealer);
            lblAveCost[i]->setEnabled(dealer);
            lblAveCost[i]->setText(QStringLiteral("Average cost (") +
                                   (i ? PlanningYearText() : CurrentYearText()) + QLatin1Char(')'));
            lblToDate[i]->setText(QStringLiteral("Pay periods to date (") +
                                  (i ? PlanningYearText() : CurrentYearText()) + QLatin1Char(')'));
        }
        FixLanguageCaptions(this);
        // Not among the shared captions; the French window still reads French.
        if (InFrench())
            chkLargeBusiness->setText(
                QStringLiteral("Grande entreprise tenue de récupérer les CTI"));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Company.ConfigureForm"));
    }
}

void CompanyEditor::FormatData() {
    Formatting guard(this);
    // Only the Amount entries, txt_[8] and txt_[9], are reformatted. The Formatting scope wraps
    // the change.
    for (int i = 0; i < 12; ++i)
        if (kFields[i].kind == Kind::Amount) SetAmountText(txt_[i], FormatCur0(txt_[i]->text()));
}

bool CompanyEditor::eventFilter(QObject* watched, QEvent* event) {
    // leaving_ stops nested checks: FieldLeft or the setFocus below moves the focus, which makes
    // another watched field lose it, and that field must not be checked in turn.
    if (event->type() == QEvent::FocusOut && !leaving_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the field for a message box or another window, or opening the
        // province box's own list, is not leaving it.
        const QWidget* focus = QApplication::focusWidget();
        const bool ownList = watched == comProv && focus && comProv->view() &&
                             (focus == comProv->view() || comProv->view()->isAncestorOf(focus));
        // ActiveWindowFocusReason covers a switch to another window, and PopupFocusReason covers a
        // menu or a popup.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !ownList) {
            QScopedValueRollback<bool> busy(leaving_, true);
            if (!FieldLeft(watched))
                static_cast<QWidget*>(watched)->setFocus(); // out of range: the focus stays
        }
    }
    // The event always goes on to EditorBase, so its own handling of focus-out still runs.
    return EditorBase::eventFilter(watched, event);
}

// A name updates the shell's company name. A pay period must be a whole number in
// FieldRanges::PayPeriods. An amount must pass IsValidCur and is then reformatted. An unknown
// province puts the focus back on its box but still returns true, so the caller does not set the
// focus a second time.
bool CompanyEditor::FieldLeft(QObject* field) {
    if (field == txt_[1]) {
        if (Shell* m = TheShell()) m->ShowCurrentCompanyName(txt_[1]->text(), true);
    } else if (const int i = BoxIndex(txt_, field); i >= 0) {
        switch (kFields[i].kind) {
        case Kind::PayPeriods:
            return WholeInRange(CIntX(txt_[i]->text()), FieldRanges::PayPeriods,
                                QStringLiteral("Pay periods"),
                                QStringLiteral("Les périodes de paie"));
        case Kind::Amount: {
            if (!IsValidCur(txt_[i]->text())) return false;
            Formatting guard(this);
            SetAmountText(txt_[i], FormatCur0(txt_[i]->text()));
            break;
        }
        case Kind::Text:
            break;
        }
    } else if (field == comProv) {
        if (!IsProv(comProv->currentText())) comProv->setFocus();
    }
    return true;
}

// Only fields with a range are checked, because text fields have nothing to validate. leaving_ is
// set so that focus moves made inside FieldLeft do not run the filter again.
bool CompanyEditor::FinishEdit() {
    QWidget* focus = QApplication::focusWidget();
    const int i = BoxIndex(txt_, focus);
    if (i < 0 || kFields[i].kind == Kind::Text) return true;
    QScopedValueRollback<bool> busy(leaving_, true);
    return FieldLeft(focus);
}

bool CompanyEditor::EditsOK() {
    try {
        if (!FinishEdit()) return false;
        // The province is checked here as well, since the focus may never have left its box.
        if (!IsProv(comProv->currentText())) {
            comProv->setFocus();
            return false;
        }
        if (comLanguage->currentIndex() < 0) comLanguage->setCurrentIndex(InFrench() ? 1 : 0);
        return true;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Company.EditsOK"));
        return false;
    }
}

// Stores the first letter of the selected item, upper-cased, or an empty string when nothing is
// shown.
QString CompanyEditor::LanguageLetter() const {
    const QString item = comLanguage->currentText();
    return item.isEmpty() ? QString() : item.left(1).toUpper();
}

// Acts only when the stored record is a dealership, the box is now unticked, and the company has
// salespersons. Accepting keeps the box unticked; declining ticks it again and reconfigures the
// form, so the save keeps the dealership.
void CompanyEditor::FixEmployeeRecords() {
    ProgramState& s = State();
    if (!(CB2Chk(s.rsCompany->value(QStringLiteral("Dealership"))) == 1 &&
          !chkDealership->isChecked()))
        return;
    if (!HasSalespersons(s.Db, s.currentCompanyNumber())) return;
    const QString text =
        InFrench()
            ? QStringLiteral("Puisque cette compagnie n'est plus une concessionaire automobile, ") +
                  QStringLiteral(
                      "des employés doivent être changés en non-vendeurs. Cliquetez Oui pour ") +
                  QStringLiteral("accepter ce changement, ou Non pour annuler ce changement.")
            : QStringLiteral("Because this company is no longer an auto dealership ") +
                  QStringLiteral("or leasing business, employees must be changed to ") +
                  QStringLiteral(
                      "non-salespeople.  Click Yes to accept this change, No to leave ") +
                  QStringLiteral("this company as a dealership/leasing business.");
    if (ConfirmNo(text, Tr(QStringLiteral("Change All Employees to Non-Salespeople?"),
                           QStringLiteral("Changer tous les employés?"))))
        return; // the employees change with the company, in the same transaction
    MsgBox(Tr(QStringLiteral("Company will remain a dealership/leasing business."),
              QStringLiteral("La compagnie et les employés n'ont pas été changés.")));
    chkDealership->setChecked(true);
    ConfigureForm();
}

bool CompanyEditor::Update() {
    ProgramState& s = State();
    try {
        if (!s.hasCompany()) return false;
        RecordSet& rs = *s.rsCompany;
        // The placeholder name is put in before the comparison below, so replacing a blank name
        // counts as a name change.
        if (txt_[1]->text().isEmpty()) txt_[1]->setText(UnnamedCompany());

        // The questions first, so that nothing is held while the user decides.
        FixEmployeeRecords();
        // The comparison ignores case, so changing only the case of the name (from "abc" to "ABC")
        // does not requery the companies.
        const bool nameChanged = CStrX(rs.value(QStringLiteral("Name1")))
                                     .compare(txt_[1]->text(), Qt::CaseInsensitive) != 0;
        Row values;
        for (int i = 0; i < 12; ++i)
            values.set(QLatin1String(kFields[i].field),
                       StoredValue(kFields[i].kind, txt_[i]->text()));
        // The province is stored trimmed and upper-case.
        values.set(QStringLiteral("Prov"), comProv->currentText().trimmed().toUpper());
        values.set(QStringLiteral("Dealership"), chkDealership->isChecked());
        values.set(QStringLiteral("LargeBusiness"), chkLargeBusiness->isChecked());
        values.set(QStringLiteral("Language"), LanguageLetter());
        SaveCompany(rs, Loaded(), values);
        RememberLoaded();
        setDirty(false);

        // rsEmployee and rsVehicle stay on their records, read afresh (the save may
        // have changed both); the other windows follow.
        Shell* main = TheShell();
        ShowStored(main, EditorKind::Employee, s.rsEmployee.get());
        ShowStored(main, EditorKind::Vehicle, s.rsVehicle.get());
        if (nameChanged) {
            // The company takes its place in the name order.
            const qint64 mark = rs.Bookmark();
            rs.Requery();
            rs.setBookmark(mark);
            emit s.recordsChanged();
        }
        emit s.companyChanged();
        return true;
    } catch (const std::exception& e) {
        // On any failure the pending edit is cancelled before the error is reported.
        // ShowStoredAfterConflict then handles the case of a record that was changed elsewhere.
        if (s.rsCompany) s.rsCompany->CancelUpdate();
        HandleError(e, QStringLiteral("Company.UpdateCompany"));
        ShowStoredAfterConflict(e);
        return false;
    }
}

void CompanyEditor::NewRecord() {
    try {
        // The vehicle window is asked first, then the employee window, then this one. A Cancel
        // from any of them stops before anything is added.
        if (AskSaveVehicle() == Answer::Cancel || AskSaveEmployee() == Answer::Cancel ||
            AskSave() == Answer::Cancel)
            return;
        ProgramState& s = State();
        if (!s.rsCompany) return;
        // LoadFields then fills in the defaults for the new record: the interface's language and
        // the unnamed-company name.
        AddCompany(*s.rsCompany, InFrench());
        LoadFields();
        ConfigureForm();
        FormatData();
        txt_[0]->setFocus();
        txt_[0]->selectAll();
        emit State().recordsChanged();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Company.NewCompany"));
    }
}

void CompanyEditor::closeEvent(QCloseEvent* e) {
    EditorBase::closeEvent(e);
    // The shell's company name is reset only when the close was accepted.
    if (e->isAccepted())
        if (Shell* m = TheShell()) m->ShowCurrentCompanyName();
}
