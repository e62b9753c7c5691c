#pragma once

#include "database.h"
#include "record_editor.h"

#include <QString>

#include <functional>
#include <memory>

class MainScrn;
class QLockFile;
class Status;

// The running program: start-up in its fixed order, and what lives until the end.
class Program {
public:
    Program();
    ~Program();

    // Runs the start-up steps. Returns -1 when the program goes on running (the
    // main window is shown and the event loop takes over), otherwise the exit
    // code of a program that ended during start-up.
    int Start();

    MainScrn* mainWindow() const { return main_.get(); }
    // The record windows, created on demand by the main window.
    void setEditorFactory(std::function<RecordEditor*(EditorKind)> factory) {
        factory_ = std::move(factory);
    }

private:
    bool AnotherCopyRunning();

    std::unique_ptr<MainScrn> main_;
    std::unique_ptr<QLockFile> instance_;
    std::shared_ptr<Status> status_;
    std::function<RecordEditor*(EditorKind)> factory_;
};

// The file whose lock marks a running copy of the program for this user.
QString InstanceLockPath();

// Opens the program's database (see OpenDatabase). When the program cannot go on
// with the file, tells the user why and ends the program.
void OpenDatabaseOrEnd(Database::PageCheck check = Database::PageCheck::AtOpen);

// Ends this run and starts the program again in another year, on the same folder.
void RestartInYear(int year);
// What RestartInYear does instead, when set (tests).
std::function<void(int year)>& RestartHook();
