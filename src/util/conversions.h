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

// Reads a date typed by the user: the locale's short and long forms, dd-MMM-yyyy,
// and ISO (2015-03-15) in every locale. Returns an invalid QDate when it is none.
QDate ParseDateText(const QString& text);
// True when the user's locale writes decimals with a comma.
bool LocaleUsesDecimalComma();
