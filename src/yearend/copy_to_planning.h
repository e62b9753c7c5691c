#pragma once

#include <QString>

class Database;

// Seeding the planning year from the current year, for the vehicles still
// available at the end of the current year (no return date, or one after
// 1 January of the planning year).

// How many such vehicles have standby or operating cost reimbursements.
int CountReimbursedVehicles(Database& db);
// Copies the current year's kilometres, and with reimbursements the current
// year's reimbursements and actual operating cost, to the planning year, in one
// transaction, with the progress window and its Cancel. Returns the number of
// vehicles updated; throws Failure, or OperationCancelled once the user pressed
// Cancel (nothing is then changed).
int CopyToPlanning(Database& db, bool reimbursements);
// "Copy Current Year Data to Planning Year" in the interface language.
QString CopyToPlanningTitle();
