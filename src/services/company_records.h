#pragma once

#include "row.h"

#include <QString>
#include <QVector>

class Database;
class RecordSet;

// A company's record and what hangs on it. Every change is one transaction.

// Adds a company with the values a new one starts with (the interface's
// language) and makes it the current record of companies.
void AddCompany(RecordSet& companies, bool french);

// Whether any employee of the company is a salesperson.
bool HasSalespersons(Database& db, int companyNumber);

// Stores values over the current company as a window loaded it (loaded): an
// edit is refused (3197) when another user changed the record since. With it,
// in the same transaction: a company that stops being a dealership makes its
// salespersons ordinary employees, and a new current average cost (where one
// was stored before) reaches every vehicle of its salespersons.
void SaveCompany(RecordSet& companies, const Row& loaded, const Row& values);

// Deletes the current company with its employees and their vehicles.
void DeleteCompany(RecordSet& companies);

// Adds a company with the given field values (a command-line add) and returns
// its number.
qint64 InsertCompany(Database& db, const Row& values);

// Company numbers: of every company in name order; of the company with that
// number (none when there is no such company); of the companies with that name,
// compared as names are (without regard to case and accents).
QVector<int> AllCompanyNumbers(Database& db);
QVector<int> CompanyNumbered(Database& db, int companyNumber);
QVector<int> CompaniesNamed(Database& db, const QString& name);

// Each company with its province and its number of employees, in name order.
struct CompanySummary {
    int number = 0;
    QString name;
    QString prov;
    int employees = 0;
};
QVector<CompanySummary> CompanySummaries(Database& db);
