#include "detail_report.h"

void PrintDetailReport(ReportContext&, const Selection&, int, bool, bool, const RunOptions&) {}
