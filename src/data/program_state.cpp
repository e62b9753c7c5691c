/*
 * The ProgramState constructed last is what State() returns; its destructor closes the record
 * sets, then the database, and clears that pointer if it is still its own.
 */
#include "program_state.h"

#include "core_state.h"

namespace {
ProgramState* g_state = nullptr;
}

ProgramState::ProgramState() : core_(std::make_unique<CoreState>()) {
    g_state = this;
}

ProgramState::~ProgramState() {
    closeDatabase();
    if (g_state == this) g_state = nullptr;
}

void ProgramState::closeDatabase() {
    rsVehicle.reset();
    rsEmployee.reset();
    rsCompany.reset();
    Db.close();
}

ProgramState& State() {
    return *g_state;
}
