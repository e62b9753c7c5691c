#include "program_state.h"

#include "conversions.h"

ProgramState::ProgramState() = default;

ProgramState::~ProgramState() {
    closeDatabase();
}

void ProgramState::closeDatabase() {
    rsVehicle.reset();
    rsEmployee.reset();
    rsCompany.reset();
    Db.close();
}

static bool onRecord(const std::unique_ptr<RecordSet>& rs) {
    return rs && !rs->isBOF() && !rs->isEOF() && !rs->isDeleted();
}

bool ProgramState::hasCompany() const {
    return onRecord(rsCompany);
}
bool ProgramState::hasEmployee() const {
    return onRecord(rsEmployee);
}

int ProgramState::currentCompanyNumber() const {
    return hasCompany() ? CLngX(rsCompany->value(QStringLiteral("CompanyNumber"))) : -9999;
}

int ProgramState::currentEmployeeNumber() const {
    return hasEmployee() ? CLngX(rsEmployee->value(QStringLiteral("EmployeeNumber"))) : -9999;
}

ProgramState& State() {
    return static_cast<ProgramState&>(Core());
}
