#include "copy_to_planning.h"

#include "database.h"

int CountReimbursedVehicles(Database&) { return 0; }
int CopyToPlanning(Database&, bool) { return 0; }
