/*
 * Computes a year's automobile taxable benefit for one vehicle, for several vehicles taken as one,
 * and per pay period. CalcTB and CalcTBCombined each work out a cost and the usage figures, then
 * call Benefit, which applies the standby charge and operating cost formulas after reimbursements.
 * EmployeeYearBenefit chooses between the combined and per-vehicle sums. It then spreads what
 * remains over the pay periods left, separately for the federal and Quebec amounts already
 * included. Errors are passed to HandleError and give a zero benefit.
 */
#include "benefit.h"

#include "average_cost.h"
#include "days.h"
#include "error_reporter.h"
#include "formulas.h"

#include <algorithm>

namespace {

// Standby charge and operating cost benefit on one (possibly combined) vehicle.
Currency Benefit(Currency cost, const QString& costType, bool salesperson, bool useOptional,
                 int16_t days, int32_t totalKm, int32_t personalKm, Currency sbcReimb,
                 Currency opCostReimb, Currency actualCost, bool currentYear, bool relief) {
    // The rate and the reduction are narrowed to float before they enter the standby formula.
    const float rate = static_cast<float>(SBCRate(costType, salesperson).toDouble());
    const float reduction =
        static_cast<float>(SBCRednRate(days, totalKm, personalKm, relief).toDouble());
    const float months = SBCMonths(days);
    // The standby charge before reimbursement is kept, because the operating cost formula also
    // takes it.
    const Currency standby = SBCCalc1(cost, rate, reduction, months, costType);
    const Currency standbyAfter = SBCCalc2(standby, sbcReimb);
    Currency opCost;
    // When OpCostZero holds, the operating cost benefit stays zero.
    if (!OpCostZero(totalKm, personalKm, opCostReimb, actualCost))
        opCost = OpCostCalc2(OpCostCalc1(salesperson, totalKm, personalKm, useOptional, standby,
                                         currentYear, relief),
                             opCostReimb);
    return standbyAfter + opCost;
}

enum class Kind { MonthlyLease, OtherLease, Owned };
// A leased vehicle whose cost type is "M", in either case, is a monthly lease. Any other leased
// vehicle is another lease, and a vehicle that is not leased is owned.
Kind KindOf(const VehicleFacts& v) {
    const bool leased = v.isLeased();
    if (leased && v.costType.orZero().compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        return Kind::MonthlyLease;
    return leased ? Kind::OtherLease : Kind::Owned;
}

Currency WholeOf(double value) {
    return RoundWhole(value);
}

} // namespace

Currency CalcTB(const Row& vehicle, const Row& employee, const Row& company, bool currentYear) {
    return CalcTB(ReadVehicleFacts(vehicle), ReadEmployeeFacts(employee), ReadCompanyFacts(company),
                  currentYear);
}

Currency CalcTB(const VehicleFacts& vehicle, const EmployeeFacts& employee,
                const CompanyFacts& company, bool currentYear) {
    try {
        const VehicleYearFacts& y = vehicle.year(currentYear);
        // A missing cost type can make required() throw; the catch below then returns zero.
        const QString costType = vehicle.costType.required();
        const bool salesperson = employee.isSalesperson();
        // A vehicle with no days in the year has no benefit.
        if (vehicle.daysInYear(currentYear) <= 0) return Currency();

        Currency cost;
        if (salesperson) {
            cost = SalespersonCost(company, currentYear);
        } else {
            // A vehicle's cost includes its GST and PST for the year, while a salesperson's
            // vehicle is costed at the company average.
            cost = vehicle.cost.orZero() + y.gst.orZero() + y.pst.orZero();
        }
        return Benefit(cost, costType, salesperson, employee.usesOptionalCalc(),
                       y.daysAvailable.orZero(), y.totalKm.orZero(), y.personalKm.orZero(),
                       y.sbcReimb.orZero(), y.opCostReimb.orZero(), y.actualCost.orZero(),
                       currentYear, employee.hasRelief(currentYear));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Employee.CalcTB"));
        return Currency();
    }
}

bool IsCombined(const QVector<Row>& vehicles) {
    return IsCombined(ReadVehicleFacts(vehicles));
}

bool IsCombined(const QVector<VehicleFacts>& vehicles) {
    try {
        // Vehicles are combined only when there are at least two and all of them are leased, or
        // all are owned.
        if (vehicles.size() < 2) return false;
        const bool first = vehicles.first().isLeased();
        return std::none_of(vehicles.begin(), vehicles.end(),
                            [&](const VehicleFacts& v) { return v.isLeased() != first; });
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Employee.IsCombined"));
        return false;
    }
}

Currency CalcTBCombined(const QVector<Row>& vehicles, const Row& employee, const Row& company,
                        bool currentYear) {
    return CalcTBCombined(ReadVehicleFacts(vehicles), ReadEmployeeFacts(employee),
                          ReadCompanyFacts(company), currentYear);
}

Currency CalcTBCombined(const QVector<VehicleFacts>& vehicles, const EmployeeFacts& employee,
                        const CompanyFacts& company, bool currentYear) {
    try {
        const int16_t yearDays = YearDays(currentYear);
        int16_t days = 0;
        int32_t totalKm = 0, personalKm = 0;
        Currency sbcReimb, opCostReimb, actualCost, costSum, gstSum, pstSum;

        for (const VehicleFacts& v : vehicles) {
            // Vehicles with no days in the year add nothing, but the first vehicle still decides
            // the kind and the cost type below.
            if (v.daysInYear(currentYear) <= 0) continue;
            const VehicleYearFacts& y = v.year(currentYear);
            const int16_t own = y.daysAvailable.required();
            // Days are capped at the year's length. For example, 200 plus 200 days in a 365-day
            // year gives 365.
            days = static_cast<int16_t>(std::min<int>(yearDays, days + own));
            totalKm += y.totalKm.required();
            personalKm += y.personalKm.required();
            sbcReimb += y.sbcReimb.required();
            opCostReimb += y.opCostReimb.required();
            actualCost += y.actualCost.required();
            const Currency cost = v.cost.required();
            const Currency gst = y.gst.required();
            const Currency pst = y.pst.required();
            switch (KindOf(v)) {
            case Kind::MonthlyLease: {
                // A monthly lease is scaled by the months it was available. For example, 182 of
                // 365 days is about 5.98 months, so 500 a month adds 2,992.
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
                // Owned costs are weighted by days and divided by the total days below, which
                // gives a day-weighted average. For example, 30,000 for 100 days and 20,000 for
                // 265 days give 8,300,000 / 365, which rounds to 22,740.
                costSum += cost * own;
                gstSum += gst * own;
                pstSum += pst * own;
                break;
            }
        }
        // With no vehicles the loop does nothing, and zero is returned before first() is read.
        if (vehicles.isEmpty()) return Currency();

        const VehicleFacts& first = vehicles.first();
        switch (KindOf(first)) {
        case Kind::MonthlyLease: {
            // Dividing by the combined months turns the scaled sums back into a monthly amount.
            // Zero days give zero amounts instead of a division by zero.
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
        // Other leases keep their plain sums.
        case Kind::OtherLease:
            break;
        }

        const bool salesperson = employee.isSalesperson();
        Currency cost = costSum + gstSum + pstSum;
        if (salesperson) {
            // A salesperson's combined cost is the stored average. A null average throws error 94,
            // which is caught below and gives zero.
            RequireAverageCost(company, currentYear);
            cost = SalespersonCombinedCost(company, currentYear);
        }
        return Benefit(cost, first.costType.orZero(), salesperson, employee.usesOptionalCalc(),
                       days, totalKm, personalKm, sbcReimb, opCostReimb, actualCost, currentYear,
                       employee.hasRelief(currentYear));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Employee.CalcTBCombined"));
        return Currency();
    }
}

Currency PerPayPeriod(Currency amountForYear, Currency includedToDate, int16_t payPeriods,
                      int16_t payPeriodsToDate) {
    // When no pay periods remain the result is zero. For example, 6,000 with 1,000 included, 26
    // periods and 16 to date gives 5,000 / 10 = 500.
    const int remaining = payPeriods - payPeriodsToDate;
    if (remaining <= 0) return Currency();
    return Currency::fromDouble((amountForYear - includedToDate).toDouble() / remaining)
        .roundedToWhole();
}

YearBenefit EmployeeYearBenefit(const QVector<Row>& vehicles, const Row& employee,
                                const Row& company, bool currentYear, bool combined) {
    return EmployeeYearBenefit(ReadVehicleFacts(vehicles), ReadEmployeeFacts(employee),
                               ReadCompanyFacts(company), currentYear, combined);
}

YearBenefit EmployeeYearBenefit(const QVector<VehicleFacts>& vehicles,
                                const EmployeeFacts& employee, const CompanyFacts& company,
                                bool currentYear, bool combined) {
    YearBenefit b;
    if (combined) {
        b.amount = CalcTBCombined(vehicles, employee, company, currentYear);
    } else {
        // Not combined: each vehicle's own benefit is added.
        for (const VehicleFacts& v : vehicles)
            b.amount += CalcTB(v, employee, company, currentYear);
    }
    const EmployeeYearFacts& y = employee.year(currentYear);
    const int16_t periods = employee.payPeriods.orZero();
    const int16_t toDate = y.payPeriodsToDate.orZero();
    // The federal and Quebec amounts each subtract their own amount included to date from the same
    // yearly benefit.
    b.perPayFederal = PerPayPeriod(b.amount, y.tbIncluded.orZero(), periods, toDate);
    b.perPayQuebec = PerPayPeriod(b.amount, y.tbIncludedQ.orZero(), periods, toDate);
    return b;
}
