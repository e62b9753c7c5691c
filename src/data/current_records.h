#pragma once

#include "record_set.h"

#include <QObject>

#include <memory>

// The current company, employee and vehicle: the three record sets the windows
// show, each positioned on its current record, and the notices sent when they or
// the records behind them change. The windows listen to the notices; nothing
// below the windows calls into a window.
class CurrentRecords : public QObject {
    Q_OBJECT
public:
    CurrentRecords();
    ~CurrentRecords() override;

    std::unique_ptr<RecordSet> rsCompany;  // all companies by name
    std::unique_ptr<RecordSet> rsEmployee; // the current company's employees
    std::unique_ptr<RecordSet> rsVehicle;  // the current employee's vehicles

    // True when there is a current company / employee.
    bool hasCompany() const;
    bool hasEmployee() const;
    // CompanyNumber / EmployeeNumber of the current records, -9999 when none.
    int currentCompanyNumber() const;
    int currentEmployeeNumber() const;

signals:
    // Another company became current (or there is none any more).
    void companyChanged();
    // Another employee of the company became current.
    void employeeChanged();
    // rsEmployee was reopened over the current company's employees.
    void employeesReopened();
    // rsVehicle was reopened over the current employee's vehicles.
    void vehiclesReopened();
    // Records were added, saved, deleted, imported or brought forward, or another
    // database was opened: the lists of companies and employees are read again.
    void recordsChanged();
    // The current company or employee moved without any record changing.
    void currentMoved();
};
