#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Every message box, question, input box, file or folder chooser and the error
// sound goes through this interface, and so does ending the program at once.
// The program installs a windowed implementation; tests install a scripted one.

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore };
enum class Icon { None, Critical, Question, Warning, Information };

// Answers, numbered as the rest of the program expects them.
namespace Answer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace Answer

struct MessageRequest {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0; // 0 = first button, 1 = second, 2 = third
};

struct FileRequest {
    QString title;
    QString folder; // initial folder
    QString filter; // "Text files (*.txt);;All files (*)"
    QString defaultSuffix;
    bool mustExist = true;
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // Returns one of the Answer values. Closing the box counts as Cancel (or the
    // last button when there is no Cancel).
    virtual int message(const MessageRequest& request) = 0;
    // Returns the answer, or an empty text when the box is cancelled.
    virtual QString input(const QString& prompt, const QString& title, const QString& proposed) = 0;
    // Return the chosen path, empty when cancelled.
    virtual QString openFile(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
    virtual void errorSound() = 0;
    // Ends the program at once, without the shut-down steps.
    [[noreturn]] virtual void endProgram(int exitCode) = 0;
    // Whether someone answers questions that have no default answer (a figure
    // nobody published); the command line's prompts do not.
    virtual bool asks() const { return true; }
    // A password, typed without showing it; empty when cancelled or when nobody
    // can be asked. The caller keeps it no longer than it needs it.
    virtual QString password(const QString& prompt, const QString& title) {
        (void)prompt, (void)title;
        return {};
    }
};

// Prompts for running without windows: messages go to standard error and every
// question takes its default answer, so that a run can go on.
class ConsolePrompts : public Prompts {
public:
    int message(const MessageRequest& request) override;
    QString input(const QString& prompt, const QString& title, const QString& proposed) override;
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    void errorSound() override {}
    [[noreturn]] void endProgram(int exitCode) override;
    bool asks() const override { return false; }

    QStringList shown; // every text shown, for the command line's own use
};

// A message box through the installed prompts. Without a title the application
// title is used.
int MsgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
           const std::optional<QString>& title = std::nullopt, int defaultButton = 0);
// An input box; the title defaults to the application title.
QString InputBox(const QString& prompt, const std::optional<QString>& title = std::nullopt,
                 const QString& proposed = {});
// Picks the English or the French text by the interface language.
QString Tr(const QString& english, const QString& french);
// The interface language is French.
bool InFrench();
// Sets the interface language for the texts chosen by Tr.
void SetFrench(bool french);
