#pragma once

#include "repair.h"

#include <QDialog>

class Shell;
class QLabel;
class QPushButton;

// File, Database Repair: a small window outside the main window that takes the
// database file through its clean-up while the program's own connection is
// closed, and reopens the file as start-up does when it closes.
class Repair : public QDialog {
    Q_OBJECT
public:
    explicit Repair(QWidget* parent = nullptr);

    // The menu command: closes the record windows (each may ask to save and
    // refuse), then shows (creating) the one window. Null when a record window
    // stayed open.
    static Repair* Start();
    static Repair* Instance();

    // What the last run did.
    const RepairOutcome& outcome() const { return outcome_; }

protected:
    // However the window closes, the program goes on with the file reopened.
    void done(int result) override;

private:
    void Form_Load();
    void cmdStart_Click();
    void DoRepairs();
    void Form_Unload();
    void RestorePointer();

    QLabel* lblIntegrity;
    QLabel* lblDoneItems;
    QPushButton* cmdStart;
    QPushButton* cmdClose;
    RepairOutcome outcome_;
    bool running_ = false;
    bool unloaded_ = false;
    bool waitPointer_ = false;
};

// Connects File, Database Repair of the main window.
void RegisterRepairCommands(Shell* main);
