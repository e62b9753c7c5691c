#include "benefit.h"

#include "average_cost.h"
#include "conversions.h"
#include "days.h"
#include "error_reporter.h"
#include "failure.h"
#include "formulas.h"

#include <algorithm>

namespace {

// Field names of the two years.
struct YearFields {
    const char* days;
    const char* totalKm;
    const char* personalKm;
    const char* sbcReimb;
    const char* opCostReimb;
    const char* actualCost;
    const char* gst;
    const char* pst;
};
constexpr YearFields kCurrent{"DaysAvailableCur", "TotalKmCur",    "PersonalKmCur", "SBCReimbCur",
                              "OpCostReimbCur",   "ActualCostCur", "GST",           "PST"};
constexpr YearFields kPlanning{"DaysAvailablePlan", "TotalKmPlan",     "PersonalKmPlan",
                               "SBCReimbPlan",      "OpCostReimbPlan", "ActualCostPlan",
                               "GSTPlan",           "PSTPlan"};

QVariant F(const Row& r, const char* name) {
    return r.value(QLatin1String(name));
}
bool B(const Row& r, const char* name) {
    return CIntX(F(r, name)) != 0;
}

// A value that must be present: a null one is a fault of the record.
const QVariant& NotNull(const QVariant& v) {
    if (v.isNull()) throw Failure(94, QStringLiteral("Invalid use of Null"));
    return v;
}

int16_t DaysInYear(const Row& vehicle, bool currentYear) {
    const QVariant a = F(vehicle, "DateAvailable"), r = F(vehicle, "DateReturned");
    return currentYear ? DaysAvailCur(a, r) : DaysAvailNext(a, r);
}

// Standby charge and operating cost benefit on one (possibly combined) vehicle.
Currency Benefit(Currency cost, const QString& costType, bool salesperson, bool useOptional,
                 int16_t days, int32_t totalKm, int32_t personalKm, Currency sbcReimb,
                 Currency opCostReimb, Currency actualCost, bool currentYear) {
    const float rate = static_cast<float>(SBCRate(costType, salesperson).toDouble());
    const float reduction = static_cast<float>(SBCRednRate(days, totalKm, personalKm).toDouble());
    const float months = SBCMonths(days);
    const Currency standby = SBCCalc1(cost, rate, reduction, months, costType);
    const Currency standbyAfter = SBCCalc2(standby, sbcReimb);
    Currency opCost;
    if (!OpCostZero(totalKm, personalKm, opCostReimb, actualCost))
        opCost = OpCostCalc2(
            OpCostCalc1(salesperson, totalKm, personalKm, useOptional, standby, currentYear),
            opCostReimb);
    return standbyAfter + opCost;
}

enum class Kind { MonthlyLease, OtherLease, Owned };
Kind KindOf(const Row& v) {
    const bool leased = B(v, "Leased");
    if (leased && CStrX(F(v, "CostType")).compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        return Kind::MonthlyLease;
    return leased ? Kind::OtherLease : Kind::Owned;
}

Currency WholeOf(double value) {
    return RoundWhole(value);
}

} // namespace

Currency CalcTB(const Row& vehicle, const Row& employee, const Row& company, bool currentYear) {
    try {
        const YearFields& y = currentYear ? kCurrent : kPlanning;
        const QString costType = CStrX(NotNull(F(vehicle, "CostType")));
        const bool salesperson = B(employee, "Salesperson");
        if (DaysInYear(vehicle, currentYear) <= 0) return Currency();

        Currency cost;
        if (salesperson) {
            cost = SalespersonCost(company, currentYear);
        } else {
            cost = CCurX(F(vehicle, "Cost")) + CCurX(F(vehicle, y.gst)) + CCurX(F(vehicle, y.pst));
        }
        return Benefit(cost, costType, salesperson, B(employee, "UseOptionalCalc"),
                       CIntX(F(vehicle, y.days)), CLngX(F(vehicle, y.totalKm)),
                       CLngX(F(vehicle, y.personalKm)), CCurX(F(vehicle, y.sbcReimb)),
                       CCurX(F(vehicle, y.opCostReimb)), CCurX(F(vehicle, y.actualCost)),
                       currentYear);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Employee.CalcTB"));
        return Currency();
    }
}

bool IsCombined(const QVector<Row>& vehicles) {
    try {
        if (vehicles.size() < 2) return false;
        const bool first = B(vehicles.first(), "Leased");
        return std::none_of(vehicles.begin(), vehicles.end(),
                            [&](const Row& v) { return B(v, "Leased") != first; });
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Employee.IsCombined"));
        return false;
    }
}

Currency CalcTBCombined(const QVector<Row>& vehicles, const Row& employee, const Row& company,
                        bool currentYear) {
    try {
        const YearFields& y = currentYear ? kCurrent : kPlanning;
        const int16_t yearDays = YearDays(currentYear);
        int16_t days = 0;
        int32_t totalKm = 0, personalKm = 0;
        Currency sbcReimb, opCostReimb, actualCost, costSum, gstSum, pstSum;

        for (const Row& v : vehicles) {
            if (DaysInYear(v, currentYear) <= 0) continue;
            const int16_t own = CIntX(NotNull(F(v, y.days)));
            days = static_cast<int16_t>(std::min<int>(yearDays, days + own));
            totalKm += CLngX(NotNull(F(v, y.totalKm)));
            personalKm += CLngX(NotNull(F(v, y.personalKm)));
            sbcReimb += CCurX(NotNull(F(v, y.sbcReimb)));
            opCostReimb += CCurX(NotNull(F(v, y.opCostReimb)));
            actualCost += CCurX(NotNull(F(v, y.actualCost)));
            const Currency cost = CCurX(NotNull(F(v, "Cost")));
            const Currency gst = CCurX(NotNull(F(v, y.gst)));
            const Currency pst = CCurX(NotNull(F(v, y.pst)));
            switch (KindOf(v)) {
            case Kind::MonthlyLease: {
                const float months = 12.0f * static_cast<float>(own) / static_cast<float>(yearDays);
                costSum += WholeOf(static_cast<double>(months) * cost.toDouble());
                gstSum += WholeOf(static_cast<double>(months) * gst.toDouble());
                pstSum += WholeOf(static_cast<double>(months) * pst.toDouble());
                break;
            }
            case Kind::OtherLease:
                costSum += cost;
                gstSum += gst;
                pstSum += pst;
                break;
            case Kind::Owned:
                costSum += cost * own;
                gstSum += gst * own;
                pstSum += pst * own;
                break;
            }
        }
        if (vehicles.isEmpty()) return Currency();

        const Row& first = vehicles.first();
        switch (KindOf(first)) {
        case Kind::MonthlyLease: {
            const float divisor = 12.0f * static_cast<float>(days) / static_cast<float>(yearDays);
            if (divisor > 0) {
                costSum = WholeOf(costSum.toDouble() / static_cast<double>(divisor));
                gstSum = WholeOf(gstSum.toDouble() / static_cast<double>(divisor));
                pstSum = WholeOf(pstSum.toDouble() / static_cast<double>(divisor));
            } else {
                costSum = gstSum = pstSum = Currency();
            }
            break;
        }
        case Kind::Owned:
            if (days > 0) {
                costSum = WholeOf(costSum.toDouble() / days);
                gstSum = WholeOf(gstSum.toDouble() / days);
                pstSum = WholeOf(pstSum.toDouble() / days);
            } else {
                costSum = gstSum = pstSum = Currency();
            }
            break;
        case Kind::OtherLease:
            break;
        }

        const bool salesperson = B(employee, "Salesperson");
        Currency cost = costSum + gstSum + pstSum;
        if (salesperson) {
            RequireAverageCost(company, currentYear);
            cost = SalespersonCombinedCost(company, currentYear);
        }
        return Benefit(cost, CStrX(F(first, "CostType")), salesperson,
                       B(employee, "UseOptionalCalc"), days, totalKm, personalKm, sbcReimb,
                       opCostReimb, actualCost, currentYear);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Employee.CalcTBCombined"));
        return Currency();
    }
}

Currency PerPayPeriod(Currency amountForYear, Currency includedToDate, int16_t payPeriods,
                      int16_t payPeriodsToDate) {
    const int remaining = payPeriods - payPeriodsToDate;
    if (remaining <= 0) return Currency();
    return Currency::fromDouble((amountForYear - includedToDate).toDouble() / remaining)
        .roundedToWhole();
}

YearBenefit EmployeeYearBenefit(const QVector<Row>& vehicles, const Row& employee,
                                const Row& company, bool currentYear, bool combined) {
    YearBenefit b;
    if (combined) {
        b.amount = CalcTBCombined(vehicles, employee, company, currentYear);
    } else {
        for (const Row& v : vehicles)
            b.amount += CalcTB(v, employee, company, currentYear);
    }
    const int16_t periods = CIntX(employee.value(QStringLiteral("PayPeriods")));
    const int16_t toDate =
        CIntX(employee.value(currentYear ? QStringLiteral("PayPeriodsToDateCur")
                                         : QStringLiteral("PayPeriodsToDatePlan")));
    b.perPayFederal =
        PerPayPeriod(b.amount,
                     CCurX(employee.value(currentYear ? QStringLiteral("TBIncludedCur")
                                                      : QStringLiteral("TBIncludedPlan"))),
                     periods, toDate);
    b.perPayQuebec =
        PerPayPeriod(b.amount,
                     CCurX(employee.value(currentYear ? QStringLiteral("TBIncludedQCur")
                                                      : QStringLiteral("TBIncludedQPlan"))),
                     periods, toDate);
    return b;
}
