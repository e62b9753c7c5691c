#pragma once

#include "prompts.h"

// Prompts shown in real windows.
class GuiPrompts : public Prompts {
public:
    int message(const MessageRequest& request) override;
    QString input(const QString& prompt, const QString& title, const QString& proposed) override;
    QString password(const QString& prompt, const QString& title) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void errorSound() override;
    [[noreturn]] void endProgram(int exitCode) override;
};

// Loads the toolkit's own translations (standard buttons, the text fields'
// menus, the file and print dialogs) for French, or drops them for English.
void UseToolkitLanguage(bool french);

// What every window of the program shares on the desktop: the program's icon,
// and a text field's selection going when the field loses the focus (so that
// only the field being typed in shows one).
void UseDesktopConventions();
