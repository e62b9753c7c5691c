#pragma once

#include "field_ranges.h"
#include "record_editor.h"
#include "row.h"

#include <QHash>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QRadioButton;
class QToolBar;
class RecordSet;

// One text box of a record window: the field it shows, how many characters it
// takes, what it holds, the keys it lets through (a template for FilterKeys;
// none: every key) and whether it shows capitals only. Each window keeps a
// table of these in the order of its boxes; loading, saving, checking and
// formatting walk the table.
struct TextBoxField {
    enum class Kind { Text, PayPeriods, Amount };
    const char* field;
    int length;
    Kind kind;
    const char* keys;
    bool upper;
};

// The position of a control among a window's text boxes; -1 for any other.
template <std::size_t N> int BoxIndex(QLineEdit* const (&boxes)[N], const QObject* control) {
    for (std::size_t i = 0; i < N; ++i)
        if (boxes[i] == control) return static_cast<int>(i);
    return -1;
}

// The value a box's text is stored as: the text, a whole number of pay
// periods, or an amount.
QVariant StoredValue(TextBoxField::Kind kind, const QString& text);

// What the company, employee and vehicle windows share: the toolbar and its
// shortcut keys, the unsaved-changes flag with its loading and formatting guards,
// the save question, the moves, the keystroke filter, whole-text selection on
// entering a field, and closing.
class EditorBase : public QWidget, public RecordEditor {
    Q_OBJECT
public:
    explicit EditorBase(EditorKind kind, QWidget* parent = nullptr);

    // RecordEditor
    int AskSave() override;
    bool Dirty() const override { return dirty_; }
    QWidget* window() override { return this; }

    EditorKind kind() const { return kind_; }
    QToolBar* toolBar() const { return toolBar_; }

    // Validation and saving, as each window does them. Update writes the record in
    // one transaction and returns false (having reported why) when it failed.
    virtual bool EditsOK() = 0;
    virtual bool Update() = 0;
    virtual void FormatData() {}

    // Toolbar Save: validates, then saves.
    bool Save();

    enum class Move { First, Previous, Next, Last };
    void MoveTo(Move move);

    // Alt+C, Alt+E, Alt+V with the focus in this window: the key overrides the menu
    // bar's access letter (ShortcutOverride) and opens the company, employee or
    // vehicle window (KeyPress). False for any other key.
    bool WindowKey(QKeyEvent* key);

    // The flag: set by edits, except while the window fills or reformats itself.
    void MarkChanged();
    void setDirty(bool on) { dirty_ = on; }
    bool loading() const { return loading_; }
    bool formatting() const { return formatting_; }

protected:
    // The text of the save question, in the interface language.
    virtual QString SaveQuestion() const = 0;
    // The record set the window shows.
    virtual RecordSet* Records() const = 0;
    // The save questions a move asks first (the other editors', then this one's);
    // false when one of them was cancelled.
    virtual bool AskSavesBeforeMove();
    // After a move: load, configure and format, then follow in the other windows.
    virtual void AfterMove();
    // Answer No to the save question: the edits are dropped.
    virtual void SaveDeclined();

    // The record as the window loaded it, taken at the end of LoadFields. A save
    // edits from it, so that a record another user saved since is not overwritten.
    void RememberLoaded();
    const Row& Loaded() const { return loaded_; }
    // After a save failed: when another user saved the record first, the window
    // shows what is stored now (the failure has been reported).
    void ShowStoredAfterConflict(const std::exception& e);

    // Builds the toolbar; call once the window's caption is set.
    void BuildToolBar();
    // Edits of these controls mark the record as changed.
    void Watch(QLineEdit* field);
    void Watch(QCheckBox* box);
    void Watch(QComboBox* combo);
    void Watch(QRadioButton* option);
    // A field filtered by a key template.
    void FilterKeys(QLineEdit* field, const QString& keyTemplate);
    // Typed letters become capitals.
    void UpperCase(QLineEdit* field);
    // The province box (the codes, two capitals typed freely) and the language
    // pick list (English, French; Anglais, Français in French), nothing chosen;
    // their edits mark the record as changed.
    QComboBox* MakeProvinceBox();
    QComboBox* MakeLanguageBox();

    // RAII marks for filling and reformatting the fields.
    class Loading {
    public:
        explicit Loading(EditorBase* e) : e_(e), was_(e->loading_) { e_->loading_ = true; }
        ~Loading() { e_->loading_ = was_; }

    private:
        EditorBase* e_;
        bool was_;
    };
    class Formatting {
    public:
        explicit Formatting(EditorBase* e) : e_(e), was_(e->formatting_) { e_->formatting_ = true; }
        ~Formatting() { e_->formatting_ = was_; }

    private:
        EditorBase* e_;
        bool was_;
    };

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The module name used in failure reports: "Company", "Employee", "Vehicle".
    QString Module() const;

private:
    void AddShortcut(int key, const std::function<void()>& action, bool alt = false);

    EditorKind kind_;
    QToolBar* toolBar_ = nullptr;
    QHash<int, std::function<void()>> windowKeys_; // Qt::Key_C, _E, _V: the toolbar's action
    Row loaded_;
    bool dirty_ = false;
    bool loading_ = false;
    bool formatting_ = false;
};

// Shows the record's number as text for a field that may hold a null.
QString FieldText(const QVariant& value);

// Whether a whole number typed into a field lies within the field's range. When
// not: the error sound and the warning "<what> must be from <lowest> to <highest>"
// (title "Invalid Entry"), in French "<quoi> doivent être de <lowest> à <highest>"
// (no title), the numbers with their thousands grouped.
bool WholeInRange(qint64 value, const FieldRange& range, const QString& what, const QString& quoi);
