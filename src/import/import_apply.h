#pragma once

// Applying a checked import file to the current company: each line updates the
// record its key names, or adds one; vehicles then get their days, taxes and
// required fields.

#include "import_check.h"

#include <QString>

struct ImportRun {
    int companyNumber = -9999; // the company the file goes into
    bool vehicles = false;
    bool addMissing = true;  // a line without a stored record adds one (else it is skipped)
    ImportCalculations calc; // what to work out for each vehicle
};

struct ImportOutcome {
    qint64 imported = 0;        // lines applied (a skipped line counts too)
    qint64 added = 0;           // records added
    qint64 withoutEmployee = 0; // vehicle lines whose employee was not found
    QString unmatched;          // their link values, one line each
};

// Applies the file to the company as one transaction, then
// reopens the employee and vehicle record sets and the tree. False after a
// reported failure; nothing is then changed.
bool ImportFile(const ImportData& data, const ImportRun& run, ImportOutcome* outcome);

// The closing messages: the counts, and the vehicles whose employee was not found.
void ShowImportOutcome(const ImportOutcome& outcome);
