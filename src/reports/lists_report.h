#pragma once

#include "report_context.h"
#include "selection.h"

// The employee/vehicle list (printed, landscape) and the list exports.
void PrintEmployeeVehicleList(ReportContext& ctx, const Selection& selection, bool bCurr);
void ExportEmployeeVehicleList(ReportContext& ctx, const Selection& selection, bool bCurr);
void ExportEmplOnlyList(ReportContext& ctx, const Selection& selection, bool bCurr);
void ExportVehicleList(ReportContext& ctx, const Selection& selection, bool bCurr);
