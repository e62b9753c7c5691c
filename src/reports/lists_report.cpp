#include "lists_report.h"

void PrintEmployeeVehicleList(ReportContext&, const Selection&, bool) {}
void ExportEmployeeVehicleList(ReportContext&, const Selection&, bool) {}
void ExportEmplOnlyList(ReportContext&, const Selection&, bool) {}
void ExportVehicleList(ReportContext&, const Selection&, bool) {}
