#pragma once

// What database.cpp and server_engine.cpp share of an open database: the Qt
// connection and its prepared statements. Only the data layer includes this.

#include "database.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <future>

struct Database::Connection {
    QSqlDatabase db;
    QHash<QString, QSqlQuery> cache;
    // On a server: statements as translated, and the column names of results, by
    // the program's statement text.
    QHash<QString, QString> serverText;
    QHash<QString, QVector<QString>> columnNames;
    // The reading of every page alongside (PageCheck::Alongside), and what it found.
    std::future<bool> pageCheck; // true: damaged
    bool pageDamaged = false;
};

namespace database_detail {
QString Quoted(const QString& identifier);
QString IsoDate(const QDate& d);
// The failure number of an engine condition: SQLite's result codes, or a server's
// SQLSTATE (five characters).
int FailureNumber(const QString& nativeCode, const QString& text);
// A value as the Qt driver binds it (booleans 0/1, money as ten-thousandths, ...).
QVariant Bindable(const QVariant& v);
} // namespace database_detail
