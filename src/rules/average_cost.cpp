#include "average_cost.h"

#include "conversions.h"
#include "failure.h"

namespace {

QVariant Average(const Row& company, bool currentYear) {
    return company.value(currentYear ? QStringLiteral("AveCostCurr")
                                     : QStringLiteral("AveCostPlan"));
}

} // namespace

Currency SalespersonCost(const Row& company, bool currentYear) {
    const Currency current = CCurX(Average(company, true));
    if (currentYear) return current;
    const Currency plan = CCurX(Average(company, false));
    return plan > Currency() ? plan : current;
}

Currency SalespersonCombinedCost(const Row& company, bool currentYear) {
    return StoredAverageCost(company, currentYear);
}

Currency StoredAverageCost(const Row& company, bool currentYear) {
    return CCurX(Average(company, currentYear));
}

void RequireAverageCost(const Row& company, bool currentYear) {
    if (Average(company, currentYear).isNull())
        throw Failure(94, QStringLiteral("Invalid use of Null"));
}

Currency AverageCostVehicleCost(const Row& company) {
    return CCurX(Average(company, true));
}
