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

// The companies and their employees in name order, read at once for the tree.
struct EmployeeEntry {
    int number = 0;
    QString name;
};
struct CompanyEntry {
    int number = 0;
    QString name;
    QVector<EmployeeEntry> employees;
};
QVector<CompanyEntry> CompanyTree(Database& db);

// Companies and employees stored without a language take the given one.
void FillMissingLanguages(Database& db, const QString& letter);
