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

// The values a number field takes from a file, in whole units of the field
// (dollars for amounts): none is negative, and each stays within what the
// windows let a user type, so that the benefit arithmetic cannot overflow.
struct ImportRange {
    qint64 highest;
};
ImportRange ImportFieldRange(const FieldDef& field);

// Dates a file may give: the years 100 to 9999.
bool ImportDateInRange(const QDate& date);

// The fields a file may give, keyed by their upper-case names: the table's
// fields less the record numbers, which are the program's own.
QHash<QString, FieldDef> ImportableFields(bool vehicles);

// "EMPLOYEE" or "VEHICLE", as the messages name the table.
QString ImportTableName(bool vehicles);

// A number inserted into a message keeps the blank of the sign position.
QString ImportNum(qint64 n);
