#include "table_setup.h"

#include "error_reporter.h"
#include "failure.h"
#include "program_year.h"
#include "prompts.h"
#include "version.h"
#include "work_files.h"

#include <QDateTime>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

namespace {

const QString kTemp = QStringLiteral("TEMP");

struct Abandon {};

QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

[[noreturn]] void structureLocked(const Database& db) {
    throw StructureInUse(
        QStringLiteral("Another user has this database open using a different version of the "
                       "program, so we are unable to update the database structure.  You are "
                       "advised to update all workstations with the latest version of the "
                       "software. The program currently running is revision ") +
            AppVersion() + QStringLiteral(" created on ") + AppExeDate() +
            QStringLiteral(".  (Revision information can be determined by accessing "
                           "Help/About.)"),
        // The file's name; a server's year as the program shows it.
        db.isServer() ? db.path() : QFileInfo(db.path()).fileName());
}

// Runs one step of the setup with the failure handling every step has: a missing
// item is ignored, a locked table ends the program, anything else is reported
// and the user's answer repeats the step, goes on, or abandons this table.
template <typename F> void step(Database& db, F&& body) {
    for (;;) {
        try {
            body();
            return;
        } catch (const StructureInUse&) {
            throw;
        } catch (const Failure& f) {
            if (f.number() == FailureNo::ItemNotFound) return;
            if (f.number() == FailureNo::TableLocked) structureLocked(db);
            const int answer = HandleError(f, QStringLiteral("KrbW.TblSetup"));
            if (answer == 4) continue;
            if (answer == 5) return;
            throw Abandon{};
        } catch (const std::exception& e) {
            const int answer = HandleError(e, QStringLiteral("KrbW.TblSetup"));
            if (answer == 4) continue;
            if (answer == 5) return;
            throw Abandon{};
        }
    }
}

bool sameStructure(const QVector<FieldDef>& have, const FieldList& want, const QString& autoField) {
    if (have.size() != want.count()) return false;
    for (int i = 0; i < have.size(); ++i) {
        const FieldDef& a = have[i];
        const FieldDef& b = want[i];
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.type != b.type) return false;
        if (b.type == FieldType::Text && a.size != b.size) return false;
        // The record number must be assigned by the engine.
        if (a.name.compare(autoField, Qt::CaseInsensitive) == 0 && !a.autoNumber) return false;
    }
    return true;
}

// A copy of the file as it was before its structure changed, once per file and
// run of the program.
// The copy is written under a work name and named only once complete, so a copy
// that a killed run left half-made is never taken for one.
void keepCopyBeforeUpgrade(Database& db) {
    if (db.upgradeCopyKept) return;
    if (db.isServer()) {
        // On a server the copy is a schema beside the year's.
        db.keepServerCopy(QStringLiteral("_before_upgrade_") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
        db.upgradeCopyKept = true;
        return;
    }
    const QString copy = FreeSiblingPath(
        db.path(), QStringLiteral("-before-upgrade-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString work = FreshWorkPath(db.path(), QStringLiteral("upgrade"));
    try {
        db.execute(QStringLiteral("VACUUM INTO ?"), {work});
        SyncFile(work);
        MoveIntoPlace(work, copy);
    } catch (...) {
        RemoveDatabaseFiles(work);
        throw;
    }
    db.upgradeCopyKept = true;
}

// Copies the old table's records into TEMP one by one, converting each value to
// the field's new type. A value TEMP cannot hold is left at its default; a record
// that keeps its number only if unique gets a new number rather than be lost.
void copyRecordByRecord(Database& db, const QString& oldTable, const FieldList& want,
                        const QString& autoField) {
    const QVector<FieldDef> oldFields = db.tableFields(oldTable);
    QStringList oldCols;
    for (const FieldDef& f : oldFields)
        oldCols << quoted(f.name);
    const QVector<Row> rows =
        db.select(QStringLiteral("SELECT %1 FROM %2")
                      .arg(oldCols.join(QStringLiteral(", ")), quoted(oldTable)),
                  {}, false);
    for (const Row& r : rows) {
        QStringList cols;
        QVariantList values;
        int autoIndex = -1;
        for (int i = 0; i < oldFields.size(); ++i) {
            const int t = want.indexOf(oldFields[i].name);
            if (t < 0) continue; // a field the new structure lacks is dropped
            const FieldDef& to = want[t];
            try {
                const QVariant value = Database::fromStored(oldFields[i].type, r.at(i));
                const QVariant stored = Database::toStored(to.type, to.size, value);
                if (to.name.compare(autoField, Qt::CaseInsensitive) == 0) {
                    if (stored.isNull()) continue;
                    autoIndex = static_cast<int>(values.size());
                }
                cols << quoted(to.name);
                values << stored;
            } catch (const Failure&) {
                // The value cannot be stored in the new field: the field keeps its default.
            }
        }
        auto insert = [&](const QStringList& c, const QVariantList& v) {
            QStringList marks;
            for (int i = 0; i < c.size(); ++i)
                marks << QStringLiteral("?");
            db.execute(c.isEmpty()
                           ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(kTemp))
                           : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(quoted(kTemp), c.join(QStringLiteral(", ")),
                                      marks.join(QStringLiteral(", "))),
                       v);
        };
        try {
            insert(cols, values);
        } catch (const Failure& f) {
            if (f.number() != FailureNo::DuplicateValue || autoIndex < 0) continue;
            cols.removeAt(autoIndex);
            values.removeAt(autoIndex);
            try {
                insert(cols, values);
            } catch (const Failure&) {
            }
        }
    }
}

// INSERT INTO TEMP SELECT * FROM the old table, matching fields by name. Like the
// bulk copy it stands for, it fails when the old table has a field TEMP lacks; it
// copies by the engine only where every common field keeps its type.
void bulkCopy(Database& db, const QString& oldTable, const FieldList& want) {
    QStringList cols;
    for (const FieldDef& f : db.tableFields(oldTable)) {
        const int t = want.indexOf(f.name);
        if (t < 0)
            throw Failure(FailureNo::UnknownField,
                          QStringLiteral("The destination table has no field '%1'.").arg(f.name));
        if (want[t].type != f.type)
            throw Failure(FailureNo::TypeMismatch,
                          QStringLiteral("The field '%1' changes its type.").arg(f.name));
        cols << quoted(want[t].name);
    }
    const QString list = cols.join(QStringLiteral(", "));
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                   .arg(quoted(kTemp), list, quoted(oldTable)));
}

} // namespace

void TblSetup(Database& db, const QString& table) {
    try {
        FieldList want;
        step(db, [&] { TblStruct(table, want); });

        step(db, [&] {
            if (db.hasTable(kTemp)) {
                if (!db.tryExclusive())
                    throw Failure(FailureNo::TableLocked, QStringLiteral("Table locked."));
                db.dropTable(kTemp);
            }
        });

        bool same = false;
        QString oldTable;
        step(db, [&] {
            oldTable = db.storedTableName(table);
            same = !oldTable.isEmpty() &&
                   sameStructure(db.tableFields(oldTable), want, AutoNumberField(table));
        });
        if (same) return;

        // The structure changes: nobody else may have the file open.
        step(db, [&] {
            if (!db.tryExclusive())
                throw Failure(
                    FailureNo::TableLocked,
                    QStringLiteral("The table '%1' is locked by another user.").arg(table));
        });
        if (!oldTable.isEmpty()) step(db, [&] { keepCopyBeforeUpgrade(db); });

        const QString autoField = AutoNumberField(table);
        Database::Transaction tx(db);
        step(db, [&] { db.createTable(kTemp, want, autoField); });
        if (!db.hasTable(kTemp)) throw Abandon{};
        if (!oldTable.isEmpty()) {
            step(db, [&] {
                bool bulkFailed = false;
                int failure = 0;
                db.beginTrans();
                try {
                    bulkCopy(db, oldTable, want);
                    db.commitTrans();
                } catch (const Failure& f) {
                    db.rollback();
                    bulkFailed = true;
                    failure = f.number();
                }
                if (!bulkFailed) return;
                if (failure == FailureNo::DuplicateValue)
                    MsgBox(
                        QStringLiteral("An error has occurred while updating the structure of the "
                                       "database. Please check ") +
                            table +
                            QStringLiteral(" for duplicate records.  Press OK to continue."),
                        Buttons::Ok, Icon::Warning, QStringLiteral("Error"));
                copyRecordByRecord(db, oldTable, want, autoField);
            });
            // Never drop the old table unless its records have somewhere to be.
            if (!db.hasTable(kTemp)) throw Abandon{};
            step(db, [&] { db.dropTable(oldTable); });
        }
        QString name = table;
        for (const QString& t : TableNames())
            if (t.compare(table, Qt::CaseInsensitive) == 0) name = t;
        step(db, [&] { db.renameTable(kTemp, name); });
        tx.commit();
    } catch (const Abandon&) {
        // This table's setup was abandoned; the caller goes on with the next one.
    }
}

void TblSetupAll(Database& db) {
    for (const QString& t : TableNames())
        TblSetup(db, t);
    // The years after the 2015 edition keep the figures the user gave.
    if (!IsEditionYear()) TblSetup(db, QStringLiteral("UserFigure"));
    GuardedVoid(QStringLiteral("KrbW.TblSetup"), [&] { db.ensureIndexes(); });
    db.restoreShared();
}
