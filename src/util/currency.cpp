/*
 * Implements an exact decimal number and a fixed-point money type built on it. DecimalNumber keeps
 * a sign, a string of significant digits with no leading or trailing zeros, and a power-of-ten
 * exponent. fromDigits normalises what every constructor builds, so zero is the empty digit
 * string. Binary floats pass through their shortest round-trip text and parse. Currency keeps raw_
 * as an integer carrying Scale; conversions round half to even through roundedScaled or
 * DivRoundHalfEven, and results outside int64_t throw a Failure numbered FailureNo::Overflow.
 */
#include "currency.h"

#include "failure.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace {

[[noreturn]] void ThrowOverflow() {
    throw Failure(FailureNo::Overflow, QStringLiteral("Overflow"));
}

constexpr __int128 Int64Min = std::numeric_limits<int64_t>::min();
constexpr __int128 Int64Max = std::numeric_limits<int64_t>::max();

// Narrows a 128-bit intermediate, throwing Overflow instead of wrapping when it lies outside
// int64_t.
int64_t CheckedInt64(__int128 v) {
    if (v < Int64Min || v > Int64Max) ThrowOverflow();
    return static_cast<int64_t>(v);
}

// Exponents beyond this are saturated while reading; no amount comes near it.
constexpr int ExponentLimit = 100000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename T> std::optional<DecimalNumber> FromBinary(T value) {
    // NaN is the only value unequal to itself, and it has no decimal.
    if (value != value) return std::nullopt; // NaN
    // Infinities become 1e400, beyond any finite double, so roundedScaled saturates them.
    if (value == std::numeric_limits<T>::infinity() || value == -std::numeric_limits<T>::infinity())
        return DecimalNumber::fromDigits(value < 0, "1", 400);
    char buf[128];
    // Shortest form that reads back as the same value: 0.1 is 0.1, not 0.1000000000000000055.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (r.ec != std::errc()) return std::nullopt;
    return DecimalNumber::parse(std::string_view(buf, r.ptr - buf), true);
}

} // namespace

// ---------------------------------------------------------------------------
// DecimalNumber

DecimalNumber DecimalNumber::fromDigits(bool negative, std::string_view digits, int exponent) {
    // Strips leading and trailing zeros, and each trailing zero dropped raises the exponent by
    // one. Example: digits "01200" with exponent -3 keep "12" with exponent -1, which is 1.2. All
    // zeros give the empty digit string with no sign.
    size_t first = digits.find_first_not_of('0');
    DecimalNumber d;
    if (first == std::string_view::npos) return d;
    size_t last = digits.find_last_not_of('0');
    d.negative_ = negative;
    d.digits_ = std::string(digits.substr(first, last - first + 1));
    d.exponent_ = exponent + static_cast<int>(digits.size() - 1 - last);
    return d;
}

DecimalNumber DecimalNumber::fromInteger(__int128 value) {
    bool negative = value < 0;
    // Negating the minimum __int128 would overflow, so the magnitude is taken as -(value+1) plus
    // one in unsigned arithmetic.
    unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                     : static_cast<unsigned __int128>(value);
    std::string s;
    // Zero yields an empty string, which fromDigits turns into zero.
    while (mag > 0) {
        s.push_back(static_cast<char>('0' + static_cast<int>(mag % 10)));
        mag /= 10;
    }
    std::reverse(s.begin(), s.end());
    return fromDigits(negative, s, 0);
}

std::optional<DecimalNumber> DecimalNumber::fromDouble(double value) {
    return FromBinary(value);
}
std::optional<DecimalNumber> DecimalNumber::fromFloat(float value) {
    return FromBinary(value);
}
std::optional<DecimalNumber> DecimalNumber::fromLongDouble(long double value) {
    return FromBinary(value);
}

std::optional<DecimalNumber> DecimalNumber::parse(std::string_view text, bool allowExponent) {
    size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    int fractionDigits = 0;
    while (i < n && IsDigit(text[i]))
        digits.push_back(text[i++]);
    // Fraction digits join the same string and lower the exponent. Example: "-12.50" gives "1250"
    // with exponent -2, which fromDigits reduces to "125" with exponent -1.
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            digits.push_back(text[i++]);
            ++fractionDigits;
        }
    }
    // A lone sign or point is refused; ".5" and "5." are accepted.
    if (digits.empty()) return std::nullopt;
    long exponent = 0;
    if (allowExponent && i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        // An "e" needs at least one digit after its optional sign.
        if (i >= n || !IsDigit(text[i])) return std::nullopt;
        while (i < n && IsDigit(text[i])) {
            // Capping at every step keeps the long from overflowing on a long run of exponent
            // digits.
            exponent = std::min<long>(exponent * 10 + (text[i++] - '0'), ExponentLimit);
        }
        if (expNegative) exponent = -exponent;
    }
    skipBlanks();
    // Anything left but trailing blanks, such as a group mark or a second point, rejects the text.
    if (i != n) return std::nullopt;
    return fromDigits(negative, digits, static_cast<int>(exponent) - fractionDigits);
}

std::string DecimalNumber::roundedDigits(int decimals) const {
    if (digits_.empty()) return "0";
    const long len = static_cast<long>(digits_.size());
    const long e = static_cast<long>(exponent_) + decimals; // value × 10^decimals = digits × 10^e
    if (e >= 0) return digits_ + std::string(static_cast<size_t>(e), '0');

    const long keep = len + e; // digits left of the rounding point
    std::string kept = keep > 0 ? digits_.substr(0, static_cast<size_t>(keep)) : std::string();
    // The dropped part compared with one half: its first digit, then whether any
    // digit after it is non-zero (the last stored digit never is zero).
    int cmp;
    if (keep < 0) {
        cmp = -1; // first dropped digit is a leading zero
    } else {
        char first = digits_[static_cast<size_t>(keep)];
        bool more = keep + 1 < len;
        cmp = first > '5' ? 1 : first < '5' ? -1 : (more ? 1 : 0);
    }
    // An empty kept part counts as even, so 0.005 rounded to two decimals gives "0".
    bool odd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
    if (cmp > 0 || (cmp == 0 && odd)) {
        // Add one to the kept digits.
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0 && kept[static_cast<size_t>(k)] == '9')
            kept[static_cast<size_t>(k--)] = '0';
        if (k < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<size_t>(k)];
    }
    size_t nz = kept.find_first_not_of('0');
    return nz == std::string::npos ? "0" : kept.substr(nz);
}

__int128 DecimalNumber::roundedScaled(int decimals) const {
    if (digits_.empty()) return 0;
    // Integer digits of the result; 37 or more cannot be below 10^36.
    const long intDigits = static_cast<long>(digits_.size()) + exponent_ + decimals;
    if (intDigits > 37) return negative_ ? -Saturated : Saturated;
    __int128 v = 0;
    for (char c : roundedDigits(decimals))
        v = v * 10 + (c - '0');
    // Values past Saturated are clipped to it, so both paths share one bound.
    if (v > Saturated) v = Saturated;
    return negative_ ? -v : v;
}

long double DecimalNumber::toLongDouble() const {
    if (digits_.empty()) return 0.0L;
    // No decimal point in the text, so the C library's locale cannot misread it.
    std::string s = (negative_ ? "-" : "") + digits_ + "e" + std::to_string(exponent_);
    return std::strtold(s.c_str(), nullptr);
}

// Writes the value in full without an exponent. Example: "125" with exponent -4 has intLen -1 and
// prints as "0.0125".
std::string DecimalNumber::toPlainString() const {
    if (digits_.empty()) return "0";
    std::string s;
    const long len = static_cast<long>(digits_.size());
    if (exponent_ >= 0) {
        s = digits_ + std::string(static_cast<size_t>(exponent_), '0');
    } else {
        const long intLen = len + exponent_;
        if (intLen > 0)
            s = digits_.substr(0, static_cast<size_t>(intLen)) + "." +
                digits_.substr(static_cast<size_t>(intLen));
        else
            s = "0." + std::string(static_cast<size_t>(-intLen), '0') + digits_;
    }
    return negative_ ? "-" + s : s;
}

std::strong_ordering DecimalNumber::operator<=>(const DecimalNumber& o) const {
    const int sa = digits_.empty() ? 0 : (negative_ ? -1 : 1);
    const int sb = o.digits_.empty() ? 0 : (o.negative_ ? -1 : 1);
    // Different signs decide at once, and two zeros are equal.
    if (sa != sb || sa == 0) return sa <=> sb;
    // Same sign: compare magnitudes by the place of the leading digit, then digit by digit.
    std::strong_ordering mag = std::strong_ordering::equal;
    // Since the first stored digit is never zero, a higher leading place means a larger magnitude.
    // Example: 12.5 has lead 2 and 9.9 has lead 1.
    const long lead = static_cast<long>(digits_.size()) + exponent_;
    const long leadO = static_cast<long>(o.digits_.size()) + o.exponent_;
    if (lead != leadO) {
        mag = lead <=> leadO;
    } else {
        size_t n = std::max(digits_.size(), o.digits_.size());
        for (size_t i = 0; i < n && mag == 0; ++i) {
            char a = i < digits_.size() ? digits_[i] : '0';
            char b = i < o.digits_.size() ? o.digits_[i] : '0';
            mag = a <=> b;
        }
    }
    // For negatives, the larger magnitude is the smaller value.
    return sa > 0 ? mag : 0 <=> mag;
}

// ---------------------------------------------------------------------------
// Currency

int64_t DivRoundHalfEven(__int128 value, __int128 divisor) {
    if (divisor == 0) throw Failure(11, QStringLiteral("Division by zero"));
    // A positive divisor lets the sign of the value alone set the direction of rounding.
    if (divisor < 0) value = -value, divisor = -divisor;
    __int128 q = value / divisor;
    __int128 r = value % divisor; // same sign as value
    // Twice the remainder is compared with the divisor. Above half rounds away from zero, and
    // exactly half rounds only when q is odd. Example: 25/10 gives 2, 35/10 gives 4 and -25/10
    // gives -2.
    __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > divisor || (twice == divisor && q % 2 != 0)) q += value < 0 ? -1 : 1;
    return CheckedInt64(q);
}

Currency Currency::fromDouble(double value) {
    std::optional<DecimalNumber> d = DecimalNumber::fromDouble(value);
    // NaN is reported as overflow; infinity overflows through CheckedInt64.
    if (!d) ThrowOverflow();
    return fromRaw(CheckedInt64(d->roundedScaled(4)));
}

std::optional<Currency> Currency::parseDecimal(const QString& text) {
    // Only ASCII can be part of a plain decimal; anything else makes it unreadable.
    for (QChar c : text)
        if (c.unicode() > 0x7f) return std::nullopt;
    // Exponents are refused and extra decimals round half to even. Text too large for int64_t
    // throws instead of returning nothing.
    std::optional<DecimalNumber> d = DecimalNumber::parse(text.toStdString(), false);
    if (!d) return std::nullopt;
    return fromRaw(CheckedInt64(d->roundedScaled(4)));
}

QString Currency::toPlainString() const {
    // The magnitude is taken in 128 bits, so the minimum int64_t negates without overflow.
    unsigned __int128 mag = raw_ < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(raw_))
                                     : static_cast<unsigned __int128>(raw_);
    const auto whole = static_cast<unsigned long long>(mag / Scale);
    const auto frac = static_cast<unsigned>(mag % Scale);
    // The sign is written on its own because whole and frac are magnitudes, so a value between -1
    // and 0 keeps its minus.
    return QStringLiteral("%1%2.%3")
        .arg(raw_ < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(frac, 4, 10, QLatin1Char('0'));
}

Currency Currency::roundedToCents() const {
    // Rounds half to even to a multiple of 100 raw units, then scales back with a range check.
    return fromRaw(CheckedInt64(static_cast<__int128>(DivRoundHalfEven(raw_, 100)) * 100));
}

Currency Currency::roundedToWhole() const {
    return fromRaw(CheckedInt64(static_cast<__int128>(DivRoundHalfEven(raw_, Scale)) * Scale));
}

Currency Currency::operator+(Currency o) const {
    int64_t r;
    // The builtin reports wraparound, which becomes an Overflow failure.
    if (__builtin_add_overflow(raw_, o.raw_, &r)) ThrowOverflow();
    return fromRaw(r);
}

Currency Currency::operator-(Currency o) const {
    int64_t r;
    if (__builtin_sub_overflow(raw_, o.raw_, &r)) ThrowOverflow();
    return fromRaw(r);
}

Currency Currency::operator*(Currency o) const {
    // Both raw values carry the scale, so the 128-bit product is divided once by Scale, and
    // DivRoundHalfEven checks the range.
    return fromRaw(DivRoundHalfEven(static_cast<__int128>(raw_) * o.raw_, Scale));
}

Currency Currency::operator*(int64_t n) const {
    return fromRaw(CheckedInt64(static_cast<__int128>(raw_) * n));
}
