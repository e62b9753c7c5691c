#pragma once

class Database;

// Seeding the planning year from the current year, for the vehicles still
// available at the end of the current year (no return date, or one after
// 1 January of the planning year).

// How many such vehicles have standby or operating cost reimbursements.
int CountReimbursedVehicles(Database& db);
// Copies the current year's kilometres, and with reimbursements the current
// year's reimbursements and actual operating cost, to the planning year, in one
// transaction. Returns the number of vehicles updated; throws Failure.
int CopyToPlanning(Database& db, bool reimbursements);
