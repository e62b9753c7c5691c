#pragma once

#include "currency.h"
#include "report_context.h"
#include "selection.h"

// The taxable benefits summary: one line per employee with the benefit for the
// year, federal and (for employees in Quebec) Quebec, and the company totals.
void PrintTBSummaryReport(ReportContext& ctx, const Selection& selection, bool bCurr);
void ExportTBSummaryReport(ReportContext& ctx, const Selection& selection, bool bCurr);

// Shared by the company reports: an employee group is consecutive rows of one
// employee; its amounts are the sums of its rows'.
struct EmployeeGroup {
    int first = 0; // index of the group's first row
    int count = 0;
    Currency federal, quebec;
};
QVector<EmployeeGroup> GroupRows(const Selection& selection, const Row& company, bool bCurr);
QString YearText(bool bCurr);
