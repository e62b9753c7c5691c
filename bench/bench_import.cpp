// Times the import of a large fleet into an empty company: the check and the
// import of 10,000 employees, then of their 20,000 vehicles with days and taxes
// worked out, against the sqlite3 tool's bare .import of the same vehicle file.
//   bench_import [FOLDER]   (a new folder is made in /tmp when none is given)
#include "bench_support.h"
#include "core_state.h"
#include "import_apply.h"
#include "import_check.h"
#include "open_database.h"
#include "program_state.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Employees in the file: 10,000 times the scale (--scale N).
int g_employees = 10000;

// Inserts a comma every three digits counting from the right, stopping before the first digit, so
// 24000 becomes "24,000.00" and is quoted while 450 stays 450.00; only non-negative amounts reach
// it here.
QByteArray Amount(qint64 dollars) {
    QByteArray text = QByteArray::number(dollars);
    for (qsizetype i = text.size() - 3; i > 0; i -= 3)
        text.insert(i, ',');
    text += ".00";
    // Spreadsheets write thousands separators, so such an item must be quoted.
    return dollars >= 1000 ? '"' + text + '"' : text;
}

// The offset keeps every number six digits long for up to 899,999 employees, e.g. employee 1 is
// F100001, and both files call this so each vehicle's FILENUMBER names an employee of the first
// file.
QByteArray FileNumber(int e) {
    return "F" + QByteArray::number(100000 + e);
}

// Names are drawn from 16 surnames and 12 given names, so only 192 names exist and they repeat;
// the file number is what tells employees apart.
QByteArray EmployeeFile() {
    const char* surnames[] = {"Tremblay",  "Gagnon",   "O'Brien", "Roy",    "Côté",      "Bouchard",
                              "MacDonald", "Lévesque", "Smith",   "Nguyen", "Pelletier", "Bélanger",
                              "Wilson",    "D'Amours", "Singh",   "Chen"};
    const char* given[] = {"Émilie",    "Luc", "Sarah",  "Jean-François", "Amy", "Raj",
                           "Geneviève", "Pat", "Hélène", "Mark",          "Zoë", "Kim"};
    const char* provinces[] = {"ON", "QC", "AB", "BC", "NS", "MB", "NB", "SK"};
    const char* departments[] = {"SALES", "ADMIN", "FINANÇ", "SERV", "FLEET", "IT"};
    QByteArray out = "NAME,FILENUMBER,PROV,DEPARTMENT,PAYPERIODS,SALESPERSON,LANGUAGE,"
                     "USEOPTIONALCALC,TBINCLUDEDCUR\r\n";
    // Each field cycles on its own modulus: every fifth employee is paid 52 times a year, e%8 == 1
    // gives F as the language, and e%7*250 gives 0 to 1,500, quoted from 1,000 up.
    for (int e = 1; e <= g_employees; ++e) {
        const QByteArray name = QByteArray(surnames[e % 16]) + ", " + given[(e / 16) % 12];
        out += '"' + name + "\"," + FileNumber(e) + ',' + provinces[e % 8] + ',' +
               departments[e % 6] + ',' + (e % 5 == 0 ? "52" : "26") + ',' +
               (e % 9 == 0 ? "Yes" : "No") + ',' + (e % 8 == 1 ? "F" : "E") + ',' +
               (e % 3 == 0 ? "No" : "Yes") + ',' + Amount(e % 7 * 250) + "\r\n";
    }
    return out;
}

// With form%4 == 0 a date is written in the C locale as for example 30-Jun-15, otherwise as
// 2015-06-30; the C locale keeps the month names English whatever the machine's locale.
QByteArray Date(const QDate& d, int form) {
    // Most files carry ISO dates; some the medium form the lists are exported in.
    return (form % 4 == 0 ? QLocale::c().toString(d, QStringLiteral("dd-MMM-yy"))
                          : d.toString(Qt::ISODate))
        .toUtf8();
}

// Writes two rows per employee, so 20,000 rows at the default scale; the models in escaped quotes
// become quoted fields whose commas the check must not split on.
QByteArray VehicleFile() {
    const char* models[] = {"Toyota Camry LE",     "\"Ford F-150, crew cab\"",
                            "Honda Civic",         "\"Chevrolet Silverado, 4x4\"",
                            "Hyundai Elantra",     "Véhicule de démonstration",
                            "Dodge Grand Caravan", "\"Kia Soul, EV\""};
    // A fixed seed makes every run write the same file, so timings from different runs compare the
    // same input.
    QRandomGenerator rng(2015);
    QByteArray out = "SERIALNUMBER,FILENUMBER,DESCRIPTION,LEASED,COSTTYPE,COST,DATEAVAILABLE,"
                     "DATERETURNED,TOTALKMCUR,"
                     "PERSONALKMCUR,SBCREIMBCUR,OPCOSTREIMBCUR,ACTUALCOSTCUR\r\n";
    int serial = 0;
    for (int e = 1; e <= g_employees; ++e) {
        // The first vehicle is handed back at the end of June; the second, leased
        // for one employee in four, follows it.
        for (int second = 0; second < 2; ++second) {
            // Only a second vehicle can be leased, for e%4 == 0; it is written with cost type M
            // and an amount of 450 to 849, a purchase with C and 24,000 to 53,999.
            const bool leased = second && e % 4 == 0;
            // The first vehicle starts on a random day of 2014 and is returned on 30 June 2015;
            // the second starts on 1 July 2015 and leaves DATERETURNED empty.
            const QDate from =
                second ? QDate(2015, 7, 1) : QDate(2014, 1, 1).addDays(rng.bounded(365));
            // Kilometres run from 8,000 to 37,999, and the personal kilometres drawn below are
            // always less than half of them.
            const qint64 km = 8000 + rng.bounded(30000);
            out += "2HGFB2F5" + QByteArray::number(100000000 + ++serial) + ',' + FileNumber(e) +
                   ',' + models[(e + second) % 8] + ',' + (leased ? "Yes,M," : "No,C,") +
                   Amount(leased ? 450 + rng.bounded(400) : 24000 + rng.bounded(30000)) + ',' +
                   Date(from, e) + ',' + (second ? QByteArray() : Date(QDate(2015, 6, 30), e + 1)) +
                   ',' + QByteArray::number(km) + ',' +
                   QByteArray::number(rng.bounded(int(km / 2))) + ',' +
                   Amount(e % 5 == 0 ? 1200 : 0) + ',' + Amount(e % 3 == 0 ? 600 : 0) + ',' +
                   Amount(rng.bounded(5000)) + "\r\n";
        }
    }
    return out;
}

// True only when the file opens and every byte is written; WriteOnly on a QFile truncates a file
// left by an earlier run.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Seconds spent in each of the two steps of one import.
struct Timing {
    double check = 0, import = 0;
    double total() const { return check + import; }
};

// The check and the import of one file, as the command line runs them.
bool Import(const QString& path, bool vehicles, const QString& key, int company, Timing* t,
            ImportOutcome* outcome) {
    // Both the check and the import get the same company and addMissing, so rows whose key is not
    // yet in the company are added rather than skipped.
    ImportOptions options;
    options.vehicles = vehicles;
    options.keyField = key;
    options.addMissing = true;
    options.companyNumber = company;
    ImportData data;
    QElapsedTimer timer;
    // The clock starts after the options are set, so only CheckImportFile is in the check's time.
    timer.start();
    if (!CheckImportFile(path, options, &data)) return false;
    t->check = timer.nsecsElapsed() / 1e9;

    ImportRun run;
    run.companyNumber = company;
    run.vehicles = vehicles;
    run.addMissing = true;
    run.calc = CalculationsOffered(data.headings); // every question answered Yes
    timer.restart();
    // When either step fails, false is returned at once and the fields of t after that step stay
    // 0.
    if (!ImportFile(data, run, outcome)) return false;
    t->import = timer.nsecsElapsed() / 1e9;
    return true;
}
} // namespace

// bench_import [--scale N] [FOLDER]: N times 10,000 employees with two vehicles each.
int main(int argc, char** argv) {
    // A temporary folder is made even when a FOLDER is given; it is removed when main returns.
    QTemporaryDir tmp;
    QString folder = tmp.path();
    for (int i = 1; i < argc; ++i) {
        // A --scale value that is not a number reads as 0 and is raised to 1; any other argument
        // is taken as the folder, and the last one wins.
        if (qstrcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            g_employees = 10000 * std::max(1, std::atoi(argv[++i]));
        else
            folder = QString::fromLocal8Bit(argv[i]);
    }
    // The run's settings stay in its own folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    // The application object is made only after XDG_CONFIG_HOME is set above.
    QCoreApplication app(argc, argv);
    QDir().mkpath(folder);
    // Files from an earlier run in a kept folder are removed, so the company starts empty and
    // sqlite3 makes a new vehicle table instead of adding to an old one.
    for (const QString& f : {QStringLiteral("Krb2015.mdb"), QStringLiteral("bare.db")})
        QFile::remove(folder + u'/' + f);
    // The vehicles' taxes come from the rate files of the program folder.
    for (const QString& f : {QStringLiteral("PROV2015.ini"), QStringLiteral("PROV2016.ini")}) {
        QFile::remove(folder + u'/' + f);
        // QFile::copy does not overwrite an existing file, which is why each rate file is removed
        // first.
        if (!QFile::copy(QCoreApplication::applicationDirPath() + u'/' + f, folder + u'/' + f)) {
            std::fprintf(stderr, "%s is not beside the program.\n", qPrintable(f));
            return 1;
        }
    }

    const QString employeeFile = folder + QStringLiteral("/employees.csv");
    const QString vehicleFile = folder + QStringLiteral("/vehicles.csv");
    // The vehicle file is not built when the employee file cannot be written.
    if (!WriteFile(employeeFile, EmployeeFile()) || !WriteFile(vehicleFile, VehicleFile())) {
        std::fprintf(stderr, "The import files cannot be written in %s.\n", qPrintable(folder));
        return 1;
    }
    std::printf("files: %lld employee bytes, %lld vehicle bytes\n", QFile(employeeFile).size(),
                QFile(vehicleFile).size());

    ProgramState state;
    Core().ProgramFolder = folder;
    OpenDatabase();
    state.Db.execute(QStringLiteral("INSERT INTO Company (Name1, Prov, PayPeriods, Language) "
                                    "VALUES ('Big Fleet Inc.', 'ON', 26, 'E')"));
    // The new company's number goes to both imports, and to nothing else in the file run.
    const int company = int(state.Db.lastInsertId());
    OpenDatabase(); // the new company becomes the current one, as at start-up

    Timing employees, vehicles;
    ImportOutcome employeeOutcome, vehicleOutcome;
    // The vehicles are imported only after the employees succeed, since their FILENUMBER values
    // refer to those employees.
    if (!Import(employeeFile, false, QStringLiteral("FILENUMBER"), company, &employees,
                &employeeOutcome) ||
        !Import(vehicleFile, true, QStringLiteral("SERIALNUMBER"), company, &vehicles,
                &vehicleOutcome)) {
        std::fprintf(stderr, "The import failed.\n");
        return 1;
    }
    state.closeDatabase();

    // The bare time includes starting the sqlite3 process, which then creates a table named
    // vehicle from the file's header line.
    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {folder + QStringLiteral("/bare.db"),
                  QStringLiteral(".import --csv ") + vehicleFile + QStringLiteral(" vehicle")});
    // The wait is limited to ten minutes; a timeout, a failed start or a non-zero exit ends the
    // benchmark.
    if (!sqlite.waitForFinished(600000) || sqlite.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", sqlite.readAllStandardError().constData());
        return 1;
    }
    const double bareSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("employees: %lld imported, %lld added; vehicles: %lld imported, %lld added\n",
                employeeOutcome.imported, employeeOutcome.added, vehicleOutcome.imported,
                vehicleOutcome.added);
    std::printf("employee file, check:              %.3f s\n", employees.check);
    std::printf("employee file, import:             %.3f s\n", employees.import);
    std::printf("employee file, check + import:     %.3f s\n", employees.total());
    std::printf("vehicle file, check:               %.3f s\n", vehicles.check);
    std::printf("vehicle file, import (days, taxes): %.3f s\n", vehicles.import);
    std::printf("vehicle file, check + import:      %.3f s\n", vehicles.total());
    std::printf("bare .import (sqlite3 tool):       %.3f s\n", bareSeconds);
    // For example, 6.0 s against a bare 0.5 s prints 12.0 x.
    std::printf("vehicle import / bare .import:     %.1f x\n", vehicles.total() / bareSeconds);

    // The same imports into an empty PostgreSQL database, when KR_BENCH_PG names one.
    const QString server = qEnvironmentVariable("KR_BENCH_PG");
    // The same two files go into a new company on the server, and each total is divided by the
    // file run's, so 1.50 x means half as long again.
    if (!server.isEmpty()) {
        if (!OpenEmptyServer(state, server)) return 1;
        state.Db.execute(QStringLiteral("INSERT INTO Company (Name1, Prov, PayPeriods, Language) "
                                        "VALUES ('Big Fleet Inc.', 'ON', 26, 'E')"));
        const int onServer = int(state.Db.lastInsertId());
        // As in the file run, the database is opened again after the company is added.
        OpenDatabase();
        Timing e, v;
        ImportOutcome eo, vo;
        if (!Import(employeeFile, false, QStringLiteral("FILENUMBER"), onServer, &e, &eo) ||
            !Import(vehicleFile, true, QStringLiteral("SERIALNUMBER"), onServer, &v, &vo)) {
            std::fprintf(stderr, "The import on the server failed.\n");
            return 1;
        }
        state.closeDatabase();
        std::printf("server employee file, check + import: %.3f s (%.2f x the file's)\n", e.total(),
                    e.total() / employees.total());
        std::printf("server vehicle file, check + import:  %.3f s (%.2f x the file's)\n", v.total(),
                    v.total() / vehicles.total());
        std::printf("  (server check %.3f s and import %.3f s of the employee file; check %.3f "
                    "s and import %.3f s of the vehicle file)\n",
                    e.check, e.import, v.check, v.import);
    }
    // PeakKb is in kilobytes and covers the whole process, including the server run when there was
    // one.
    std::printf("peak memory:                       %.1f MB\n", PeakKb() / 1024.0);
    return 0;
}
