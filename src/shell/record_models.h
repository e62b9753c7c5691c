#pragma once

#include "record_lookup.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QVector>

#include <memory>
#include <vector>

// A company's employees in name order, read as they are shown: the first rows in
// one statement (the engine keeps them without sorting the whole company), all the
// numbers and names in one more once a row past them is wanted.
class EmployeeRows {
public:
    explicit EmployeeRows(int company) : company_(company) {}

    // The employee at a row, reading what it must; null past the end.
    const EmployeeEntry* at(int row);
    // The row of an employee, reading what it must; -1 when it is not there.
    int find(int employee);
    // Whether every employee is read, and how many are.
    bool allRead() const { return all_; }
    int size() const { return static_cast<int>(entries_.size()); }

    // Rows read by the first statement.
    static constexpr int kFirstRows = 256;

private:
    void readFirst();
    void readAll();

    int company_;
    QVector<EmployeeEntry> entries_;
    bool firstRead_ = false;
    bool all_ = false;
};

// The navigation tree's records: the root, the companies in name order under it
// (read in one statement as the tree is loaded), each company's employees in name
// order (read as the company is shown). Each node carries its key in Qt::UserRole
// ("Companies", "C<number>", "E<number>") and its company's number as text in
// Qt::UserRole + 1.
class RecordTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit RecordTreeModel(QObject* parent = nullptr);
    ~RecordTreeModel() override;

    // The root alone under the caption; the companies too when the database is open.
    void Load(const QString& rootCaption);

    QModelIndex rootIndex() const;
    // Invalid when the company is not in the tree.
    QModelIndex companyIndex(int company) const;
    // Reads the company's employees as far as it must; invalid when not there.
    QModelIndex employeeIndex(int company, int employee);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Company {
        CompanyEntry entry;
        int rows = 0; // employee rows shown
        std::unique_ptr<EmployeeRows> employees;
        bool settling = false;
    };
    EmployeeRows& employeesOf(int companyRow) const;
    const EmployeeEntry* employeeAt(int companyRow, int row) const;
    // Once a company's employees are all read, the rows shown follow their number
    // (records added or removed elsewhere since they were counted).
    void settleLater(int companyRow) const;
    void settle(int companyRow, int generation);

    QString rootCaption_;
    std::vector<Company> companies_;
    QHash<int, int> rowOf_; // company number -> row
    int generation_ = 0;
    mutable bool failed_ = false;
};

// The pickers' lines: every company by name, or the current company's employees by
// name (read as they are shown). Each line's number is in Qt::UserRole.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RecordListModel(QObject* parent = nullptr);
    ~RecordListModel() override;

    void LoadCompanies();
    void LoadEmployees(int company);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void settle(int generation);

    QVector<CompanyEntry> companies_;
    std::unique_ptr<EmployeeRows> employees_;
    int rows_ = 0;
    int generation_ = 0;
    mutable bool failed_ = false;
    mutable bool settling_ = false;
};
