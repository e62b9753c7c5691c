#include "record_lookup.h"

#include "conversions.h"
#include "database.h"
#include "open_database.h"
#include "record_set.h"

#include <QHash>

bool FindCompany(RecordSet& companies, int companyNumber) {
    return companies.FindFirst(QStringLiteral("CompanyNumber = ?"), {companyNumber});
}

bool FindEmployee(RecordSet& employees, int employeeNumber) {
    return employees.FindFirst(QStringLiteral("EmployeeNumber = ?"), {employeeNumber});
}

bool FindEmployeeByName(RecordSet& employees, const QString& name) {
    return employees.FindFirst(QStringLiteral("Name = ? COLLATE KRNAME"), {name});
}

bool FindVehicle(RecordSet& vehicles, qint64 vehicleNumber) {
    return vehicles.FindFirst(QStringLiteral("VehicleNumber = ?"), {vehicleNumber});
}

QVector<CompanyEntry> CompanyTree(Database& db) {
    QVector<CompanyEntry> companies;
    QHash<int, qsizetype> at;
    for (const Row& c :
         db.select(QStringLiteral("SELECT Name1, CompanyNumber FROM Company ORDER BY ") +
                   NameOrder(QStringLiteral("Name1")))) {
        CompanyEntry entry;
        entry.number = CLngX(c.value(QStringLiteral("CompanyNumber")));
        entry.name = CStrX(c.value(QStringLiteral("Name1")));
        at.insert(entry.number, companies.size());
        companies.append(entry);
    }
    // One pass over every employee, in name order within each company.
    for (const Row& e : db.select(
             QStringLiteral("SELECT CompanyNumber, EmployeeNumber, Name FROM Employee ORDER BY ") +
             NameOrder(QStringLiteral("Name")))) {
        const auto found = at.constFind(CLngX(e.value(QStringLiteral("CompanyNumber"))));
        if (found == at.constEnd()) continue;
        companies[found.value()].employees.append({CLngX(e.value(QStringLiteral("EmployeeNumber"))),
                                                   CStrX(e.value(QStringLiteral("Name")))});
    }
    return companies;
}

void FillMissingLanguages(Database& db, const QString& letter) {
    db.execute(
        QStringLiteral("UPDATE Company SET Language = ? WHERE Language IS NULL OR Language = ''"),
        {letter});
    db.execute(
        QStringLiteral("UPDATE Employee SET Language = ? WHERE Language IS NULL OR Language = ''"),
        {letter});
}
