#pragma once

// How the items of an import file read as field values. Shared by the check
// and by the applying, so that what passes the check is exactly what is stored.

#include "currency.h"
#include "table_defs.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// "Y", "YES", "OUI" or "TRUE" in any letter case.
bool ImportIsYes(const QString& value);

// A number as the user's locale reads it or, failing that, with commas as
// thousands separators (dropped) and '.' as the decimal separator.
std::optional<DecimalNumber> ImportNumber(const QString& value);

// The typed value an item gives its field (bool, int, Currency, QDate or text).
// Throws Failure (overflow) when a number does not fit the field.
QVariant ImportValue(const FieldDef& field, const QString& value);

// The value a number gives a whole-number or currency field. Throws Failure
// (overflow) when it does not fit.
QVariant ImportNumberValue(const FieldDef& field, const DecimalNumber& number);

// The most a number field takes from a file: the field's range in the table of
// field ranges (field_ranges.h), which the windows check too. Nothing a file
// gives may be negative, whatever the window allows.
struct ImportRange {
    // In ten-thousandths of the field's unit (dollars for amounts), as
    // DecimalNumber::roundedScaled(4) gives a number: 999,999,999.99 dollars is
    // 9999999999900.
    qint64 highestScaled;
};
ImportRange ImportFieldRange(const FieldDef& field);

// The largest value of a range as a message writes it: a leading blank, '.' for
// the decimals, no trailing zeros (" 999999", " 999999999.99").
QString ImportRangeNum(qint64 scaled);

// Dates a file may give: the years 100 to 9999, as in the windows.
bool ImportDateInRange(const QDate& date);

// The fields a file may give, keyed by their upper-case names: the table's
// fields less the record numbers, which are the program's own.
QHash<QString, FieldDef> ImportableFields(bool vehicles);

// "EMPLOYEE" or "VEHICLE", as the messages name the table.
QString ImportTableName(bool vehicles);

// A number inserted into a message keeps the blank of the sign position.
QString ImportNum(qint64 n);
