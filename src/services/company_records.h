#pragma once

#include "row.h"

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
