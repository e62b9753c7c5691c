#include "copy_to_planning.h"

#include "database.h"
#include "program_year.h"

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

} // namespace

int CountReimbursedVehicles(Database& db) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM Vehicle WHERE (SBCReimbCur <> 0 OR "
                               "OpCostReimbCur <> 0) AND ") +
                    QLatin1String(kStillAvailable),
                StillAvailableParams())
        .toInt();
}

int CopyToPlanning(Database& db, bool reimbursements) {
    // All or nothing: a failure part way must not leave the reimbursements copied
    // without the kilometres.
    Database::Transaction tx(db);
    if (reimbursements)
        db.execute(
            QStringLiteral(
                "UPDATE Vehicle SET SBCReimbPlan = SBCReimbCur, OpCostReimbPlan = OpCostReimbCur, "
                "ActualCostPlan = ActualCostCur WHERE ") +
                QLatin1String(kStillAvailable),
            StillAvailableParams());
    const int updated = db.execute(
        QStringLiteral(
            "UPDATE Vehicle SET TotalKmPlan = TotalKmCur, PersonalKmPlan = PersonalKmCur WHERE ") +
            QLatin1String(kStillAvailable),
        StillAvailableParams());
    tx.commit();
    return updated;
}
