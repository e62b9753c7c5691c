#pragma once

#include "report_context.h"
#include "selection.h"

// The remittable GST/HST (bGST) or QST on the benefits.
void PrintTaxReport(ReportContext& ctx, const Selection& selection, bool bCurr, bool bGST);
void ExportTaxReport(ReportContext& ctx, const Selection& selection, bool bCurr, bool bGST);
