/*
 * Reports whether the company and employee record sets sit on a live record, and reads each one's
 * number field only in that case.
 */
#include "current_records.h"

#include "conversions.h"

CurrentRecords::CurrentRecords() = default;

CurrentRecords::~CurrentRecords() = default;

// A set counts as positioned only when it exists and is neither before the first record, past the
// last, nor on a deleted one.
static bool onRecord(const std::unique_ptr<RecordSet>& rs) {
    return rs && !rs->isBOF() && !rs->isEOF() && !rs->isDeleted();
}

bool CurrentRecords::hasCompany() const {
    return onRecord(rsCompany);
}
bool CurrentRecords::hasEmployee() const {
    return onRecord(rsEmployee);
}

int CurrentRecords::currentCompanyNumber() const {
    return hasCompany() ? CLngX(rsCompany->value(QStringLiteral("CompanyNumber"))) : -9999;
}

int CurrentRecords::currentEmployeeNumber() const {
    return hasEmployee() ? CLngX(rsEmployee->value(QStringLiteral("EmployeeNumber"))) : -9999;
}
