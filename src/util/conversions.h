#pragma once

#include "currency.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <optional>

#include <cstdint>

// Conversions of field values and of what the user types. A field value is a
// QVariant: null (a null QVariant), text, a number, a Currency, a bool or a QDate.
// A true bool counts as -1, false as 0.

// The empty date, 1 January 100: a date that was never entered.
QDate EmptyDate();
bool IsEmptyDate(const QDate& d);

// Numeric: a number, a bool, a Currency, or a text that reads as a number in the
// user's locale (blanks around it, a sign, the locale's group and decimal marks).
bool IsNumeric(const QVariant& value);
// The value of a numeric field value as an exact decimal where possible.
// Returns false when not numeric.
bool NumericValue(const QVariant& value, long double* out);
// The exact value of a numeric field value; nothing when it is not numeric.
std::optional<DecimalNumber> ExactNumber(const QVariant& value);

QString CStrX(const QVariant& value);
Currency CCurX(const QVariant& value);
// CCurX without the report: throws the overflow failure CCurX reports.
Currency ToCurrency(const QVariant& value);
int16_t CIntX(const QVariant& value);
int32_t CLngX(const QVariant& value);
QDate CDateX(const QVariant& value);
int CB2Chk(const QVariant& value);
Currency RoundCur(const QVariant& value);
QVariant Minimum(const QVariant& a, const QVariant& b);
QVariant Maximum(const QVariant& a, const QVariant& b);
bool IsEmptyString(const QVariant& value);
QString UpperAllTrim(const QVariant& value);
QString PadR(const QVariant& value, int width);
QString StrTran(const QVariant& value, const QString& search, const QString& replacement = {});
int TokenCount(const QVariant& value, const QString& delimiter);
int AtNum(const QString& search, const QVariant& value, int n);
QString Token(const QVariant& value, const QString& delimiter = QStringLiteral(" "), int n = 1);
QString PathOnly(const QString& path);
void ListSetup(QStringList& list, const QVariant& value);
// Whether a value lies within the range of the money fields (FieldRanges::Money);
// when not, the error sound and a warning.
bool IsValidCur(const QVariant& value);

// Reads a date typed by the user or given by a file, in every locale: ISO
// (2015-07-01); day, month and year in figures between dashes, slashes or full
// stops (7-1-15, 7/1/2015); the month by name, the locale's or the English one,
// long or short (1-jul-15, 1/jul/15, July 1, 2015, 1 juillet 2015), with or
// without a weekday before it. Figures alone read in the order DateDayFirst
// gives. Two-digit years: 30 to 99 are 1900s, 00 to 29 are 2000s. Returns an
// invalid QDate when it is none.
QDate ParseDateText(const QString& text);
// Whether a date in figures (1/7/15) reads the day first in the user's locale:
// not in English in Canada or the United States nor in the C locale (the month
// first), yes in French.
bool DateDayFirst();
// True when the user's locale writes decimals with a comma.
bool LocaleUsesDecimalComma();
