/*
 * Checks how values of any type become currency, integer and date text under several locales, and
 * how picture strings with positive, negative, zero and null sections shape numbers. Each data row
 * names a locale and a form. forms picks the function through FormNamed, sets the locale with
 * LocaleGuard, and compares the result with the expected text once its "_" marks become the
 * locale's group separator. formsReadBack checks that shown amounts and dates read back through
 * CCurX and CDateX. overflowIsReported checks that an amount too large to hold raises one prompt.
 * The prompt record is cleared before every test and must hold nothing pending after it.
 */
#include "conversions.h"
#include "test_env.h"
#include "text_forms.h"

#include <QTest>

#include <functional>

namespace {
using Form = std::function<QString(const QVariant&)>;

Form FormNamed(const QString& name) {
    // Any name not listed falls through to FormatDateMedium, so the rows named Medium rely on this
    // default.
    if (name == u"Cur") return FormatCur;
    if (name == u"Cur0") return FormatCur0;
    if (name == u"Cur4") return FormatCur4;
    if (name == u"Int") return FormatInt;
    if (name == u"Long") return FormatLong;
    if (name == u"Date") return FormatDate;
    return FormatDateMedium;
}

// Expected texts are written with "_" for the locale's group mark, which in
// French is a no-break space of one kind or another.
QString WithGroupMark(QString text) {
    // QLocale() is the default locale, so the caller must set the locale first, as forms and
    // pictures do through LocaleGuard before calling this.
    return text.replace(u'_', QLocale().groupSeparator());
}

const QDate Mar5(2015, 3, 5);
} // namespace

class TestTextForms : public QObject {
    Q_OBJECT

    TestEnv env;

private slots:
    // Clears the recorded prompts so that each test counts only its own.
    void init() { env.prompts().shown.clear(); }
    // A test must not leave a prompt waiting for an answer.
    void cleanup() { QVERIFY(!env.prompts().pending()); }

    void forms_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const QString en = QStringLiteral("en_CA"), fr = QStringLiteral("fr_CA");

        QTest::newRow("Cur 1234.5") << en << "Cur" << QVariant(1234.5) << "1_234.50";
        // Negative amounts are shown in parentheses, without a minus sign.
        QTest::newRow("Cur -1234.5") << en << "Cur" << QVariant(-1234.5) << "(1_234.50)";
        // Null and text that is not a number both show as zero.
        QTest::newRow("Cur null") << en << "Cur" << QVariant() << "0.00";
        QTest::newRow("Cur abc") << en << "Cur" << QVariant("abc") << "0.00";
        // An amount that rounds to zero is shown as plain zero, never as (0.00).
        QTest::newRow("Cur -0.004 is zero") << en << "Cur" << QVariant(-0.004) << "0.00";
        QTest::newRow("Cur -0.005 to even cent") << en << "Cur" << QVariant(-0.005) << "0.00";
        // Cents round half to even on the decimal value: -0.005 goes to 0 and -0.015 goes to
        // -0.02.
        QTest::newRow("Cur -0.015 to even cent") << en << "Cur" << QVariant(-0.015) << "(0.02)";
        // 2.125 ties and goes down to the even 2.12; 2.135 goes up to the even 2.14.
        QTest::newRow("Cur 2.125") << en << "Cur" << QVariant(2.125) << "2.12";
        QTest::newRow("Cur 2.135") << en << "Cur" << QVariant(2.135) << "2.14";
        QTest::newRow("Cur millions") << en << "Cur" << QVariant("1234567.891") << "1_234_567.89";
        // An amount of 5·10^15 is shown capped at 10^14.
        QTest::newRow("Cur 10^14 cap") << en << "Cur" << QVariant(5e15) << "100_000_000_000_000.00";
        QTest::newRow("Cur currency")
            << en << "Cur" << QVariant::fromValue(Currency::fromRaw(-5)) << "0.00";
        // true reads as -1 and is shown as a negative amount.
        QTest::newRow("Cur true") << en << "Cur" << QVariant(true) << "(1.00)";

        // Whole amounts round half to even: 1234.5 goes to 1234, 1235.5 to 1236, and 999.5 up to
        // 1000, which then takes a group mark.
        QTest::newRow("Cur0 1234.5 to even") << en << "Cur0" << QVariant(1234.5) << "1_234";
        QTest::newRow("Cur0 1235.5 to even") << en << "Cur0" << QVariant(1235.5) << "1_236";
        QTest::newRow("Cur0 -7.6") << en << "Cur0" << QVariant(-7.6) << "(8)";
        QTest::newRow("Cur0 -0.4 is zero") << en << "Cur0" << QVariant(-0.4) << "0";
        QTest::newRow("Cur0 0.5") << en << "Cur0" << QVariant(0.5) << "0";
        QTest::newRow("Cur0 1.5") << en << "Cur0" << QVariant(1.5) << "2";
        QTest::newRow("Cur0 -2.5") << en << "Cur0" << QVariant(-2.5) << "(2)";
        QTest::newRow("Cur0 999.5") << en << "Cur0" << QVariant(999.5) << "1_000";
        QTest::newRow("Cur0 null") << en << "Cur0" << QVariant() << "0";

        QTest::newRow("Cur4 0.05") << en << "Cur4" << QVariant(0.05) << "0.0500";
        QTest::newRow("Cur4 -0.0975") << en << "Cur4" << QVariant(-0.0975) << "(0.0975)";
        QTest::newRow("Cur4 0.00005") << en << "Cur4" << QVariant(0.00005) << "0.0000";
        QTest::newRow("Cur4 0.00015") << en << "Cur4" << QVariant(0.00015) << "0.0002";
        QTest::newRow("Cur4 -0.00005") << en << "Cur4" << QVariant(-0.00005) << "0.0000";

        QTest::newRow("Int 24000") << en << "Int" << QVariant(24000) << "24_000";
        // Int shows negatives with a minus sign, where Long uses parentheses.
        QTest::newRow("Int -1500") << en << "Int" << QVariant(-1500) << "-1_500";
        QTest::newRow("Int -1") << en << "Int" << QVariant(-1) << "-1";
        QTest::newRow("Int 0") << en << "Int" << QVariant(0) << "0";
        QTest::newRow("Int 2.5") << en << "Int" << QVariant(2.5) << "2";
        // An amount beyond the int range is held at 2147483647, the largest int.
        QTest::newRow("Int 3E9") << en << "Int" << QVariant(3e9) << "2_147_483_647";
        QTest::newRow("Int abc") << en << "Int" << QVariant("abc") << "0";

        QTest::newRow("Long 24000") << en << "Long" << QVariant(24000) << "24_000";
        QTest::newRow("Long -1500") << en << "Long" << QVariant(-1500) << "(1_500)";
        QTest::newRow("Long -1") << en << "Long" << QVariant(-1) << "(1)";
        QTest::newRow("Long 0") << en << "Long" << QVariant(0) << "0";
        // -0.5 rounds to the even 0 and is shown as plain zero.
        QTest::newRow("Long -0.5") << en << "Long" << QVariant(-0.5) << "0";
        QTest::newRow("Long null") << en << "Long" << QVariant() << "0";

        QTest::newRow("fr Cur") << fr << "Cur" << QVariant(-1234.5) << "(1_234,50)";
        QTest::newRow("fr Cur zero") << fr << "Cur" << QVariant() << "0,00";
        // A decimal point typed in a decimal-comma locale still reads as meant.
        QTest::newRow("fr Cur typed point") << fr << "Cur" << QVariant("12.50") << "12,50";
        // A typed value in the locale's own form, with a blank as the group mark, is read as well.
        QTest::newRow("fr Cur typed comma") << fr << "Cur" << QVariant("1 234,5") << "1_234,50";
        QTest::newRow("fr Cur 2.125") << fr << "Cur" << QVariant("2.125") << "2,12";
        QTest::newRow("fr Cur -0.004") << fr << "Cur" << QVariant(-0.004) << "0,00";
        QTest::newRow("fr Cur0") << fr << "Cur0" << QVariant("1235.5") << "1_236";
        QTest::newRow("fr Cur0 -7.6") << fr << "Cur0" << QVariant(-7.6) << "(8)";
        QTest::newRow("fr Cur4") << fr << "Cur4" << QVariant("-0.0975") << "(0,0975)";
        QTest::newRow("fr Int") << fr << "Int" << QVariant(-1500) << "-1_500";
        QTest::newRow("fr Long") << fr << "Long" << QVariant(-1500) << "(1_500)";

        // Dates show as the day, the abbreviated month name and a four-digit year; Medium uses a
        // two-digit year.
        QTest::newRow("Date") << en << "Date" << QVariant(Mar5) << "05-Mar-2015";
        // ISO date text is read as a date, while other text, numbers, null and the empty date show
        // nothing.
        QTest::newRow("Date text") << en << "Date" << QVariant("2015-03-05") << "05-Mar-2015";
        QTest::newRow("Date empty date") << en << "Date" << QVariant(EmptyDate()) << "";
        QTest::newRow("Date null") << en << "Date" << QVariant() << "";
        QTest::newRow("Date other text") << en << "Date" << QVariant("abc") << "";
        QTest::newRow("Date number") << en << "Date" << QVariant(42000) << "";
        QTest::newRow("Medium") << en << "Medium" << QVariant(Mar5) << "05-Mar-15";
        QTest::newRow("Medium empty date") << en << "Medium" << QVariant(EmptyDate()) << "";
        QTest::newRow("en_US Date") << "en_US"
                                    << "Date" << QVariant(QDate(2016, 12, 31)) << "31-Dec-2016";
        // Month names come from the locale.
        QTest::newRow("fr Date") << fr << "Date" << QVariant(Mar5) << "05-mars-2015";
        QTest::newRow("fr Medium") << fr << "Medium" << QVariant(Mar5) << "05-mars-15";
    }
    void forms() {
        QFETCH(QString, locale);
        QFETCH(QString, form);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        LocaleGuard g{QLocale(locale)};
        QCOMPARE(FormNamed(form)(value), WithGroupMark(text));
    }

    // Shown amounts and dates read back as the same value.
    void formsReadBack_data() {
        QTest::addColumn<QString>("locale");
        // Four locales with different decimal and group marks.
        for (const char* l : {"en_CA", "en_US", "fr_CA", "fr_FR"})
            QTest::newRow(l) << l;
    }
    void formsReadBack() {
        QFETCH(QString, locale);
        LocaleGuard g{QLocale(locale)};
        // Raw 5 is 0.0005, below one cent; the last value is 9999999999.99 and the first is
        // -1234567.89.
        for (qint64 raw : {qint64(-12345678900), qint64(5), qint64(0), qint64(99999999999900)}) {
            const QVariant v = QVariant::fromValue(Currency::fromRaw(raw));
            // The four-decimal form keeps every raw unit, so it reads back exactly.
            QCOMPARE(CCurX(FormatCur4(v)).raw(), raw);
            // The two-decimal form drops the last two decimals, so it reads back as RoundCur of
            // the value, not as the value itself.
            QCOMPARE(CCurX(FormatCur(v)), RoundCur(v));
        }
        for (int month = 1; month <= 12; ++month) {
            // 2016 is a leap year, so the 29th exists in every month, February included.
            const QDate d(2016, month, 29);
            QCOMPARE(CDateX(FormatDate(d)), d);
            QCOMPARE(CDateX(FormatDateMedium(d)), d);
        }
    }

    void pictures_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QString>("text");
        // A picture with one section shows negatives with a minus sign.
        QTest::newRow("one section negative") << "0.00" << -1.5 << false << "-1.50";
        QTest::newRow("one section rounds to zero") << "0.00" << -0.001 << false << "0.00";
        // Ties at the third decimal go to the even cent: 2.665 goes to 2.66 and 2.675 goes to
        // 2.68.
        QTest::newRow("half to even down") << "0.00" << 2.665 << false << "2.66";
        QTest::newRow("half to even up") << "0.00" << 2.675 << false << "2.68";
        // A # digit is optional and vanishes when zero, a 0 digit always shows, and a comma in the
        // integer part asks for group marks.
        QTest::newRow("optional decimals") << "#,##0.##" << 1234.5 << false << "1_234.5";
        QTest::newRow("optional decimals none") << "#,##0.##" << 1234.0 << false << "1_234";
        QTest::newRow("no integer digit") << "#.00" << 0.5 << false << ".50";
        QTest::newRow("no grouping") << "0" << 1234567.0 << false << "1234567";
        // Sections run positive;negative;zero;null. The zero section is chosen for a value that
        // rounds to zero, and it may be literal text.
        QTest::newRow("literal zero section") << "0;(0);Nil" << 0.2 << false << "Nil";
        QTest::newRow("negative section") << "0;[0]" << -3.0 << false << "[3]";
        // An empty negative section falls back to the first section with a minus sign.
        QTest::newRow("empty negative section") << "0;;z" << -3.0 << false << "-3";
        // -0.01 rounds to 0.0; with no zero section it takes the positive section, not the
        // negative one.
        QTest::newRow("zero without zero section") << "0.0;(0.0)" << -0.01 << false << "0.0";
        QTest::newRow("null section") << "0;(0);0;n/a" << 7.0 << true << "n/a";
        // A null value with no null section shows nothing.
        QTest::newRow("null without null section") << "0" << 7.0 << true << "";
        // Values beyond the qint64 range still format with full grouping.
        QTest::newRow("large") << "#,##0" << 1e20 << false << "100_000_000_000_000_000_000";
    }
    void pictures() {
        QFETCH(QString, picture);
        QFETCH(double, value);
        QFETCH(bool, isNull);
        QFETCH(QString, text);
        // Pictures are checked in US English only, so "_" stands for a comma.
        LocaleGuard g{QLocale(QLocale::English, QLocale::UnitedStates)};
        QCOMPARE(FormatNumber(value, picture, isNull), WithGroupMark(text));
    }

    // The amount cannot be held: the conversion reports it and the form shows zero.
    void overflowIsReported() {
        LocaleGuard g{QLocale(QLocale::English, QLocale::Canada)};
        // The answer is queued before the call so that the prompt raised by the conversion is
        // answered at once.
        env.prompts().answer(Answer::Ok);
        // An amount of -10^20 cannot be held. The form shows zero, and the single prompt, titled
        // after CCurX, shows that the form converts through CCurX.
        QCOMPARE(FormatCur(QVariant(-1e20)), QStringLiteral("0.00"));
        QCOMPARE(env.prompts().shown.size(), 1);
        QCOMPARE(env.prompts().last().title, QStringLiteral("Functions.CCurX"));
    }
};

QTEST_GUILESS_MAIN(TestTextForms)
#include "tst_text_forms.moc"
