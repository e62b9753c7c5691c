#pragma once

#include "editor_base.h"
#include "main_window.h"
#include "program_state.h"
#include "startup.h"
#include "test_env.h"

#include <QStringList>

#include <functional>
#include <memory>

// A running program on a small database of the test's own, with the record
// windows available as in the real program.
struct EditorFixture {
    ProgramState state;
    TestEnv env{state};
    std::unique_ptr<Program> program;

    // setup runs statements on the new database before the program starts;
    // the rate files installed beside the program are copied in.
    explicit EditorFixture(const QStringList& setup = {},
                           const QString& language = QStringLiteral("E"));

    MainScrn* main() const { return program->mainWindow(); }
    // Shows (creating) the window of a kind through the main window's command.
    EditorBase* open(EditorKind kind);
    template <typename T> T* open(EditorKind kind) { return static_cast<T*>(open(kind)); }
    // A child widget of a window by object name.
    template <typename T> static T* field(QWidget* window, const QString& name) {
        return window->findChild<T*>(name);
    }
    // One value of the database.
    QVariant value(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantList& params = {});
};
