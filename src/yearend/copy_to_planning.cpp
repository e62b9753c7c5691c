#include "copy_to_planning.h"

#include "database.h"
#include "program_year.h"
#include "progress.h"
#include "prompts.h"

#include <QString>
#include <QVariantList>

namespace {

// Vehicles still available at the end of the current year. Dates are stored as
// ISO text, so they compare as text; the empty date counts as no return date.
const char* const kStillAvailable =
    "(DateReturned IS NULL OR DateReturned = ? OR DateReturned > ?)";

QVariantList StillAvailableParams() {
    return {QStringLiteral("0100-01-01"), PlanningYearText() + QStringLiteral("-01-01")};
}

// Vehicles are copied this many at a time, so that the progress window follows
// and Cancel is seen between two batches.
constexpr int kBatch = 5000;

// The vehicles of a batch, by number: above the bound of the batch before (for the
// first batch, the vehicles without a number too) up to the batch's own bound (the
// last batch has none).
QString Range(bool low, bool high) {
    if (!low && !high) return QStringLiteral("1 = 1");
    if (!low) return QStringLiteral("(VehicleNumber IS NULL OR VehicleNumber <= ?)");
    if (!high) return QStringLiteral("VehicleNumber > ?");
    return QStringLiteral("VehicleNumber > ? AND VehicleNumber <= ?");
}

} // namespace

int CountReimbursedVehicles(Database& db) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM Vehicle WHERE (SBCReimbCur <> 0 OR "
                               "OpCostReimbCur <> 0) AND ") +
                    QLatin1String(kStillAvailable),
                StillAvailableParams())
        .toInt();
}

QString CopyToPlanningTitle() {
    return Tr(QStringLiteral("Copy Current Year Data to Planning Year"),
              QStringLiteral("Avancer les données courantes"));
}

int CopyToPlanning(Database& db, bool reimbursements) {
    // All or nothing: a failure or Cancel part way must not leave some vehicles
    // copied, or the reimbursements copied without the kilometres.
    Database::Transaction tx(db);
    const qint64 vehicles = db.scalar(QStringLiteral("SELECT count(*) FROM Vehicle")).toLongLong();
    // The highest number of each whole batch.
    QVariantList bounds;
    for (const Row& r : db.select(
             QStringLiteral("SELECT VehicleNumber FROM (SELECT VehicleNumber, row_number() OVER "
                            "(ORDER BY VehicleNumber) AS Place FROM Vehicle WHERE VehicleNumber "
                            "IS NOT NULL) AS Numbered WHERE Place % %1 = 0 ORDER BY VehicleNumber")
                 .arg(kBatch),
             {}, false))
        bounds << r.at(0);

    Progress progress(Tr(QStringLiteral("Copying the current year's data to the planning year..."),
                         QStringLiteral("Copie des données courantes à l'année de "
                                        "planification...")),
                      vehicles, CopyToPlanningTitle());
    const QString reimbursed = QStringLiteral(
        "UPDATE Vehicle SET SBCReimbPlan = SBCReimbCur, OpCostReimbPlan = OpCostReimbCur, "
        "ActualCostPlan = ActualCostCur WHERE ");
    const QString kilometres = QStringLiteral(
        "UPDATE Vehicle SET TotalKmPlan = TotalKmCur, PersonalKmPlan = PersonalKmCur WHERE ");
    int updated = 0;
    for (qsizetype batch = 0; batch <= bounds.size(); ++batch) {
        progress.check(qint64(batch) * kBatch);
        const bool low = batch > 0, high = batch < bounds.size();
        QVariantList params = StillAvailableParams();
        if (low) params << bounds[batch - 1];
        if (high) params << bounds[batch];
        const QString where =
            QLatin1String(kStillAvailable) + QStringLiteral(" AND ") + Range(low, high);
        if (reimbursements) db.execute(reimbursed + where, params);
        updated += db.execute(kilometres + where, params);
    }
    progress.check(vehicles);
    tx.commit();
    return updated;
}
