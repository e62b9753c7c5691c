// The readers of dates and numbers that typed text and import files go through:
// ParseDateText, CDateX, ExactNumber, CIntX/CLngX/CCurX, Currency::parseDecimal,
// DecimalNumber::parse, ImportNumber and ImportValue. The input is read as UTF-8
// and as Latin-1, each in the English (Canada) and the French (Canada) locale.
// Besides not failing, each reader must agree with the others, and what the
// program writes must read back as the value written:
// - a date read is valid or null, and its ISO form, the locale's short form and
//   the list form (05-Mar-2015) read back as the same date; so does the form with a
//   two-digit year (05-Mar-15) of the same day in a year from 1930 to 2029;
// - a number read in the locale's form reads back from its plain form, and its
//   amount and whole-number forms (1,234.50, (1,500), 24,000) read back as the amount
//   rounded to cents, or as the whole number;
// - the import's typed value is the number read, or a refusal when it does not fit.

#include "conversions.h"
#include "currency.h"
#include "failure.h"
#include "fuzz_support.h"
#include "import_values.h"
#include "text_forms.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace {

CoreState* g_state = nullptr;
std::shared_ptr<fuzz::AnsweringPrompts> g_prompts;

QString Plain(const DecimalNumber& d) {
    return QString::fromStdString(d.toPlainString());
}

QString Show(const std::optional<DecimalNumber>& d) {
    return d ? Plain(*d) : QStringLiteral("(none)");
}

QString Where(const QString& text) {
    return QStringLiteral(" [input \"%1\", locale %2]").arg(text, QLocale().name());
}

// The plain C form in the locale's marks: what a user of that locale types.
QString Localized(const DecimalNumber& d) {
    const QLocale loc;
    QString s = Plain(d);
    if (s.startsWith(u'-')) s = loc.negativeSign() + s.mid(1);
    return s.replace(u'.', loc.decimalPoint());
}

void CheckDecimal(const DecimalNumber& d, const QString& where) {
    const std::optional<DecimalNumber> again = DecimalNumber::parse(d.toPlainString(), false);
    KR_FUZZ_CHECK(again && *again == d,
                  QStringLiteral("plain form %1 reads back as %2").arg(Plain(d), Show(again)) +
                      where);
    // The rounded digits and the rounded value agree wherever the value is not saturated.
    for (const int decimals : {0, 2, 4}) {
        const std::string digits = d.roundedDigits(decimals);
        if (digits.size() > 36) continue;
        __int128 v = 0;
        for (const char c : digits)
            v = v * 10 + (c - '0');
        if (d.isNegative()) v = -v;
        KR_FUZZ_CHECK(d.roundedScaled(decimals) == v,
                      QStringLiteral("%1 rounded to %2 decimals: digits %3 and value disagree")
                              .arg(Plain(d))
                              .arg(decimals)
                              .arg(QString::fromStdString(digits)) +
                          where);
    }
}

void CheckDate(const QString& text) {
    const QString where = Where(text);
    const QDate d = ParseDateText(text);
    KR_FUZZ_CHECK(d.isValid() || d.isNull(), QStringLiteral("neither valid nor null") + where);

    const QDate c = CDateX(text);
    KR_FUZZ_CHECK(c == (d.isValid() ? d : EmptyDate()),
                  QStringLiteral("CDateX gives %1, the text reads as %2")
                          .arg(c.toString(Qt::ISODate), d.toString(Qt::ISODate)) +
                      where);
    if (!ImportDateInRange(d) || d == EmptyDate()) return;

    const QString forms[] = {d.toString(Qt::ISODate), CStrX(d), FormatDate(d)};
    for (const QString& form : forms)
        KR_FUZZ_CHECK(
            ParseDateText(form) == d,
            QStringLiteral("%1 written as \"%2\" reads back as %3")
                    .arg(d.toString(Qt::ISODate), form, ParseDateText(form).toString(Qt::ISODate)) +
                where);
    // Two-digit years read as 1930 to 2029: the same day in a year of that window
    // (chosen by the date, so that every year of it comes up) reads back from its
    // medium form (05-Mar-15).
    const int yy = static_cast<int>(d.toJulianDay() % 100);
    const QDate inWindow(yy < 30 ? 2000 + yy : 1900 + yy, d.month(), d.day());
    if (!inWindow.isValid()) return; // 29 February
    const QString medium = FormatDateMedium(inWindow);
    KR_FUZZ_CHECK(ParseDateText(medium) == inWindow,
                  QStringLiteral("%1 written as \"%2\" reads back as %3")
                          .arg(inWindow.toString(Qt::ISODate), medium,
                               ParseDateText(medium).toString(Qt::ISODate)) +
                      where);
}

void CheckNumber(const QString& text) {
    const QString where = Where(text);
    const std::optional<DecimalNumber> d = ExactNumber(text);
    KR_FUZZ_CHECK(IsNumeric(text) == d.has_value(), QStringLiteral("IsNumeric disagrees") + where);

    const int messagesBefore = g_prompts->messages;
    const int16_t i16 = CIntX(text);
    const int32_t i32 = CLngX(text);
    KR_FUZZ_CHECK(g_prompts->messages == messagesBefore,
                  QStringLiteral("a whole-number reading showed \"%1\"").arg(g_prompts->last.text) +
                      where);
    if (!d) {
        KR_FUZZ_CHECK(i16 == 0 && i32 == 0, QStringLiteral("not numeric, yet not 0") + where);
    } else {
        CheckDecimal(*d, where);
        const __int128 whole = d->roundedScaled(0);
        KR_FUZZ_CHECK(
            i16 == std::clamp<__int128>(whole, std::numeric_limits<int16_t>::min(),
                                        std::numeric_limits<int16_t>::max()) &&
                i32 == std::clamp<__int128>(whole, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max()),
            QStringLiteral("%1 gives CIntX %2, CLngX %3").arg(Plain(*d)).arg(i16).arg(i32) + where);

        const QString localized = Localized(*d);
        const std::optional<DecimalNumber> back = ExactNumber(localized);
        KR_FUZZ_CHECK(back == d, QStringLiteral("%1 typed as \"%2\" reads back as %3")
                                         .arg(Plain(*d), localized, Show(back)) +
                                     where);

        // Amounts: read exactly to four decimals; the screen's forms read back.
        const __int128 raw = d->roundedScaled(4);
        constexpr __int128 Cap = static_cast<__int128>(100000000000000LL) * Currency::Scale;
        if (raw >= -Cap && raw <= Cap) {
            const Currency amount = Currency::fromRaw(static_cast<int64_t>(raw));
            KR_FUZZ_CHECK(CCurX(text) == amount,
                          QStringLiteral("%1 gives the amount %2")
                                  .arg(Plain(*d), CCurX(text).toPlainString()) +
                              where);
            const QString shown = FormatCur(QVariant::fromValue(amount));
            const std::optional<DecimalNumber> read = ExactNumber(shown);
            const DecimalNumber cents = DecimalNumber::fromScaled(amount.roundedToCents().raw(), 4);
            KR_FUZZ_CHECK(read && *read == cents,
                          QStringLiteral("amount %1 shown as \"%2\" reads back as %3")
                                  .arg(amount.toPlainString(), shown, Show(read)) +
                              where);
        }
        const QString wholeShown = FormatLong(i32);
        const std::optional<DecimalNumber> wholeRead = ExactNumber(wholeShown);
        KR_FUZZ_CHECK(wholeRead && *wholeRead == DecimalNumber::fromInteger(i32),
                      QStringLiteral("%1 shown as \"%2\" reads back as %3")
                              .arg(i32)
                              .arg(wholeShown, Show(wholeRead)) +
                          where);
    }

    // Typed amounts in plain C form, as the rate files and the database hold them.
    try {
        if (const std::optional<Currency> c = Currency::parseDecimal(text)) {
            const std::optional<Currency> again = Currency::parseDecimal(c->toPlainString());
            KR_FUZZ_CHECK(
                again == c,
                QStringLiteral("plain amount %1 reads back otherwise").arg(c->toPlainString()) +
                    where);
        }
    } catch (const Failure& f) {
        KR_FUZZ_CHECK(f.number() == FailureNo::Overflow, f.description() + where);
    }
}

void CheckImport(const QString& text) {
    const QString where = Where(text);
    const std::optional<DecimalNumber> n = ImportNumber(text);
    const std::optional<DecimalNumber> local = ExactNumber(text);
    KR_FUZZ_CHECK(!local || n == local,
                  QStringLiteral("the import reads %1, the locale %2").arg(Show(n), Show(local)) +
                      where);
    if (n) CheckDecimal(*n, where);

    const FieldDef fields[] = {
        {QStringLiteral("PayPeriods"), FieldType::Integer, 0},
        {QStringLiteral("TotalKmCur"), FieldType::Long, 0},
        {QStringLiteral("Cost"), FieldType::Currency, 0},
        {QStringLiteral("DateAvailable"), FieldType::Date, 0},
        {QStringLiteral("Leased"), FieldType::Boolean, 0},
        {QStringLiteral("SerialNumber"), FieldType::Text, 20},
    };
    for (const FieldDef& field : fields) {
        QVariant value;
        int failure = 0;
        try {
            value = ImportValue(field, text);
        } catch (const Failure& f) {
            failure = f.number();
        }
        const QString what = field.name + where;
        switch (field.type) {
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Currency: {
            if (!n) {
                KR_FUZZ_CHECK(failure == FailureNo::TypeMismatch,
                              QStringLiteral("not a number, yet ") + value.toString() + what);
                break;
            }
            const bool currency = field.type == FieldType::Currency;
            const __int128 v = n->roundedScaled(currency ? 4 : 0);
            const __int128 low = currency ? std::numeric_limits<int64_t>::min()
                                 : field.type == FieldType::Long
                                     ? std::numeric_limits<int32_t>::min()
                                     : std::numeric_limits<int16_t>::min();
            const __int128 high = currency ? std::numeric_limits<int64_t>::max()
                                  : field.type == FieldType::Long
                                      ? std::numeric_limits<int32_t>::max()
                                      : std::numeric_limits<int16_t>::max();
            if (v < low || v > high) {
                KR_FUZZ_CHECK(failure == FailureNo::Overflow,
                              QStringLiteral("%1 out of range, yet read").arg(Plain(*n)) + what);
            } else {
                KR_FUZZ_CHECK(failure == 0, QStringLiteral("%1 refused").arg(Plain(*n)) + what);
                const __int128 got = currency ? value.value<Currency>().raw() : value.toInt();
                KR_FUZZ_CHECK(got == v,
                              QStringLiteral("%1 stored as %2").arg(Plain(*n), value.toString()) +
                                  what);
            }
            break;
        }
        case FieldType::Date:
            KR_FUZZ_CHECK(failure == 0 && value.toDate() == CDateX(text),
                          QStringLiteral("date %1").arg(value.toString()) + what);
            break;
        case FieldType::Boolean:
            KR_FUZZ_CHECK(failure == 0 && value.toBool() == ImportIsYes(text), what);
            break;
        case FieldType::Text:
            KR_FUZZ_CHECK(failure == 0 && value.toString() == text, what);
            break;
        }
    }
}

void CheckText(const QString& text) {
    CheckDate(text);
    CheckNumber(text);
    CheckImport(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApp();
    g_state = new CoreState;
    g_prompts = fuzz::Install(*g_state);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);

    // The plain decimal reader on the bytes themselves.
    for (const bool exponent : {false, true})
        if (const std::optional<DecimalNumber> d = DecimalNumber::parse(raw, exponent))
            CheckDecimal(*d, QStringLiteral(" [bytes]"));

    const QByteArray bytes(raw.data(), static_cast<qsizetype>(raw.size()));
    const QString utf8 = QString::fromUtf8(bytes);
    const QString latin1 = QString::fromLatin1(bytes);
    for (const QLocale& locale : {fuzz::English(), fuzz::French()}) {
        QLocale::setDefault(locale);
        CheckText(utf8);
        if (latin1 != utf8) CheckText(latin1);
    }
    return 0;
}
