#include "test_server.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {
QString Part(const QString& connection, const QString& key) {
    for (const QString& part : connection.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(key + QLatin1Char('='))) return part.mid(key.size() + 1);
    return {};
}
} // namespace

QString TestServerConnection(QString* whyNot) {
    const QString c = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KR_TEST_PG"));
    if (c.isEmpty()) {
        *whyNot = QStringLiteral("PostgreSQL half skipped: no test server (KR_TEST_PG is not set; "
                                 "the test script starts one where the server's programs are "
                                 "installed).");
        return {};
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *whyNot = QStringLiteral("PostgreSQL half skipped: Qt's PostgreSQL driver is not "
                                 "installed.");
        return {};
    }
    return c;
}

QSqlDatabase TestServerDatabase(const QString& connection, const QString& database,
                                const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(Part(connection, QStringLiteral("host")));
    db.setUserName(Part(connection, QStringLiteral("user")));
    db.setDatabaseName(database.isEmpty() ? Part(connection, QStringLiteral("dbname")) : database);
    return db;
}

QString WithDatabase(const QString& connection, const QString& database) {
    return QStringLiteral("host=%1 dbname=%2 user=%3")
        .arg(Part(connection, QStringLiteral("host")), database,
             Part(connection, QStringLiteral("user")));
}

bool ServerEngineRun() {
    static const bool on = QProcessEnvironment::systemEnvironment().value(
                               QStringLiteral("KR_TEST_ENGINE")) == QLatin1String("postgresql");
    return on;
}

namespace {
// The server run without a server says so and stops, before any test runs: CTest
// reports it skipped (its skip pattern is this message), never passed.
void CheckServerRun() {
    if (!ServerEngineRun()) return;
    QString why;
    if (TestServerConnection(&why).isEmpty()) {
        std::fprintf(stdout, "%s\n", qPrintable(why));
        std::fflush(stdout);
        std::_Exit(0);
    }
}
Q_COREAPP_STARTUP_FUNCTION(CheckServerRun)

// Runs statements as the server's owner on its main database; false at the
// first that fails.
bool OnServer(const QStringList& statements) {
    QString why;
    const QString connection = TestServerConnection(&why);
    bool ok = false;
    {
        QSqlDatabase db = TestServerDatabase(connection, {}, QStringLiteral("kr-test-admin"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            ok = true;
            for (const QString& sql : statements) {
                if (q.exec(sql)) continue;
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                ok = false;
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kr-test-admin"));
    return ok;
}

// The databases of tests that have ended. A test's program state may still be
// connected when its TestServerDb ends, so they are dropped when the next one is
// made and when the test program ends.
QStringList& Ended() {
    static QStringList names;
    return names;
}
void DropEnded() {
    QStringList drops;
    for (const QString& name : Ended())
        drops << QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name);
    Ended().clear();
    if (!drops.isEmpty()) OnServer(drops);
}
} // namespace

TestServerDb::TestServerDb() {
    if (!ServerEngineRun()) return;
    static int made = 0;
    if (made == 0) qAddPostRoutine(DropEnded);
    DropEnded();
    name_ = QStringLiteral("krt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    QString why;
    const QString connection = TestServerConnection(&why);
    // A test must never quietly fall back to the file.
    if (!OnServer({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_),
                   QStringLiteral("CREATE DATABASE %1").arg(name_)}))
        qFatal("The test database %s cannot be made on the test server.", qPrintable(name_));
    address_ = WithDatabase(connection, name_);
}

TestServerDb::~TestServerDb() {
    if (!name_.isEmpty()) Ended() << name_;
}

QStringList TestServerDb::arguments() const {
    if (address_.isEmpty()) return {};
    return {QStringLiteral("--database"), address_};
}
