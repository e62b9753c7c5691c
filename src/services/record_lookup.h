#pragma once

#include <QString>
#include <QVector>

class Database;
class RecordSet;

// Making a record current in its record set by its number (or an employee by
// name). Each answers whether the record was found; the set stays where it was
// when it was not.
bool FindCompany(RecordSet& companies, int companyNumber);
bool FindEmployee(RecordSet& employees, int employeeNumber);
bool FindEmployeeByName(RecordSet& employees, const QString& name);
bool FindVehicle(RecordSet& vehicles, qint64 vehicleNumber);

// The companies in name order, each with how many employees it has, in one
// statement: the first level of the navigation tree and the company picker.
struct CompanyEntry {
    int number = 0;
    QString name;
    int employees = 0;
};
QVector<CompanyEntry> CompanyList(Database& db);

// A company's employees in name order (the order of its employee record set): the
// first `count` of them, or all when count is negative.
struct EmployeeEntry {
    int number = 0;
    QString name;
};
QVector<EmployeeEntry> CompanyEmployees(Database& db, int company, int count = -1);
// What an employee without a name is called where names are shown, in the
// interface's language.
QString UnnamedEmployee();
// How many employees the company has.
int CompanyEmployeeCount(Database& db, int company);

// Companies and employees stored without a language take the given one.
void FillMissingLanguages(Database& db, const QString& letter);
