/*
 * Shows the program's prompts as modal dialogs over the active window: message boxes that map a
 * button set to answer codes, text and password input, file and folder choosers, an error beep and
 * an immediate exit. Dialogs without a title of their own take the program's title and widen to
 * fit it. Two setup functions act on the whole application: one swaps the toolkit's French
 * translation in or out, the other sets the window icon and installs an app-wide filter that
 * clears a text field's selection when it loses the focus.
 */
#include "gui_prompts.h"

#include "core_state.h"
#include "icons.h"

#include <QApplication>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTranslator>

#include <memory>

#include <cstdio>
#include <cstdlib>

// Builds the box, maps the requested button set to pairs of a toolkit button and an answer code,
// and turns the button clicked back into its code.
int GuiPrompts::message(const MessageRequest& r) {
    QMessageBox box(QApplication::activeWindow());
    // A box without a title of its own shows the program's, not the executable's name.
    box.setWindowTitle(r.title.isEmpty() ? Core().AppTitle : r.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(r.text);
    switch (r.icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    struct B {
        QMessageBox::StandardButton button;
        int answer;
    };
    // Order matters: index 0 is the fallback default, and the last entry is also the answer when
    // the result matches no pair.
    QList<B> buttons;
    switch (r.buttons) {
    case Buttons::Ok:
        buttons = {{QMessageBox::Ok, Answer::Ok}};
        break;
    case Buttons::OkCancel:
        buttons = {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
        break;
    case Buttons::YesNo:
        buttons = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
        break;
    case Buttons::YesNoCancel:
        buttons = {{QMessageBox::Yes, Answer::Yes},
                   {QMessageBox::No, Answer::No},
                   {QMessageBox::Cancel, Answer::Cancel}};
        break;
    case Buttons::AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, Answer::Abort},
                   {QMessageBox::Retry, Answer::Retry},
                   {QMessageBox::Ignore, Answer::Ignore}};
        break;
    }
    for (const B& b : buttons)
        box.addButton(b.button);
    // An index outside the set falls back to the first button. With YesNoCancel, 2 makes Cancel
    // the default and 5 makes Yes the default.
    const int def = r.defaultButton >= 0 && r.defaultButton < buttons.size() ? r.defaultButton : 0;
    box.setDefaultButton(buttons[def].button);
    // Closing the box answers Cancel where there is one, else the last button.
    box.setEscapeButton(buttons.last().button);
    // Wide enough for the whole title beside the title bar's buttons, however short
    // the text (the box takes its width from its text; its layout is made anew
    // when the icon is set, so this comes last).
    QFont bold = box.font();
    bold.setBold(true); // as window managers draw captions
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 120;
    // The bold title's width, plus room for the title bar's buttons, becomes a spacer in a new row
    // of no height that spans every column of the box's grid.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    const int clicked = box.exec();
    for (const B& b : buttons)
        if (clicked == b.button) return b.answer;
    return buttons.last().answer;
}

// Gives the edited text on OK and an empty string on Cancel, so a cleared entry and a cancel look
// the same to the caller.
QString GuiPrompts::input(const QString& prompt, const QString& title, const QString& proposed) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title.isEmpty() ? Core().AppTitle : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    // Wide enough for the whole title beside the title bar's buttons (the
    // dialog's layout takes its width from its field).
    QFont bold = dialog.font();
    bold.setBold(true); // as window managers draw captions
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
    // The width goes on the dialog's line edit, found as its child. If none is found, the dialog
    // keeps its own width.
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setMinimumWidth(titleWidth + 120);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString GuiPrompts::password(const QString& prompt, const QString& title) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title.isEmpty() ? Core().AppTitle : title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setMinimumWidth(280);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

// mustExist limits the choice to an existing file; otherwise any name may be typed. Cancel or an
// empty selection gives an empty string, and only the first selected file is returned.
QString GuiPrompts::openFile(const FileRequest& r) {
    QFileDialog dlg(QApplication::activeWindow(), r.title, r.folder, r.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

QString GuiPrompts::saveFile(const FileRequest& r) {
    QFileDialog dlg(QApplication::activeWindow(), r.title, r.folder, r.filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The program asks its own overwrite question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

QString GuiPrompts::chooseFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
}

// The calling thread sleeps between the four beeps, so the windows stop responding for about a
// quarter of a second.
void GuiPrompts::errorSound() {
    for (int i = 0; i < 4; ++i) {
        QApplication::beep();
        QThread::msleep(60);
    }
}

void GuiPrompts::endProgram(int exitCode) {
    // Output is flushed first because _Exit ends the process at once, without destructors, atexit
    // handlers or the toolkit's shutdown, and it need not flush open streams.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

void UseToolkitLanguage(bool french) {
    // Holds the installed translator so that a later call can remove it. Each call removes the
    // previous one first, so translators never pile up.
    static std::unique_ptr<QTranslator> loaded;
    if (loaded) {
        QCoreApplication::removeTranslator(loaded.get());
        loaded.reset();
    }
    // English is the toolkit's built-in language, so removing the translator is all it needs.
    if (!french) return;
    auto translator = std::make_unique<QTranslator>();
    // If loading or installing fails, the new translator is dropped and the dialogs stay in
    // English.
    if (translator->load(QLocale(QLocale::French, QLocale::Canada), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        loaded = std::move(translator);
}

namespace {

// Returning false lets every event, the focus-out included, still reach its target.
class DeselectOnFocusOut : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A context menu or another program taking the focus keeps it.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                if (auto* field = qobject_cast<QLineEdit*>(watched)) field->deselect();
        }
        return false;
    }
};

} // namespace

void UseDesktopConventions() {
    QApplication::setWindowIcon(ProgramIcon());
    // The filter is created once, owned by the application and installed on it, so it sees every
    // widget's focus events. Later calls only set the icon again.
    static DeselectOnFocusOut* filter = nullptr;
    if (!filter) {
        filter = new DeselectOnFocusOut(qApp);
        qApp->installEventFilter(filter);
    }
}
