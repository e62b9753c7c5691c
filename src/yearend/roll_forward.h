#pragma once

#include <QString>

// Turns a copy of last year's database file into this year's: last year's
// planning-year figures become the current-year figures (or start from zero), the
// planning-year figures are cleared and each vehicle's days available in the new
// planning year are recomputed from its dates.

// planning: true = bring the planning-year data forward (the question answered Yes).
// Converts the file in place, in one transaction, opened exclusively; false after a
// reported failure (the file is then unchanged).
bool RollForwardFile(const QString& path, bool planning);

// The start-up form: asks whether to bring the planning data forward, then
// RollForwardFile. Installed as ProgramState::hooks.rollForward.
bool RollForward(const QString& path);
