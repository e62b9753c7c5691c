#include "payperiod_report.h"

void PrintPayPeriodReport(ReportContext&, const Selection&, bool) {}
void ExportPayPeriodReport(ReportContext&, const Selection&, bool) {}
