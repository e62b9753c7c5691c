/*
 * Runs the data layer against a live PostgreSQL server, with each test in its own year's schema so
 * the tests do not disturb one another. initTestCase opens a raw Qt SQL connection, used to drop
 * schemas and to create objects outside the data layer. It also parses the same connection string
 * into the ServerTarget that every Database under test opens with. An empty connection string
 * skips the whole case. The tests cover five things: the server orders names as the program
 * compares them, addresses are parsed and shown without passwords, structure and values read back
 * unchanged, sharing locks and foreign objects end in numbered failures, and a stale edit is
 * refused.
 */
#include "currency.h"
#include "database.h"
#include "failure.h"
#include "record_set.h"
#include "table_setup.h"
#include "test_server.h"

#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <limits>

// The PostgreSQL side of the data layer, against the test script's throwaway
// server (KR_TEST_PG holds its connection string). Without one the tests say they
// were skipped, and why.
class TstServerEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nameOrderAsTheProgramsOwn();
    void addresses_data();
    void addresses();
    void structureAndValues();
    void locksBetweenPrograms();
    void foreignObjectsRefused();
    void sameRecordFromTwoWorkstations();

private:
    // A year's schema made afresh.
    void dropYear(int year);
    // Expects body to throw a Failure with this number.
    template <typename F> static int FailureOf(F&& body) {
        try {
            body();
        } catch (const Failure& f) {
            return f.number();
        }
        return 0;
    }
    // Parsed once from conninfo_ in initTestCase; every Database in the tests opens with it.
    ServerTarget target_;
    QString conninfo_;
    // A connection of its own beside the Database objects, so schema drops and hand-made views do
    // not go through the code under test.
    QSqlDatabase db_;
};

void TstServerEngine::initTestCase() {
    QString whyNot;
    // An empty result comes with whyNot filled in; QSKIP in initTestCase skips every test in the
    // case.
    conninfo_ = TestServerConnection(&whyNot);
    if (conninfo_.isEmpty()) QSKIP(qPrintable(whyNot));
    db_ = TestServerDatabase(conninfo_, {}, QStringLiteral("server-test"));
    QVERIFY2(db_.open(), qPrintable(db_.lastError().text()));
    QSqlQuery quiet(db_);
    // DROP SCHEMA IF EXISTS on a missing schema raises a notice, and this keeps such notices out
    // of the test output.
    quiet.exec(QStringLiteral("SET client_min_messages TO warning"));
    QString error;
    target_ = ServerTarget::Parse(conninfo_, &error);
    // Every openServer call below depends on this target, so an unparsable connection string fails
    // here, before any test runs.
    QVERIFY2(target_.valid, qPrintable(error));
}

// Year 2016 maps to schema krb2016. CASCADE also removes its tables and any views built on them,
// so the next openServer for that year starts with no structure at all.
void TstServerEngine::dropYear(int year) {
    QSqlQuery q(db_);
    QVERIFY2(q.exec(QStringLiteral("DROP SCHEMA IF EXISTS krb%1 CASCADE").arg(year)),
             qPrintable(q.lastError().text()));
}

void TstServerEngine::cleanupTestCase() {
    if (db_.isOpen()) db_.close();
}

void TstServerEngine::nameOrderAsTheProgramsOwn() {
    QSqlQuery q(db_);
    // Runs the program's SQL for the server name key, after which krname_key can be called on this
    // connection.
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
    // A temporary table, so it lives only as long as this session and leaves the year schemas
    // alone.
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
    // Only neighbours are checked, and <= 0 lets a tie pass. If the server puts "emile" before
    // "Émile" and CompareNames holds the two equal, it returns 0 and the pair is accepted.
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

// shown is the address as display() should give it. The TLS mode is dropped from that text, and
// key=value input comes back in URL form.
void TstServerEngine::addresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // "" where refused
    QTest::newRow("url") << "postgresql://ana@db.office.ca:5433/payroll"
                         << "postgresql://ana@db.office.ca:5433/payroll";
    QTest::newRow("url, TLS") << "postgresql://db.office.ca/payroll?sslmode=verify-full"
                              << "postgresql://db.office.ca/payroll";
    QTest::newRow("socket") << "postgresql:///krtest?host=/tmp/pg"
                            << "postgresql:///krtest?host=/tmp/pg";
    QTest::newRow("service") << "service=payroll"
                             << "service=payroll";
    // Key=value pairs are shown as a URL: the user goes before '@', and the socket directory
    // becomes the host query parameter.
    QTest::newRow("key=value") << "host=/tmp/pg dbname=krtest user=krtest"
                               << "postgresql://krtest@/krtest?host=/tmp/pg";
    // A password is never taken from an address.
    QTest::newRow("url with a password") << "postgresql://ana:secret@db/payroll"
                                         << "";
    QTest::newRow("password pair") << "dbname=payroll password=secret"
                                   << "";
    // A URL that names no database is refused.
    QTest::newRow("no database") << "postgresql://db.office.ca"
                                 << "";
    QTest::newRow("unknown option") << "postgresql://db/payroll?options=-c%20x"
                                    << "";
    // A plain file name is not a server address.
    QTest::newRow("no address") << "Krb2016.mdb"
                                << "";
}

void TstServerEngine::addresses() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QString error;
    const ServerTarget t = ServerTarget::Parse(text, &error);
    // The window's fields make an address that reads back the same.
    if (t.valid && t.service.isEmpty()) {
        const ServerTarget again = ServerTarget::Parse(
            ServerTarget::Address(t.host, t.port, t.database, t.user, t.sslMode), &error);
        QVERIFY2(again.valid, qPrintable(error));
        QCOMPARE(again.display(), t.display());
        QCOMPARE(again.sslMode, t.sslMode);
    }
    // A refused address must come with an error text, and that text must not repeat the password
    // it was given.
    QCOMPARE(t.valid, !shown.isEmpty());
    if (t.valid)
        QCOMPARE(t.display(), shown);
    else
        QVERIFY(!error.isEmpty() && !error.contains(QLatin1String("secret")));
}

void TstServerEngine::structureAndValues() {
    dropYear(2016);
    Database db;
    db.openServer(target_, 2016);
    QVERIFY(db.isServer());
    // Creates the program's tables in the new krb2016 schema.
    TblSetupAll(db);
    // The structure reads back as the program wants it: nothing is rebuilt.
    for (const char* table : {"Company", "Employee", "Vehicle"}) {
        // Names are compared without regard to case because the server reports identifiers folded
        // to lower case. Type and size must match the program's own definition exactly.
        const QVector<FieldDef> have = db.tableFields(QLatin1String(table));
        const FieldList want = TblStruct(QLatin1String(table));
        QCOMPARE(have.size(), want.count());
        for (int i = 0; i < have.size(); ++i) {
            QVERIFY(have[i].name.compare(want[i].name, Qt::CaseInsensitive) == 0);
            QCOMPARE(int(have[i].type), int(want[i].type));
            QCOMPARE(have[i].size, want[i].size);
        }
    }
    // Record numbers as the file gives them, also after a record given its own.
    const auto add = [&](const QString& name) {
        db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES (?)"), {name});
        return db.lastInsertId();
    };
    // The first two inserts get 1 and 2. Giving 10 explicitly makes the next generated number 11,
    // not 3, so numbering continues above the largest number stored.
    QCOMPARE(add(QStringLiteral("Érable Ltée")), 1);
    QCOMPARE(add(QStringLiteral("erable ltee")), 2);
    db.execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name1) VALUES (?, ?)"),
               {10, QStringLiteral("Birch")});
    QCOMPARE(db.lastInsertId(), 10);
    QCOMPARE(add(QStringLiteral("aspen")), 11);
    // Money at its limits, the empty date, Yes/No, kept exactly.
    const Currency most = Currency::fromRaw(std::numeric_limits<qint64>::max());
    const Currency least = Currency::fromRaw(std::numeric_limits<qint64>::min() + 1);
    db.execute(QStringLiteral("UPDATE Company SET AveCostCurr = ?, AveCostPlan = ?, Dealership = "
                              "? WHERE CompanyNumber = 1"),
               {QVariant::fromValue(most), QVariant::fromValue(least), true});
    db.execute(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name) VALUES (1, 'A')"));
    // The Vehicle insert takes lastInsertId() from the Employee insert just above. 0.0001 parses
    // to raw 1, the smallest unit an amount can hold.
    db.execute(QStringLiteral("INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, DateAvailable, "
                              "DateReturned, Cost) VALUES (1, ?, ?, ?, ?)"),
               {db.lastInsertId(), QDate(100, 1, 1), QDate(2016, 2, 29),
                QVariant::fromValue(*Currency::parseDecimal(QStringLiteral("0.0001")))});
    const Row c =
        db.select(QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = 1")).first();
    QCOMPARE(c.value(QStringLiteral("AveCostCurr")).value<Currency>(), most);
    QCOMPARE(c.value(QStringLiteral("AveCostPlan")).value<Currency>(), least);
    QCOMPARE(c.value(QStringLiteral("Dealership")).toBool(), true);
    // LargeBusiness was never written, yet it reads back as false rather than null. SerialNumber,
    // also never written, must read back as null.
    QCOMPARE(c.value(QStringLiteral("LargeBusiness")).toBool(), false);
    const Row v = db.select(QStringLiteral("SELECT * FROM Vehicle")).first();
    QCOMPARE(v.value(QStringLiteral("DateAvailable")).toDate(), QDate(100, 1, 1));
    QCOMPARE(v.value(QStringLiteral("DateReturned")).toDate(), QDate(2016, 2, 29));
    QCOMPARE(v.value(QStringLiteral("Cost")).value<Currency>().raw(), 1);
    QVERIFY(v.value(QStringLiteral("SerialNumber")).isNull());
    // The server keeps the text lengths too.
    QCOMPARE(FailureOf([&] {
                 db.execute(QStringLiteral("UPDATE Company SET Prov = ? WHERE CompanyNumber = 1"),
                            {QStringLiteral("ONT")});
             }),
             FailureNo::FieldTooSmall);
    // Names in the program's order and found without regard to case or accents.
    QStringList order;
    // The expected list puts "erable ltee" (number 2) before "Érable Ltée" (number 1), so KRNAME
    // itself separates them and the CompanyNumber tiebreak does not decide their order. The lookup
    // with "BIRCH" finds "Birch" whatever its case.
    for (const Row& r : db.select(QStringLiteral("SELECT Name1 FROM Company ORDER BY Name1 "
                                                 "COLLATE KRNAME, CompanyNumber")))
        order << r.value(QStringLiteral("Name1")).toString();
    QCOMPARE(order, QStringList({"aspen", "Birch", "erable ltee", "Érable Ltée"}));
    QCOMPARE(db.select(QStringLiteral("SELECT CompanyNumber FROM Company WHERE Name1 = ? COLLATE "
                                      "KRNAME"),
                       {QStringLiteral("BIRCH")})
                 .size(),
             1);
    // Nested transactions: the inner one rolled back, the outer kept.
    {
        // The inner transaction is destroyed without commit, so "Douglas" is rolled back. The
        // outer one commits "Cedar", which brings the four companies to five.
        Database::Transaction outer(db);
        add(QStringLiteral("Cedar"));
        {
            Database::Transaction inner(db);
            add(QStringLiteral("Douglas"));
        }
        outer.commit();
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt(), 5);
    // A table of the connection's own, as the reports use.
    db.createTable(QStringLiteral("CVehicle"), TblStruct(QStringLiteral("CVehicle")), QString(),
                   true);
    db.execute(QStringLiteral("INSERT INTO temp.CVehicle (VehicleNumber) VALUES (7)"));
    QCOMPARE(db.lastInsertId(), 1);
    QVERIFY(db.hasTable(QStringLiteral("CVehicle")));
    db.close();
}

// Both connections open the year shared. A lone connection can switch to exclusive use only after
// the other has closed. While it holds the year exclusively, a shared open fails with
// OpenedExclusively, and restoreShared lets the second connection in again.
void TstServerEngine::locksBetweenPrograms() {
    dropYear(2017);
    Database a, b;
    a.openServer(target_, 2017);
    b.openServer(target_, 2017);
    // Two programs at work: neither may change the structure.
    QVERIFY(!a.tryExclusive());
    // c's destructor runs while the exception from openServer leaves the lambda.
    QCOMPARE(FailureOf([&] {
                 Database c;
                 c.openServer(target_, 2017, Database::Mode::Exclusive);
             }),
             FailureNo::InUse);
    b.close();
    QVERIFY(a.tryExclusive());
    // While one holds it alone, another cannot start.
    QCOMPARE(FailureOf([&] {
                 Database c;
                 c.openServer(target_, 2017);
             }),
             FailureNo::OpenedExclusively);
    a.restoreShared();
    b.openServer(target_, 2017);
    QVERIFY(b.isServer());
}

// The inner scope closes the Database before the raw connection adds a view the program did not
// create. A normal open then fails with ForeignObjects. An exclusive open with the last argument
// set still succeeds, and lists the object as its kind followed by its name.
void TstServerEngine::foreignObjectsRefused() {
    dropYear(2018);
    {
        Database db;
        db.openServer(target_, 2018);
        TblSetupAll(db);
    }
    QSqlQuery q(db_);
    QVERIFY(
        q.exec(QStringLiteral("CREATE VIEW krb2018.everyone AS SELECT * FROM krb2018.employee")));
    QCOMPARE(FailureOf([&] {
                 Database db;
                 db.openServer(target_, 2018);
             }),
             FailureNo::ForeignObjects);
    Database repair;
    repair.openServer(target_, 2018, Database::Mode::Exclusive, true);
    QVERIFY(repair.foreignObjects().contains(QStringLiteral("view everyone")));
}

// rs begins editing the row before the other connection changes City. Update then finds the stored
// row different and throws RecordChanged, leaving "There" in place. After CancelUpdate and refresh
// the record set reads "There", and the same edit then saves.
void TstServerEngine::sameRecordFromTwoWorkstations() {
    dropYear(2019);
    Database mine, theirs;
    mine.openServer(target_, 2019);
    TblSetupAll(mine);
    theirs.openServer(target_, 2019);
    mine.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Mine')"));
    RecordSet rs(mine, QStringLiteral("Company"));
    rs.MoveFirst();
    rs.Edit();
    rs.setValue(QStringLiteral("City"), QStringLiteral("Here"));
    theirs.execute(QStringLiteral("UPDATE Company SET City = 'There'"));
    // The second to save is told, and the stored value stays.
    QCOMPARE(FailureOf([&] { rs.Update(); }), FailureNo::RecordChanged);
    QCOMPARE(theirs.scalar(QStringLiteral("SELECT City FROM Company")).toString(),
             QStringLiteral("There"));
    rs.CancelUpdate();
    rs.refresh();
    QCOMPARE(rs.value(QStringLiteral("City")).toString(), QStringLiteral("There"));
    rs.Edit();
    rs.setValue(QStringLiteral("City"), QStringLiteral("Here"));
    rs.Update();
    QCOMPARE(theirs.scalar(QStringLiteral("SELECT City FROM Company")).toString(),
             QStringLiteral("Here"));
}

QTEST_GUILESS_MAIN(TstServerEngine)
#include "tst_server_engine.moc"
