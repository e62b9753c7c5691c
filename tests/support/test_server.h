#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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

// The suites that touch the database run twice: on the shared folder's file, and
// again with KR_TEST_ENGINE=postgresql on the test server, where every TestEnv
// gets a database of its own (see TestEnv) and the program's commands are given
// --database. True in the second run.
bool ServerEngineRun();

// A database of its own on the test server for the life of the object, in the
// server run only (elsewhere it holds nothing). Dropped at the end, whoever is
// still connected.
class TestServerDb {
public:
    TestServerDb();
    ~TestServerDb();
    TestServerDb(const TestServerDb&) = delete;
    TestServerDb& operator=(const TestServerDb&) = delete;
    // The program's address of the database; empty outside the server run.
    const QString& address() const { return address_; }
    // What a command line adds to reach it: --database and the address in the
    // server run, nothing otherwise.
    QStringList arguments() const;

private:
    QString name_, address_;
};

// Skips the test function in the server run: what it checks is the shared file's own
// (its bytes, its lock file, the folder around it).
#define KR_FILE_ONLY(why)                                                                          \
    do {                                                                                           \
        if (ServerEngineRun()) QSKIP("The shared file's own behaviour: " why);                     \
    } while (false)
