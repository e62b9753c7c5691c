/*
 * Checks Currency, a fixed-point amount whose raw value counts ten-thousandths (1234.5 is raw
 * 12345000), through table-driven QTest slots where each _data slot fills rows and its partner
 * slot fetches and compares them. Conversions from double and from text round half to even on the
 * decimal the input stands for. Text that cannot be read yields an empty optional. Results beyond
 * the qint64 range throw a Failure numbered Overflow, which ThrowsOverflow detects. The last slots
 * cover the free helper DivRoundHalfEven and the ordering and plain text of DecimalNumber.
 */
#include "currency.h"
#include "failure.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {
// The raw range is the whole qint64 range, so the largest amount is 922337203685477.5807 and the
// smallest -922337203685477.5808.
constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
constexpr qint64 MinRaw = std::numeric_limits<qint64>::min();

// Returns true only when the call throws a Failure numbered Overflow. A Failure with another
// number, or no throw at all, gives false, and exceptions of other types are not caught here.
template <typename F> bool ThrowsOverflow(F&& f) {
    try {
        f();
    } catch (const Failure& e) {
        return e.number() == FailureNo::Overflow;
    }
    return false;
}
} // namespace

class TestCurrency : public QObject {
    Q_OBJECT

private slots:
    void fromDouble_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("plain") << 1234.5 << qint64(12345000);
        // 1.23456789 is 12345.6789 raw units, so the fifth decimal rounds the last unit up to
        // 12346.
        QTest::newRow("fifth decimal rounds") << 1.23456789 << qint64(12346);
        // Halves of the fourth decimal are decided on the decimal the double stands
        // for, not on its binary approximation (0.00015 is 0.000149999... in binary).
        QTest::newRow("0.00005 to even 0") << 0.00005 << qint64(0);
        // This is 1.5 raw units, which rounds to the even 2; the 0.00025 row below is 2.5 units
        // and rounds down to the same 2.
        QTest::newRow("0.00015 to even 2") << 0.00015 << qint64(2);
        QTest::newRow("0.00025 to even 2") << 0.00025 << qint64(2);
        QTest::newRow("1.00015 to even") << 1.00015 << qint64(10002);
        QTest::newRow("-0.00015 to even") << -0.00015 << qint64(-2);
        QTest::newRow("-0.00005 to even") << -0.00005 << qint64(0);
        QTest::newRow("above half") << 0.000051 << qint64(1);
        // The float widened to double is not exactly 0.27, yet it still comes out as 2700 raw
        // units.
        QTest::newRow("float 0.27") << double(0.27f) << qint64(2700);
        // 10^14 is raw 10^18, near the top of the range; 10^15 would be raw 10^19, beyond
        // 9.22·10^18, which is why fromDoubleOverflow expects a throw for it.
        QTest::newRow("10^14") << 1e14 << qint64(1000000000000000000);
        QTest::newRow("negative large") << -9.2e14 << qint64(-9200000000000000000);
    }
    void fromDouble() {
        QFETCH(double, value);
        QFETCH(qint64, raw);
        QCOMPARE(Currency::fromDouble(value).raw(), raw);
    }

    void fromDoubleOverflow() {
        QVERIFY(ThrowsOverflow([] { Currency::fromDouble(1e15); }));
        QVERIFY(ThrowsOverflow([] { Currency::fromDouble(-1e15); }));
        // NaN and infinity are reported as overflow too, rather than being turned into some raw
        // value.
        QVERIFY(ThrowsOverflow([] { Currency::fromDouble(std::nan("")); }));
        QVERIFY(ThrowsOverflow([] { Currency::fromDouble(HUGE_VAL); }));
    }

    void parseDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("four decimals") << "12345.6789" << true << qint64(123456789);
        QTest::newRow("negative cent") << "-0.01" << true << qint64(-100);
        QTest::newRow("blanks and sign") << "  +3 " << true << qint64(30000);
        QTest::newRow("no integer digits") << ".5" << true << qint64(5000);
        QTest::newRow("no fraction digits") << "5." << true << qint64(50000);
        // 2.12345 is 21234.5 raw units, a tie that goes to the even 21234; 2.12355 is 21235.5 and
        // goes up to 21236.
        QTest::newRow("half to even down") << "2.12345" << true << qint64(21234);
        QTest::newRow("half to even up") << "2.12355" << true << qint64(21236);
        // Digits far past the fourth decimal are all weighed: the trailing 1 lifts the tie above
        // half, giving 21235.
        QTest::newRow("just above half") << "2.123450000000000000001" << true << qint64(21235);
        QTest::newRow("negative half") << "-0.00005" << true << qint64(0);
        // Both ends of the qint64 range can be reached from text.
        QTest::newRow("largest") << "922337203685477.5807" << true << MaxRaw;
        QTest::newRow("smallest") << "-922337203685477.5808" << true << MinRaw;
        // Malformed text yields an empty optional rather than a throw; only out-of-range amounts
        // throw, as parseDecimalOverflow shows.
        QTest::newRow("exponent refused") << "1e3" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("group mark") << "1,000" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        // Only ASCII digits count, so an Arabic-Indic digit is refused.
        QTest::newRow("non-ascii digit") << QStringLiteral("\u0661") << false << qint64(0);
    }
    void parseDecimal() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, raw);
        std::optional<Currency> c = Currency::parseDecimal(text);
        QCOMPARE(c.has_value(), valid);
        if (valid) QCOMPARE(c->raw(), raw);
    }

    void parseDecimalOverflow() {
        // One raw unit past the largest amount throws rather than returning empty.
        QVERIFY(
            ThrowsOverflow([] { Currency::parseDecimal(QStringLiteral("922337203685477.5808")); }));
        QVERIFY(
            ThrowsOverflow([] { Currency::parseDecimal(QStringLiteral("-1000000000000000")); }));
    }

    void toPlainString_data() {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("positive") << qint64(123456789) << "12345.6789";
        QTest::newRow("negative cent") << qint64(-100) << "-0.0100";
        QTest::newRow("zero") << qint64(0) << "0.0000";
        QTest::newRow("smallest") << MinRaw << "-922337203685477.5808";
    }
    void toPlainString() {
        QFETCH(qint64, raw);
        QFETCH(QString, text);
        // Output always carries four decimals, and the second comparison checks that the text
        // parses back to the same raw value.
        QCOMPARE(Currency::fromRaw(raw).toPlainString(), text);
        QCOMPARE(Currency::parseDecimal(text)->raw(), raw);
    }

    void rounding_data() {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<qint64>("whole");
        // Rounding to cents works in steps of 100 raw units: 21250 ties and goes to the even 2.12,
        // 21350 goes to 2.14, and any excess over the tie (21251) goes up.
        QTest::newRow("2.1250") << qint64(21250) << qint64(21200) << qint64(20000);
        QTest::newRow("2.1350") << qint64(21350) << qint64(21400) << qint64(20000);
        QTest::newRow("2.1251") << qint64(21251) << qint64(21300) << qint64(20000);
        QTest::newRow("-2.1250") << qint64(-21250) << qint64(-21200) << qint64(-20000);
        QTest::newRow("2.5") << qint64(25000) << qint64(25000) << qint64(20000);
        // Whole-dollar rounding is also half to even: 2.5 goes down to 2, 3.5 up to 4, and -7.6 to
        // -8.
        QTest::newRow("3.5") << qint64(35000) << qint64(35000) << qint64(40000);
        QTest::newRow("-2.5") << qint64(-25000) << qint64(-25000) << qint64(-20000);
        QTest::newRow("-0.5") << qint64(-5000) << qint64(-5000) << qint64(0);
        QTest::newRow("-7.6") << qint64(-76000) << qint64(-76000) << qint64(-80000);
    }
    void rounding() {
        QFETCH(qint64, raw);
        QFETCH(qint64, cents);
        QFETCH(qint64, whole);
        const Currency c = Currency::fromRaw(raw);
        QCOMPARE(c.roundedToCents().raw(), cents);
        QCOMPARE(c.roundedToWhole().raw(), whole);
        // wholeDollars is checked against the rounded whole amount divided by Scale, so -7.6 gives
        // -8, not a truncated -7.
        QCOMPARE(c.wholeDollars(), whole / Currency::Scale);
    }

    void multiply_data() {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("product");
        QTest::newRow("1.5 x 1.5") << qint64(15000) << qint64(15000) << qint64(22500);
        // The raw product 5000 is divided by Scale and rounded: half a unit goes to the even 0,
        // while 3 x 5000 gives 1.5 units and goes to 2.
        QTest::newRow("0.0001 x 0.5 to even 0") << qint64(1) << qint64(5000) << qint64(0);
        QTest::newRow("0.0003 x 0.5 to even 2") << qint64(3) << qint64(5000) << qint64(2);
        QTest::newRow("-0.0003 x 0.5") << qint64(-3) << qint64(5000) << qint64(-2);
        QTest::newRow("-0.0001 x -0.5") << qint64(-1) << qint64(-5000) << qint64(0);
        QTest::newRow("just above half") << qint64(1) << qint64(5001) << qint64(1);
        // The raw product 9·10^21 lies beyond qint64, so this row passes only if the
        // multiplication keeps that intermediate without overflow until it divides by Scale.
        QTest::newRow("large exact")
            << qint64(900000000000000000) << qint64(10000) << qint64(900000000000000000);
    }
    void multiply() {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, product);
        QCOMPARE((Currency::fromRaw(a) * Currency::fromRaw(b)).raw(), product);
        // Both operand orders must give the same product.
        QCOMPARE((Currency::fromRaw(b) * Currency::fromRaw(a)).raw(), product);
    }

    void arithmeticOverflow() {
        const Currency max = Currency::fromRaw(MaxRaw), min = Currency::fromRaw(MinRaw);
        const Currency tiny = Currency::fromRaw(1);
        QVERIFY(ThrowsOverflow([&] { (void)(max + tiny); }));
        QVERIFY(ThrowsOverflow([&] { (void)(min - tiny); }));
        QVERIFY(ThrowsOverflow([&] { (void)(max * int64_t(2)); }));
        QVERIFY(ThrowsOverflow([&] { (void)(max * Currency::fromWhole(2)); }));
        // Rounding the largest amount up to a whole dollar leaves the range.
        QVERIFY(ThrowsOverflow([&] { (void)max.roundedToWhole(); }));
        // Rounding to cents stays in range: the final 07 raw units are below the tie of 50 and are
        // dropped.
        QCOMPARE(max.roundedToCents().raw(), qint64(9223372036854775800));
        // Subtracting first keeps the sum inside the range, so the way back to the maximum throws
        // nothing.
        QCOMPARE((max - tiny + tiny).raw(), MaxRaw);
        // Multiplying by a plain integer scales the raw value without rescaling: 3 x -4 is raw
        // -120000.
        QCOMPARE((Currency::fromWhole(3) * int64_t(-4)).raw(), qint64(-120000));
    }

    void divRoundHalfEven_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("divisor");
        QTest::addColumn<qint64>("result");
        // Quotients round half to even, with ties symmetric around zero: 2.5 and -2.5 go to 2 and
        // -2, 3.5 and -3.5 go to 4 and -4, and 2/3 rounds to 1.
        QTest::newRow("5/2") << qint64(5) << qint64(2) << qint64(2);
        QTest::newRow("7/2") << qint64(7) << qint64(2) << qint64(4);
        QTest::newRow("-5/2") << qint64(-5) << qint64(2) << qint64(-2);
        QTest::newRow("-7/2") << qint64(-7) << qint64(2) << qint64(-4);
        QTest::newRow("2/3") << qint64(2) << qint64(3) << qint64(1);
        QTest::newRow("-2/3") << qint64(-2) << qint64(3) << qint64(-1);
        QTest::newRow("1/3") << qint64(1) << qint64(3) << qint64(0);
    }
    void divRoundHalfEven() {
        QFETCH(qint64, value);
        QFETCH(qint64, divisor);
        QFETCH(qint64, result);
        QCOMPARE(DivRoundHalfEven(value, divisor), result);
    }

    void decimalOrdering() {
        // With the second argument true, the exponent form 1e3 parses. The result is dereferenced,
        // so each text must parse.
        auto d = [](const char* s) { return *DecimalNumber::parse(s, true); };
        QVERIFY(d("-2") < d("-1.5"));
        QVERIFY(d("-0.001") < d("0"));
        QVERIFY(d("0.1") > d("0.09999"));
        QVERIFY(d("1e3") == d("1000.000"));
        QVERIFY(d("99") < d("100"));
        // Negative zero compares equal to zero.
        QCOMPARE(d("-0.0") <=> d("0"), std::strong_ordering::equal);
        // Plain text drops trailing zeros but keeps every significant decimal.
        QCOMPARE(d("1234.50").toPlainString(), std::string("1234.5"));
        QCOMPARE(d("-0.00012").toPlainString(), std::string("-0.00012"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
