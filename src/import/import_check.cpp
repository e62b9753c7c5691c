/*
 * Checks an import file before anything is written, and later reads it again for the import
 * itself. Validate reads the file twice through CsvReader. The first pass counts the non-blank
 * lines, notes the first line whose item count differs from the headings, and takes the file's
 * digest. After the headings and the key and link columns pass, the second pass types each value
 * against its field, applies the vehicle cost-type rule, stops at a repeated key through KeysSeen,
 * and counts lines that match stored records through ImportIndex. ImportLines later reads the same
 * file a third time and throws if its headings, shape, values or digest differ from what the check
 * saw.
 */
#include "import_check.h"

#include "conversions.h"
#include "csv_reader.h"
#include "error_reporter.h"
#include "failure.h"
#include "import_index.h"
#include "import_values.h"
#include "program_state.h"
#include "progress.h"
#include "prompts.h"

#include <QCryptographicHash>
#include <QHash>

#include <cstring>
#include <vector>

#include <exception>
#include <memory>
#include <optional>

namespace {

// Procedure name given to HandleError when CheckImportFile catches an exception.
const QString kProcedure = QStringLiteral("Import.ValidateImportFile");
// Headings are compared after trimming and upper-casing. NULL marks a column to ignore. In a
// vehicle file, NAME and FILENUMBER link the line to an employee rather than naming vehicle
// fields.
const QString kNull = QStringLiteral("NULL");
const QString kName = QStringLiteral("NAME");
const QString kFileNumber = QStringLiteral("FILENUMBER");

bool IsLinkHeading(const QString& heading) {
    return heading == kName || heading == kFileNumber;
}

// The import's messages are English in both languages, as its questions are.
void Stop(const QString& text, const QString& title) {
    Progress::MakeWayForMessage();
    MsgBox(text, Buttons::Ok, Icon::Warning, title);
}

// Always returns false, so callers can write "return KeyMissing(...)". The vehicle text quotes the
// selection list's caption in the current language.
bool KeyMissing(bool vehicles) {
    QString text = QStringLiteral("The import file requires a key field--either ");
    if (vehicles)
        text += QStringLiteral("'SERIALNUMBER' or 'DESCRIPTION'.") +
                QStringLiteral(" You can choose which key field to use in the '") +
                Tr(QStringLiteral("Update vehicles with matching"),
                   QStringLiteral("Mettre à jour les véhicules avec le même")) +
                QStringLiteral("' selection list.");
    else
        text += QStringLiteral("'NAME' or 'FILENUMBER'.");
    Stop(text, QStringLiteral("Key Field Is Missing - Import Stopped"));
    return false;
}

// An empty required value means no link column was chosen, so both link headings are named;
// otherwise only the chosen one is named, quoted, e.g. "NAME" gives 'NAME'.
bool LinkMissing(const QString& required) {
    const QString which =
        required.isEmpty() ? QStringLiteral("'NAME' or 'FILENUMBER'") : u'\'' + required + u'\'';
    Stop(QStringLiteral("The Vehicle import file requires a field to link to the related ") +
             QStringLiteral("employee record--either ") + which + u'.',
         QStringLiteral("Employee Linking Field is Missing - Import Stopped"));
    return false;
}

// Reported once for the whole file, without the line Validate found.
bool Ragged() {
    Stop(QStringLiteral("The number of comma-separated values in each") +
             QStringLiteral(" line must be the same as the number of header values") +
             QStringLiteral(" in row 1. (The file is 'ragged'.)"),
         QStringLiteral("Fields per Row Error"));
    return false;
}

bool ImportStopped(const QString& text) {
    Stop(text, QStringLiteral("Import Stopped"));
    return false;
}

// Why a value of a line cannot be imported.
struct ValueFault {
    QString text;
    QString title = QStringLiteral("Import Stopped");
};

// The values of a data line as their fields hold them; the first fault found,
// if any. Throws for a number too large for its field.
std::optional<ValueFault> TypeLine(const QStringList& headings, const QStringList& values,
                                   qint64 line, bool vehicles, const QString& keyField,
                                   const QVector<const FieldDef*>& fields, QVariantList* typed) {
    typed->clear();
    typed->resize(headings.size());
    for (qsizetype j = 0; j < headings.size(); ++j) {
        const QString& heading = headings[j];
        const QString& value = values[j];
        if (heading == kNull) continue;
        // Built only for a value that fails: files have many values.
        const auto at = [&] {
            return QStringLiteral("Line ") + ImportNum(line) + QStringLiteral(", column ") +
                   ImportNum(j + 1) + QStringLiteral(" (") + heading + u')';
        };

        // An empty key stops the import before the column's type is looked at.
        if (heading == keyField && value.isEmpty())
            return ValueFault{QStringLiteral("The key field (") + heading +
                                  QStringLiteral(") is missing on line ") + ImportNum(line) +
                                  QStringLiteral(". It is required and must be unique."),
                              QStringLiteral("Key Field Missing--Import Stopped")};
        if (vehicles && IsLinkHeading(heading)) continue;

        // fields runs parallel to headings, as ColumnFields builds it.
        const FieldDef* f = fields[j];
        if (!f)
            // TestHeading let only known fields through.
            throw Failure(FailureNo::Internal, QStringLiteral("No field for column ") +
                                                   QString::number(j + 1) + QStringLiteral("."));
        const FieldDef& field = *f;
        switch (field.type) {
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Currency: {
            const std::optional<DecimalNumber> number = ImportNumber(value);
            if (!number) return ValueFault{at() + QStringLiteral(" must be numeric.")};
            // "(12)" reads as -12; nothing a file gives may be negative.
            if (number->isNegative() && number->roundedScaled(4) != 0)
                return ValueFault{at() + QStringLiteral(" must not be negative.")};
            // The range's upper bound is compared with the number rounded to four decimal places,
            // so both are taken at the same scale.
            const qint64 highest = ImportFieldRange(field).highestScaled;
            const auto tooLarge = [&] {
                return ValueFault{at() + QStringLiteral(" is too large. The largest value is ") +
                                  ImportRangeNum(highest) + QStringLiteral(".")};
            };
            if (number->roundedScaled(4) > highest) return tooLarge();
            // What the field's type cannot hold is reported as too large as well,
            // with its line and column, whatever the range allows.
            try {
                (*typed)[j] = ImportNumberValue(field, *number);
            } catch (const Failure& e) {
                // Only an overflow becomes a line fault. Any other Failure leaves TypeLine and is
                // reported by CheckValues through HandleError.
                if (e.number() != FailureNo::Overflow) throw;
                return tooLarge();
            }
            break;
        }
        case FieldType::Text:
            // The length is counted in QString units (UTF-16), as QString::size gives it.
            if (value.size() > field.size)
                return ValueFault{at() + QStringLiteral(" is too long. Maximum length is ") +
                                  ImportNum(field.size) + QStringLiteral(" characters.")};
            if (!value.isEmpty()) (*typed)[j] = value;
            break;
        case FieldType::Date:
            // An empty date stays null. A parsed date must also fall within ImportDateInRange to
            // be kept.
            if (!value.isEmpty()) {
                const QDate d = ParseDateText(value);
                if (!ImportDateInRange(d))
                    return ValueFault{at() + QStringLiteral(" is not a valid date.")};
                (*typed)[j] = d;
            }
            break;
        case FieldType::Boolean:
            if (!value.isEmpty()) (*typed)[j] = ImportIsYes(value); // any text reads as yes or no
        }
    }
    return std::nullopt;
}

// True only when every value of the line was typed. An exception, such as a column without a
// field, goes to HandleError under its own procedure name. A value fault is shown with its own
// title.
bool CheckValues(const QStringList& headings, const QStringList& values, qint64 line,
                 const ImportOptions& options, const QString& keyField,
                 const QVector<const FieldDef*>& fields, QVariantList* typed) {
    std::optional<ValueFault> fault;
    try {
        fault = TypeLine(headings, values, line, options.vehicles, keyField, fields, typed);
    } catch (const std::exception& e) {
        Progress::MakeWayForMessage();
        HandleError(e, QStringLiteral("Import.ValidateRecord"));
        return false;
    }
    if (fault) Stop(fault->text, fault->title);
    return !fault;
}

// Gives an empty string when the heading is absent. row must be as long as headings.
QString Column(const QStringList& headings, const QStringList& row, const QString& heading) {
    // The last column of that name is the one whose value is stored.
    const qsizetype at = headings.lastIndexOf(heading);
    return at < 0 ? QString() : row[at];
}

// A line left blank (often at the end of a spreadsheet's file) is passed over:
// an empty one, or one of commas only (",,,"), every item blank once trimmed.
bool IsBlankLine(const QStringList& record, qsizetype columns) {
    // With one heading or none, no line counts as blank, since a single empty item may be a real
    // value; such lines are checked like any other.
    if (columns <= 1) return false;
    for (const QString& item : record)
        if (!item.trimmed().isEmpty()) return false;
    return true;
}

QStringList Trimmed(const QStringList& record) {
    QStringList values;
    values.reserve(record.size());
    for (const QString& v : record)
        values << v.trimmed();
    return values;
}

// Used when the file no longer matches what an earlier pass read. Validate's caller catches the
// Failure; from ImportLines it reaches the importer's caller.
[[noreturn]] void FileChanged(const QString& path) {
    throw Failure(FailureNo::PathAccess,
                  QStringLiteral("The file '%1' changed after it was checked.").arg(path));
}

// The field of each column, if any.
QVector<const FieldDef*> ColumnFields(const QHash<QString, FieldDef>& fields,
                                      const QStringList& headings) {
    // The pointers point into fields, so that hash must stay alive and unchanged while they are
    // used; ImportLines::Reader keeps the hash beside its pointers. Repeated headings all get the
    // same field.
    QVector<const FieldDef*> columnFields;
    for (const QString& h : headings) {
        const auto f = fields.constFind(h);
        columnFields << (f == fields.constEnd() ? nullptr : &f.value());
    }
    return columnFields;
}

// Opens the file and reads its headings (trimmed, in upper case).
void OpenPastHeadings(CsvReader& reader, const QString& path, QStringList* headings) {
    // Throws a PathAccess Failure when the file cannot be opened or has no first record.
    CsvError error;
    if (!reader.open(path, &error)) throw Failure(FailureNo::PathAccess, error.message);
    QStringList record;
    qint64 line = 0;
    if (!reader.next(&record, &line, &error)) throw Failure(FailureNo::PathAccess, error.message);
    headings->clear();
    for (const QString& h : record)
        *headings << h.trimmed().toUpper();
}

// The keys (with their employees) met so far, each as a 128-bit digest with the
// line that first gave it: 96 bits of an MD5 digest and the line in 16 bytes,
// so that the check of a large file stays small (two keys that differ share a
// digest once in 10^28 pairs). Open addressing over a table sized once for the file.
class KeysSeen {
public:
    // The slot count is the smallest power of two, at least 16, that exceeds lines × 1.25. For 100
    // lines: 100 + 25 + 1 = 126, so 128 slots. Every probe therefore meets an empty slot before
    // the table fills, and the mask can replace a modulo.
    explicit KeysSeen(qint64 lines) {
        size_t size = 16;
        while (size < size_t(lines) + size_t(lines) / 4 + 1)
            size *= 2;
        slots_.resize(size);
    }

    // 0 when the key is new (it is then kept with its line), else the line that gave it first.
    qint64 add(const QString& key, qint64 line) {
        // The key's UTF-16 code units are hashed as raw bytes, two per QChar.
        const QByteArray d = QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char*>(key.constData()), key.size() * 2),
            QCryptographicHash::Md5);
        Slot k;
        // The first 8 digest bytes also pick the starting slot; the next 4 complete the 96 bits
        // kept.
        std::memcpy(&k.a, d.constData(), 8);
        std::memcpy(&k.b, d.constData() + 8, 4);
        const size_t mask = slots_.size() - 1;
        // Linear probing: the search steps to the next slot, wrapping around through the mask.
        for (size_t i = size_t(k.a) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.line == 0) {
                s = {k.a, k.b, quint32(line)};
                return 0;
            }
            if (s.a == k.a && s.b == k.b) return s.line;
        }
    }

private:
    struct Slot {
        quint64 a = 0;
        quint32 b = 0;
        quint32 line = 0; // 0: empty (data lines start at 2; a file of at most 256 MB has
                          // fewer than 2^32 lines)
    };
    std::vector<Slot> slots_;
};

// Returns false after showing its own message. File errors and a changed file throw. out is
// written only when every check passes.
bool Validate(const QString& path, const ImportOptions& options, ImportData* out) {
    // First pass: the whole file reads as comma-separated text; its headings
    // and the first line whose shape differs from them.
    CsvReader reader;
    QStringList headings;
    OpenPastHeadings(reader, path, &headings);
    const qsizetype n = headings.size();
    // Each pass reads the file once: the bar follows the bytes read.
    const qint64 size = reader.size();
    // The bar covers both passes: bytes 0 to size for the first, size to 2 × size for the second.
    Progress progress(Tr(QStringLiteral("Checking the import file..."),
                         QStringLiteral("Vérification du fichier d'importation...")),
                      2 * size, ImportTitle());
    qint64 raggedLine = 0, lineCount = 0;
    {
        QStringList record;
        qint64 line = 0;
        CsvError error;
        // next stops both at the end of the file and on an error; only a non-empty message tells
        // them apart.
        while (reader.next(&record, &line, &error)) {
            progress.check(reader.bytesRead());
            if (IsBlankLine(record, n)) continue;
            // Only the first ragged line is kept, but counting goes on, so lineCount covers the
            // whole file.
            if (record.size() != n && raggedLine == 0) raggedLine = line;
            ++lineCount;
        }
        if (!error.message.isEmpty()) throw Failure(FailureNo::PathAccess, error.message);
    }
    // Headings are tested only after the whole first pass, so a read error is reported before a
    // bad heading.
    for (const QString& h : headings)
        if (!TestHeading(h, options.vehicles)) return false;

    // Key and link columns.
    const QString wantedKey = options.keyField.trimmed().toUpper();
    const QString wantedLink = options.linkField.trimmed().toUpper();
    QString keyField;
    bool hasLink = false;
    for (const QString& h : headings) {
        // A blank heading fails TestHeading, so an empty wanted key leaves keyField empty and ends
        // in KeyMissing.
        if (h == wantedKey && h != kNull) keyField = h;
        // When no link column was chosen, either link heading satisfies the check.
        if (options.vehicles && IsLinkHeading(h) && (wantedLink.isEmpty() || h == wantedLink))
            hasLink = true;
    }
    if (keyField.isEmpty()) return KeyMissing(options.vehicles);
    if (options.vehicles && !hasLink) return LinkMissing(wantedLink);

    // Shape: every data line carries one item per heading. The lines are
    // compared one by one, so a short line is never balanced by a long one.
    if (raggedLine != 0) return Ragged();

    ImportData result;
    result.path = path;
    result.digest = reader.digest();
    result.headings = headings;
    result.keyField = keyField;
    result.lineCount = lineCount;

    // Second pass: the values, line by line, and the keys.
    const QHash<QString, FieldDef> fields = ImportableFields(options.vehicles);
    const QVector<const FieldDef*> columnFields = ColumnFields(fields, headings);
    ProgramState& s = State();
    // Without an open database there is no index: no matches are counted, and vehicle lines are
    // not checked against employees.
    std::unique_ptr<ImportIndex> index;
    if (s.Db.isOpen())
        index = std::make_unique<ImportIndex>(s.Db, options.companyNumber, options.vehicles,
                                              fields.value(keyField).name);
    KeysSeen seen(lineCount);
    CsvReader again;
    QStringList againHeadings;
    OpenPastHeadings(again, path, &againHeadings);
    // The second reader must see the headings the first one saw.
    if (againHeadings != headings) FileChanged(path);
    QStringList record;
    QVariantList typed;
    qint64 line = 0;
    CsvError error;
    while (again.next(&record, &line, &error)) {
        progress.check(size + again.bytesRead());
        if (IsBlankLine(record, n)) continue;
        // The first pass found no ragged line, so a line of another shape now means the file
        // changed.
        if (record.size() != n) FileChanged(path);
        const QStringList row = Trimmed(record);
        // Each line passes in this order: its values are typed, then the cost-type rule, then the
        // key's uniqueness.
        if (!CheckValues(headings, row, line, options, keyField, columnFields, &typed))
            return false;
        if (!ValidateRecord(headings, row, line, options.vehicles)) return false;

        const QString key = Column(headings, row, keyField);
        // Keys are compared in upper case, so "abc" and "ABC" on two lines count as a repeat.
        QString slot = key.toUpper();
        int employee = 0;
        // A vehicle key need only be unique per employee. With an index, the key is joined to the
        // employee number, e.g. "V1", separator, "12". Without one, it is joined to the raw link
        // values, with 0x1F between the parts.
        if (options.vehicles) {
            const ImportIndex::Employee* e =
                index ? index->findEmployee(Column(headings, row, kFileNumber),
                                            Column(headings, row, kName))
                      : nullptr;
            if (index && !e) continue; // such a line is reported at the end and changes nothing
            employee = e ? e->number : 0;
            if (!e)
                slot += QChar(0x1F) + Column(headings, row, kFileNumber).toUpper() + QChar(0x1F) +
                        Column(headings, row, kName).toUpper();
            else
                slot += QChar(0x1F) + QString::number(employee);
        }
        // A non-zero result is the line that first gave this key.
        if (const qint64 first = seen.add(slot, line)) {
            Stop(QStringLiteral("The key field (") + keyField + QStringLiteral(") on line ") +
                     ImportNum(line) + QStringLiteral(" repeats the value of line ") +
                     ImportNum(first) + QStringLiteral(". It is required and must be unique."),
                 QStringLiteral("Key Field Repeated--Import Stopped"));
            return false;
        }
        // Counts lines whose key, together with the employee for vehicles, already has stored
        // records; the prompt reports this number.
        if (index && !index->records(key, employee).isEmpty()) ++result.matches;
    }
    // Both passes must have read the same bytes, or the counts shown to the user would not
    // describe the file.
    if (!error.message.isEmpty() || again.digest() != result.digest) FileChanged(path);
    if (out) *out = std::move(result);
    return true;
}

} // namespace

// Trims and upper-cases the heading itself, so callers may pass raw text. A blank heading gets its
// own message.
bool TestHeading(const QString& heading, bool vehicles) {
    const QString h = heading.trimmed().toUpper();
    if (h == kNull) return true;
    if (vehicles && IsLinkHeading(h)) return true;
    if (!h.isEmpty() && ImportableFields(vehicles).contains(h)) return true;

    const QString tail = QStringLiteral(
        "  (To ignore a column in the file, change the heading to the word 'NULL'.)");
    const QString text =
        h.isEmpty()
            ? QStringLiteral(
                  "There is a blank heading in the header line.  You must modify the heading in "
                  "the import file.") +
                  tail
            : QStringLiteral("The heading ") + h + QStringLiteral(" is not valid for a ") +
                  ImportTableName(vehicles) +
                  QStringLiteral(
                      " import file . You must modify the heading on line 1 of the file.") +
                  tail;
    Progress::MakeWayForMessage();
    MsgBox(text, Buttons::Ok, Icon::None, QStringLiteral("Invalid Heading"));
    return false;
}

// Applies only to vehicle lines that have both LEASED and COSTTYPE columns with non-empty values.
// A leased vehicle needs M or P; any other needs C. For example, leased "Yes" with "C" stops the
// import, and leased "No" with "M" stops it too.
bool ValidateRecord(const QStringList& headings, const QStringList& values, qint64 line,
                    bool vehicles) {
    if (!vehicles) return true;
    const qsizetype leasedAt = headings.lastIndexOf(QStringLiteral("LEASED"));
    const qsizetype costTypeAt = headings.lastIndexOf(QStringLiteral("COSTTYPE"));
    if (leasedAt < 0 || costTypeAt < 0 || leasedAt >= values.size() || costTypeAt >= values.size())
        return true;
    const QString& leasedText = values[leasedAt];
    const QString& costType = values[costTypeAt];
    if (leasedText.isEmpty() || costType.isEmpty()) return true;
    const bool leased = ImportIsYes(leasedText);

    // The letters are compared as written: the rest of the program knows only capitals.
    if (leased && costType != u"M" && costType != u"P")
        return ImportStopped(
            QStringLiteral("Error on line ") + ImportNum(line) +
            QStringLiteral(
                ": For leased vehicles, the COSTTYPE must be 'M' (monthly) or 'P' (period)."));
    // A leased line reaching here already holds M or P.
    if (costType == u"C" || leased) return true;
    return ImportStopped(
        QStringLiteral("Error on line ") + ImportNum(line) +
        QStringLiteral(": For purchased vehicles (Leased is 'No'), the COSTTYPE must be 'C'."));
}

// Holds what the check recorded, so the third read can be compared with it.
struct ImportLines::Reader {
    CsvReader csv;
    QString path;
    QByteArray digest;
    QStringList headings;
    QString keyField;
    bool vehicles = false;
    QHash<QString, FieldDef> fields;
    QVector<const FieldDef*> columnFields;
};

// Opening fails with FileChanged if the headings are no longer the checked ones.
ImportLines::ImportLines(const ImportData& data, bool vehicles) : reader_(new Reader) {
    Reader& r = *reader_;
    r.path = data.path;
    r.digest = data.digest;
    r.headings = data.headings;
    r.keyField = data.keyField;
    r.vehicles = vehicles;
    r.fields = ImportableFields(vehicles);
    r.columnFields = ColumnFields(r.fields, r.headings);
    QStringList headings;
    OpenPastHeadings(r.csv, r.path, &headings);
    if (headings != r.headings) FileChanged(r.path);
}

ImportLines::~ImportLines() = default;

// Gives the next non-blank line, trimmed and typed. A line that now differs in shape, or whose
// values no longer type, means the file changed and throws. Exceptions from TypeLine itself pass
// through.
bool ImportLines::next(QStringList* values, QVariantList* typed, qint64* line) {
    Reader& r = *reader_;
    QStringList record;
    CsvError error;
    while (r.csv.next(&record, line, &error)) {
        if (IsBlankLine(record, r.headings.size())) continue;
        if (record.size() != r.headings.size()) FileChanged(r.path);
        *values = Trimmed(record);
        // A non-empty result is a fault the check would have stopped at, so the file must have
        // changed.
        if (TypeLine(r.headings, *values, *line, r.vehicles, r.keyField, r.columnFields, typed))
            FileChanged(r.path);
        return true;
    }
    // Only now is every byte read: a file changed since the check is never imported.
    *line = 0;
    if (!error.message.isEmpty() || r.csv.digest() != r.digest) FileChanged(r.path);
    return false;
}

// Both handlers return false after their message: a cancellation gets its own notice, and any
// other exception is reported under kProcedure.
bool CheckImportFile(const QString& path, const ImportOptions& options, ImportData* out) {
    try {
        return Validate(path, options, out);
    } catch (const OperationCancelled&) {
        ImportCancelled();
        return false;
    } catch (const std::exception& e) {
        HandleError(e, kProcedure);
        return false;
    }
}

QString ImportTitle() {
    return Tr(QStringLiteral("Import Data"), QStringLiteral("Importer les données"));
}

void ImportCancelled() {
    MsgBox(Tr(QStringLiteral("The import was cancelled. Nothing was imported."),
              QStringLiteral("L'importation a été annulée. Rien n'a été importé.")),
           Buttons::Ok, Icon::Information, ImportTitle());
}

// For vehicles, anything other than DESCRIPTION reads as the serial number; for employees,
// anything other than NAME reads as the file number.
QString KeyCaption(bool vehicles, const QString& keyField) {
    const QString k = keyField.trimmed().toUpper();
    if (vehicles)
        return k == u"DESCRIPTION" ? QStringLiteral("Vehicle Description")
                                   : QStringLiteral("Serial#/Unit#");
    return k == kName ? QStringLiteral("Employee Name") : QStringLiteral("Employee File Number");
}

// out is written only when the check passes and the user confirms. The prompt counts lines and
// matches; for 10 lines with 4 matches and adding on, it also says 6 records will be added.
bool ValidateImportFile(const QString& path, const ImportOptions& options, ImportData* out) {
    ImportData data;
    if (!CheckImportFile(path, options, &data)) return false;
    const qint64 lines = data.lineCount;
    const QString table = ImportTableName(options.vehicles).toLower();
    QString prompt = ImportNum(lines) + QStringLiteral(" input lines in total.\n") +
                     ImportNum(data.matches) +
                     QStringLiteral(" input lines will update a matching ") + table +
                     QStringLiteral(" record, based on ") +
                     KeyCaption(options.vehicles, data.keyField) + QStringLiteral(".\n");
    if (options.addMissing && lines - data.matches > 0)
        prompt +=
            ImportNum(lines - data.matches) + u' ' + table +
            QStringLiteral(" records will be added (if the required information is available). ");
    prompt += QStringLiteral("\nOK to proceed with import?");
    if (!Confirm(prompt, QStringLiteral("Proceed with Import?"))) return false;
    if (out) *out = std::move(data);
    return true;
}

// headings must already be upper case, as ImportData stores them. Days are offered only when a
// date column is present and the matching days column is not. Taxes are offered only for COST
// without GST or PST.
ImportCalculations CalculationsOffered(const QStringList& headings) {
    const auto has = [&](const char* h) { return headings.contains(QLatin1String(h)); };
    const bool dates = has("DATEAVAILABLE") || has("DATERETURNED");
    ImportCalculations offered;
    offered.daysCur = dates && !has("DAYSAVAILABLECUR");
    offered.daysPlan = dates && !has("DAYSAVAILABLEPLAN");
    offered.taxes = has("COST") && !has("GST") && !has("PST");
    return offered;
}

// Only offered calculations are asked about; the others keep their default. An exception is
// reported, and the answers given so far are returned.
ImportCalculations AskAboutCalculations(const QStringList& headings) {
    ImportCalculations answers;
    try {
        const ImportCalculations offered = CalculationsOffered(headings);
        const QString question =
            QStringLiteral("Would you like to have Korimbo Ruva calculate the days available?");
        if (offered.daysCur)
            answers.daysCur =
                Confirm(QStringLiteral("The date available and/or the date returned fields are ") +
                            QStringLiteral("being imported, but the days available for the current "
                                           "year is not. ") +
                            question,
                        QStringLiteral("Calculation Option - Days Available Current Year"));
        if (offered.daysPlan)
            answers.daysPlan = Confirm(
                QStringLiteral("The date available and/or the date returned is ") +
                    QStringLiteral("being imported, but the days available for the planning "
                                   "year is not. ") +
                    question,
                QStringLiteral("Calculation Option - Days Available Planning Year"));
        if (offered.taxes)
            answers.taxes = Confirm(
                QStringLiteral("The vehicle cost is being imported but the taxes are not. ") +
                    QStringLiteral("Would you like to have Korimbo Ruva calculate the taxes?"),
                QStringLiteral("Calculation Option - Taxes"));
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Import.AskAboutCalculations"));
    }
    return answers;
}
