#pragma once

// The check of an employee or vehicle import file, run before anything is
// written: headings, key and link columns, the shape of every line and the
// form of every value.

#include <QString>
#include <QStringList>
#include <QVector>

struct ImportOptions {
    bool vehicles = false; // the data type: false for employees
    QString keyField;      // the chosen key heading, e.g. "FILENUMBER"
    QString linkField;     // vehicles: the employee link heading ("NAME" or "FILENUMBER");
                           // empty accepts either
};

struct ImportFile {
    QStringList headings;      // trimmed, in upper case, in file order
    QVector<QStringList> rows; // trimmed values, one list per data line
    QVector<qint64> lines;     // the file line each row starts on
};

// Runs every check in order, showing the first fault found with its message
// box; false at that fault (nothing is written). On success the file's headings
// and values are returned in out.
bool ValidateImportFile(const QString& path, const ImportOptions& options, ImportFile* out);

// True when the heading may head a column of an employee (or vehicle) file;
// otherwise shows why and returns false.
bool TestHeading(const QString& heading, bool vehicles);

// The per-line check of a vehicle file (leased against the cost type); always
// true for employees. Shows the fault and returns false.
bool ValidateRecord(const QStringList& headings, const QStringList& values, qint64 line, bool vehicles);
