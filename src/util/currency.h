#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Money: a signed 64-bit count of ten-thousandths of a dollar. Every conversion
// into it rounds to four decimals with halves going to the even neighbour, and so
// does every rounding to cents or whole dollars.
class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    static constexpr Currency fromWhole(int64_t dollars) { return fromRaw(dollars * Scale); }

    // Nearest value with four decimals, halves to even. Throws Failure (overflow)
    // when the value does not fit.
    static Currency fromDouble(double value);

    // Exact reading of a plain decimal text ("-12345.6789", "0.5", "1e3" is refused):
    // optional blanks and sign, digits, one '.' and more digits. Digits past the
    // fourth decimal are rounded half to even. Nothing is read through a double.
    static std::optional<Currency> parseDecimal(const QString& text);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }

    // Plain text with four decimals and '.' ("12345.6789", "-0.0100").
    QString toPlainString() const;

    // Halves to even.
    Currency roundedToCents() const;
    Currency roundedToWhole() const;
    int64_t wholeDollars() const { return roundedToWhole().raw_ / Scale; }

    constexpr Currency operator-() const { return fromRaw(-raw_); }
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Product of two amounts, rounded to four decimals (halves to even).
    Currency operator*(Currency o) const;
    Currency operator*(int64_t n) const;

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    int64_t raw_ = 0;
};

Q_DECLARE_METATYPE(Currency)

// Rounds value / divisor to the nearest integer, halves to even (divisor > 0).
int64_t DivRoundHalfEven(__int128 value, __int128 divisor);

// An exact decimal number, ±digits × 10^exponent, through which every numeric
// field value is rounded: reading a double through its shortest decimal form
// makes 0.00005 a true half, as the user who typed it meant.
class DecimalNumber {
public:
    DecimalNumber() = default; // zero

    // digits: '0'..'9' only, leading and trailing zeros allowed.
    static DecimalNumber fromDigits(bool negative, std::string_view digits, int exponent);
    static DecimalNumber fromInteger(__int128 value);
    static DecimalNumber fromScaled(int64_t value, int decimals) {
        DecimalNumber d = fromInteger(value);
        if (!d.isZero()) d.exponent_ -= decimals;
        return d;
    }
    // Shortest decimal that reads back as the same value; nullopt for NaN.
    // Infinities become ±10^400 so that they saturate wherever they are used.
    static std::optional<DecimalNumber> fromDouble(double value);
    static std::optional<DecimalNumber> fromFloat(float value);
    static std::optional<DecimalNumber> fromLongDouble(long double value);
    // "-12.5", " 3 ", ".5", "1e3" (exponent only when allowed); nullopt otherwise.
    static std::optional<DecimalNumber> parse(std::string_view text, bool allowExponent);

    bool isZero() const { return digits_.empty(); }
    bool isNegative() const { return negative_; }
    DecimalNumber abs() const {
        DecimalNumber d = *this;
        d.negative_ = false;
        return d;
    }

    // The digits of |value| × 10^decimals rounded to an integer, halves to even
    // ("0" for zero): the caller places the decimal separator.
    std::string roundedDigits(int decimals) const;
    // value × 10^decimals rounded to an integer, halves to even; saturates at
    // ±10^36 so that callers can clamp any magnitude.
    __int128 roundedScaled(int decimals) const;
    static constexpr __int128 Saturated =
        static_cast<__int128>(1000000000000000000LL) * static_cast<__int128>(1000000000000000000LL);

    long double toLongDouble() const;
    // Plain C form without exponent and without trailing zeros ("-1234.5", "0").
    std::string toPlainString() const;

    std::strong_ordering operator<=>(const DecimalNumber& o) const;
    bool operator==(const DecimalNumber& o) const = default;

private:
    bool negative_ = false;
    std::string digits_; // no leading or trailing zeros; empty for zero
    int exponent_ = 0;
};
