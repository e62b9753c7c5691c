/*
 * Computes the figures that the reports show for one vehicle, employee and year: the standby
 * charge and its reduction, the operating cost by OpCostCalc1 and per km, the nets after
 * reimbursements, and the totals. The Row overload reads the three fact sets and hands them to the
 * second overload, which does the work.
 */
#include "figures.h"

#include "average_cost.h"

#include "error_reporter.h"
#include "formulas.h"

ReportFigures CalcTBVars(const Row& row, const Row& company, bool bFed, bool bCurr) {
    return CalcTBVars(ReadVehicleFacts(row), ReadEmployeeFacts(row), ReadCompanyFacts(company),
                      bFed, bCurr);
}

ReportFigures CalcTBVars(const VehicleFacts& vehicle, const EmployeeFacts& employee,
                         const CompanyFacts& company, bool bFed, bool bCurr) {
    Q_UNUSED(bFed);
    ReportFigures f;
    try {
        const VehicleYearFacts& y = vehicle.year(bCurr);
        const QString costType = vehicle.costType.required();
        const bool salesperson = employee.isSalesperson();
        const bool useOptional = employee.usesOptionalCalc();
        const bool relief = employee.hasRelief(bCurr);
        f.RptSBCRate = SBCRate(costType, salesperson);

        Currency base;
        if (salesperson) {
            // For the planning year, a salesperson's average cost is first checked with
            // RequireAverageCost before it is used.
            if (!bCurr) RequireAverageCost(company, false);
            base = SalespersonCost(company, bCurr);
        } else {
            // A missing cost or tax counts as zero.
            base = vehicle.cost.orZero() + y.gst.orZero() + y.pst.orZero();
        }

        const int16_t days = y.daysAvailable.orZero();
        const int32_t total = y.totalKm.orZero();
        const int32_t personal = y.personalKm.orZero();
        const Currency opReimb = y.opCostReimb.orZero();
        f.RptRednRate = static_cast<float>(SBCRednRate(days, total, personal, relief).toDouble());
        f.RptRednNumerator = SBCRednNumerator(days, total, personal, relief);
        f.RptRednDivisor = SBCRednDivisor(days, total, personal);
        f.RptMonths = SBCMonths(days);
        f.RptSBC = SBCCalc1(base, static_cast<float>(f.RptSBCRate.toDouble()), f.RptRednRate,
                            f.RptMonths, costType);
        f.RptSBCNet = SBCCalc2(f.RptSBC, y.sbcReimb.orZero());
        f.RptOpCostZero = OpCostZero(total, personal, opReimb, y.actualCost.orZero());
        f.OptionalAmount = Currency();
        if (!f.RptOpCostZero) {
            f.RptOpCost =
                OpCostCalc1(salesperson, total, personal, useOptional, f.RptSBC, bCurr, relief);
            f.RptOpCostNet = OpCostCalc2(f.RptOpCost, opReimb);
            f.OptionalAmount =
                OpCostCalc1Optional(salesperson, total, personal, useOptional, f.RptSBC, relief);
        }
        // When operating costs are zero, the net operating fields keep their defaults, so each
        // total is the net standby charge alone.
        f.RptTotalTB = f.RptSBCNet + f.RptOpCostNet;
        if (!f.RptOpCostZero) {
            // The per-km amount is the rate times personal kilometres, rounded to a whole amount.
            // The net is floored at zero, so 2,000 less a 2,500 reimbursement gives 0.
            f.RptOpCostPerKm = (OpCostRate(salesperson, bCurr) * personal).roundedToWhole();
            const Currency net = f.RptOpCostPerKm - opReimb;
            f.RptOpCostPerKmNet = net > Currency() ? net : Currency();
        }
        f.RptTotalTBPerKm = f.RptSBCNet + f.RptOpCostPerKmNet;
        // The optional method counts as lower only when there are operating costs and its amount
        // is strictly below the per-km one; an equal amount keeps the regular method alone.
        f.RptOptionalLower = !f.RptOpCostZero && f.OptionalAmount < f.RptOpCostPerKm;
    } catch (const std::exception& e) {
        // On an error, the error is reported and the figures are returned as far as they got, with
        // the rest at their defaults.
        HandleError(e, QStringLiteral("PrintReports.CalcTBVars"));
    }
    return f;
}
