/*
 * Builds one test's surroundings. Every TestEnv constructor runs Install after all members exist.
 * Install points the core state's program folder, server address, settings file and settings store
 * at the temporary folder and the server database, and installs the shared scripted prompts. The
 * free functions run outside programs and return what those programs wrote.
 */
#include "test_env.h"

#include "core_state.h"

#include <QProcess>

namespace {
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // After 60 seconds the output is dropped and an empty string comes back, which looks the same
    // as a program that printed nothing.
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

ProgramRun RunProgram(const QString& program, const QStringList& args, const QString& configHome) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child reads its settings from configHome instead of the user's own folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    p.setProcessEnvironment(env);
    p.start(program, args);
    // On a timeout the default ProgramRun is returned, which has code -1 and no output.
    if (!p.waitForFinished(120000)) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString PdfInfo(const QString& pdf) {
    return Run(QStringLiteral("pdfinfo"), {pdf});
}
QString PdfText(const QString& pdf) {
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

TestEnv::TestEnv(CoreState& state) : prompts_(std::make_shared<ScriptedPrompts>()) {
    Install(state);
}

void TestEnv::Install(CoreState& state) {
    state_ = &state;
    state.ProgramFolder = dir_.path();
    state.ServerAddress = server_.address();
    state.AppTitle = QStringLiteral("Korimbo Ruva (2015)");
    state.IniPath = dir_.filePath(QStringLiteral("Krb15W.ini"));
    state.setSettings(SettingsStore(settingsFolder()));
    state.setPrompts(prompts_);
}

// Runs the CoreState constructor on the state that Core() returns.
TestEnv::TestEnv(ProgramState&) : TestEnv(Core()) {}

TestEnv::TestEnv()
    : own_(std::make_unique<CoreState>()), prompts_(std::make_shared<ScriptedPrompts>()) {
    Install(*own_);
}

TestEnv::~TestEnv() {
    // This object's TestServerDb queues its database to be dropped when it ends, so a state that
    // outlives the environment stops naming that database.
    if (state_) state_->ServerAddress.clear();
}
