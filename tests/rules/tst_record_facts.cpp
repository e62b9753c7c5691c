/*
 * Tests the typed readers that turn a row's field into a Fact: that they convert as the CStrX,
 * CIntX, CLngX and CCurX conversions do, that a faulty amount is reported only when it is taken
 * with required() or orZero(), and that CalcTB and CalcTBCombined fault only on fields they use.
 * Each test builds a TestEnv whose prompts record every message shown. One Answer::Ok is queued
 * per expected report before the call. The titles shown are then compared in order.
 */
#include "benefit.h"
#include "conversions.h"
#include "km_rates.h"
#include "record_facts.h"
#include "test_env.h"

#include <QTest>

namespace {
// The parsed value is dereferenced unchecked, so callers pass only literal text that parses as a
// decimal.
Currency C(const char* text) {
    return *Currency::parseDecimal(QString::fromLatin1(text));
}
// Wrapped in a QVariant so an amount can be stored in a Row or passed as a data column.
QVariant cur(const char* text) {
    return QVariant::fromValue(C(text));
}

// A value below the lowest amount a Currency holds: CCurX reports an overflow.
const QVariant kTooLow(-1e20);

// Collects the title of each prompt in the order shown, so a test checks both which reports
// appeared and how many.
QStringList Titles(ScriptedPrompts& prompts) {
    QStringList titles;
    for (const ScriptedPrompts::Shown& s : prompts.shown)
        titles << s.request.title;
    return titles;
}

// An owned car of all 2015 and 2016 at 30,000, no tax, 5,000 of 20,000 km personal.
Row Vehicle() {
    Row v;
    const QVariantMap fields{
        {"DateAvailable", QDate(2015, 1, 1)}, {"DateReturned", QVariant()}, {"Leased", false},
        {"CostType", QStringLiteral("C")},    {"Cost", cur("30000")},
    };
    for (auto it = fields.begin(); it != fields.end(); ++it)
        v.set(it.key(), it.value());
    // Each yearly field exists once per suffix, Cur for the current year and Plan for the planning
    // year; 365 and 366 are the days of 2015 and 2016.
    for (const char* year : {"Cur", "Plan"}) {
        const QString y = QString::fromLatin1(year);
        v.set(QStringLiteral("DaysAvailable") + y, y == QLatin1String("Cur") ? 365 : 366);
        v.set(QStringLiteral("TotalKm") + y, 20000);
        v.set(QStringLiteral("PersonalKm") + y, 5000);
        for (const char* money : {"SBCReimb", "OpCostReimb", "ActualCost"})
            v.set(QString::fromLatin1(money) + y, cur("0"));
    }
    // GST and PST are the current-year taxes, with their planning twins carrying a Plan suffix
    // after the name rather than Cur.
    for (const char* tax : {"GST", "PST", "GSTPlan", "PSTPlan"})
        v.set(QString::fromLatin1(tax), cur("0"));
    return v;
}
} // namespace

class TstRecordFacts : public QObject {
    Q_OBJECT
private slots:
    void readersConvertAsTheConversionsDo_data();
    void readersConvertAsTheConversionsDo();
    void useOfAnAmount_data();
    void useOfAnAmount();
    void faultsOnlyWhereAFieldIsUsed_data();
    void faultsOnlyWhereAFieldIsUsed();
};

// Whatever a field holds, its fact reads as CStrX, CIntX, CLngX and CCurX read it,
// and is null exactly when the field is.
void TstRecordFacts::readersConvertAsTheConversionsDo_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("null") << QVariant();
    QTest::newRow("empty text") << QVariant(QString());
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc"));
    QTest::newRow("decimal text") << QVariant(QStringLiteral(" -12.34565 "));
    QTest::newRow("half to even") << QVariant(6.5);
    QTest::newRow("beyond a short") << QVariant(40000);
    QTest::newRow("beyond a long") << QVariant(qlonglong(-3000000000LL));
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("amount") << cur("1234.5678");
    QTest::newRow("date") << QVariant(QDate(2015, 7, 1));
}

void TstRecordFacts::readersConvertAsTheConversionsDo() {
    QFETCH(QVariant, value);
    // A fresh TestEnv per data row, so prompts left from another row cannot satisfy the final
    // empty check.
    TestEnv env;
    Row row;
    row.set(QStringLiteral("F"), value);
    const QString f = QStringLiteral("F");
    const Fact<QString> text = TextFact(row, f);
    const Fact<int16_t> whole = IntFact(row, f);
    const Fact<int32_t> longWhole = LongFact(row, f);
    const Fact<Currency> amount = CurrencyFact(row, f);
    // All four readers agree on nullness with the raw variant, whatever its type.
    for (bool isNull : {text.isNull(), whole.isNull(), longWhole.isNull(), amount.isNull()})
        QCOMPARE(isNull, value.isNull());
    QCOMPARE(text.orZero(), CStrX(value));
    QCOMPARE(whole.orZero(), CIntX(value));
    QCOMPARE(longWhole.orZero(), CLngX(value));
    QCOMPARE(amount.orZero(), CCurX(value));
    // Reading never prompts, even for text such as "abc" that cannot convert.
    QVERIFY(env.prompts().shown.isEmpty());
}

// A null amount is 0 where it may be missing and error 94 where it is required; a
// refused conversion is reported (under CCurX, as the conversion does) only when
// the amount is used, and reads as 0.
void TstRecordFacts::useOfAnAmount_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QStringList>("reports");
    const QStringList none;
    const QStringList overflow{QStringLiteral("Functions.CCurX")};
    QTest::newRow("null may be missing") << QVariant() << false << "0" << 0 << none;
    QTest::newRow("null required") << QVariant() << true << "0" << 94 << none;
    QTest::newRow("text required") << QVariant(QStringLiteral("abc")) << true << "0" << 0 << none;
    QTest::newRow("amount required") << cur("12.5") << true << "12.5" << 0 << none;
    QTest::newRow("too low") << kTooLow << false << "0" << 0 << overflow;
    QTest::newRow("too low required") << kTooLow << true << "0" << 0 << overflow;
}

void TstRecordFacts::useOfAnAmount() {
    QFETCH(QVariant, value);
    QFETCH(bool, required);
    QFETCH(QString, expected);
    QFETCH(int, failure);
    QFETCH(QStringList, reports);
    TestEnv env;
    Row row;
    row.set(QStringLiteral("Cost"), value);
    const Fact<Currency> cost = CurrencyFact(row, QStringLiteral("Cost"));
    QVERIFY(env.prompts().shown.isEmpty()); // reading alone reports nothing
    // One Ok is queued per expected report, so each prompt shown has an answer waiting.
    for (int i = 0; i < reports.size(); ++i)
        env.prompts().answer(Answer::Ok);
    // Stays 0 when nothing is thrown, which is how a failure column of 0 means no Failure is
    // expected.
    int raised = 0;
    // When required() throws, got keeps this default value. The "null required" row expects error
    // 94 together with "0", so a default Currency compares equal to 0.
    Currency got;
    try {
        got = required ? cost.required() : cost.orZero();
    } catch (const Failure& e) {
        raised = e.number();
    }
    QCOMPARE(raised, failure);
    QCOMPARE(got, *Currency::parseDecimal(expected));
    // For "too low" exactly one Functions.CCurX report is expected, whether the amount is required
    // or may be missing.
    QCOMPARE(Titles(env.prompts()), reports);
}

// The benefit rules convert every field of the records first; a field a
// calculation does not use changes nothing, one it uses fails as it always did.
void TstRecordFacts::faultsOnlyWhereAFieldIsUsed_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("salesperson");
    QTest::addColumn<bool>("combined");
    QTest::addColumn<QString>("expected"); // "clean": as without the changes
    QTest::addColumn<QStringList>("reports");
    const QStringList none;
    const QString clean = QStringLiteral("clean");
    // For a salesperson CalcTB yields the clean amount with no report, so the too-low Cost goes
    // unread there.
    QTest::newRow("salesperson's own cost")
        << QVariantMap{{"Cost", kTooLow}} << true << false << clean << none;
    // 1350 equals 5,000 personal km at the 0.27 rate set below. It is the same term the combined
    // row adds to 60,000 to reach 61350.
    QTest::newRow("own cost") << QVariantMap{{"Cost", kTooLow}} << false << false << "1350"
                              << QStringList{QStringLiteral("Functions.CCurX")};
    // CalcTB treats a null cost type as a fault and reports it, unlike the combined row further
    // down.
    QTest::newRow("null cost type") << QVariantMap{{"CostType", QVariant()}} << false << false
                                    << "0" << QStringList{QStringLiteral("Employee.CalcTB")};
    QTest::newRow("null reimbursement")
        << QVariantMap{{"SBCReimbCur", QVariant()}} << false << false << clean << none;
    // Read as empty, not as a fault: not "C", so two thirds of 30,000 x 12 x 0.25.
    QTest::newRow("null cost type, combined")
        << QVariantMap{{"CostType", QVariant()}} << false << true << "61350" << none;
    QTest::newRow("null reimbursement, combined")
        << QVariantMap{{"SBCReimbCur", QVariant()}} << false << true << "0"
        << QStringList{QStringLiteral("Employee.CalcTBCombined")};
    // In CalcTBCombined a salesperson's null Cost is used and reported, while the row above shows
    // CalcTB never reads it.
    QTest::newRow("null salesperson's own cost, combined")
        << QVariantMap{{"Cost", QVariant()}} << true << true << "0"
        << QStringList{QStringLiteral("Employee.CalcTBCombined")};
    QTest::newRow("null planning figures, combined")
        << QVariantMap{{"DaysAvailablePlan", QVariant()}, {"GSTPlan", QVariant()}} << false << true
        << clean << none;
    // A return date before 2015 leaves the car absent from the current year, so a null TotalKmCur
    // yields 0 with no report.
    QTest::newRow("null figures of a year the car was not there, combined")
        << QVariantMap{{"DateReturned", QDate(2014, 12, 31)}, {"TotalKmCur", QVariant()}} << false
        << true << "0" << none;
}

void TstRecordFacts::faultsOnlyWhereAFieldIsUsed() {
    QFETCH(QVariantMap, changes);
    QFETCH(bool, salesperson);
    QFETCH(bool, combined);
    QFETCH(QString, expected);
    QFETCH(QStringList, reports);
    TestEnv env;
    // The per-km rates are set before any calculation, since the expected amounts depend on 0.27.
    SetKmRates(0.27f, 0.24f);
    Row employee, company;
    // The flag is stored as -1 for true and 0 for false.
    employee.set(QStringLiteral("Salesperson"), salesperson ? -1 : 0);
    company.set(QStringLiteral("AveCostCurr"), cur("30000"));
    company.set(QStringLiteral("AveCostPlan"), cur("0"));
    // The combined calculation is given a one-vehicle list, so both paths see the same car.
    auto benefit = [&](const Row& v) {
        return combined ? CalcTBCombined({v}, employee, company, true)
                        : CalcTB(v, employee, company, true);
    };
    // Computed from an unchanged vehicle with no answers queued. The check that it is positive
    // keeps the "clean" rows from passing trivially on 0.
    const Currency cleanAmount = benefit(Vehicle());
    QVERIFY(cleanAmount > Currency());

    Row vehicle = Vehicle();
    // Each change overwrites one field of a fresh vehicle; a null QVariant makes that field null.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        vehicle.set(it.key(), it.value());
    for (int i = 0; i < reports.size(); ++i)
        env.prompts().answer(Answer::Ok);
    QCOMPARE(benefit(vehicle),
             expected == QLatin1String("clean") ? cleanAmount : *Currency::parseDecimal(expected));
    QCOMPARE(Titles(env.prompts()), reports);
}

QTEST_GUILESS_MAIN(TstRecordFacts)
#include "tst_record_facts.moc"
