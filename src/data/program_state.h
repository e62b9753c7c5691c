#pragma once

#include "core_state.h"
#include "database.h"
#include "record_set.h"

#include <functional>
#include <memory>

// What the windows do when the current records change. The window layer fills
// these in; without windows they stay empty and nothing is shown.
struct ShellHooks {
    // Caption of the main window: the application title and the company name.
    std::function<void()> showCurrentCompanyName;
    // After rsEmployee was reopened: reload the employee editor, show the name.
    std::function<void()> employeesOpened;
    // After rsVehicle was reopened: rebuild the vehicle list, refresh the editor.
    std::function<void()> vehiclesOpened;
    // Fill the navigation tree and select the current company and employee.
    std::function<void()> loadTree;
    // Converts last year's values in a file just copied from last year's file.
    // Returns false when it failed (it has reported why).
    std::function<bool(const QString& path)> rollForward;
};

// The one program state: the core values every layer reads, and the open
// database with its three record sets.
class ProgramState : public CoreState {
public:
    ProgramState();
    ~ProgramState() override;

    QString DbPath;
    Database Db;
    std::unique_ptr<RecordSet> rsCompany;
    std::unique_ptr<RecordSet> rsEmployee;
    std::unique_ptr<RecordSet> rsVehicle;
    QStringList TableNames;
    ShellHooks hooks;
    // Set only for the one deletion the vehicle window's save question asks for:
    // the delete commands then skip their questions.
    bool DeleteWithoutAsking = false;

    // Closes the record sets and the database.
    void closeDatabase();

    // True when there is a current company / employee.
    bool hasCompany() const;
    bool hasEmployee() const;
    // CompanyNumber / EmployeeNumber of the current records, -9999 when none.
    int currentCompanyNumber() const;
    int currentEmployeeNumber() const;
};

ProgramState& State();
