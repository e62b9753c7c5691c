#include "database.h"

#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

// The PostgreSQL side of the data layer, against the test script's throwaway
// server (KR_TEST_PG holds its connection string). Without one the tests say they
// were skipped, and why.
class TstServerEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nameOrderAsTheProgramsOwn();

private:
    QString conninfo_;
    QSqlDatabase db_;
};

void TstServerEngine::initTestCase() {
    conninfo_ = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KR_TEST_PG"));
    if (conninfo_.isEmpty())
        QSKIP("PostgreSQL half skipped: no test server (KR_TEST_PG is not set; the test "
              "script starts one where the server's programs are installed).");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        QSKIP("PostgreSQL half skipped: Qt's PostgreSQL driver is not installed.");
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("server-test"));
    QString host, name, user;
    for (const QString& part : conninfo_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host")) host = value;
        if (key == QLatin1String("dbname")) name = value;
        if (key == QLatin1String("user")) user = value;
    }
    db_.setHostName(host);
    db_.setDatabaseName(name);
    db_.setUserName(user);
    QVERIFY2(db_.open(), qPrintable(db_.lastError().text()));
}

void TstServerEngine::cleanupTestCase() {
    if (db_.isOpen()) db_.close();
}

void TstServerEngine::nameOrderAsTheProgramsOwn() {
    QSqlQuery q(db_);
    QVERIFY2(q.exec(Database::ServerNameKeySql()), qPrintable(q.lastError().text()));
    // Accents and case, letters that fold to two, punctuation, digits, spaces, the
    // empty name and names that differ in case alone.
    const QStringList names = {"Émile",     "emile",       "Emile",      "EMILE",      "Émilie",
                               "Eve",       "Ève",         "ève",        "Zoë",        "Zoe",
                               "zoé",       "O'Brien",     "OBrien",     "O Brien",    "O-Brien",
                               "Straße",    "Strasse",     "STRASSE",    "Æsop",       "Aesop",
                               "Œuvre",     "Oeuvre",      "Øster",      "Oster",      "Ångström",
                               "Angstrom",  "ß",           "ss",         "",           " leading",
                               "Trailing ", "123 Ltd",     "A1",         "a10",        "a2",
                               "İstanbul",  "Istanbul",    "ǅemal",      "Džemal",     "dzemal",
                               "Ĳssel",     "IJssel",      "Łódź",       "Lodz",       "Ńa",
                               "Na",        "Smith, John", "Smith John", "Smith-John", "Smithe",
                               "ŉ",         "n",           "\u00C9cole", "E\u0301cole"};
    QVERIFY(q.exec(QStringLiteral("CREATE TEMP TABLE names (n text)")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO names VALUES (?)")));
    for (const QString& n : names) {
        q.bindValue(0, n);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Ties (names the program holds equal) come back in either order: compare the
    // program's order of the server's list with itself.
    QVERIFY(q.exec(QStringLiteral("SELECT n FROM names ORDER BY krname_key(n) COLLATE \"C\"")));
    QStringList server;
    while (q.next())
        server << q.value(0).toString();
    QCOMPARE(server.size(), names.size());
    for (int i = 1; i < server.size(); ++i)
        QVERIFY2(Database::CompareNames(server[i - 1], server[i]) <= 0,
                 qPrintable(server[i - 1] + QStringLiteral(" before ") + server[i]));
    // Equal on the server exactly where equal here.
    for (const QString& a : names)
        for (const QString& b : names) {
            QVERIFY(q.prepare(QStringLiteral("SELECT krname_key(?) = krname_key(?)")));
            q.bindValue(0, a);
            q.bindValue(1, b);
            QVERIFY(q.exec() && q.next());
            QVERIFY2(q.value(0).toBool() == (Database::CompareNames(a, b) == 0),
                     qPrintable(a + QStringLiteral(" / ") + b));
        }
}

QTEST_GUILESS_MAIN(TstServerEngine)
#include "tst_server_engine.moc"
