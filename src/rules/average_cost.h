#pragma once

#include "currency.h"
#include "record_facts.h"
#include "row.h"

// A salesperson's vehicles are charged on the company's average cost
// (AveCostCurr, AveCostPlan), never on a vehicle's own cost. Two readings of
// that rule are required and differ on purpose; every caller names the one it
// means.

// One vehicle at a time (the benefit of each vehicle, the reports' figures,
// data entry forms and lists): the current year's average; for the planning
// year the planning average, while the company has not set one (0) the current
// average stands in.
Currency SalespersonCost(const Row& company, bool currentYear);
Currency SalespersonCost(const CompanyFacts& company, bool currentYear);

// The employee's vehicles taken as one (the combined benefit and the reports'
// combined line): the year's own average as stored, even when it is 0.
Currency SalespersonCombinedCost(const Row& company, bool currentYear);
Currency SalespersonCombinedCost(const CompanyFacts& company, bool currentYear);

// The year's average as the company stores it (0 when it has none): what the
// vehicle window shows in a salesperson's planning-year cost field.
Currency StoredAverageCost(const Row& company, bool currentYear);
Currency StoredAverageCost(const CompanyFacts& company, bool currentYear);

// The average of the year must be on the company record where a calculation
// cannot go on without it: a null one is a fault of the record (error 94).
void RequireAverageCost(const Row& company, bool currentYear);
void RequireAverageCost(const CompanyFacts& company, bool currentYear);

// The cost a vehicle at average cost is stored with when it is made for a
// salesperson: the current year's average.
Currency AverageCostVehicleCost(const Row& company);
Currency AverageCostVehicleCost(const CompanyFacts& company);
