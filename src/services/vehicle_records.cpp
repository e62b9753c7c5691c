/*
 * Builds, adds, saves and deletes vehicle records through RecordSet, making each added or saved
 * record the current one by bookmarking LastModified. SaveVehicle also points the employee at the
 * saved vehicle inside one transaction.
 */
#include "vehicle_records.h"

#include "average_cost.h"
#include "conversions.h"
#include "database.h"
#include "days.h"
#include "prompts.h"
#include "record_set.h"

Row NewVehicleValues(const Row& company, int employeeNumber, bool salesperson) {
    const QDate firstDay = FirstDayOfYear(true);
    Row values;
    values.set(QStringLiteral("CompanyNumber"), company.value(QStringLiteral("CompanyNumber")));
    values.set(QStringLiteral("EmployeeNumber"), employeeNumber);
    values.set(QStringLiteral("CostType"), QStringLiteral("C"));
    values.set(QStringLiteral("DateAvailable"), firstDay);
    values.set(QStringLiteral("DateReturned"), EmptyDate());
    // Both day counts come from the same first day and empty return date the record stores, so
    // they agree with it.
    values.set(QStringLiteral("DaysAvailableCur"), int(DaysAvailCur(firstDay, EmptyDate())));
    values.set(QStringLiteral("DaysAvailablePlan"), int(DaysAvailNext(firstDay, EmptyDate())));
    // Only a salesperson's vehicle gets a description and cost here; other new vehicles leave both
    // unset.
    if (salesperson) {
        values.set(QStringLiteral("Description"), Tr(QStringLiteral("Vehicle at average cost"),
                                                     QStringLiteral("Véhicule au coût moyen")));
        values.set(QStringLiteral("Cost"), QVariant::fromValue(AverageCostVehicleCost(company)));
    }
    return values;
}

void AddVehicle(RecordSet& vehicles, const Row& values) {
    vehicles.AddNew();
    try {
        vehicles.setValues(values);
        vehicles.Update();
    } catch (...) {
        // A failed add cancels the pending new record so the record set is not left in add mode.
        if (vehicles.EditMode() != RecordSet::EditNone) vehicles.CancelUpdate();
        throw;
    }
    vehicles.setBookmark(vehicles.LastModified());
}

qint64 SaveVehicle(RecordSet& vehicles, RecordSet& employees, const Row& loaded,
                   const Row& values) {
    Database::Transaction tx(vehicles.database());
    qint64 number = 0;
    try {
        vehicles.Edit(loaded);
        vehicles.setValues(values);
        vehicles.Update();
        vehicles.setBookmark(vehicles.LastModified());
        number = CLngX(vehicles.value(QStringLiteral("VehicleNumber")));

        // The employee is updated after the vehicle, with the number read back from the saved
        // vehicle record.
        employees.Edit();
        employees.setValue(QStringLiteral("CurrentVehicleNumber"), number);
        employees.Update();
    } catch (...) {
        // The records read again show what the rollback left stored.
        for (RecordSet* r : {&vehicles, &employees})
            if (r->EditMode() != RecordSet::EditNone) r->CancelUpdate();
        throw;
    }
    // Commit comes only after both updates, so vehicle and employee change together or not at all.
    tx.commit();
    return number;
}

void DeleteVehicle(RecordSet& vehicles) {
    vehicles.Delete();
}
