#pragma once

#include "year_data.h"

#include <QString>

#include <functional>
#include <optional>

// A figure a year's data lacks because nobody published it. The program never
// makes one up: the user gives it (asked once, or on the command line) and it is
// kept in the year's database; reports say it was entered by the user.
struct FigureNeed {
    enum class Kind {
        Fraction, // a fraction of the standby charge, "12/112"
        Percent,  // a percentage of the operating cost benefit, "9"
        Bands,    // passenger-vehicle PST bands, "55000:8;56000:9"
    };

    int year = 0;
    QString section;  // where the figure stands in the year file: "Remittance", "ProvBC"
    QString key;      // its key there: "StandbyNB", "PSTPassengerBands"
    QString province; // the province code ("QC" for the QST)
    Kind kind = Kind::Percent;

    // The GST/HST (gst) or QST fractions to remit on benefits.
    static FigureNeed StandbyFraction(int year, const QString& province, bool large, bool gst);
    static FigureNeed OperatingPercent(int year, const QString& province, bool large, bool gst);
    // The PST bands of passenger vehicles from the price where the higher rates
    // start up to the first published band.
    static FigureNeed PassengerBands(int year, const QString& province);
    // A figure by the name the command line gives it (name()); nothing for a name
    // that is no figure the program may ask for.
    static std::optional<FigureNeed> Named(int year, const QString& name);

    // The name on the command line and in the database: the year file's key, with
    // the province for a province's key ("StandbyLargeON", "PSTPassengerBandsBC").
    QString name() const;
    // What the figure is, in a sentence's words, in English or French.
    QString what(bool french) const;
    // How it is written, as an example.
    QString example() const;
    // Whether a text is such a figure; *error says why not.
    bool readable(const QString& value, QString* error = nullptr) const;
    // "2016 NB: the fraction of ..." for messages and report notes.
    QString describe(bool french) const;

    bool operator==(const FigureNeed& o) const { return year == o.year && name() == o.name(); }
};

// Finds a figure the year's data lacks: the value as text, or nothing when the
// user has given none.
using FigureLookup = std::function<std::optional<QString>(const FigureNeed&)>;

// The values of the figures, read as the year file reads them.
std::optional<YearData::Fraction> FigureFraction(const QString& value);
std::optional<Currency> FigurePercent(const QString& value);
std::optional<QVector<YearData::PriceBand>> FigureBands(const QString& value);
