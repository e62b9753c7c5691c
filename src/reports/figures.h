#pragma once

#include "currency.h"
#include "record_facts.h"
#include "row.h"

// The figures of one selected row and one year: the benefit and the steps that
// lead to it, as the reports show them.
struct ReportFigures {
    Currency RptSBCRate;
    float RptRednRate = 0;
    Currency RptRednNumerator;
    Currency RptRednDivisor;
    float RptMonths = 0;
    Currency RptSBC;
    Currency RptSBCNet;
    bool RptOpCostZero = false;
    Currency RptOpCost;
    Currency RptOpCostNet;
    Currency RptTotalTB;
    Currency RptOpCostPerKm;
    Currency RptOpCostPerKmNet;
    Currency RptTotalTBPerKm;
    bool RptOptionalLower = false;
    Currency OptionalAmount;
};

// The figures of a selection row (employee and vehicle fields) for the current
// year (bCurr) or the planning year. bFed changes nothing: the Quebec figures
// equal the federal ones. The company row gives the average costs. The Row
// version reads the vehicle's and the employee's facts from the selection row.
ReportFigures CalcTBVars(const Row& row, const Row& company, bool bFed, bool bCurr);
ReportFigures CalcTBVars(const VehicleFacts& vehicle, const EmployeeFacts& employee,
                         const CompanyFacts& company, bool bFed, bool bCurr);
