#pragma once

#include "database.h"

#include <QString>

// Brings one table of the database to its required structure. A table that
// already has it is left alone; any other is rebuilt with the required fields in
// the required order, keeping every record and the values of the fields that
// still exist under the same name (record numbers included). The rebuild is one
// transaction: an interruption leaves the old table as it was. A copy of the file
// is kept beside it before the first table of a file is rebuilt.
void TblSetup(Database& db, const QString& table);
// Company, Employee and Vehicle, in that order, then the indexes.
void TblSetupAll(Database& db);
