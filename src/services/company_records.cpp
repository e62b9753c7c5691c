/*
 * Maintains company rows through a RecordSet or the Database: adding, saving with updates that
 * spread to employees and vehicles, deleting with dependents, inserting from a field list, and
 * listing company numbers. SaveCompany, DeleteCompany and InsertCompany open a
 * Database::Transaction and commit it only after every step has returned. Values read from rows go
 * through the CIntX, CLngX, CCurX and CStrX conversions.
 */
#include "company_records.h"

#include "conversions.h"
#include "database.h"
#include "record_set.h"

namespace {
// Any nonzero integer reads as set.
bool Flag(const QVariant& v) {
    return CIntX(v) != 0;
}
} // namespace

// If setting the language or Update throws, the pending new record is cancelled before the
// exception goes on. Afterwards the bookmark moves to the last modified record, making the new
// company current.
void AddCompany(RecordSet& companies, bool french) {
    companies.AddNew();
    try {
        companies.setValue(QStringLiteral("Language"),
                           french ? QStringLiteral("F") : QStringLiteral("E"));
        companies.Update();
    } catch (...) {
        companies.CancelUpdate();
        throw;
    }
    companies.setBookmark(companies.LastModified());
}

bool HasSalespersons(Database& db, int companyNumber) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM Employee WHERE CompanyNumber = ? AND "
                                    "Salesperson <> 0"),
                     {companyNumber})
               .toInt() > 0;
}

// Both conditions compare the stored record with the new values before anything is written.
// Dealership counts as stopping only when values holds the field and it is now clear. The average
// counts as changed only when an average was stored before and it differs, so setting it for the
// first time updates no vehicles.
void SaveCompany(RecordSet& companies, const Row& loaded, const Row& values) {
    Database& db = companies.database();
    const int company = CLngX(companies.value(QStringLiteral("CompanyNumber")));
    const bool stopSelling = Flag(companies.value(QStringLiteral("Dealership"))) &&
                             values.contains(QStringLiteral("Dealership")) &&
                             !Flag(values.value(QStringLiteral("Dealership")));
    const QVariant storedAverage = companies.value(QStringLiteral("AveCostCurr"));
    const bool newAverage =
        values.contains(QStringLiteral("AveCostCurr")) && !storedAverage.isNull() &&
        CCurX(storedAverage) != CCurX(values.value(QStringLiteral("AveCostCurr")));

    // An exception from any step below leaves before commit.
    Database::Transaction tx(db);
    try {
        if (stopSelling)
            db.execute(QStringLiteral("UPDATE Employee SET Salesperson = 0 WHERE CompanyNumber = ? "
                                      "AND Salesperson <> 0"),
                       {company});
        // A salesperson's vehicles always carry the company's average cost.
        if (newAverage)
            db.execute(
                QStringLiteral("UPDATE Vehicle SET Cost = ? WHERE CompanyNumber = ? AND "
                               "EmployeeNumber IN (SELECT EmployeeNumber FROM Employee WHERE "
                               "CompanyNumber = ? AND Salesperson <> 0)"),
                {QVariant::fromValue(CCurX(values.value(QStringLiteral("AveCostCurr")))), company,
                 company});
        // The record itself is written after the cascading updates, all inside the one
        // transaction, so a refused Edit throws before commit.
        companies.Edit(loaded);
        companies.setValues(values);
        companies.Update();
    } catch (...) {
        // CancelUpdate runs only when an edit is pending; Edit may throw before entering edit
        // mode.
        if (companies.EditMode() != RecordSet::EditNone) companies.CancelUpdate();
        throw;
    }
    tx.commit();
}

// Dependents go first, vehicles then employees, then the company row. An exception skips commit.
void DeleteCompany(RecordSet& companies) {
    Database& db = companies.database();
    const int company = CLngX(companies.value(QStringLiteral("CompanyNumber")));
    Database::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM Vehicle WHERE CompanyNumber = ?"), {company});
    db.execute(QStringLiteral("DELETE FROM Employee WHERE CompanyNumber = ?"), {company});
    companies.Delete();
    tx.commit();
}

// Column names come from the row's field names and go into the SQL text, while the values are
// bound with one "?" each.
qint64 InsertCompany(Database& db, const Row& values) {
    QStringList names;
    QVariantList params;
    for (int i = 0; i < values.count(); ++i) {
        names << values.name(i);
        params << values.at(i);
    }
    Database::Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO Company (") + names.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES (") +
                   QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                   QLatin1Char(')'),
               params);
    // The new number is read inside the transaction, before commit.
    const qint64 number = db.lastInsertId();
    tx.commit();
    return number;
}

namespace {
// Uses the first column of each row as a company number.
QVector<int> Numbers(const QVector<Row>& rows) {
    QVector<int> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out << CLngX(r.at(0));
    return out;
}
} // namespace

// KRNAME is the same collation CompaniesNamed uses for matching names.
QVector<int> AllCompanyNumbers(Database& db) {
    return Numbers(db.select(
        QStringLiteral("SELECT CompanyNumber FROM Company ORDER BY Name1 COLLATE KRNAME")));
}

QVector<int> CompanyNumbered(Database& db, int companyNumber) {
    return Numbers(
        db.select(QStringLiteral("SELECT CompanyNumber FROM Company WHERE CompanyNumber = ?"),
                  {companyNumber}));
}

QVector<int> CompaniesNamed(Database& db, const QString& name) {
    return Numbers(db.select(
        QStringLiteral("SELECT CompanyNumber FROM Company WHERE Name1 = ? COLLATE KRNAME"),
        {name}));
}

// The correlated count gives 0 for a company with no employees.
QVector<CompanySummary> CompanySummaries(Database& db) {
    QVector<CompanySummary> out;
    for (const Row& r : db.select(QStringLiteral(
             "SELECT CompanyNumber, Name1, Prov, (SELECT count(*) FROM Employee e WHERE "
             "e.CompanyNumber = c.CompanyNumber) AS Employees FROM Company c ORDER BY Name1 "
             "COLLATE KRNAME")))
        out.append({CLngX(r.at(0)), CStrX(r.at(1)), CStrX(r.at(2)), CLngX(r.at(3))});
    return out;
}
