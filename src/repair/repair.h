#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class Database;

// A table of a damaged file whose records could not all be read back.
struct TableLoss {
    QString table;
    // How many records could not be read; -1 when nothing tells how many.
    qint64 records = 0;
    // False when the number is an upper bound taken from the record numbers
    // (the table had no index to count it by).
    bool exact = true;
    // Records that could be read but were left out: a value that does not fit its
    // field, a number another record already has, or a company or employee that
    // was lost.
    qint64 dropped = 0;
};

// What a repair run did, for the window's closing message and the command line.
struct RepairOutcome {
    bool completed = false; // all four steps ran
    QStringList steps;      // the step names, in the order they started
    int nullsReplaced = 0;
    bool scanCancelled = false; // the user stopped the null-value scan, which replaced none
    bool rebuilt = false;       // the file was damaged and rebuilt
    QString backupPath;         // the damaged file, kept beside the rebuilt one
    QVector<TableLoss> losses;  // tables that lost records in the rebuild
    QString failure;            // what ended the run, as it was reported
};

struct RepairCallbacks {
    // Called with each step's name just before the step runs.
    std::function<void(const QString& step)> stepStarted;
};

// Takes the closed database file through its clean-up: records without an
// identity removed, damage repaired, the file compacted, the table structures
// checked and null Boolean and numeric values replaced. The caller must have
// closed its own connection. Failures are reported as they happen and end the run.
RepairOutcome RunRepairSteps(const QString& dbPath, const RepairCallbacks& callbacks = {});

// The steps on their own. Each reports its own failures and returns false after one.
// OpenDbExclusive opens the file at path, or this year's tables on the server the
// program works from.
bool OpenDbExclusive(Database& db, const QString& path, RepairOutcome* outcome = nullptr);
// Deletes the Company, Employee and Vehicle records whose number is null. A file
// the engine finds damaged is left to RepairDb.
bool DeleteBadRecords(const QString& path, RepairOutcome* outcome = nullptr);
// Checks the file and, when it is damaged, rebuilds it from every record that can
// still be read, keeping the damaged file beside it. A sound file is left alone.
bool RepairDb(const QString& path, RepairOutcome* outcome = nullptr);
// Compacts the file into _TEMP.MDB beside it, then puts that in its place in one
// step: the file on disk is always the old one or the new one.
bool CompactDb(const QString& path, RepairOutcome* outcome = nullptr);
// Replaces null Boolean and numeric values in every table, in one transaction,
// with the progress window and its Cancel. Returns the number of values replaced;
// a scan cancelled (once the user confirms) replaces none.
int FixDbNullFlds(Database& db, bool* cancelled = nullptr);

// _TEMP.MDB in the folder of the database file.
QString CompactTempPath(const QString& dbPath);

// "Procedure complete.", the count of null values and, after a rebuild, what it kept;
// for a run whose null-value scan was cancelled, that it was.
QString RepairDoneText(const RepairOutcome& outcome);
// What a rebuild did: the kept file and the records that could not be read.
QString RebuildNotice(const RepairOutcome& outcome);
// "Database Repair" in the interface language.
QString RepairTitle();
