#include "company_records.h"

#include "conversions.h"
#include "database.h"
#include "record_set.h"

namespace {
bool Flag(const QVariant& v) {
    return CIntX(v) != 0;
}
} // namespace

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
        companies.Edit(loaded);
        for (int i = 0; i < values.count(); ++i)
            companies.setValue(values.name(i), values.at(i));
        companies.Update();
    } catch (...) {
        if (companies.EditMode() != RecordSet::EditNone) companies.CancelUpdate();
        throw;
    }
    tx.commit();
}

void DeleteCompany(RecordSet& companies) {
    Database& db = companies.database();
    const int company = CLngX(companies.value(QStringLiteral("CompanyNumber")));
    Database::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM Vehicle WHERE CompanyNumber = ?"), {company});
    db.execute(QStringLiteral("DELETE FROM Employee WHERE CompanyNumber = ?"), {company});
    companies.Delete();
    tx.commit();
}
