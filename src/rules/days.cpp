/*
 * Counts the days of the current or planning year on which a vehicle was available, from field
 * values that may hold dates, date-times or text. An error in a count is reported and gives 0
 * days.
 */
#include "days.h"

#include "conversions.h"
#include "error_reporter.h"
#include "program_year.h"

namespace {
// Clamps the range to the year. A missing start, or one in an earlier year, becomes 1 January; a
// missing end, or one in a later year, becomes 31 December. For example, in 2016, available
// 2015-12-01 and returned 2016-01-31 give 31 days. A range that ends before it starts, or lies
// wholly outside the year, gives 0.
int16_t DaysIn(int year, const QVariant& available, const QVariant& returned) {
    const QDate first(year, 1, 1), last(year, 12, 31);
    QDate start = DateOrInvalid(available);
    if (!start.isValid() || IsEmptyDate(start) || start.year() < year) start = first;
    QDate end = DateOrInvalid(returned);
    if (!end.isValid() || IsEmptyDate(end) || end.year() > year) end = last;
    if (end < start || start.year() > year || end.year() < year) return 0;
    return static_cast<int16_t>(start.daysTo(end) + 1);
}
} // namespace

QDate DateOrInvalid(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) return ParseDateText(v.toString());
    return {};
}

int16_t DaysAvailCur(const QVariant& dateAvailable, const QVariant& dateReturned) {
    try {
        return DaysIn(YearNumber(true), dateAvailable, dateReturned);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.DaysAvailCur"));
        return 0;
    }
}

int16_t DaysAvailNext(const QVariant& dateAvailable, const QVariant& dateReturned) {
    try {
        return DaysIn(YearNumber(false), dateAvailable, dateReturned);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.DaysAvailNext"));
        return 0;
    }
}

int YearNumber(bool currentYear) {
    return currentYear ? CurrentYear() : PlanningYear();
}

int16_t YearDays(bool currentYear) {
    return static_cast<int16_t>(FirstDayOfYear(currentYear).daysInYear());
}

QDate FirstDayOfYear(bool currentYear) {
    return QDate(YearNumber(currentYear), 1, 1);
}
