#pragma once

#include <QDate>
#include <QVariant>

#include <cstdint>

// A field value that holds a date, as the day counts read it: a date, a
// date-time's date, or a text that reads as a date; invalid otherwise.
QDate DateOrInvalid(const QVariant& value);

// Days of 2015 / 2016 on which a vehicle was available, first and last day
// counted. A missing date (null, unreadable, the empty date) takes the year's bound.
int16_t DaysAvailCur(const QVariant& dateAvailable, const QVariant& dateReturned);
int16_t DaysAvailNext(const QVariant& dateAvailable, const QVariant& dateReturned);

// The current year (currentYear) or the planning year, from the year constants:
// its number, its length in days and its first day.
int YearNumber(bool currentYear);
int16_t YearDays(bool currentYear);
QDate FirstDayOfYear(bool currentYear);
