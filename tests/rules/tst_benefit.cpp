/*
 * Checks the vehicle benefit rules (CalcTB, CalcTBCombined, PerPayPeriod, IsCombined,
 * EmployeeYearBenefit) against hand-worked figures. Each case builds a Fixture: a freshly opened
 * database holding company 1 and employee 1. The case then adjusts those rows with raw SQL
 * assignments, inserts vehicles, and compares the computed Currency with the expected text.
 * Data-driven cases pair a _data function with its slot through QTest columns. Cases that change
 * the current year set it back to kFirstYear at their end, so later cases see the default year.
 */
#include "benefit.h"
#include "km_rates.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "table_setup.h"
#include "test_env.h"

#include <QTest>

namespace {
// Dereferences the parse result without checking it, so callers must pass text that is known to be
// a valid decimal.
Currency C(const char* text) {
    return *Currency::parseDecimal(QString::fromLatin1(text));
}

// A small database with one company and one employee; vehicles are added per case.
struct Fixture {
    // Declared before env on purpose: members are built in declaration order, and env is
    // constructed from state.
    ProgramState state;
    TestEnv env{state};
    Fixture() {
        // The rates are set before the database opens. The worked figures use 0.27 per personal
        // kilometre, and 0.24 in the salesperson case.
        SetKmRates(0.27f, 0.24f);
        OpenDatabase();
        // An AveCostPlan of zero is what the salesperson cases rely on when they expect no
        // planning-year average cost until they set one.
        state.Db.execute(
            QStringLiteral(
                "INSERT INTO Company (Name1, AveCostCurr, AveCostPlan) VALUES ('Co', ?, ?)"),
            {QVariant::fromValue(C("30000")), QVariant::fromValue(C("0"))});
        // The 26 pay periods are the divisor in the per-pay-period figures, for example 4,470 /
        // 26.
        state.Db.execute(QStringLiteral(
            "INSERT INTO Employee (CompanyNumber, Name, PayPeriods) VALUES (1, 'Emp', 26)"));
    }
    // The UPDATE has no WHERE clause, so it touches every employee row. The fixture holds only
    // one.
    void employee(const QString& assignments) {
        state.Db.execute(QStringLiteral("UPDATE Employee SET ") + assignments);
    }
    void company(const QString& assignments) {
        state.Db.execute(QStringLiteral("UPDATE Company SET ") + assignments);
    }
    // Values in the order: DateAvailable, DateReturned, Leased, CostType, Cost, GST, PST,
    // DaysAvailableCur, TotalKmCur, PersonalKmCur.
    void vehicle(const QVariantList& v, const QString& more = {}) {
        // v must hold exactly ten values in the order listed above. The company and employee
        // numbers are always 1.
        state.Db.execute(
            QStringLiteral(
                "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, DateAvailable, "
                "DateReturned, Leased, CostType, Cost, GST, PST, DaysAvailableCur, "
                "TotalKmCur, PersonalKmCur) VALUES (1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            v);
        // The extra assignments target lastInsertId, so they must run straight after the insert
        // they refine.
        if (!more.isEmpty())
            state.Db.execute(QStringLiteral("UPDATE Vehicle SET ") + more +
                                 QStringLiteral(" WHERE VehicleNumber = ?"),
                             {state.Db.lastInsertId()});
    }
    // Newest DateAvailable comes first, so tb() works on the most recently available vehicle.
    // Description breaks ties.
    QVector<Row> vehicles() {
        return state.Db.select(
            QStringLiteral("SELECT * FROM Vehicle ORDER BY DateAvailable DESC, Description"));
    }
    // first() needs at least one row, which the constructor's insert provides.
    Row emp() { return state.Db.select(QStringLiteral("SELECT * FROM Employee")).first(); }
    Row co() { return state.Db.select(QStringLiteral("SELECT * FROM Company")).first(); }
    Currency tb(bool current) { return CalcTB(vehicles().first(), emp(), co(), current); }
    Currency combined(bool current) { return CalcTBCombined(vehicles(), emp(), co(), current); }
};

QVariant cur(const char* t) {
    return QVariant::fromValue(C(t));
}
// An owned car has Leased false and cost type "C"; the cost, GST and PST go in as Currency values.
QVariantList owned(const QDate& from, const QVariant& to, const char* cost, const char* gst,
                   const char* pst, int days, int total, int personal) {
    return {from, to,    false,   QStringLiteral("C"), cur(cost), cur(gst), cur(pst),
            days, total, personal};
}
// A lease has Leased true and the given cost type; its payment goes into Cost, with GST and PST at
// zero.
QVariantList lease(const QDate& from, const QVariant& to, const char* type, const char* payment,
                   int days, int total, int personal) {
    return {from, to,    true,    QString::fromLatin1(type), cur(payment), cur("0"), cur("0"),
            days, total, personal};
}
} // namespace

// Each *_data slot feeds the slot of the same name without the suffix, one row per newRow.
class TstBenefit : public QObject {
    Q_OBJECT
private slots:
    void singleVehicle_data();
    void singleVehicle();
    void salespersonUsesTheAverageCost();
    void nullCostTypeIsReported();
    void perPayPeriod_data();
    void perPayPeriod();
    void combinedOwned();
    void combinedLeases();
    void combinability();
    void combinedSalespersonPlanningYear();
    void combinedPlanningYearHas366Days();
    void typedFactsGiveTheRowsBenefit();
    void reliefOf2020And2021_data();
    void reliefOf2020And2021();
    void reliefFieldFollowsTheYears();
};

void TstBenefit::singleVehicle_data() {
    QTest::addColumn<QVariantList>("vehicle");
    QTest::addColumn<QString>("more");
    QTest::addColumn<bool>("useOptional");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("planning");
    const QDate jan1(2015, 1, 1);
    // 2% x 33,900 x 12 x 5,000/20,004 = 2,034 and 5,000 x 0.27 = 1,350. The planning
    // year holds no kilometres: reduction factor 0 and no operating cost.
    QTest::newRow("worked example")
        << owned(jan1, QVariant(), "30000", "1500", "2400", 365, 20000, 5000) << QString() << false
        << "3384"
        << "0";
    // The optional method gives half the reduced standby charge, 2,034 / 2 = 1,017. That is below
    // the 1,350 per-km charge, so the benefit is 2,034 + 1,017 = 3,051.
    QTest::newRow("optional lower")
        << owned(jan1, QVariant(), "30000", "1500", "2400", 365, 20000, 5000) << QString() << true
        << "3051"
        << "0";
    // A vehicle returned before 2015 gives 0 in both years, even with planning-year days and
    // kilometres filled in.
    QTest::newRow("returned 31 December 2014")
        << owned(QDate(2014, 1, 1), QDate(2014, 12, 31), "30000", "1500", "2400", 365, 20000, 5000)
        << QStringLiteral("DaysAvailablePlan = 366, TotalKmPlan = 20000, PersonalKmPlan = 5000")
        << false << "0"
        << "0";
    QTest::newRow("planning-year taxes")
        << owned(jan1, QVariant(), "30000", "1500", "2400", 365, 20000, 5000)
        << QStringLiteral("GSTPlan = 0, PSTPlan = 0, DaysAvailablePlan = 366, TotalKmPlan = 20000, "
                          "PersonalKmPlan = 5000")
        << false << "3384"
        << "3150"; // 2% x 30,000 x 12 x 0.2500 = 1,800 + 1,350
    // Stored currency is in ten-thousandths: 1005000 is 100.50. So 3,384 - 100.50 = 3,283.50, with
    // the cents kept rather than rounded away.
    QTest::newRow("reimbursement keeps its cents")
        << owned(jan1, QVariant(), "30000", "1500", "2400", 365, 20000, 5000)
        << QStringLiteral("OpCostReimbCur = 1005000") << false << "3283.50"
        << "0";
    // Reimbursements far above the benefit give 0, not a negative amount.
    QTest::newRow("reimbursed more than due")
        << owned(jan1, QVariant(), "30000", "1500", "2400", 365, 20000, 5000)
        << QStringLiteral("OpCostReimbCur = 50000000, SBCReimbCur = 50000000") << false << "0"
        << "0";
    // Personal use is 6,000 of 10,000 km, over half, so there is no reduction. Two thirds of 500 x
    // 12 is 4,000, and 6,000 x 0.27 is 1,620.
    QTest::newRow("monthly lease")
        << lease(jan1, QVariant(), "M", "500", 365, 10000, 6000) << QString() << false << "5620"
        << "0"; // 4,000 + 1,620
    // Type "P" treats 6,000 as the period's payment: two thirds of it, 4,000, in both years,
    // although no days or kilometres are given.
    QTest::newRow("lease without months")
        << lease(jan1, QVariant(), "P", "6000", 0, 0, 0) << QString() << false << "4000"
        << "4000";
}

void TstBenefit::singleVehicle() {
    QFETCH(QVariantList, vehicle);
    QFETCH(QString, more);
    QFETCH(bool, useOptional);
    QFETCH(QString, current);
    QFETCH(QString, planning);
    Fixture fx;
    fx.employee(QStringLiteral("UseOptionalCalc = %1").arg(useOptional ? 1 : 0));
    fx.vehicle(vehicle, more);
    // current and planning come from the data row and are parsed the same way the figures are.
    QCOMPARE(fx.tb(true), *Currency::parseDecimal(current));
    QCOMPARE(fx.tb(false), *Currency::parseDecimal(planning));
    // None of these rows may raise a prompt; only a bad cost type should.
    QVERIFY(fx.env.prompts().shown.isEmpty());
}

void TstBenefit::salespersonUsesTheAverageCost() {
    Fixture fx;
    fx.employee(QStringLiteral("Salesperson = 1"));
    // Personal driving over half: no reduction. 1.5% x 30,000 x 12 = 5,400 and
    // 6,000 x 0.24 = 1,440, whatever the vehicle's own cost.
    fx.vehicle(
        owned(QDate(2015, 1, 1), QVariant(), "99999", "0", "0", 365, 10000, 6000),
        QStringLiteral("DaysAvailablePlan = 366, TotalKmPlan = 10000, PersonalKmPlan = 6000"));
    QCOMPARE(fx.tb(true), C("6840"));
    QCOMPARE(fx.tb(false), C("6840")); // no planning-year average cost: the current one
    // 320000000 ten-thousandths is 32,000, and 1.5% x 32,000 x 12 = 5,760.
    fx.company(QStringLiteral("AveCostPlan = 320000000"));
    QCOMPARE(fx.tb(false), C("7200")); // 5,760 + 1,440
}

void TstBenefit::nullCostTypeIsReported() {
    Fixture fx;
    fx.vehicle(owned(QDate(2015, 1, 1), QVariant(), "30000", "0", "0", 365, 20000, 5000));
    // The insert always supplies a cost type, so NULL is forced afterwards with a direct UPDATE.
    fx.state.Db.execute(QStringLiteral("UPDATE Vehicle SET CostType = NULL"));
    // The answer is queued before CalcTB runs, so the prompt the NULL cost type raises finds a
    // reply. The result is then an empty Currency.
    fx.env.prompts().answer(Answer::Ok);
    QCOMPARE(fx.tb(true), Currency());
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Employee.CalcTB"));
}

// Expected values follow (amount - included) / (periods - toDate), rounded. For example, (3,200 -
// 1,000) / 16 = 137.50 becomes 138, and (3,200 - 1,013) / 16 = 136.6875 becomes 137.
void TstBenefit::perPayPeriod_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("included");
    QTest::addColumn<int>("periods");
    QTest::addColumn<int>("toDate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none remaining") << "3200"
                                    << "0" << 26 << 26 << "0";
    // Here the remaining-period count is negative, -1, and the result is still 0.
    QTest::newRow("past the last period") << "3200"
                                          << "0" << 26 << 27 << "0";
    QTest::newRow("137.50 to even") << "3200"
                                    << "1000" << 26 << 10 << "138";
    QTest::newRow("136.6875") << "3200"
                              << "1013" << 26 << 10 << "137";
    // (1,000 - 1,160) / 16 = -10: an over-inclusion comes back as a negative amount rather than
    // being clamped.
    QTest::newRow("more included than due") << "1000"
                                            << "1160" << 26 << 10 << "-10";
}

void TstBenefit::perPayPeriod() {
    QFETCH(QString, amount);
    QFETCH(QString, included);
    QFETCH(int, periods);
    QFETCH(int, toDate);
    QFETCH(QString, expected);
    // The period counts are narrowed to int16_t, the type PerPayPeriod takes.
    QCOMPARE(PerPayPeriod(*Currency::parseDecimal(amount), *Currency::parseDecimal(included),
                          int16_t(periods), int16_t(toDate)),
             *Currency::parseDecimal(expected));
}

void TstBenefit::combinedOwned() {
    Fixture fx;
    // The owned cost counts GST and PST: 30,000 + 1,500 + 2,400 = 33,900 for 181 days, then 45,200
    // for 184 days. (33,900 x 181 + 45,200 x 184) / 365 = 39,596.
    fx.vehicle(
        owned(QDate(2015, 1, 1), QDate(2015, 6, 30), "30000", "1500", "2400", 181, 12000, 3000));
    fx.vehicle(owned(QDate(2015, 7, 1), QVariant(), "40000", "2000", "3200", 184, 12000, 3000));
    // 39,596 x 2% x 12 x 0.2999 = 2,850 and 6,000 x 0.27 = 1,620.
    QVERIFY(IsCombined(fx.vehicles()));
    QCOMPARE(fx.combined(true), C("4470"));
    const YearBenefit b = EmployeeYearBenefit(fx.vehicles(), fx.emp(), fx.co(), true, true);
    QCOMPARE(b.amount, C("4470"));
    QCOMPARE(b.perPayFederal, C("172")); // 4,470 / 26 = 171.92
    // Shown one by one instead, the amount is the sum of the single benefits.
    const YearBenefit single = EmployeeYearBenefit(fx.vehicles(), fx.emp(), fx.co(), true, false);
    // The size check keeps [0] and [1] in range. The single-vehicle display must equal the two
    // CalcTB results added together.
    QCOMPARE(single.amount, fx.vehicles().size() == 2
                                ? CalcTB(fx.vehicles()[0], fx.emp(), fx.co(), true) +
                                      CalcTB(fx.vehicles()[1], fx.emp(), fx.co(), true)
                                : Currency());
}

void TstBenefit::combinedLeases() {
    Fixture fx;
    // The operating cost is fully reimbursed, leaving the standby charge alone:
    // 2,380 + 3,630 = 6,010 over 12 months gives 501 a month, x 2/3 x 12 = 4,008.
    const QString reimbursed = QStringLiteral("ActualCostCur = 1000000, OpCostReimbCur = 600000");
    fx.vehicle(lease(QDate(2015, 1, 1), QDate(2015, 6, 30), "M", "400", 181, 5000, 3000),
               reimbursed);
    fx.vehicle(lease(QDate(2015, 7, 1), QVariant(), "M", "600", 184, 5000, 3000), reimbursed);
    QCOMPARE(fx.combined(true), C("4008"));
    // Side by side all year: days capped at 365 while both costs count, so the
    // standby charge is that of both cars: 2% x 60,000 x 12 = 14,400; the
    // kilometres add up, 12,000 x 0.27 = 3,240.
    Fixture fy;
    fy.vehicle(owned(QDate(2015, 1, 1), QVariant(), "30000", "0", "0", 365, 10000, 6000));
    fy.vehicle(owned(QDate(2015, 1, 2), QVariant(), "30000", "0", "0", 365, 10000, 6000));
    // 14,400 + 3,240 = 17,640.
    QCOMPARE(fy.combined(true), C("17640"));
}

void TstBenefit::combinability() {
    Fixture fx;
    fx.vehicle(owned(QDate(2015, 1, 1), QVariant(), "30000", "0", "0", 365, 10000, 6000));
    QVERIFY(!IsCombined(fx.vehicles()));
    // An owned car and a lease together are not combined, even though their dates overlap the
    // year.
    fx.vehicle(lease(QDate(2015, 2, 1), QVariant(), "M", "500", 334, 10000, 6000));
    QVERIFY(!IsCombined(fx.vehicles()));

    Fixture fy;
    fy.vehicle(
        owned(QDate(2015, 1, 1), QDate(2015, 6, 30), "30000", "1500", "2400", 181, 12000, 3000));
    fy.vehicle(owned(QDate(2015, 7, 1), QVariant(), "40000", "2000", "3200", 184, 12000, 3000));
    // Although this vehicle falls outside the year, IsCombined still holds for the three rows.
    fy.vehicle(owned(QDate(2013, 1, 1), QDate(2014, 5, 1), "90000", "0", "0", 365, 99999, 99999));
    QVERIFY(IsCombined(fy.vehicles()));
    QCOMPARE(fy.combined(true), C("4470")); // the 2014 vehicle adds nothing
}

void TstBenefit::combinedSalespersonPlanningYear() {
    Fixture fx;
    fx.employee(QStringLiteral("Salesperson = 1"));
    const QString plan =
        QStringLiteral("DaysAvailablePlan = 183, TotalKmPlan = 10000, PersonalKmPlan = 6000, "
                       "ActualCostPlan = 1000000, OpCostReimbPlan = 600000");
    // Current-year kilometres are zero, so only the planning-year fields count. Personal use is
    // 6,000 of 10,000, over half, so there is no reduction.
    fx.vehicle(owned(QDate(2015, 1, 1), QVariant(), "30000", "0", "0", 365, 0, 0), plan);
    fx.vehicle(owned(QDate(2015, 2, 1), QVariant(), "30000", "0", "0", 334, 0, 0), plan);
    QCOMPARE(fx.combined(false), Currency()); // no planning-year average cost
    fx.company(QStringLiteral("AveCostPlan = 300000000"));
    QCOMPARE(fx.combined(false), C("5400")); // 1.5% x 30,000 x 12
}

// Two cars side by side for 200 days each of the planning year: the days are
// capped at the 366 of 2016, so the cost is (30,000 x 200 x 2) / 366 = 32,787,
// and 2% x 32,787 x 12 = 7,869 plus 6,000 x 0.27 = 1,620.
void TstBenefit::combinedPlanningYearHas366Days() {
    Fixture fx;
    const QString plan =
        QStringLiteral("DaysAvailablePlan = 200, TotalKmPlan = 5000, PersonalKmPlan = 3000");
    fx.vehicle(owned(QDate(2015, 1, 1), QVariant(), "30000", "0", "0", 365, 0, 0), plan);
    fx.vehicle(owned(QDate(2015, 1, 2), QVariant(), "30000", "0", "0", 365, 0, 0), plan);
    // 7,869 + 1,620 = 9,489.
    QCOMPARE(fx.combined(false), C("9489"));
}

// The rules on the facts read once from the rows give what the rules on the rows give.
void TstBenefit::typedFactsGiveTheRowsBenefit() {
    Fixture fx;
    // 10000000 ten-thousandths is 1,000 included federally, with 26 - 10 = 16 periods left. The
    // Quebec figures use the current-year included amount, which is unset.
    fx.employee(QStringLiteral("PayPeriodsToDateCur = 10, TBIncludedCur = 10000000, "
                               "TBIncludedQPlan = 5000000, PayPeriodsToDatePlan = 4"));
    const QString plan =
        QStringLiteral("DaysAvailablePlan = 183, TotalKmPlan = 10000, PersonalKmPlan = 6000");
    fx.vehicle(
        owned(QDate(2015, 1, 1), QDate(2015, 6, 30), "30000", "1500", "2400", 181, 12000, 3000),
        plan);
    fx.vehicle(owned(QDate(2015, 7, 1), QVariant(), "40000", "2000", "3200", 184, 12000, 3000),
               plan);
    const QVector<Row> rows = fx.vehicles();
    const Row emp = fx.emp(), co = fx.co();
    const QVector<VehicleFacts> vehicles = ReadVehicleFacts(rows);
    const EmployeeFacts employee = ReadEmployeeFacts(emp);
    const CompanyFacts company = ReadCompanyFacts(co);
    QCOMPARE(IsCombined(vehicles), IsCombined(rows));
    // Every path is compared for both years, and for both the combined and one-by-one displays, so
    // the typed and row-based versions cannot drift apart.
    for (bool current : {true, false}) {
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(CalcTB(vehicles[i], employee, company, current),
                     CalcTB(rows[i], emp, co, current));
        QCOMPARE(CalcTBCombined(vehicles, employee, company, current),
                 CalcTBCombined(rows, emp, co, current));
        for (bool combined : {true, false}) {
            const YearBenefit typed =
                EmployeeYearBenefit(vehicles, employee, company, current, combined);
            const YearBenefit fromRows = EmployeeYearBenefit(rows, emp, co, current, combined);
            QCOMPARE(typed.amount, fromRows.amount);
            QCOMPARE(typed.perPayFederal, fromRows.perPayFederal);
            QCOMPARE(typed.perPayQuebec, fromRows.perPayQuebec);
        }
    }
    // (4,470 - 1,000) / 16 and 4,470 / 16 (nothing included for Quebec).
    const YearBenefit b = EmployeeYearBenefit(vehicles, employee, company, true, true);
    QCOMPARE(b.amount, C("4470"));
    // 3,470 / 16 = 216.875 rounds to 217, and 4,470 / 16 = 279.375 rounds to 279.
    QCOMPARE(b.perPayFederal, C("217"));
    QCOMPARE(b.perPayQuebec, C("279"));
    QVERIFY(fx.env.prompts().shown.isEmpty());
}

void TstBenefit::reliefOf2020And2021_data() {
    QTest::addColumn<int>("year"); // the current year of the run
    QTest::addColumn<bool>("claimed");
    QTest::addColumn<bool>("useOptional");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("planning");
    // An owned car of $30,000 all year, 10,000 km of which 6,000 personal: employment
    // use 40 %, so neither the reduction nor the optional method applies by itself:
    // 2 % x 30,000 x 12 = 7,200 plus 6,000 x 0.27 = 1,620, 8,820.
    // With the relief (2020 and 2021, for an employee who met the conditions in 2019)
    // the more-than-half employment use counts as met: the standby charge is reduced
    // by 6,000 / 20,004 (0.2999) to 2,159 and the optional method gives half of it,
    // 1,080 (lower than 1,620): 3,239; without the optional method 2,159 + 1,620.
    QTest::newRow("2020, not claimed") << 2020 << false << true << "8820"
                                       << "8820";
    QTest::newRow("2020, claimed") << 2020 << true << true << "3239"
                                   << "3239";
    QTest::newRow("2020, claimed, per km") << 2020 << true << false << "3779"
                                           << "3779";
    // 2019 grants nothing; its planning year 2020 does. 2022 grants nothing.
    QTest::newRow("2019, claimed") << 2019 << true << true << "8820"
                                   << "3239";
    QTest::newRow("2021, claimed") << 2021 << true << true << "3239"
                                   << "8820";
}

void TstBenefit::reliefOf2020And2021() {
    QFETCH(int, year);
    QFETCH(bool, claimed);
    QFETCH(bool, useOptional);
    QFETCH(QString, current);
    QFETCH(QString, planning);
    // The year must be accepted before the fixture opens its database, so the tables are set up
    // for that year.
    QVERIFY(SetCurrentYear(year));
    {
        Fixture fx;
        fx.employee(QStringLiteral("Relief2019 = %1, UseOptionalCalc = %2")
                        .arg(int(claimed))
                        .arg(int(useOptional)));
        // Day counts are read from the calendar, so a leap year such as 2020 gets 366 and the
        // planning year follows its own length.
        const int days = QDate(year, 12, 31).dayOfYear();
        const int next = QDate(year + 1, 12, 31).dayOfYear();
        fx.vehicle(owned(QDate(year, 1, 1), QVariant(), "30000", "0", "0", days, 10000, 6000),
                   QStringLiteral("DaysAvailablePlan = %1, TotalKmPlan = 10000, "
                                  "PersonalKmPlan = 6000")
                       .arg(next));
        QCOMPARE(fx.tb(true), C(current.toLatin1().constData()));
        QCOMPARE(fx.tb(false), C(planning.toLatin1().constData()));
        QVERIFY(fx.env.prompts().shown.isEmpty());
    }
    // Restores the default year so later cases are not run under this row's year.
    SetCurrentYear(kFirstYear);
}

void TstBenefit::reliefFieldFollowsTheYears() {
    // Scans the Employee table definition for the Relief2019 column by name.
    auto hasField = [](Database& db) {
        for (const FieldDef& f : db.tableFields(QStringLiteral("Employee")))
            if (f.name == QLatin1String("Relief2019")) return true;
        return false;
    };
    // The edition's file and a file of a year without the relief have no such field.
    {
        Fixture fx;
        QVERIFY(!hasField(fx.state.Db));
    }
    QVERIFY(SetCurrentYear(2022));
    {
        Fixture fx;
        QVERIFY(!hasField(fx.state.Db));
        // A file of a year without the relief gains the field, unclaimed, in a run
        // whose years have it; and leaves it behind in a run whose years have not.
        QVERIFY(SetCurrentYear(2021));
        // Re-running the table setup under 2021 adds the field, and the check below shows it
        // starts at 0.
        TblSetupAll(fx.state.Db);
        QVERIFY(hasField(fx.state.Db));
        QCOMPARE(fx.emp().value(QStringLiteral("Relief2019")).toInt(), 0);
        fx.employee(QStringLiteral("Relief2019 = 1"));
        // A second setup in the same year keeps the claimed value 1 rather than resetting it.
        TblSetupAll(fx.state.Db);
        QCOMPARE(fx.emp().value(QStringLiteral("Relief2019")).toInt(), 1);
        QVERIFY(SetCurrentYear(2022));
        // Back under 2022, setup drops the field, while the rest of the employee row, such as
        // Name, survives.
        TblSetupAll(fx.state.Db);
        QVERIFY(!hasField(fx.state.Db));
        QCOMPARE(fx.emp().value(QStringLiteral("Name")).toString(), QStringLiteral("Emp"));
        QVERIFY(fx.env.prompts().shown.isEmpty());
    }
    SetCurrentYear(kFirstYear);
}

// Builds a main without a GUI application. The moc include is needed because Q_OBJECT is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TstBenefit)
#include "tst_benefit.moc"
