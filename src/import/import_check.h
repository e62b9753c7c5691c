#pragma once

// The check of an employee or vehicle import file, run before anything is
// written: headings, key and link columns, the shape of every line, the form of
// every value and the uniqueness of the keys; then the count of the lines that
// will update a stored record.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

struct ImportOptions {
    bool vehicles = false;     // the data type: false for employees
    QString keyField;          // the chosen key heading, e.g. "FILENUMBER"
    QString linkField;         // vehicles: the employee link heading ("NAME" or "FILENUMBER");
                               // empty accepts either
    bool addMissing = true;    // a line whose record is not found adds one (else it is skipped)
    int companyNumber = -9999; // the company the file goes into
};

struct ImportData {
    QString path;         // the file that was checked
    QByteArray digest;    // of its bytes as checked: the import reads the same bytes again
    QStringList headings; // trimmed, in upper case, in file order
    QString keyField;     // the key heading
    qint64 lineCount = 0; // data lines (wholly blank lines are passed over)
    qint64 matches = 0;   // lines whose record is already stored
};

// The data lines of a checked file, read again one at a time for the import,
// so that memory holds one line whatever the size of the file.
class ImportLines {
public:
    // Throws Failure when the file cannot be opened again.
    ImportLines(const ImportData& data, bool vehicles);
    ~ImportLines();
    ImportLines(const ImportLines&) = delete;
    ImportLines& operator=(const ImportLines&) = delete;

    // The next data line: its trimmed values, the values as their fields hold
    // them (null where not stored) and the line it starts on. False at the end.
    // Throws Failure when the file no longer reads as it did when it was checked.
    bool next(QStringList* values, QVariantList* typed, qint64* line);

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// Runs every check in order, showing the first fault found with its message
// box; false at that fault (nothing is written). On success the file's headings
// and values are returned in out. Matches are counted in the open database.
bool CheckImportFile(const QString& path, const ImportOptions& options, ImportData* out);

// CheckImportFile, then the "Proceed with Import?" question with the counts;
// true when the file passed and the user answered Yes.
bool ValidateImportFile(const QString& path, const ImportOptions& options, ImportData* out);

// "Import Data" in the interface language: the title of the import's messages.
QString ImportTitle();
// Tells the user that the import was cancelled and nothing was imported.
void ImportCancelled();

// The words that name the key in the question ("Employee File Number", ...).
QString KeyCaption(bool vehicles, const QString& keyField);

// True when the heading may head a column of an employee (or vehicle) file;
// otherwise shows why and returns false.
bool TestHeading(const QString& heading, bool vehicles);

// The per-line check of a vehicle file (leased against the cost type); always
// true for employees. Shows the fault and returns false.
bool ValidateRecord(const QStringList& headings, const QStringList& values, qint64 line,
                    bool vehicles);

// What the program works out for the imported vehicles.
struct ImportCalculations {
    bool daysCur = false;  // days available in the current year, from the dates
    bool daysPlan = false; // days available in the planning year
    bool taxes = false;    // GST/HST and PST on the cost
};

// The calculations the file's columns call for (a question is asked for each).
ImportCalculations CalculationsOffered(const QStringList& headings);

// Asks the questions the file's columns call for; false for each one not asked
// or answered No.
ImportCalculations AskAboutCalculations(const QStringList& headings);
