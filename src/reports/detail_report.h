#pragma once

#include "report_context.h"
#include "report_run.h"
#include "selection.h"

// An employee's detailed computation for one vehicle (row), year and jurisdiction,
// followed by the election form when asked for and the optional method is lower.
void PrintDetailReport(ReportContext& ctx, const Selection& selection, int row, bool bFed,
                       bool bCurr, const RunOptions& options);
