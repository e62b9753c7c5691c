#pragma once

#include "scripted_prompts.h"
#include "test_server.h"

#include <QLocale>
#include <QTemporaryDir>

#include <memory>

// A fresh temporary program folder and settings folder for one test, with
// scripted prompts installed on the given state. In the server run the state's
// database is a fresh one on the test server instead of the folder's file.
class CoreState;
class ProgramState;

class TestEnv {
public:
    // A core state of its own, for the whole test (Core()).
    TestEnv();
    explicit TestEnv(CoreState& state);
    // The core state the program state made (Core()).
    explicit TestEnv(ProgramState& state);
    ~TestEnv();

    QString folder() const { return dir_.path(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString settingsFolder() const { return dir_.filePath(QStringLiteral("korimbo-ruva")); }
    // The server database's address in the server run, else empty.
    const QString& serverAddress() const { return server_.address(); }
    ScriptedPrompts& prompts() { return *prompts_; }
    std::shared_ptr<ScriptedPrompts> promptsPtr() { return prompts_; }

private:
    void Install(CoreState& state);

    std::unique_ptr<CoreState> own_;
    CoreState* state_ = nullptr;
    QTemporaryDir dir_;
    TestServerDb server_;
    std::shared_ptr<ScriptedPrompts> prompts_;
};

// A run of the program's command line: its exit status and what it wrote.
struct ProgramRun {
    int code = -1;
    QString out, err;
};
// Runs program with args and its settings in configHome, waiting up to two
// minutes; code -1 when it did not end.
ProgramRun RunProgram(const QString& program, const QStringList& args, const QString& configHome);

// What pdfinfo and pdftotext -layout say of a PDF file (empty when they fail).
QString PdfInfo(const QString& pdf);
QString PdfText(const QString& pdf);

// Pins the default locale for the lifetime of the object.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) : old_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};
