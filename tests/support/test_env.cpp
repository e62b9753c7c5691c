#include "test_env.h"

TestEnv::TestEnv(CoreState& state) : prompts_(std::make_shared<ScriptedPrompts>()) {
    state.ProgramFolder = dir_.path();
    state.AppTitle = QStringLiteral("Korimbo Ruva (2015)");
    state.IniPath = dir_.filePath(QStringLiteral("Krb15W.ini"));
    state.setSettings(SettingsStore(settingsFolder()));
    state.setPrompts(prompts_);
}

TestEnv::~TestEnv() = default;
