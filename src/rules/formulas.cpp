/*
 * Computes the standby charge and the operating cost benefit step by step, each step a separate
 * function whose body runs through Formula under a KrbW name, with a fallback value. The reduction
 * steps share Reduced and SBCMonths, so the months rule chosen by YearData::RunMonthsRounding
 * feeds the rate, the numerator and the divisor alike. OpCostRate reads the shared per-km rates,
 * so it uses whatever rates were last set.
 */
#include "formulas.h"

#include "error_reporter.h"
#include "km_rates.h"
#include "year_data.h"

#include <cmath>

namespace {
// Personal kilometres a month below which the standby charge is reduced.
constexpr float kReductionKmPerMonth = 1667.0f;
// This is a year's kilometres at the reduction threshold: 20004 / 12 is 1667 a month.
constexpr double kKmPerYear = 20004.0;

template <typename T, typename F> T Formula(const char* name, T fallback, F&& body) {
    return Guarded(QStringLiteral("KrbW.") + QLatin1String(name), fallback, body);
}

bool IsCostType(const QString& costType, char c) {
    return costType.compare(QString(QLatin1Char(c)), Qt::CaseInsensitive) == 0;
}

// The four conditions under which the standby charge is reduced for low
// personal use; m is the months available. relief: the employee met them in 2019
// and the year deems the business-use condition met (2020 and 2021).
bool Reduced(float m, int32_t totalKm, int32_t personalKm, bool relief) {
    // No months or no total kilometres means no reduction. For example, with 12 months, 30000 km
    // in all and 10000 personal, 833 a month is under 1667 and the business share of 2/3 is over
    // half, so the charge is reduced.
    if (!(m > 0) || totalKm <= 0) return false;
    const float perMonth = static_cast<float>(personalKm) / m;
    // In a wide type: the difference of two 32-bit counts need not fit one.
    const float business =
        static_cast<float>(int64_t(totalKm) - int64_t(personalKm)) / static_cast<float>(totalKm);
    return perMonth < kReductionKmPerMonth && (business > 0.5f || relief);
}

double YearlyKmFor(float m) {
    return static_cast<double>(m) * kKmPerYear / 12.0;
}
} // namespace

Currency RoundWhole(double value) {
    return Currency::fromWhole(static_cast<int64_t>(std::nearbyint(value)));
}

Currency SBCRate(const QString& costType, bool salesperson) {
    return Formula("SBCRate", Currency(), [&] {
        if (salesperson) return Currency::fromRaw(150);               // 0.015
        if (IsCostType(costType, 'C')) return Currency::fromRaw(200); // 0.02
        return Currency::fromDouble(2.0 / 3.0);                       // 0.6667
    });
}

float SBCMonths(int16_t days) {
    return Formula("SBCMonths", 0.0f, [&] {
        if (YearData::RunMonthsRounding() == YearData::MonthsRounding::Law) {
            // Days / 30 to the nearest whole number, halfway to the lower one.
            if (days <= 0) return 0.0f;
            // Adding 14 before the integer division rounds halves down: 45 days (1.5 months) give
            // 1, 46 days give 2, and 15 days give 0.
            return static_cast<float>((days + 14) / 30);
        }
        // Otherwise, up to 30 days keep two decimals (20 days give 0.67). Longer periods round to
        // whole months, with halves going to even under the default rounding mode (45 days give
        // 2).
        const double m = static_cast<double>(days) / 30.0;
        if (days <= 30) return static_cast<float>(std::nearbyint(m * 100.0) / 100.0);
        return static_cast<float>(std::nearbyint(m));
    });
}

Currency SBCRednRate(int16_t days, int32_t totalKm, int32_t personalKm, bool relief) {
    return Formula("SBCRednRate", Currency(), [&] {
        const float m = SBCMonths(days);
        // Without a reduction the factor is 1, except that it is 0 when the months are positive
        // but no kilometres were recorded. With a reduction it is personal km over allowed km,
        // e.g. 10000 over 20004, about 0.4999.
        Currency factor = Currency::fromWhole(m == 0 || totalKm != 0 ? 1 : 0);
        if (Reduced(m, totalKm, personalKm, relief))
            factor = Currency::fromDouble(static_cast<double>(personalKm) / YearlyKmFor(m));
        return factor;
    });
}

Currency SBCRednNumerator(int16_t days, int32_t totalKm, int32_t personalKm, bool relief) {
    return Formula("SBCRednNumerator", Currency(), [&] {
        return Reduced(SBCMonths(days), totalKm, personalKm, relief)
                   ? Currency::fromWhole(personalKm)
                   : Currency();
    });
}

Currency SBCRednDivisor(int16_t days, int32_t totalKm, int32_t personalKm) {
    (void)totalKm, (void)personalKm;
    return Formula("SBCRednDivisor", Currency(),
                   [&] { return Currency::fromDouble(YearlyKmFor(SBCMonths(days))); });
}

Currency SBCCalc1(Currency cost, float rate, float reduction, float months,
                  const QString& costType) {
    return Formula("SBCCalc1", Currency(), [&] {
        float r = rate;
        // The lease rate 0.6667 stands for exactly two thirds.
        if (std::nearbyint(static_cast<double>(r) * 100.0) == 67.0) r = 2.0f / 3.0f;
        const Currency base = Currency::fromDouble(cost.toDouble() * static_cast<double>(r));
        // A cost type of "P" ignores the months; other types multiply by them. For example, cost
        // 30000 at 0.02 with reduction 1 over 12 months gives 600 × 12 = 7200.
        const double factor = IsCostType(costType, 'P') ? 1.0 : static_cast<double>(months);
        return RoundWhole(factor * (base.toDouble() * static_cast<double>(reduction)));
    });
}

Currency SBCCalc2(Currency standbyCharge, Currency reimbursement) {
    return Formula("SBCCalc2", Currency(), [&] {
        // The difference is rounded to whole dollars before a negative result is cut to 0.
        const Currency r = (standbyCharge - reimbursement).roundedToWhole();
        return r < Currency() ? Currency() : r;
    });
}

Currency OpCostRate(bool salesperson, bool currentYear) {
    return Formula("OpCostRate", Currency(), [&] {
        const float rate =
            KmRateOf(currentYear ? (salesperson ? KmRate::CurrentSalesperson : KmRate::Current)
                                 : (salesperson ? KmRate::PlanningSalesperson : KmRate::Planning));
        return Currency::fromDouble(static_cast<double>(rate));
    });
}

Currency OpCostCalc1(bool salesperson, int32_t totalKm, int32_t personalKm, bool useOptional,
                     Currency standbyCharge, bool currentYear, bool relief) {
    return Formula("OpCostCalc1", Currency(), [&] {
        // The rate times personal kilometres, rounded, e.g. 0.27 × 10000 = 2700. When the optional
        // method applies and half the standby charge is smaller, that half is used instead: a
        // standby charge of 4000 gives 2000.
        Currency result = (OpCostRate(salesperson, currentYear) * personalKm).roundedToWhole();
        if (totalKm > 0 && useOptional &&
            (relief || static_cast<double>(personalKm) / static_cast<double>(totalKm) <= 0.5)) {
            const Currency optional =
                Currency::fromDouble(standbyCharge.toDouble() / 2.0).roundedToWhole();
            if (optional < result) result = optional;
        }
        return result;
    });
}

Currency OpCostCalc1Optional(bool salesperson, int32_t totalKm, int32_t personalKm,
                             bool useOptional, Currency standbyCharge, bool relief) {
    (void)salesperson;
    return Formula("OpCostCalc1Optional", Currency(), [&] {
        // Unlike OpCostCalc1, this also needs a positive standby charge. When any condition fails,
        // it returns OptionalNotApplicable rather than a dollar amount.
        if (totalKm > 0 && useOptional && standbyCharge > Currency() &&
            (relief || static_cast<double>(personalKm) / static_cast<double>(totalKm) <= 0.5))
            return Currency::fromDouble(standbyCharge.toDouble() / 2.0).roundedToWhole();
        return Currency::fromWhole(OptionalNotApplicable);
    });
}

Currency OpCostCalc2(Currency operatingCostBenefit, Currency reimbursement) {
    return Formula("OpCostCalc2", Currency(), [&] {
        // Here only the benefit is rounded before the reimbursement is subtracted; a negative
        // result becomes 0.
        const Currency r = operatingCostBenefit.roundedToWhole() - reimbursement;
        return r < Currency() ? Currency() : r;
    });
}

bool OpCostZero(int32_t totalKm, int32_t personalKm, Currency reimbursement, Currency actualCost) {
    return Formula("OpCostZero", false, [&] {
        // True when the reimbursement covers the personal share of the actual cost. For example,
        // 10000 of 20000 km with costs of 3000 gives 1500, which a reimbursement of 1600 covers.
        // If any of the three amounts is not positive, the result is false.
        if (!(totalKm > 0 && reimbursement > Currency() && actualCost > Currency())) return false;
        return static_cast<double>(personalKm) / static_cast<double>(totalKm) *
                   actualCost.toDouble() <=
               reimbursement.toDouble();
    });
}
