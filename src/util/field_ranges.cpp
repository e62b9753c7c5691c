/*
 * Finds a number field's range by name in a fixed table searched from the top. The name is trimmed
 * and compared without regard to letter case, and the first entry that matches gives the range. A
 * name the table lacks, such as a record number, gives nothing. Dates are checked apart from the
 * table, by validity and year alone.
 */
#include "field_ranges.h"

#include <QLatin1String>

namespace {

// Entries point at the shared range constants, so every field of one kind reads the same limits.
struct Named {
    const char* name;
    const FieldRange* range;
};

using namespace FieldRanges;

// Every number field of the three tables but the record numbers.
const Named kFields[] = {
    // Company and Employee
    {"PayPeriods", &PayPeriods},
    {"PayPeriodsToDateCur", &PayPeriods},
    {"PayPeriodsToDatePlan", &PayPeriods},
    // Company
    {"AveCostCurr", &Money},
    {"AveCostPlan", &Money},
    // Employee
    {"TBIncludedCur", &Money},
    {"TBIncludedQCur", &Money},
    {"TBIncludedPlan", &Money},
    {"TBIncludedQPlan", &Money},
    // Vehicle
    {"Cost", &Money},
    {"GST", &Money},
    {"PST", &Money},
    {"GSTPlan", &Money},
    {"PSTPlan", &Money},
    {"SBCReimbCur", &Money},
    {"SBCReimbPlan", &Money},
    {"OpCostReimbCur", &Money},
    {"OpCostReimbPlan", &Money},
    {"ActualCostCur", &Money},
    {"ActualCostPlan", &Money},
    {"DaysAvailableCur", &DaysAvailable},
    {"DaysAvailablePlan", &DaysAvailable},
    {"TotalKmCur", &Kilometres},
    {"TotalKmPlan", &Kilometres},
    {"PersonalKmCur", &Kilometres},
    {"PersonalKmPlan", &Kilometres},
    {"GSTRate", &SalesTaxRate},
    {"PSTRate", &SalesTaxRate},
};

} // namespace

std::optional<FieldRange> FieldRangeOf(QStringView fieldName) {
    const QStringView name = fieldName.trimmed();
    for (const Named& f : kFields)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return *f.range;
    return std::nullopt;
}

bool DateInFieldRange(const QDate& date) {
    // An invalid date fails before its year is read; 1 January 100 passes, and any day of year 99
    // fails.
    return date.isValid() && date.year() >= FieldRanges::FirstYear &&
           date.year() <= FieldRanges::LastYear;
}
