#include "salvage.h"

#include "database.h"
#include "db_lock.h"
#include "failure.h"
#include "table_defs.h"
#include "work_files.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <unistd.h>

namespace {

QAtomicInt g_serial;

constexpr qint64 kNoRow = std::numeric_limits<qint64>::min();
constexpr int kBatch = 256;
// Stretches up to this many record numbers are read number by number, so that
// records between two damaged pages are not given up with them.
constexpr qint64 kPointReadLimit = 100000;

QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A plain connection to the damaged file, closed with the object.
class DamagedReader {
public:
    explicit DamagedReader(const QString& path)
        : name_(QStringLiteral("kr-salvage-%1").arg(g_serial.fetchAndAddRelaxed(1))) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        open_ = db_.open();
        // The index in the name order is read with the program's order.
        if (open_) Database::AddNameCollation(db_);
        // The engine then reads what it can of a damaged structure (a file cut short,
        // say) instead of refusing the whole file. Nothing is ever written through it.
        if (open_) QSqlQuery(db_).exec(QStringLiteral("PRAGMA writable_schema = ON"));
    }
    ~DamagedReader() {
        if (db_.isValid()) db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    DamagedReader(const DamagedReader&) = delete;
    DamagedReader& operator=(const DamagedReader&) = delete;

    bool isOpen() const { return open_; }
    QSqlDatabase& db() { return db_; }

    struct Table {
        QString name;
        QString sql;
    };
    // False when the list of tables cannot be read.
    bool tables(QVector<Table>* out) {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                                   "name NOT LIKE 'sqlite%' ORDER BY rowid")))
            return false;
        while (q.next())
            out->append({q.value(0).toString(), q.value(1).toString()});
        return !q.lastError().isValid();
    }
    bool columns(const QString& table, QStringList* out) {
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) return false;
        while (q.next())
            out->append(q.value(1).toString());
        return !q.lastError().isValid() && !out->isEmpty();
    }
    // The highest number each auto-numbered table has given; empty when unreadable.
    QHash<QString, qint64> sequences() {
        QHash<QString, qint64> out;
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
            while (q.next())
                out.insert(q.value(0).toString().toLower(), q.value(1).toLongLong());
        return out;
    }
    // count(*) goes through an index when the table has one, so it often
    // survives damage to the table's own pages. -1 when it cannot be read.
    qint64 count(const QString& table) {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table))) || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }

private:
    QString name_;
    QSqlDatabase db_;
    bool open_ = false;
};

struct ScanStats {
    bool unreadable = false; // the table could not be read at all
    qint64 rowsRead = 0;
    qint64 unreadableIds = 0; // record numbers in damaged stretches that may have held a record
    bool tailUnknown = false; // damage up to the end of the table, with no known last number
};

// Reads a table in record-number order, stepping over what cannot be read. A
// damaged page fails every read that lands on it; the first readable record
// after it is found by probing ever further, then narrowing down.
class TableScan {
public:
    using Take = std::function<void(qint64 rowid, const QVariantList& values)>;

    TableScan(QSqlDatabase& db, const QString& table, const QStringList& columns, qint64 lastNumber,
              Take take)
        : db_(db), lastNumber_(lastNumber), take_(std::move(take)) {
        QStringList cols;
        for (const QString& c : columns)
            cols << quoted(c);
        const QString list = cols.join(QStringLiteral(", "));
        const QString from = QStringLiteral(" FROM ") + quoted(table);
        batchSql_ = QStringLiteral("SELECT rowid, ") + list + from +
                    QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT %1").arg(kBatch);
        firstSql_ = QStringLiteral("SELECT rowid, ") + list + from +
                    QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT 1");
        pointSql_ =
            QStringLiteral("SELECT rowid, ") + list + from + QStringLiteral(" WHERE rowid = ?");
        width_ = static_cast<int>(columns.size());
    }

    ScanStats run() {
        ScanStats stats;
        if (!QSqlQuery(db_).prepare(batchSql_)) {
            stats.unreadable = true;
            return stats;
        }
        qint64 cursor = kNoRow;
        for (;;) {
            int n = 0;
            if (readBatch(&cursor, &n, &stats)) {
                if (n < kBatch) return stats;
                continue;
            }
            // Our record numbers start at 1: before any record was read, the
            // search for readable records starts at 0.
            const qint64 base = cursor == kNoRow ? 0 : cursor;
            qint64 hi = 0;
            if (!nextReadable(base, &hi)) {
                readStretch(base, lastNumber_, &stats);
                return stats;
            }
            readStretch(base, hi, &stats);
            cursor = hi;
        }
    }

private:
    enum class Read { Damaged, Row, NoRow };

    Read readOne(const QString& sql, qint64 number, qint64* rowid, QVariantList* values) {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) return Read::Damaged;
        q.addBindValue(number);
        if (!q.exec()) return Read::Damaged;
        if (!q.next()) return q.lastError().isValid() ? Read::Damaged : Read::NoRow;
        *rowid = q.value(0).toLongLong();
        values->clear();
        for (int i = 0; i < width_; ++i)
            values->append(q.value(i + 1));
        return Read::Row;
    }

    // True when the batch was read to its end.
    bool readBatch(qint64* cursor, int* n, ScanStats* stats) {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.prepare(batchSql_)) return false;
        q.addBindValue(*cursor);
        if (!q.exec()) return false;
        QVariantList values;
        while (q.next()) {
            values.clear();
            for (int i = 0; i < width_; ++i)
                values.append(q.value(i + 1));
            const qint64 rowid = q.value(0).toLongLong();
            take_(rowid, values);
            ++stats->rowsRead;
            *cursor = rowid;
            ++*n;
        }
        return !q.lastError().isValid();
    }

    // Does the first record after this number read whole (or is there none)?
    bool readableAfter(qint64 number) {
        qint64 rowid;
        QVariantList values;
        return readOne(firstSql_, number, &rowid, &values) != Read::Damaged;
    }

    // The smallest number after which reading works again; false when reading
    // never works again up to the end of the number range.
    bool nextReadable(qint64 base, qint64* hi) {
        if (readableAfter(base)) {
            *hi = base;
            return true;
        }
        qint64 failed = base;
        for (qint64 step = 1;; step *= 2) {
            if (base > std::numeric_limits<qint64>::max() - step) return false;
            const qint64 probe = base + step;
            if (readableAfter(probe)) {
                *hi = probe;
                break;
            }
            failed = probe;
            if (step > std::numeric_limits<qint64>::max() / 2) return false;
        }
        while (*hi - failed > 1) {
            const qint64 mid = failed + (*hi - failed) / 2;
            if (readableAfter(mid))
                *hi = mid;
            else
                failed = mid;
        }
        return true;
    }

    // The numbers after base up to last, one by one: records on readable pages
    // are kept, numbers on damaged pages are counted as possibly lost.
    void readStretch(qint64 base, qint64 last, ScanStats* stats) {
        if (last == kNoRow) {
            stats->tailUnknown = true;
            return;
        }
        if (last <= base) return;
        if (last - base > kPointReadLimit) {
            stats->unreadableIds += last - base;
            return;
        }
        qint64 rowid;
        QVariantList values;
        for (qint64 number = base + 1; number <= last; ++number) {
            switch (readOne(pointSql_, number, &rowid, &values)) {
            case Read::Damaged:
                ++stats->unreadableIds;
                break;
            case Read::Row:
                take_(rowid, values);
                ++stats->rowsRead;
                break;
            case Read::NoRow:
                break;
            }
        }
    }

    QSqlDatabase& db_;
    qint64 lastNumber_;
    Take take_;
    QString batchSql_, firstSql_, pointSql_;
    int width_ = 0;
};

// The program's name of one of its tables ("" for any other table).
QString OwnTableName(const QString& table) {
    for (const QString& t : TableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0) return t;
    return {};
}

int IndexOf(const QStringList& list, const QString& name) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

struct CopyContext {
    DamagedReader& in;
    Database& out;
    QHash<QString, qint64> sequences;
};

void Insert(Database& out, const QString& table, const QStringList& cols,
            const QVariantList& values) {
    QStringList names, marks;
    for (const QString& c : cols) {
        names << quoted(c);
        marks << QStringLiteral("?");
    }
    out.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
}

// Whether a stored value could have been written by the program into a field of
// this kind: the right storage type, within the field's range or length; a text
// whose bytes are not text at all (read back with replacement characters) is not.
bool Fits(const FieldDef& f, const QVariant& v) {
    if (v.isNull()) return true;
    const int id = v.typeId();
    const bool integral = id == QMetaType::LongLong || id == QMetaType::Int ||
                          id == QMetaType::ULongLong || id == QMetaType::UInt;
    switch (f.type) {
    case FieldType::Text:
        return id == QMetaType::QString && v.toString().size() <= f.size &&
               !v.toString().contains(QChar::ReplacementCharacter);
    case FieldType::Boolean:
        return integral && (v.toLongLong() == 0 || v.toLongLong() == 1 || v.toLongLong() == -1);
    case FieldType::Integer:
        return integral && v.toLongLong() >= -32768 && v.toLongLong() <= 32767;
    case FieldType::Long:
        return integral && v.toLongLong() >= std::numeric_limits<int32_t>::min() &&
               v.toLongLong() <= std::numeric_limits<int32_t>::max();
    case FieldType::Currency:
        return integral;
    case FieldType::Date: {
        if (id != QMetaType::QString) return false;
        const QString text = v.toString();
        return text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid();
    }
    }
    return false;
}

// Copies one table into the fresh file; returns what could not be read.
TableLoss CopyTable(CopyContext& cx, const DamagedReader::Table& table) {
    const QString own = OwnTableName(table.name);
    const QString target = own.isEmpty() ? table.name : own;
    TableLoss loss{target, 0, true};
    const qint64 total = cx.in.count(table.name);

    QStringList source;
    const bool haveColumns = cx.in.columns(table.name, &source);
    QStringList targetCols = source;
    QVector<FieldDef> defs; // of targetCols
    int autoIndex = -1;
    if (!own.isEmpty()) {
        const FieldList want = TblStruct(own);
        cx.out.createTable(own, want, AutoNumberField(own));
        // Only the fields the table is meant to have are kept.
        QStringList keep, names;
        for (const QString& c : source) {
            const int i = want.indexOf(c);
            if (i < 0) continue;
            keep << c;
            names << want[i].name;
            defs << want[i];
        }
        source = keep;
        targetCols = names;
        autoIndex = IndexOf(targetCols, AutoNumberField(own));
    } else {
        // A table that is not the program's is left out of the rebuilt file.
        return {table.name, 0, true};
    }
    if (!haveColumns || source.isEmpty()) {
        loss.records = total;
        loss.exact = total >= 0;
        return loss;
    }

    qint64 failedInserts = 0;
    const qint64 lastNumber = cx.sequences.value(table.name.toLower(), kNoRow);
    TableScan scan(cx.in.db(), table.name, source, lastNumber,
                   [&](qint64, const QVariantList& values) {
                       // A record without its number is one the clean-up deletes anyway.
                       if (autoIndex >= 0 && values[autoIndex].isNull()) return;
                       // Bytes of another kind of record read as this one (a page
                       // written over another) do not fit the fields: left out.
                       for (int i = 0; i < defs.size(); ++i)
                           if (!Fits(defs[i], values[i])) {
                               ++loss.dropped;
                               return;
                           }
                       try {
                           Insert(cx.out, target, targetCols, values);
                       } catch (const Failure& f) {
                           // A record keeps its number, which others link to; a second
                           // record with the same number is left out.
                           if (f.number() == FailureNo::DuplicateValue)
                               ++loss.dropped;
                           else
                               ++failedInserts;
                       }
                   });
    const ScanStats stats = scan.run();

    if (stats.unreadable) {
        loss.records = total;
        loss.exact = total >= 0;
    } else if (total >= 0) {
        loss.records = qMax<qint64>(0, total - stats.rowsRead) + failedInserts;
    } else if (stats.tailUnknown) {
        loss.records = -1;
        loss.exact = false;
    } else {
        loss.records = stats.unreadableIds + failedInserts;
        loss.exact = stats.unreadableIds == 0;
    }
    return loss;
}

// Employees of a company that was lost, and vehicles of an employee that was
// lost, are left out: nobody could reach them, and they would belong to the next
// record given that number.
void DropOrphans(Database& out, QVector<TableLoss>* losses) {
    if (!out.hasTable(QStringLiteral("Company")) || !out.hasTable(QStringLiteral("Employee")) ||
        !out.hasTable(QStringLiteral("Vehicle")))
        return;
    const struct {
        const char* table;
        const char* condition;
    } orphans[] = {
        {"Employee", "CompanyNumber NOT IN (SELECT CompanyNumber FROM Company)"},
        {"Vehicle", "NOT EXISTS (SELECT 1 FROM Employee e WHERE e.EmployeeNumber = "
                    "Vehicle.EmployeeNumber AND e.CompanyNumber = Vehicle.CompanyNumber)"},
    };
    for (const auto& o : orphans) {
        const qint64 n = out.execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                                         .arg(QLatin1String(o.table), QLatin1String(o.condition)));
        if (n == 0) continue;
        auto it = std::find_if(losses->begin(), losses->end(), [&](const TableLoss& l) {
            return l.table.compare(QLatin1String(o.table), Qt::CaseInsensitive) == 0;
        });
        if (it == losses->end()) {
            losses->append(TableLoss{QLatin1String(o.table), 0, true, n});
        } else {
            it->dropped += n;
        }
    }
}

// New records must never take the number of a record that was lost: a lost
// company's employees would otherwise belong to the next company added.
void KeepNumbersAboveLost(Database& out, const QHash<QString, qint64>& sequences) {
    struct Ref {
        const char* table;
        const char* children[2][2];
    };
    const Ref refs[] = {
        {"Company", {{"Employee", "CompanyNumber"}, {"Vehicle", "CompanyNumber"}}},
        {"Employee", {{"Vehicle", "EmployeeNumber"}, {nullptr, nullptr}}},
        {"Vehicle", {{"Employee", "CurrentVehicleNumber"}, {nullptr, nullptr}}},
    };
    for (const Ref& r : refs) {
        const QString table = QLatin1String(r.table);
        if (!out.hasTable(table)) continue;
        qint64 least = sequences.value(table.toLower(), 0);
        for (const auto& child : r.children) {
            if (!child[0] || !out.hasTable(QLatin1String(child[0]))) continue;
            const QVariant m =
                out.scalar(QStringLiteral("SELECT max(%1) FROM %2")
                               .arg(QLatin1String(child[1]), QLatin1String(child[0])));
            if (!m.isNull()) least = qMax(least, m.toLongLong());
        }
        if (least <= 0) continue;
        if (out.execute(
                QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                {least, table, least}) == 0 &&
            out.scalar(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = ?"),
                       {table})
                    .toLongLong() == 0)
            out.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                        {table, least});
    }
}

} // namespace

void RemoveIfPresent(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Failure(FailureNo::PermissionDenied,
                      QStringLiteral("Cannot remove %1").arg(QDir::toNativeSeparators(path)));
}

FileHealth InspectFile(const QString& path, bool* hasCompany) {
    if (hasCompany) *hasCompany = false;
    DamagedReader in(path);
    QVector<DamagedReader::Table> tables;
    if (!in.isOpen() || !in.tables(&tables)) return FileHealth::SchemaUnreadable;
    for (const auto& t : tables)
        if (hasCompany && t.name.compare(QLatin1String("Company"), Qt::CaseInsensitive) == 0)
            *hasCompany = true;
    QSqlQuery q(in.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) return FileHealth::Damaged;
    return q.value(0).toString() == QLatin1String("ok") ? FileHealth::Sound : FileHealth::Damaged;
}

SalvageResult RebuildDamagedFile(const QString& path) {
    const QFileInfo info(path);
    const QString fresh = FreshWorkPath(path, QStringLiteral("rebuild"));

    SalvageResult result;
    try {
        DamagedReader in(path);
        QVector<DamagedReader::Table> tables;
        if (!in.isOpen() || !in.tables(&tables))
            throw Failure(FailureNo::CannotRepair,
                          QStringLiteral("The list of tables of '%1' cannot be read.")
                              .arg(QDir::toNativeSeparators(path)));
        Database::Create(fresh);
        Database out;
        out.open(fresh, Database::Mode::Exclusive);
        CopyContext cx{in, out, in.sequences()};
        Database::Transaction tx(out);
        for (const auto& t : tables) {
            const TableLoss loss = CopyTable(cx, t);
            if (loss.records != 0 || loss.dropped != 0) result.losses.append(loss);
        }
        DropOrphans(out, &result.losses);
        KeepNumbersAboveLost(out, cx.sequences);
        tx.commit();
        out.close();
    } catch (...) {
        RemoveDatabaseFiles(fresh);
        throw;
    }
    QFile::remove(DbLock::lockPathFor(fresh));
    // Workstations that share the folder must keep the access they had.
    QFile::setPermissions(fresh, QFile::permissions(path));
    SyncFile(fresh);

    try {
        result.backupPath = FreeSiblingPath(
            path, QStringLiteral("-damaged-") +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        CopyFileWhole(path, result.backupPath);
        // A journal left beside the damaged file belongs to it: it goes with the
        // kept copy and must never be played back into the rebuilt file.
        DropCompanions(path, result.backupPath);
        MoveIntoPlace(fresh, path);
    } catch (...) {
        RemoveDatabaseFiles(fresh);
        throw;
    }
    RemoveDatabaseFiles(fresh); // the companions left under the work name
    return result;
}
