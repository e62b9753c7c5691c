/*
 * Table-driven checks of the conversion and text helpers that the editors and the import use. Each
 * check whose result depends on the locale pins one with LocaleGuard for that row. A single
 * TestEnv is shared by every test function, and its scripted prompts answer the failure reports
 * and range warnings that some conversions raise. init and cleanup reset the language setting and
 * the record of prompts, and they check that every queued answer was used. A row with no queued
 * answer also proves that no prompt came, because an unexpected prompt throws.
 */
#include "conversions.h"
#include "test_env.h"

#include <QDateTime>
#include <QTest>

namespace {
// Rows give currency in raw units. Cur(125000) prints as 12.5, so one unit is a ten-thousandth.
QVariant Cur(qint64 raw) {
    return QVariant::fromValue(Currency::fromRaw(raw));
}
const QDate Mar5(2015, 3, 5);
} // namespace

class TestConversions : public QObject {
    Q_OBJECT

    TestEnv env;

    // Expects one failure report under the procedure's name and answers OK.
    void expectReport(const QString& procedure, const QString& failure) {
        // Counts prompts since the last clear, so exactly one report must have come. The text is
        // compared by prefix because the report goes on after the failure line.
        QCOMPARE(env.prompts().shown.size(), 1);
        const MessageRequest& r = env.prompts().last();
        QCOMPARE(r.title, procedure);
        QVERIFY2(r.text.startsWith(failure), qPrintable(r.text));
        env.prompts().shown.clear();
    }

private slots:
    void init() {
        // isValidCurInFrench turns French on, and the environment outlives each function, so the
        // language and the counts are reset before every function.
        SetFrench(false);
        env.prompts().shown.clear();
        env.prompts().beeps = 0;
    }
    // An answer still queued here means a prompt the test expected never came.
    void cleanup() { QVERIFY(!env.prompts().pending()); }

    void ccurx_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("raw");
        // The raw value is the amount times 10000, so int 7 gives 70000 and 2.5 gives 25000. Null,
        // empty, non-numeric text, text with trailing junk, and dates all give 0 without a report.
        QTest::newRow("null") << "en_CA" << QVariant() << qint64(0);
        QTest::newRow("empty text") << "en_CA" << QVariant("") << qint64(0);
        QTest::newRow("abc") << "en_CA" << QVariant("abc") << qint64(0);
        QTest::newRow("trailing junk") << "en_CA" << QVariant("12abc") << qint64(0);
        QTest::newRow("date") << "en_CA" << QVariant(Mar5) << qint64(0);
        // True counts as -1, which gives raw -10000.
        QTest::newRow("true") << "en_CA" << QVariant(true) << qint64(-10000);
        QTest::newRow("false") << "en_CA" << QVariant(false) << qint64(0);
        QTest::newRow("int") << "en_CA" << QVariant(7) << qint64(70000);
        QTest::newRow("currency") << "en_CA" << Cur(5) << qint64(5);
        QTest::newRow("float 0.27") << "en_CA" << QVariant(0.27f) << qint64(2700);
        // Large positive values are capped at raw 1e18, that is 1e14, with no report. A negative
        // value of the same size is kept, and -1e15 is reported as an overflow further down.
        QTest::newRow("2E14 capped") << "en_CA" << QVariant(2e14) << qint64(1000000000000000000);
        QTest::newRow("-2E14 not capped")
            << "en_CA" << QVariant(-2e14) << qint64(-2000000000000000000);
        QTest::newRow("text 2E14 capped")
            << "en_CA" << QVariant("2E14") << qint64(1000000000000000000);
        QTest::newRow("2.5") << "en_CA" << QVariant(2.5) << qint64(25000);
        // A tie at the fifth decimal rounds to an even fourth decimal: 0.00005 gives 0, and
        // 0.00015 gives 0.0002 (raw 2). Text is rounded the same way.
        QTest::newRow("0.00005 to even") << "en_CA" << QVariant(0.00005) << qint64(0);
        QTest::newRow("0.00015 to even") << "en_CA" << QVariant(0.00015) << qint64(2);
        QTest::newRow("-0.00015 to even") << "en_CA" << QVariant(-0.00015) << qint64(-2);
        QTest::newRow("text 0.00025 to even") << "en_CA" << QVariant("0.00025") << qint64(2);
        // Group commas and blanks around the number are accepted, and parentheses make the value
        // negative.
        QTest::newRow("grouped") << "en_CA" << QVariant(" 1,234.56 ") << qint64(12345600);
        QTest::newRow("minus") << "en_CA" << QVariant("-1,234.5") << qint64(-12345000);
        QTest::newRow("parentheses") << "en_CA" << QVariant("(1,234.50)") << qint64(-12345000);
        QTest::newRow("plus") << "en_US" << QVariant("+12.5") << qint64(125000);
        // In fr_CA the comma is the decimal mark and a space or no-break space groups figures. A
        // point makes the text no number, so "12.50" gives 0.
        QTest::newRow("fr decimal comma") << "fr_CA" << QVariant("0,00015") << qint64(2);
        QTest::newRow("fr typed space group")
            << "fr_CA" << QVariant("1 234,56") << qint64(12345600);
        QTest::newRow("fr nbsp group")
            << "fr_CA" << QVariant(QStringLiteral("-1\u00a0234,56")) << qint64(-12345600);
        QTest::newRow("fr decimal point is not a number")
            << "fr_CA" << QVariant("12.50") << qint64(0);
        // A double is not read through the locale, so fr_CA changes nothing.
        QTest::newRow("fr double") << "fr_CA" << QVariant(1234.5) << qint64(12345000);
        QTest::newRow("fr parentheses") << "fr_CA" << QVariant("(2,5)") << qint64(-25000);
    }
    void ccurx() {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(qint64, raw);
        LocaleGuard g{QLocale(locale)};
        QCOMPARE(CCurX(value).raw(), raw);
    }

    // Dates, blanks and malformed marks are not numeric, while booleans, currency, exponents and a
    // blank after the sign are. In fr_CA only the comma is a decimal mark.
    void isNumeric_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("null") << "en_CA" << QVariant() << false;
        QTest::newRow("empty text") << "en_CA" << QVariant("") << false;
        QTest::newRow("blanks") << "en_CA" << QVariant("  ") << false;
        QTest::newRow("date") << "en_CA" << QVariant(Mar5) << false;
        QTest::newRow("sign only") << "en_CA" << QVariant("-") << false;
        QTest::newRow("two decimal marks") << "en_CA" << QVariant("1.2.3") << false;
        QTest::newRow("group after decimal") << "en_CA" << QVariant("1.234,5") << false;
        QTest::newRow("bool") << "en_CA" << QVariant(false) << true;
        QTest::newRow("currency") << "en_CA" << Cur(0) << true;
        QTest::newRow("tiny") << "en_CA" << QVariant("0.00001") << true;
        QTest::newRow("blank after sign") << "en_CA" << QVariant("- 5") << true;
        QTest::newRow("exponent") << "en_CA" << QVariant("1.5E-3") << true;
        QTest::newRow("fr comma") << "fr_CA" << QVariant("0,5") << true;
        QTest::newRow("fr point") << "fr_CA" << QVariant("0.5") << false;
    }
    void isNumeric() {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(bool, numeric);
        LocaleGuard g{QLocale(locale)};
        QCOMPARE(IsNumeric(value), numeric);
        // x starts at 42 to show that NumericValue leaves its output alone when the value is not
        // numeric.
        long double x = 42;
        QCOMPARE(NumericValue(value, &x), numeric);
        if (!numeric) QCOMPARE(double(x), 42.0);
    }

    // -1e15 as a double and -1e20 as text both go past the limit, while -2e14 in the ccurx rows
    // does not.
    void ccurxOverflowIsReported_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("double") << QVariant(-1e15);
        QTest::newRow("text") << QVariant("-1e20");
    }
    void ccurxOverflowIsReported() {
        QFETCH(QVariant, value);
        // The answer is queued before the call because the report is shown during CCurX, which
        // then returns 0.
        env.prompts().answer(Answer::Ok);
        QCOMPARE(CCurX(value).raw(), qint64(0));
        expectReport(QStringLiteral("Functions.CCurX"), QStringLiteral("Overflow (6)"));
    }

    // Halves round to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Any amount past the
    // half rounds up. CIntX clamps to -32768..32767 and CLngX to the 32-bit range, with no report,
    // since no answer is queued.
    void wholeNumbers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("intValue");
        QTest::addColumn<qint64>("longValue");
        QTest::newRow("null") << "en_CA" << QVariant() << 0 << qint64(0);
        QTest::newRow("abc") << "en_CA" << QVariant("abc") << 0 << qint64(0);
        QTest::newRow("text 7") << "en_CA" << QVariant("7") << 7 << qint64(7);
        QTest::newRow("true") << "en_CA" << QVariant(true) << -1 << qint64(-1);
        QTest::newRow("2.5 to even") << "en_CA" << QVariant(2.5) << 2 << qint64(2);
        QTest::newRow("3.5 to even") << "en_CA" << QVariant(3.5) << 4 << qint64(4);
        QTest::newRow("-2.5 to even") << "en_CA" << QVariant(-2.5) << -2 << qint64(-2);
        QTest::newRow("just above half") << "en_CA" << QVariant("2.5000001") << 3 << qint64(3);
        // Raw 25000 is 2.5, which rounds to even and gives 2.
        QTest::newRow("currency 2.5") << "en_CA" << Cur(25000) << 2 << qint64(2);
        QTest::newRow("40000") << "en_CA" << QVariant(40000) << 32767 << qint64(40000);
        QTest::newRow("-40000") << "en_CA" << QVariant(-40000) << -32768 << qint64(-40000);
        // CLngX rounds 32767.5 to the even 32768, but CIntX clamps that to 32767.
        QTest::newRow("32767.5") << "en_CA" << QVariant(32767.5) << 32767 << qint64(32768);
        QTest::newRow("3E9") << "en_CA" << QVariant(3e9) << 32767 << qint64(2147483647);
        QTest::newRow("-3E9") << "en_CA" << QVariant(-3e9) << -32768 << qint64(-2147483648LL);
        QTest::newRow("1E300") << "en_CA" << QVariant(1e300) << 32767 << qint64(2147483647);
        QTest::newRow("grouped text")
            << "en_US" << QVariant("-2,147,483,648") << -32768 << qint64(-2147483648LL);
        QTest::newRow("fr 3,5") << "fr_CA" << QVariant("3,5") << 4 << qint64(4);
    }
    void wholeNumbers() {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(int, intValue);
        QFETCH(qint64, longValue);
        LocaleGuard g{QLocale(locale)};
        QCOMPARE(int(CIntX(value)), intValue);
        QCOMPARE(qint64(CLngX(value)), longValue);
    }

    // Only true and -1 give 1. The integer 1 and anything else give 0.
    void cb2chk_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("checked");
        QTest::newRow("true") << QVariant(true) << 1;
        QTest::newRow("false") << QVariant(false) << 0;
        QTest::newRow("null") << QVariant() << 0;
        QTest::newRow("-1") << QVariant(-1) << 1;
        QTest::newRow("1") << QVariant(1) << 0;
        QTest::newRow("abc") << QVariant("abc") << 0;
    }
    void cb2chk() {
        QFETCH(QVariant, value);
        QFETCH(int, checked);
        QCOMPARE(CB2Chk(value), checked);
    }

    // Anything that is not a readable date gives EmptyDate() rather than an invalid QDate.
    void cdatex_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDate>("date");
        const QDate empty = EmptyDate();
        QTest::newRow("null") << "en_CA" << QVariant() << empty;
        QTest::newRow("empty text") << "en_CA" << QVariant("") << empty;
        QTest::newRow("other text") << "en_CA" << QVariant("abc") << empty;
        // A number is not read as a day count.
        QTest::newRow("number") << "en_CA" << QVariant(42000) << empty;
        QTest::newRow("invalid date") << "en_CA" << QVariant(QDate()) << empty;
        QTest::newRow("date") << "en_CA" << QVariant(Mar5) << Mar5;
        // A date and time keeps only its date.
        QTest::newRow("date and time")
            << "en_CA" << QVariant(QDateTime(Mar5, QTime(13, 5))) << Mar5;
        // The ISO form is read in every locale, and blanks around it are dropped.
        QTest::newRow("en_CA ISO") << "en_CA" << QVariant(" 2015-03-05 ") << Mar5;
        QTest::newRow("en_US ISO") << "en_US" << QVariant("2015-03-05") << Mar5;
        QTest::newRow("fr_FR ISO") << "fr_FR" << QVariant("2015-03-05") << Mar5;
        QTest::newRow("en_US short") << "en_US" << QVariant("3/5/2015") << Mar5;
        // A two-digit year follows the pivot in parseDateText, so 15 is read in the 2000s and 99
        // in the 1900s.
        QTest::newRow("en_US two-digit year") << "en_US" << QVariant("3/5/15") << Mar5;
        QTest::newRow("en_US 1999") << "en_US" << QVariant("3/5/99") << QDate(1999, 3, 5);
        QTest::newRow("fr_FR short") << "fr_FR" << QVariant("05/03/2015") << Mar5;
        QTest::newRow("en_US long") << "en_US" << QVariant("Thursday, March 5, 2015") << Mar5;
        QTest::newRow("en dd-MMM-yyyy") << "en_CA" << QVariant("05-Mar-2015") << Mar5;
        QTest::newRow("en d-MMM-yy") << "en_CA" << QVariant("5-Mar-15") << Mar5;
        // Month abbreviations are read in both languages in fr_CA, including the French form with
        // its point.
        QTest::newRow("fr dd-MMM-yyyy") << "fr_CA" << QVariant("05-mars-2015") << Mar5;
        QTest::newRow("fr English month") << "fr_CA" << QVariant("05-Mar-2015") << Mar5;
        QTest::newRow("fr janv.") << "fr_CA" << QVariant("05-janv.-2015") << QDate(2015, 1, 5);
        // A date that does not exist gives EmptyDate() and is not rolled over into the next month.
        QTest::newRow("no such day") << "en_CA" << QVariant("2015-02-30") << empty;
        QTest::newRow("empty date text") << "en_CA" << QVariant("0100-01-01") << empty;
    }
    void cdatex() {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(QDate, date);
        LocaleGuard g{QLocale(locale)};
        QCOMPARE(CDateX(value), date);
    }

    // What a person types, in each locale; an invalid QDate where the text is
    // no date there.
    void parseDateText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        const QDate none;
        const QDate jul1(2015, 7, 1), jan7(2015, 1, 7), may31(1999, 5, 31), mar15(2015, 3, 15);
        // The message's own examples, in every locale.
        for (const char* l : {"en_CA", "en_US", "fr_CA"}) {
            const QByteArray at = QByteArray(l) + ' ';
            const bool dayFirst = QByteArray(l).startsWith("fr");
            QTest::newRow(at + "5-31-99") << l << "5-31-99" << (dayFirst ? none : may31);
            QTest::newRow(at + "5/31/99") << l << "5/31/99" << (dayFirst ? none : may31);
            QTest::newRow(at + "31-5-99") << l << "31-5-99" << (dayFirst ? may31 : none);
            QTest::newRow(at + "31/5/99") << l << "31/5/99" << (dayFirst ? may31 : none);
            // A month name in either language, in any case, fixes the order, so these rows pass in
            // every locale.
            QTest::newRow(at + "31-may-99") << l << "31-may-99" << may31;
            QTest::newRow(at + "31/may/99") << l << "31/may/99" << may31;
            QTest::newRow(at + "31-mai-99") << l << "31-mai-99" << may31;
            QTest::newRow(at + "31/MAI/99") << l << "31/MAI/99" << may31;
            QTest::newRow(at + "ISO") << l << "2015-07-01" << jul1;
            // The year-first form is read in every locale, with one-figure parts and with slashes.
            QTest::newRow(at + "ISO one figure") << l << "2015-7-1" << jul1;
            QTest::newRow(at + "ISO slashes") << l << "2015/07/01" << jul1;
            QTest::newRow(at + "ambiguous figures") << l << "7/1/2015" << (dayFirst ? jan7 : jul1);
            QTest::newRow(at + "1/jul/15") << l << "1/jul/15" << jul1;
            QTest::newRow(at + "1-Jul-2015") << l << "1-Jul-2015" << jul1;
            QTest::newRow(at + "July 1, 2015") << l << "July 1, 2015" << jul1;
            QTest::newRow(at + "jul 1 15") << l << "jul 1 15" << jul1;
            QTest::newRow(at + "1 juillet 2015") << l << "1 juillet 2015" << jul1;
            QTest::newRow(at + "15 mars 2015") << l << "15 mars 2015" << mar15;
            QTest::newRow(at + "15-janv.-2015") << l << "15-janv.-2015" << QDate(2015, 1, 15);
            QTest::newRow(at + "blanks around") << l << "  1-jul-15 " << jul1;
            // Two-digit years: 30 to 99 are 1900s, 00 to 29 are 2000s.
            QTest::newRow(at + "year 29") << l << "1-jan-29" << QDate(2029, 1, 1);
            // In these rows the day and month are fixed, and only the two figures of the year
            // choose the century.
            QTest::newRow(at + "year 30") << l << "1-jan-30" << QDate(1930, 1, 1);
            QTest::newRow(at + "year 00") << l << "1-jan-00" << QDate(2000, 1, 1);
            // A year must have two or four figures, so one or three figures give no date.
            QTest::newRow(at + "year 1") << l << "1-jan-1" << none;
            QTest::newRow(at + "year 3 figures") << l << "1-jan-015" << none;
            QTest::newRow(at + "no such day") << l << "31-feb-15" << none;
            QTest::newRow(at + "no such day ISO") << l << "2015-02-30" << none;
            QTest::newRow(at + "month 13") << l << "13/13/15" << none;
            QTest::newRow(at + "no such month") << l << "1-foo-15" << none;
            // These rows refuse a date unless it has three non-empty parts joined by one repeated
            // mark. Mixed marks, doubled marks, a leading or trailing mark, a leading comma, no
            // marks, and other marks such as '*' all fail.
            QTest::newRow(at + "mixed marks") << l << "7-1/15" << none;
            QTest::newRow(at + "two parts") << l << "7/1" << none;
            QTest::newRow(at + "four parts") << l << "7/1/20/15" << none;
            QTest::newRow(at + "trailing mark") << l << "7/1/15/" << none;
            QTest::newRow(at + "leading mark") << l << "/7/1/15" << none;
            QTest::newRow(at + "negative year") << l << "-2015-01-01" << none;
            QTest::newRow(at + "two marks") << l << "7//1/15" << none;
            QTest::newRow(at + "leading comma") << l << ",7/1/15" << none;
            QTest::newRow(at + "no marks") << l << "1jul15" << none;
            QTest::newRow(at + "other mark") << l << "7*1*15" << none;
            QTest::newRow(at + "words") << l << "abc" << none;
            QTest::newRow(at + "empty") << l << "" << none;
            // A four-figure year below 100 is refused.
            QTest::newRow(at + "year before 100") << l << "0099-01-01" << none;
            QTest::newRow(at + "three-figure day") << l << "001/01/15" << none;
        }
        // The locale's own short and long forms.
        QTest::newRow("en_US short") << "en_US"
                                     << "7/1/15" << jul1;
        // In en_US a day above 12 cannot be a month, yet "5-31-15" is read month first because
        // that is the locale's order.
        QTest::newRow("en_US 5-31-15") << "en_US"
                                       << "5-31-15" << QDate(2015, 5, 31);
        QTest::newRow("en_US 31/may/15") << "en_US"
                                         << "31/may/15" << QDate(2015, 5, 31);
        QTest::newRow("en_US long") << "en_US"
                                    << "Wednesday, July 1, 2015" << jul1;
        QTest::newRow("en_CA 7-1-15") << "en_CA"
                                      << "7-1-15" << jul1;
        QTest::newRow("en_CA long") << "en_CA"
                                    << "Wednesday, July 1, 2015" << jul1;
        QTest::newRow("fr_CA 15/03/2015") << "fr_CA"
                                          << "15/03/2015" << mar15;
        // The locale puts the day first, so 15 lands in the month and there is no such month.
        QTest::newRow("fr_CA 03/15/2015") << "fr_CA"
                                          << "03/15/2015" << none;
        QTest::newRow("fr_CA long") << "fr_CA"
                                    << "dimanche 15 mars 2015" << mar15;
        // A French abbreviated month with its point is read.
        QTest::newRow("fr_CA déc.") << "fr_CA"
                                    << "1 déc. 2015" << QDate(2015, 12, 1);
        // fr_FR also takes points as the mark.
        QTest::newRow("fr_FR 15.03.2015") << "fr_FR"
                                          << "15.03.2015" << mar15;
        // en_GB puts the day first although its language is English, so the order comes from the
        // locale itself.
        QTest::newRow("en_GB day first") << "en_GB"
                                         << "7/1/2015" << jan7;
    }
    void parseDateText() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        LocaleGuard g{QLocale(locale)};
        // Confirms that LocaleGuard changed the default locale that the parser reads.
        QCOMPARE(QLocale().name(), QLocale(locale).name());
        // A text with no date gives an invalid QDate here, while CDateX turns the same text into
        // EmptyDate().
        QCOMPARE(ParseDateText(text), date);
        // The editors and the import read dates alike.
        QCOMPARE(CDateX(text), date.isValid() ? date : EmptyDate());
    }

    // The C locale counts as month first.
    void dateDayFirst_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dayFirst");
        QTest::newRow("en_CA") << "en_CA" << false;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("fr_CA") << "fr_CA" << true;
        QTest::newRow("fr_FR") << "fr_FR" << true;
        QTest::newRow("C") << "C" << false;
        QTest::newRow("en_GB") << "en_GB" << true;
        QTest::newRow("de_DE") << "de_DE" << true;
    }
    void dateDayFirst() {
        QFETCH(QString, locale);
        QFETCH(bool, dayFirst);
        LocaleGuard g{QLocale(locale)};
        QCOMPARE(DateDayFirst(), dayFirst);
    }

    // Group marks stand before groups of exactly three figures; anything else
    // is no number.
    void groupedNumbers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // plain C digits; empty when not numeric
        for (const char* l : {"en_CA", "en_US"}) {
            const QByteArray at = QByteArray(l) + ' ';
            // In English locales a comma is only a group mark, so a comma before two figures makes
            // the text no number.
            QTest::newRow(at + "decimal comma") << l << "12345,67"
                                                << "";
            QTest::newRow(at + "grouped") << l << "1,234,567.89"
                                          << "1234567.89";
            QTest::newRow(at + "one group") << l << "1,234"
                                            << "1234";
            QTest::newRow(at + "three first") << l << "123,456"
                                              << "123456";
            QTest::newRow(at + "four first") << l << "1234,567"
                                             << "";
            QTest::newRow(at + "short last group") << l << "1,23"
                                                   << "";
            QTest::newRow(at + "long last group") << l << "1,2345"
                                                  << "";
            QTest::newRow(at + "short middle group") << l << "1,23,456"
                                                     << "";
            QTest::newRow(at + "short group before point") << l << "1,23.5"
                                                           << "";
            QTest::newRow(at + "negative grouped") << l << "-1,234.5"
                                                   << "-1234.5";
            QTest::newRow(at + "parentheses grouped") << l << "(1,234)"
                                                      << "-1234";
            QTest::newRow(at + "plain") << l << "1234567.89"
                                        << "1234567.89";
        }
        // fr_CA takes a no-break space, a narrow no-break space or a typed space as its group
        // mark.
        QTest::newRow("fr_CA no-break space")
            << "fr_CA" << QString::fromUtf8("1\u00a0234,56") << "1234.56";
        QTest::newRow("fr_CA narrow space")
            << "fr_CA" << QString::fromUtf8("1\u202f234,56") << "1234.56";
        QTest::newRow("fr_CA space") << "fr_CA"
                                     << "1 234,56"
                                     << "1234.56";
        QTest::newRow("fr_CA two groups") << "fr_CA"
                                          << "1 234 567,8"
                                          << "1234567.8";
        QTest::newRow("fr_CA short group") << "fr_CA"
                                           << "12 34,5"
                                           << "";
        QTest::newRow("fr_CA plain comma") << "fr_CA"
                                           << "12345,67"
                                           << "12345.67";
        // English grouping with a point as the decimal mark is refused in fr_CA.
        QTest::newRow("fr_CA English grouping") << "fr_CA"
                                                << "1,234.5"
                                                << "";
    }
    void groupedNumbers() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, value);
        LocaleGuard g{QLocale(locale)};
        const std::optional<DecimalNumber> d = ExactNumber(text);
        QCOMPARE(d.has_value(), !value.isEmpty());
        if (d) QCOMPARE(QString::fromStdString(d->toPlainString()), value);
    }

    // Text comes back unchanged. Numbers use the locale's decimal mark and no grouping, and
    // trailing zeros are dropped, so Cur(125000) gives "12.5".
    void cstrx_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << "en_CA" << QVariant() << "";
        QTest::newRow("text kept as is") << "en_CA" << QVariant(" a.b ") << " a.b ";
        QTest::newRow("int") << "en_CA" << QVariant(-12) << "-12";
        QTest::newRow("double") << "en_CA" << QVariant(-1234.5) << "-1234.5";
        QTest::newRow("fr double") << "fr_CA" << QVariant(-1234.5) << "-1234,5";
        QTest::newRow("float") << "en_CA" << QVariant(0.27f) << "0.27";
        // 2e14 is written in full, while 1e20 takes the exponent form.
        QTest::newRow("2E14") << "en_CA" << QVariant(2e14) << "200000000000000";
        QTest::newRow("1E20") << "en_CA" << QVariant(1e20) << "1E+20";
        QTest::newRow("currency") << "en_CA" << Cur(125000) << "12.5";
        QTest::newRow("fr currency") << "fr_CA" << Cur(-975) << "-0,0975";
        // The boolean word follows the locale, since init keeps French off.
        QTest::newRow("true") << "en_CA" << QVariant(true) << "True";
        QTest::newRow("fr false") << "fr_CA" << QVariant(false) << "Faux";
        QTest::newRow("en_CA date") << "en_CA" << QVariant(Mar5) << "2015-03-05";
        // The en_US date keeps four figures of year, so reading it back does not depend on the
        // two-figure century rule.
        QTest::newRow("en_US date has four-digit year") << "en_US" << QVariant(Mar5) << "3/5/2015";
    }
    void cstrx() {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        LocaleGuard g{QLocale(locale)};
        QCOMPARE(CStrX(value), text);
    }

    // Text forms read back as the same value, so a field shown and then saved
    // keeps its value.
    void cstrxReadsBack_data() {
        QTest::addColumn<QString>("locale");
        for (const char* l : {"en_CA", "en_US", "fr_CA", "fr_FR"})
            QTest::newRow(l) << l;
    }
    void cstrxReadsBack() {
        QFETCH(QString, locale);
        LocaleGuard g{QLocale(locale)};
        // Reading the text back gives the same raw value as converting directly. These values
        // include exponent forms, a currency value, and the lowest CIntX value.
        for (const QVariant& v : {QVariant(-1234.5678), QVariant(0.00015), QVariant(1e20),
                                  QVariant(-7e-9), Cur(-123456789), QVariant(-32768)})
            QCOMPARE(CCurX(CStrX(v)).raw(), CCurX(v).raw());
        // Dates, including a leap day and EmptyDate(), read back to themselves.
        for (const QDate& d : {Mar5, QDate(1999, 12, 31), QDate(2016, 2, 29), EmptyDate()})
            QCOMPARE(CDateX(CStrX(d)), d);
    }

    void roundCur_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("raw");
        // RoundCur rounds to cents, with ties going to even: 2.1250 gives 2.12, 2.1350 gives 2.14,
        // and 2.1251 gives 2.13.
        QTest::newRow("2.1250") << QVariant(2.1250) << qint64(21200);
        QTest::newRow("2.1350") << QVariant(2.1350) << qint64(21400);
        QTest::newRow("2.1251") << QVariant(2.1251) << qint64(21300);
        QTest::newRow("-2.1250") << QVariant(-2.1250) << qint64(-21200);
        // Currency first (2.1250), then cents.
        QTest::newRow("2.12505") << QVariant(2.12505) << qint64(21200);
        QTest::newRow("not a number") << QVariant("abc") << qint64(0);
        // Text is read as a number first, so "2.135" rounds to 2.14.
        QTest::newRow("text") << QVariant("2.135") << qint64(21400);
    }
    void roundCur() {
        QFETCH(QVariant, value);
        QFETCH(qint64, raw);
        LocaleGuard g{QLocale(QLocale::English, QLocale::Canada)};
        QCOMPARE(RoundCur(value).raw(), raw);
    }

    void minimumMaximum_data() {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QVariant>("maximum");
        // Equal values give the second argument: an int and a double tell them apart.
        QTest::newRow("equal numbers")
            << QVariant(3) << QVariant(3.0) << QVariant(3.0) << QVariant(3.0);
        // Texts compare without regard to case, so "abc" and "ABC" are equal and the second comes
        // back for both.
        QTest::newRow("texts ignore case")
            << QVariant("abc") << QVariant("ABC") << QVariant("ABC") << QVariant("ABC");
        QTest::newRow("texts") << QVariant("abc") << QVariant("ABD") << QVariant("abc")
                               << QVariant("ABD");
        QTest::newRow("numbers") << QVariant(2) << QVariant(10.5) << QVariant(2) << QVariant(10.5);
        QTest::newRow("currency and int") << Cur(-5) << QVariant(0) << Cur(-5) << QVariant(0);
        // Two digit texts compare as text, so "10" is lower than "9".
        QTest::newRow("digit texts compare as text")
            << QVariant("10") << QVariant("9") << QVariant("10") << QVariant("9");
        // A number and a numeric text compare as numbers, and each keeps its own type.
        QTest::newRow("number and numeric text")
            << QVariant(9) << QVariant("10") << QVariant(9) << QVariant("10");
        QTest::newRow("dates") << QVariant(Mar5) << QVariant(QDate(2015, 1, 1))
                               << QVariant(QDate(2015, 1, 1)) << QVariant(Mar5);
        // A null on either side makes both results the second argument: 5 when the null comes
        // first, and null when it comes second.
        QTest::newRow("null first") << QVariant() << QVariant(5) << QVariant(5) << QVariant(5);
        QTest::newRow("null second") << QVariant(5) << QVariant() << QVariant() << QVariant();
    }
    void minimumMaximum() {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, maximum);
        const QVariant mn = Minimum(a, b), mx = Maximum(a, b);
        QCOMPARE(mn, minimum);
        // The type is compared too, because in the equal-numbers row only the type shows which
        // argument came back.
        QCOMPARE(mn.typeId(), minimum.typeId());
        QCOMPARE(mx, maximum);
        QCOMPARE(mx.typeId(), maximum.typeId());
    }

    // Null, empty and blank text, tabs included, count as empty while zero does not. UpperAllTrim
    // trims the text and uppercases accented letters too.
    void emptyAndTrim_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("upper");
        QTest::newRow("null") << QVariant() << true << "";
        QTest::newRow("empty") << QVariant("") << true << "";
        QTest::newRow("blanks") << QVariant(" \t ") << true << "";
        QTest::newRow("zero is not empty") << QVariant(0) << false << "0";
        QTest::newRow("text") << QVariant(" ab c ") << false << "AB C";
        QTest::newRow("accents") << QVariant(QStringLiteral("é")) << false << QStringLiteral("É");
    }
    void emptyAndTrim() {
        QFETCH(QVariant, value);
        QFETCH(bool, empty);
        QFETCH(QString, upper);
        QCOMPARE(IsEmptyString(value), empty);
        QCOMPARE(UpperAllTrim(value), upper);
    }

    // The text is padded with blanks or cut to the width, without trimming. Null is padded like an
    // empty string, and width 0 gives "".
    void padR_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded");
        QTest::newRow("padded") << QVariant("AB") << 4 << "AB  ";
        QTest::newRow("cut") << QVariant("ABCDEF") << 4 << "ABCD";
        QTest::newRow("null") << QVariant() << 2 << "  ";
        QTest::newRow("not trimmed") << QVariant(" A ") << 2 << " A";
        QTest::newRow("zero width") << QVariant("AB") << 0 << "";
    }
    void padR() {
        QFETCH(QVariant, value);
        QFETCH(int, width);
        QFETCH(QString, padded);
        QCOMPARE(PadR(value, width), padded);
    }

    // A negative width is reported as a failure titled Functions.PadR, and a null string comes
    // back.
    void padRNegativeWidthIsReported() {
        env.prompts().answer(Answer::Ok);
        QCOMPARE(PadR(QVariant("AB"), -1), QString());
        expectReport(QStringLiteral("Functions.PadR"), QStringLiteral("Invalid procedure call"));
    }

    void strTran_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        // Every occurrence is replaced, and the search ignores case.
        QTest::newRow("points to commas") << QVariant("1.234.5") << "."
                                          << ","
                                          << "1,234,5";
        QTest::newRow("remove minus") << QVariant("-12-3") << "-"
                                      << ""
                                      << "123";
        QTest::newRow("ignores case") << QVariant("AbcABC") << "b"
                                      << ""
                                      << "AcAC";
        // Each pass starts again from the front, so a removal that joins two
        // halves removes the joined occurrence too.
        QTest::newRow("joined halves") << QVariant("aabb") << "ab"
                                       << ""
                                       << "";
        // A number is first turned into text in the pinned en_CA locale, so 1.5 becomes "1.5"
        // before the point is replaced.
        QTest::newRow("number") << QVariant(1.5) << "."
                                << ","
                                << "1,5";
        QTest::newRow("null") << QVariant() << "."
                              << ","
                              << "";
        // An empty search leaves the text as it is.
        QTest::newRow("empty search") << QVariant("abc") << ""
                                      << "x"
                                      << "abc";
        // A replacement that holds the search text is put in once, giving "a..b".
        QTest::newRow("replacement holds search") << QVariant("a.b") << "."
                                                  << ".."
                                                  << "a..b";
    }
    void strTran() {
        QFETCH(QVariant, value);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        // The locale is pinned only for the number row's text form.
        LocaleGuard g{QLocale(QLocale::English, QLocale::Canada)};
        QCOMPARE(StrTran(value, search, replacement), result);
    }

    void tokens_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("fields"); // Token 1, 2, ... count
        QTest::newRow("heading") << QVariant("NAME,FILENUMBER,PROV") << "," << 3
                                 << QStringList{"NAME", "FILENUMBER", "PROV"};
        // Empty text and null each count as one empty field.
        QTest::newRow("empty text") << QVariant("") << "," << 1 << QStringList{""};
        QTest::newRow("null") << QVariant() << "," << 1 << QStringList{""};
        QTest::newRow("empty field") << QVariant("A,,B") << "," << 3 << QStringList{"A", "", "B"};
        // One leading delimiter is skipped, so the fields shift.
        QTest::newRow("leading delimiter")
            << QVariant(",A,B") << "," << 3 << QStringList{"A", "B", "A"};
        // Fields keep their blanks, and a delimiter may be several characters.
        QTest::newRow("untrimmed") << QVariant(" a , b ") << "," << 2 << QStringList{" a ", " b "};
        QTest::newRow("default blank")
            << QVariant("one two") << " " << 2 << QStringList{"one", "two"};
        QTest::newRow("longer delimiter")
            << QVariant("a::b::c") << "::" << 3 << QStringList{"a", "b", "c"};
    }
    void tokens() {
        QFETCH(QVariant, value);
        QFETCH(QString, delimiter);
        QFETCH(int, count);
        QFETCH(QStringList, fields);
        // Token counts fields from 1.
        QCOMPARE(TokenCount(value, delimiter), count);
        for (int n = 1; n <= fields.size(); ++n)
            QCOMPARE(Token(value, delimiter, n), fields[n - 1]);
        // Past the last field, or before the first, the first field comes back.
        QCOMPARE(Token(value, delimiter, count + 5), fields[0]);
        // Index 0 also gives the first field.
        QCOMPARE(Token(value, delimiter, 0), fields[0]);
    }

    // With only the value given, Token returns the first blank-separated word.
    void tokenDefaults() { QCOMPARE(Token(QVariant("one two three")), QStringLiteral("one")); }

    void atNum_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("position");
        // AtNum gives the 1-based position of the n-th occurrence, and 0 when there are fewer
        // occurrences or n is below 1.
        QTest::newRow("first") << ","
                               << "a,b,c" << 1 << 2;
        QTest::newRow("second") << ","
                                << "a,b,c" << 2 << 4;
        QTest::newRow("too few") << ","
                                 << "a,b,c" << 3 << 0;
        QTest::newRow("n below 1") << ","
                                   << "a,b,c" << 0 << 0;
        // Occurrences do not overlap, so the second "aa" in "aaaa" starts at 3.
        QTest::newRow("non-overlapping") << "aa"
                                         << "aaaa" << 2 << 3;
        // Unlike StrTran, the search here respects case, so "B" is skipped.
        QTest::newRow("case exact") << "b"
                                    << "aBab" << 1 << 4;
    }
    void atNum() {
        QFETCH(QString, search);
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, position);
        QCOMPARE(AtNum(search, QVariant(text), n), position);
    }

    void pathOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        // The folder is everything before the last backslash or slash, whichever comes later.
        QTest::newRow("windows") << "C:\\Data\\File.txt"
                                 << "C:\\Data";
        // A drive root loses its backslash and gives "C:".
        QTest::newRow("drive root") << "C:\\"
                                    << "C:";
        QTest::newRow("unix") << "/home/ann/export.txt"
                              << "/home/ann";
        QTest::newRow("last of either") << "C:\\Data/sub\\File.txt"
                                        << "C:\\Data/sub";
        // A bare name or an empty path gives an empty folder.
        QTest::newRow("bare name") << "File.txt"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pathOnly() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(PathOnly(path), folder);
    }

    // ListSetup appends each value's text, and a null value adds an empty string.
    void listSetup() {
        QStringList list;
        ListSetup(list, QVariant("AB"));
        ListSetup(list, QVariant());
        ListSetup(list, QVariant(5));
        QCOMPARE(list, (QStringList{"AB", "", "5"}));
    }

    void isValidCur_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("valid");
        // The range -999,999,999.99 to 999,999,999.99 includes both ends. The smallest step past
        // either end fails.
        QTest::newRow("upper bound") << QVariant(999999999.99) << true;
        QTest::newRow("lower bound") << QVariant("-999,999,999.99") << true;
        QTest::newRow("1E9") << QVariant(1e9) << false;
        QTest::newRow("just above") << QVariant(999999999.9901) << false;
        QTest::newRow("just below") << QVariant(-999999999.9901) << false;
        // Empty and non-numeric text pass the range check.
        QTest::newRow("empty text") << QVariant("") << true;
        QTest::newRow("not a number") << QVariant("abc") << true;
    }
    void isValidCur() {
        QFETCH(QVariant, value);
        QFETCH(bool, valid);
        LocaleGuard g{QLocale(QLocale::English, QLocale::Canada)};
        // An answer is queued only for the failing rows. A passing row that prompted would fail
        // through UnexpectedPrompt, and a failing row that did not prompt would trip cleanup.
        if (!valid) env.prompts().answer(Answer::Ok);
        QCOMPARE(IsValidCur(value), valid);
        // A value out of range beeps once and shows a warning with a single OK button.
        QCOMPARE(env.prompts().beeps, valid ? 0 : 1);
        QCOMPARE(env.prompts().shown.size(), valid ? 0 : 1);
        if (!valid) {
            const MessageRequest& r = env.prompts().last();
            QCOMPARE(r.text, QStringLiteral("Value must be in the range -999,999,999.99 to "
                                            "999,999,999.99"));
            QCOMPARE(r.title, QStringLiteral("Invalid Entry"));
            QCOMPARE(r.icon, Icon::Warning);
            QCOMPARE(r.buttons, Buttons::Ok);
        }
    }

    void isValidCurInFrench() {
        // French stays on only until the next init.
        SetFrench(true);
        env.prompts().answer(Answer::Ok);
        QCOMPARE(IsValidCur(QVariant(-1e9)), false);
        const MessageRequest& r = env.prompts().last();
        // The French message groups figures with points and has no title.
        QCOMPARE(r.text,
                 QStringLiteral("La valeur doit être entre -999.999.999.99 et 999.999.999.99"));
        QCOMPARE(r.title, QString());
    }

    // A conversion fault is reported and the entry is not refused.
    void isValidCurAfterFailure() {
        env.prompts().answer(Answer::Ok);
        // -1e20 overflows inside CCurX, so a failure report comes instead of the range warning.
        // The entry is accepted, and nothing beeps.
        QCOMPARE(IsValidCur(QVariant(-1e20)), true);
        expectReport(QStringLiteral("Functions.CCurX"), QStringLiteral("Overflow"));
        QCOMPARE(env.prompts().beeps, 0);
    }
};

// The tests need no window system, because every prompt is scripted.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
