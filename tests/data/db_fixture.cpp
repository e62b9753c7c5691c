/*
 * Gives tests a second, independent way into a SQLite database file, and a child process that
 * holds a file open. raw and columns each open a named connection, use it, close it and remove it
 * within the one call. Holder starts the holder program, waits for its one-line answer, and on
 * destruction closes its input so it exits.
 */
#include "db_fixture.h"

#include "database.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Create lays down a file first when none exists, so the statements run on a file of the program's
// own making.
void DbFixture::raw(const QString& path, const QStringList& statements) {
    if (!QFileInfo::exists(path)) Database::Create(path);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            if (!q.exec(s)) QFAIL(qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QStringList DbFixture::columns(const QString& path, const QString& table) {
    QStringList out;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cols"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // Column 1 of table_info is the name and column 2 the declared type; keeping the type's
        // first word turns "Name VARCHAR(30)" into "Name VARCHAR(30)" and "x INTEGER PRIMARY KEY"
        // into "x INTEGER".
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next())
            out << q.value(1).toString() + QLatin1Char(' ') +
                       q.value(2).toString().section(QLatin1Char(' '), 0, 0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cols"));
    return out;
}

Holder::Holder(const QString& mode, const QString& path) {
    proc_.setProgram(QStringLiteral(KR_DB_HOLDER));
    proc_.setArguments({mode, path});
    proc_.start();
    if (!proc_.waitForStarted(10000)) return;
    // Waits at most 100 times 100 ms, about ten seconds, for a whole line.
    for (int i = 0; i < 100 && !proc_.canReadLine(); ++i)
        proc_.waitForReadyRead(100);
    answer_ = QString::fromLocal8Bit(proc_.readLine()).trimmed();
    // Only an exact "ready" counts; anything else, such as "failed" with a number, stays in
    // answer_.
    ready_ = answer_ == QLatin1String("ready");
}

Holder::~Holder() {
    // Closing stdin ends the holder's read loop so it can exit; kill is used only if it is still
    // running after ten seconds.
    proc_.closeWriteChannel();
    if (!proc_.waitForFinished(10000)) proc_.kill();
}
