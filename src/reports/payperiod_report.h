#pragma once

#include "report_context.h"
#include "selection.h"

// The taxable benefits per pay period: each employee's benefit for the year, what
// was included to date and the amount per remaining pay period.
void PrintPayPeriodReport(ReportContext& ctx, const Selection& selection, bool bCurr);
void ExportPayPeriodReport(ReportContext& ctx, const Selection& selection, bool bCurr);
