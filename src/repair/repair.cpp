/*
 * Takes a database file, or this year's tables on a server, through a fixed repair sequence:
 * records without a number are deleted, a damaged file is rebuilt, the file is compacted, the
 * table structures are checked and null Boolean and numeric values become 0. RunRepairSteps chains
 * these steps and lets the user repeat or skip one that throws. Every step writes into one
 * RepairOutcome: the failure text, whether a rebuild happened and with what losses, the step
 * names, and the null count. On a file, the early steps each open their own exclusive connection.
 * The last two steps share one connection opened after compacting.
 */
#include "repair.h"

#include "core_state.h"
#include "database.h"
#include "db_lock.h"
#include "error_reporter.h"
#include "failure.h"
#include "program_year.h"
#include "progress.h"
#include "prompts.h"
#include "salvage.h"
#include "table_defs.h"
#include "table_setup.h"
#include "work_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Embedded double quotes are doubled and the whole is wrapped in quotes, so a"b becomes "a""b" and
// the name cannot end the identifier early.
QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Reports a failure and keeps its text for the caller of the run.
int Report(const std::exception& e, const QString& procedure, const QString& extra,
           RepairOutcome* outcome) {
    // With no outcome the failure only goes to HandleError. A Failure's text is its description
    // followed by its number in parentheses, and any other exception gives its what() text.
    if (outcome) {
        QString text;
        if (const auto* f = dynamic_cast<const Failure*>(&e))
            text = f->description() + QStringLiteral(" (") + QString::number(f->number()) +
                   QLatin1Char(')');
        else
            text = QString::fromUtf8(e.what());
        if (!extra.isEmpty()) text += QStringLiteral("\n\n") + extra;
        // A later report overwrites an earlier one, so the outcome keeps only the last failure of
        // the run.
        outcome->failure = text;
    }
    // The user's answer from HandleError is passed back so callers can choose to repeat or skip a
    // step.
    return HandleError(e, procedure, extra);
}

// Three results let DeleteBadRecords tell a file left for RepairDb apart from a real failure. A
// plain bool could not carry that.
enum class Opened { Yes, Damaged, No };

// damagedIsNoFailure: a file the engine cannot read whole is not reported here
// but left to the repair step, which says what is wrong with it.
Opened OpenExclusive(Database& db, const QString& path, RepairOutcome* outcome,
                     bool damagedIsNoFailure) {
    // When a server address is set, path is not used at all.
    const QString procedure = QStringLiteral("Repair.OpenDbExclusive");
    try {
        // On a server, this year's tables there.
        if (Core().ServerAddress.isEmpty())
            db.open(path, Database::Mode::Exclusive);
        else
            db.openServer(ServerTarget::Parse(Core().ServerAddress), CurrentYear(),
                          Database::Mode::Exclusive);
        return Opened::Yes;
    } catch (const Failure& f) {
        // Damage and objects that are not the program's are the repair step's to mend.
        if (damagedIsNoFailure &&
            (f.number() == FailureNo::NotADatabase || f.number() == FailureNo::ForeignObjects))
            return Opened::Damaged;
        QString extra;
        // The advice about other users is added only for the two in-use failures. Every other
        // failure is reported without extra text.
        if (f.number() == FailureNo::InUse || f.number() == FailureNo::OpenedExclusivelyByUser)
            extra =
                Tr(QStringLiteral(
                       "No other users may access the database during this operation. Have other "
                       "users close the database and try again."),
                   QStringLiteral(
                       "Aucun autre utilisateur peut ne pas accéder à la base de données pendant "
                       "cette opération."));
        Report(f, procedure, extra, outcome);
    } catch (const std::exception& e) {
        Report(e, procedure, {}, outcome);
    }
    // Reached only after a failure has been reported.
    return Opened::No;
}

// Returns true whenever RebuildDamagedFile returns; anything it throws reaches the caller, which
// is RepairDb's catch. The outcome records the rebuild, the kept damaged file and the per-table
// losses.
bool Rebuild(const QString& path, RepairOutcome* outcome) {
    const SalvageResult r = RebuildDamagedFile(path);
    if (outcome) {
        outcome->rebuilt = true;
        outcome->backupPath = r.backupPath;
        outcome->losses = r.losses;
    }
    return true;
}

// The leading space lets the number follow a word directly, so 12 becomes " 12".
QString Number(qint64 n) {
    return QLatin1Char(' ') + QString::number(n);
}

} // namespace

QString RepairTitle() {
    return Tr(QStringLiteral("Database Repair"), QStringLiteral("Réparer la base de données"));
}

// The compacted copy is written under a name no earlier run used.
QString CompactTempPath(const QString& dbPath) {
    return FreshWorkPath(dbPath, QStringLiteral("compact"));
}

// Here damage is a failure like any other and is reported, because callers need a usable
// connection.
bool OpenDbExclusive(Database& db, const QString& path, RepairOutcome* outcome) {
    return OpenExclusive(db, path, outcome, false) == Opened::Yes;
}

namespace {
enum class BadRecords { Deleted, Aborted, Damaged };

// Deletes the records without a number, table by table; a Company table without
// its number field ends the repair (reported), damaged pages are left to the
// rebuild. Each table's deletion on its own, so that one that fails leaves the
// others' (a server gives up a whole transaction at its first failure).
BadRecords DeleteRecordsWithoutNumber(Database& db, RepairOutcome* outcome) {
    const QString procedure = QStringLiteral("Repair.DeleteBadRecords");
    try {
        // The outer transaction is committed only after every table has been handled. An abort
        // returns before its commit.
        Database::Transaction tx(db);
        for (const QString& table : TableNames()) {
            try {
                Database::Transaction one(db);
                // Plain names: a double-quoted name the table lacks would be taken
                // for a text and the statement would quietly delete nothing.
                db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL")
                               .arg(table, AutoNumberField(table)));
                one.commit();
            } catch (const Failure& f) {
                const bool company = table == QLatin1String("Company");
                // A table that does not exist is skipped. A missing number field is skipped too,
                // except in Company, whose records cannot be identified without it.
                if (f.number() == FailureNo::NoSuchTable) continue;
                if (f.number() == FailureNo::UnknownField && !company) continue;
                // Damaged pages: the repair step rebuilds the file without such records.
                if (f.number() == FailureNo::NotADatabase) return BadRecords::Damaged;
                // Failures other than the ones handled above are rethrown to the outer catch,
                // which reports them and aborts.
                if (f.number() != FailureNo::UnknownField) throw;
                Report(
                    f, procedure,
                    Tr(QStringLiteral(
                           "There is unrecoverable damage in the Company table. You should restore "
                           "the file from a backup.  Database Repair is aborted."),
                       QStringLiteral(
                           "Il y a des dommages irrémédiables dans la table de compagnie. La "
                           "réparation de base de données est avortée. ")),
                    outcome);
                return BadRecords::Aborted;
            }
        }
        tx.commit();
        return BadRecords::Deleted;
    } catch (const std::exception& e) {
        Report(e, procedure, {}, outcome);
        return BadRecords::Aborted;
    }
}
} // namespace

// The connection lives only for this step; it is gone before RepairDb opens the file itself.
bool DeleteBadRecords(const QString& path, RepairOutcome* outcome) {
    Database db;
    switch (OpenExclusive(db, path, outcome, true)) {
    case Opened::No:
        return false;
    case Opened::Damaged:
        // A damaged file is not a failure here, so the run goes on to RepairDb, which deals with
        // it.
        return true;
    case Opened::Yes:
        break;
    }
    return DeleteRecordsWithoutNumber(db, outcome) != BadRecords::Aborted;
}

bool RepairDb(const QString& path, RepairOutcome* outcome) {
    const QString procedure = QStringLiteral("Functions.RepairDb");
    // Adds advice for the failures a user can act on, reports the failure and returns false, so
    // every failure path ends the same way.
    auto fail = [&](const Failure& f) {
        QString extra;
        switch (f.number()) {
        case FailureNo::NotADatabase:
            extra = QStringLiteral(
                "This database cannot be opened. It may not be a database. You should restore "
                "it from a backup.");
            break;
        case FailureNo::CannotRepair:
            extra = QStringLiteral(
                "This database cannot be repaired. You should restore it from a backup.");
            break;
        case FailureNo::InUse:
        case FailureNo::OpenedExclusivelyByUser:
            extra = QStringLiteral(
                "That database is being accessed by another user. Have other users close the "
                "database and try again.");
            break;
        default:
            break;
        }
        Report(f, procedure, extra, outcome);
        return false;
    };
    try {
        Database probe;
        try {
            probe.open(path, Database::Mode::Exclusive);
        } catch (const Failure& f) {
            const bool foreign = f.number() == FailureNo::ForeignObjects;
            // Only two cases go further: objects that are not the program's, or a file that is not
            // a database but that Detect still recognises as ours. Anything else is reported as it
            // came.
            if (!foreign && (f.number() != FailureNo::NotADatabase ||
                             Database::Detect(path) != DbFileKind::Ours))
                return fail(f);
            // The lock is held until RepairDb returns, so no one can open the file while it is
            // rebuilt. If the lock is refused, the run reports the file as in use.
            DbLock lock(path);
            if (!lock.lockExclusive())
                return fail(Failure(FailureNo::InUse,
                                    QStringLiteral("The database '%1' is already in use by "
                                                   "another person or process.")
                                        .arg(QDir::toNativeSeparators(path))));
            // Objects that are not the program's: rebuilt from its own tables alone,
            // the original kept.
            if (foreign) return Rebuild(path, outcome);
            // An SQLite file that does not open: damaged near its start, or the
            // file of another program, which is never taken over.
            bool hasCompany = false;
            // A schema that cannot be read is reported as beyond repair, keeping the engine's
            // description. A file the inspection finds sound keeps the original open failure. A
            // damaged file without a Company table is not rebuilt.
            switch (InspectFile(path, &hasCompany)) {
            case FileHealth::SchemaUnreadable:
                return fail(Failure(FailureNo::CannotRepair, f.description()));
            case FileHealth::Sound:
                return fail(f);
            case FileHealth::Damaged:
                if (!hasCompany) return fail(f);
                break;
            }
            return Rebuild(path, outcome);
        }
        // The file opened normally, so only damage that the inspection finds leads to a rebuild.
        if (InspectFile(path) == FileHealth::Sound) return true;
        // The open connection keeps the file for this program while it is rebuilt.
        return Rebuild(path, outcome);
    } catch (const Failure& f) {
        return fail(f);
    } catch (const std::exception& e) {
        Report(e, procedure, {}, outcome);
        return false;
    }
}

bool CompactDb(const QString& path, RepairOutcome* outcome) {
    // The work name is chosen before the try, so the catch can remove whatever the failed run left
    // under it.
    const QString temp = CompactTempPath(path);
    try {
        Database db;
        db.open(path, Database::Mode::Exclusive);
        RemoveStaleWorkFiles(path);
        // VACUUM INTO writes a compacted copy to the temp path and leaves the open file unchanged.
        // A failure here leaves the original untouched.
        db.execute(QStringLiteral("VACUUM INTO ?"), {temp});
        // Workstations that share the folder must keep the access they had.
        QFile::setPermissions(temp, QFile::permissions(path));
        // The copy is flushed to disk before it replaces the original, so the file put in place
        // already holds its data.
        SyncFile(temp);
        // Renamed while this connection still holds the file, so that no one
        // opens the old file in between.
        MoveIntoPlace(temp, path);
        db.close();
        RemoveDatabaseFiles(temp); // the companions left under the work name
        return true;
    } catch (const std::exception& e) {
        Report(e, QStringLiteral("Functions.CompactDb"), {}, outcome);
        // The original is only replaced at the end, so after any failure only the work copy needs
        // to be removed.
        RemoveDatabaseFiles(temp);
        return false;
    }
}

int FixDbNullFlds(Database& db, bool* cancelled) {
    const QString procedure = QStringLiteral("Functions.FixDbNullFlds");
    if (cancelled) *cancelled = false;
    int replaced = 0;
    try {
        const QStringList tables = db.tableNames();
        // All or nothing: Cancel, or a failure the user does not get past, leaves
        // every value as it was.
        Database::Transaction tx(db);
        qint64 records = 0;
        // The total over all tables sets the progress range that the per-row count below moves
        // through.
        for (const QString& table : tables)
            records += db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)))
                           .toLongLong();
        Progress progress(QStringLiteral("Scanning for null values"), records,
                          QStringLiteral("Database Repair"));
        qint64 counted = 0;
        // True once the user pressed Cancel and confirmed it.
        const auto stop = [&] {
            // A false return from step means Cancel was pressed. The user confirms, or the bar
            // resumes and the scan goes on.
            if (progress.step(counted)) return false;
            if (Confirm(QStringLiteral("Do you want to cancel Database Repair?"),
                        QStringLiteral("Cancel")))
                return true;
            progress.resume();
            return false;
        };
        for (const QString& table : tables) {
            // Booleans and numbers; dates and texts keep their nulls, and the
            // record number is the engine's.
            QStringList fields;
            for (const FieldDef& f : db.tableFields(table)) {
                if (f.autoNumber) continue;
                if (f.type == FieldType::Boolean || f.type == FieldType::Integer ||
                    f.type == FieldType::Long || f.type == FieldType::Currency)
                    fields << f.name;
            }
            // rowid comes first so each null can be written back to its own row.
            QStringList cols{QStringLiteral("rowid")};
            for (const QString& f : fields)
                cols << quoted(f);
            const QVector<Row> rows =
                db.select(QStringLiteral("SELECT %1 FROM %2")
                              .arg(cols.join(QStringLiteral(", ")), quoted(table)),
                          {}, false);
            for (const Row& r : rows) {
                if (stop()) {
                    if (cancelled) *cancelled = true;
                    return 0;
                }
                ++counted;
                QStringList sets;
                for (int i = 0; i < fields.size(); ++i)
                    if (r.at(i + 1).isNull()) sets << quoted(fields[i]) + QStringLiteral(" = 0");
                if (sets.isEmpty()) continue;
                const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                        .arg(quoted(table), sets.join(QStringLiteral(", ")));
                // A row the engine cannot update is skipped quietly. Answer 4 retries the update
                // and 5 skips the row. Any other answer returns 0 without committing.
                for (;;) {
                    try {
                        db.execute(sql, {r.at(0)});
                        replaced += static_cast<int>(sets.size());
                        break;
                    } catch (const Failure& f) {
                        if (f.number() == FailureNo::NotUpdatable) break;
                        const int answer = HandleError(f, procedure);
                        if (answer == 4) continue;
                        if (answer == 5) break;
                        // The scan ends and undoes what it did.
                        return 0;
                    }
                }
            }
        }
        // Checked once more after the last row, so a Cancel pressed during the final rows still
        // undoes the scan.
        if (stop()) {
            if (cancelled) *cancelled = true;
            return 0;
        }
        tx.commit();
        return replaced;
    } catch (const std::exception& e) {
        // Nothing was committed, so the scan reports and replaces nothing.
        HandleError(e, procedure);
        return 0;
    }
}

namespace {
// The same run on a server's year: the clean-up steps as on a file; the server
// looks after its own storage, so the low-level step says so and compacting is
// the server's VACUUM (ANALYZE) of the year's tables.
RepairOutcome RunServerRepairSteps(const RepairCallbacks& callbacks) {
    RepairOutcome out;
    // The name is kept in the outcome even when no callback is set.
    auto announce = [&](const QString& name) {
        out.steps << name;
        if (callbacks.stepStarted) callbacks.stepStarted(name);
    };
    Database db;
    // An empty path is passed because OpenDbExclusive opens the server's year tables whenever a
    // server address is set.
    if (!OpenDbExclusive(db, {}, &out)) return out;
    if (DeleteRecordsWithoutNumber(db, &out) == BadRecords::Aborted) return out;
    const QString procedure = QStringLiteral("Repair.DoRepairs");
    try {
        announce(Tr(QStringLiteral("Low-level repair: the server checks its own storage"),
                    QStringLiteral("Étape 1 : le serveur vérifie lui-même ses données")));
        announce(Tr(QStringLiteral("Compacting database"), QStringLiteral("Étape 2")));
        // Only the program's own tables and UserFigure are vacuumed, matched case-insensitively.
        // Any other table in the year is left alone.
        for (const QString& table : db.tableNames())
            if (TableNames().contains(table, Qt::CaseInsensitive) ||
                table.compare(QLatin1String("UserFigure"), Qt::CaseInsensitive) == 0)
                db.execute(QStringLiteral("VACUUM (ANALYZE) ") + table);
        announce(Tr(QStringLiteral("Checking database structures"), QStringLiteral("Étape 3")));
        TblSetupAll(db);
        announce(Tr(QStringLiteral("Fixing null values"), QStringLiteral("Étape 4")));
        out.nullsReplaced = FixDbNullFlds(db, &out.scanCancelled);
        db.close();
        out.completed = true;
    } catch (const std::exception& e) {
        Report(e, procedure, {}, &out);
    }
    return out;
}
} // namespace

RepairOutcome RunRepairSteps(const QString& dbPath, const RepairCallbacks& callbacks) {
    // With a server address, the file path is not used.
    if (!Core().ServerAddress.isEmpty()) return RunServerRepairSteps(callbacks);
    RepairOutcome out;
    auto announce = [&](const QString& name) {
        out.steps << name;
        if (callbacks.stepStarted) callbacks.stepStarted(name);
    };
    // What a step does not handle itself: 4 repeats the step, 5 goes on with the
    // next one, anything else ends the run.
    auto run = [&](auto&& step) {
        for (;;) {
            try {
                return step();
            } catch (const std::exception& e) {
                const int answer = Report(e, QStringLiteral("Repair.DoRepairs"), {}, &out);
                if (answer == 4) continue;
                return answer == 5;
            }
        }
    };

    // Runs before step 1 and has no announced name, so steps lists only the four numbered steps.
    if (!run([&] { return DeleteBadRecords(dbPath, &out); })) return out;

    announce(Tr(QStringLiteral("Low-level repair"), QStringLiteral("Étape 1")));
    if (!run([&] { return RepairDb(dbPath, &out); })) return out;

    announce(Tr(QStringLiteral("Compacting database"), QStringLiteral("Étape 2")));
    if (!run([&] { return CompactDb(dbPath, &out); })) return out;

    // Opened only after compacting, because compacting replaced the file on disk. Steps 3 and 4
    // share this one connection.
    Database db;
    if (!run([&] { return OpenDbExclusive(db, dbPath, &out); })) return out;
    announce(Tr(QStringLiteral("Checking database structures"), QStringLiteral("Étape 3")));
    if (!run([&] {
            TblSetupAll(db);
            return true;
        }))
        return out;

    announce(Tr(QStringLiteral("Fixing null values"), QStringLiteral("Étape 4")));
    if (!run([&] {
            out.nullsReplaced = FixDbNullFlds(db, &out.scanCancelled);
            return true;
        }))
        return out;
    db.close();
    // Set only when every step has returned true or was skipped, so callers can tell a complete
    // run from one that stopped early.
    out.completed = true;
    return out;
}

QString RebuildNotice(const RepairOutcome& outcome) {
    // Without a rebuild there is nothing to say, and RepairDoneText adds no notice.
    if (!outcome.rebuilt) return {};
    const QString backup = QDir::toNativeSeparators(outcome.backupPath);
    QString text =
        Tr(QStringLiteral(
               "The database was damaged. It has been rebuilt from every record that could "
               "still be read; the damaged file was kept as %1."),
           QStringLiteral(
               "La base de données était endommagée. Elle a été reconstruite avec chaque "
               "enregistrement qui pouvait encore être lu; le fichier endommagé est gardé "
               "sous %1."))
            .arg(backup);
    if (outcome.losses.isEmpty())
        text += QLatin1Char('\n') + Tr(QStringLiteral("Every record could be read."),
                                       QStringLiteral("Tous les enregistrements ont pu être lus."));
    // Each table gets one line. For example, dropped 2 with records 0 gives "Employee: 2 records
    // were left out (…)". A records count of -1 gives "some records could not be read". A count of
    // 40 that is not exact gives "up to 40 records could not be read".
    for (const TableLoss& l : outcome.losses) {
        text += QLatin1Char('\n') + l.table + QLatin1Char(':');
        if (l.dropped > 0) {
            text += Number(l.dropped) +
                    Tr(QStringLiteral(" records were left out (a value that did not fit, a "
                                      "number used twice, or a company or employee lost)."),
                       QStringLiteral(" enregistrements ont été écartés (une valeur invalide, un "
                                      "numéro en double, ou une compagnie ou un employé perdu)."));
            // The unread part is skipped only when the count is exactly 0. A count of -1 still
            // adds its sentence after the dropped ones.
            if (l.records == 0) continue;
        }
        if (l.records < 0)
            text += Tr(QStringLiteral(" some records could not be read."),
                       QStringLiteral(" des enregistrements n'ont pu être lus."));
        else if (l.exact)
            text += Number(l.records) + Tr(QStringLiteral(" records could not be read."),
                                           QStringLiteral(" enregistrements n'ont pu être lus."));
        else
            text += Tr(QStringLiteral(" up to"), QStringLiteral(" jusqu'à")) + Number(l.records) +
                    Tr(QStringLiteral(" records could not be read."),
                       QStringLiteral(" enregistrements n'ont pu être lus."));
    }
    return text;
}

QString RepairDoneText(const RepairOutcome& outcome) {
    // A cancelled scan replaces the usual completion sentence.
    QString text =
        outcome.scanCancelled
            ? Tr(QStringLiteral("Database Repair was cancelled while fixing null values: no "
                                "null value was replaced. The steps before it are complete."),
                 QStringLiteral("La réparation de la base de données a été annulée pendant la "
                                "correction des valeurs nulles : aucune valeur nulle n'a été "
                                "remplacée. Les étapes précédentes sont terminées."))
            : Tr(QStringLiteral("Procedure complete."), QStringLiteral("Le procédé est fini."));
    // The count line appears only when values were replaced. After a cancelled scan the count is
    // 0, so the line is left out.
    if (outcome.nullsReplaced > 0)
        text += QLatin1Char('\n') +
                Tr(QStringLiteral("Occurences of null values: "),
                   QStringLiteral("Occurences des valeurs nulles : ")) +
                Number(outcome.nullsReplaced);
    if (outcome.rebuilt) text += QStringLiteral("\n\n") + RebuildNotice(outcome);
    return text;
}
