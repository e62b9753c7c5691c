#include "roll_forward.h"

#include "core_state.h"
#include "database.h"
#include "database_copy.h"
#include "days.h"
#include "db_lock.h"
#include "error_reporter.h"
#include "failure.h"
#include "legacy_convert.h"
#include "program_year.h"
#include "progress.h"
#include "prompts.h"
#include "table_setup.h"
#include "work_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QStringList>

namespace {

// The fields that exist once for each year: "<name>Cur" and "<name>Plan".
struct YearFields {
    const char* table;
    QStringList names;
};

const YearFields kYearFields[] = {
    {"Company", {QStringLiteral("PayPeriodsToDate")}},
    {"Employee",
     {QStringLiteral("PayPeriodsToDate"), QStringLiteral("TBIncluded"),
      QStringLiteral("TBIncludedQ")}},
    {"Vehicle",
     {QStringLiteral("DaysAvailable"), QStringLiteral("TotalKm"), QStringLiteral("PersonalKm"),
      QStringLiteral("SBCReimb"), QStringLiteral("OpCostReimb"), QStringLiteral("ActualCost")}},
};

// One statement per table: the right-hand sides read the values as they were
// before the statement, so each Cur field takes last year's Plan value before
// that is cleared.
QString ShiftStatement(const YearFields& t, bool planning) {
    QStringList sets;
    if (QLatin1String(t.table) == QLatin1String("Company"))
        sets << QStringLiteral(
            "AveCostCurr = CASE WHEN AveCostPlan > 0 THEN AveCostPlan ELSE AveCostCurr END");
    for (const QString& n : t.names) {
        sets << n + QStringLiteral("Cur = ") +
                    (planning ? n + QStringLiteral("Plan") : QStringLiteral("0"));
        sets << n + QStringLiteral("Plan = 0");
    }
    return QStringLiteral("UPDATE ") + QLatin1String(t.table) + QStringLiteral(" SET ") +
           sets.join(QStringLiteral(", "));
}

qint64 Count(Database& db, const char* table) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

// progress counts one step for each record whose fields are shifted, then one for
// each vehicle whose days are recomputed; done: the steps before these.
void RecomputePlanningDays(Database& db, Progress& progress, qint64 done) {
    const QVector<Row> rows = db.select(
        QStringLiteral("SELECT rowid AS RecordKey, DateAvailable, DateReturned FROM Vehicle"));
    for (const Row& r : rows) {
        progress.check(done++);
        db.execute(QStringLiteral("UPDATE Vehicle SET DaysAvailablePlan = ? WHERE rowid = ?"),
                   {int(DaysAvailNext(r.value(QStringLiteral("DateAvailable")),
                                      r.value(QStringLiteral("DateReturned")))),
                    r.value(QStringLiteral("RecordKey"))});
    }
}

void TellBroughtForwardCancelled() {
    MsgBox(Tr(WithYears(QStringLiteral(
                  "Bringing the {previous} data forward was cancelled. Nothing was changed.")),
              WithYears(QStringLiteral(
                  "L'avancement des données de {previous} a été annulé. Rien n'a été changé."))),
           Buttons::Ok, Icon::Information);
}

} // namespace

bool RollForwardFile(const QString& path, bool planning) {
    try {
        Database db;
        // Nobody else may see the file half converted.
        db.open(path, Database::Mode::Exclusive);
        // The file is a fresh copy and last year's file stays as it was, so no
        // second copy is kept before its structure is brought up to date.
        db.upgradeCopyKept = true;
        Database::Transaction tx(db);
        TblSetupAll(db);
        RollForwardDatabase(db, planning);
        tx.commit();
        db.close();
        return true;
    } catch (const OperationCancelled&) {
        TellBroughtForwardCancelled();
        return false;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.RollForward"));
        return false;
    }
}

void RollForwardDatabase(Database& db, bool planning) {
    // Each shift is one statement over its table, counted as its records; then the
    // vehicles' days, one record at a time.
    QVector<qint64> records;
    qint64 total = 0;
    for (const YearFields& t : kYearFields)
        total += records.emplace_back(Count(db, t.table));
    const qint64 vehicles = records.last();
    Progress progress(WithYears(Tr(QStringLiteral("Bringing the {previous} data forward..."),
                                   QStringLiteral("Avancement des données de {previous}..."))),
                      total + vehicles,
                      Tr(QStringLiteral("Bring Forward Previous Year's Data"),
                         QStringLiteral("Avancer les données de l'année dernière")));
    qint64 done = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        progress.check(done);
        db.execute(ShiftStatement(kYearFields[i], planning));
        done += records[i];
    }
    RecomputePlanningDays(db, progress, done);
    progress.check(done + vehicles);
}

bool RollForward(const QString& path) {
    return RollForwardFile(path, AskPlanningForward());
}

bool RollForwardServerYear(Database& db) {
    try {
        RollForwardDatabase(db, AskPlanningForward());
        return true;
    } catch (const OperationCancelled&) {
        // The caller's transaction gives the year back as it was.
        TellBroughtForwardCancelled();
        return false;
    }
}

bool AskPlanningForward() {
    return InFrench()
               ? Confirm(
                     WithYears(QStringLiteral(
                         "Les renseignements permanente (compagnies, employés et véhicules) "
                         "écrite dans Korimbo Ruva {previous} a été avancé dans la base de données "
                         "d'Korimbo Ruva {current}.\n\n"
                         "Si vous écriviez l'information de planification pour l'année {current} "
                         "(kilomètres, remboursements, périodes de paie, etc...) dans Korimbo "
                         "Ruva {previous}, vous avez l'option pour l'avancer. L'information "
                         "PLANIFICATION de l'année dernière devienne l'information COURANTE de "
                         "cette année. Choisissez Oui pour avancer cette information, ou Non "
                         "pour remettre à zéro les valeurs.\n\n")),
                     QString())
               : Confirm(
                     WithYears(QStringLiteral(
                         "The permanent information (companies, employees and vehicles) "
                         "entered in the {previous} Korimbo Ruva program has been brought forward "
                         "into the {current} Korimbo Ruva database.\n\n"
                         "If you entered planning information for the year {current} (kilometers, "
                         "reimbursements, pay periods to date, etc.) in the {previous} program, "
                         "you "
                         "have the option to bring it forward so that last year's PLANNING "
                         "information becomes this year's CURRENT information.  Select Yes to "
                         "bring this information forward, or No to set current year values to "
                         "zero.\n\n")),
                     QStringLiteral("Bring Planning Information Forward?"));
}

ReplaceOutcome ReplaceWithBroughtForward(const QString& source, const QString& target,
                                         const std::function<bool(const QString&)>& rollForward,
                                         QString* backup) {
    backup->clear();
    DbLock lock(target);
    if (!lock.lockExclusive()) return ReplaceOutcome::InUse;
    RemoveStaleWorkFiles(target);
    const QString work = FreshWorkPath(target, QStringLiteral("new"));
    try {
        // Last year's file of an earlier Windows edition is read into a file of ours.
        CopyDatabaseFile(source, work);
        if (!rollForward(work)) {
            RemoveDatabaseFiles(work);
            return ReplaceOutcome::NotBroughtForward;
        }
        SyncFile(work);
        if (QFileInfo::exists(target)) {
            // Kept whole, whatever its state: a damaged file is replaced too.
            const QString kept = FreeSiblingPath(
                target, QStringLiteral("-backup-") + QDateTime::currentDateTime().toString(
                                                         QStringLiteral("yyyyMMdd-HHmmss")));
            CopyFileWhole(target, kept);
            *backup = kept;
        }
        DropCompanions(target, *backup);
        MoveIntoPlace(work, target);
        RemoveDatabaseFiles(work); // the companions left under the work name
    } catch (...) {
        RemoveDatabaseFiles(work);
        throw;
    }
    return ReplaceOutcome::Done;
}

ReplaceOutcome ReplaceServerYearWithBroughtForward(
    const QString& source, const std::function<bool(Database&)>& rollForward, QString* backup) {
    backup->clear();
    QString error;
    const ServerTarget server = ServerTarget::Parse(Core().ServerAddress, &error);
    if (!server.valid) throw Failure(3051, error);
    // Last year's file of an earlier Windows edition is read into a file of ours.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Failure(
            FailureNo::PathAccess,
            QStringLiteral("No folder for a work file can be made: %1").arg(dir.errorString()));
    const QString work = dir.filePath(QStringLiteral("last-year.mdb"));
    CopyDatabaseFile(source, work);
    Database from;
    from.open(work, Database::Mode::Exclusive);
    TblSetupAll(from);

    // A year the server does not hold yet has nothing to keep.
    const bool existed = Database::ServerYears(server).contains(CurrentYear());
    Database target;
    try {
        target.openServer(server, CurrentYear(), Database::Mode::Exclusive);
    } catch (const Failure& f) {
        if (f.number() == FailureNo::InUse || f.number() == FailureNo::OpenedExclusively)
            return ReplaceOutcome::InUse;
        throw;
    }
    // A year made here is made whole or not at all.
    Database::Transaction tx(target);
    TblSetupAll(target);
    const QString kept = existed ? target.keepServerCopy(QStringLiteral("_backup_") +
                                                         QDateTime::currentDateTime().toString(
                                                             QStringLiteral("yyyyMMdd_HHmmss")))
                                 : QString();
    try {
        ReplaceRecords(from, target);
    } catch (const OperationCancelled&) {
        TellBroughtForwardCancelled();
        return ReplaceOutcome::NotBroughtForward;
    }
    if (!rollForward(target)) return ReplaceOutcome::NotBroughtForward;
    tx.commit();
    *backup = kept;
    return ReplaceOutcome::Done;
}
