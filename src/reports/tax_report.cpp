#include "tax_report.h"

void PrintTaxReport(ReportContext&, const Selection&, bool, bool) {}
void ExportTaxReport(ReportContext&, const Selection&, bool, bool) {}
