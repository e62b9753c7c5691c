/*
 * Data-driven Qt tests pin the benefit formulas to worked numbers: days available in the current
 * and planning year, months for the standby charge, the reduction for personal driving, the
 * standby and operating cost charges, the reimbursement deductions and the test for an operating
 * cost of zero. Each check pairs a *_data slot, which adds one row per case, with a slot that
 * fetches that row's columns and compares the formula's result. init builds a fresh CoreState and
 * TestEnv before every row and sets the two per km rates to 0.27 and 0.24, so no row sees another
 * row's state.
 */
#include "core_state.h"
#include "days.h"
#include "formulas.h"
#include "km_rates.h"
#include "test_env.h"

#include <QTest>

namespace {
// Parses decimal text into Currency and dereferences the result at once; every literal passed here
// is a plain decimal.
Currency C(const char* text) {
    return *Currency::parseDecimal(QString::fromLatin1(text));
}
// Wraps a date in QVariant, the form the day-count formulas take.
QVariant D(int y, int m, int d) {
    return QDate(y, m, d);
}
// Rows use this year-100 date as the empty date: 'both empty dates' expects it to count like a
// null variant, giving 365 and 366 days.
const QVariant kEmpty = QDate(100, 1, 1);
} // namespace

class TstFormulas : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row, so each row gets a CoreState and TestEnv of its own; TestEnv is built
    // on *state.
    void init() {
        state = std::make_unique<CoreState>();
        env = std::make_unique<TestEnv>(*state);
        SetKmRates(0.27f, 0.24f);
    }
    // Tears down in the reverse order of init, env first, since it was built from *state.
    void cleanup() {
        env.reset();
        state.reset();
    }

    void daysAvailable_data();
    void daysAvailable();
    void months_data();
    void months();
    void reduction_data();
    void reduction();
    void standbyCharge_data();
    void standbyCharge();
    void operatingCost_data();
    void operatingCost();
    void reimbursements();
    void operatingCostZero_data();
    void operatingCostZero();

private:
    std::unique_ptr<CoreState> state;
    std::unique_ptr<TestEnv> env;
};

// Both ends of a span count: 'date texts' runs from 15 March to 31 December 2015, 365 - 73 = 292
// days, plus 1 January in 2016. Null, unparsable and empty dates leave the whole of both years,
// 365 for 2015 and 366 for 2016.
void TstFormulas::daysAvailable_data() {
    QTest::addColumn<QVariant>("available");
    QTest::addColumn<QVariant>("returned");
    QTest::addColumn<int>("cur");
    QTest::addColumn<int>("next");
    QTest::newRow("both null") << QVariant() << QVariant() << 365 << 366;
    QTest::newRow("both empty dates") << kEmpty << kEmpty << 365 << 366;
    QTest::newRow("texts that are no dates")
        << QVariant(QStringLiteral("abc")) << QVariant(QString()) << 365 << 366;
    // Only the 2015 part counts for the current year, 31 + 28 + 31 = 90 days up to 31 March, and
    // the planning year gets none.
    QTest::newRow("2014 to March") << D(2014, 6, 1) << D(2015, 3, 31) << 90 << 0;
    QTest::newRow("last day of 2015") << D(2015, 12, 31) << kEmpty << 1 << 366;
    QTest::newRow("from 5 January 2016") << D(2016, 1, 5) << QVariant() << 0 << 362;
    // A return before the start, or a return before 2015, leaves no days in either year.
    QTest::newRow("returned before available") << D(2015, 6, 1) << D(2015, 5, 1) << 0 << 0;
    QTest::newRow("returned 31 December 2014") << D(2013, 1, 1) << D(2014, 12, 31) << 0 << 0;
    QTest::newRow("date texts") << QVariant(QStringLiteral("2015-03-15"))
                                << QVariant(QStringLiteral("2016-01-01")) << 292 << 1;
}

void TstFormulas::daysAvailable() {
    QFETCH(QVariant, available);
    QFETCH(QVariant, returned);
    QFETCH(int, cur);
    QFETCH(int, next);
    // int() puts the result in the column's type so QCOMPARE compares like with like.
    QCOMPARE(int(DaysAvailCur(available, returned)), cur);
    QCOMPARE(int(DaysAvailNext(available, returned)), next);
}

// The rows fit days divided by 30: below 30 days the months keep two decimals (10 -> 0.33), from
// 30 on they are whole with halves going to even (45 -> 1.5 -> 2, 75 -> 2.5 -> 2, 135 -> 4.5 ->
// 4), and 365 or 366 give 12.
void TstFormulas::months_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<float>("months");
    for (auto [d, m] : std::initializer_list<std::pair<int, float>>{{0, 0.0f},
                                                                    {10, 0.33f},
                                                                    {20, 0.67f},
                                                                    {30, 1.0f},
                                                                    {31, 1.0f},
                                                                    {45, 2.0f},
                                                                    {75, 2.0f},
                                                                    {135, 4.0f},
                                                                    {365, 12.0f},
                                                                    {366, 12.0f}})
        QTest::addRow("%d days", d) << d << m;
}

void TstFormulas::months() {
    QFETCH(int, days);
    QFETCH(float, months);
    // QCOMPARE on float uses a fuzzy compare, so two-decimal expectations such as 0.33 match.
    QCOMPARE(SBCMonths(int16_t(days)), months);
}

void TstFormulas::reduction_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("totalKm");
    QTest::addColumn<int>("personalKm");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("numerator");
    QTest::addColumn<QString>("divisor");
    QTest::newRow("quarter personal") << 365 << 20000 << 5000 << "0.25"
                                      << "5000"
                                      << "20004";
    QTest::newRow("exactly half personal") << 365 << 20000 << 10000 << "1"
                                           << "0"
                                           << "20004";
    QTest::newRow("1667 a month") << 365 << 50000 << 20004 << "1"
                                  << "0"
                                  << "20004";
    QTest::newRow("business only a third") << 365 << 30000 << 20003 << "1"
                                           << "0"
                                           << "20004";
    // No km driven gives a rate of 0, not 1.
    QTest::newRow("driven 0 km") << 365 << 0 << 0 << "0"
                                 << "0"
                                 << "20004";
    // Zero days give a divisor of 0 while the rate stays 1.
    QTest::newRow("no days") << 0 << 10000 << 100 << "1"
                             << "0"
                             << "0";
    QTest::newRow("two vehicles combined") << 365 << 24000 << 6000 << "0.2999"
                                           << "6000"
                                           << "20004";
}

void TstFormulas::reduction() {
    QFETCH(int, days);
    QFETCH(int, totalKm);
    QFETCH(int, personalKm);
    QFETCH(QString, rate);
    QFETCH(QString, numerator);
    QFETCH(QString, divisor);
    QCOMPARE(SBCRednRate(int16_t(days), totalKm, personalKm), *Currency::parseDecimal(rate));
    QCOMPARE(SBCRednNumerator(int16_t(days), totalKm, personalKm),
             *Currency::parseDecimal(numerator));
    QCOMPARE(SBCRednDivisor(int16_t(days), totalKm, personalKm), *Currency::parseDecimal(divisor));
}

// The rows fit 33900 x 2% x 12 months x 0.25 = 2034 for a purchase, 500 x 2/3 x 12 = 4000 for a
// monthly lease and 25000 x 1.5% x 12 = 4500 for a salesperson's purchase. The cost type is read
// without regard to case ('m'), and a period lease 'P' takes 6000 x 2/3 = 4000 whatever the
// months, even at zero days.
void TstFormulas::standbyCharge_data() {
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("costType");
    QTest::addColumn<bool>("salesperson");
    QTest::addColumn<int>("days");
    QTest::addColumn<float>("reduction");
    QTest::addColumn<int>("expected");
    QTest::newRow("purchased, quarter use") << "33900"
                                            << "C" << false << 365 << 0.25f << 2034;
    QTest::newRow("monthly lease 500") << "500"
                                       << "M" << false << 365 << 1.0f << 4000;
    QTest::newRow("monthly lease 5000, exactly two thirds") << "5000"
                                                            << "m" << false << 365 << 1.0f << 40000;
    QTest::newRow("lease for the period") << "6000"
                                          << "P" << false << 365 << 1.0f << 4000;
    QTest::newRow("salesperson") << "25000"
                                 << "C" << true << 365 << 1.0f << 4500;
    QTest::newRow("no days, purchased") << "30000"
                                        << "C" << false << 0 << 1.0f << 0;
    QTest::newRow("no days, monthly lease") << "500"
                                            << "M" << false << 0 << 1.0f << 0;
    QTest::newRow("no days, period lease") << "6000"
                                           << "P" << false << 0 << 1.0f << 4000;
    QTest::newRow("driven 0 km") << "30000"
                                 << "C" << false << 365 << 0.0f << 0;
    // 39596 x 2% x 12 x 0.2999 = 2849.96, which rounds to 2850.
    QTest::newRow("combined owned") << "39596"
                                    << "C" << false << 365 << 0.2999f << 2850;
    QTest::newRow("combined leases") << "501"
                                     << "M" << false << 365 << 1.0f << 4008;
}

void TstFormulas::standbyCharge() {
    QFETCH(QString, cost);
    QFETCH(QString, costType);
    QFETCH(bool, salesperson);
    QFETCH(int, days);
    QFETCH(float, reduction);
    QFETCH(int, expected);
    const float rate = static_cast<float>(SBCRate(costType, salesperson).toDouble());
    QCOMPARE(SBCCalc1(*Currency::parseDecimal(cost), rate, reduction, SBCMonths(int16_t(days)),
                      costType),
             Currency::fromWhole(expected));
}

void TstFormulas::operatingCost_data() {
    QTest::addColumn<int>("totalKm");
    QTest::addColumn<int>("personalKm");
    QTest::addColumn<bool>("useOptional");
    QTest::addColumn<int>("standby");
    QTest::addColumn<int>("expected");
    QTest::addColumn<qint64>("optional");
    QTest::newRow("per km") << 20000 << 5000 << false << 2034 << 1350
                            << qint64(OptionalNotApplicable);
    QTest::newRow("optional lower") << 20000 << 5000 << true << 2034 << 1017 << qint64(1017);
    QTest::newRow("exactly half personal")
        << 20000 << 10000 << true << 4000 << 2000 << qint64(2000);
    QTest::newRow("over half personal")
        << 20000 << 10001 << true << 4000 << 2700 << qint64(OptionalNotApplicable);
    QTest::newRow("40.50 rounds to even")
        << 1000 << 150 << false << 0 << 40 << qint64(OptionalNotApplicable);
    QTest::newRow("13.50 rounds to even")
        << 1000 << 50 << false << 0 << 14 << qint64(OptionalNotApplicable);
    // With no standby charge the result is 0, yet OpCostCalc1Optional still reports
    // OptionalNotApplicable.
    QTest::newRow("optional, no standby")
        << 1000 << 100 << true << 0 << 0 << qint64(OptionalNotApplicable);
    QTest::newRow("half of an odd charge") << 20000 << 5000 << true << 2035 << 1018 << qint64(1018);
}

void TstFormulas::operatingCost() {
    QFETCH(int, totalKm);
    QFETCH(int, personalKm);
    QFETCH(bool, useOptional);
    QFETCH(int, standby);
    QFETCH(int, expected);
    QFETCH(qint64, optional);
    const Currency s = Currency::fromWhole(standby);
    QCOMPARE(OpCostCalc1(false, totalKm, personalKm, useOptional, s, true),
             Currency::fromWhole(expected));
    QCOMPARE(OpCostCalc1Optional(false, totalKm, personalKm, useOptional, s),
             Currency::fromWhole(optional));
    // The rates of each year and kind.
    state->KmRateNextYearSman = 0.26f;
    // Only KmRateNextYearSman changes here and only OpCostRate(true, false) follows it; the other
    // two calls still give the rates set by SetKmRates in init.
    QCOMPARE(OpCostRate(true, false), C("0.26"));
    QCOMPARE(OpCostRate(true, true), C("0.24"));
    QCOMPARE(OpCostRate(false, false), C("0.27"));
}

// SBCCalc2 gives whole dollars, and a reimbursement above the charge gives an empty Currency
// rather than a negative amount. OpCostCalc2 rounds the charge to whole dollars (1000.50 -> 1000)
// but keeps the cents of the reimbursement in the difference (1000 - 100.50 = 899.50).
void TstFormulas::reimbursements() {
    QCOMPARE(SBCCalc2(C("1000"), C("0.50")), C("1000")); // 999.50 to even
    QCOMPARE(SBCCalc2(C("1000"), C("1.50")), C("998"));  // 998.50 to even
    QCOMPARE(SBCCalc2(C("1000"), C("2000")), Currency());
    QCOMPARE(OpCostCalc2(C("1000"), C("100.50")), C("899.50"));
    QCOMPARE(OpCostCalc2(C("1000.50"), C("0")), C("1000"));
    QCOMPARE(OpCostCalc2(C("100"), C("200")), Currency());
}

// The operating cost is zero when the reimbursement covers the personal share of the actual cost,
// 4000 x 2500 / 10000 = 1000; a cent less, no actual cost or no km at all each give false.
void TstFormulas::operatingCostZero_data() {
    QTest::addColumn<int>("totalKm");
    QTest::addColumn<int>("personalKm");
    QTest::addColumn<QString>("reimbursement");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("zero");
    QTest::newRow("reimbursed the personal share exactly") << 10000 << 2500 << "1000"
                                                           << "4000" << true;
    QTest::newRow("a cent short") << 10000 << 2500 << "999.99"
                                  << "4000" << false;
    QTest::newRow("no actual cost") << 10000 << 2500 << "1000"
                                    << "0" << false;
    QTest::newRow("no km") << 0 << 0 << "1000"
                           << "4000" << false;
}

void TstFormulas::operatingCostZero() {
    QFETCH(int, totalKm);
    QFETCH(int, personalKm);
    QFETCH(QString, reimbursement);
    QFETCH(QString, actual);
    QFETCH(bool, zero);
    QCOMPARE(OpCostZero(totalKm, personalKm, *Currency::parseDecimal(reimbursement),
                        *Currency::parseDecimal(actual)),
             zero);
}

// Expands to a main that runs the slots without a GUI application; the .moc include supplies the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TstFormulas)
#include "tst_formulas.moc"
