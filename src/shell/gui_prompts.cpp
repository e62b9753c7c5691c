#include "gui_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int GuiPrompts::message(const MessageRequest& r) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(r.title);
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
    const int def = r.defaultButton >= 0 && r.defaultButton < buttons.size() ? r.defaultButton : 0;
    box.setDefaultButton(buttons[def].button);
    // Closing the box answers Cancel where there is one, else the last button.
    box.setEscapeButton(buttons.last().button);
    const int clicked = box.exec();
    for (const B& b : buttons)
        if (clicked == b.button) return b.answer;
    return buttons.last().answer;
}

QString GuiPrompts::input(const QString& prompt, const QString& title, const QString& proposed) {
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                         QLineEdit::Normal, proposed, &ok);
    return ok ? text : QString();
}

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

void GuiPrompts::errorSound() {
    for (int i = 0; i < 4; ++i) {
        QApplication::beep();
        QThread::msleep(60);
    }
}

void GuiPrompts::endProgram(int exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}
