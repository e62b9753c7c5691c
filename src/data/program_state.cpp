#include "program_state.h"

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

ProgramState& State() {
    return static_cast<ProgramState&>(Core());
}
