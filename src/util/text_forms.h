#pragma once

#include <QString>
#include <QVariant>

// Text forms of amounts, counts and dates for the screen, paper and export files.
// Grouping and decimal characters are the user's locale's.
QString FormatCur(const QVariant& value);        // 1,234.50  (1,234.50)  0.00
QString FormatCur0(const QVariant& value);       // 1,234  (8)  0
QString FormatCur4(const QVariant& value);       // 0.0500  (0.0975)
QString FormatInt(const QVariant& value);        // 24,000  -1,500
QString FormatLong(const QVariant& value);       // 24,000  (1,500)  0
QString FormatDate(const QVariant& value);       // 05-Mar-2015; "" for the empty date
QString FormatDateMedium(const QVariant& value); // 05-Mar-15

// Formats a number with a picture of up to four sections
// ("#,##0.00;(#,##0.00);0.00;0.00"): positive;negative;zero;null.
QString FormatNumber(long double value, const QString& picture, bool isNull = false);
