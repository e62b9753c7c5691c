#pragma once

// The values each number and date field of the records may hold: what the windows
// let a user enter, and so the most an import file may give. Within them the
// benefit arithmetic cannot overflow. The windows and the import both check
// against this table; neither keeps limits of its own.

#include "currency.h"

#include <QDate>
#include <QStringView>

#include <cstdint>
#include <optional>

// A closed range of values in ten-thousandths of the field's unit: a dollar, a
// kilometre, a day, a pay period, or (for the sales tax rates) the fraction stored.
struct FieldRange {
    static constexpr int64_t Scale = Currency::Scale;

    int64_t lowestScaled;
    int64_t highestScaled;

    constexpr bool contains(int64_t scaled) const {
        return scaled >= lowestScaled && scaled <= highestScaled;
    }
    constexpr bool contains(Currency amount) const { return contains(amount.raw()); }
    constexpr bool containsWhole(int64_t n) const {
        const __int128 scaled = static_cast<__int128>(n) * Scale;
        return scaled >= lowestScaled && scaled <= highestScaled;
    }
    // The ends in whole units, for the ranges of whole-number fields.
    constexpr int64_t lowestWhole() const { return lowestScaled / Scale; }
    constexpr int64_t highestWhole() const { return highestScaled / Scale; }
};

namespace FieldRanges {

// Amounts, -999,999,999.99 to 999,999,999.99: costs, sales taxes, reimbursements,
// actual operating costs, amounts included in pay to date, the average costs.
inline constexpr FieldRange Money{-9999999999900LL, 9999999999900LL};
// Total and personal kilometres of a year.
inline constexpr FieldRange Kilometres{0, 999999 * FieldRange::Scale};
// Days a vehicle is available in a year.
inline constexpr FieldRange DaysAvailable{0, 366 * FieldRange::Scale};
// Pay periods per year and pay periods to date: the two digits the windows take.
inline constexpr FieldRange PayPeriods{0, 99 * FieldRange::Scale};
// A vehicle's GST/HST and PST rates as stored: at most 1, that is 100 %.
inline constexpr FieldRange SalesTaxRate{0, 1 * FieldRange::Scale};

// Dates: the years 100 (the empty date, 1 January 100) to 9999.
inline constexpr int FirstYear = 100;
inline constexpr int LastYear = 9999;

} // namespace FieldRanges

// The range of a number field of the Company, Employee or Vehicle table, by its
// name in any letter case; nothing for a field the table does not name (the
// record numbers).
std::optional<FieldRange> FieldRangeOf(QStringView fieldName);

// A valid date within the years a date field holds.
bool DateInFieldRange(const QDate& date);
