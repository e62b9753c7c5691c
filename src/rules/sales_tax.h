#pragma once

#include "currency.h"
#include "figure_need.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// GST/HST and PST on a vehicle's cost, as the vehicle window's "Calculate Tax"
// proposes them: four amounts in whole dollars, as text.
struct SalesTaxInput {
    QString cost; // the cost (or lease payment) as typed
    bool leased = false;
    QString gstRate; // percent, as typed (purchased vehicles)
    QString pstRate;
    QVariant province; // the employee's province
    QDate available;   // the vehicle's days (a lease pays each month's rates)
    QDate returned;
};

struct SalesTaxResult {
    QString gst; // current year
    QString pst;
    QString gstPlan; // planning year
    QString pstPlan;
};

SalesTaxResult CalculateSalesTax(const SalesTaxInput& in);

// After the 2015 edition's year, the sales tax rates (percent) of the year data that
// depend on the day: a purchase pays the rates in force on the day it was bought;
// a lease pays each month at the rates in force on the month's first day. Nothing
// when the year has no year data, or the 2015 edition's year (its rate files hold).
struct DayRates {
    Currency gst;
    Currency pst;
};
std::optional<DayRates> RatesOnDay(const QString& province, const QDate& day);

// A purchased passenger vehicle's PST rate (percent) where its price puts it in a
// band of higher rates (after the 2015 edition): the published band, else the
// user's bands from the price where the higher rates start (lookup asks for them).
// Nothing where no band applies (the province's rate holds); *unknown is set when
// a band applies but its rate was not given.
std::optional<Currency> PassengerPstRate(const QString& province, const QDate& day, Currency price,
                                         const FigureLookup& lookup, bool* unknown);
// A lease's rates for one year: the average over the months of the year in which
// the vehicle is available (from its first to its last day; a missing date is the
// year's bound), each month at the rates of its first day; the rates of 1 January
// when it is available in no month of the year.
std::optional<DayRates> LeaseRates(const QString& province, int year, const QDate& available,
                                   const QDate& returned);
