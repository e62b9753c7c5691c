/*
 * Adds, saves and deletes employees through record sets, each change inside one database
 * transaction, and builds a new employee's starting values from the company record. Saving can
 * also turn the employee's available vehicles into vehicles at the company's average cost in the
 * same transaction as the employee's update. On a failure the employee's pending edit is
 * cancelled, and a positioned vehicle set is refreshed so both show stored values again.
 */
#include "employee_records.h"

#include "average_cost.h"
#include "conversions.h"
#include "currency.h"
#include "database.h"
#include "days.h"
#include "record_set.h"

#include <memory>

Row NewEmployeeValues(const Row& company) {
    Row values;
    // These six fields are copied from the company as stored, nulls included.
    for (const char* field : {"CompanyNumber", "Prov", "PayPeriods", "PayPeriodsToDateCur",
                              "PayPeriodsToDatePlan", "Language"})
        values.set(QLatin1String(field), company.value(QLatin1String(field)));
    // Every new employee of a dealership starts as a salesperson.
    values.set(QStringLiteral("Salesperson"),
               CIntX(company.value(QStringLiteral("Dealership"))) != 0);
    values.set(QStringLiteral("UseOptionalCalc"), true);
    values.set(QStringLiteral("MultipleVehicle"), false);
    return values;
}

void AddEmployee(RecordSet& employees, const Row& values) {
    Database::Transaction tx(employees.database());
    try {
        employees.AddNew();
        employees.setValues(values);
        employees.Update();
    } catch (...) {
        // An AddNew, setValues or Update that threw can leave the set in edit mode. Cancelling
        // first restores it before the exception goes on, with the transaction uncommitted.
        if (employees.EditMode() != RecordSet::EditNone) employees.CancelUpdate();
        throw;
    }
    tx.commit();
    // The new record becomes current only after the commit, through the set's last-modified
    // bookmark.
    employees.setBookmark(employees.LastModified());
}

bool AnyAvailableInEitherYear(const QVector<Row>& vehicles) {
    for (const Row& v : vehicles) {
        const QVariant from = v.value(QStringLiteral("DateAvailable")),
                       to = v.value(QStringLiteral("DateReturned"));
        // A vehicle counts when it has at least one day available in the current year or the next.
        if (DaysAvailCur(from, to) > 0 || DaysAvailNext(from, to) > 0) return true;
    }
    return false;
}

void MakeAverageCostVehicles(RecordSet& vehicles, const Row& company) {
    // An empty set returns before the average cost is computed.
    if (vehicles.isEmpty()) return;
    const QVariant average = QVariant::fromValue(AverageCostVehicleCost(company));
    const QVariant none = QVariant::fromValue(Currency());
    // A clone is walked, so MoveFirst and MoveNext move the clone and not the set passed in.
    std::unique_ptr<RecordSet> v = vehicles.Clone();
    for (v->MoveFirst(); !v->isEOF(); v->MoveNext()) {
        const QVariant from = v->value(QStringLiteral("DateAvailable")),
                       to = v->value(QStringLiteral("DateReturned"));
        // Vehicles with no day in either year are left unchanged, the same test
        // AnyAvailableInEitherYear applies.
        if (DaysAvailCur(from, to) <= 0 && DaysAvailNext(from, to) <= 0) continue;
        v->Edit();
        v->setValue(QStringLiteral("Description"), QStringLiteral("Vehicle at average cost"));
        v->setValue(QStringLiteral("SerialNumber"), QString());
        v->setValue(QStringLiteral("Leased"), false);
        v->setValue(QStringLiteral("CostType"), QStringLiteral("C"));
        // Every changed vehicle gets the one average computed above, and zero GST and PST.
        v->setValue(QStringLiteral("Cost"), average);
        v->setValue(QStringLiteral("GST"), none);
        v->setValue(QStringLiteral("PST"), none);
        v->Update();
    }
}

void SaveEmployee(RecordSet& employees, const Row& loaded, const Row& values,
                  RecordSet* averageCost, const Row& company) {
    try {
        Database::Transaction tx(employees.database());
        // The vehicles change before the employee record, in the same transaction, so a refused
        // employee update takes their changes back with it.
        if (averageCost) MakeAverageCostVehicles(*averageCost, company);
        employees.Edit(loaded);
        employees.setValues(values);
        employees.Update();
        tx.commit();
    } catch (...) {
        // The transaction is rolled back: no vehicle changed, and the record
        // sets show the stored records again.
        if (employees.EditMode() != RecordSet::EditNone) employees.CancelUpdate();
        // Only a vehicle set positioned on a record is refreshed.
        if (averageCost && averageCost->AbsolutePosition() >= 0) averageCost->refresh();
        throw;
    }
}

void DeleteEmployee(RecordSet& employees) {
    Database& db = employees.database();
    Database::Transaction tx(db);
    // The current employee's vehicles are deleted by its number before the employee itself, within
    // one transaction.
    db.execute(QStringLiteral("DELETE FROM Vehicle WHERE EmployeeNumber = ?"),
               {CLngX(employees.value(QStringLiteral("EmployeeNumber")))});
    employees.Delete();
    tx.commit();
}
