#pragma once

#include <QString>

// The program's name and the taxation years it serves in this run: the current
// year (2015, the first edition's, unless another was chosen), the planning year
// after it, and the previous year whose file is brought forward.
inline constexpr const char* kBuiltInTitle = "Korimbo Ruva";
// The years the program ships year data for.
inline constexpr int kFirstYear = 2015;
inline constexpr int kLastYear = 2026;

int CurrentYear();
int PlanningYear();
int PreviousYear();
QString CurrentYearText();  // "2015"
QString PlanningYearText(); // "2016"
QString PreviousYearText(); // "2014"
// The 2015 edition's year: its own figures and rules hold exactly.
bool IsEditionYear();
// Whether the current or the planning year is 2020 or 2021, the years for which the
// law let an employee keep the conditions met in 2019: the employee records of such
// a run carry the field that claims it (the year data says what it does).
bool ReliefYearsInRun();

// Chooses the current year for the rest of the run (kFirstYear to kLastYear);
// false, changing nothing, for any other year.
bool SetCurrentYear(int year);

// The text with {previous}, {current} and {planning} replaced by the run's years.
QString WithYears(QString text);
