/*
 * Shared behaviour of the company, employee and vehicle record windows. The constructor installs
 * one application-wide WindowKeyFilter and turns Enter into Tab. BuildToolBar creates the toolbar
 * actions and their Ctrl shortcuts, and fills the windowKeys_ table that the filter reaches
 * through WindowKey. Watch hooks edits to MarkChanged, which sets dirty_ unless a Loading or
 * Formatting guard is up. AskSave, MoveTo and closeEvent read that flag and then call the window's
 * own EditsOK, Update, LoadFields, ConfigureForm and FormatData in a fixed order: the save
 * questions first, then the move, then the reload.
 */
#include "editor_base.h"

#include "captions.h"
#include "conversions.h"
#include "error_reporter.h"
#include "failure.h"
#include "icons.h"
#include "key_filter.h"
#include "program_state.h"
#include "prompts.h"
#include "province_combo.h"
#include "shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

QString FieldText(const QVariant& value) {
    // Hands the whole conversion to CStrX, so whatever CStrX gives for a null is the text shown.
    return CStrX(value);
}

namespace {
// 999999 as "999,999" (English) or "999.999" (French), whatever the locale.
QString Grouped(qint64 n, QChar separator) {
    // The digits of the absolute value, so the sign is never grouped; it goes back in front at the
    // end. For example, -1234567 becomes "1234567", then "1234,567", then "1,234,567", and finally
    // "-1,234,567".
    QString digits = QString::number(n < 0 ? -n : n);
    // Inserts from the right every three digits while a digit stays in front, so a number of three
    // digits or fewer gets no separator.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return n < 0 ? u'-' + digits : digits;
}

// Sends the window keys of a record window (Alt+C, Alt+E, Alt+V) to the window
// holding the focus. The menu bar's access letters are the same letters in both
// languages; while the focus is in a record window its own keys win.
class WindowKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // A ShortcutOverride that is accepted makes Qt deliver the key to the focus widget as a
    // KeyPress instead of firing a shortcut or a menu access letter. Returning true stops the
    // event here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::AltModifier) || !watched->isWidgetType()) return false;
        // Walks up from the widget that has the key to the first record window. The walk stops at
        // the top-level window, so a key typed in a separate window (a dialog, say) never reaches
        // an editor behind it.
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            if (auto* editor = qobject_cast<EditorBase*>(w)) return editor->WindowKey(key);
            if (w->isWindow()) break;
        }
        return false;
    }
};
} // namespace

// A failed check sounds the error, shows the warning and returns false, so the caller can keep the
// focus in the field. For example, a highest whole of 1000000 reads "1,000,000" in English and
// "1.000.000" in French.
bool WholeInRange(qint64 value, const FieldRange& range, const QString& what, const QString& quoi) {
    if (range.containsWhole(value)) return true;
    ErrorSound();
    if (InFrench()) {
        const QChar sep = QLatin1Char('.');
        MsgBox(quoi + QStringLiteral(" doivent être de ") + Grouped(range.lowestWhole(), sep) +
                   QStringLiteral(" à ") + Grouped(range.highestWhole(), sep),
               Buttons::Ok, Icon::Warning);
    } else {
        const QChar sep = QLatin1Char(',');
        MsgBox(what + QStringLiteral(" must be from ") + Grouped(range.lowestWhole(), sep) +
                   QStringLiteral(" to ") + Grouped(range.highestWhole(), sep),
               Buttons::Ok, Icon::Warning, QStringLiteral("Invalid Entry"));
    }
    return false;
}

EditorBase::EditorBase(EditorKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    // Closing the window also deletes it, so nothing may touch the window after a close it started
    // itself.
    setAttribute(Qt::WA_DeleteOnClose);
    // One filter serves every record window. The QPointer becomes null if the filter is destroyed
    // with qApp, and the next window then installs a new one.
    static QPointer<WindowKeyFilter> windowKeys;
    if (!windowKeys) {
        windowKeys = new WindowKeyFilter(qApp);
        qApp->installEventFilter(windowKeys);
    }
    // Enter moves to the next field as Tab does, except on a push button.
    EnterAsTab(this);
}

QString EditorBase::Module() const {
    // These names prefix failure reports such as "Employee.MoveTo". A value outside the three
    // kinds gives an empty string.
    switch (kind_) {
    case EditorKind::Company:
        return QStringLiteral("Company");
    case EditorKind::Employee:
        return QStringLiteral("Employee");
    case EditorKind::Vehicle:
        return QStringLiteral("Vehicle");
    }
    return {};
}

void EditorBase::AddShortcut(int key, const std::function<void()>& action, bool alt) {
    // A Ctrl shortcut works with Shift or Alt held too; an Alt one with Shift or Ctrl.
    const Qt::KeyboardModifiers base = alt ? Qt::AltModifier : Qt::ControlModifier;
    // Four shortcuts per key: the base modifier alone, with Shift, with the other modifier, and
    // with both. For Ctrl+N these are Ctrl+N, Ctrl+Shift+N, Ctrl+Alt+N and Ctrl+Shift+Alt+N.
    const Qt::KeyboardModifiers extra[] = {
        Qt::NoModifier, Qt::ShiftModifier, alt ? Qt::ControlModifier : Qt::AltModifier,
        Qt::ShiftModifier | (alt ? Qt::ControlModifier : Qt::AltModifier)};
    for (Qt::KeyboardModifiers m : extra) {
        auto* s = new QShortcut(QKeySequence(QKeyCombination(base | m, Qt::Key(key))), this);
        // The shortcut fires only while the focus is inside this window, so several open record
        // windows do not make the same keys ambiguous.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    }
}

// Each present button becomes a toolbar action whose action runs under GuardedVoid with
// "<Module>.tbToolBar_ButtonClick". Buttons with Ctrl keys also get shortcuts, while the Alt
// buttons go into windowKeys_. Close and move keys are added afterwards.
void EditorBase::BuildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    toolBar_->setIconSize(QSize(20, 20));
    // Wraps a menu command name into a call on the shell; nothing happens when there is no shell.
    auto run = [](const char* command) {
        return [command] {
            if (Shell* m = TheShell()) m->runCommand(QLatin1String(command));
        };
    };
    // The company window prints company summaries; the employee and vehicle windows both print
    // employee detail.
    const char* print =
        kind_ == EditorKind::Company ? "mnuReportsCompanySummaries" : "mnuReportsEmployeeDetail";
    const char* del = kind_ == EditorKind::Company    ? "mnuCompanyDelete"
                      : kind_ == EditorKind::Employee ? "mnuEmployeeDelete"
                                                      : "mnuVehiclesDelete";
    struct Button {
        const char* key;
        const char* tip;
        int shortcut; // 0: none; keys added below
        bool alt;
        std::function<void()> action;
        bool present;
    };
    const Button buttons[] = {
        {"New", "New (Ctrl+N)", Qt::Key_N, false, [this] { NewRecord(); }, true},
        {"Save", "Save (Ctrl+S)", Qt::Key_S, false, [this] { Save(); }, true},
        {"Print", "Print (Ctrl+P)", Qt::Key_P, false, run(print), true},
        {"Companies", "Companies (Alt+C)", Qt::Key_C, true, run("mnuCompanyEdit"),
         kind_ != EditorKind::Company},
        {"Employees", "Employees (Alt+E)", Qt::Key_E, true, run("mnuEmployeeEdit"),
         kind_ != EditorKind::Employee},
        {"Vehicles", "Vehicles (Alt+V)", Qt::Key_V, true, run("mnuVehiclesEdit"),
         kind_ != EditorKind::Vehicle},
        {"Delete", "Delete (Ctrl+D)", Qt::Key_D, false, run(del), true},
        {"First", "First (Ctrl+F)", Qt::Key_F, false, [this] { MoveTo(Move::First); }, true},
        {"Previous", "Previous (Ctrl+<)", Qt::Key_Comma, false, [this] { MoveTo(Move::Previous); },
         true},
        {"Next", "Next (Ctrl+>)", Qt::Key_Period, false, [this] { MoveTo(Move::Next); }, true},
        {"Last", "Last (Ctrl+L)", Qt::Key_L, false, [this] { MoveTo(Move::Last); }, true},
    };
    for (const Button& b : buttons) {
        // The button that would open this window's own kind is left out, so the employee window
        // shows Companies and Vehicles but not Employees.
        if (!b.present) continue;
        const QString name = QLatin1String(b.key);
        const QString procedure = Module() + QStringLiteral(".tbToolBar_ButtonClick");
        // Every button and shortcut runs through GuardedVoid, so an exception in an action is
        // reported under the toolbar's procedure name instead of escaping the event loop.
        auto guarded = [action = b.action, procedure] { GuardedVoid(procedure, action); };
        QAction* a = toolBar_->addAction(ToolbarIcon(name), QString());
        a->setObjectName(name);
        a->setToolTip(QLatin1String(b.tip));
        connect(a, &QAction::triggered, this, guarded);
        // The Alt keys are looked up by Qt key code (Qt::Key_C and so on) in WindowKey, not
        // registered as QShortcuts, so they can win over the menu bar's access letters.
        if (b.alt)
            windowKeys_.insert(b.shortcut, guarded); // see WindowKey
        else
            AddShortcut(b.shortcut, guarded, b.alt);
    }
    // The keys that carry "<" and ">" also move.
    AddShortcut(Qt::Key_Less, [this] { MoveTo(Move::Previous); });
    AddShortcut(Qt::Key_Greater, [this] { MoveTo(Move::Next); });
    // Alt+X and Escape close the window.
    AddShortcut(
        Qt::Key_X,
        [this] {
            // The close is deferred to the event loop so that the window, which deletes itself on
            // close, is not destroyed inside its own shortcut's signal. A parent, when there is
            // one, is closed in its place.
            QTimer::singleShot(0, this,
                               [this] { parentWidget() ? parentWidget()->close() : close(); });
        },
        true);
    // Escape gets a single shortcut, with no modifier variants.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        QTimer::singleShot(0, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    });
    FixLanguageToolBar(toolBar_);
}

bool EditorBase::WindowKey(QKeyEvent* key) {
    // Looks up the pressed key in the Alt table; any key not in the table is left to Qt.
    const auto action = windowKeys_.constFind(key->key());
    if (action == windowKeys_.cend()) return false;
    key->accept();
    // Both the override and the press are accepted, but the action runs only on the press, so one
    // keystroke opens the window once.
    if (key->type() == QEvent::KeyPress) (*action)();
    return true;
}

void EditorBase::MarkChanged() {
    // Text that LoadFields or FormatData writes also emits change signals; the two guards keep
    // those writes from counting as edits.
    if (!loading_ && !formatting_) dirty_ = true;
}

void EditorBase::Watch(QLineEdit* field) {
    // textChanged also fires for setText, which is why MarkChanged checks the guards.
    connect(field, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    // The filter selects the whole text when the field gets the focus.
    field->installEventFilter(this);
}

void EditorBase::Watch(QCheckBox* box) {
    connect(box, &QCheckBox::stateChanged, this, [this] { MarkChanged(); });
}

void EditorBase::Watch(QComboBox* combo) {
    if (!combo->isEditable()) {
        // A pick list has no text of its own, so a change of the chosen item is the edit.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    } else {
        // Only a change of the text counts: leaving the box picks the item its
        // text names, which changes the index but not the value.
        Watch(combo->lineEdit());
        // The box takes the focus for its text field, so it selects the text itself.
        combo->installEventFilter(this);
    }
}

void EditorBase::Watch(QRadioButton* option) {
    connect(option, &QRadioButton::toggled, this, [this] { MarkChanged(); });
}

void EditorBase::FilterKeys(QLineEdit* field, const QString& keyTemplate) {
    // The KeyFilter is parented to the field and is destroyed with it.
    field->installEventFilter(new KeyFilter(keyTemplate, field));
}

void EditorBase::UpperCase(QLineEdit* field) {
    // textEdited fires only for the user's typing, so stored lower-case text that is loaded is
    // left as it is.
    connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        const QString upper = text.toUpper();
        // Skips setText when nothing changes, which also avoids a second change signal.
        if (upper == text) return;
        const int pos = field->cursorPosition();
        field->setText(upper);
        // setText puts the cursor at the end; putting it back keeps the typing point where it was.
        field->setCursorPosition(pos);
    });
}

QComboBox* EditorBase::MakeProvinceBox() {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("comProv"));
    box->setEditable(true);
    // Typed text that names no province stays typed text and is never added to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    LoadComboProv(box);
    // Starts with no province chosen; LoadFields picks the stored one.
    box->setCurrentIndex(-1);
    box->lineEdit()->setMaxLength(2);
    UpperCase(box->lineEdit());
    Watch(box);
    return box;
}

// Index 0 is English and index 1 French in both interface languages; SelectLanguage and
// LanguageLetter depend on that order.
QComboBox* EditorBase::MakeLanguageBox() {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("comLanguage"));
    box->addItems(InFrench() ? QStringList{QStringLiteral("Anglais"), QStringLiteral("Français")}
                             : QStringList{QStringLiteral("English"), QStringLiteral("French")});
    box->setCurrentIndex(-1);
    Watch(box);
    return box;
}

bool EditorBase::eventFilter(QObject* watched, QEvent* event) {
    // Entering a text field selects its whole text, so typing replaces it.
    if (event->type() == QEvent::FocusIn) {
        QLineEdit* field = qobject_cast<QLineEdit*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(watched)) field = combo->lineEdit();
        // The selection is deferred because the line edit's own focus-in and mouse handling run
        // after this filter and would otherwise clear it. For a combo box, the text of its line
        // edit is selected.
        if (field) QTimer::singleShot(0, field, [field] { field->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

int EditorBase::AskSave() {
    try {
        // Not dirty: the caller goes on with no question.
        if (!dirty_) return NothingToSave;
        QString text = SaveQuestion();
        const int answer = MsgBox(text, Buttons::YesNoCancel, Icon::None);
        if (answer == Answer::Yes) {
            // A failed check or a failed save returns Cancel, so a move or close that asked waits
            // and the window keeps the edits.
            if (!EditsOK()) return Answer::Cancel;
            return Update() ? Answer::Yes : Answer::Cancel;
        }
        if (answer == Answer::No) {
            // The flag is cleared before the reload as well as after it.
            dirty_ = false;
            SaveDeclined();
            // What the reload fills in itself (an unnamed company's name, a missing
            // language) is no new edit: the user has just declined to save, and
            // leaving goes on without asking again.
            dirty_ = false;
            return Answer::No;
        }
        return Answer::Cancel;
    } catch (const std::exception& e) {
        // Indexed by the kind's underlying value, so this array must follow the order of
        // EditorKind's values.
        const char* names[] = {"KrbW.AskSaveCompany", "KrbW.AskSaveEmployee",
                               "KrbW.AskSaveVehicle"};
        HandleError(e, QLatin1String(names[int(kind_)]));
        // After an error the caller goes on as if nothing were unsaved.
        return NothingToSave;
    }
}

void EditorBase::SaveDeclined() {
    // The edits are dropped: the window shows the stored record again.
    LoadFields();
    // Configure before format, the same order MoveTo uses through AfterMove.
    ConfigureForm();
    FormatData();
}

void EditorBase::RememberLoaded() {
    const RecordSet* rs = Records();
    // A row is taken only while the record set stands on a record; otherwise the remembered record
    // is an empty Row.
    loaded_ = rs && rs->AbsolutePosition() >= 0 ? rs->row() : Row();
}

void EditorBase::ShowStoredAfterConflict(const std::exception& e) {
    const auto* failure = dynamic_cast<const Failure*>(&e);
    // Only a RecordChanged failure reloads the window; after any other failure the user's edits
    // stay in the fields.
    if (!failure || failure->number() != FailureNo::RecordChanged) return;
    try {
        // Rereads the current record so that the fields show what the other user stored.
        if (RecordSet* rs = Records(); rs && rs->AbsolutePosition() >= 0) rs->refresh();
    } catch (...) {
        // LoadFields reports what cannot be read.
    }
    LoadFields();
    ConfigureForm();
    FormatData();
}

bool EditorBase::Save() {
    if (!EditsOK()) return false;
    return Update();
}

bool EditorBase::AskSavesBeforeMove() {
    switch (kind_) {
    case EditorKind::Company:
        // The && chain stops at the first Cancel. In the company window, cancelling the vehicle
        // question means neither the employee nor the company is asked.
        return AskSaveVehicle() != Answer::Cancel && AskSaveEmployee() != Answer::Cancel &&
               AskSave() != Answer::Cancel;
    case EditorKind::Employee:
        return AskSaveVehicle() != Answer::Cancel && AskSave() != Answer::Cancel;
    case EditorKind::Vehicle:
        return AskSave() != Answer::Cancel;
    }
    return false;
}

void EditorBase::AfterMove() {
    LoadFields();
    ConfigureForm();
    FormatData();
    // Tells the other open windows that the current record changed, so they can follow it.
    emit State().currentMoved();
}

void EditorBase::MoveTo(Move move) {
    try {
        RecordSet* rs = Records();
        // True when there is nothing to move to: no records, BOF or EOF, or already on the first
        // record for First and Previous, or on the last one for Next and Last. With 5 records at
        // position 4, Next and Last return without asking anything.
        auto atEnd = [&] {
            if (!rs || rs->isEmpty() || rs->isBOF() || rs->isEOF()) return true;
            const bool back = move == Move::First || move == Move::Previous;
            return back ? rs->AbsolutePosition() == 0
                        : rs->AbsolutePosition() == rs->RecordCount() - 1;
        };
        if (atEnd()) return;
        if (!AskSavesBeforeMove()) return;
        // Answering No reloads the windows, which may replace or shrink the record set, so both
        // the pointer and the end test are taken again.
        rs = Records(); // answering No may have changed the records
        if (atEnd()) return;
        switch (move) {
        case Move::First:
            rs->MoveFirst();
            break;
        case Move::Last:
            rs->MoveLast();
            break;
        case Move::Previous:
            rs->MovePrevious();
            // Stepping past either end goes back to that end with a beep instead of leaving the
            // record set on BOF or EOF.
            if (rs->isBOF()) {
                rs->MoveFirst();
                QApplication::beep();
            }
            break;
        case Move::Next:
            rs->MoveNext();
            if (rs->isEOF()) {
                rs->MoveLast();
                QApplication::beep();
            }
            break;
        }
        AfterMove();
    } catch (const std::exception& e) {
        HandleError(e, Module() + QStringLiteral(".MoveTo"));
    }
}

void EditorBase::closeEvent(QCloseEvent* e) {
    // Cancel keeps the window open; Yes, No and nothing to save let it close.
    if (AskSave() == Answer::Cancel) {
        e->ignore();
        return;
    }
    e->accept();
}

QVariant StoredValue(TextBoxField::Kind kind, const QString& text) {
    switch (kind) {
    case TextBoxField::Kind::PayPeriods:
        // CIntX's result is narrowed to int for the stored pay-period count.
        return int(CIntX(text));
    case TextBoxField::Kind::Amount:
        // Amounts are stored as a Currency variant made by CCurX.
        return QVariant::fromValue(CCurX(text));
    case TextBoxField::Kind::Text:
        break;
    }
    return text;
}
