#include "test_server.h"

#include <QProcessEnvironment>
#include <QStringList>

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
