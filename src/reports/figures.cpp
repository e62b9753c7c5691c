#include "figures.h"

#include "average_cost.h"

#include "conversions.h"
#include "error_reporter.h"
#include "failure.h"
#include "formulas.h"

ReportFigures CalcTBVars(const Row& row, const Row& company, bool bFed, bool bCurr) {
    Q_UNUSED(bFed);
    ReportFigures f;
    try {
        auto v = [&](const char* cur, const char* plan) {
            return row.value(QLatin1String(bCurr ? cur : plan));
        };
        const QVariant costType = row.value(QStringLiteral("CostType"));
        if (costType.isNull()) throw Failure(94, QStringLiteral("Invalid use of Null"));
        const bool salesperson = CIntX(row.value(QStringLiteral("Salesperson"))) != 0;
        const bool useOptional = CIntX(row.value(QStringLiteral("UseOptionalCalc"))) != 0;
        f.RptSBCRate = SBCRate(CStrX(costType), salesperson);

        Currency base;
        if (salesperson) {
            if (!bCurr) RequireAverageCost(company, false);
            base = SalespersonCost(company, bCurr);
        } else {
            base = CCurX(row.value(QStringLiteral("Cost"))) + CCurX(v("GST", "GSTPlan")) +
                   CCurX(v("PST", "PSTPlan"));
        }

        const int16_t days = CIntX(v("DaysAvailableCur", "DaysAvailablePlan"));
        const int32_t total = CLngX(v("TotalKmCur", "TotalKmPlan"));
        const int32_t personal = CLngX(v("PersonalKmCur", "PersonalKmPlan"));
        const Currency opReimb = CCurX(v("OpCostReimbCur", "OpCostReimbPlan"));
        f.RptRednRate = static_cast<float>(SBCRednRate(days, total, personal).toDouble());
        f.RptRednNumerator = SBCRednNumerator(days, total, personal);
        f.RptRednDivisor = SBCRednDivisor(days, total, personal);
        f.RptMonths = SBCMonths(days);
        f.RptSBC = SBCCalc1(base, static_cast<float>(f.RptSBCRate.toDouble()), f.RptRednRate,
                            f.RptMonths, CStrX(costType));
        f.RptSBCNet = SBCCalc2(f.RptSBC, CCurX(v("SBCReimbCur", "SBCReimbPlan")));
        f.RptOpCostZero =
            OpCostZero(total, personal, opReimb, CCurX(v("ActualCostCur", "ActualCostPlan")));
        f.OptionalAmount = Currency();
        if (!f.RptOpCostZero) {
            f.RptOpCost = OpCostCalc1(salesperson, total, personal, useOptional, f.RptSBC, bCurr);
            f.RptOpCostNet = OpCostCalc2(f.RptOpCost, opReimb);
            f.OptionalAmount =
                OpCostCalc1Optional(salesperson, total, personal, useOptional, f.RptSBC);
        }
        f.RptTotalTB = f.RptSBCNet + f.RptOpCostNet;
        if (!f.RptOpCostZero) {
            f.RptOpCostPerKm = (OpCostRate(salesperson, bCurr) * personal).roundedToWhole();
            const Currency net = f.RptOpCostPerKm - opReimb;
            f.RptOpCostPerKmNet = net > Currency() ? net : Currency();
        }
        f.RptTotalTBPerKm = f.RptSBCNet + f.RptOpCostPerKmNet;
        f.RptOptionalLower = !f.RptOpCostZero && f.OptionalAmount < f.RptOpCostPerKm;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.CalcTBVars"));
    }
    return f;
}
