#pragma once

#include "database.h"
#include "row.h"

#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>

// An updatable keyset over one table: the keys (row ids) are read when it opens,
// and each record is read afresh from the file when it becomes current, so other
// workstations' changes show. Moves, bookmarks, find-first, add/edit/update/delete.
// A large set reads at first only its count and its first keys (the engine keeps
// the first rows of the order without sorting them all), and the rest of its keys
// when a move, find or change first goes past them.
class RecordSet {
public:
    enum EditMode { EditNone = 0, EditInProgress = 1, EditAdd = 2 };

    // SELECT * FROM table [WHERE where] [ORDER BY orderBy]; params bind the
    // placeholders of where.
    RecordSet(Database& db, QString table, QString where = {}, QVariantList params = {},
              QString orderBy = {});

    Database& database() const { return *db_; }
    const QString& table() const { return table_; }

    bool isBOF() const { return count_ == 0 || pos_ < 0; }
    bool isEOF() const { return count_ == 0 || pos_ >= count_; }
    bool isEmpty() const { return count_ == 0; }
    int RecordCount() const { return count_; }
    // 0-based position of the current record; -1 when there is none.
    int AbsolutePosition() const { return hasCurrent() ? pos_ : -1; }
    void setAbsolutePosition(int position);

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // A bookmark is the record's row id.
    qint64 Bookmark() const;
    void setBookmark(qint64 bookmark);
    qint64 LastModified() const { return lastModified_; }

    // Finds the first record of the set (in its order) that meets the criterion,
    // an SQL condition on the table with ? placeholders bound from params.
    bool FindFirst(const QString& criterion, const QVariantList& params = {});
    bool FindNext(const QString& criterion, const QVariantList& params = {});
    bool NoMatch() const { return noMatch_; }

    // The current record's fields; null for a record deleted by someone else.
    QVariant value(const QString& field) const;
    QVariant operator[](const QString& field) const { return value(field); }
    const Row& row() const { return current_; }
    bool isDeleted() const { return currentDeleted_; }
    void refresh(); // reads the current record again

    void AddNew();
    // Starts an edit of the record as it is stored now; Update refuses (3197) when
    // another user changes it before then.
    void Edit();
    // Starts an edit of the current record as a window loaded it: Update refuses
    // (3197) when the stored record is another one, or stores another value than
    // loaded in any field the edit writes. Fields the edit leaves alone keep what
    // others stored.
    void Edit(const Row& loaded);
    // During AddNew or Edit: sets a field of the edit buffer (throws Failure 3265
    // for a field the table lacks, 3163/6/13 for a value it cannot hold).
    void setValue(const QString& field, const QVariant& value);
    // setValue for every field of the row, in its order.
    void setValues(const Row& values);
    // Writes the edit buffer. A failure leaves the stored record unchanged and the
    // edit in progress.
    void Update();
    void CancelUpdate();
    int EditMode() const { return editMode_; }
    void Delete();

    void Requery();
    std::unique_ptr<RecordSet> Clone() const;

    // Field names of the table, in order.
    const QVector<FieldDef>& fields() const { return fields_; }

private:
    bool hasCurrent() const { return pos_ >= 0 && pos_ < keys_.size() && !onGap_; }
    // Reads the keys that were left for later, the current record keeping its place.
    void readAllKeys();
    // The first record meeting the criterion, from the first record or after the
    // current one.
    bool find(const QString& criterion, const QVariantList& params, bool fromFirst);
    QString selectKeys() const;
    void loadCurrent();
    void requireCurrent() const;
    const FieldDef* field(const QString& name) const;
    QVector<qint64> matching(const QString& criterion, const QVariantList& params) const;

    Database* db_;
    QString table_, where_, orderBy_;
    QVariantList params_;
    QVector<FieldDef> fields_;
    QString autoField_;

    // The keys in order: all of them, or only the first ones until readAllKeys.
    QVector<qint64> keys_;
    bool allKeys_ = true;
    int count_ = 0; // the number of records, whether or not all keys are read
    int pos_ = -1;
    bool onGap_ = false; // the current record was deleted; moves go from its place
    Row current_;
    bool currentDeleted_ = false;
    bool noMatch_ = false;
    qint64 lastModified_ = 0;

    int editMode_ = EditNone;
    Row buffer_;
    Row original_;
    bool fromLoaded_ = false; // original_ is what a window loaded
    QVector<QString> dirty_;
};
