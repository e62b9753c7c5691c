#pragma once

#include "repair.h"

#include <QString>
#include <QVector>

// Reading what is left of a damaged file. A damaged file cannot go through
// Database::open, which refuses files it cannot read whole, so these work on a
// plain connection of their own. The caller holds the file for itself.

enum class FileHealth {
    Sound,            // the engine's integrity check finds nothing
    Damaged,          // the structure can be read, some pages cannot
    SchemaUnreadable, // not even the list of tables can be read
};

// Runs the engine's integrity check. hasCompany tells whether the file has a
// Company table (a file without one is no database of this program).
FileHealth InspectFile(const QString& path, bool* hasCompany = nullptr);

struct SalvageResult {
    QString backupPath;
    QVector<TableLoss> losses;
};

// Builds a fresh file with the program's own table structure from every record
// that can still be read, keeps the damaged file beside it under a dated name,
// then puts the fresh file in its place. Throws Failure 3056 when nothing can be
// read; the damaged file is then left as it is.
SalvageResult RebuildDamagedFile(const QString& path);

// Removes a file that may be left over; a missing file is no failure.
void RemoveIfPresent(const QString& path);
