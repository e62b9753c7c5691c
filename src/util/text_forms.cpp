/*
 * Turns amounts, counts and dates into text by pictures of up to four ';'-separated sections. Each
 * section is parsed into a literal prefix and suffix around a digit pattern. The value is reduced
 * to a string of digits rounded to the section's decimal places, and Render lays those digits out
 * with the locale's group separator and decimal mark. FormatDecimal picks the section by sign,
 * zero and null. The public functions convert a QVariant first, and FormatCur and FormatCur0 round
 * the currency to cents or whole units before formatting.
 */
#include "text_forms.h"

#include "conversions.h"
#include "currency.h"
#include "error_reporter.h"

#include <QLocale>

#include <string>

namespace {

const QString CurPicture = QStringLiteral("#,##0.00;(#,##0.00);0.00;0.00");
const QString Cur0Picture = QStringLiteral("#,##0;(#,##0);0;0");
const QString Cur4Picture = QStringLiteral("#,##0.0000;(#,##0.0000);0.0000;0.0000");
const QString IntPicture = QStringLiteral("##,##0");
const QString LongPicture = QStringLiteral("#,###,###,##0;(#,###,###,##0);#0;#0");

// One section of a picture: literal text around a digit pattern.
struct Section {
    QString prefix, suffix;
    bool hasDigits = false;
    bool grouped = false;
    int minInt = 0;  // '0' before the decimal mark
    int minFrac = 0; // '0' after it
    int maxFrac = 0; // '0' and '#' after it
};

bool IsPlaceholder(QChar c) {
    return c == u'0' || c == u'#';
}

// Example: '(#,##0.00)' gives prefix '(', suffix ')', grouped, minInt 1, minFrac 2 and maxFrac 2,
// while a section with no '0' or '#' is all prefix.
Section ParseSection(const QString& text) {
    Section s;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '.' opens the digit pattern only when it comes before any placeholder, so '.00' keeps
        // an empty prefix. last moves only on placeholders, so in '0.' the trailing '.' falls into
        // the suffix.
        if (IsPlaceholder(text[i]) || (text[i] == u'.' && first < 0)) {
            if (first < 0) first = i;
        }
        if (IsPlaceholder(text[i])) last = i;
    }
    if (last < 0) {
        s.prefix = text; // literal only
        return s;
    }
    s.hasDigits = true;
    s.prefix = text.left(first);
    s.suffix = text.mid(last + 1);
    bool fraction = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            fraction = true;
        } else if (c == u',') {
            if (!fraction) s.grouped = true;
        } else if (c == u'0') {
            ++(fraction ? s.minFrac : s.minInt);
            if (fraction) ++s.maxFrac;
        } else if (c == u'#') {
            if (fraction) ++s.maxFrac;
        }
    }
    return s;
}

// digits: |value| × 10^maxFrac, already rounded.
QString Render(const Section& s, std::string digits) {
    if (!s.hasDigits) return s.prefix;
    const QLocale loc;
    const size_t frac = static_cast<size_t>(s.maxFrac);
    // Pads the digits to at least one integer place: '5' with maxFrac 2 becomes '005', which
    // splits into '0' and '05' and renders as 0.05.
    if (digits.size() <= frac) digits.insert(0, frac + 1 - digits.size(), '0');
    std::string intPart = digits.substr(0, digits.size() - frac);
    std::string fracPart = digits.substr(digits.size() - frac);

    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
    if (intPart.size() < static_cast<size_t>(s.minInt))
        intPart.insert(0, static_cast<size_t>(s.minInt) - intPart.size(), '0');
    // Trailing zeros beyond the required '0' places are dropped: with '#,##0.##', the digits '150'
    // render as 1.5.
    while (fracPart.size() > static_cast<size_t>(s.minFrac) && fracPart.back() == '0')
        fracPart.pop_back();

    QString out = s.prefix;
    const QString group = loc.groupSeparator();
    for (size_t i = 0; i < intPart.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it, so
        // '1234' gives 1,234.
        if (s.grouped && i > 0 && (intPart.size() - i) % 3 == 0) out += group;
        out += QLatin1Char(intPart[i]);
    }
    if (!fracPart.empty())
        out += loc.decimalPoint() + QString::fromLatin1(fracPart.data(), fracPart.size());
    return out + s.suffix;
}

bool AllZero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

// positive;negative;zero;null. A value that rounds to zero takes the zero section,
// so -0.004 never shows as a negative amount.
QString FormatDecimal(const DecimalNumber& value, const QString& picture, bool isNull) {
    const QStringList sections = picture.split(u';');
    // A null value uses the fourth section with a zero value, and becomes empty text when the
    // picture has fewer than four sections.
    if (isNull) return sections.size() >= 4 ? Render(ParseSection(sections[3]), "0") : QString();

    const Section positive = ParseSection(sections[0]);
    // An empty second section counts as none. A negative value then uses the positive section with
    // the locale's minus sign in front, as FormatInt's one-section picture does for -1,500.
    const bool ownNegative = value.isNegative() && sections.size() >= 2 && !sections[1].isEmpty();
    const Section used = ownNegative ? ParseSection(sections[1]) : positive;
    const std::string digits = value.roundedDigits(used.maxFrac);

    // Zero is judged after rounding to the chosen section's places, so -0.004 under CurPicture
    // renders through the zero section as 0.00.
    if (AllZero(digits)) {
        if (sections.size() >= 3 && !sections[2].isEmpty()) {
            const Section zero = ParseSection(sections[2]);
            return Render(zero, std::string(static_cast<size_t>(zero.maxFrac) + 1, '0'));
        }
        return Render(positive, std::string(static_cast<size_t>(positive.maxFrac) + 1, '0'));
    }
    const QString sign = value.isNegative() && !ownNegative ? QLocale().negativeSign() : QString();
    return sign + Render(used, digits);
}

QString FormatCurrency(const Currency& c, const QString& picture) {
    // The currency's raw integer is read as a number with four decimal places.
    return FormatDecimal(DecimalNumber::fromScaled(c.raw(), 4), picture, false);
}

// In a locale that writes decimals with a comma, an amount typed with a decimal
// point ("12.50") still reads as meant. Only text can carry a typed point; other
// values are numbers already.
QVariant WithDecimalComma(const QVariant& value) {
    if (!LocaleUsesDecimalComma()) return value;
    const int id = value.typeId();
    if (id != QMetaType::QString && id != QMetaType::QByteArray && id != QMetaType::QChar)
        return value;
    // Every '.' in the text becomes ',', so '12.50' is read as 12,50.
    return StrTran(CStrX(value), QStringLiteral("."), QStringLiteral(","));
}

QString DateForm(const QVariant& value, const QString& format) {
    return Guarded(QStringLiteral("Functions.FormatDate"), QString(), [&] {
        const QDate d = CDateX(value);
        return IsEmptyDate(d) ? QString() : QLocale().toString(d, format);
    });
}

} // namespace

QString FormatNumber(long double value, const QString& picture, bool isNull) {
    // Most callers hold a double: read it through the double's own shortest form,
    // so that 2.675 is the half it was typed as.
    const double asDouble = static_cast<double>(value);
    // A value that a double holds exactly goes through fromDouble, and only values a double cannot
    // hold go through fromLongDouble. When no number comes back, the result is empty text.
    std::optional<DecimalNumber> d = static_cast<long double>(asDouble) == value
                                         ? DecimalNumber::fromDouble(asDouble)
                                         : DecimalNumber::fromLongDouble(value);
    if (!d) return {};
    return FormatDecimal(*d, picture, isNull);
}

QString FormatCur(const QVariant& value) {
    return Guarded(QStringLiteral("Functions.FormatCur"), QString(), [&] {
        return FormatCurrency(CCurX(WithDecimalComma(value)).roundedToCents(), CurPicture);
    });
}

QString FormatCur0(const QVariant& value) {
    return Guarded(QStringLiteral("Functions.FormatCur"), QString(), [&] {
        return FormatCurrency(CCurX(WithDecimalComma(value)).roundedToWhole(), Cur0Picture);
    });
}

QString FormatCur4(const QVariant& value) {
    return Guarded(QStringLiteral("Functions.FormatCur4"), QString(),
                   [&] { return FormatCurrency(CCurX(WithDecimalComma(value)), Cur4Picture); });
}

QString FormatInt(const QVariant& value) {
    return Guarded(QStringLiteral("Functions.FormatInt"), QString(), [&] {
        return FormatDecimal(DecimalNumber::fromInteger(CLngX(value)), IntPicture, false);
    });
}

QString FormatLong(const QVariant& value) {
    return Guarded(QStringLiteral("Functions.FormatLong"), QString(), [&] {
        return FormatDecimal(DecimalNumber::fromInteger(CLngX(value)), LongPicture, false);
    });
}

QString FormatDate(const QVariant& value) {
    return DateForm(value, QStringLiteral("dd-MMM-yyyy"));
}

QString FormatDateMedium(const QVariant& value) {
    return DateForm(value, QStringLiteral("dd-MMM-yy"));
}
