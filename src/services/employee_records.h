#pragma once

#include "row.h"

#include <QVector>

class RecordSet;

// An employee's record and what hangs on it. Every change is one transaction.

// The values a new employee of the company starts with: the company's
// province, pay periods and language; a salesperson in a dealership; the
// optional calculation where it is lower; vehicles shown one by one.
Row NewEmployeeValues(const Row& company);

// Adds an employee with the values and makes it the current record of employees.
void AddEmployee(RecordSet& employees, const Row& values);

// Whether any of the vehicles is available on a day of the current or the
// planning year: those become vehicles at average cost when their employee
// becomes a salesperson.
bool AnyAvailableInEitherYear(const QVector<Row>& vehicles);

// Makes every vehicle of the set that is available in either year a vehicle at
// the company's average cost: no serial number, owned, no sales taxes.
void MakeAverageCostVehicles(RecordSet& vehicles, const Row& company);

// Stores values over the current employee as a window loaded it (loaded),
// refused (3197) when another user changed the record since. averageCost: the
// employee's vehicles to make vehicles at average cost in the same transaction
// (the employee becomes a salesperson), or null. On a failure nothing is
// stored and both sets show the stored records.
void SaveEmployee(RecordSet& employees, const Row& loaded, const Row& values,
                  RecordSet* averageCost, const Row& company);

// Deletes the current employee with the employee's vehicles.
void DeleteEmployee(RecordSet& employees);
