#pragma once

#include "currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The published figures of one taxation year, read from its year file
// (years/<year>.ini; the format is described beside the files). A figure nobody
// published is absent from the file, and reads here as nothing: the caller asks
// for it, never makes it up.
class YearData {
public:
    // How months available are counted from days available.
    enum class MonthsRounding {
        Law,      // days / 30 to the nearest whole number, halves down
        HalfEven, // halves to the even number (the 2015 edition's own)
    };

    // A fraction of the standby charge ("12/112").
    struct Fraction {
        Currency numerator;
        Currency denominator;
        bool operator==(const Fraction& o) const {
            return numerator == o.numerator && denominator == o.denominator;
        }
    };

    // A passenger vehicle's provincial tax from a purchase price upward.
    struct PriceBand {
        Currency fromPrice;
        Currency ratePercent;
    };

    // Reads the text of a year file. On a fault (a line that is no section, key
    // or comment, a key written twice, a value or date that cannot be read, a
    // figure of the wrong kind) returns nothing and sets *error to a message
    // naming the line.
    static std::optional<YearData> Parse(int year, const QString& text, QString* error);
    // Finds and reads the year's file: years/<year>.ini in the data folders
    // (CoreState::dataFile). Nothing, with *error set, when there is none or it
    // cannot be read.
    static std::optional<YearData> Load(int year, QString* error);
    // A fraction ("12/112") and price bands ("125000:15;150000:20") as the file
    // writes them; nothing when the text is none.
    static std::optional<Fraction> ReadFraction(const QString& text);
    static std::optional<QVector<PriceBand>> ReadBands(const QString& text);
    // The name of a year's file, as looked up in the data folders.
    static QString FileName(int year);
    // A year's data read once and kept for the run (again when the file found is
    // another one); null, with *error set, when it cannot be read.
    static const YearData* Cached(int year, QString* error = nullptr);
    // The current year's data (Cached).
    static const YearData* Current();
    // How this run counts months: the 2015 edition's own way in its year, else as
    // the current year's data says (the law's when it cannot be read).
    static MonthsRounding RunMonthsRounding();
    // Whether the 2019 relief (relief2019) holds in a year: never in the 2015
    // edition's run, nor where the year's data cannot be read.
    static bool ReliefIn(int year);

    int year() const { return year_; }
    MonthsRounding monthsRounding() const { return rounding_; }
    // 2020 and 2021: the 2019 conditions of the reduced standby charge and the
    // optional method carry over.
    bool relief2019() const { return relief2019_; }

    // Per personal kilometre, in dollars.
    std::optional<Currency> perKm(bool salesperson) const;
    // The rates the year after this one is planned with, when this year's file
    // says so (the 2015 edition plans 2016 with its own rates); else nothing.
    std::optional<Currency> planningPerKm(bool salesperson) const;

    // The province codes the file has sections for.
    QStringList provinces() const;
    // Sales tax rates in percent in force on a day of the year (1 January when the
    // day is not given or lies in another year).
    std::optional<Currency> gstRate(const QString& province, const QDate& on = {}) const;
    std::optional<Currency> pstRate(const QString& province, const QDate& on = {}) const;
    std::optional<bool> hstProvince(const QString& province) const;
    std::optional<bool> taxOnTax(const QString& province) const;
    // The published passenger-vehicle bands in force on a day, lowest price first
    // (none when nothing was published).
    QVector<PriceBand> pstPassengerBands(const QString& province, const QDate& on = {}) const;
    // The price from which passenger vehicles pay a higher PST, where that was
    // published though the bands below the first published one were not.
    std::optional<Currency> pstPassengerFrom(const QString& province, const QDate& on = {}) const;
    // The days within the year on which one of the province's rates changes.
    QVector<QDate> rateChanges(const QString& province) const;

    // GST/HST to remit on benefits, by the employee's province ("QST" for the
    // Quebec sales tax); large: the figures of a large business, where they differ.
    bool largeBusinessDiffers(const QString& province) const;
    std::optional<Fraction> standbyFraction(const QString& province, bool large = false) const;
    std::optional<Currency> operatingPercent(const QString& province, bool large = false) const;

private:
    // A key's values: the one in force on 1 January (from = null) and the changes
    // within the year, in date order.
    struct Dated {
        QDate from;
        QString text;
    };
    using Key = QVector<Dated>;

    const Key* find(const QString& section, const QString& key) const;
    std::optional<QString> textOn(const QString& section, const QString& key,
                                  const QDate& on) const;
    std::optional<Currency> numberOn(const QString& section, const QString& key,
                                     const QDate& on) const;

    int year_ = 0;
    MonthsRounding rounding_ = MonthsRounding::Law;
    bool relief2019_ = false;
    QHash<QString, QHash<QString, Key>> sections_; // names in upper case
    QStringList provinceOrder_;
};
