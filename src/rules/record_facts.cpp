/*
 * Converts vehicle, employee and company rows into Fact values once. Each reader fills its struct
 * field by field through TextFact, IntFact, LongFact or CurrencyFact, and reads the per-year
 * figures twice, under the current year's and the planning year's field names. A null field stays
 * null. A currency field that its conversion refuses keeps the Failure inside the Fact;
 * Fact::orZero reports it through ReportConversionFailure only when a formula uses the value.
 */
#include "record_facts.h"

#include "program_year.h"
#include "year_data.h"

#include "conversions.h"
#include "days.h"
#include "error_reporter.h"

namespace {

// An invalid date, as DateOrInvalid leaves for a missing or unreadable field, goes to the day
// counters as a null QVariant rather than an invalid QDate.
QVariant DateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

// The field of the year: the current year's or the planning year's name.
QString YearField(bool currentYear, const char* current, const char* planning) {
    return QString::fromLatin1(currentYear ? current : planning);
}

// The current year's tax fields are named plain "GST" and "PST", without the "Cur" suffix that the
// other current-year fields carry.
VehicleYearFacts ReadVehicleYear(const Row& v, bool currentYear) {
    const auto name = [currentYear](const char* cur, const char* plan) {
        return YearField(currentYear, cur, plan);
    };
    VehicleYearFacts y;
    y.daysAvailable = IntFact(v, name("DaysAvailableCur", "DaysAvailablePlan"));
    y.totalKm = LongFact(v, name("TotalKmCur", "TotalKmPlan"));
    y.personalKm = LongFact(v, name("PersonalKmCur", "PersonalKmPlan"));
    y.sbcReimb = CurrencyFact(v, name("SBCReimbCur", "SBCReimbPlan"));
    y.opCostReimb = CurrencyFact(v, name("OpCostReimbCur", "OpCostReimbPlan"));
    y.actualCost = CurrencyFact(v, name("ActualCostCur", "ActualCostPlan"));
    y.gst = CurrencyFact(v, name("GST", "GSTPlan"));
    y.pst = CurrencyFact(v, name("PST", "PSTPlan"));
    return y;
}

// Uses the same field-name choice as ReadVehicleYear, written out without the lambda.
EmployeeYearFacts ReadEmployeeYear(const Row& e, bool currentYear) {
    EmployeeYearFacts y;
    y.payPeriodsToDate =
        IntFact(e, YearField(currentYear, "PayPeriodsToDateCur", "PayPeriodsToDatePlan"));
    y.tbIncluded = CurrencyFact(e, YearField(currentYear, "TBIncludedCur", "TBIncludedPlan"));
    y.tbIncludedQ = CurrencyFact(e, YearField(currentYear, "TBIncludedQCur", "TBIncludedQPlan"));
    return y;
}

} // namespace

// Fact::orZero calls this when a failed value is used, so the report comes at that point and
// carries the procedure name stored in the Fact.
void ReportConversionFailure(const Failure& failure, const char* procedure) {
    HandleError(failure, QString::fromLatin1(procedure));
}

namespace {
// A field read by one of the conversions; null stays null.
template <typename T, typename Convert>
Fact<T> Converted(const Row& row, const QString& name, Convert convert) {
    // A null field never reaches the conversion and gives an empty Fact rather than a converted
    // zero. Unlike CurrencyFact, this does not catch: whatever the conversion does with a bad
    // value happens while the row is read.
    const QVariant v = row.value(name);
    return v.isNull() ? Fact<T>() : Fact<T>::of(convert(v));
}
} // namespace

Fact<QString> TextFact(const Row& row, const QString& name) {
    return Converted<QString>(row, name, CStrX);
}

Fact<int16_t> IntFact(const Row& row, const QString& name) {
    return Converted<int16_t>(row, name, CIntX);
}

Fact<int32_t> LongFact(const Row& row, const QString& name) {
    return Converted<int32_t>(row, name, CLngX);
}

Fact<Currency> CurrencyFact(const Row& row, const QString& name) {
    const QVariant v = row.value(name);
    if (v.isNull()) return {};
    // What CCurX would report is kept for the use.
    try {
        // A refused value is stored under "Functions.CCurX", so its later report names that
        // conversion, and the value reads as zero at the use.
        return Fact<Currency>::of(ToCurrency(v));
    } catch (const Failure& f) {
        return Fact<Currency>::failed(f, "Functions.CCurX");
    }
}

// The current year counts through DaysAvailCur, and the planning year through DaysAvailNext.
int16_t VehicleFacts::daysInYear(bool currentYear) const {
    const QVariant a = DateValue(dateAvailable), r = DateValue(dateReturned);
    return currentYear ? DaysAvailCur(a, r) : DaysAvailNext(a, r);
}

VehicleFacts ReadVehicleFacts(const Row& vehicle) {
    VehicleFacts f;
    f.costType = TextFact(vehicle, QStringLiteral("CostType"));
    f.leased = IntFact(vehicle, QStringLiteral("Leased"));
    f.cost = CurrencyFact(vehicle, QStringLiteral("Cost"));
    f.dateAvailable = DateOrInvalid(vehicle.value(QStringLiteral("DateAvailable")));
    f.dateReturned = DateOrInvalid(vehicle.value(QStringLiteral("DateReturned")));
    f.current = ReadVehicleYear(vehicle, true);
    f.planning = ReadVehicleYear(vehicle, false);
    return f;
}

// Returns one VehicleFacts per row, in the rows' order.
QVector<VehicleFacts> ReadVehicleFacts(const QVector<Row>& vehicles) {
    QVector<VehicleFacts> facts;
    facts.reserve(vehicles.size());
    for (const Row& v : vehicles)
        facts.append(ReadVehicleFacts(v));
    return facts;
}

EmployeeFacts ReadEmployeeFacts(const Row& employee) {
    EmployeeFacts f;
    f.salesperson = IntFact(employee, QStringLiteral("Salesperson"));
    f.useOptionalCalc = IntFact(employee, QStringLiteral("UseOptionalCalc"));
    f.payPeriods = IntFact(employee, QStringLiteral("PayPeriods"));
    f.relief2019 = IntFact(employee, QStringLiteral("Relief2019"));
    f.current = ReadEmployeeYear(employee, true);
    f.planning = ReadEmployeeYear(employee, false);
    return f;
}

bool EmployeeFacts::hasRelief(bool currentYear) const {
    // A null field or 0 gives false even in a year whose data grants the relief. Otherwise
    // YearData decides for the current or the planning year.
    if (relief2019.isNull() || relief2019.orZero() == 0) return false;
    return YearData::ReliefIn(currentYear ? CurrentYear() : PlanningYear());
}

CompanyFacts ReadCompanyFacts(const Row& company) {
    CompanyFacts f;
    f.aveCostCurr = CurrencyFact(company, QStringLiteral("AveCostCurr"));
    f.aveCostPlan = CurrencyFact(company, QStringLiteral("AveCostPlan"));
    return f;
}
