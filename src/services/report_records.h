#pragma once

#include "row.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class Database;

// What the reports read and the table of one report run: a copy of the
// company's vehicles (temp.CVehicle, this connection's alone) in which an
// employee's vehicles may be combined into one row.

// The company record (empty when there is no such company).
Row ReadCompany(Database& db, int companyNumber);

// The company's employees who have vehicles, in name order, each with its
// vehicles in the order stored: f(employee, vehicles) once per employee. The
// employee row carries the employee's Name, Prov, Department, Salesperson,
// Language, CompanyNumber and EmployeeNumber; each vehicle row every field of
// the vehicle. One employee's vehicles are in memory at a time.
void ForEachEmployeeVehicles(
    Database& db, int companyNumber,
    const std::function<void(const Row& employee, const QVector<Row>& vehicles)>& f);

// The run's vehicle table, made afresh (empty) when constructed. Rows are added
// inside a savepoint of its own (Fill): nothing of the file is locked while it
// fills, and what was added before a failure stays.
class ReportTable {
public:
    explicit ReportTable(Database& db);
    // Runs fill with the savepoint open; rethrows fill's failure.
    template <typename Fill> void fill(Fill&& f) {
        begin();
        try {
            f();
        } catch (...) {
            end(false);
            throw;
        }
        end(true);
    }
    // Adds one row (a combined vehicle); fields the row lacks stay null.
    void add(const Row& row);
    // Copies the stored vehicles of the employees as they are, each
    // employee's in the order stored.
    void copyVehicles(int companyNumber, const QVector<int>& employees);

private:
    void begin();
    // filled: whether the filling went through (its rows are then all written).
    void end(bool filled);
    // Writes the rows added and not written yet (where the database takes many at
    // once), in the order they were added.
    void flush();
    Database& db_;
    QStringList columns_;
    QString insert_;
    QVector<QVariantList> pending_;
};

// The order of a report's rows.
enum class ReportSort { Name, FileNumber, ProvinceName, DepartmentName, Cost };

// Which rows of the run's table a report shows: the company's employees with a
// vehicle available in the year, optionally one employee, one province (compared
// as names are), one department (trimmed).
struct ReportRowFilter {
    int companyNumber = 0;
    bool currentYear = true;
    bool oneEmployee = false;
    int employeeNumber = 0;
    bool byProvince = false;
    QString province;
    bool byDepartment = false;
    QString department;
    ReportSort sort = ReportSort::Name;
};

// The rows: every employee field, then every field of the run's table; the
// fields both have are named "Employee.<field>" and "CVehicle.<field>".
// f is given each row in order and returns false to stop.
void SelectReportRows(Database& db, const ReportRowFilter& filter,
                      const std::function<bool(const Row&)>& f);

// The same columns read straight from the stored vehicles, for any order but
// cost: f(rows) once per employee with vehicles, in the order of sort, with all
// of the employee's vehicles in the order stored (no filter but the company). f
// returns false to stop.
void ForEachEmployeeStoredRows(Database& db, int companyNumber, ReportSort sort,
                               const std::function<bool(const QVector<Row>&)>& f);

// Where a walk through a company's employees in the name order has come to: the
// last employee read (a name, or none; and the number), or the start.
struct NameOrderPlace {
    bool started = false;
    bool unnamed = true; // the last one read has no name (those come first)
    QString name;
    qint64 number = 0;
    QString columns; // the rows' columns, worked out at the first step
};

// The same rows for the next employees in the name order after place, up to
// `employees` of them (with vehicles or not), each with f as above; place moves on
// past them. Each step is a few short statements on a file's indexes: nothing is
// held between steps, and the first rows come without reading the company.
// False once no employee is left.
bool ForNextEmployeesStoredRows(Database& db, int companyNumber, NameOrderPlace& place,
                                int employees, const std::function<void(const QVector<Row>&)>& f);

// The fields that decide whether an employee's vehicles combine, for every employee
// with vehicles, in number order, each with its vehicles in the order stored:
// "Employee.EmployeeNumber", Name, Prov, Department, Salesperson, Language, and the
// vehicle's Leased, CostType, DateAvailable, DateReturned, DaysAvailableCur and
// DaysAvailablePlan. f returns false to stop.
void ForEachEmployeeCombiningFields(Database& db, int companyNumber,
                                    const std::function<bool(const QVector<Row>&)>& f);

// The same rows for the employees whose province may be Quebec (whatever its case
// and spaces), in number order, until f returns false.
void ForEachQuebecEmployeeStoredRows(Database& db, int companyNumber,
                                     const std::function<bool(const QVector<Row>&)>& f);

// The number of the company's employees who have vehicles, and of rows in the
// run's table: how far a selection has to go.
int CountEmployeesWithVehicles(Database& db, int companyNumber);
int CountReportTableRows(Database& db);

// The number of the company's employees who work in Quebec.
int CountQuebecEmployees(Database& db, int companyNumber);
