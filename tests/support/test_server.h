#pragma once

#include <QSqlDatabase>
#include <QString>

// The test script's throwaway PostgreSQL server (KR_TEST_PG holds its connection
// string, "host=... dbname=... user=...").
//
// The connection string; empty, with *whyNot saying why, when there is no server
// to test on or no driver for it: the caller skips with that reason.
QString TestServerConnection(QString* whyNot);
// A connection to one of the server's databases as the owner, added under name.
QSqlDatabase TestServerDatabase(const QString& connection, const QString& database,
                                const QString& name);
// The connection string with another database.
QString WithDatabase(const QString& connection, const QString& database);
