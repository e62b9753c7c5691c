/*
 * Checks CopyToPlanning, the year-end copy of current-year figures into the planning year, and
 * CountReimbursedVehicles, each on a test database opened per test. Vehicles are inserted with
 * distinct current and planning values so a test can tell which rows a copy changed. kCases places
 * return dates around the end of 2015, and AddFleet builds thousands of vehicles for the large and
 * the cancelled runs. The tests check the count returned, the columns changed, that no transaction
 * is left open, and that a failure or a cancel leaves every planning value as it was. LargeFleet
 * installs a RecordingProgress so the progress shown by the copy can be inspected.
 */
#include "copy_to_planning.h"

#include "core_state.h"
#include "currency.h"
#include "engine_faults.h"
#include "open_database.h"
#include "program_state.h"
#include "progress.h"
#include "recording_progress.h"
#include "test_env.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The parse result is dereferenced, so the text must be a valid decimal.
QVariant Cur(const char* text) {
    return QVariant::fromValue(*Currency::parseDecimal(QString::fromLatin1(text)));
}

QString Text(const QVariant& v) {
    // Null and invalid values both read as the text null.
    if (!v.isValid() || v.isNull()) return QStringLiteral("null");
    // Currency values use the four-decimal plain text, so 120.5 reads as 120.5000.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toPlainString();
    return v.toString();
}

// A vehicle with distinct figures for each year; returned: nullptr for no date at all.
void AddVehicle(Database& db, int number, const char* returned, const char* sbcCur = "120.5",
                const char* opCostCur = "80.25") {
    // Current-year kilometres are 20000 and 5000 plus the number, while planning-year ones are 5
    // and 6. Planning reimbursements are 1.11, 2.22 and 3.33, so any value copied from the current
    // year can be told apart. A null sbcCur or opCostCur leaves that current-year reimbursement
    // unset.
    db.execute(
        QStringLiteral(
            "INSERT INTO Vehicle (VehicleNumber, CompanyNumber, EmployeeNumber, CostType, Cost, "
            "DateAvailable, DateReturned, DaysAvailableCur, DaysAvailablePlan, TotalKmCur, "
            "TotalKmPlan, "
            "PersonalKmCur, PersonalKmPlan, SBCReimbCur, SBCReimbPlan, OpCostReimbCur, "
            "OpCostReimbPlan, ActualCostCur, ActualCostPlan) "
            "VALUES (?, 1, 1, 'C', ?, '2014-03-01', ?, 300, 200, ?, 5, ?, 6, ?, ?, ?, ?, ?, ?)"),
        {number, Cur("20000"), returned ? QVariant(QString::fromLatin1(returned)) : QVariant(),
         20000 + number, 5000 + number, sbcCur ? Cur(sbcCur) : QVariant(), Cur("1.11"),
         opCostCur ? Cur(opCostCur) : QVariant(), Cur("2.22"), Cur("3456.78"), Cur("3.33")});
}

// n vehicles, every other one returned during the current year: the first of them
// is still available. Their kilometres are i and i / 2; the planning year's are 0.
void AddFleet(Database& db, int n) {
    // The recursive query counts from 1 to n. Even numbers get a return date in June 2015 and odd
    // ones get none, so with n = 12001 there are 6001 available vehicles and 6000 returned ones. i
    // / 2 is integer division in SQLite.
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, CostType, DateAvailable, "
                   "DateReturned, TotalKmCur, PersonalKmCur, TotalKmPlan, PersonalKmPlan) "
                   "SELECT 1, 1, 'C', '2014-03-01', CASE WHEN i % 2 = 0 THEN '2015-06-30' END, "
                   "i, i / 2, 0, 0 FROM n"),
               {n});
}

// A fleet larger than what is copied in one go (AddFleet's 12,001 vehicles), with a
// progress window that keeps what it was shown.
struct LargeFleet {
    ProgramState state;
    TestEnv env{state};
    std::shared_ptr<RecordingProgress> window = std::make_shared<RecordingProgress>();
    LargeFleet() {
        // The database is opened, the window installed and the fleet added in the constructor, so
        // each test that uses this fixture starts with the full fleet.
        OpenDatabase();
        Core().setStatus(window);
        AddFleet(state.Db, 12001);
    }
};

// Every vehicle's planning-year kilometres, in record order.
QStringList PlanningKm(Database& db) {
    QStringList out;
    // Rows are ordered by VehicleNumber so that two snapshots compare row for row.
    for (const Row& r : db.select(QStringLiteral("SELECT TotalKmPlan, PersonalKmPlan FROM Vehicle "
                                                 "ORDER BY VehicleNumber"),
                                  {}, false))
        out << r.at(0).toString() + u'/' + r.at(1).toString();
    return out;
}

Row Vehicle(Database& db, int number) {
    // value(0) gives an empty Row when no vehicle has the number.
    return db.select(QStringLiteral("SELECT * FROM Vehicle WHERE VehicleNumber = ?"), {number})
        .value(0);
}

// Vehicles around the end of the year; available: still there at its end.
struct Case {
    int number;
    const char* returned;
    bool available;
};
// A vehicle returned on or before 1 January 2016 counts as gone; 2 January or later, the empty
// date 0100-01-01 and no date at all count as still available.
const Case kCases[] = {
    {1, "2015-06-30", false}, {2, "2015-12-31", false},
    {3, "2016-01-01", false}, {4, "2016-01-02", true},
    {5, "2017-08-15", true},  {6, "0100-01-01", true}, // the empty date: no return date entered
    {7, nullptr, true},
};

} // namespace

class TstCopyToPlanning : public QObject {
    Q_OBJECT
private slots:
    void copy_data();
    void copy();
    void count_data();
    void count();
    void failureCopiesNothing();
    void manyVehicles();
    void cancelCopiesNothing();
};

void TstCopyToPlanning::copy_data() {
    QTest::addColumn<bool>("reimbursements");
    QTest::newRow("kilometres only") << false;
    QTest::newRow("with reimbursements") << true;
}

void TstCopyToPlanning::copy() {
    QFETCH(bool, reimbursements);
    ProgramState state;
    TestEnv env(state);
    OpenDatabase();
    Database& db = state.Db;
    for (const Case& c : kCases)
        AddVehicle(db, c.number, c.returned);

    // Four cases are available, so four vehicles are expected to be copied.
    int expected = 0;
    for (const Case& c : kCases)
        expected += c.available;
    QCOMPARE(CopyToPlanning(db, reimbursements), expected);
    // The copy must commit or roll back its transaction before it returns.
    QCOMPARE(db.transactionDepth(), 0);

    for (const Case& c : kCases) {
        const Row r = Vehicle(db, c.number);
        const QString at = QStringLiteral("vehicle %1").arg(c.number);
        // Kilometres are copied for every available vehicle, and money figures only when
        // reimbursements are also asked for.
        const bool km = c.available, money = c.available && reimbursements;
        QCOMPARE(Text(r.value(QStringLiteral("TotalKmPlan"))),
                 km ? QString::number(20000 + c.number) : QStringLiteral("5"));
        QCOMPARE(Text(r.value(QStringLiteral("PersonalKmPlan"))),
                 km ? QString::number(5000 + c.number) : QStringLiteral("6"));
        QVERIFY2(Text(r.value(QStringLiteral("SBCReimbPlan"))) == (money ? "120.5000" : "1.1100"),
                 qPrintable(at));
        QVERIFY2(Text(r.value(QStringLiteral("OpCostReimbPlan"))) == (money ? "80.2500" : "2.2200"),
                 qPrintable(at));
        QVERIFY2(Text(r.value(QStringLiteral("ActualCostPlan"))) ==
                     (money ? "3456.7800" : "3.3300"),
                 qPrintable(at));
        // The current year and the planning year's days stay as they were.
        QCOMPARE(Text(r.value(QStringLiteral("TotalKmCur"))), QString::number(20000 + c.number));
        QCOMPARE(Text(r.value(QStringLiteral("SBCReimbCur"))), QStringLiteral("120.5000"));
        QCOMPARE(Text(r.value(QStringLiteral("DaysAvailablePlan"))), QStringLiteral("200"));
        // The return date is read by the copy, never written.
        QCOMPARE(Text(r.value(QStringLiteral("DateReturned"))),
                 c.returned ? QString::fromLatin1(c.returned) : QStringLiteral("null"));
    }
}

void TstCopyToPlanning::count_data() {
    QTest::addColumn<QVariant>("returned");
    QTest::addColumn<QVariant>("sbc");
    QTest::addColumn<QVariant>("opCost");
    QTest::addColumn<int>("counted");
    const QVariant none;
    // A vehicle counts when it is still available and either reimbursement is non-zero: 10, 0.01
    // or -3 counts, while zero or unset does not.
    QTest::newRow("standby charge reimbursed") << none << QVariant("10") << QVariant("0") << 1;
    QTest::newRow("operating cost reimbursed")
        << QVariant("0100-01-01") << QVariant("0") << QVariant("0.01") << 1;
    // An unset standby charge does not keep the operating cost from counting.
    QTest::newRow("operating cost only, standby unset") << none << none << QVariant("5") << 1;
    QTest::newRow("negative reimbursement") << none << QVariant("-3") << QVariant("0") << 1;
    QTest::newRow("both reimbursed")
        << QVariant("2016-01-02") << QVariant("10") << QVariant("20") << 1;
    QTest::newRow("nothing reimbursed") << none << QVariant("0") << QVariant("0") << 0;
    QTest::newRow("unset reimbursements") << none << none << none << 0;
    // Vehicles returned by 1 January are not counted, even with reimbursements.
    QTest::newRow("returned 31 December")
        << QVariant("2015-12-31") << QVariant("10") << QVariant("20") << 0;
    QTest::newRow("returned 1 January")
        << QVariant("2016-01-01") << QVariant("10") << QVariant("20") << 0;
}

void TstCopyToPlanning::count() {
    QFETCH(QVariant, returned);
    QFETCH(QVariant, sbc);
    QFETCH(QVariant, opCost);
    QFETCH(int, counted);
    ProgramState state;
    TestEnv env(state);
    OpenDatabase();
    // The byte arrays live until the end of the test so the pointers passed to AddVehicle stay
    // valid. An invalid QVariant becomes a null pointer, which means no value.
    const QByteArray r = returned.toString().toLatin1(), s = sbc.toString().toLatin1(),
                     o = opCost.toString().toLatin1();
    AddVehicle(state.Db, 1, returned.isValid() ? r.constData() : nullptr,
               sbc.isValid() ? s.constData() : nullptr, opCost.isValid() ? o.constData() : nullptr);
    // A vehicle without reimbursements beside it is never counted.
    AddVehicle(state.Db, 2, nullptr, "0", "0");
    QCOMPARE(CountReimbursedVehicles(state.Db), counted);
    // Counting changes nothing.
    QCOMPARE(Text(Vehicle(state.Db, 1).value(QStringLiteral("SBCReimbPlan"))),
             QStringLiteral("1.1100"));
}

void TstCopyToPlanning::failureCopiesNothing() {
    ProgramState state;
    TestEnv env(state);
    OpenDatabase();
    Database& db = state.Db;
    for (const Case& c : kCases)
        AddVehicle(db, c.number, c.returned);
    // The kilometres go after the reimbursements; make that second step fail.
    RefuseChanges(db, QStringLiteral("refuse_km"), QStringLiteral("UPDATE"),
                  QStringLiteral("Vehicle"), QStringLiteral("NEW.TotalKmPlan <> OLD.TotalKmPlan"));
    // Any std::exception counts, since the type raised by the refused update is not fixed here.
    bool thrown = false;
    try {
        CopyToPlanning(db, true);
    } catch (const std::exception&) {
        thrown = true;
    }
    QVERIFY(thrown);
    // The reimbursements written before the failing step are rolled back too, as the checks below
    // show.
    QCOMPARE(db.transactionDepth(), 0);
    for (const Case& c : kCases) {
        const Row r = Vehicle(db, c.number);
        QCOMPARE(Text(r.value(QStringLiteral("SBCReimbPlan"))), QStringLiteral("1.1100"));
        QCOMPARE(Text(r.value(QStringLiteral("ActualCostPlan"))), QStringLiteral("3.3300"));
        QCOMPARE(Text(r.value(QStringLiteral("TotalKmPlan"))), QStringLiteral("5"));
    }
    // Once the cause is gone the copy goes through.
    StopRefusing(db, QStringLiteral("refuse_km"), QStringLiteral("Vehicle"));
    // These are the same four available vehicles as in copy.
    QCOMPARE(CopyToPlanning(db, true), 4);
}

// A fleet larger than what is copied in one go: every vehicle still available is
// copied, and the progress window follows.
void TstCopyToPlanning::manyVehicles() {
    LargeFleet fx;
    ProgramState& state = fx.state;
    auto& window = fx.window;
    // All 6001 vehicles without a return date are copied, even though that is more than one go.
    QCOMPARE(CopyToPlanning(state.Db, false), 6001);
    // Each available vehicle's planning kilometres now equal its current ones, and TotalKmCur > 0
    // holds for all of them, so no zero rows swell the count.
    QCOMPARE(state.Db
                 .scalar(QStringLiteral(
                     "SELECT count(*) FROM Vehicle WHERE DateReturned IS NULL AND "
                     "TotalKmPlan = TotalKmCur AND PersonalKmPlan = PersonalKmCur AND "
                     "TotalKmCur > 0"))
                 .toInt(),
             6001);
    // Returned vehicles keep the planning zeros that AddFleet gave them.
    QCOMPARE(state.Db
                 .scalar(QStringLiteral("SELECT count(*) FROM Vehicle WHERE DateReturned IS NOT "
                                        "NULL AND TotalKmPlan = 0 AND PersonalKmPlan = 0"))
                 .toInt(),
             6000);
    // The window is shown once, and the recording joins the command's title and the copy's text
    // with " | ".
    QCOMPARE(window->shown, QStringList{QStringLiteral(
                                "Copy Current Year Data to Planning Year | Copying the current "
                                "year's data to the planning year...")});
    // More than two percents, never falling and ending at 100, show that the bar moved as the work
    // went on.
    QVERIFY(window->percents.size() > 2);
    QVERIFY(std::is_sorted(window->percents.begin(), window->percents.end()));
    QCOMPARE(window->percents.last(), 100);
    QVERIFY(!window->visible);
}

void TstCopyToPlanning::cancelCopiesNothing() {
    LargeFleet fx;
    ProgramState& state = fx.state;
    auto& window = fx.window;
    // This snapshot is compared with the table after the cancel.
    const QStringList before = PlanningKm(state.Db);
    // Pressed once the first vehicles were copied.
    window->cancelAt(QString(), 2);
    QVERIFY_THROWS_EXCEPTION(OperationCancelled, CopyToPlanning(state.Db, true));
    // The cancel came part way through: the last percent lies strictly between 0 and 100.
    QVERIFY(window->percents.last() > 0 && window->percents.last() < 100);
    QCOMPARE(state.Db.transactionDepth(), 0);
    // Vehicles copied before the press are rolled back too.
    QCOMPARE(PlanningKm(state.Db), before);
    QVERIFY(!window->visible);
}

QTEST_GUILESS_MAIN(TstCopyToPlanning)
#include "tst_copy_to_planning.moc"
