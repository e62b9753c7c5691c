#include "conversions.h"
#include "core_state.h"
#include "days.h"
#include "formulas.h"
#include "km_rates.h"
#include "program_year.h"
#include "provinces.h"
#include "sales_tax.h"
#include "test_env.h"

#include <QTest>

// The rules that follow the year the program works in. The 2015 edition keeps its
// own; the later years take theirs from their year data.
class TstYears : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void chosenYears();
    void monthsAvailable_data();
    void monthsAvailable();
    void perKmRatesOfTheYear_data();
    void perKmRatesOfTheYear();
    void salesTaxOfTheYear();
    void daysOfTheYears();
    void ratesByTheDay();
    void passengerVehicleBands();
};

void TstYears::cleanup() {
    SetCurrentYear(kFirstYear);
}

void TstYears::chosenYears() {
    QCOMPARE(CurrentYear(), 2015);
    QVERIFY(IsEditionYear());
    QVERIFY(!SetCurrentYear(2014));
    QVERIFY(!SetCurrentYear(2027));
    QCOMPARE(CurrentYear(), 2015);
    QVERIFY(SetCurrentYear(2019));
    QCOMPARE(PlanningYearText(), QStringLiteral("2020"));
    QCOMPARE(PreviousYearText(), QStringLiteral("2018"));
    QVERIFY(!IsEditionYear());
    QCOMPARE(WithYears(QStringLiteral("Krb{previous}.mdb into Krb{current}.mdb ({planning})")),
             QStringLiteral("Krb2018.mdb into Krb2019.mdb (2020)"));
}

void TstYears::monthsAvailable_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");
    QTest::addColumn<float>("months");
    // The edition rounds halves to the even number: 45 days = 1.5 -> 2, 105 = 3.5 -> 4,
    // 165 = 5.5 -> 6, 225 = 7.5 -> 8, 285 = 9.5 -> 10, 345 = 11.5 -> 12.
    // The law rounds halves down: 1, 3, 5, 7, 9, 11 (Revenu Quebec: 225 days -> 7).
    const int days[] = {45, 105, 165, 225, 285, 345};
    const float edition[] = {2, 4, 6, 8, 10, 12};
    const float law[] = {1, 3, 5, 7, 9, 11};
    for (int i = 0; i < 6; ++i) {
        QTest::addRow("2015, %d days", days[i]) << 2015 << days[i] << edition[i];
        QTest::addRow("2019, %d days", days[i]) << 2019 << days[i] << law[i];
    }
    // Past halfway both go up (228 days = 7.6 -> 8); below it both go down.
    QTest::newRow("2019, 228 days") << 2019 << 228 << 8.0f;
    QTest::newRow("2015, 228 days") << 2015 << 228 << 8.0f;
    QTest::newRow("2019, 224 days") << 2019 << 224 << 7.0f;
    QTest::newRow("2024, 365 days") << 2024 << 365 << 12.0f;
    // Up to 30 days the edition counts hundredths of a month; the law whole months.
    QTest::newRow("2015, 15 days") << 2015 << 15 << 0.5f;
    QTest::newRow("2019, 15 days") << 2019 << 15 << 0.0f;
    QTest::newRow("2019, 16 days") << 2019 << 16 << 1.0f;
    QTest::newRow("2019, 0 days") << 2019 << 0 << 0.0f;
}

void TstYears::monthsAvailable() {
    QFETCH(int, year);
    QFETCH(int, days);
    QFETCH(float, months);
    TestEnv env;
    QVERIFY(SetCurrentYear(year));
    QCOMPARE(SBCMonths(static_cast<int16_t>(days)), months);
}

void TstYears::perKmRatesOfTheYear_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QList<float>>("rates"); // current, salespersons, planning, salespersons
    // The edition plans 2016 with its own 2015 rates.
    QTest::newRow("2015") << 2015 << QList<float>{0.27f, 0.24f, 0.27f, 0.24f};
    QTest::newRow("2016") << 2016 << QList<float>{0.26f, 0.23f, 0.25f, 0.22f};
    QTest::newRow("2019") << 2019 << QList<float>{0.28f, 0.25f, 0.28f, 0.25f};
    QTest::newRow("2022") << 2022 << QList<float>{0.29f, 0.26f, 0.33f, 0.30f};
    // No year data for 2027: the planning year takes the current year's rates.
    QTest::newRow("2026") << 2026 << QList<float>{0.34f, 0.31f, 0.34f, 0.31f};
}

void TstYears::perKmRatesOfTheYear() {
    QFETCH(int, year);
    QFETCH(QList<float>, rates);
    TestEnv env;
    QVERIFY(SetCurrentYear(year));
    LoadConstants();
    QVERIFY(env.prompts().shown.isEmpty());
    QCOMPARE(KmRateOf(KmRate::Current), rates[0]);
    QCOMPARE(KmRateOf(KmRate::CurrentSalesperson), rates[1]);
    QCOMPARE(KmRateOf(KmRate::Planning), rates[2]);
    QCOMPARE(KmRateOf(KmRate::PlanningSalesperson), rates[3]);
}

void TstYears::salesTaxOfTheYear() {
    TestEnv env;
    // 2016: NB's HST on 1 January 13 %, in 2017 15 %; Nunavut is a province of the
    // later years, not of the edition.
    QVERIFY(SetCurrentYear(2016));
    QVERIFY(ProvinceCodes().contains(QStringLiteral("NU")));
    QCOMPARE(RequiredGSTRate(QStringLiteral("NB")), 0.13f);
    QCOMPARE(RequiredGSTRateNextYear(QStringLiteral("NB")), 0.15f);
    QCOMPARE(RequiredGSTRate(QStringLiteral("NU")), 0.05f);
    QCOMPARE(RequiredPSTRate(QStringLiteral("QC")), 0.09975f);
    QVERIFY(!RequiredTaxOnTax(QStringLiteral("QC")));
    QVERIFY(IsHSTProv(QStringLiteral("NB")));
    // 2019: MB's RST on 1 January 8 %, 7 % in 2020.
    QVERIFY(SetCurrentYear(2019));
    QCOMPARE(RequiredPSTRate(QStringLiteral("MB")), 0.08f);
    QCOMPARE(RequiredPSTRateNextYear(QStringLiteral("MB")), 0.07f);
    QVERIFY(env.prompts().shown.isEmpty());
    QVERIFY(SetCurrentYear(2015));
    QVERIFY(!ProvinceCodes().contains(QStringLiteral("NU")));
}

void TstYears::daysOfTheYears() {
    const struct {
        int year;
        int current;
        int planning;
    } rows[] = {{2015, 365, 366}, {2019, 365, 366}, {2020, 366, 365},
                {2023, 365, 366}, {2024, 366, 365}, {2026, 365, 365}};
    for (const auto& r : rows) {
        QVERIFY(SetCurrentYear(r.year));
        QCOMPARE(int(YearDays(true)), r.current);
        QCOMPARE(int(YearDays(false)), r.planning);
        QCOMPARE(FirstDayOfYear(false), QDate(r.year + 1, 1, 1));
    }
}

void TstYears::ratesByTheDay() {
    TestEnv env;
    const auto C = [](const char* t) { return *Currency::parseDecimal(QLatin1String(t)); };
    const QDate none = EmptyDate();
    // The 2015 edition keeps its rate files: nothing by the day.
    QVERIFY(!RatesOnDay(QStringLiteral("NB"), QDate(2016, 7, 1)));
    QVERIFY(SetCurrentYear(2016));
    // A purchase: the rates of the day it was bought (NB HST 13 %, 15 % from 2016-07-01).
    QCOMPARE(RatesOnDay(QStringLiteral("NB"), QDate(2016, 6, 30))->gst, C("13"));
    QCOMPARE(RatesOnDay(QStringLiteral("NB"), QDate(2016, 7, 1))->gst, C("15"));
    QCOMPARE(RatesOnDay(QStringLiteral("SK"), QDate(2017, 3, 23))->pst, C("6"));
    // A lease: month by month over the months it is available.
    const struct {
        const char* prov;
        int year;
        QDate available, returned;
        const char* gst;
    } leases[] = {
        {"NB", 2016, QDate(2016, 1, 1), none, "14"},                // 6 x 13 + 6 x 15
        {"NB", 2016, QDate(2016, 5, 10), QDate(2016, 8, 20), "14"}, // May-Aug: 13 13 15 15
        {"NB", 2016, QDate(2014, 3, 1), QDate(2016, 6, 30), "13"},  // gone before July
        {"PE", 2016, QDate(2015, 1, 1), none, "14.25"},             // 9 x 14 + 3 x 15
        {"NB", 2017, QDate(2016, 1, 1), none, "15"},
    };
    for (const auto& l : leases)
        QCOMPARE(LeaseRates(QLatin1String(l.prov), l.year, l.available, l.returned)->gst, C(l.gst));
    // The vehicle window's Calculate Tax on a lease of $1,000 a month all 2016 and 2017.
    SalesTaxInput in;
    in.cost = QStringLiteral("1000");
    in.leased = true;
    in.province = QStringLiteral("NB");
    in.available = QDate(2016, 1, 1);
    in.returned = none;
    const SalesTaxResult tax = CalculateSalesTax(in);
    QCOMPARE(tax.gst, QStringLiteral("140"));
    QCOMPARE(tax.gstPlan, QStringLiteral("150"));
    QCOMPARE(tax.pst, QStringLiteral("0"));
}

void TstYears::passengerVehicleBands() {
    TestEnv env;
    const auto C = [](const char* t) { return *Currency::parseDecimal(QLatin1String(t)); };
    // BC: 8 % from $55,000 rising in bands to 10 % (bands not published: the user's
    // are asked for); from 2018-04-01 15 % at $125,000 and 20 % from $150,000.
    const QString userBands = QStringLiteral("55000:8;56000:9;57000:10");
    const struct {
        int year;
        const char* prov;
        QDate bought;
        const char* price;
        bool given;       // whether the user gives the bands when asked
        const char* rate; // "" where no band applies; "?" where its rate is not known
    } cases[] = {
        {2016, "BC", QDate(2016, 5, 1), "54999.99", true, ""},
        {2016, "BC", QDate(2016, 5, 1), "55000", true, "8"},
        {2016, "BC", QDate(2016, 5, 1), "56500", true, "9"},
        {2016, "BC", QDate(2016, 5, 1), "200000", true, "10"}, // no published band in 2016
        {2016, "BC", QDate(2016, 5, 1), "60000", false, "?"},
        {2018, "BC", QDate(2018, 3, 31), "130000", true, "10"},
        {2018, "BC", QDate(2018, 4, 1), "130000", false, "15"},
        {2019, "BC", QDate(2019, 6, 1), "149999.99", false, "15"},
        {2019, "BC", QDate(2019, 6, 1), "150000", false, "20"},
        {2019, "BC", QDate(2019, 6, 1), "100000", true, "10"},
        {2019, "ON", QDate(2019, 6, 1), "200000", false, ""},
        {2015, "BC", QDate(2015, 6, 1), "200000", false, ""}, // the edition: its rate files
    };
    for (const auto& c : cases) {
        QVERIFY(SetCurrentYear(c.year));
        int asked = 0;
        const FigureLookup lookup = [&](const FigureNeed& need) -> std::optional<QString> {
            ++asked;
            if (need.name() != QLatin1String("PSTPassengerBandsBC") || need.year != c.bought.year())
                return std::nullopt;
            return c.given ? std::optional<QString>(userBands) : std::nullopt;
        };
        bool unknown = false;
        const std::optional<Currency> rate =
            PassengerPstRate(QLatin1String(c.prov), c.bought, C(c.price), lookup, &unknown);
        const QString what =
            QStringLiteral("%1 %2 %3").arg(c.prov).arg(c.bought.toString(Qt::ISODate), c.price);
        if (qstrcmp(c.rate, "?") == 0) {
            QVERIFY2(!rate && unknown, qPrintable(what));
        } else if (*c.rate == 0) {
            QVERIFY2(!rate && !unknown && asked == 0, qPrintable(what));
        } else {
            QVERIFY2(rate && *rate == C(c.rate), qPrintable(what));
        }
    }
}

QTEST_GUILESS_MAIN(TstYears)
#include "tst_years.moc"
