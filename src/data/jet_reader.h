#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// Column type codes of the older Windows engine's files.
namespace JetType {
constexpr int Boolean = 1;
constexpr int Byte = 2;
constexpr int Integer = 3;
constexpr int Long = 4;
constexpr int Currency = 5;
constexpr int Single = 6;
constexpr int Double = 7;
constexpr int Date = 8;
constexpr int Text = 10;
constexpr int Memo = 12;
} // namespace JetType

struct JetColumn {
    QString name;
    int type = 0; // JetType code
    int size = 0; // Text: characters
    bool autoNumber = false;
};

// One table as stored: its columns in order and its rows in stored order,
// deleted rows left out. Values are typed as this program's field values: bool,
// int, Currency, float, double, QDate (the empty date is 1 January 100), QString;
// a null field is a null QVariant. Booleans are never null. Columns of types this
// program never used (binary, OLE objects, replication ids, decimals) read as null.
struct JetTable {
    QString name;
    QVector<JetColumn> columns;
    QVector<QVector<QVariant>> rows;

    int columnIndex(const QString& name) const; // without regard to case; -1 when absent
};

// Read-only access to a database file of the older Windows engine (versions 3
// and 4) through libmdb. Every read failure throws Failure 3049 naming the file,
// so a damaged or incomplete file is refused rather than read in part.
class JetReader {
public:
    explicit JetReader(const QString& path);
    ~JetReader();
    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;

    const QString& path() const { return path_; }
    // The user tables, as stored; the engine's own MSys tables are left out.
    QStringList tableNames() const;
    // The stored name of a user table found without regard to case; "" when absent.
    QString findTable(const QString& name) const;
    // Reads a whole table; the number of rows read must match the count the
    // table definition holds.
    JetTable readTable(const QString& name) const;

    // The date a stored date value stands for: whole days since 30 December
    // 1899, the fraction a time of day that is dropped. -657434 is 1 January 100,
    // the program's empty date. Invalid outside the engine's range (100 to 9999).
    static QDate DateFromSerial(double serial);

private:
    struct Impl;
    QString path_;
    std::unique_ptr<Impl> d_;
};
