/*
 * Turns the text items of an import file into field values. Booleans come from a fixed set of yes
 * words. Numbers are read first as the user's locale writes them and then with grouped commas.
 * Whole numbers are rounded and bounded by their field's type, currency is kept to four decimals,
 * and dates go through CDateX. ImportValue picks the path by field type and throws Failure on an
 * unreadable or oversized number. The remaining helpers supply the check's messages with ranges,
 * importable field names and number formatting.
 */
#include "import_values.h"

#include "conversions.h"
#include "failure.h"
#include "field_ranges.h"

#include <cstdint>
#include <limits>

bool ImportIsYes(const QString& value) {
    // Trimmed before the comparison, so " yes " counts; any other text, the empty one included, is
    // false.
    const QString v = value.trimmed().toUpper();
    return v == u"Y" || v == u"YES" || v == u"OUI" || v == u"TRUE";
}

namespace {

// Commas as thousands separators stand after the first one to three figures and
// then before every group of exactly three, and only in the whole part:
// "12345,67" (a decimal comma) is no number, not 1,234,567.
bool CommasGroupThousands(const QString& text) {
    // Text with no comma passes here and is parsed as it stands.
    if (!text.contains(u',')) return true;
    qsizetype end = 0;
    // end marks the close of the whole part: the first '.', 'e' or 'E', else the end of the text.
    while (end < text.size() && text[end] != u'.' && text[end] != u'e' && text[end] != u'E')
        ++end;
    // A comma in the decimals or the exponent rejects the text, e.g. "1.234,5".
    if (text.indexOf(u',', end) >= 0) return false;
    // A sign or an opening parenthesis before the figures, a closing one after.
    qsizetype start = 0;
    while (start < end && (text[start] == u'-' || text[start] == u'+' || text[start] == u'(' ||
                           text[start].isSpace()))
        ++start;
    qsizetype stop = end;
    while (stop > start && (text[stop - 1] == u')' || text[stop - 1].isSpace()))
        --stop;
    const QStringList groups = text.mid(start, stop - start).split(u',');
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QString& part = groups[g];
        for (const QChar c : part)
            if (!(c >= u'0' && c <= u'9')) return false;
        // "(1,234,567)": the parenthesis is skipped at each end, giving the groups "1", "234" and
        // "567", which pass. "12345,67" fails because its first group has five figures, and ",123"
        // fails because its first group is empty.
        if (g == 0 ? part.isEmpty() || part.size() > 3 : part.size() != 3) return false;
    }
    return true;
}

} // namespace

std::optional<DecimalNumber> ImportNumber(const QString& value) {
    // As the user's locale writes numbers (a list this program exported, a
    // spreadsheet saved on this machine), else with commas as thousands separators.
    if (std::optional<DecimalNumber> local = ExactNumber(value)) return local;
    QString plain = value.trimmed();
    // Commas are dropped only once their grouping has passed, so "1,2,3" is refused rather than
    // read as 123.
    if (!CommasGroupThousands(plain)) return std::nullopt;
    plain.remove(u',');
    // Empty or blank text has no comma, passes the grouping and is refused here.
    if (plain.isEmpty()) return std::nullopt;
    // Only ASCII characters reach parse, so the UTF-8 conversion gives it one byte per character.
    for (const QChar c : plain)
        if (c.unicode() > 0x7F) return std::nullopt;
    return DecimalNumber::parse(plain.toStdString(), true);
}

namespace {

[[noreturn]] void Overflow() {
    throw Failure(FailureNo::Overflow, QStringLiteral("Overflow"));
}

qint64 WholeNumber(const DecimalNumber& d, qint64 low, qint64 high) {
    // Whole-number fields round as the engine stores them: halves to even.
    const __int128 v = d.roundedScaled(0);
    // Overflow throws, so the cast below only ever narrows a value already within low and high.
    if (v < low || v > high) Overflow();
    return static_cast<qint64>(v);
}

} // namespace

QVariant ImportValue(const FieldDef& field, const QString& value) {
    switch (field.type) {
    case FieldType::Boolean:
        return ImportIsYes(value);
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Currency: {
        const std::optional<DecimalNumber> d = ImportNumber(value);
        // An unreadable number is a type mismatch. One that reads but does not fit its field is an
        // overflow from ImportNumberValue.
        if (!d) throw Failure(FailureNo::TypeMismatch, QStringLiteral("Type mismatch"));
        return ImportNumberValue(field, *d);
    }
    case FieldType::Date:
        return CDateX(value);
    case FieldType::Text:
        return value;
    }
    // Reached only for a type the switch does not list; the text passes through unchanged.
    return value;
}

QVariant ImportNumberValue(const FieldDef& field, const DecimalNumber& d) {
    // Integer fields take the 16-bit range and Long fields the 32-bit range, both returned as int:
    // 40000 overflows an Integer field.
    if (field.type == FieldType::Integer)
        return int(WholeNumber(d, std::numeric_limits<int16_t>::min(),
                               std::numeric_limits<int16_t>::max()));
    if (field.type == FieldType::Long)
        return int(WholeNumber(d, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()));
    // Currency keeps four decimals: 12.34567 becomes raw 123457, that is 12.3457.
    const __int128 raw = d.roundedScaled(4);
    if (raw < std::numeric_limits<int64_t>::min() || raw > std::numeric_limits<int64_t>::max())
        Overflow();
    return QVariant::fromValue(Currency::fromRaw(static_cast<int64_t>(raw)));
}

ImportRange ImportFieldRange(const FieldDef& field) {
    qint64 scaled = 0;
    // A field named in the range table takes that range, whatever its type.
    if (const std::optional<FieldRange> range = FieldRangeOf(field.name)) {
        scaled = range->highestScaled;
    } else {
        // A field the table does not name: what its type holds.
        switch (field.type) {
        case FieldType::Integer:
            scaled = qint64(std::numeric_limits<int16_t>::max()) * FieldRange::Scale;
            break;
        case FieldType::Long:
            scaled = qint64(std::numeric_limits<int32_t>::max()) * FieldRange::Scale;
            break;
        default:
            // Currency, and any type not listed, falls back to the money range.
            scaled = FieldRanges::Money.highestScaled;
            break;
        }
    }
    return {scaled};
}

QString ImportRangeNum(qint64 scaled) {
    return u' ' + QString::fromStdString(DecimalNumber::fromScaled(scaled, 4).toPlainString());
}

bool ImportDateInRange(const QDate& date) {
    return DateInFieldRange(date);
}

QHash<QString, FieldDef> ImportableFields(bool vehicles) {
    static const QStringList numberFields = {
        QStringLiteral("COMPANYNUMBER"), QStringLiteral("EMPLOYEENUMBER"),
        QStringLiteral("CURRENTVEHICLENUMBER"), QStringLiteral("VEHICLENUMBER")};
    QHash<QString, FieldDef> fields;
    const FieldList list =
        TblStruct(vehicles ? QStringLiteral("Vehicle") : QStringLiteral("Employee"));
    for (const FieldDef& f : list.fields()) {
        // Names are trimmed and upper-cased before the exclusion test, so the record-number fields
        // drop out in any letter case.
        const QString name = f.name.trimmed().toUpper();
        // Blank names are skipped too. A later field whose upper-case name repeats an earlier one
        // replaces it in the hash.
        if (name.isEmpty() || numberFields.contains(name)) continue;
        fields.insert(name, f);
    }
    return fields;
}

QString ImportTableName(bool vehicles) {
    return vehicles ? QStringLiteral("VEHICLE") : QStringLiteral("EMPLOYEE");
}

QString ImportNum(qint64 n) {
    // A negative number's '-' takes the blank's place: -5 gives "-5" and 5 gives " 5".
    return n < 0 ? QString::number(n) : u' ' + QString::number(n);
}
