#pragma once

#include "row.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <utility>

class Database;

// What an import reads from and writes to the company's employees or vehicles.
// The import applies a whole file as one transaction, which its caller holds;
// each call here reads or changes the records it names and nothing else.
//
// Where the engine gives record numbers ahead (a server), added records are
// numbered at once and written many at a time: before anything reads or changes
// the records, and by flush(), which the caller runs before it commits.
class ImportStore {
public:
    // vehicles: the store adds and updates vehicles, else employees.
    ImportStore(Database& db, bool vehicles);

    // The company's record with all its fields; empty when there is none.
    Row company(int companyNumber) const;

    // The company's employees by number, as stored: number, file number, name,
    // province, salesperson (in that order).
    QVector<Row> employees(int companyNumber);

    // The key of each of the company's employees or vehicles by number, as
    // stored: the record's number, its key (null where it has none), its
    // employee's number (0 for an employee). keyField: the stored name of the
    // key field, one of the table's own field names.
    QVector<Row> keys(int companyNumber, const QString& keyField);

    // Gives each record numbered in numbers the values of the fields (values in
    // the order of fields).
    void update(const QVector<int>& numbers, const QStringList& fields, const QVariantList& values);

    // Adds a record with the values of the fields and returns its number.
    int insert(const QStringList& fields, const QVariantList& values);

    // The vehicle's fields its tax, day and required-field steps read: number,
    // leased, GST rate, cost, GST, PST, dates available and returned,
    // description. Empty when there is no such vehicle.
    Row vehicleForSteps(int vehicleNumber);

    // Stores the vehicle's changed fields (values in the order of fields).
    void updateVehicle(int vehicleNumber, const QStringList& fields, const QVariantList& values);

    // Names the vehicle.
    void setVehicleDescription(int vehicleNumber, const QString& description);

    // Writes the added records not written yet. When the database refuses one,
    // refusedNumber() names it (0 when the refusal named none).
    void flush();
    int refusedNumber() const { return refused_; }

private:
    // The text of a statement for a list of fields. Most lines of a file fill the
    // same fields, so the last text is kept and used again while they match.
    struct LastStatement {
        QStringList names;
        QString sql;
    };
    template <typename Build>
    static const QString& statement(LastStatement& last, const QStringList& names, Build&& build);

    Database& db_;
    bool vehicles_;
    QString table_;
    QString numberField_;
    LastStatement insert_, update_;

    // Added records not written yet, by the fields they give (the number last; the
    // lines of a file give a few different sets), and where each one is by number.
    // Numbers given ahead and not used yet.
    struct Pending {
        QStringList fields;
        QVector<QVariantList> rows;
    };
    QVector<Pending> pending_;
    QHash<int, std::pair<qsizetype, qsizetype>> pendingAt_; // number: set, row
    int refused_ = 0;
    void write(const Pending& p);
    QVector<qint64> numbers_;
    qsizetype nextNumber_ = 0;
    bool ahead_ = true; // false once the engine is seen to number records only as added
};
