/*
 * Finds companies, employees and vehicles in record sets by number or by name. It also lists and
 * counts companies and employees straight from the database for navigation. Lists follow the order
 * NameOrder gives, with the number as the tie-breaker. FillMissingLanguages writes a table's
 * Language field only where some value is null or empty.
 */
#include "record_lookup.h"

#include "conversions.h"
#include "database.h"
#include "open_database.h"
#include "prompts.h"
#include "record_set.h"

bool FindCompany(RecordSet& companies, int companyNumber) {
    return companies.FindFirst(QStringLiteral("CompanyNumber = ?"), {companyNumber});
}

bool FindEmployee(RecordSet& employees, int employeeNumber) {
    return employees.FindFirst(QStringLiteral("EmployeeNumber = ?"), {employeeNumber});
}

bool FindEmployeeByName(RecordSet& employees, const QString& name) {
    // Names match through the KRNAME collation, not by byte equality.
    return employees.FindFirst(QStringLiteral("Name = ? COLLATE KRNAME"), {name});
}

bool FindVehicle(RecordSet& vehicles, qint64 vehicleNumber) {
    return vehicles.FindFirst(QStringLiteral("VehicleNumber = ?"), {vehicleNumber});
}

QVector<CompanyEntry> CompanyList(Database& db) {
    QVector<CompanyEntry> companies;
    // The count of each company comes from the index on the employees' company.
    for (const Row& c : db.select(
             QStringLiteral("SELECT CompanyNumber, Name1, (SELECT count(*) FROM Employee WHERE "
                            "Employee.CompanyNumber = Company.CompanyNumber) AS Employees FROM "
                            "Company ORDER BY ") +
             NameOrder(QStringLiteral("Name1, CompanyNumber")))) {
        CompanyEntry entry;
        // Columns are read by position: number, first name line, then the subquery's employee
        // count.
        entry.number = CLngX(c.at(0));
        entry.name = CStrX(c.at(1));
        entry.employees = c.at(2).toInt();
        companies.append(entry);
    }
    return companies;
}

// A negative count leaves out LIMIT and returns every employee. A count of 0 adds LIMIT 0 and
// returns none.
QVector<EmployeeEntry> CompanyEmployees(Database& db, int company, int count) {
    QString sql =
        QStringLiteral(
            "SELECT EmployeeNumber, Name FROM Employee WHERE CompanyNumber = ? ORDER BY ") +
        NameOrder(QStringLiteral("Name, EmployeeNumber"));
    QVariantList params{company};
    if (count >= 0) {
        // The engine keeps only the first rows as it reads, without sorting them all.
        sql += QStringLiteral(" LIMIT ?");
        params << count;
    }
    QVector<EmployeeEntry> employees;
    db.each(sql, params, [&employees](const Row& e) {
        employees.append({CLngX(e.at(0)), CStrX(e.at(1))});
        // Returning true makes each go through every row.
        return true;
    });
    return employees;
}

QString UnnamedEmployee() {
    // Tr picks between the English and the French text.
    return Tr(QStringLiteral("(Unnamed employee)"), QStringLiteral("(Nouvel(le) employé(e))"));
}

int CompanyEmployeeCount(Database& db, int company) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM Employee WHERE CompanyNumber = ?"), {company})
        .toInt();
}

void FillMissingLanguages(Database& db, const QString& letter) {
    // Written only where one is missing: a file that lacks none is not written to.
    for (const QString& table : {QStringLiteral("Company"), QStringLiteral("Employee")}) {
        // A language is missing when it is null or empty; those rows get the given letter, and
        // rows with a language keep theirs.
        const QString missing = QStringLiteral("Language IS NULL OR Language = ''");
        if (db.scalar(
                  QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(table, missing))
                .toInt() != 0)
            db.execute(QStringLiteral("UPDATE %1 SET Language = ? WHERE %2").arg(table, missing),
                       {letter});
    }
}
