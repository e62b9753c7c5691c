#include "forms_report.h"

void PrintDEForm(ReportContext&, const Selection&, int, bool, const RunOptions&) {}
void PrintMileageLog(ReportContext&, const Selection&, int, bool, const RunOptions&) {}
