// The check of an import file (CheckImportFile), as the import window and the
// command line run it, against a small database: company 1 with two employees
// and a vehicle, company 2 with one employee of the same name. The first input
// byte chooses how the file is checked; the rest is the file.
//   bit 0      vehicles (else employees)
//   bit 1      key: DESCRIPTION for vehicles, NAME for employees (else SERIALNUMBER,
//              FILENUMBER)
//   bits 2-3   vehicles' employee link: either, NAME, FILENUMBER, either
//   bit 4      lines whose record is not found are skipped (else added)
//   bit 5      the file goes into company 2 (else company 1)
//   bit 6      the interface in French
//   bit 7      the user's locale French (Canada), else English (Canada)
// A file that passes shows nothing; a refused one shows exactly one message (the
// fault found first); neither writes to the database.

#include "fuzz_support.h"
#include "import_check.h"
#include "open_database.h"
#include "program_state.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Setup {
    ProgramState state;
    std::shared_ptr<fuzz::AnsweringPrompts> prompts;
    QString file;
};
Setup* g = nullptr;

qint64 Changes() {
    return g->state.Db.scalar(QStringLiteral("SELECT total_changes()")).toLongLong();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApp();
    QLocale::setDefault(fuzz::English());
    g = new Setup;
    g->prompts = fuzz::Install(Core());
    g->file = fuzz::PrivateFolder() + QStringLiteral("/import.csv");

    OpenDatabase();
    KR_FUZZ_CHECK(g->state.Db.isOpen() && g->prompts->messages == 0, g->prompts->last.text);
    const QStringList setup = {
        QStringLiteral("INSERT INTO Company (CompanyNumber, Name1, Prov, PayPeriods) "
                       "VALUES (1, 'Lakeshore Motors', 'ON', 26), (2, 'Other Co', 'QC', 52)"),
        QStringLiteral(
            "INSERT INTO Employee (EmployeeNumber, CompanyNumber, Name, FileNumber, Prov, "
            "PayPeriods, Salesperson) VALUES (1, 1, 'Sample Employee A', 'A-104', 'ON', 26, 0), "
            "(2, 1, 'Sample Employee B', 'A-107', 'QC', 26, 1), "
            "(3, 2, 'Sample Employee A', 'B-1', 'QC', 52, 0)"),
        QStringLiteral("INSERT INTO Vehicle (VehicleNumber, CompanyNumber, EmployeeNumber, "
                       "SerialNumber, Description, CostType, Cost, DateAvailable, DateReturned) "
                       "VALUES (1, 1, 1, 'S1', 'Toyota Camry LE', 'C', 300000000, '2014-01-01', "
                       "'0100-01-01')"),
    };
    for (const QString& sql : setup)
        g->state.Db.execute(sql);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t mode = size > 0 ? data[0] : 0;
    const QByteArray bytes = size > 1 ? QByteArray(reinterpret_cast<const char*>(data) + 1,
                                                   static_cast<qsizetype>(size - 1))
                                      : QByteArray();

    ImportOptions options;
    options.vehicles = mode & 1;
    if (options.vehicles) {
        options.keyField =
            mode & 2 ? QStringLiteral("DESCRIPTION") : QStringLiteral("SERIALNUMBER");
        const char* links[] = {"", "NAME", "FILENUMBER", ""};
        options.linkField = QString::fromLatin1(links[(mode >> 2) & 3]);
    } else {
        options.keyField = mode & 2 ? QStringLiteral("NAME") : QStringLiteral("FILENUMBER");
    }
    options.addMissing = !(mode & 16);
    options.companyNumber = mode & 32 ? 2 : 1;
    Core().French = mode & 64;
    QLocale::setDefault(mode & 128 ? fuzz::French() : fuzz::English());

    fuzz::WriteFile(g->file, bytes);
    const qint64 changesBefore = Changes();
    g->prompts->messages = 0;
    ImportData out;
    const bool passed = CheckImportFile(g->file, options, &out);

    KR_FUZZ_CHECK(passed ? g->prompts->messages == 0 : g->prompts->messages == 1,
                  QStringLiteral("%1 with %2 messages, the last \"%3: %4\"")
                      .arg(passed ? QStringLiteral("passed") : QStringLiteral("refused"))
                      .arg(g->prompts->messages)
                      .arg(g->prompts->last.title, g->prompts->last.text));
    KR_FUZZ_CHECK(Changes() == changesBefore, QStringLiteral("the check wrote to the database"));
    return 0;
}
