/*
 * Keeps the run's current year in one file-local variable that starts at kFirstYear. The planning
 * and previous years are worked out from it at each call, so they follow every SetCurrentYear.
 */
#include "program_year.h"

namespace {
int g_year = kFirstYear;
}

int CurrentYear() {
    return g_year;
}

int PlanningYear() {
    return g_year + 1;
}

int PreviousYear() {
    return g_year - 1;
}

QString CurrentYearText() {
    return QString::number(CurrentYear());
}

QString PlanningYearText() {
    return QString::number(PlanningYear());
}

QString PreviousYearText() {
    return QString::number(PreviousYear());
}

bool IsEditionYear() {
    return g_year == kFirstYear;
}

bool SetCurrentYear(int year) {
    // A year outside the range, 2027 for instance, leaves the year as it was.
    if (year < kFirstYear || year > kLastYear) return false;
    g_year = year;
    return true;
}

QString WithYears(QString text) {
    // Every occurrence is replaced: in the 2015 run, "{previous}-{planning}" becomes "2014-2016".
    text.replace(QLatin1String("{previous}"), PreviousYearText());
    text.replace(QLatin1String("{current}"), CurrentYearText());
    text.replace(QLatin1String("{planning}"), PlanningYearText());
    return text;
}

bool ReliefYearsInRun() {
    // A current year of 2019 still counts, since its planning year is 2020.
    for (int year : {CurrentYear(), PlanningYear()})
        if (year == 2020 || year == 2021) return true;
    return false;
}
