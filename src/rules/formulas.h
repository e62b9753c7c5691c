#pragma once

#include "currency.h"

#include <QString>

#include <cstdint>

// The standby charge and operating cost formulas. Each is a pure function of its
// arguments (OpCostRate also reads the per-km rates); the number types and the
// rounding steps are part of the result, so they are kept exactly.

// The value by which OpCostCalc1Optional says the optional method does not apply.
inline constexpr int64_t OptionalNotApplicable = 10000000000LL;

Currency SBCRate(const QString& costType, bool salesperson);
float SBCMonths(int16_t days);
// relief: the 2020 and 2021 relief holds for the employee (YearData::ReliefIn and
// the employee's claim): the more-than-half business use counts as met.
Currency SBCRednRate(int16_t days, int32_t totalKm, int32_t personalKm, bool relief = false);
Currency SBCRednNumerator(int16_t days, int32_t totalKm, int32_t personalKm, bool relief = false);
Currency SBCRednDivisor(int16_t days, int32_t totalKm, int32_t personalKm);
Currency SBCCalc1(Currency cost, float rate, float reduction, float months,
                  const QString& costType);
Currency SBCCalc2(Currency standbyCharge, Currency reimbursement);
Currency OpCostRate(bool salesperson, bool currentYear);
Currency OpCostCalc1(bool salesperson, int32_t totalKm, int32_t personalKm, bool useOptional,
                     Currency standbyCharge, bool currentYear, bool relief = false);
Currency OpCostCalc1Optional(bool salesperson, int32_t totalKm, int32_t personalKm,
                             bool useOptional, Currency standbyCharge, bool relief = false);
Currency OpCostCalc2(Currency operatingCostBenefit, Currency reimbursement);
bool OpCostZero(int32_t totalKm, int32_t personalKm, Currency reimbursement, Currency actualCost);

// A double rounded to whole dollars, halves to even.
Currency RoundWhole(double value);
