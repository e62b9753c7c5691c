#pragma once

#include "currency.h"
#include "failure.h"
#include "row.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>
#include <utility>

// What the benefit rules read of the vehicle, employee and company records,
// converted once from their rows. Each value remembers whether its field was null
// and whether its conversion failed, so that a formula meets the same fault at the
// same point as when it read the field itself, and a field a formula does not use
// never raises anything.

// One field's value.
template <typename T> class Fact {
public:
    // A null field.
    Fact() = default;
    static Fact of(T value) {
        Fact f;
        f.value_ = std::move(value);
        return f;
    }
    // A field that holds something its conversion refused: the failure is reported
    // under the conversion's name when the value is used, which then reads as zero.
    static Fact failed(Failure failure, const char* procedure) {
        Fact f;
        f.value_ = T();
        f.failure_ = std::move(failure);
        f.procedure_ = procedure;
        return f;
    }

    bool isNull() const { return !value_.has_value(); }
    // Null reads as zero (the empty text for a text).
    T orZero() const;
    // A null value is a fault of the record (error 94).
    T required() const {
        if (isNull()) throw Failure(94, QStringLiteral("Invalid use of Null"));
        return orZero();
    }

private:
    std::optional<T> value_; // nothing when null
    std::optional<Failure> failure_;
    const char* procedure_ = nullptr;
};

// Reports a conversion's failure as the conversion itself does, under its name.
void ReportConversionFailure(const Failure& failure, const char* procedure);

template <typename T> T Fact<T>::orZero() const {
    if (failure_) {
        ReportConversionFailure(*failure_, procedure_);
        return T();
    }
    return value_.value_or(T());
}

// Reads a field as the conversions of conversions.h do (CStrX, CIntX, CLngX, CCurX),
// keeping a failure for the use.
Fact<QString> TextFact(const Row& row, const QString& name);
Fact<int16_t> IntFact(const Row& row, const QString& name);
Fact<int32_t> LongFact(const Row& row, const QString& name);
Fact<Currency> CurrencyFact(const Row& row, const QString& name);

// A vehicle's figures of one year.
struct VehicleYearFacts {
    Fact<int16_t> daysAvailable;
    Fact<int32_t> totalKm;
    Fact<int32_t> personalKm;
    Fact<Currency> sbcReimb;
    Fact<Currency> opCostReimb;
    Fact<Currency> actualCost;
    Fact<Currency> gst;
    Fact<Currency> pst;
};

struct VehicleFacts {
    Fact<QString> costType;
    Fact<int16_t> leased;
    Fact<Currency> cost;
    // Invalid when missing or not a date: the day counts then take the year's bound.
    QDate dateAvailable;
    QDate dateReturned;
    VehicleYearFacts current;
    VehicleYearFacts planning;

    bool isLeased() const { return leased.orZero() != 0; }
    const VehicleYearFacts& year(bool currentYear) const {
        return currentYear ? current : planning;
    }
    // The days of the year on which the vehicle was available (days.h).
    int16_t daysInYear(bool currentYear) const;
};

// An employee's figures of one year.
struct EmployeeYearFacts {
    Fact<int16_t> payPeriodsToDate;
    Fact<Currency> tbIncluded;  // federal
    Fact<Currency> tbIncludedQ; // Quebec
};

struct EmployeeFacts {
    Fact<int16_t> salesperson;
    Fact<int16_t> useOptionalCalc;
    Fact<int16_t> payPeriods;
    // Claims the 2020 and 2021 relief (met the conditions in 2019); null where the
    // run's years have no such relief and the record no such field.
    Fact<int16_t> relief2019;
    EmployeeYearFacts current;
    EmployeeYearFacts planning;

    bool isSalesperson() const { return salesperson.orZero() != 0; }
    bool usesOptionalCalc() const { return useOptionalCalc.orZero() != 0; }
    // Whether the relief holds for this employee in the year: claimed, and the
    // year's data grants it.
    bool hasRelief(bool currentYear) const;
    const EmployeeYearFacts& year(bool currentYear) const {
        return currentYear ? current : planning;
    }
};

// What the rules read of the company: its average costs (average_cost.h).
struct CompanyFacts {
    Fact<Currency> aveCostCurr;
    Fact<Currency> aveCostPlan;

    const Fact<Currency>& averageCost(bool currentYear) const {
        return currentYear ? aveCostCurr : aveCostPlan;
    }
};

// The readers. A report's selection row holds the employee's and the vehicle's
// fields together: both readers read it.
VehicleFacts ReadVehicleFacts(const Row& vehicle);
QVector<VehicleFacts> ReadVehicleFacts(const QVector<Row>& vehicles);
EmployeeFacts ReadEmployeeFacts(const Row& employee);
CompanyFacts ReadCompanyFacts(const Row& company);
