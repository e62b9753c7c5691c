#pragma once

#include <QString>

#include <functional>

class Database;

// Turns a copy of last year's database file into this year's: last year's
// planning-year figures become the current-year figures (or start from zero), the
// planning-year figures are cleared and each vehicle's days available in the new
// planning year are recomputed from its dates.

// planning: true = bring the planning-year data forward (the question answered Yes).
// Converts the file in place, in one transaction, opened exclusively, with the
// progress window; false after a reported failure or Cancel (the file is then
// unchanged).
bool RollForwardFile(const QString& path, bool planning);
// The same on a database open alone (a file, or a year on a server whose tables
// were just filled with last year's records), in the caller's transaction.
// Throws on failure, and OperationCancelled when the user pressed Cancel.
void RollForwardDatabase(Database& db, bool planning);
// The question whether last year's planning-year figures become this year's.
bool AskPlanningForward();

// The start-up form: asks whether to bring the planning data forward, then
// RollForwardFile. Installed as ProgramState::rollForward.
bool RollForward(const QString& path);
// The same on a server: asks, then RollForwardDatabase on the year's tables just
// filled with last year's records; false after Cancel (said to the user), the
// caller's transaction then undoing everything. Installed as
// ProgramState::rollForwardServer.
bool RollForwardServerYear(Database& db);

// Replaces this year's file (target) by last year's (source) brought forward by
// rollForward (RollForward or RollForwardFile). The work is done on a copy under
// a fresh name, and the target is replaced in one step; an existing target is
// first kept whole as "<name>-backup-yyyyMMdd-HHmmss.mdb", its path given in
// *backup. The target's lock is held exclusively throughout, so no program opens
// it meanwhile. Throws Failure when a file cannot be copied or replaced.
enum class ReplaceOutcome { Done, InUse, NotBroughtForward };
ReplaceOutcome ReplaceWithBroughtForward(const QString& source, const QString& target,
                                         const std::function<bool(const QString&)>& rollForward,
                                         QString* backup);

// The same for a year on a server: this year's tables take the records of last
// year's file (source, of any edition) brought forward by rollForward, in one
// transaction, the year held alone throughout. This year's records are first kept
// in a schema beside the year's, its name given in *backup. Cancel while the records
// are copied or brought forward leaves the year as it was (NotBroughtForward). Throws
// Failure when the file cannot be read or the server refuses.
ReplaceOutcome ReplaceServerYearWithBroughtForward(
    const QString& source, const std::function<bool(Database&)>& rollForward, QString* backup);
