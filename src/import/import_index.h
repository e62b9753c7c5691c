#pragma once

// The company's employees and its stored keys, read once per check or import,
// so that finding a line's employee or record never scans a table per line.
// Keys and links match without regard to case (accented letters included).

#include <QHash>
#include <QString>
#include <QVector>

class Database;

class ImportIndex {
public:
    struct Employee {
        int number = 0;
        QString prov;
        bool salesperson = false;
    };

    // keyField: the stored name of the key field ("FileNumber", "SerialNumber", ...).
    ImportIndex(Database& db, int companyNumber, bool vehicles, const QString& keyField);

    // The employee a vehicle line links to: the first by name order whose file
    // number matches, else the first whose name matches; null when none does.
    const Employee* findEmployee(const QString& fileNumber, const QString& name) const;

    // The numbers of the stored records the key names (for vehicles, among the
    // employee's vehicles), lowest first.
    QVector<int> records(const QString& key, int employeeNumber) const;
    void addRecord(const QString& key, int employeeNumber, int recordNumber);

private:
    QString slot(const QString& key, int employeeNumber) const;

    bool vehicles_;
    QVector<Employee> employees_;
    QHash<QString, int> byFileNumber_; // upper case -> index into employees_
    QHash<QString, int> byName_;
    QHash<QString, QVector<int>> records_;
};
