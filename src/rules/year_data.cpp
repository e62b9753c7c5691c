/*
 * Parses a year file's INI-style text into upper-case sections of keys, each key holding a list of
 * values: the undated value first, then dated changes in date order. The accessors take the value
 * in force on a day as the last entry whose date is unset or at most that day. Parse checks every
 * line against a fixed table of sections and keys and against how each key's value must read. Load
 * finds the file through Core().dataFile, and Cached keeps one result per year, reading it again
 * only when the path found changes. The typed getters parse the stored text again on each call.
 */
#include "year_data.h"

#include "core_state.h"
#include "program_year.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Section names are kept in upper case; Parse compares the upper-cased header against these
// constants and ProvSection builds province names the same way.
const QString kYear = QStringLiteral("YEAR");
const QString kPerKm = QStringLiteral("PERKM");
const QString kRemittance = QStringLiteral("REMITTANCE");

// How a key's value must read. Parse stores only text that Readable accepts for the key's kind, so
// the typed getters can read it again later.
enum class Kind { Number, YesNo, Fraction, Bands, Rounding, List };

// What a key of a section holds; nothing for a key the format does not have.
std::optional<Kind> KindOf(const QString& section, const QString& key) {
    // Keys match without regard to case. The section arrives already upper-cased from Parse.
    const QString k = key.toUpper();
    if (section == kYear) {
        if (k == QLatin1String("MONTHSROUNDING")) return Kind::Rounding;
        if (k == QLatin1String("RELIEF2019")) return Kind::YesNo;
        return std::nullopt;
    }
    if (section == kPerKm) {
        for (const char* name :
             {"GENERAL", "SALESPERSONS", "PLANNINGGENERAL", "PLANNINGSALESPERSONS"})
            if (k == QLatin1String(name)) return Kind::Number;
        return std::nullopt;
    }
    // Any six-character section starting with PROV, such as "PROVON", counts as a province. The
    // two-letter code is not checked against any list.
    if (section.startsWith(QLatin1String("PROV")) && section.size() == 6) {
        if (k == QLatin1String("GSTRATE") || k == QLatin1String("PSTRATE")) return Kind::Number;
        if (k == QLatin1String("HSTPROV") || k == QLatin1String("TAXONTAX")) return Kind::YesNo;
        if (k == QLatin1String("PSTPASSENGERBANDS")) return Kind::Bands;
        if (k == QLatin1String("PSTPASSENGERFROM")) return Kind::Number;
        return std::nullopt;
    }
    if (section == kRemittance) {
        if (k == QLatin1String("LARGEBUSINESS")) return Kind::List;
        // Remittance keys are a prefix followed by an optional LARGE and a province code, as
        // standbyFraction and operatingPercent build them (for example "STANDBYLARGEON"). Any
        // suffix after the prefix is accepted here.
        if (k.startsWith(QLatin1String("STANDBY"))) return Kind::Fraction;
        if (k.startsWith(QLatin1String("OPERATING"))) return Kind::Number;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Currency> Number(const QString& text) {
    return Currency::parseDecimal(text.trimmed());
}

std::optional<bool> YesNo(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("Y")) return true;
    if (t == QLatin1String("N")) return false;
    return std::nullopt;
}

// "12/112" gives 12 over 112. Text with other than exactly one slash, a zero or negative
// denominator ("12/0") or a negative numerator ("-1/5") gives nothing.
std::optional<YearData::Fraction> FractionOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2) return std::nullopt;
    const std::optional<Currency> n = Number(parts[0]), d = Number(parts[1]);
    if (!n || !d || *d <= Currency() || *n < Currency()) return std::nullopt;
    return YearData::Fraction{*n, *d};
}

// "125000:15;150000:20" gives two bands. Prices must strictly rise, so a repeated or falling price
// makes the whole text unreadable. Empty parts are skipped, so empty text gives an empty list
// rather than nothing.
std::optional<QVector<YearData::PriceBand>> BandsOf(const QString& text) {
    QVector<YearData::PriceBand> bands;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(QLatin1Char(':'));
        if (pair.size() != 2) return std::nullopt;
        const std::optional<Currency> price = Number(pair[0]), rate = Number(pair[1]);
        if (!price || !rate) return std::nullopt;
        if (!bands.isEmpty() && *price <= bands.last().fromPrice) return std::nullopt;
        bands.append({*price, *rate});
    }
    return bands;
}

// A List value accepts any text; largeBusinessDiffers splits it on commas when asked.
bool Readable(Kind kind, const QString& text) {
    switch (kind) {
    case Kind::Number:
        return Number(text).has_value();
    case Kind::YesNo:
        return YesNo(text).has_value();
    case Kind::Fraction:
        return FractionOf(text).has_value();
    case Kind::Bands:
        return BandsOf(text).has_value();
    case Kind::Rounding:
        // Unlike keys, the rounding names are compared with case.
        return text.trimmed() == QLatin1String("Law") ||
               text.trimmed() == QLatin1String("HalfEven");
    case Kind::List:
        return true;
    }
    return false;
}

// " on" becomes "PROVON", matching the section names Parse stores.
QString ProvSection(const QString& province) {
    return QStringLiteral("PROV") + province.trimmed().toUpper();
}

} // namespace

std::optional<YearData::Fraction> YearData::ReadFraction(const QString& text) {
    return FractionOf(text);
}

std::optional<QVector<YearData::PriceBand>> YearData::ReadBands(const QString& text) {
    return BandsOf(text);
}

QString YearData::FileName(int year) {
    return QStringLiteral("years/%1.ini").arg(year);
}

// Reports the first fault only, with 1-based line numbers.
std::optional<YearData> YearData::Parse(int year, const QString& text, QString* error) {
    YearData data;
    data.year_ = year;
    const auto fail = [&](int line, const QString& why) {
        if (error) *error = QStringLiteral("Line %1: %2").arg(line).arg(why);
        return std::nullopt;
    };
    // A header is the whole trimmed line: letters and digits in brackets. A key line is a name, an
    // optional "@yyyy-mm-dd", then "=" and a value that may be empty, as in "GSTRATE@2025-07-01 =
    // 5".
    static const QRegularExpression sectionLine(QStringLiteral(R"(^\[([A-Za-z0-9]+)\]$)"));
    static const QRegularExpression keyLine(
        QStringLiteral(R"(^([A-Za-z0-9]+)(?:@(\d{4}-\d{2}-\d{2}))?\s*=\s*(.*)$)"));
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (const QRegularExpressionMatch m = sectionLine.match(line); m.hasMatch()) {
            section = m.captured(1).toUpper();
            // Checked after upper-casing, so [ProvON] and [PROVON] count as the same section.
            if (data.sections_.contains(section))
                return fail(number,
                            QStringLiteral("section [%1] is written twice").arg(m.captured(1)));
            if (section != kYear && section != kPerKm && section != kRemittance &&
                !(section.startsWith(QLatin1String("PROV")) && section.size() == 6))
                return fail(number, QStringLiteral("unknown section [%1]").arg(m.captured(1)));
            // The section is created even if no keys follow, so an empty province header still
            // shows in provinces().
            data.sections_.insert(section, {});
            // The province code is the text after PROV, kept in the order the file lists it.
            if (section.startsWith(QLatin1String("PROV"))) data.provinceOrder_ << section.mid(4);
            continue;
        }
        const QRegularExpressionMatch m = keyLine.match(line);
        if (!m.hasMatch()) return fail(number, QStringLiteral("not a section, a key or a comment"));
        if (section.isEmpty()) return fail(number, QStringLiteral("a key before any section"));
        const QString key = m.captured(1);
        const std::optional<Kind> kind = KindOf(section, key);
        if (!kind) return fail(number, QStringLiteral("unknown key %1").arg(key));
        QDate from;
        if (!m.captured(2).isEmpty()) {
            from = QDate::fromString(m.captured(2), Qt::ISODate);
            // The undated value is the one in force on 1 January, so a change must fall later in
            // this file's year. In the 2024 file, "@2024-01-01" and "@2025-03-01" are both
            // refused.
            if (!from.isValid() || from.year() != year || from == QDate(year, 1, 1))
                return fail(number, QStringLiteral("%1 is not a day of %2 after 1 January")
                                        .arg(m.captured(2))
                                        .arg(year));
        }
        const QString value = m.captured(3).trimmed();
        if (!Readable(*kind, value))
            return fail(number, QStringLiteral("%1 cannot be read: %2").arg(key, value));
        // operator[] creates the key's list on its first line.
        Key& values = data.sections_[section][key.toUpper()];
        // Two undated lines both have a null date and compare equal, so a second undated value is
        // refused just like a repeated date.
        for (const Dated& d : std::as_const(values))
            if (d.from == from) return fail(number, QStringLiteral("%1 is written twice").arg(key));
        // Only dated changes are held to date order; the undated one may appear after them.
        if (!values.isEmpty() && from.isValid() && values.last().from.isValid() &&
            from < values.last().from)
            return fail(number, QStringLiteral("%1: the changes must be in date order").arg(key));
        // The undated value goes to the front wherever it was written, keeping it first for
        // textOn's last-match scan.
        if (!from.isValid())
            values.prepend({from, value});
        else
            values.append({from, value});
    }

    // The year-wide settings are resolved once, after all lines are read. A missing MONTHSROUNDING
    // keeps the Law default, and Readable has already limited the text to "Law" or "HalfEven".
    if (const std::optional<QString> r = data.textOn(kYear, QStringLiteral("MONTHSROUNDING"), {}))
        data.rounding_ =
            *r == QLatin1String("HalfEven") ? MonthsRounding::HalfEven : MonthsRounding::Law;
    if (const std::optional<QString> r = data.textOn(kYear, QStringLiteral("RELIEF2019"), {}))
        data.relief2019_ = YesNo(*r).value_or(false);
    return data;
}

// An empty path means no data folder holds the file. The contents are read as UTF-8.
std::optional<YearData> YearData::Load(int year, QString* error) {
    const QString path = Core().dataFile(FileName(year));
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The year data of %1 (%2) was not found.")
                         .arg(year)
                         .arg(FileName(year));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("The year data file %1 cannot be read: %2")
                         .arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    std::optional<YearData> data = Parse(year, QString::fromUtf8(file.readAll()), &why);
    // Parse's line message is prefixed with the file's path.
    if (!data && error) *error = QStringLiteral("The year data file %1: %2").arg(path, why);
    return data;
}

// The static cache also keeps failures, so a missing or broken file is not read again on each
// call. dataFile is consulted every time so that a different file found for the year replaces the
// entry.
const YearData* YearData::Cached(int year, QString* error) {
    struct Entry {
        QString path;
        std::optional<YearData> data;
        QString error;
    };
    static QHash<int, Entry> cache;
    const QString path = Core().dataFile(FileName(year));
    auto it = cache.find(year);
    if (it == cache.end() || it->path != path) {
        Entry e{path, std::nullopt, QString()};
        e.data = Load(year, &e.error);
        it = cache.insert(year, e);
    }
    // The stored error is copied even on success, where it is empty.
    if (error) *error = it->error;
    return it->data ? &*it->data : nullptr;
}

const YearData* YearData::Current() {
    return Cached(CurrentYear());
}

// The edition's year always counts with HalfEven, whatever its file says.
YearData::MonthsRounding YearData::RunMonthsRounding() {
    if (IsEditionYear()) return MonthsRounding::HalfEven;
    const YearData* data = Current();
    return data ? data->monthsRounding() : MonthsRounding::Law;
}

bool YearData::ReliefIn(int year) {
    if (IsEditionYear()) return false;
    const YearData* data = Cached(year);
    return data && data->relief2019();
}

// Callers pass section names already in upper case; only the key is upper-cased here.
const YearData::Key* YearData::find(const QString& section, const QString& key) const {
    const auto s = sections_.constFind(section);
    if (s == sections_.cend()) return nullptr;
    const auto k = s->constFind(key.toUpper());
    return k == s->cend() ? nullptr : &*k;
}

// A day that is not given, or is in another year, means 1 January. With an undated 5 and
// "@2024-07-01" 6, 1 March gives "5", 1 July gives "6" and a 2023 day gives "5". A key with only
// dated changes gives nothing before its first change.
std::optional<QString> YearData::textOn(const QString& section, const QString& key,
                                        const QDate& on) const {
    const Key* values = find(section, key);
    if (!values) return std::nullopt;
    const QDate day = on.isValid() && on.year() == year_ ? on : QDate(year_, 1, 1);
    std::optional<QString> text;
    for (const Dated& d : *values)
        if (!d.from.isValid() || d.from <= day) text = d.text;
    return text;
}

std::optional<Currency> YearData::numberOn(const QString& section, const QString& key,
                                           const QDate& on) const {
    const std::optional<QString> text = textOn(section, key, on);
    return text ? Number(*text) : std::nullopt;
}

// The default date means 1 January, so later changes in the year are not seen.
std::optional<Currency> YearData::perKm(bool salesperson) const {
    return numberOn(kPerKm,
                    salesperson ? QStringLiteral("SALESPERSONS") : QStringLiteral("GENERAL"), {});
}

std::optional<Currency> YearData::planningPerKm(bool salesperson) const {
    return numberOn(kPerKm,
                    salesperson ? QStringLiteral("PLANNINGSALESPERSONS")
                                : QStringLiteral("PLANNINGGENERAL"),
                    {});
}

QStringList YearData::provinces() const {
    return provinceOrder_;
}

std::optional<Currency> YearData::gstRate(const QString& province, const QDate& on) const {
    return numberOn(ProvSection(province), QStringLiteral("GSTRATE"), on);
}

std::optional<Currency> YearData::pstRate(const QString& province, const QDate& on) const {
    return numberOn(ProvSection(province), QStringLiteral("PSTRATE"), on);
}

// The stored text already passed the Y/N check, so this is nothing only when the key is absent.
std::optional<bool> YearData::hstProvince(const QString& province) const {
    const std::optional<QString> t = textOn(ProvSection(province), QStringLiteral("HSTPROV"), {});
    return t ? YesNo(*t) : std::nullopt;
}

std::optional<bool> YearData::taxOnTax(const QString& province) const {
    const std::optional<QString> t = textOn(ProvSection(province), QStringLiteral("TAXONTAX"), {});
    return t ? YesNo(*t) : std::nullopt;
}

// Gives an empty list when the key is absent or its value lists no bands.
QVector<YearData::PriceBand> YearData::pstPassengerBands(const QString& province,
                                                         const QDate& on) const {
    const std::optional<QString> t =
        textOn(ProvSection(province), QStringLiteral("PSTPASSENGERBANDS"), on);
    return t ? BandsOf(*t).value_or(QVector<PriceBand>()) : QVector<PriceBand>();
}

std::optional<Currency> YearData::pstPassengerFrom(const QString& province, const QDate& on) const {
    return numberOn(ProvSection(province), QStringLiteral("PSTPASSENGERFROM"), on);
}

// Collects the dated changes of every key in the province's section, not only the two rates (band
// changes too), without duplicates and sorted. The list is empty when the province has no section.
QVector<QDate> YearData::rateChanges(const QString& province) const {
    QVector<QDate> days;
    const auto s = sections_.constFind(ProvSection(province));
    if (s == sections_.cend()) return days;
    for (const Key& values : *s)
        for (const Dated& d : values)
            if (d.from.isValid() && !days.contains(d.from)) days.append(d.from);
    std::sort(days.begin(), days.end());
    return days;
}

// Codes are comma-separated and compared after trimming, ignoring case, so "ON, bc" matches "BC".
bool YearData::largeBusinessDiffers(const QString& province) const {
    const std::optional<QString> t = textOn(kRemittance, QStringLiteral("LARGEBUSINESS"), {});
    if (!t) return false;
    for (const QString& code : t->split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (code.trimmed().compare(province.trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// For a large business in Ontario this reads "STANDBYLARGEON"; the value is always the one in
// force on 1 January.
std::optional<YearData::Fraction> YearData::standbyFraction(const QString& province,
                                                            bool large) const {
    const std::optional<QString> t =
        textOn(kRemittance,
               QStringLiteral("STANDBY") + (large ? QStringLiteral("LARGE") : QString()) +
                   province.trimmed().toUpper(),
               {});
    return t ? FractionOf(*t) : std::nullopt;
}

// Built the same way as the standby key, for example "OPERATINGON".
std::optional<Currency> YearData::operatingPercent(const QString& province, bool large) const {
    return numberOn(kRemittance,
                    QStringLiteral("OPERATING") + (large ? QStringLiteral("LARGE") : QString()) +
                        province.trimmed().toUpper(),
                    {});
}
