#pragma once

#include "row.h"

class RecordSet;

// A vehicle's record. Every change is one transaction.

// The values a new vehicle of the employee starts with: owned, available from
// the first day of the current year and not returned, the days of both years
// that gives; a salesperson's vehicle is a vehicle at the company's average
// cost, described in the interface's language.
Row NewVehicleValues(const Row& company, int employeeNumber, bool salesperson);

// Adds a vehicle with the values and makes it the current record of vehicles.
void AddVehicle(RecordSet& vehicles, const Row& values);

// Stores values over the current vehicle as a window loaded it (loaded),
// refused (3197) when another user changed the record since, and makes it the
// employee's current vehicle, both or neither. Returns the vehicle's number.
qint64 SaveVehicle(RecordSet& vehicles, RecordSet& employees, const Row& loaded, const Row& values);

// Deletes the current vehicle.
void DeleteVehicle(RecordSet& vehicles);
