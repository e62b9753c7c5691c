#pragma once

#include "prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// Thrown by ScriptedPrompts::endProgram so a test can see the program end.
struct ProgramEnded {
    int exitCode;
};

// Prompts for tests: records every prompt and answers from a queue. A prompt the
// test did not queue an answer for fails the test (it throws UnexpectedPrompt).
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind; // "message", "input", "open", "save", "folder"
        MessageRequest request;
        QString prompt, title, proposed;
    };

    // Queue answers in the order the prompts will come.
    ScriptedPrompts& answer(int a);
    ScriptedPrompts& answerText(const QString& text);
    ScriptedPrompts& answerPath(const QString& path);

    int message(const MessageRequest& request) override;
    QString input(const QString& prompt, const QString& title, const QString& proposed) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void errorSound() override { ++beeps; }
    [[noreturn]] void endProgram(int exitCode) override;

    QList<Shown> shown;
    // Called as each message is shown, before it is answered.
    std::function<void(const MessageRequest&)> onMessage;
    int beeps = 0;
    int ended = -1;
    bool pending() const { return !answers_.empty(); }
    // Messages shown, texts only.
    QStringList texts() const;
    const MessageRequest& last() const { return shown.last().request; }

private:
    struct Ans {
        int code = 0;
        QString text;
    };
    Ans next(const QString& what);
    std::deque<Ans> answers_;
};

struct UnexpectedPrompt {
    QString what;
};
