#pragma once

#include "core_state.h"
#include "current_records.h"
#include "database.h"

#include <functional>

// The one program state: the core values every layer reads, and the open
// database with the current records.
class ProgramState : public CoreState, public CurrentRecords {
public:
    ProgramState();
    ~ProgramState() override;

    QString DbPath;
    Database Db;
    QStringList TableNames;
    // Converts last year's values in a file just copied from last year's file
    // (the year-end layer provides it). Returns false when it failed (it has
    // reported why). Without it last year's file is not brought forward.
    std::function<bool(const QString& path)> rollForward;
    // Set only for the one deletion the vehicle window's save question asks for:
    // the delete commands then skip their questions.
    bool DeleteWithoutAsking = false;

    // Closes the record sets and the database.
    void closeDatabase();
};

ProgramState& State();
