#pragma once

#include "prompts.h"

// Prompts shown in real windows.
class GuiPrompts : public Prompts {
public:
    int message(const MessageRequest& request) override;
    QString input(const QString& prompt, const QString& title, const QString& proposed) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void errorSound() override;
    [[noreturn]] void endProgram(int exitCode) override;
};
