#pragma once

#include "row.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class Database;

// What an import reads from and writes to the company's employees or vehicles.
// The import applies a whole file as one transaction, which its caller holds;
// each call here reads or changes the records it names and nothing else.
class ImportStore {
public:
    // vehicles: the store adds and updates vehicles, else employees.
    ImportStore(Database& db, bool vehicles);

    // The company's record with all its fields; empty when there is none.
    Row company(int companyNumber) const;

    // The company's employees by number, as stored: number, file number, name,
    // province, salesperson (in that order).
    QVector<Row> employees(int companyNumber) const;

    // The key of each of the company's employees or vehicles by number, as
    // stored: the record's number, its key (null where it has none), its
    // employee's number (0 for an employee). keyField: the stored name of the
    // key field, one of the table's own field names.
    QVector<Row> keys(int companyNumber, const QString& keyField) const;

    // Gives each record numbered in numbers the values of the fields (values in
    // the order of fields).
    void update(const QVector<int>& numbers, const QStringList& fields, const QVariantList& values);

    // Adds a record with the values of the fields and returns its number.
    int insert(const QStringList& fields, const QVariantList& values);

    // The vehicle's fields its tax, day and required-field steps read: number,
    // leased, GST rate, cost, GST, PST, dates available and returned,
    // description. Empty when there is no such vehicle.
    Row vehicleForSteps(int vehicleNumber) const;

    // Stores the vehicle's changed fields (values in the order of fields).
    void updateVehicle(int vehicleNumber, const QStringList& fields, const QVariantList& values);

    // Names the vehicle.
    void setVehicleDescription(int vehicleNumber, const QString& description);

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
};
