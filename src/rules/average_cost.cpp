/*
 * Implements the average-cost readings. Each Row overload converts the company with
 * ReadCompanyFacts and calls its CompanyFacts overload, which reads averageCost for the year
 * asked.
 */
#include "average_cost.h"

#include "failure.h"

// The Row versions read only the average costs, so converting the company row
// first changes nothing they report.

Currency SalespersonCost(const Row& company, bool currentYear) {
    return SalespersonCost(ReadCompanyFacts(company), currentYear);
}

Currency SalespersonCost(const CompanyFacts& company, bool currentYear) {
    // A null current average reads as 0, through orZero.
    const Currency current = company.averageCost(true).orZero();
    if (currentYear) return current;
    const Currency plan = company.averageCost(false).orZero();
    // The planning average is used only when it is above zero. For example, a planning average of
    // 0 with a current average of 30,000 gives 30,000.
    return plan > Currency() ? plan : current;
}

Currency SalespersonCombinedCost(const Row& company, bool currentYear) {
    return SalespersonCombinedCost(ReadCompanyFacts(company), currentYear);
}

Currency SalespersonCombinedCost(const CompanyFacts& company, bool currentYear) {
    // Unlike SalespersonCost, there is no fallback: a stored 0 stays 0.
    return StoredAverageCost(company, currentYear);
}

Currency StoredAverageCost(const Row& company, bool currentYear) {
    return StoredAverageCost(ReadCompanyFacts(company), currentYear);
}

Currency StoredAverageCost(const CompanyFacts& company, bool currentYear) {
    return company.averageCost(currentYear).orZero();
}

void RequireAverageCost(const Row& company, bool currentYear) {
    RequireAverageCost(ReadCompanyFacts(company), currentYear);
}

void RequireAverageCost(const CompanyFacts& company, bool currentYear) {
    // Only a null average throws; a zero average passes.
    if (company.averageCost(currentYear).isNull())
        throw Failure(94, QStringLiteral("Invalid use of Null"));
}

Currency AverageCostVehicleCost(const Row& company) {
    return AverageCostVehicleCost(ReadCompanyFacts(company));
}

Currency AverageCostVehicleCost(const CompanyFacts& company) {
    // Always the current year's average, whatever year the vehicle is made for.
    return company.averageCost(true).orZero();
}
