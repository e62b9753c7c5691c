/*
 * Copies every program table, plus UserFigure, from a source database into a target, then checks
 * the copy before it is committed. The source can be a file or a server year's schema, and so can
 * the target. CopyDatabase checks the source and opens it Shared. It opens the target Exclusive: a
 * server in place, or a fresh work file set up by TblSetupAll. Inside the write transaction,
 * ReplaceRecords empties the target's tables and CopyTables streams the rows over under a progress
 * window. Each table's record count and order-free SHA-256 checksum must then match. Only after
 * both commits and both closes is a file target's work file synced and moved over the destination,
 * with any earlier file first copied to a timestamped sibling.
 */
#include "database_copy.h"

#include "currency.h"
#include "database.h"
#include "failure.h"
#include "progress.h"
#include "prompts.h"
#include "table_defs.h"
#include "table_setup.h"
#include "work_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The tables that are copied, cleared and checked: the program's table names with UserFigure
// appended. Every loop in this file walks this list in the same order.
QStringList CopiedTables() {
    return TableNames() << QStringLiteral("UserFigure");
}

// A value in one form on both engines: money in ten-thousandths, dates in ISO,
// Yes/No as 0/1, numbers and texts as they are; null apart from every text.
QByteArray Canonical(const QVariant& v) {
    // An invalid or null variant becomes the two characters \N, so a null and an empty text hash
    // differently.
    if (!v.isValid() || v.isNull()) return QByteArrayLiteral("\\N");
    // Currency is a custom type, so it is tested by meta type before the switch on typeId. Its raw
    // integer is hashed, so the text form of money plays no part.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return QByteArray::number(v.value<Currency>().raw());
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    case QMetaType::QDate:
        // A QDate becomes ISO text such as 2024-03-01.
        return v.toDate().toString(Qt::ISODate).toUtf8();
    default:
        // Everything else, numbers included, goes through toString. The two engines' drivers must
        // give the same text for these values, or the checksums differ.
        return v.toString().toUtf8();
    }
}

// Each record's values hashed on their own, the hashes sorted: the same sum on
// both sides whatever order either engine reads the records in.
CopyTableCheck Check(Database& db, const QString& table) {
    CopyTableCheck c;
    c.table = table;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A table missing on this side reports zero records and the hash of no input. A table missing
    // on the other side gets the same pair.
    if (!db.hasTable(table)) {
        c.checksum = QString::fromLatin1(hash.result().toHex());
        return c;
    }
    QStringList cols;
    // Columns come from this database's own field list, so the checksum covers the fields this
    // side stores, in that order.
    for (const FieldDef& f : db.tableFields(table))
        cols << f.name;
    const QVector<Row> rows =
        db.select(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), table));
    QVector<QByteArray> sums;
    sums.reserve(rows.size());
    for (const Row& r : rows) {
        QCryptographicHash row(QCryptographicHash::Sha256);
        for (int i = 0; i < r.count(); ++i) {
            row.addData(Canonical(r.at(i)));
            // A separator byte after each value keeps neighbouring values from running together:
            // values "ab","c" and "a","bc" hash differently.
            row.addData(QByteArrayView("\x1f", 1));
        }
        sums << row.result();
    }
    // Sorting the per-record digests makes the table's hash independent of read order. The same
    // records in any order give the same checksum, and a duplicated record still counts twice.
    std::sort(sums.begin(), sums.end());
    for (const QByteArray& sum : sums)
        hash.addData(sum);
    c.records = rows.size();
    c.checksum = QString::fromLatin1(hash.result().toHex());
    return c;
}

// A server address is parsed and opened on the given year's schema. Any other text is opened as a
// file path, and year goes unused. An address that does not parse throws Failure 3051 with the
// parser's message.
void Open(Database& db, const QString& where, int year, Database::Mode mode) {
    if (IsServerAddress(where)) {
        QString error;
        const ServerTarget t = ServerTarget::Parse(where, &error);
        if (!t.valid) throw Failure(3051, error);
        db.openServer(t, year, mode);
    } else {
        db.open(where, mode);
    }
}

// Returns true at the first copied table that exists in db and has at least one row. Tables that
// db lacks are skipped instead of counted.
bool HasRecords(Database& db) {
    for (const QString& t : CopiedTables())
        if (db.hasTable(t) &&
            db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toLongLong() > 0)
            return true;
    return false;
}

// The progress window counts the records copied; Cancel ends the copy with
// OperationCancelled, in the caller's transaction.
void CopyTables(Database& from, Database& to) {
    // A first pass counts the source rows, so the progress window has its total before any row
    // moves.
    qint64 total = 0, done = 0;
    for (const QString& table : CopiedTables())
        if (from.hasTable(table))
            total += from.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    Progress progress(Tr(QStringLiteral("Copying the records..."),
                         QStringLiteral("Copie des enregistrements...")),
                      total);
    for (const QString& table : CopiedTables()) {
        if (!from.hasTable(table)) continue;
        // A table the target lacks is created from the program's definition and its autonumber
        // field.
        if (!to.hasTable(table)) to.createTable(table, TblStruct(table), AutoNumberField(table));
        QStringList have;
        // Field names are compared case-insensitively. Only target fields that the source also has
        // are listed, so a field held on one side alone is not copied.
        for (const FieldDef& f : from.tableFields(table))
            have << f.name.toLower();
        QStringList cols, marks;
        for (const FieldDef& f : to.tableFields(table))
            if (have.contains(f.name.toLower())) cols << f.name, marks << QStringLiteral("?");
        // A table with no field in common is skipped, so no INSERT with an empty column list is
        // built.
        if (cols.isEmpty()) continue;
        const QString list = cols.join(QStringLiteral(", "));
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, list, marks.join(QStringLiteral(", ")));
        // The SELECT and the INSERT use the same column list, so each row's values line up with
        // the placeholders by position.
        for (const Row& r : from.select(QStringLiteral("SELECT %1 FROM %2").arg(list, table))) {
            // Progress is given the count of rows done before this one, then advances by one; it
            // is checked before the row is written.
            progress.check(done++);
            QVariantList values;
            values.reserve(r.count());
            for (int i = 0; i < r.count(); ++i)
                values << r.at(i);
            to.execute(insert, values);
        }
    }
}

} // namespace

// Deletes every row of the copied tables that exist in to, then copies. Both steps run in whatever
// transaction the caller holds.
void ReplaceRecords(Database& from, Database& to) {
    for (const QString& t : CopiedTables())
        if (to.hasTable(t)) to.execute(QStringLiteral("DELETE FROM %1").arg(t));
    CopyTables(from, to);
}

bool IsServerAddress(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://")) ||
           t.startsWith(QLatin1String("postgres://")) || t.startsWith(QLatin1String("service=")) ||
           t.contains(QLatin1String("dbname=")) || t.contains(QLatin1String("host="));
}

CopyOutcome CopyDatabase(const QString& from, const QString& to, int year, bool replace) {
    CopyOutcome out;
    // Stays empty for a server target. For a file target it names the work file, which the end of
    // the function removes if the copy did not finish.
    QString work; // a file target's work file
    try {
        // A file source must already exist as a regular file. A missing one fails with 3024 before
        // anything is opened.
        if (!IsServerAddress(from) && !QFileInfo(from).isFile())
            throw Failure(
                3024,
                QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(from)));
        if (IsServerAddress(from)) {
            // A server source must hold a schema for the requested year. The address is parsed
            // again for the message instead of being kept from here.
            const QVector<int> years = Database::ServerYears(ServerTarget::Parse(from));
            if (!years.contains(year))
                throw Failure(3024, QStringLiteral("The server %1 holds no %2.")
                                        .arg(ServerTarget::Parse(from).display())
                                        .arg(year));
        }
        Database source;
        Open(source, from, year, Database::Mode::Shared);

        Database target;
        const bool toServer = IsServerAddress(to);
        if (toServer) {
            // A server target is written in place after TblSetupAll. Records already there are
            // refused unless replace is set; with replace, ReplaceRecords deletes them inside the
            // write transaction.
            Open(target, to, year, Database::Mode::Exclusive);
            TblSetupAll(target);
            if (HasRecords(target) && !replace)
                throw Failure(FailureNo::DuplicateValue,
                              QStringLiteral("%1 already holds records; add --replace to replace "
                                             "them.")
                                  .arg(target.path()));
        } else {
            // An existing file target is only opened to look for records. An existing file that
            // holds no records is replaced even without replace.
            if (QFileInfo::exists(to) && !replace) {
                Database existing;
                existing.open(to, Database::Mode::Shared);
                if (HasRecords(existing))
                    throw Failure(FailureNo::DuplicateValue,
                                  QStringLiteral("'%1' already holds records; add --replace to "
                                                 "replace it (it is kept beside the new one).")
                                      .arg(QDir::toNativeSeparators(to)));
            }
            // The copy is built in a fresh work file, so the destination is not touched until the
            // copy has been checked, committed and synced.
            work = FreshWorkPath(to, QStringLiteral("copy"));
            Database::Create(work);
            target.open(work, Database::Mode::Exclusive);
            TblSetupAll(target);
        }

        {
            // The source read as it stands at one moment, the target written whole.
            Database::Transaction read(source);
            // The write transaction is committed before the read one. A throw anywhere in this
            // block skips both commits.
            Database::Transaction write(target);
            ReplaceRecords(source, target);
            // Compared before the copy is committed: a copy that differs is never kept.
            for (const QString& t : CopiedTables()) {
                // Tables the source lacks are neither checked nor listed in out.tables.
                if (!source.hasTable(t)) continue;
                const CopyTableCheck a = Check(source, t), b = Check(target, t);
                // Both the count and the checksum must agree. The message shows the two counts,
                // which can be equal when only values differ.
                if (a.records != b.records || a.checksum != b.checksum)
                    throw Failure(FailureNo::Generic,
                                  QStringLiteral("The copy of %1 does not match its source (%2 "
                                                 "records, %3 copied). Nothing was changed.")
                                      .arg(t)
                                      .arg(a.records)
                                      .arg(b.records));
                // The source's check is the one reported, since at this point it equals the
                // target's.
                out.tables << a;
            }
            write.commit();
            read.commit();
        }
        // Both connections are closed before the work file is synced and moved.
        source.close();
        target.close();
        if (!toServer) {
            SyncFile(work);
            if (QFileInfo::exists(to)) {
                // The backup's name is built from the destination with "-backup-" and the local
                // time as yyyyMMdd-HHmmss. The earlier file is copied there whole before anything
                // replaces it.
                out.backup = FreeSiblingPath(to, QStringLiteral("-backup-") +
                                                     QDateTime::currentDateTime().toString(
                                                         QStringLiteral("yyyyMMdd-HHmmss")));
                CopyFileWhole(to, out.backup);
            }
            // The destination's companion files are dropped before the work file is moved onto it.
            // Whatever remains under the work path is removed afterwards.
            DropCompanions(to);
            MoveIntoPlace(work, to);
            RemoveDatabaseFiles(work);
        }
        out.done = true;
    } catch (const Failure& f) {
        // A Failure does not propagate: its description becomes the outcome's message. Other
        // standard exceptions give their what() text in the same way.
        out.message = f.description();
    } catch (const std::exception& e) {
        out.message = QString::fromUtf8(e.what());
    }
    // A copy that did not finish removes its work file. A server target has no work file, so
    // nothing is removed for it.
    if (!out.done && !work.isEmpty()) RemoveDatabaseFiles(work);
    return out;
}
