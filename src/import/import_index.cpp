#include "import_index.h"

#include "conversions.h"
#include "database.h"
#include "import_store.h"

ImportIndex::ImportIndex(Database& db, int companyNumber, bool vehicles, const QString& keyField)
    : vehicles_(vehicles) {
    ImportStore store(db, vehicles);
    // "The first" employee matching is the first the employee list shows, in name
    // order. Sorting by the collation in the query would compare names
    // n log n times; only names or file numbers that repeat need comparing.
    const QVector<Row> people = store.employees(companyNumber);
    employees_.reserve(people.size());
    QVector<QString> names;
    names.reserve(people.size());
    const auto keep = [&](QHash<QString, int>& by, const QVariant& value, int at) {
        if (value.isNull()) return;
        const QString k = value.toString().toUpper();
        const auto it = by.find(k);
        if (it == by.end())
            by.insert(k, at);
        else if (Database::CompareNames(names[at], names[it.value()]) < 0)
            it.value() = at;
    };
    for (const Row& r : people) {
        Employee e;
        e.number = r.at(0).toInt();
        e.prov = r.at(3).toString();
        e.salesperson = r.at(4).toInt() != 0;
        const int at = static_cast<int>(employees_.size());
        employees_.append(e);
        names.append(r.at(2).toString());
        keep(byFileNumber_, r.at(1), at);
        keep(byName_, r.at(2), at);
    }

    // keyField is one of the table's own field names, never text from the file.
    for (const Row& r : store.keys(companyNumber, keyField)) {
        if (r.at(1).isNull()) continue; // a missing key matches nothing
        records_[slot(r.at(1).toString(), r.at(2).toInt())].append(r.at(0).toInt());
    }
}

QString ImportIndex::slot(const QString& key, int employeeNumber) const {
    const QString k = key.toUpper();
    return vehicles_ ? k + QChar(0x1F) + QString::number(employeeNumber) : k;
}

const ImportIndex::Employee* ImportIndex::findEmployee(const QString& fileNumber,
                                                       const QString& name) const {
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
