#pragma once

#include "database.h"
#include "failure.h"

#include <QString>

// Brings one table of the database to its required structure. A table that
// already has it is left alone; any other is rebuilt with the required fields in
// the required order, keeping every record and the values of the fields that
// still exist under the same name (record numbers included). The rebuild is one
// transaction: an interruption leaves the old table as it was. A copy of the file
// is kept beside it before the first table of a file is rebuilt.
void TblSetup(Database& db, const QString& table);

// Thrown when a table's structure must change while another program has the file
// open: nothing was changed, and this program cannot go on with the file.
class StructureInUse : public Failure {
public:
    StructureInUse(const QString& text, QString fileName)
        : Failure(FailureNo::TableLocked, text), fileName_(std::move(fileName)) {}
    // The database file's name, without its folder.
    const QString& fileName() const { return fileName_; }

private:
    QString fileName_;
};

// Company, Employee and Vehicle, in that order, then the indexes.
void TblSetupAll(Database& db);
