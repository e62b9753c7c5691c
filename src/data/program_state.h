#pragma once

#include "current_records.h"
#include "database.h"

#include <QStringList>

#include <functional>
#include <memory>

class CoreState;

// The one program state: the open database with the current records. It makes
// the core values every layer reads (Core(), core_state.h) as well, and they
// live as long as it does.
class ProgramState : public CurrentRecords {
public:
    ProgramState();
    ~ProgramState() override;
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    QString DbPath;
    Database Db;
    QStringList TableNames;
    // Converts last year's values in a file just copied from last year's file
    // (the year-end layer provides it). Returns false when it failed (it has
    // reported why). Without it last year's file is not brought forward.
    std::function<bool(const QString& path)> rollForward;
    // The same for a year on a server, on its tables just filled with last year's
    // records (the database open alone, in a transaction).
    std::function<bool(Database& db)> rollForwardServer;
    // Set only for the one deletion the vehicle window's save question asks for:
    // the delete commands then skip their questions.
    bool DeleteWithoutAsking = false;

    // Closes the record sets and the database.
    void closeDatabase();

private:
    std::unique_ptr<CoreState> core_;
};

// The one program state. Valid while a ProgramState exists.
ProgramState& State();
