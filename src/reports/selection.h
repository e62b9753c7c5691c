#pragma once

#include "report_kind.h"
#include "report_records.h"
#include "row.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class Database;
class SelectionStream;

// The choices of the report window that decide which rows a report shows.
struct ReportChoices {
    using Sort = ReportSort;

    ReportKind kind = ReportKind::CompanySummaries;
    bool currentEmployeeOnly = false; // the employee reports' "only the current employee"
    bool provinceSelected = false;    // "Select:" and the province code
    QString province;
    bool departmentEntered = false; // "Enter:" and the department
    QString department;
    bool combined = false;   // "Combine vehicles where possible"
    bool currentYear = true; // the checked year box; false: the planning year
    Sort sort = Sort::Name;
};

// One report's rows: the employee's fields followed by the vehicle's, one row per
// employee and vehicle available in the chosen year (a combined vehicle counts as
// one). The fields both tables have are named "Employee.EmployeeNumber",
// "CVehicle.EmployeeNumber", "Employee.CompanyNumber" and "CVehicle.CompanyNumber".
struct Selection {
    // The rows; a streamed selection adds to them as they are reached.
    mutable QVector<Row> rows;
    int mixedEmployees = 0; // employees whose leased and purchased vehicles cannot combine
    // A streamed selection made with MixedCount::Later has not counted them yet:
    // CountMixed does.
    bool mixedLater = false;
    bool ok = true;         // false when the selection failed (reported) or was cancelled
    bool cancelled = false; // the user stopped it

    // A streamed selection (StreamRecords) reads its rows a few employees at a time
    // as they are reached; any other has them all. Reach(i): reads on until row i
    // is there; false past the last row. Complete(): reads the rest. Both throw
    // what reading throws.
    std::shared_ptr<SelectionStream> stream;
    bool Reach(int i) const;
    void Complete() const;
    // Whether rows are still to come.
    bool Streaming() const;
};

// Whether a row's employee works in Quebec.
bool IsQuebec(const Row& row);
// Whether any row of the selection is in Quebec (a streamed one answers without
// reading the rest of its rows).
bool HasQuebec(const Selection& selection);

// How far a selection has gone: done of total; returns false to stop it (the
// run's copy of the vehicles is then dropped; nothing else was written).
using SelectionProgress = std::function<bool(qint64 done, qint64 total)>;

// Fills the run's CVehicle table for the current company and selects the rows.
// province: "QC" for the remittable QST report (the province choice is then ignored).
// progress, when given, is told every so many employees and rows.
Selection SelectRecords(Database& db, const ReportChoices& choices, int companyNumber,
                        int currentEmployeeNumber, const QString& province = {},
                        const SelectionProgress& progress = {});
// Whether StreamRecords streams these choices on this database: the name order on
// a file, not the current employee alone. With vehicles combined, the employees
// whose vehicles cannot be are counted from the whole company (few fields of it),
// before the first rows or when asked (MixedCount).
bool CanStream(const Database& db, const ReportChoices& choices);
// When a streamed selection with vehicles combined counts the employees whose
// vehicles cannot be: before its first rows, or Later, when asked (CountMixed).
enum class MixedCount { First, Later };
// The same rows as SelectRecords, streamed where CanStream: its first rows are read
// at once, the rest as they are reached, employeesAtATime at a time. Where it
// cannot stream, the whole selection as SelectRecords makes it.
//
// With MixedCount::Later, rows stop short of an employee whose vehicles fail to
// combine (CountMixed then throws); where the first rows do, the whole selection
// says so at once.
Selection StreamRecords(Database& db, const ReportChoices& choices, int companyNumber,
                        int currentEmployeeNumber, const SelectionProgress& progress = {},
                        int employeesAtATime = 64, MixedCount mixed = MixedCount::First);
// The employees of a selection whose vehicles cannot combine: mixedEmployees, or,
// on a selection that left them for later, counted now from the whole company.
// Throws where combining fails, and OperationCancelled when progress says stop.
int CountMixed(const Selection& selection, const SelectionProgress& progress = {});

// The same selection through the run's table of vehicles (the way for the cost
// order; the others give the same rows without it).
Selection SelectRecordsThroughTable(Database& db, const ReportChoices& choices, int companyNumber,
                                    int currentEmployeeNumber, const QString& province = {},
                                    const SelectionProgress& progress = {});

// The run's copy of the vehicles, private to this connection. provinceGiven: the
// selection names its province itself, so the province choice plays no part.
// progress (done, total of the company's employees with vehicles) may stop it:
// OperationCancelled is then thrown, the table left without the rows added.
void CreateCV(Database& db, const ReportChoices& choices, int companyNumber,
              int currentEmployeeNumber, int* mixedEmployees, bool provinceGiven = false,
              const SelectionProgress& progress = {});
