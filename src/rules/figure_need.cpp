/*
 * Describes the figures a year's data may lack: the Remittance fractions and percentages, and a
 * province's passenger-vehicle PST bands. It turns them to and from the names used on the command
 * line and in the database. The factories fill in the section, key and province, and Named parses
 * a name back through the same factories, so Named(year, x.name()) gives the figure again for a
 * province in ProvinceCodes. what, example and describe word the figure for messages. readable
 * checks a typed value with FigureFraction, FigurePercent or FigureBands, according to the kind.
 */
#include "figure_need.h"

#include "provinces.h"

#include <QRegularExpression>

namespace {

QString Tax(bool gst, bool french) {
    if (gst) return french ? QStringLiteral("TPS/TVH") : QStringLiteral("GST/HST");
    return french ? QStringLiteral("TVQ") : QStringLiteral("QST");
}

// The key of a Remittance figure is the kind word, then "Large" for a large business, then either
// the trimmed, upper-cased province for the GST/HST or "QST". For example, ("Standby", " on ",
// true, true) gives "StandbyLargeON".
QString RemittanceKey(const char* what, const QString& province, bool large, bool gst) {
    return QLatin1String(what) + (large ? QStringLiteral("Large") : QString()) +
           (gst ? province.trimmed().toUpper() : QStringLiteral("QST"));
}

} // namespace

FigureNeed FigureNeed::StandbyFraction(int year, const QString& province, bool large, bool gst) {
    // For the QST the province is always "QC", whatever province was passed.
    return {year, QStringLiteral("Remittance"), RemittanceKey("Standby", province, large, gst),
            gst ? province.trimmed().toUpper() : QStringLiteral("QC"), Kind::Fraction};
}

FigureNeed FigureNeed::OperatingPercent(int year, const QString& province, bool large, bool gst) {
    return {year, QStringLiteral("Remittance"), RemittanceKey("Operating", province, large, gst),
            gst ? province.trimmed().toUpper() : QStringLiteral("QC"), Kind::Percent};
}

FigureNeed FigureNeed::PassengerBands(int year, const QString& province) {
    const QString code = province.trimmed().toUpper();
    // The section is "Prov" with the code, e.g. "ProvBC"; the key has no province, so name()
    // appends it.
    return {year, QStringLiteral("Prov") + code, QStringLiteral("PSTPassengerBands"), code,
            Kind::Bands};
}

std::optional<FigureNeed> FigureNeed::Named(int year, const QString& name) {
    static const QRegularExpression remittance(
        QStringLiteral("^(Standby|Operating)(Large)?([A-Z]{2}|QST)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bands(QStringLiteral("^PSTPassengerBands([A-Z]{2})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Both patterns ignore case, and the factories upper-case the province code, so
    // "standbylargeon" yields the same figure as "StandbyLargeON". A two-letter code must be in
    // ProvinceCodes, otherwise nothing is returned.
    const QString n = name.trimmed();
    const auto known = [](const QString& code) { return ProvinceCodes().contains(code.toUpper()); };
    if (const QRegularExpressionMatch m = remittance.match(n); m.hasMatch()) {
        // A third capture of "QST" means the QST figure; any other capture is a province code for
        // the GST/HST.
        const bool gst = m.captured(3).compare(QLatin1String("QST"), Qt::CaseInsensitive) != 0;
        if (gst && !known(m.captured(3))) return std::nullopt;
        const bool large = !m.captured(2).isEmpty();
        const bool standby =
            m.captured(1).compare(QLatin1String("Standby"), Qt::CaseInsensitive) == 0;
        return standby ? StandbyFraction(year, m.captured(3), large, gst)
                       : OperatingPercent(year, m.captured(3), large, gst);
    }
    if (const QRegularExpressionMatch m = bands.match(n); m.hasMatch() && known(m.captured(1)))
        return PassengerBands(year, m.captured(1));
    return std::nullopt;
}

QString FigureNeed::name() const {
    return section == QLatin1String("Remittance") ? key : key + province;
}

QString FigureNeed::what(bool french) const {
    // The tax and the business size are read back from the key, not stored: a key ending in "QST"
    // is the QST, and one containing "Large" is a large business.
    const bool gst = !key.endsWith(QLatin1String("QST"));
    const bool large = key.contains(QLatin1String("Large"));
    const QString business = large ? (french ? QStringLiteral(" d'une grande entreprise")
                                             : QStringLiteral(" of a large business"))
                                   : QString();
    switch (kind) {
    case Kind::Fraction:
        return french ? QStringLiteral("la fraction du droit d'usage qui est la %1 à remettre%2")
                            .arg(Tax(gst, true), business)
                      : QStringLiteral("the fraction of the standby charge that is %1 to remit%2")
                            .arg(Tax(gst, false), business);
    case Kind::Percent:
        return french ? QStringLiteral("le pourcentage des frais de fonctionnement qui est la %1 à "
                                       "remettre%2")
                            .arg(Tax(gst, true), business)
                      : QStringLiteral("the percentage of the operating cost benefit that is %1 to "
                                       "remit%2")
                            .arg(Tax(gst, false), business);
    case Kind::Bands:
        return french
                   ? QStringLiteral("les tranches de la TVP sur les véhicules de tourisme, du prix "
                                    "où les taux plus élevés commencent")
                   : QStringLiteral("the PST bands on passenger vehicles, from the price where "
                                    "the higher rates start");
    }
    return {};
}

QString FigureNeed::example() const {
    switch (kind) {
    case Kind::Fraction:
        return QStringLiteral("12/112");
    case Kind::Percent:
        return QStringLiteral("9");
    case Kind::Bands:
        return QStringLiteral("55000:8;56000:9;57000:10");
    }
    return {};
}

QString FigureNeed::describe(bool french) const {
    // The French form puts a space before the colon, e.g. "2016 NB : la fraction ...".
    return QStringLiteral("%1 %2%3 %4")
        .arg(year)
        .arg(province, french ? QStringLiteral(" :") : QStringLiteral(":"), what(french));
}

bool FigureNeed::readable(const QString& value, QString* error) const {
    bool ok = false;
    switch (kind) {
    case Kind::Fraction:
        ok = FigureFraction(value).has_value();
        break;
    case Kind::Percent:
        ok = FigurePercent(value).has_value();
        break;
    case Kind::Bands:
        ok = FigureBands(value).has_value();
        break;
    }
    // The message is in English whatever the language; it repeats the trimmed value, the figure's
    // wording and its example.
    if (!ok && error)
        *error = QStringLiteral("'%1' is not %2 (written as %3).")
                     .arg(value.trimmed(), what(false), example());
    return ok;
}

std::optional<YearData::Fraction> FigureFraction(const QString& value) {
    const std::optional<YearData::Fraction> f = YearData::ReadFraction(value.trimmed());
    // Only a fraction whose numerator is below its denominator passes, such as 12/112; 5/5 or 6/5
    // is refused.
    if (!f || f->numerator >= f->denominator) return std::nullopt;
    return f;
}

std::optional<Currency> FigurePercent(const QString& value) {
    const std::optional<Currency> p = Currency::parseDecimal(value.trimmed());
    // The percentage must lie from 0 to 100, both included.
    if (!p || *p < Currency() || *p > Currency::fromWhole(100)) return std::nullopt;
    return p;
}

std::optional<QVector<YearData::PriceBand>> FigureBands(const QString& value) {
    std::optional<QVector<YearData::PriceBand>> bands = YearData::ReadBands(value.trimmed());
    // An empty list is refused, and so is any band with a negative starting price or a rate
    // outside 0 to 100.
    if (!bands || bands->isEmpty()) return std::nullopt;
    for (const YearData::PriceBand& b : *bands)
        if (b.fromPrice < Currency() || b.ratePercent < Currency() ||
            b.ratePercent > Currency::fromWhole(100))
            return std::nullopt;
    return bands;
}
