#pragma once

#include "currency.h"
#include "record_facts.h"
#include "row.h"

#include <QVector>

#include <cstdint>

// An employee's taxable benefit for one vehicle and one year: the standby charge
// after reimbursement plus the operating cost benefit after reimbursement. The
// rows are the vehicle's, its employee's and its company's records; the Row
// versions read them (record_facts.h) and go on with the facts.
Currency CalcTB(const Row& vehicle, const Row& employee, const Row& company, bool currentYear);
Currency CalcTB(const VehicleFacts& vehicle, const EmployeeFacts& employee,
                const CompanyFacts& company, bool currentYear);

// Whether the vehicles (in the order the employee's vehicles are listed: the one
// made available last first) may be combined: two or more, all leased or all owned.
bool IsCombined(const QVector<Row>& vehicles);
bool IsCombined(const QVector<VehicleFacts>& vehicles);

// The benefit of all the vehicles taken as one vehicle.
Currency CalcTBCombined(const QVector<Row>& vehicles, const Row& employee, const Row& company,
                        bool currentYear);
Currency CalcTBCombined(const QVector<VehicleFacts>& vehicles, const EmployeeFacts& employee,
                        const CompanyFacts& company, bool currentYear);

// The amount per remaining pay period: (amount for the year - included to date)
// / (pay periods - pay periods to date), in whole dollars; 0 when no period
// remains. Negative when more was included than is due.
Currency PerPayPeriod(Currency amountForYear, Currency includedToDate, int16_t payPeriods,
                      int16_t payPeriodsToDate);

// The figures of one employee for one year, as the employee's window shows them.
struct YearBenefit {
    Currency amount;        // for the year (federal = Quebec)
    Currency perPayFederal; // per remaining pay period
    Currency perPayQuebec;
};
// combined: the vehicles are shown combined (the amount is then the combined benefit).
YearBenefit EmployeeYearBenefit(const QVector<Row>& vehicles, const Row& employee,
                                const Row& company, bool currentYear, bool combined);
YearBenefit EmployeeYearBenefit(const QVector<VehicleFacts>& vehicles,
                                const EmployeeFacts& employee, const CompanyFacts& company,
                                bool currentYear, bool combined);
