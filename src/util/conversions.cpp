#include "conversions.h"

#include "error_reporter.h"
#include "failure.h"
#include "field_ranges.h"
#include "prompts.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int InvalidArgument = 5;

bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool IsTextValue(const QVariant& v) {
    const int id = v.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A locale that groups with a (non-breaking or narrow) space takes a typed
// ordinary space as the same mark.
bool IsGroupMark(QChar c, const QString& group) {
    if (group.size() != 1) return false;
    return c == group.front() || (group.front().isSpace() && c.isSpace());
}

// A number typed by the user: blanks around it, a sign or parentheses for a
// negative amount (as FormatCur writes one), the locale's group and decimal marks
// and an optional exponent. Read exactly, never through a double.
// What fill works out from the user's locale, kept while the locale stays the
// same: a file of many thousand values would otherwise ask the locale every time.
// One cache per type T.
template <typename T, typename Fill> const T& ForLocale(Fill&& fill) {
    thread_local struct {
        bool known = false;
        QLocale locale;
        T value;
    } cache;
    const QLocale loc;
    if (!cache.known || loc != cache.locale) {
        cache.known = true;
        cache.locale = loc;
        cache.value = T();
        fill(loc, cache.value);
    }
    return cache.value;
}

// The marks of the user's locale.
struct NumberMarks {
    QString decimal, group, minus, plus;
};

const NumberMarks& LocaleNumberMarks() {
    return ForLocale<NumberMarks>([](const QLocale& loc, NumberMarks& marks) {
        marks.decimal = loc.decimalPoint();
        marks.group = loc.groupSeparator();
        marks.minus = loc.negativeSign();
        marks.plus = loc.positiveSign();
    });
}

std::optional<DecimalNumber> ReadNumberText(const QString& text) {
    const NumberMarks& marks = LocaleNumberMarks();
    const QString& decimal = marks.decimal;
    const QString& group = marks.group;
    const QString& minus = marks.minus;
    const QString& plus = marks.plus;

    QString s = text.trimmed();
    bool negative = false;
    if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    } else if (s.startsWith(u'-') || (!minus.isEmpty() && s.startsWith(minus))) {
        negative = true;
        s = s.mid(s.startsWith(u'-') ? 1 : minus.size()).trimmed();
    } else if (s.startsWith(u'+') || (!plus.isEmpty() && s.startsWith(plus))) {
        s = s.mid(s.startsWith(u'+') ? 1 : plus.size()).trimmed();
    }

    std::string digits;
    int fractionDigits = 0;
    bool inFraction = false;
    // A group mark stands after the first one to three figures and then before
    // every group of exactly three: "12,345,67" is no number (a decimal comma
    // read in a locale that groups with commas), not 1,234,567.
    bool grouped = false;
    int run = 0; // figures since the start or the last group mark
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (IsAsciiDigit(c)) {
            digits.push_back(static_cast<char>(c.unicode()));
            if (inFraction)
                ++fractionDigits;
            else
                ++run;
            ++i;
        } else if (!inFraction && !decimal.isEmpty() && QStringView(s).mid(i).startsWith(decimal)) {
            if (grouped && run != 3) return std::nullopt;
            inFraction = true;
            i += decimal.size();
        } else if (!inFraction && IsGroupMark(c, group) && i > 0 && IsAsciiDigit(s[i - 1]) &&
                   i + 1 < n && IsAsciiDigit(s[i + 1])) {
            if (grouped ? run != 3 : run > 3) return std::nullopt;
            grouped = true;
            run = 0;
            ++i;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (!inFraction && grouped && run != 3) return std::nullopt;

    long exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
        if (i >= n || !IsAsciiDigit(s[i])) return std::nullopt;
        while (i < n && IsAsciiDigit(s[i]))
            exponent = std::min<long>(exponent * 10 + (s[i++].unicode() - '0'), 100000);
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    return DecimalNumber::fromDigits(negative, digits, static_cast<int>(exponent) - fractionDigits);
}

// The exact value of a numeric field value.
std::optional<DecimalNumber> NumberOf(const QVariant& v) {
    if (IsNullValue(v)) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return DecimalNumber::fromScaled(v.value<Currency>().raw(), 4);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return DecimalNumber::fromInteger(v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return DecimalNumber::fromInteger(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return DecimalNumber::fromInteger(v.toULongLong());
    case QMetaType::Double:
        return DecimalNumber::fromDouble(v.toDouble());
    case QMetaType::Float:
        // Through the float's own shortest form: 0.27f is 0.27, not 0.2700000107.
        return DecimalNumber::fromFloat(v.toFloat());
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return ReadNumberText(v.toString());
    default:
        return std::nullopt;
    }
}

// Plain C digits ("-1234.5", "2E+14") in the locale's marks.
QString LocalizedNumber(const std::string& plain) {
    const QLocale loc;
    QString out;
    for (size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        if (c == '.')
            out += loc.decimalPoint();
        else if (c == '-' && i == 0)
            out += loc.negativeSign();
        else
            out += QLatin1Char(c);
    }
    return out;
}

template <typename T> QString BinaryNumberText(T value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (value == 0) return QStringLiteral("0"); // also -0
    char buf[128];
    const T mag = value < 0 ? -value : value;
    // Fixed notation for the amounts people read; exponents only for the extremes.
    const bool fixed = mag == 0 || (mag >= T(1e-5) && mag < T(1e15));
    auto r = std::to_chars(buf, buf + sizeof buf, value,
                           fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return LocalizedNumber(s);
}

// The locale's short date form with a four-digit year, so that the text reads back
// as the same date.
QString ShortDateFormat() {
    QString fmt = QLocale().dateFormat(QLocale::ShortFormat);
    if (!fmt.contains(QLatin1String("yyyy")))
        fmt.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return fmt;
}

QString DateText(const QDate& d) {
    return d.isValid() ? QLocale().toString(d, ShortDateFormat()) : QString();
}

QString TextOf(const QVariant& v) {
    if (IsNullValue(v)) return {};
    if (v.metaType() == QMetaType::fromType<Currency>())
        return LocalizedNumber(
            DecimalNumber::fromScaled(v.value<Currency>().raw(), 4).toPlainString());
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool: {
        const bool french = QLocale().language() == QLocale::French;
        if (v.toBool()) return french ? QStringLiteral("Vrai") : QStringLiteral("True");
        return french ? QStringLiteral("Faux") : QStringLiteral("False");
    }
    case QMetaType::Double:
        return BinaryNumberText(v.toDouble());
    case QMetaType::Float:
        return BinaryNumberText(v.toFloat());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return LocalizedNumber(std::to_string(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return LocalizedNumber(std::to_string(v.toULongLong()));
    case QMetaType::QDate:
        return DateText(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return {};
        return DateText(dt.date()) + u' ' + QLocale().toString(dt.time(), QLocale::ShortFormat);
    }
    default:
        return v.toString();
    }
}

QDate DateOf(const QVariant& v) {
    QDate d;
    if (IsNullValue(v)) return EmptyDate();
    switch (v.typeId()) {
    case QMetaType::QDate:
        d = v.toDate();
        break;
    case QMetaType::QDateTime:
        d = v.toDateTime().date();
        break;
    default:
        if (IsTextValue(v)) d = ParseDateText(v.toString());
        break;
    }
    return d.isValid() ? d : EmptyDate();
}

int64_t ToWhole(const QVariant& v, int64_t low, int64_t high) {
    std::optional<DecimalNumber> d = NumberOf(v);
    if (!d) return 0;
    return static_cast<int64_t>(std::clamp<__int128>(d->roundedScaled(0), low, high));
}

// -1, 0 or 1; nothing when a side is null, since a comparison with null never holds.
std::optional<int> CompareValues(const QVariant& a, const QVariant& b) {
    if (IsNullValue(a) || IsNullValue(b)) return std::nullopt;
    auto sign = [](auto c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
    if (IsTextValue(a) && IsTextValue(b))
        return sign(QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive));
    const bool dateA = a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime;
    const bool dateB = b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime;
    if (dateA && dateB) {
        const QDate da = DateOf(a), db = DateOf(b);
        return da < db ? -1 : da > db ? 1 : 0;
    }
    std::optional<DecimalNumber> na = NumberOf(a), nb = NumberOf(b);
    if (na && nb) {
        const auto c = *na <=> *nb;
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return sign(QString::compare(TextOf(a), TextOf(b), Qt::CaseInsensitive));
}

// Cut out the first occurrence and search again from the start, until none is
// left. Searching again from just before the cut finds the same occurrences,
// since nothing wholly before it has changed.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement) {
    QString s = text;
    if (search.isEmpty()) return s;
    // Such a replacement would bring its own search text back for ever: one pass.
    if (replacement.contains(search, Qt::CaseInsensitive))
        return s.replace(search, replacement, Qt::CaseInsensitive);
    const qint64 n = s.size() + 2;
    const qint64 passLimit = std::min<qint64>(4 * n * n + 1000, 50'000'000);
    qint64 passes = 0;
    qsizetype from = 0;
    qsizetype at;
    while ((at = s.indexOf(search, from, Qt::CaseInsensitive)) >= 0) {
        s.replace(at, search.size(), replacement);
        from = std::max<qsizetype>(0, at - search.size() + 1);
        if (++passes > passLimit)
            throw Failure(FailureNo::Internal, QStringLiteral("The replacement does not end"));
    }
    return s;
}

// Position (from 1) of the n-th non-overlapping occurrence, 0 when there is none.
int NthOccurrence(const QString& search, const QString& text, int n) {
    if (n < 1 || search.isEmpty()) return 0;
    qsizetype at = -search.size();
    for (int k = 0; k < n; ++k) {
        at = text.indexOf(search, at + search.size(), Qt::CaseSensitive);
        if (at < 0) return 0;
    }
    return static_cast<int>(at + 1);
}

} // namespace

Currency ToCurrency(const QVariant& v) {
    std::optional<DecimalNumber> d = NumberOf(v);
    if (!d) return {};
    // Rounding first and capping after gives the same as capping first.
    constexpr __int128 Cap = static_cast<__int128>(100000000000000LL) * Currency::Scale;
    __int128 raw = std::min(d->roundedScaled(4), Cap);
    if (raw < std::numeric_limits<int64_t>::min())
        throw Failure(FailureNo::Overflow, QStringLiteral("Overflow"));
    return Currency::fromRaw(static_cast<int64_t>(raw));
}

QDate EmptyDate() {
    return QDate(100, 1, 1);
}

bool IsEmptyDate(const QDate& d) {
    return !d.isValid() || d == EmptyDate();
}

bool IsNumeric(const QVariant& value) {
    return NumberOf(value).has_value();
}

std::optional<DecimalNumber> ExactNumber(const QVariant& value) {
    return NumberOf(value);
}

bool NumericValue(const QVariant& value, long double* out) {
    std::optional<DecimalNumber> d = NumberOf(value);
    if (!d) return false;
    if (out) *out = d->toLongDouble();
    return true;
}

QString CStrX(const QVariant& value) {
    return Guarded("Functions.CStrX", QString(), [&] { return TextOf(value); });
}

Currency CCurX(const QVariant& value) {
    return Guarded("Functions.CCurX", Currency(), [&] { return ToCurrency(value); });
}

int16_t CIntX(const QVariant& value) {
    return Guarded("Functions.CIntX", int16_t(0), [&] {
        return static_cast<int16_t>(ToWhole(value, std::numeric_limits<int16_t>::min(),
                                            std::numeric_limits<int16_t>::max()));
    });
}

int32_t CLngX(const QVariant& value) {
    return Guarded("Functions.CLngX", int32_t(0), [&] {
        return static_cast<int32_t>(ToWhole(value, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max()));
    });
}

QDate CDateX(const QVariant& value) {
    return Guarded("Functions.CDateX", EmptyDate(), [&] { return DateOf(value); });
}

int CB2Chk(const QVariant& value) {
    return Guarded("Functions.CB2Chk", 0, [&] { return CIntX(value) == -1 ? 1 : 0; });
}

Currency RoundCur(const QVariant& value) {
    return Guarded("Functions.RoundCur", Currency(), [&] { return CCurX(value).roundedToCents(); });
}

QVariant Minimum(const QVariant& a, const QVariant& b) {
    return Guarded("Functions.Minimum", QVariant(), [&] {
        std::optional<int> c = CompareValues(a, b);
        return c && *c < 0 ? a : b;
    });
}

QVariant Maximum(const QVariant& a, const QVariant& b) {
    return Guarded("Functions.Maximum", QVariant(), [&] {
        std::optional<int> c = CompareValues(a, b);
        return c && *c > 0 ? a : b;
    });
}

bool IsEmptyString(const QVariant& value) {
    return Guarded("Functions.IsEmptyString", false,
                   [&] { return IsNullValue(value) || TextOf(value).trimmed().isEmpty(); });
}

QString UpperAllTrim(const QVariant& value) {
    return Guarded("Functions.UpperAllTrim", QString(),
                   [&] { return TextOf(value).trimmed().toUpper(); });
}

QString PadR(const QVariant& value, int width) {
    return Guarded("Functions.PadR", QString(), [&] {
        if (width < 0)
            throw Failure(InvalidArgument, QStringLiteral("Invalid procedure call or argument"));
        return TextOf(value).left(width).leftJustified(width, u' ');
    });
}

QString StrTran(const QVariant& value, const QString& search, const QString& replacement) {
    return Guarded("Functions.StrTran", QString(),
                   [&] { return ReplaceAll(TextOf(value), search, replacement); });
}

int TokenCount(const QVariant& value, const QString& delimiter) {
    return Guarded("Functions.TokenCount", 0, [&] {
        if (delimiter.isEmpty()) return 1;
        const QString text = TextOf(value);
        int count = 1;
        for (qsizetype at = text.indexOf(delimiter, 0, Qt::CaseSensitive); at >= 0;
             at = text.indexOf(delimiter, at + delimiter.size(), Qt::CaseSensitive))
            ++count;
        return count;
    });
}

int AtNum(const QString& search, const QVariant& value, int n) {
    return Guarded("Functions.AtNum", 0, [&] { return NthOccurrence(search, TextOf(value), n); });
}

QString Token(const QVariant& value, const QString& delimiter, int n) {
    return Guarded("Functions.Token", QString(), [&] {
        QString text = TextOf(value);
        if (delimiter.isEmpty()) return text;
        // One leading delimiter does not open an empty first field.
        if (!text.isEmpty() && QString::compare(text.left(1), delimiter, Qt::CaseInsensitive) == 0)
            text.remove(0, 1);
        // Fewer delimiters than asked for give the first field.
        const int before = NthOccurrence(delimiter, text, n - 1);
        const qsizetype start = before > 0 ? before - 1 + delimiter.size() : 0;
        qsizetype end = text.indexOf(delimiter, start, Qt::CaseInsensitive);
        if (end < 0) end = text.size();
        return text.mid(start, end - start);
    });
}

QString PathOnly(const QString& path) {
    try {
        const qsizetype at = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
        return at < 0 ? QString() : path.left(at);
    } catch (...) {
        return {};
    }
}

void ListSetup(QStringList& list, const QVariant& value) {
    GuardedVoid(QStringLiteral("KrbW.ListSetup"), [&] { list.append(TextOf(value)); });
}

bool IsValidCur(const QVariant& value) {
    // A fault here must never refuse an entry.
    return Guarded("Functions.IsValidCur", true, [&] {
        if (FieldRanges::Money.contains(CCurX(value))) return true;
        ErrorSound();
        if (InFrench())
            MsgBox(QStringLiteral("La valeur doit être entre -999.999.999.99 et 999.999.999.99"),
                   Buttons::Ok, Icon::Warning, QString());
        else
            MsgBox(QStringLiteral("Value must be in the range -999,999,999.99 to 999,999,999.99"),
                   Buttons::Ok, Icon::Warning, QStringLiteral("Invalid Entry"));
        return false;
    });
}

namespace {

// Two-digit years: 30 to 99 are 1900s, 00 to 29 are 2000s.
int FullYear(int year, int digits) {
    if (digits == 2) return year + (year < 30 ? 2000 : 1900);
    return year;
}

// The names a date may give its month by: the locale's long and short names
// and the English ones, in lower case and without a closing full stop ("janv."
// is typed "janv" as often).
struct MonthNames {
    QList<QPair<QString, int>> names;
    QStringList weekdays;
    bool dayFirst = false;
};

QString NameKey(QStringView word) {
    QString w = word.toString().toLower();
    while (w.endsWith(u'.'))
        w.chop(1);
    return w;
}

const MonthNames& LocaleMonthNames() {
    return ForLocale<MonthNames>([](const QLocale& loc, MonthNames& cache) {
        // The English and French names as well, whatever the locale: the
        // messages give examples in either language.
        const QLocale english(QLocale::English, QLocale::Canada);
        const QLocale french(QLocale::French, QLocale::Canada);
        for (const QLocale& l : {loc, english, french}) {
            for (int m = 1; m <= 12; ++m)
                for (const QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    cache.names.append({NameKey(l.monthName(m, f)), m});
                    cache.names.append({NameKey(l.standaloneMonthName(m, f)), m});
                }
            for (int d = 1; d <= 7; ++d)
                for (const QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat})
                    cache.weekdays << NameKey(l.dayName(d, f));
        }
        // Day and month in figures: English in Canada and the United States (and
        // the C locale, when none is set) read the month first (7/1/15 is July 1);
        // French and the other locales read
        // the order of their own short form, the day first when it starts with
        // the year.
        if (loc.language() == QLocale::C ||
            (loc.language() == QLocale::English &&
             (loc.territory() == QLocale::Canada || loc.territory() == QLocale::UnitedStates))) {
            cache.dayFirst = false;
        } else if (loc.language() == QLocale::French) {
            cache.dayFirst = true;
        } else {
            const QString form = loc.dateFormat(QLocale::ShortFormat);
            const qsizetype d = form.indexOf(u'd'), m = form.indexOf(u'M'), y = form.indexOf(u'y');
            cache.dayFirst = d < 0 || m < 0 || d < m || (y >= 0 && y < d && y < m);
        }
    });
}

struct DateToken {
    QStringView text;
    bool number = false;
    QChar before; // the mark before it: '-', '/', '.', ' ' (blanks and commas), or none
};

} // namespace

bool DateDayFirst() {
    return LocaleMonthNames().dayFirst;
}

QDate ParseDateText(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty() || s.size() > 64) return {};
    // Runs of figures, runs of letters (a month or a weekday, with a closing full
    // stop when abbreviated), and the marks between them.
    DateToken tokens[5];
    int count = 0;
    QChar mark;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (IsAsciiDigit(c) || c.isLetter()) {
            if (count == 5 || (count > 0 && mark.isNull())) return {}; // "1jul15"
            const bool number = IsAsciiDigit(c);
            const qsizetype start = i;
            while (i < n && (number ? IsAsciiDigit(s[i]) : s[i].isLetter()))
                ++i;
            if (!number && i < n && s[i] == u'.') ++i; // "janv."
            tokens[count++] = {QStringView(s).mid(start, i - start), number, mark};
            mark = QChar();
        } else if (c == u'-' || c == u'/' || c == u'.') {
            // Nothing before the first part ("-2015-01-01" is no date), one mark
            // between two parts.
            if (count == 0 || (!mark.isNull() && mark != u' ')) return {};
            mark = c;
            ++i;
        } else if (c.isSpace() || c == u',') {
            if (count == 0) return {}; // a comma before the first part
            if (mark.isNull()) mark = u' ';
            ++i;
        } else {
            return {};
        }
    }
    if (!mark.isNull()) return {}; // a mark with nothing after it

    const MonthNames& names = LocaleMonthNames();
    auto monthOf = [&](QStringView word) {
        const QString key = NameKey(word);
        for (const auto& [name, m] : names.names)
            if (name == key) return m;
        return 0;
    };
    // A weekday before the date ("Wednesday, July 1, 2015") is passed over.
    int first = 0;
    if (count == 4 && !tokens[0].number && names.weekdays.contains(NameKey(tokens[0].text)))
        first = 1;
    if (count - first != 3) return {};
    const DateToken* t = tokens + first;
    auto value = [](QStringView v) {
        int x = 0;
        for (const QChar c : v)
            x = x * 10 + (c.unicode() - u'0');
        return x;
    };
    auto dayOrMonth = [](const DateToken& k) {
        return k.number && k.text.size() >= 1 && k.text.size() <= 2;
    };
    auto yearOf = [&](const DateToken& k) {
        if (!k.number || (k.text.size() != 2 && k.text.size() != 4)) return 0;
        const int y = FullYear(value(k.text), int(k.text.size()));
        return y >= 100 ? y : 0; // 100 is the first year a date holds
    };

    int year = 0, month = 0, day = 0;
    if (t[0].number && t[1].number && t[2].number) {
        // In figures the two marks are the same: 5-31-99, 5/31/99, 2015-07-01.
        if (t[1].before != t[2].before) return {};
        if (t[0].text.size() == 4) { // year first, whatever the locale
            if (!dayOrMonth(t[1]) || !dayOrMonth(t[2])) return {};
            year = yearOf(t[0]);
            month = value(t[1].text);
            day = value(t[2].text);
        } else {
            if (!dayOrMonth(t[0]) || !dayOrMonth(t[1])) return {};
            year = yearOf(t[2]);
            day = value(t[names.dayFirst ? 0 : 1].text);
            month = value(t[names.dayFirst ? 1 : 0].text);
        }
    } else if (!t[0].number && t[1].number && t[2].number) {
        // July 1, 2015; jul-1-15
        month = monthOf(t[0].text);
        if (!dayOrMonth(t[1])) return {};
        day = value(t[1].text);
        year = yearOf(t[2]);
    } else if (t[0].number && !t[1].number && t[2].number) {
        // 31-may-99, 31/may/99, 15 mars 2015, 2015-mar-15
        month = monthOf(t[1].text);
        if (t[0].text.size() == 4) {
            if (!dayOrMonth(t[2])) return {};
            year = yearOf(t[0]);
            day = value(t[2].text);
        } else {
            if (!dayOrMonth(t[0])) return {};
            day = value(t[0].text);
            year = yearOf(t[2]);
        }
    } else {
        return {};
    }
    if (year == 0 || month == 0) return {};
    return QDate(year, month, day); // invalid for a day that does not exist
}

bool LocaleUsesDecimalComma() {
    return QLocale().decimalPoint().contains(u',');
}
