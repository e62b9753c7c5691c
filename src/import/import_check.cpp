#include "import_check.h"

#include "conversions.h"
#include "csv_reader.h"
#include "error_reporter.h"
#include "failure.h"
#include "prompts.h"
#include "table_defs.h"

#include <QHash>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace {

const QString kProcedure = QStringLiteral("Import.ValidateImportFile");
const QString kNull = QStringLiteral("NULL");
const QString kName = QStringLiteral("NAME");
const QString kFileNumber = QStringLiteral("FILENUMBER");

QString TableName(bool vehicles) { return vehicles ? QStringLiteral("VEHICLE") : QStringLiteral("EMPLOYEE"); }

// Numbers in the import's messages keep the blank of the sign position.
QString Num(qint64 n) { return n < 0 ? QString::number(n) : u' ' + QString::number(n); }

bool IsLinkHeading(const QString& heading) { return heading == kName || heading == kFileNumber; }

// Fields of the table keyed by their upper-case names, the number fields left out:
// those are the program's own and never come from a file.
QHash<QString, FieldDef> ImportableFields(bool vehicles) {
    static const QStringList numberFields = {QStringLiteral("COMPANYNUMBER"), QStringLiteral("EMPLOYEENUMBER"),
                                             QStringLiteral("CURRENTVEHICLENUMBER"), QStringLiteral("VEHICLENUMBER")};
    QHash<QString, FieldDef> fields;
    const FieldList list = TblStruct(vehicles ? QStringLiteral("Vehicle") : QStringLiteral("Employee"));
    for (const FieldDef& f : list.fields()) {
        const QString name = f.name.trimmed().toUpper();
        if (name.isEmpty() || numberFields.contains(name)) continue;
        fields.insert(name, f);
    }
    return fields;
}

bool IsYes(const QString& value) {
    const QString v = value.toUpper();
    return v == u"Y" || v == u"YES" || v == u"OUI" || v == u"TRUE";
}

void Stop(const QString& en, const QString& fr, const QString& titleEn, const QString& titleFr) {
    MsgBox(Tr(en, fr), Buttons::Ok, Icon::Warning, Tr(titleEn, titleFr));
}

bool KeyMissing(bool vehicles) {
    QString en = QStringLiteral("The import file requires a key field--either ");
    QString fr = QStringLiteral("Le fichier d'importation exige un champ clé, soit ");
    if (vehicles) {
        en += QStringLiteral("'SERIALNUMBER' or 'DESCRIPTION'.") +
              QStringLiteral(" You can choose which key field to use in the '") +
              QStringLiteral("Update vehicles with matching") + QStringLiteral("' selection list.");
        fr += QStringLiteral("'SERIALNUMBER' ou 'DESCRIPTION'.") +
              QStringLiteral(" Vous pouvez choisir le champ clé dans la liste « ") +
              QStringLiteral("Mettre à jour les véhicules avec le même") + QStringLiteral(" ».");
    } else {
        en += QStringLiteral("'NAME' or 'FILENUMBER'.");
        fr += QStringLiteral("'NAME' ou 'FILENUMBER'.");
    }
    Stop(en, fr, QStringLiteral("Key Field Is Missing - Import Stopped"),
         QStringLiteral("Champ clé manquant - importation arrêtée"));
    return false;
}

bool LinkMissing(const QString& required) {
    const QString which = required.isEmpty() ? QStringLiteral("'NAME' or 'FILENUMBER'") : u'\'' + required + u'\'';
    const QString whichFr = required.isEmpty() ? QStringLiteral("'NAME' ou 'FILENUMBER'") : u'\'' + required + u'\'';
    Stop(QStringLiteral("The Vehicle import file requires a field to link to the related ") +
             QStringLiteral("employee record--either ") + which + u'.',
         QStringLiteral("Le fichier d'importation des véhicules exige un champ qui le lie au dossier ") +
             QStringLiteral("de l'employé(e), soit ") + whichFr + u'.',
         QStringLiteral("Employee Linking Field is Missing - Import Stopped"),
         QStringLiteral("Champ de lien à l'employé(e) manquant - importation arrêtée"));
    return false;
}

bool Ragged() {
    Stop(QStringLiteral("The number of comma-separated values in each") +
             QStringLiteral(" line must be the same as the number of header values") +
             QStringLiteral(" in row 1. (The file is 'ragged'.)"),
         QStringLiteral("Le nombre de valeurs séparées par des virgules de chaque ligne doit être ") +
             QStringLiteral("le même que le nombre d'en-têtes de la ligne 1. (Le fichier est « irrégulier ».)"),
         QStringLiteral("Fields per Row Error"), QStringLiteral("Erreur du nombre de champs par ligne"));
    return false;
}

bool ImportStopped(const QString& en, const QString& fr) {
    Stop(en, fr, QStringLiteral("Import Stopped"), QStringLiteral("Importation arrêtée"));
    return false;
}

// A whole number must also fit its field: the conversions would clamp it.
void CheckRange(const FieldDef& field, const QString& value) {
    qint64 low = 0, high = 0;
    if (field.type == FieldType::Integer) {
        low = std::numeric_limits<int16_t>::min();
        high = std::numeric_limits<int16_t>::max();
    } else if (field.type == FieldType::Long) {
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
    } else {
        return;
    }
    long double v = 0;
    if (!NumericValue(value, &v)) return;
    v = std::round(v);
    if (v < static_cast<long double>(low) || v > static_cast<long double>(high))
        throw Failure(FailureNo::Overflow, QStringLiteral("Overflow"));
}

bool CheckValues(const QStringList& headings, const QStringList& values, qint64 line, const ImportOptions& options,
                 const QString& keyField, const QHash<QString, FieldDef>& fields) {
    for (qsizetype j = 0; j < headings.size(); ++j) {
        const QString& heading = headings[j];
        const QString& value = values[j];
        if (heading == kNull) continue;
        const QString at = QStringLiteral("Line ") + Num(line) + QStringLiteral(", column ") + Num(j + 1) +
                           QStringLiteral(" (") + heading + u')';
        const QString atFr = QStringLiteral("Ligne ") + Num(line) + QStringLiteral(", colonne ") + Num(j + 1) +
                             QStringLiteral(" (") + heading + u')';

        if (heading == keyField && value.isEmpty()) {
            Stop(QStringLiteral("The key field (") + heading + QStringLiteral(") is missing on line ") + Num(line) +
                     QStringLiteral(". It is required and must be unique."),
                 QStringLiteral("Le champ clé (") + heading + QStringLiteral(") manque à la ligne ") + Num(line) +
                     QStringLiteral(". Il est obligatoire et doit être unique."),
                 QStringLiteral("Key Field Missing--Import Stopped"),
                 QStringLiteral("Champ clé manquant--importation arrêtée"));
            return false;
        }
        if (options.vehicles && IsLinkHeading(heading)) continue;

        const auto f = fields.constFind(heading);
        if (f == fields.constEnd()) {
            // TestHeading let only known fields through.
            MsgBox(Tr(QStringLiteral("Unexpected error. Contact support for assistance."),
                      QStringLiteral("Erreur inattendue. Communiquez avec le soutien technique.")));
            return false;
        }
        const FieldDef& field = f.value();
        switch (field.type) {
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Currency:
            if (!IsNumeric(value))
                return ImportStopped(at + QStringLiteral(" must be numeric."),
                                     atFr + QStringLiteral(" doit être numérique."));
            try {
                CheckRange(field, value);
            } catch (const std::exception& e) {
                HandleError(e, QStringLiteral("Import.ValidateRecord"));
                return false;
            }
            break;
        case FieldType::Text:
            if (value.size() > field.size)
                return ImportStopped(at + QStringLiteral(" is too long. Maximum length is ") + Num(field.size) +
                                         QStringLiteral(" characters."),
                                     atFr + QStringLiteral(" est trop long. La longueur maximale est de ") +
                                         Num(field.size) + QStringLiteral(" caractères."));
            break;
        case FieldType::Date:
            if (!value.isEmpty() && !ParseDateText(value).isValid())
                return ImportStopped(at + QStringLiteral(" is not a valid date."),
                                     atFr + QStringLiteral(" n'est pas une date valide."));
            break;
        case FieldType::Boolean:
            break; // any text reads as yes or no
        }
    }
    return true;
}

bool Validate(const QString& path, const ImportOptions& options, ImportFile* out) {
    CsvFile file;
    CsvError error;
    if (!ReadCsvFile(path, &file, &error))
        throw Failure(FailureNo::PathAccess, Tr(error.message, error.frenchMessage));

    // Headings.
    QStringList headings;
    for (const QString& h : file.records.first()) headings << h.trimmed().toUpper();
    for (const QString& h : headings)
        if (!TestHeading(h, options.vehicles)) return false;

    // Key and link columns.
    const QString wantedKey = options.keyField.trimmed().toUpper();
    const QString wantedLink = options.linkField.trimmed().toUpper();
    QString keyField;
    bool hasLink = false;
    for (const QString& h : headings) {
        if (h == wantedKey && h != kNull) keyField = h;
        if (options.vehicles && IsLinkHeading(h) && (wantedLink.isEmpty() || h == wantedLink)) hasLink = true;
    }
    if (keyField.isEmpty()) return KeyMissing(options.vehicles);
    if (options.vehicles && !hasLink) return LinkMissing(wantedLink);

    // Shape: every data line carries one item per heading. Wholly blank lines
    // (often left at the end by spreadsheets) are passed over.
    const qsizetype n = headings.size();
    ImportFile result;
    result.headings = headings;
    for (qsizetype r = 1; r < file.records.size(); ++r) {
        const QStringList& record = file.records[r];
        if (record.size() == 1 && record.first().trimmed().isEmpty() && n > 1) continue;
        if (record.size() != n) return Ragged();
        QStringList values;
        values.reserve(n);
        for (const QString& v : record) values << v.trimmed();
        result.rows << values;
        result.lines << file.lineOf[r];
    }

    // Values.
    const QHash<QString, FieldDef> fields = ImportableFields(options.vehicles);
    for (qsizetype r = 0; r < result.rows.size(); ++r) {
        const qint64 line = result.lines[r];
        if (!CheckValues(headings, result.rows[r], line, options, keyField, fields)) return false;
        if (!ValidateRecord(headings, result.rows[r], line, options.vehicles)) return false;
    }
    if (out) *out = std::move(result);
    return true;
}

} // namespace

bool TestHeading(const QString& heading, bool vehicles) {
    const QString h = heading.trimmed().toUpper();
    if (h == kNull) return true;
    if (vehicles && IsLinkHeading(h)) return true;
    if (!h.isEmpty() && ImportableFields(vehicles).contains(h)) return true;

    const QString tail = QStringLiteral("  (To ignore a column in the file, change the heading to the word 'NULL'.)");
    const QString tailFr = QStringLiteral("  (Pour ne pas tenir compte d'une colonne du fichier, remplacez son en-tête "
                                          "par le mot 'NULL'.)");
    const QString text =
        h.isEmpty()
            ? Tr(QStringLiteral("There is a blank heading in the header line.  You must modify the heading in the "
                                "import file.") + tail,
                 QStringLiteral("La ligne d'en-têtes contient un en-tête vide.  Vous devez modifier l'en-tête dans le "
                                "fichier d'importation.") + tailFr)
            : Tr(QStringLiteral("The heading ") + h + QStringLiteral(" is not valid for a ") + TableName(vehicles) +
                     QStringLiteral(" import file . You must modify the heading on line 1 of the file.") + tail,
                 QStringLiteral("L'en-tête ") + h + QStringLiteral(" n'est pas valide pour un fichier d'importation ") +
                     TableName(vehicles) + QStringLiteral(". Vous devez modifier l'en-tête à la ligne 1 du fichier.") +
                     tailFr);
    MsgBox(text, Buttons::Ok, Icon::None, Tr(QStringLiteral("Invalid Heading"), QStringLiteral("En-tête non valide")));
    return false;
}

bool ValidateRecord(const QStringList& headings, const QStringList& values, qint64 line, bool vehicles) {
    if (!vehicles) return true;
    const qsizetype leasedAt = headings.indexOf(QStringLiteral("LEASED"));
    const qsizetype costTypeAt = headings.indexOf(QStringLiteral("COSTTYPE"));
    if (leasedAt < 0 || costTypeAt < 0 || leasedAt >= values.size() || costTypeAt >= values.size()) return true;
    const QString& leasedText = values[leasedAt];
    const QString& costType = values[costTypeAt];
    if (leasedText.isEmpty() || costType.isEmpty()) return true;
    const bool leased = IsYes(leasedText);

    // The letters are compared as written: the rest of the program knows only capitals.
    if (leased && costType != u"M" && costType != u"P")
        return ImportStopped(QStringLiteral("Error on line ") + Num(line) +
                                 QStringLiteral(": For leased vehicles, the COSTTYPE must be 'M' (monthly) or 'P' (period)."),
                             QStringLiteral("Erreur à la ligne ") + Num(line) +
                                 QStringLiteral(" : Pour les véhicules loués, COSTTYPE doit être 'M' (mensuel) ou 'P' (période)."));
    if (costType == u"C" || leased) return true;
    return ImportStopped(QStringLiteral("Error on line ") + Num(line) +
                             QStringLiteral(": For purchased vehicles (Leased is 'No'), the COSTTYPE must be 'C'."),
                         QStringLiteral("Erreur à la ligne ") + Num(line) +
                             QStringLiteral(" : Pour les véhicules achetés (Leased est 'No'), COSTTYPE doit être 'C'."));
}

bool ValidateImportFile(const QString& path, const ImportOptions& options, ImportFile* out) {
    try {
        return Validate(path, options, out);
    } catch (const std::exception& e) {
        HandleError(e, kProcedure);
        return false;
    }
}
