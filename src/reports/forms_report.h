#pragma once

#include "report_context.h"
#include "report_run.h"
#include "selection.h"

// The data entry form and the mileage log of one vehicle (row), filled in, or
// blank when options.blankForm is set.
void PrintDEForm(ReportContext& ctx, const Selection& selection, int row, bool bCurr,
                 const RunOptions& options);
void PrintMileageLog(ReportContext& ctx, const Selection& selection, int row, bool bCurr,
                     const RunOptions& options);
