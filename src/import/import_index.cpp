#include "import_index.h"

#include "conversions.h"
#include "database.h"

ImportIndex::ImportIndex(Database& db, int companyNumber, bool vehicles, const QString& keyField)
    : vehicles_(vehicles) {
    // The employees in the order the employee list shows them, so that "the first"
    // one matching is the one the user sees first.
    const QVector<Row> people = db.select(
        QStringLiteral("SELECT EmployeeNumber, FileNumber, Name, Prov, Salesperson FROM Employee "
                       "WHERE CompanyNumber = ? ORDER BY Name COLLATE KRNAME, EmployeeNumber"),
        {companyNumber});
    employees_.reserve(people.size());
    for (const Row& r : people) {
        Employee e;
        e.number = CLngX(r.at(0));
        e.prov = CStrX(r.at(3));
        e.salesperson = CIntX(r.at(4)) != 0;
        employees_.append(e);
    }
    // Walked backwards: QHash::insert replaces, so the first one in order stays.
    for (int i = static_cast<int>(people.size()) - 1; i >= 0; --i) {
        const Row& r = people[i];
        if (!r.at(1).isNull()) byFileNumber_.insert(CStrX(r.at(1)).toUpper(), i);
        if (!r.at(2).isNull()) byName_.insert(CStrX(r.at(2)).toUpper(), i);
    }

    // keyField is one of the table's own field names, never text from the file.
    const QString sql =
        vehicles ? QStringLiteral("SELECT VehicleNumber, %1, EmployeeNumber FROM Vehicle WHERE CompanyNumber = ? "
                                  "ORDER BY VehicleNumber").arg(keyField)
                 : QStringLiteral("SELECT EmployeeNumber, %1, 0 FROM Employee WHERE CompanyNumber = ? "
                                  "ORDER BY EmployeeNumber").arg(keyField);
    for (const Row& r : db.select(sql, {companyNumber}, false)) {
        if (r.at(1).isNull()) continue; // a missing key matches nothing
        records_[slot(r.at(1).toString(), r.at(2).toInt())].append(r.at(0).toInt());
    }
}

QString ImportIndex::slot(const QString& key, int employeeNumber) const {
    const QString k = key.toUpper();
    return vehicles_ ? k + QChar(0x1F) + QString::number(employeeNumber) : k;
}

const ImportIndex::Employee* ImportIndex::findEmployee(const QString& fileNumber, const QString& name) const {
    if (!fileNumber.isEmpty()) {
        const auto it = byFileNumber_.constFind(fileNumber.toUpper());
        if (it != byFileNumber_.constEnd()) return &employees_[it.value()];
    }
    if (!name.isEmpty()) {
        const auto it = byName_.constFind(name.toUpper());
        if (it != byName_.constEnd()) return &employees_[it.value()];
    }
    return nullptr;
}

QVector<int> ImportIndex::records(const QString& key, int employeeNumber) const {
    return records_.value(slot(key, employeeNumber));
}

void ImportIndex::addRecord(const QString& key, int employeeNumber, int recordNumber) {
    records_[slot(key, employeeNumber)].append(recordNumber);
}
