#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The twelve province codes, in order.
QStringList ProvinceCodes();
// Appends the codes to the program's province list (done once at start-up).
void ProvSetup();
// True when the text is a province code (any letter case); otherwise shows the
// warning and returns false.
bool IsProv(const QString& text);

// The text after "key=" in the first section of that name in a rate file;
// empty when the file, the section or the key is missing.
QString GetIniSetting(const QString& path, const QString& section, const QString& key);

// The rate files in the program folder.
QString RateFileCurrent();  // PROV2015.ini
QString RateFilePlanning(); // PROV2016.ini when it exists, else PROV2015.ini

// Rates as fractions (13 in the file gives 0.13), read anew at every call.
float GSTRate(const QVariant& province);
float PSTRate(const QVariant& province);
float GSTRateNextYear(const QVariant& province);
float PSTRateNextYear(const QVariant& province);
bool IsHSTProv(const QVariant& province);
bool IsTaxOnTax(const QVariant& province);
// The current year's rates as percentage texts: "13%", "9.975%", ".5%", "%".
QString GSTStr(const QVariant& province);
QString PSTStr(const QVariant& province);
