/*
 * Shows the modal company and employee pickers and makes the chosen line's record current.
 * SelectCompanyDialog and SelectEmployeeDialog first ask the open editors to save, then build a
 * RecordPicker, fill it with Load and run it. Select hands the chosen number to SelectNow, which
 * finds it in the program state's record set, emits the change signals, reopens the dependent
 * record set and reloads the affected editor. The list reads from a RecordListModel, and the
 * delegate sizes every line from row 0.
 */
#include "pickers.h"

#include "conversions.h"
#include "error_reporter.h"
#include "open_database.h"
#include "program_state.h"
#include "record_lookup.h"
#include "record_models.h"
#include "shell.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Every line is as high as the first: the list would measure its last line, and so
// read every line of a long list before showing any.
class FirstLineSize : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Measures row 0 whatever row is asked. With uniform item sizes, only the first line's data is
    // then fetched for layout.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index.sibling(0, 0));
    }
};

// When an editor of that kind is open, it is reloaded for the new current record and closed when
// LoadFields finds none. With no shell, nothing happens.
void ReloadOrClose(EditorKind kind) {
    Shell* shell = TheShell();
    if (!shell) return;
    if (RecordEditor* e = shell->editor(kind))
        if (!e->LoadFields()) shell->closeEditor(kind);
}
} // namespace

RecordPicker::RecordPicker(Kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    const bool company = kind == Kind::Company;
    setObjectName(company ? QStringLiteral("SelectCompany") : QStringLiteral("SelectEmployee"));
    setWindowTitle(
        company ? Tr(QStringLiteral("Select Company"), QStringLiteral("Choisir une compagnie"))
                : Tr(QStringLiteral("Select Employee"), QStringLiteral("Choisir une employé(e)")));
    setModal(true);
    model_ = new RecordListModel(this);
    list_ = new QListView(this);
    list_->setObjectName(company ? QStringLiteral("comCompany") : QStringLiteral("comEmployee"));
    // Every line is one line high, so a long list lays out without reading its lines.
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new FirstLineSize(list_));
    list_->setModel(model_);
    list_->setMinimumSize(300, 240);
    cmdSelect = new QPushButton(Tr(QStringLiteral("&Select"), QStringLiteral("&Choisir")), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setDefault(true);
    cmdSelect->setAutoDefault(true);
    cmdCancel = new QPushButton(Tr(QStringLiteral("&Cancel"), QStringLiteral("&Annuler")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdSelect, &QPushButton::clicked, this, &RecordPicker::Select);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addWidget(list_, 1);
    row->addLayout(buttons);
    adjustSize();
    // Centres the dialog on the primary screen: a 400 by 300 dialog on a 1920 by 1080 screen at
    // the origin moves to 760, 390.
    if (QScreen* s = QApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

void RecordPicker::Load() {
    const bool company = kind_ == Kind::Company;
    try {
        // Clears first, so a missing or empty record set, or a read that throws, leaves an empty
        // list instead of the last one.
        model_->Clear();
        ProgramState& s = State();
        const std::unique_ptr<RecordSet>& rs = company ? s.rsCompany : s.rsEmployee;
        if (!rs || rs->isEmpty()) return;
        if (company)
            model_->LoadCompanies();
        else
            model_->LoadEmployees(s.currentCompanyNumber());
    } catch (const std::exception& e) {
        HandleError(e, company ? QStringLiteral("MainScrn.LoadCompanies")
                               : QStringLiteral("MainScrn.LoadEmployees"));
    }
}

int RecordPicker::chosen() const {
    const QModelIndex line = list_->currentIndex();
    // A line can be current without being selected, so both are required. A line with no number in
    // Qt::UserRole also gives -1.
    if (!line.isValid() || !list_->selectionModel()->isSelected(line)) return -1;
    const QVariant number = line.data(Qt::UserRole);
    return number.isValid() ? number.toInt() : -1;
}

void RecordPicker::Select() {
    try {
        if (kind_ == Kind::Company) {
            // The company picker hides before the move and accepts whatever SelectNow returns, so
            // it also closes after a failed lookup's message.
            hide();
            SelectNow();
            accept();
            return;
        }
        // The employee picker stays open until a line is found.
        if (SelectNow()) accept();
    } catch (const std::exception& e) {
        // The failure is reported under the picker's object name, and the dialog is not accepted.
        HandleError(e, objectName() + QStringLiteral(".cmdSelect_Click"));
    }
}

bool RecordPicker::SelectNow() {
    ProgramState& s = State();
    const int number = chosen();
    // With no line chosen, nothing is shown and false keeps the employee picker open.
    if (number < 0) return false;
    if (kind_ == Kind::Company) {
        if (!FindCompany(*s.rsCompany, number)) {
            MsgBox(Tr(QStringLiteral(
                          "Cannot locate selected company. Exit Korimbo Ruva and try again."),
                      QStringLiteral("Incapable d'accéder à la compagnie choisie. Sortez Korimbo "
                                     "Ruva et essayez encore.")),
                   Buttons::Ok, Icon::None, Tr(QStringLiteral("Error"), QStringLiteral("Erreur")));
            return false;
        }
        // The change signal comes first, then the employee record set is reopened for the new
        // company and the company editor reloaded, and currentMoved is emitted last.
        emit s.companyChanged();
        OpenEmployeeRecordset();
        ReloadOrClose(EditorKind::Company);
        emit s.currentMoved();
        return true;
    }
    if (!FindEmployee(*s.rsEmployee, number)) {
        MsgBox(
            Tr(QStringLiteral("Cannot locate selected employee. Exit Korimbo Ruva and try again."),
               QStringLiteral(
                   "Ne peut pas trouver l'employé choisi. Sortez Korimbo Ruva et essayez encore.")),
            Buttons::Ok, Icon::None, Tr(QStringLiteral("Error"), QStringLiteral("Erreur")));
        return false;
    }
    emit s.employeeChanged();
    // The picker hides before the vehicle record set is reopened and the employee editor reloaded.
    hide();
    OpenVehicleRecordset();
    ReloadOrClose(EditorKind::Employee);
    emit s.currentMoved();
    return true;
}

void SelectCompanyDialog() {
    // The vehicle, employee and company editors are asked in that order, and Cancel at any of them
    // stops before the picker is built.
    if (AskSaveVehicle() == Answer::Cancel || AskSaveEmployee() == Answer::Cancel ||
        AskSaveCompany() == Answer::Cancel)
        return;
    RecordPicker picker(RecordPicker::Kind::Company,
                        TheShell() ? TheShell()->mainWidget() : nullptr);
    picker.Load();
    picker.exec();
}

void SelectEmployeeDialog() {
    // Only the vehicle and employee editors are asked here; the company editor is not.
    if (AskSaveVehicle() == Answer::Cancel || AskSaveEmployee() == Answer::Cancel) return;
    RecordPicker picker(RecordPicker::Kind::Employee,
                        TheShell() ? TheShell()->mainWidget() : nullptr);
    picker.Load();
    picker.exec();
}
