#pragma once

#include "failure.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The province codes, in order: the 2015 edition's twelve, and Nunavut after it.
QStringList ProvinceCodes();
// Appends the codes to the program's province list (done once at start-up).
void ProvSetup();
// True when the text is a province code (any letter case); otherwise shows the
// warning and returns false.
bool IsProv(const QString& text);

// A rate file that cannot be read, or that lacks a rate a calculation needs.
class RateFileError : public Failure {
public:
    using Failure::Failure;
};

// The text after "key=" in the first section of that name in a rate file;
// empty when the file, the section or the key is missing. A file that cannot be
// read is reported once, until it has been read again.
QString GetIniSetting(const QString& path, const QString& section, const QString& key);

// The rate files: the program folder's, else the program's own (CoreState::dataFile);
// the path in the program folder when there is none at all.
QString RateFileCurrent();  // PROV2015.ini
QString RateFilePlanning(); // PROV2016.ini when there is one, else PROV2015.ini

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

// The same values for a calculation that must not go on without them (the
// import's taxes): a rate file that cannot be read, or the section of a province
// code that lacks the key or gives no percentage from 0 to 100 there, throws
// RateFileError naming the file, the province and the key. Anything else than a province code gives
// 0 (and No), as it does above.
float RequiredGSTRate(const QVariant& province);
float RequiredPSTRate(const QVariant& province);
float RequiredGSTRateNextYear(const QVariant& province);
float RequiredPSTRateNextYear(const QVariant& province);
bool RequiredTaxOnTax(const QVariant& province);
