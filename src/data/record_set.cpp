/*
 * Gives one table a cursor over the rowids of the records that meet a fixed where clause, in a
 * fixed order, and loads only the record at the current position. Requery counts the records and
 * reads their keys, all of them or only the first ones. readAllKeys fills in the rest of the keys
 * on demand and keeps the position. The Move, bookmark and Find methods shift pos_ and reload the
 * current row. Edits go through AddNew or Edit, then setValue into a buffer, then Update or
 * CancelUpdate; Update checks the stored row against what the edit began from before writing.
 * Delete leaves the set on a gap that the next MoveNext or FindNext steps off from.
 */
#include "record_set.h"

#include "currency.h"
#include "failure.h"

#include <QSet>

namespace {
// Wraps an identifier in double quotes and doubles any quote inside it, so the name a"b becomes
// "a""b".
QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A set of up to this many records reads all its keys when it opens; a larger one
// reads its first kFirstKeys and its count, and the rest when they are needed.
constexpr int kKeysAtOnce = 2000;
constexpr int kFirstKeys = 100;

Failure noCurrentRecord() {
    return Failure(FailureNo::NoCurrentRecord, QStringLiteral("No current record."));
}

// Compares field values for Update's change check: two nulls match, a null never matches a value,
// and two Currency values are compared as Currency rather than by QVariant's own equality.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.metaType() == QMetaType::fromType<Currency>() &&
        b.metaType() == QMetaType::fromType<Currency>())
        return a.value<Currency>() == b.value<Currency>();
    return a == b;
}
} // namespace

// Resolves the table's stored name first and fails with NoSuchTable when there is none. The field
// list and the automatic number field are read once here and serve every later lookup; Requery
// then positions the set on its first record.
RecordSet::RecordSet(Database& db, QString table, QString where, QVariantList params,
                     QString orderBy)
    : db_(&db), where_(std::move(where)), orderBy_(std::move(orderBy)), params_(std::move(params)) {
    table_ = db.storedTableName(table);
    if (table_.isEmpty())
        throw Failure(FailureNo::NoSuchTable,
                      QStringLiteral("The input table or query '%1' cannot be found.").arg(table));
    fields_ = db.tableFields(table_);
    autoField_ = AutoNumberField(table_);
    Requery();
}

// Builds the key query shared by Requery and readAllKeys, with the where_ placeholders bound from
// params_. rowid is always the last sort key, so records equal in orderBy_ keep one stable order:
// order "Name" gives ORDER BY Name, rowid.
QString RecordSet::selectKeys() const {
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(table_));
    if (!where_.isEmpty()) sql += QStringLiteral(" WHERE ") + where_;
    return sql + QStringLiteral(" ORDER BY ") +
           (orderBy_.isEmpty() ? QStringLiteral("rowid") : orderBy_ + QStringLiteral(", rowid"));
}

// Counts the records first. With 2000 or fewer, every key is read; with more, only the first 100
// are read, using LIMIT. Rereading drops any edit in progress and any gap left by Delete.
void RecordSet::Requery() {
    QString count = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table_));
    if (!where_.isEmpty()) count += QStringLiteral(" WHERE ") + where_;
    const int records = db_->scalar(count, params_).toInt();
    QString sql = selectKeys();
    allKeys_ = records <= kKeysAtOnce;
    if (!allKeys_) sql += QStringLiteral(" LIMIT %1").arg(kFirstKeys);
    keys_.clear();
    for (const Row& r : db_->select(sql, params_))
        keys_.append(r.at(0).toLongLong());
    // Other workstations may have added or removed records between the two statements.
    if (keys_.size() < kFirstKeys) allKeys_ = true;
    // A count of 2500 with 100 keys read gives count_ 2500. Once fewer than 100 keys came back,
    // every key is in hand and count_ is their number, whatever the count said.
    count_ = allKeys_ ? int(keys_.size()) : qMax(records, int(keys_.size()));
    editMode_ = EditNone;
    onGap_ = false;
    // An empty set starts with pos_ at -1, so there is no current record.
    pos_ = keys_.isEmpty() ? -1 : 0;
    loadCurrent();
}

// The clone copies the keys, position and current row but has no edit in progress and an empty
// buffer.
std::unique_ptr<RecordSet> RecordSet::Clone() const {
    auto copy = std::unique_ptr<RecordSet>(new RecordSet(*this));
    copy->editMode_ = EditNone;
    copy->buffer_.clear();
    copy->dirty_.clear();
    return copy;
}

// Replaces the partial key list with the full one and moves pos_ to the same key's place in the
// full list.
void RecordSet::readAllKeys() {
    if (allKeys_) return;
    QVector<qint64> keys;
    keys.reserve(count_);
    for (const Row& r : db_->select(selectKeys(), params_))
        keys.append(r.at(0).toLongLong());
    if (hasCurrent()) {
        int at = int(keys.indexOf(keys_[pos_]));
        if (at < 0) {
            // Deleted by another workstation since the set opened: it keeps its
            // place after the nearest record before it that is still there, as
            // had all the keys been read then.
            at = 0;
            // Old keys [7,9,12] with pos_ 2 (key 12), where 12 has since been deleted, and full
            // keys [7,9,15]: key 9 is found at 1, so 12 is put back at 2, giving [7,9,12,15] with
            // pos_ 2.
            for (int i = pos_ - 1; i >= 0; --i)
                if (const qsizetype before = keys.indexOf(keys_[i]); before >= 0) {
                    at = int(before) + 1;
                    break;
                }
            // The vanished key is put back so that it stays current; loadCurrent then finds it
            // deleted.
            keys.insert(at, keys_[pos_]);
        }
        pos_ = at;
    }
    keys_ = std::move(keys);
    allKeys_ = true;
    count_ = int(keys_.size());
}

// Reads only the row at pos_, by its rowid. When that row is gone, every field is set to null and
// currentDeleted_ is set, so Edit refuses the record with 3167.
void RecordSet::loadCurrent() {
    current_.clear();
    currentDeleted_ = false;
    if (!hasCurrent()) return;
    const QVector<Row> rows = db_->select(
        QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(table_)), {keys_[pos_]});
    if (rows.isEmpty()) {
        // Deleted by another workstation since the keys were read.
        currentDeleted_ = true;
        for (const FieldDef& f : fields_)
            current_.set(f.name, QVariant());
        return;
    }
    current_ = rows.first();
}

void RecordSet::requireCurrent() const {
    if (!hasCurrent()) throw noCurrentRecord();
}

// Field names match without regard to case. An unknown name gives null, which value and setValue
// turn into ItemNotFound.
const FieldDef* RecordSet::field(const QString& name) const {
    for (const FieldDef& f : fields_)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// A position past the keys read so far makes every key be read first. A position still out of
// range throws NoCurrentRecord.
void RecordSet::setAbsolutePosition(int position) {
    if (position >= keys_.size()) readAllKeys();
    if (position < 0 || position >= keys_.size()) throw noCurrentRecord();
    pos_ = position;
    onGap_ = false;
    loadCurrent();
}

// No further keys are needed here, because the first ones are always read.
void RecordSet::MoveFirst() {
    if (keys_.isEmpty()) throw noCurrentRecord();
    pos_ = 0;
    onGap_ = false;
    loadCurrent();
}

// The last key is known only once every key is read.
void RecordSet::MoveLast() {
    readAllKeys();
    if (keys_.isEmpty()) throw noCurrentRecord();
    pos_ = static_cast<int>(keys_.size()) - 1;
    onGap_ = false;
    loadCurrent();
}

// At the end, a move is refused unless the set stands on a gap left by Delete.
void RecordSet::MoveNext() {
    if (isEOF() && !onGap_) throw noCurrentRecord();
    // Reaching the end of the keys read so far reads the rest before stepping on.
    if (pos_ + 1 >= keys_.size()) readAllKeys();
    if (onGap_)
        onGap_ = false; // the record after the deleted one already stands at pos_
    else
        ++pos_;
    // Keeps pos_ no further than one past the last key.
    if (pos_ > keys_.size()) pos_ = static_cast<int>(keys_.size());
    loadCurrent();
}

// After Delete, pos_ is on the record that followed the deleted one, so the record before it is
// still at pos_ - 1 and stepping back works the same with or without a gap. pos_ stops at -1.
void RecordSet::MovePrevious() {
    if (isBOF() && !onGap_) throw noCurrentRecord();
    onGap_ = false;
    --pos_;
    if (pos_ < -1) pos_ = -1;
    loadCurrent();
}

// The bookmark is the record's rowid, so it still finds the record after Requery or in a clone, as
// long as the record exists.
qint64 RecordSet::Bookmark() const {
    requireCurrent();
    return keys_[pos_];
}

// Searches the keys read so far first, and reads the rest only when the rowid is not among them. A
// rowid outside the set fails with 3159.
void RecordSet::setBookmark(qint64 bookmark) {
    int i = static_cast<int>(keys_.indexOf(bookmark));
    if (i < 0 && !allKeys_) {
        readAllKeys();
        i = static_cast<int>(keys_.indexOf(bookmark));
    }
    if (i < 0) throw Failure(3159, QStringLiteral("Not a valid bookmark."));
    pos_ = i;
    onGap_ = false;
    loadCurrent();
}

// The criterion's parameters come before params_, matching the order of the placeholders in the
// built SQL: criterion "CompanyNumber = ?" with {5} over where_ "EmployeeNumber = ?" binds 5, then
// the employee.
QVector<qint64> RecordSet::matching(const QString& criterion, const QVariantList& params) const {
    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE (%2)").arg(quoted(table_), criterion);
    QVariantList all = params;
    if (!where_.isEmpty()) {
        sql += QStringLiteral(" AND (") + where_ + QLatin1Char(')');
        all = params + params_;
    }
    QVector<qint64> out;
    for (const Row& r : db_->select(sql, all))
        out.append(r.at(0).toLongLong());
    return out;
}

bool RecordSet::FindFirst(const QString& criterion, const QVariantList& params) {
    return find(criterion, params, true);
}

bool RecordSet::FindNext(const QString& criterion, const QVariantList& params) {
    return find(criterion, params, false);
}

// The SQL returns matches in no set order, so the set's own keys are walked in order: from the
// start for FindFirst, from pos_ on a gap, otherwise from the next record. The first hit in the
// set's order wins.
bool RecordSet::find(const QString& criterion, const QVariantList& params, bool fromFirst) {
    const QVector<qint64> hits = matching(criterion, params);
    const QSet<qint64> set(hits.begin(), hits.end());
    // The first keys read come first in the order: the rest is read only when
    // none of them meets the criterion.
    if (!set.isEmpty()) {
        for (;;) {
            for (int i = fromFirst ? 0 : onGap_ ? pos_ : pos_ + 1; i < keys_.size(); ++i)
                if (set.contains(keys_[i])) {
                    noMatch_ = false;
                    pos_ = i;
                    onGap_ = false;
                    loadCurrent();
                    return true;
                }
            if (allKeys_) break;
            readAllKeys();
        }
    }
    // A failed search leaves the position where it was; noMatch_ records the outcome.
    noMatch_ = true;
    return false;
}

// During AddNew or Edit, a field held in the buffer is returned from it; for Edit the buffer
// starts as the whole reread row. An unknown name fails before a missing record does.
QVariant RecordSet::value(const QString& name) const {
    if (editMode_ != EditNone && buffer_.contains(name)) return buffer_.value(name);
    if (!field(name))
        throw Failure(FailureNo::ItemNotFound,
                      QStringLiteral("Item not found in this collection (%1).").arg(name));
    if (!hasCurrent()) throw noCurrentRecord();
    return current_.value(name);
}

void RecordSet::refresh() {
    loadCurrent();
}

// Starts an empty buffer. Only fields set afterwards are inserted, and the rest take their column
// defaults. There is no original, since an added record has nothing stored to compare.
void RecordSet::AddNew() {
    editMode_ = EditAdd;
    buffer_.clear();
    dirty_.clear();
    original_.clear();
    fromLoaded_ = false;
}

// Rereads the current row so that the buffer and the original hold the stored values as of now.
void RecordSet::Edit() {
    requireCurrent();
    if (currentDeleted_) throw Failure(3167, QStringLiteral("Record is deleted."));
    editMode_ = EditInProgress;
    loadCurrent();
    buffer_ = current_;
    original_ = current_;
    fromLoaded_ = false;
    dirty_.clear();
}

// With a row the caller loaded earlier, Update compares only the dirty fields and the automatic
// number against that row, instead of every field read at Edit.
void RecordSet::Edit(const Row& loaded) {
    Edit();
    original_ = loaded;
    fromLoaded_ = true;
}

void RecordSet::setValues(const Row& values) {
    for (int i = 0; i < values.count(); ++i)
        setValue(values.name(i), values.at(i));
}

// Refused outside AddNew or Edit (3020), for an unknown field, and for the automatic number field
// while editing; an added record may set that field.
void RecordSet::setValue(const QString& name, const QVariant& v) {
    if (editMode_ == EditNone)
        throw Failure(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const FieldDef* f = field(name);
    if (!f)
        throw Failure(FailureNo::ItemNotFound,
                      QStringLiteral("Item not found in this collection (%1).").arg(name));
    if (!autoField_.isEmpty() && f->name.compare(autoField_, Qt::CaseInsensitive) == 0 &&
        editMode_ == EditInProgress)
        throw Failure(FailureNo::NotUpdatable,
                      QStringLiteral("Cannot update '%1'; field not updatable.").arg(f->name));
    // Converting now refuses a value the field cannot hold, as the assignment is made.
    const QVariant stored = Database::toStored(f->type, f->size, v);
    // The value goes to its stored form and back, so the buffer holds what the database will hold.
    buffer_.set(f->name, Database::fromStored(f->type, stored));
    // dirty_ keeps each field once, in the order first set; that is the column order of the INSERT
    // or UPDATE.
    if (!dirty_.contains(f->name)) dirty_.append(f->name);
}

void RecordSet::Update() {
    if (editMode_ == EditNone)
        throw Failure(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    // An added record's key goes after all the others'.
    if (editMode_ == EditAdd) readAllKeys();
    Database::Transaction tx(*db_);
    QVariantList params;
    if (editMode_ == EditAdd) {
        QStringList cols, marks;
        for (const QString& name : dirty_) {
            cols << quoted(name);
            marks << QStringLiteral("?");
            params << buffer_.value(name);
        }
        const QString sql =
            cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table_))
                           : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(quoted(table_), cols.join(QStringLiteral(", ")),
                                      marks.join(QStringLiteral(", ")));
        db_->execute(sql, params);
        // The new rowid is appended, so an added record is last in the set, whatever orderBy_
        // says, until Requery. The position does not move to it.
        const qint64 id = db_->lastInsertId();
        tx.commit();
        keys_.append(id);
        count_ = int(keys_.size());
        lastModified_ = id;
    } else {
        const qint64 key = keys_[pos_];
        // On a server the record is held until the transaction ends, so that two
        // workstations cannot both find it unchanged and both write (a file's
        // engine lets one writer at a time in anyway).
        const QVector<Row> now = db_->select(
            QStringLiteral("SELECT * FROM %1 WHERE rowid = ?%2")
                .arg(quoted(table_), db_->isServer() ? QStringLiteral(" FOR UPDATE") : QString()),
            {key});
        if (now.isEmpty()) throw Failure(3167, QStringLiteral("Record is deleted."));
        const Row& stored = now.first();
        bool changed = false;
        // From a loaded row, a change to the automatic number or to any dirty field refuses the
        // save. Otherwise every field read at Edit must still match what is stored.
        if (fromLoaded_) {
            changed = !autoField_.isEmpty() && original_.contains(autoField_) &&
                      !sameValue(original_.value(autoField_), stored.value(autoField_));
            for (const QString& name : dirty_)
                if (original_.contains(name) &&
                    !sameValue(original_.value(name), stored.value(name)))
                    changed = true;
        } else {
            for (int i = 0; i < original_.count(); ++i)
                if (!sameValue(original_.at(i), stored.value(original_.name(i)))) changed = true;
        }
        // The throw comes before the edit is cleared, so the buffer and edit mode survive for a
        // retry or CancelUpdate.
        if (changed)
            throw Failure(FailureNo::RecordChanged,
                          QStringLiteral("The data has been changed: another user edited this "
                                         "record and saved the changes before you attempted "
                                         "to save your changes."));
        // With no field set, only the check is made and nothing is written.
        if (!dirty_.isEmpty()) {
            QStringList sets;
            for (const QString& name : dirty_) {
                sets << quoted(name) + QStringLiteral(" = ?");
                params << buffer_.value(name);
            }
            params << key;
            db_->execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                             .arg(quoted(table_), sets.join(QStringLiteral(", "))),
                         params);
        }
        tx.commit();
        lastModified_ = key;
    }
    // Clears the edit and rereads the current row; after AddNew that is the record the set stood
    // on before.
    editMode_ = EditNone;
    buffer_.clear();
    dirty_.clear();
    original_.clear();
    loadCurrent();
}

// Drops the buffer without touching the database or the position.
void RecordSet::CancelUpdate() {
    editMode_ = EditNone;
    buffer_.clear();
    dirty_.clear();
    original_.clear();
}

// Every key is read first so the list stays whole once the deleted key is removed. pos_ then
// points at the record that followed, and onGap_ keeps MoveNext and FindNext from skipping that
// record.
void RecordSet::Delete() {
    requireCurrent();
    readAllKeys();
    db_->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table_)),
                 {keys_[pos_]});
    keys_.removeAt(pos_);
    count_ = int(keys_.size());
    onGap_ = true;
    current_.clear();
    currentDeleted_ = true;
}
