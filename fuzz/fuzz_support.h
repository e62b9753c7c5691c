#pragma once

// What the fuzz targets share: prompts that answer every message at once (so a
// message box never waits for anyone), a private folder for the files a target
// writes, the application object, and the check that ends a run with a finding.

#include "core_state.h"
#include "prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

// A broken rule is a finding: libFuzzer keeps the input that broke it.
#define KR_FUZZ_CHECK(cond, what)                                                                  \
    do {                                                                                           \
        if (!(cond)) fuzz::Fail(__FILE__, __LINE__, #cond, what);                                  \
    } while (false)

namespace fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* cond, const QString& what) {
    std::fprintf(stderr, "\n%s:%d: check failed: %s\n  %s\n", file, line, cond,
                 what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

// Answers each message with its first button (OK, Yes, Abort): the error reporter
// then goes on, as a user choosing OK does. Nothing here may end the program.
class AnsweringPrompts : public Prompts {
public:
    int message(const MessageRequest& request) override {
        ++messages;
        last = request;
        switch (request.buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        case Buttons::Ok:
        case Buttons::OkCancel:
            break;
        }
        return Answer::Ok;
    }
    QString input(const QString&, const QString&, const QString& proposed) override {
        ++messages;
        return proposed;
    }
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    void errorSound() override {}
    [[noreturn]] void endProgram(int exitCode) override {
        Fail(__FILE__, __LINE__, "endProgram",
             QStringLiteral("the program asked to end (status %1) after \"%2: %3\"")
                 .arg(exitCode)
                 .arg(last.title, last.text));
    }

    int messages = 0;
    MessageRequest last;
};

// The application object some parts of the toolkit need (the SQL drivers).
inline void StartApp() {
    static int argc = 1;
    static char name[] = "korimbo-ruva-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A folder of the target's own, on the memory file system where there is one
// (KR_FUZZ_TMPDIR names another parent); removed when the target ends normally.
inline QString PrivateFolder() {
    static QTemporaryDir dir([] {
        QString parent = qEnvironmentVariable("KR_FUZZ_TMPDIR");
        if (parent.isEmpty()) {
            const QFileInfo shm(QStringLiteral("/dev/shm"));
            parent = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        }
        return parent + QStringLiteral("/kr-fuzz-XXXXXX");
    }());
    if (!dir.isValid()) Fail(__FILE__, __LINE__, "dir.isValid()", dir.errorString());
    return dir.path();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail(__FILE__, __LINE__, "write", path + QStringLiteral(": ") + f.errorString());
}

// The two languages the program runs in.
inline QLocale English() {
    return QLocale(QLocale::English, QLocale::Canada);
}
inline QLocale French() {
    return QLocale(QLocale::French, QLocale::Canada);
}

// A program state with the fuzz prompts and settings in the private folder.
inline std::shared_ptr<AnsweringPrompts> Install(CoreState& state) {
    auto prompts = std::make_shared<AnsweringPrompts>();
    const QString folder = PrivateFolder();
    state.ProgramFolder = folder;
    state.AppTitle = QStringLiteral("Korimbo Ruva (2015)");
    state.IniPath = folder + QStringLiteral("/Krb15W.ini");
    state.setSettings(SettingsStore(folder + QStringLiteral("/settings")));
    state.setPrompts(prompts);
    return prompts;
}

} // namespace fuzz
