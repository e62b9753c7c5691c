/*
 * Runs the program's commands from the command line, with no windows. A single table of command
 * specifications drives the help text, the option parsing and the dispatch to one handler per
 * command. RunCommand takes these steps in order: it finds the command whose words begin the
 * arguments and parses that command's options with QCommandLineParser. It then checks required
 * options and stray words, starts terminal progress, and opens the year's database when the
 * command asks for it. Finally it stores any --figure values and calls the handler. Handlers read
 * options through Args, report wrong input with Err, and work on the shared program state from
 * State() and Core(). The exit status is 0 on success and 1 on a wrong option or a failure; export
 * and print return 2 when a requested report is not available.
 */
#include "command_line.h"

#include "company_records.h"
#include "conversions.h"
#include "copy_to_planning.h"
#include "core_state.h"
#include "database_copy.h"
#include "failure.h"
#include "import_apply.h"
#include "import_check.h"
#include "km_rates.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "progress.h"
#include "prompts.h"
#include "provinces.h"
#include "record_lookup.h"
#include "repair.h"
#include "report_run.h"
#include "roll_forward.h"
#include "startup.h"
#include "user_figures.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include <cstdio>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// The progress line on a terminal, when there is one (ShowProgressOnTerminal).
std::shared_ptr<ConsoleProgress> g_progressLine;

// Called before every line of output, so that a message starts on a fresh line rather than after a
// half-drawn progress line. g_progressLine is only set when standard error is a terminal, so
// elsewhere this does nothing.
void EndProgressLine() {
    if (g_progressLine) g_progressLine->endLine();
}

// Messages go to standard error in the local 8-bit encoding and are flushed at once, so they keep
// their order with standard output when both reach the same terminal or file.
void Err(const QString& text) {
    EndProgressLine();
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
// Results of a command go to standard output, one line per call, with the same ending of the
// progress line and flushing as Err.
void Out(const QString& text) {
    EndProgressLine();
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// On a terminal, a long operation shows its progress on standard error, on a line
// that every message ends first. Elsewhere (a script, a test reading the output)
// nothing is added to what a command writes.
class TerminalPrompts : public ConsolePrompts {
public:
    // Ends the progress line and then leaves the message itself, and the answer returned, to the
    // console prompts.
    int message(const MessageRequest& request) override {
        EndProgressLine();
        return ConsolePrompts::message(request);
    }
};

// Called once by RunCommand after the arguments are parsed and before the database is opened. The
// progress line becomes the core's status output, and the prompts are swapped for ones that end
// that line first.
void ShowProgressOnTerminal() {
    // When standard error is redirected or piped, no progress object is made, so every
    // EndProgressLine call stays a no-op.
    if (!isatty(fileno(stderr))) return;
    g_progressLine = std::make_shared<ConsoleProgress>(stderr);
    Core().setStatus(g_progressLine);
    Core().setPrompts(std::make_shared<TerminalPrompts>());
}

// What one command was given: its options (by long name) and the words after the
// command's own words (the import's FILE).
struct Args {
    // Points at the parser owned by RunCommand, so an Args is only usable while RunCommand is
    // running the command.
    const QCommandLineParser* parser = nullptr;
    // Positional arguments with the command's own words removed; for "import --company 3
    // staff.csv" this is just "staff.csv".
    QStringList words;

    // The name is the option's long name as registered from the command's OptionSpec list; an
    // option the command does not list is never set.
    bool has(const QString& name) const { return parser->isSet(name); }
    // The default is returned only when the option is absent. An option given with an empty value
    // returns the empty string, not def.
    QString value(const QString& name, const QString& def = {}) const {
        return parser->isSet(name) ? parser->value(name) : def;
    }
};

// The title the settings are kept under, and the language.
void PrepareSettings() {
    // The title carries the running year, so the settings of one year are kept apart from
    // another's. With a year text of 2016, the settings file is Krb16W.ini in the program folder.
    Core().AppTitle =
        QLatin1String(kBuiltInTitle) + QStringLiteral(" (") + CurrentYearText() + QLatin1Char(')');
    Core().IniPath = Core().programFile(QStringLiteral("Krb") + CurrentYearText().right(2) +
                                        QStringLiteral("W.ini"));
    // Any Language value other than F, in either case, leaves French false; this includes an
    // absent one.
    const QString language = GetSetting(QStringLiteral("Settings"), QStringLiteral("Language"));
    Core().French = language.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
}

// Settings, constants and table names, without opening the database.
bool PrepareForCommand() {
    // The settings come first, then the province setup and the constants. A std::exception from
    // LoadConstants becomes a message and a false return, so the caller can end with status 1
    // instead of throwing.
    PrepareSettings();
    ProgramState& s = State();
    ProvSetup();
    try {
        LoadConstants();
    } catch (const std::exception& e) {
        Err(QString::fromUtf8(e.what()));
        return false;
    }
    // The table names are kept in the program state for the code that runs after this.
    s.TableNames = TableNames();
    return true;
}

// Opens this year's file. A folder holding only last year's file has it brought
// forward first, as the windows do at start-up; the command cannot ask whether
// last year's planning-year figures become this year's, so --planning says it.
bool OpenForCommand(const Args& a) {
    // Used by RunCommand for every command whose spec has opensDatabase set. Success is judged
    // afterwards by whether State().Db is open.
    if (!PrepareForCommand()) return false;
    ProgramState& s = State();
    bool onlyLastYear = false;
    // With a server address, the server's list of years decides the case. Otherwise, the presence
    // of the two files in the program folder decides it.
    if (!Core().ServerAddress.isEmpty()) {
        try {
            // Only last year is present when the server holds the previous year's data but not the
            // current year's. A Failure while parsing the address or listing the years ends the
            // command with its description.
            const QVector<int> years =
                Database::ServerYears(ServerTarget::Parse(Core().ServerAddress));
            onlyLastYear = !years.contains(CurrentYear()) && years.contains(PreviousYear());
        } catch (const Failure& f) {
            Err(f.description());
            return false;
        }
    } else {
        // In the same way, the folder case needs this year's file to be missing while last year's
        // file exists.
        onlyLastYear = !QFileInfo::exists(Core().programFile(DatabaseFileName())) &&
                       QFileInfo::exists(Core().programFile(PreviousYearFileName()));
    }
    // Without an explicit --planning yes or no (any case), nothing is opened, because the command
    // cannot ask the question itself.
    if (onlyLastYear) {
        const QString planning = a.value(QStringLiteral("planning")).toLower();
        if (planning != QLatin1String("yes") && planning != QLatin1String("no")) {
            Err(QStringLiteral("There is no %1 in the folder yet, only last year's %2. Bring it "
                               "forward first: add --planning yes to make last year's "
                               "planning-year figures this year's, or --planning no to start "
                               "this year's figures from zero.")
                    .arg(DatabaseFileName(), PreviousYearFileName()));
            return false;
        }
        // Both the file and the server roll-forward hooks are set with the same choice, captured
        // by value. Whichever kind of database is opened finds its hook ready.
        const bool keep = planning == QLatin1String("yes");
        s.rollForward = [keep](const QString& path) { return RollForwardFile(path, keep); };
        s.rollForwardServer = [keep](Database& db) {
            RollForwardDatabase(db, keep);
            return true;
        };
    }
    // OpenDatabaseOrEnd gives back nothing, so the open state of the database afterwards is the
    // only measure of success.
    OpenDatabaseOrEnd();
    return State().Db.isOpen();
}

// Companies named by number, by name (without regard to case) or "all".
QVector<int> FindCompanies(const QString& which, QString* error) {
    // "all" in any case returns every company number and never sets *error. A caller that gets an
    // empty list with an empty error therefore knows the file simply holds no companies.
    ProgramState& s = State();
    QVector<int> out;
    if (which.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return AllCompanyNumbers(s.Db);
    // A text that reads as an integer is looked up by number; anything else is looked up by name.
    // For example, "12" looks for company 12, while "Acme 12" looks for that name.
    bool isNumber = false;
    const int number = which.toInt(&isNumber);
    out = isNumber ? CompanyNumbered(s.Db, number) : CompaniesNamed(s.Db, which);
    // Several companies may share a name, so a name can return more than one number. ImportCommand
    // refuses that case, while export and print run them all.
    if (out.isEmpty()) *error = QStringLiteral("No company '%1'.").arg(which);
    return out;
}

// Every option is checked before anything is written, so a wrong value never leaves a partly made
// company. The new company's number is printed on success.
int CompanyAdd(const Args& a) {
    const QString name = a.value(QStringLiteral("name"));
    if (name.isEmpty()) {
        Err(QStringLiteral("company add needs --name."));
        return 1;
    }
    // The province is optional: an empty value is stored as it is, and only a value that is given
    // must be one of ProvinceCodes after upper-casing.
    const QString prov = a.value(QStringLiteral("prov")).toUpper();
    if (!prov.isEmpty() && !ProvinceCodes().contains(prov)) {
        Err(QStringLiteral("'%1' is not a province code.").arg(prov));
        return 1;
    }
    // The language defaults to E, and "f" is accepted as F.
    const QString language = a.value(QStringLiteral("language"), QStringLiteral("E")).toUpper();
    if (language != QLatin1String("E") && language != QLatin1String("F")) {
        Err(QStringLiteral("--language takes E or F."));
        return 1;
    }
    // A whole number is read with default "0" and allowed from 0 to 99. "120" reads but is
    // refused, and "abc" is refused with *out left at 0. Only the failing option is named in the
    // message.
    auto whole = [&](const char* key, int* out) {
        const QString v = a.value(QLatin1String(key), QStringLiteral("0"));
        bool ok = false;
        *out = v.toInt(&ok);
        if (!ok || *out < 0 || *out > 99)
            Err(QStringLiteral("--%1 takes a whole number from 0 to 99.").arg(QLatin1String(key)));
        return ok && *out >= 0 && *out <= 99;
    };
    // An amount goes through Currency::parseDecimal, whose empty result means refusal; *out is
    // only written when it read, so the Currency stays as constructed otherwise.
    auto amount = [&](const char* key, Currency* out) {
        const QString v = a.value(QLatin1String(key), QStringLiteral("0"));
        const auto c = Currency::parseDecimal(v);
        if (!c)
            Err(QStringLiteral("--%1 takes an amount such as 31250.50.").arg(QLatin1String(key)));
        if (c) *out = *c;
        return c.has_value();
    };
    int periods = 0, toDateCur = 0, toDatePlan = 0;
    Currency aveCur, avePlan;
    // Because of short-circuit evaluation, the checks stop at the first bad option, so one run
    // reports at most one of these mistakes.
    if (!whole("pay-periods", &periods) || !whole("pay-periods-to-date-cur", &toDateCur) ||
        !whole("pay-periods-to-date-plan", &toDatePlan) || !amount("ave-cost-cur", &aveCur) ||
        !amount("ave-cost-plan", &avePlan))
        return 1;
    ProgramState& s = State();
    try {
        // The row is filled by column name; flags are stored as true only when the option was
        // present.
        Row values;
        values.set(QStringLiteral("Name1"), name);
        values.set(QStringLiteral("Name2"), a.value(QStringLiteral("name2")));
        values.set(QStringLiteral("FileNumber"), a.value(QStringLiteral("file-number")));
        values.set(QStringLiteral("Prov"), prov);
        values.set(QStringLiteral("PayPeriods"), periods);
        values.set(QStringLiteral("PayPeriodsToDateCur"), toDateCur);
        values.set(QStringLiteral("PayPeriodsToDatePlan"), toDatePlan);
        values.set(QStringLiteral("Dealership"), a.has(QStringLiteral("dealership")));
        values.set(QStringLiteral("LargeBusiness"), a.has(QStringLiteral("large-business")));
        values.set(QStringLiteral("AveCostCurr"), QVariant::fromValue(aveCur));
        values.set(QStringLiteral("AveCostPlan"), QVariant::fromValue(avePlan));
        values.set(QStringLiteral("Language"), language);
        // A failing insert throws, and the catch below turns the exception's text into a message
        // and status 1.
        const qint64 number = InsertCompany(s.Db, values);
        Out(QStringLiteral("Company %1 added: %2").arg(number).arg(name));
        return 0;
    } catch (const std::exception& e) {
        Err(QString::fromUtf8(e.what()));
        return 1;
    }
}

// Prints one tab-separated line per company with its number, name, province and employee count,
// and always ends with 0, even when there are no companies.
int CompanyList(const Args&) {
    for (const CompanySummary& c : CompanySummaries(State().Db))
        Out(QStringLiteral("%1\t%2\t%3\t%4 employees")
                .arg(c.number)
                .arg(c.name, c.prov)
                .arg(c.employees));
    return 0;
}

// Built once on first use. It maps the lower-case report names accepted on the command line to
// RunOptions report indexes. Export accepts all seven names; print accepts all but employees and
// vehicles.
const QHash<QString, int>& ReportNames() {
    static const QHash<QString, int> names = {{QStringLiteral("summary"), RunOptions::Summary},
                                              {QStringLiteral("list"), RunOptions::List},
                                              {QStringLiteral("payperiod"), RunOptions::PayPeriod},
                                              {QStringLiteral("gst"), RunOptions::Gst},
                                              {QStringLiteral("qst"), RunOptions::Qst},
                                              {QStringLiteral("employees"), RunOptions::Employees},
                                              {QStringLiteral("vehicles"), RunOptions::Vehicles}};
    return names;
}

// Whether a company report is part of the program, for printing or exporting.
bool Available(int report, bool exporting) {
    // GST and QST share one tax procedure, so both are available or neither is. Every other report
    // is looked up by its index in the print or export procedure arrays.
    const ReportProcedures& p = Procedures();
    if (report == RunOptions::Gst || report == RunOptions::Qst)
        return bool(exporting ? p.exportTax : p.printTax);
    return bool(exporting ? p.exportTo[report] : p.print[report]);
}

// The options shared by export and print; false (after a message) when one is wrong.
bool CommonOptions(const Args& a, RunOptions* o) {
    // --year must equal exactly the current or the planning year text. Exactly one of currentYear
    // and planningYear ends up true, and any other value is refused with both years named.
    const QString year = a.value(QStringLiteral("year"));
    if (year == CurrentYearText()) {
        o->currentYear = true, o->planningYear = false;
    } else if (year == PlanningYearText()) {
        o->currentYear = false, o->planningYear = true;
    } else {
        Err(WithYears(QStringLiteral("--year takes {current} or {planning}.")));
        return false;
    }
    // These are report choices shared by every company in the run: --combined is a flag, and
    // --sort defaults to name.
    o->choices.combined = a.has(QStringLiteral("combined"));
    const QString sort = a.value(QStringLiteral("sort"), QStringLiteral("name"));
    static const QHash<QString, ReportChoices::Sort> sorts = {
        {QStringLiteral("name"), ReportChoices::Sort::Name},
        {QStringLiteral("file"), ReportChoices::Sort::FileNumber},
        {QStringLiteral("prov"), ReportChoices::Sort::ProvinceName},
        {QStringLiteral("dept"), ReportChoices::Sort::DepartmentName},
        {QStringLiteral("cost"), ReportChoices::Sort::Cost}};
    if (!sorts.contains(sort)) {
        Err(QStringLiteral("--sort takes name, file, prov, dept or cost."));
        return false;
    }
    o->choices.sort = sorts.value(sort);
    // A province filter applies only when --prov is given. It is upper-cased and must be a known
    // code, so "qc" selects QC.
    if (a.has(QStringLiteral("prov"))) {
        o->choices.provinceSelected = true;
        o->choices.province = a.value(QStringLiteral("prov")).toUpper();
        if (!ProvinceCodes().contains(o->choices.province)) {
            Err(QStringLiteral("'%1' is not a province code.").arg(o->choices.province));
            return false;
        }
    }
    // The department is taken as typed, with no check against the file.
    if (a.has(QStringLiteral("dept"))) {
        o->choices.departmentEntered = true;
        o->choices.department = a.value(QStringLiteral("dept"));
    }
    return true;
}

// Runs the reports for each company; exit status 0 when every run went through.
int RunForCompanies(const QVector<int>& companies, RunOptions& o, PrintTarget* target,
                    const QString& employeeName) {
    // Each company in turn becomes the current company record and gets its employee recordset
    // opened. The current employee is used unless a name is given, in which case that employee
    // must be found.
    ProgramState& s = State();
    int status = 0;
    for (int company : companies) {
        FindCompany(*s.rsCompany, company);
        OpenEmployeeRecordset();
        int employee = s.currentEmployeeNumber();
        if (!employeeName.isEmpty()) {
            // A missing employee in any company ends the whole run with 1, including companies
            // that would come after it.
            if (!FindEmployeeByName(*s.rsEmployee, employeeName)) {
                Err(QStringLiteral("No employee '%1' in %2.")
                        .arg(employeeName, CStrX(s.rsCompany->value(QStringLiteral("Name1")))));
                return 1;
            }
            employee = s.currentEmployeeNumber();
        }
        // Each run gets a fresh context with the shared print target (null for export), the export
        // path and the company's row.
        ReportContext ctx;
        ctx.target = target;
        ctx.exportPath = o.exportPath;
        ctx.company = s.rsCompany->row();
        const RunResult r = RunReports(s.Db, ctx, o, company, employee);
        // An unavailable report stops at once with 2, the same status the option checks give.
        if (r == RunResult::NotAvailable) return 2;
        // When several companies are run, one with nothing selected (for instance no employee in
        // the chosen province) is skipped. For a single company it counts as a failure, through
        // the line below.
        if (r == RunResult::NothingSelected && companies.size() > 1) continue;
        // Any other result that is not Done sets status 1 but lets the remaining companies run.
        if (r != RunResult::Done) status = 1;
    }
    return status;
}

// Export always makes company summary reports in export mode. The reports named in --reports are
// switched on in o.reports by index before any company is run.
int Export(const Args& a) {
    RunOptions o;
    o.kind = ReportKind::CompanySummaries;
    o.exportMode = true;
    if (!CommonOptions(a, &o)) return 1;
    // Names are split on commas with empty parts dropped, then trimmed and lower-cased. "
    // Summary,,gst " therefore gives summary and gst, while an empty list is refused.
    const QStringList reports =
        a.value(QStringLiteral("reports")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (reports.isEmpty()) {
        Err(QStringLiteral("export needs --reports."));
        return 1;
    }
    for (const QString& r : reports) {
        const QString name = r.trimmed().toLower();
        if (!ReportNames().contains(name)) {
            Err(QStringLiteral("'%1' is not a report that exports.").arg(r));
            return 1;
        }
        const int report = ReportNames().value(name);
        // The first unavailable report ends the command with 2 before any company is looked up.
        if (!Available(report, true)) {
            Err(QStringLiteral("The %1 report is not available yet.").arg(name));
            return 2;
        }
        o.reports[report] = true;
    }
    // --out is required by the spec, but an empty value still passes the parser, so it is checked
    // here.
    o.exportPath = a.value(QStringLiteral("out"));
    if (o.exportPath.isEmpty()) {
        Err(QStringLiteral("export needs --out FILE."));
        return 1;
    }
    QString error;
    // An empty list with no error text means "all" found no companies at all, which gets its own
    // message.
    const QVector<int> companies = FindCompanies(a.value(QStringLiteral("company")), &error);
    if (companies.isEmpty()) {
        Err(error.isEmpty() ? QStringLiteral("There are no companies on file.") : error);
        return 1;
    }
    // Every company's lines go to one work file, which takes the file's name only
    // when all of them are written.
    try {
        // With --append the existing file is added to rather than replaced. The report runs write
        // to the work path, not to --out itself.
        ExportFile file(o.exportPath, a.has(QStringLiteral("append")));
        o.exportPath = file.workPath();
        const int status = RunForCompanies(companies, o, nullptr, {});
        // A failing run returns here, before Commit, so the file named by --out is only given its
        // new content after every company succeeded.
        if (status != 0) return status;
        file.Commit();
        return 0;
    } catch (const std::exception& e) {
        Err(QString::fromUtf8(e.what()));
        return 1;
    }
}

// The report is either one of the employee forms (detail, dataentry, mileage), each checked
// against its own procedure, or a company summary report. Both cases return 2 when the procedure
// is absent.
int Print(const Args& a) {
    RunOptions o;
    if (!CommonOptions(a, &o)) return 1;
    const QString report = a.value(QStringLiteral("report")).toLower();
    static const QHash<QString, ReportKind> kinds = {
        {QStringLiteral("detail"), ReportKind::DetailedComputation},
        {QStringLiteral("dataentry"), ReportKind::DataEntryForm},
        {QStringLiteral("mileage"), ReportKind::MileageLog}};
    if (kinds.contains(report)) {
        o.kind = kinds.value(report);
        const ReportProcedures& p = Procedures();
        if ((o.kind == ReportKind::DetailedComputation && !p.detail) ||
            (o.kind == ReportKind::DataEntryForm && !p.dataEntry) ||
            (o.kind == ReportKind::MileageLog && !p.mileage)) {
            Err(QStringLiteral("The %1 report is not available yet.").arg(report));
            return 2;
        }
    } else if (ReportNames().contains(report) && report != QLatin1String("employees") &&
               report != QLatin1String("vehicles")) {
        // Summary-type reports are switched on by their index, just as export does. Employees and
        // vehicles are refused above because they only export.
        o.kind = ReportKind::CompanySummaries;
        const int r = ReportNames().value(report);
        if (!Available(r, false)) {
            Err(QStringLiteral("The %1 report is not available yet.").arg(report));
            return 2;
        }
        o.reports[r] = true;
    } else {
        Err(QStringLiteral(
            "--report takes summary, list, payperiod, gst, qst, detail, dataentry or mileage."));
        return 1;
    }
    // --quebec defaults to federal. The values are matched exactly, so "Both" is refused.
    const QString quebec = a.value(QStringLiteral("quebec"), QStringLiteral("federal"));
    if (quebec == QLatin1String("both"))
        o.quebec = RunOptions::Quebec::Both;
    else if (quebec == QLatin1String("quebec"))
        o.quebec = RunOptions::Quebec::QuebecOnly;
    else if (quebec == QLatin1String("federal"))
        o.quebec = RunOptions::Quebec::FederalOnly;
    else {
        Err(QStringLiteral("--quebec takes both, federal or quebec."));
        return 1;
    }
    // When IsEmployeeForm holds for the chosen kind, the --quebec choice is overridden with
    // federal.
    if (IsEmployeeForm(o.kind)) o.quebec = RunOptions::Quebec::FederalOnly;
    // Each kind reads its own flag: election-forms for the detailed computation, and blank-form
    // for the others.
    o.blankForm = a.has(o.kind == ReportKind::DetailedComputation ? QStringLiteral("election-forms")
                                                                  : QStringLiteral("blank-form"));
    const QString employee = a.value(QStringLiteral("employee"));
    // Limiting the run to one employee applies only to the employee forms. The name is still
    // passed to RunForCompanies, which looks that employee up in each company.
    o.choices.currentEmployeeOnly = o.kind != ReportKind::CompanySummaries && !employee.isEmpty();

    const QString pdf = a.value(QStringLiteral("pdf")),
                  printer = a.value(QStringLiteral("printer"));
    // Exactly one destination is needed: the test is true when both are empty or both are given,
    // and either case is refused.
    if (pdf.isEmpty() == printer.isEmpty()) {
        Err(QStringLiteral("print needs either --pdf FILE or --printer NAME."));
        return 1;
    }
    QString error;
    const QVector<int> companies = FindCompanies(a.value(QStringLiteral("company")), &error);
    if (companies.isEmpty()) {
        Err(error.isEmpty() ? QStringLiteral("There are no companies on file.") : error);
        return 1;
    }
    // The target is checked before any company runs, so a printer or PDF that cannot be opened
    // ends the command with 1 and nothing drawn.
    PrinterTarget target(printer, pdf);
    if (!target.Completed()) {
        Err(target.FailureText());
        return 1;
    }
    // One document for every company; it is finished, and a PDF put in place, at the end.
    o.keepDocumentOpen = true;
    const int status = RunForCompanies(companies, o, &target, employee);
    // EndDoc is called even after a failed run, and a failure there is reported first. A report's
    // own status is only returned after the document is closed.
    target.EndDoc();
    if (!target.Completed()) {
        Err(target.FailureText());
        return 1;
    }
    if (status != 0) return status;
    // Runs that all went through but drew no page, for example when every company was skipped,
    // still end with 1.
    if (target.pagesPrinted() == 0) {
        Err(QStringLiteral("Nothing was printed."));
        return 1;
    }
    // The confirmation goes through the prompts, which on a terminal end the progress line first.
    MsgBox(Tr(QStringLiteral("Report(s) sent to printer."),
              QStringLiteral("Le rapport a été envoyé à l'imprimeur.")));
    return 0;
}

// Last year's file becomes this year's. The conversion works on a copy beside the
// target, so the target is only ever replaced whole, and the file it replaces is kept.
// Replaces target with source brought forward (keep: last year's planning figures
// become this year's); false after saying why it was not.
bool BroughtForward(const QString& source, const QString& target, bool keep, QString* backup) {
    try {
        // On a server, the year's tables there take the file's records.
        const bool onServer = !Core().ServerAddress.isEmpty();
        // The replacement is delegated to a function that takes a roll-forward callback. For a
        // file this is RollForwardFile with the keep choice; on a server it is
        // RollForwardDatabase, which is reported as always succeeding.
        const ReplaceOutcome outcome =
            onServer
                ? ReplaceServerYearWithBroughtForward(
                      source,
                      [keep](Database& db) {
                          RollForwardDatabase(db, keep);
                          return true;
                      },
                      backup)
                : ReplaceWithBroughtForward(
                      source, target,
                      [keep](const QString& path) { return RollForwardFile(path, keep); }, backup);
        // Only InUse gets a message here, naming the schema krb<year> on a server or the year's
        // file otherwise. NotBroughtForward returns false without a message of its own.
        switch (outcome) {
        case ReplaceOutcome::InUse:
            Err(QStringLiteral("%1 is open in another program. Close it there and try again.")
                    .arg(onServer ? QStringLiteral("krb%1").arg(CurrentYear())
                                  : DatabaseFileName()));
            return false;
        case ReplaceOutcome::NotBroughtForward:
            return false;
        case ReplaceOutcome::Done:
            return true;
        }
    } catch (const std::exception& e) {
        Err(QString::fromUtf8(e.what()));
    }
    // This is reached after an exception has been reported, or when the outcome is none of the
    // three values handled above.
    return false;
}

// Copies one year's data between a file and a server, in whichever direction --from and --to give.
// It prints a line per table with its record count and the first 16 characters of its checksum.
int CopyDatabaseCommand(const Args& a) {
    const QString from = a.value(QStringLiteral("from"));
    const QString to = a.value(QStringLiteral("to"));
    int year = CurrentYear();
    static const QRegularExpression fileYear(QStringLiteral(R"(Krb(\d{4})\.mdb$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The year is taken from a KrbYYYY.mdb name on either side, but server addresses are skipped.
    // "to" is read before "from", so the source's year wins when both match. For --from
    // Krb2015.mdb with a server as --to, the year is 2015.
    for (const QString& side : {to, from})
        if (const QRegularExpressionMatch m = fileYear.match(side);
            m.hasMatch() && !IsServerAddress(side))
            year = m.captured(1).toInt();
    // An explicit --year overrides the names, and it must read as an integer from kFirstYear to
    // kLastYear.
    if (a.has(QStringLiteral("year"))) {
        bool read = false;
        year = a.value(QStringLiteral("year")).toInt(&read);
        if (!read || year < kFirstYear || year > kLastYear) {
            Err(QStringLiteral("--year takes a year from %1 to %2.")
                    .arg(kFirstYear)
                    .arg(kLastYear));
            return 1;
        }
    }
    // The year's own structure (its fields, its tables) on both sides.
    SetCurrentYear(year);
    // The year is set before PrepareForCommand, because the settings file name and the constants
    // follow the current year. Both sides then have the structure of the year being copied.
    if (!PrepareForCommand()) return 1;
    const CopyOutcome out = CopyDatabase(from, to, year, a.has(QStringLiteral("replace")));
    if (!out.done) {
        Err(out.message);
        return 1;
    }
    // Each table line reports the agreement that CopyDatabase found between the two sides.
    for (const CopyTableCheck& t : out.tables)
        Out(QStringLiteral("%1\t%2 records\tchecksum %3, the same on both sides")
                .arg(t.table)
                .arg(t.records)
                .arg(t.checksum.left(16)));
    // The path of the replaced target, when one was kept, is printed with the platform's
    // separators.
    if (!out.backup.isEmpty())
        Out(QStringLiteral("The file replaced was kept as %1.")
                .arg(QDir::toNativeSeparators(out.backup)));
    return 0;
}

int RollForwardCommand(const Args& a) {
    // --planning is required and matched without regard to case, so YES and No are accepted.
    const QString planning = a.value(QStringLiteral("planning")).toLower();
    if (planning != QLatin1String("yes") && planning != QLatin1String("no")) {
        Err(QStringLiteral("--planning takes yes or no."));
        return 1;
    }
    const QString from = a.value(QStringLiteral("from"));
    // The source is last year's file name inside the folder given by --from. A missing folder or
    // file is refused before any settings are read.
    const QString source = QDir(from).filePath(PreviousYearFileName());
    if (!QFileInfo(source).isFile()) {
        Err(WithYears(QStringLiteral(
            "The selected folder does not contain a {previous} Korimbo Ruva database file.")));
        return 1;
    }
    // This command has opensDatabase false, so the file is never opened shared before it is
    // replaced.
    if (!PrepareForCommand()) return 1;
    const QString target = Core().programFile(DatabaseFileName());
    QString backup;
    if (!BroughtForward(source, target, planning == QLatin1String("yes"), &backup)) return 1;
    // Only the backup's file name is printed, without its folder; nothing is printed when no file
    // was replaced.
    if (!backup.isEmpty()) Out(QFileInfo(backup).fileName());
    return 0;
}

// Makes Krb<year>.mdb from the folder's Krb<year - 1>.mdb, by the rules of bringing
// last year's file forward, and works in that year from then on.
int StartYearCommand(const Args& a) {
    bool read = false;
    // Exactly one word is needed: the year, which must be above kFirstYear so that the year before
    // it is still in range. With kFirstYear as 2010, the range runs from 2011.
    const int year = a.words.value(0).toInt(&read);
    if (a.words.size() != 1 || !read || year <= kFirstYear || year > kLastYear) {
        Err(QStringLiteral("start-year takes the year to start, from %1 to %2.")
                .arg(kFirstYear + 1)
                .arg(kLastYear));
        return 1;
    }
    // Unlike rollforward, start-year defaults --planning to yes when the option is absent.
    const QString planning = a.has(QStringLiteral("planning"))
                                 ? a.value(QStringLiteral("planning")).toLower()
                                 : QStringLiteral("yes");
    if (planning != QLatin1String("yes") && planning != QLatin1String("no")) {
        Err(QStringLiteral("--planning takes yes or no."));
        return 1;
    }
    // Setting the year first makes CurrentYear, PreviousYear and the file names refer to the year
    // being started. For start-year 2017, the source is Krb2016.mdb and the target Krb2017.mdb.
    SetCurrentYear(year);
    if (!Core().ServerAddress.isEmpty()) {
        // On a server: the year's tables made from last year's, in one transaction.
        const QString schema = QStringLiteral("krb%1").arg(year);
        // On a server, the previous year must be present and the new year absent. Both are checked
        // before anything is changed, and listing failures end the command with 1.
        try {
            const QVector<int> years =
                Database::ServerYears(ServerTarget::Parse(Core().ServerAddress));
            if (!years.contains(PreviousYear())) {
                Err(QStringLiteral("The server holds no %1 to start %2 from.")
                        .arg(PreviousYearText(), CurrentYearText()));
                return 1;
            }
            if (years.contains(year)) {
                Err(QStringLiteral("%1 has been started already: the server holds %2.")
                        .arg(CurrentYearText(), schema));
                return 1;
            }
        } catch (const Failure& f) {
            Err(f.description());
            return 1;
        }
        // Only the server roll-forward hook is set here. Opening the new year's database is what
        // makes its tables, and the schema name is printed once it is open.
        if (!PrepareForCommand()) return 1;
        const bool keep = planning == QLatin1String("yes");
        State().rollForwardServer = [keep](Database& db) {
            RollForwardDatabase(db, keep);
            return true;
        };
        OpenDatabaseOrEnd();
        if (!State().Db.isOpen()) return 1;
        Out(schema);
        return 0;
    }
    // In a folder, last year's file must exist and this year's must not. An existing file is never
    // replaced by start-year.
    const QString source = Core().programFile(PreviousYearFileName());
    if (!QFileInfo(source).isFile()) {
        Err(QStringLiteral("There is no %1 in the folder to start %2 from.")
                .arg(PreviousYearFileName(), CurrentYearText()));
        return 1;
    }
    if (QFileInfo::exists(Core().programFile(DatabaseFileName()))) {
        Err(QStringLiteral("%1 has been started already: the folder holds %2.")
                .arg(CurrentYearText(), DatabaseFileName()));
        return 1;
    }
    if (!PrepareForCommand()) return 1;
    QString backup;
    // The target was checked to be absent, so no backup name is printed; only the new file's name
    // is.
    if (!BroughtForward(source, Core().programFile(DatabaseFileName()),
                        planning == QLatin1String("yes"), &backup))
        return 1;
    Out(DatabaseFileName());
    return 0;
}

int CopyToPlanningCommand(const Args& a) {
    try {
        // --reimbursements also copies the reimbursements. The count printed is whatever
        // CopyToPlanning returns, and any exception ends with 1.
        const int updated = CopyToPlanning(State().Db, a.has(QStringLiteral("reimbursements")));
        Out(QStringLiteral("Done: %1 vehicles updated.").arg(updated));
        return 0;
    } catch (const std::exception& e) {
        Err(QString::fromUtf8(e.what()));
        return 1;
    }
}

// Employees or vehicles from a comma-separated file into one company.
int ImportCommand(const Args& a) {
    // Options are lower-cased before checking, and they are checked in a fixed order: type, key,
    // action, FILE, company. Only the first mistake is reported.
    const QString type = a.value(QStringLiteral("type")).toLower();
    const QString key = a.value(QStringLiteral("key")).toLower();
    const QString action = a.value(QStringLiteral("action"), QStringLiteral("add")).toLower();
    const QString file = a.words.value(0);
    if (type != QLatin1String("employees") && type != QLatin1String("vehicles")) {
        Err(QStringLiteral("--type takes employees or vehicles."));
        return 1;
    }
    const bool vehicles = type == QLatin1String("vehicles");
    // The allowed keys depend on the type. Employees are matched by file number or name, and
    // vehicles by serial number or description.
    const QStringList keys =
        vehicles ? QStringList{QStringLiteral("serialnumber"), QStringLiteral("description")}
                 : QStringList{QStringLiteral("filenumber"), QStringLiteral("name")};
    if (!keys.contains(key)) {
        Err(QStringLiteral("--key takes %1 for %2.").arg(keys.join(QStringLiteral(" or ")), type));
        return 1;
    }
    if (action != QLatin1String("add") && action != QLatin1String("skip")) {
        Err(QStringLiteral("--action takes add or skip."));
        return 1;
    }
    // Exactly one positional word is accepted as the file. More than one is refused rather than
    // ignored.
    if (file.isEmpty() || a.words.size() > 1) {
        Err(QStringLiteral("import needs one FILE."));
        return 1;
    }
    if (!QFileInfo(file).isFile()) {
        Err(QStringLiteral("The file '%1' does not exist.").arg(QDir::toNativeSeparators(file)));
        return 1;
    }
    // The import goes into a single company, so "all" is refused even though FindCompanies accepts
    // it.
    const QString which = a.value(QStringLiteral("company"));
    if (which.isEmpty() || which.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        Err(QStringLiteral("import needs --company NAME or NUMBER (one company)."));
        return 1;
    }
    QString error;
    const QVector<int> companies = FindCompanies(which, &error);
    if (companies.isEmpty()) {
        Err(error);
        return 1;
    }
    // A name shared by several companies is ambiguous; the number has to be given instead.
    if (companies.size() > 1) {
        Err(QStringLiteral("More than one company is named '%1'; give its number.").arg(which));
        return 1;
    }

    ImportOptions options;
    options.vehicles = vehicles;
    // The key is passed upper-cased, so "filenumber" becomes "FILENUMBER".
    options.keyField = key.toUpper();
    options.addMissing = action == QLatin1String("add");
    options.companyNumber = companies.first();
    ImportData data;
    // The whole file is read and checked into data before anything is written. A refused file
    // returns 1 with the database unchanged.
    if (!CheckImportFile(file, options, &data)) return 1;

    ImportRun run;
    run.companyNumber = options.companyNumber;
    run.vehicles = vehicles;
    run.addMissing = options.addMissing;
    // A calculation runs only when the file's headings offer it and the matching flag was given.
    // --calc-days turns on both the current-year and the planning-year days where offered.
    const ImportCalculations offered = CalculationsOffered(data.headings);
    run.calc.daysCur = offered.daysCur && a.has(QStringLiteral("calc-days"));
    run.calc.daysPlan = offered.daysPlan && a.has(QStringLiteral("calc-days"));
    run.calc.taxes = offered.taxes && a.has(QStringLiteral("calc-taxes"));
    ImportOutcome outcome;
    if (!ImportFile(data, run, &outcome)) return 1;
    Out(QStringLiteral("Procedure complete."));
    Out(QStringLiteral("Records imported: %1").arg(outcome.imported));
    Out(QStringLiteral("Records added: %1").arg(outcome.added));
    // Vehicles whose employee could not be found are listed on standard error, but the command
    // still ends with 0.
    if (outcome.withoutEmployee > 0)
        Err(QStringLiteral("%1 vehicle(s) could not be added or updated because the associated "
                           "employee could not "
                           "be found using the linking field:\n%2")
                .arg(outcome.withoutEmployee)
                .arg(outcome.unmatched.trimmed()));
    return 0;
}

// The database repair's four steps, without windows. Nobody else may have the
// file open meanwhile.
int RepairCommand(const Args&) {
    // The repair works on the file by path, because this command does not open the database first.
    // DbPath is therefore set here from the program folder.
    if (!PrepareForCommand()) return 1;
    ProgramState& s = State();
    s.DbPath = Core().programFile(DatabaseFileName());
    // On a server there is no file to check, so the steps are left to decide.
    if (Core().ServerAddress.isEmpty() && !QFileInfo::exists(s.DbPath)) {
        Err(QStringLiteral("There is no database file '%1'.")
                .arg(QDir::toNativeSeparators(s.DbPath)));
        return 1;
    }
    RepairCallbacks callbacks;
    // Each step's name is printed on standard output as it starts, so a failure can be placed
    // after the last name shown.
    callbacks.stepStarted = [](const QString& step) { Out(step); };
    const RepairOutcome outcome = RunRepairSteps(s.DbPath, callbacks);
    if (!outcome.completed) {
        // An incomplete repair can still have rebuilt the file, and that notice is given before
        // the failure text.
        if (outcome.rebuilt) Err(RebuildNotice(outcome));
        if (!outcome.failure.isEmpty()) Err(outcome.failure);
        return 1;
    }
    Out(RepairDoneText(outcome));
    return 0;
}

// The per-km rates, each under the option of rates set that changes it.
struct KmRateOption {
    // This is the rate in memory, read and written through KmRateOf.
    KmRate which;
    // The option of rates set that changes this rate, and the first column that rates prints.
    const char* option;
    // True for the current year's rates, false for the planning year's. It chooses which year text
    // prints before the name.
    bool currentYear;
    const char* name;
};
// The order of this table is the order in which rates prints its lines, and the order in which
// rates set checks, saves and prints the rates it is given.
const KmRateOption kKmRateOptions[] = {
    {KmRate::Current, "standard-cur", true, "standard per km rate"},
    {KmRate::CurrentSalesperson, "salesperson-cur", true,
     "per km rate for employees involved in selling or leasing automobiles"},
    {KmRate::Planning, "standard-plan", false, "standard per km rate"},
    {KmRate::PlanningSalesperson, "salesperson-plan", false,
     "per km rate for employees involved in selling or leasing automobiles"},
};

// "standard-cur<TAB>0.27<TAB>2015 standard per km rate"
QString KmRateLine(const KmRateOption& o) {
    // The rate text comes from RateText of the value in memory, so after rates set it shows the
    // rate just stored.
    return QStringLiteral("%1\t%2\t%3 %4")
        .arg(QLatin1String(o.option), RateText(KmRateOf(o.which)),
             o.currentYear ? CurrentYearText() : PlanningYearText(), QLatin1String(o.name));
}

int RatesShow(const Args&) {
    // Settings and constants are prepared first, and then all four rates are printed, one line
    // each.
    if (!PrepareForCommand()) return 1;
    for (const KmRateOption& o : kKmRateOptions)
        Out(KmRateLine(o));
    return 0;
}

// The rates given are checked as the window checks a typed rate, all of them
// before any is written.
int RatesSet(const Args& a) {
    // Only the settings are prepared; constants are not loaded for setting rates.
    PrepareSettings();
    QVector<const KmRateOption*> given;
    for (const KmRateOption& o : kKmRateOptions) {
        const QString option = QLatin1String(o.option);
        if (!a.has(option)) continue;
        QString refusal;
        // Each given value is read as the window reads a typed rate. The first refusal ends the
        // command, with the option, the value and the reason, before any rate is saved.
        const std::optional<float> rate = ReadPerKmRate(a.value(option), &refusal);
        if (!rate) {
            Err(QStringLiteral("--%1 '%2': %3.").arg(option, a.value(option), refusal));
            return 1;
        }
        // The rate changes in memory at once, but SaveKmRate only runs once every given rate has
        // passed.
        KmRateOf(o.which) = *rate;
        given << &o;
    }
    // A rates set with no rate option is refused rather than treated as a no-op.
    if (given.isEmpty()) {
        Err(QStringLiteral("rates set needs at least one of --standard-cur, --salesperson-cur, "
                           "--standard-plan or --salesperson-plan."));
        return 1;
    }
    try {
        // Only the rates given are saved, in table order.
        for (const KmRateOption* o : given)
            SaveKmRate(o->which);
    } catch (const std::exception& e) {
        Err(QString::fromUtf8(e.what()));
        return 1;
    }
    // The lines are printed after saving, from the values now held.
    for (const KmRateOption* o : given)
        Out(KmRateLine(*o));
    return 0;
}

// One option of a command: a flag when it takes no value.
struct OptionSpec {
    // The long option name, as written after "--" and as looked up through Args.
    const char* name;
    const char* valueName; // nullptr for a flag
    // The help text, laid out with the run's years put in place of {current} and {previous}.
    const char* description;
    // RunCommand refuses a command whose required option is absent, before anything is opened.
    bool required = false;
};

// Every command, once: its words, what it is for, its options, whether it opens
// the database shared before it runs, and what runs it. The help text, the parsing
// and the dispatch are all read from this table.
struct CommandSpec {
    // One or two words that must begin the arguments, such as "rates set".
    QStringList words;
    const char* summary;
    QVector<OptionSpec> options;
    const char* fileArgument = nullptr; // a word after the options, as the import's FILE
    bool opensDatabase = true;          // false: the command opens (or replaces) the file itself
    // The handler, whose return value becomes the process exit status.
    int (*run)(const Args&) = nullptr;
};

const QVector<CommandSpec>& Commands() {
    // The two year texts are joined by a bar and used as --year's value name. The string is kept
    // static because the specs hold only its char pointer. It is read once, at the first call, so
    // a later change of the current year does not alter it.
    static const QByteArray years =
        CurrentYearText().toLatin1() + '|' + PlanningYearText().toLatin1();
    // Options shared by several commands are defined once and listed in each command that takes
    // them.
    static const OptionSpec sortOption{"sort", "name|file|prov|dept|cost",
                                       "order of the employees (default: name)"};
    static const OptionSpec provOption{"prov", "XX", "only employees of this province"};
    static const OptionSpec deptOption{"dept", "D", "only employees of this department"};
    static const OptionSpec planningOption{
        "planning", "yes|no",
        "when the folder holds only last year's file: bring it forward first, making last "
        "year's planning-year figures this year's (yes) or starting from zero (no)"};
    static const OptionSpec combinedOption{"combined", nullptr,
                                           "an employee's vehicles combined in one figure"};
    static const OptionSpec figureOption{
        "figure", "YEAR:NAME=VALUE",
        "a figure nobody published that the work needs (for example 2016:StandbyNB=14/114), "
        "kept in the year's file for later runs; may be given more than once"};
    // The order of this list is the order of the commands in the help. Because the dispatch keeps
    // the last matching entry, a longer command such as "rates set" must come after its prefix
    // "rates".
    static const QVector<CommandSpec> commands = {
        {{QStringLiteral("company"), QStringLiteral("add")},
         "adds a company and prints its number",
         {{"name", "NAME", "the company's name", true},
          {"name2", "TEXT", "the second line of the name"},
          {"file-number", "TEXT", "the company's file number"},
          {"prov", "XX", "province code (ON, QC, ...)"},
          {"pay-periods", "N", "pay periods in the year (0 to 99)"},
          {"pay-periods-to-date-cur", "N", "pay periods already paid this year"},
          {"pay-periods-to-date-plan", "N", "pay periods already paid in the planning year"},
          {"dealership", nullptr, "the company is a dealership"},
          {"large-business", nullptr, "the company is a large business"},
          {"ave-cost-cur", "AMOUNT", "salespersons' average vehicle cost this year, as 31250.50"},
          {"ave-cost-plan", "AMOUNT", "salespersons' average vehicle cost in the planning year"},
          {"language", "E|F", "the language of the company's reports (default: E)"},
          planningOption},
         nullptr,
         true,
         CompanyAdd},
        {{QStringLiteral("company"), QStringLiteral("list")},
         "lists the companies: number, name, province and employees",
         {planningOption},
         nullptr,
         true,
         CompanyList},
        {{QStringLiteral("export")},
         "writes company reports to a comma-separated file",
         {{"company", "NAME|NUMBER|all", "the company, or all of them", true},
          {"year", years.constData(), "the year of the figures: the current or the planning year",
           true},
          {"reports", "summary[,list,payperiod,gst,qst,employees,vehicles]",
           "the reports, separated by commas", true},
          {"out", "FILE", "the file written", true},
          {"append", nullptr, "add to the end of FILE instead of replacing it"},
          combinedOption,
          sortOption,
          provOption,
          deptOption,
          figureOption,
          planningOption},
         nullptr,
         true,
         Export},
        {{QStringLiteral("print")},
         "prints a report to a PDF file or a printer",
         {{"company", "NAME|NUMBER|all", "the company, or all of them", true},
          {"report", "summary|list|payperiod|gst|qst|detail|dataentry|mileage", "the report", true},
          {"year", years.constData(), "the year of the figures: the current or the planning year",
           true},
          {"pdf", "FILE", "the PDF file written (or --printer)"},
          {"printer", "NAME", "the print queue (or --pdf)"},
          {"employee", "NAME", "only this employee (detail, dataentry and mileage)"},
          combinedOption,
          sortOption,
          provOption,
          deptOption,
          {"quebec", "both|federal|quebec",
           "federal or Quebec figures, or both (default: federal)"},
          {"blank-form", nullptr, "a blank form (dataentry and mileage)"},
          {"election-forms", nullptr, "the election forms with the detail report"},
          figureOption,
          planningOption},
         nullptr,
         true,
         Print},
        {{QStringLiteral("import")},
         "imports employees or vehicles into one company; the whole file is checked first and "
         "a refused file changes nothing",
         {{"company", "NAME|NUMBER", "the company", true},
          {"type", "employees|vehicles", "what the file holds", true},
          {"key", "filenumber|name|serialnumber|description",
           "the field that finds existing records", true},
          {"action", "add|skip", "for records not found: add them or skip them (default: add)"},
          {"calc-days", nullptr, "work out the vehicles' days available"},
          {"calc-taxes", nullptr, "work out the vehicles' GST/HST and PST"},
          figureOption,
          planningOption},
         "FILE",
         true,
         ImportCommand},
        {{QStringLiteral("copy-database")},
         "copies one year's data between a shared folder's file and a PostgreSQL server, either "
         "way, record numbers kept, in one transaction; it ends by comparing each table's "
         "records and checksum on both sides (also the office's backup to a file)",
         {{"from", "FILE|ADDRESS", "the file or server address copied from", true},
          {"to", "FILE|ADDRESS", "the file or server address copied to", true},
          {"year", "YEAR",
           "the year copied (default: the year in the file's name KrbYEAR.mdb, else the "
           "current year)"},
          {"replace", nullptr,
           "replace a target that holds records (a file is kept beside the new one)"}},
         nullptr,
         false,
         CopyDatabaseCommand},
        {{QStringLiteral("repair")},
         "removes records without a number, repairs a damaged file (keeping it beside the rebuilt "
         "one), compacts the file and replaces empty Yes/No and number fields",
         {},
         nullptr,
         false,
         RepairCommand},
        {{QStringLiteral("rollforward")},
         "makes Krb{current}.mdb from DIR/Krb{previous}.mdb; an existing Krb{current}.mdb is kept "
         "as Krb{current}-backup-yyyyMMdd-HHmmss.mdb, whose name is printed (with --database, the "
         "server's year takes the file's records, its own kept in a schema whose name is printed)",
         {{"from", "DIR", "the folder of last year's file", true},
          {"planning", "yes|no", "whether last year's planning figures become this year's", true}},
         nullptr,
         false,
         RollForwardCommand},
        {{QStringLiteral("start-year")},
         "starts the year YEAR: makes KrbYEAR.mdb from the folder's file of the year before, as "
         "bringing last year's file forward does, and prints its name; later commands and the "
         "program work in the newest year the folder holds",
         {{"planning", "yes|no",
           "whether last year's planning figures become this year's (default: yes)"}},
         "YEAR",
         false,
         StartYearCommand},
        {{QStringLiteral("rates")},
         "prints the four per-km rates of the operating cost benefit, each after the option of "
         "rates set that changes it",
         {},
         nullptr,
         false,
         RatesShow},
        {{QStringLiteral("rates"), QStringLiteral("set")},
         "changes per-km rates of the operating cost benefit, as File > Set per km rates does, "
         "and prints those it changed; each RATE is a number from 0 to 0.99, and a rate that is "
         "refused changes nothing",
         {{"standard-cur", "RATE", "the standard rate of the current year"},
          {"salesperson-cur", "RATE",
           "the current year's rate for employees involved in selling or leasing automobiles"},
          {"standard-plan", "RATE", "the standard rate of the planning year"},
          {"salesperson-plan", "RATE",
           "the planning year's rate for employees involved in selling or leasing automobiles"}},
         nullptr,
         false,
         RatesSet},
        {{QStringLiteral("copy-to-planning")},
         "copies the kilometres (and reimbursements) of the vehicles still available at the end of "
         "the current year to the planning year",
         {{"reimbursements", nullptr, "copy the reimbursements too"}, planningOption},
         nullptr,
         true,
         CopyToPlanningCommand},
    };
    return commands;
}

// The command as it is written, in parts that a line break never splits.
QStringList Synopsis(const CommandSpec& c) {
    // The program name, the optional folder and the command's words come first. Then each option
    // follows as one part, bracketed when optional, so "--out FILE" is kept whole while
    // "[--append]" shows a flag.
    QStringList parts{QStringLiteral("korimbo-ruva"), QStringLiteral("[--folder DIR]"),
                      c.words.join(QLatin1Char(' '))};
    for (const OptionSpec& o : c.options) {
        QString part = QStringLiteral("--") + QLatin1String(o.name);
        if (o.valueName) part += QLatin1Char(' ') + QLatin1String(o.valueName);
        parts << (o.required ? part : QLatin1Char('[') + part + QLatin1Char(']'));
    }
    // The word after the options, such as FILE or YEAR, is shown last.
    if (c.fileArgument) parts << QLatin1String(c.fileArgument);
    return parts;
}

// Parts laid out in lines of at most 92 characters: the first line indented by
// indent, the following ones by more.
QString Wrapped(const QStringList& parts, int indent, int more = 0) {
    // Parts are placed greedily and never split. A part is added to the line while the line's
    // indent, length, one space and the part fit within 92 characters. For example, with indent 2
    // and a line of 85 characters, a part of 6 gives 94, so it starts the next line, indented 8
    // when more is 6.
    QStringList lines;
    QString line;
    for (const QString& part : parts) {
        const int at = lines.isEmpty() ? indent : indent + more;
        // The check skips an empty line, so a part longer than the limit still goes on a line of
        // its own rather than being lost.
        if (!line.isEmpty() && at + line.size() + 1 + part.size() > 92) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + part;
    }
    if (!line.isEmpty()) lines << line;
    QString text;
    // The first line is indented by indent and later lines by indent plus more; every line ends
    // with a newline.
    for (int i = 0; i < lines.size(); ++i)
        text += QString(i == 0 ? indent : indent + more, QLatin1Char(' ')) + lines[i] +
                QLatin1Char('\n');
    return text;
}
// A help text with the years of the run put in ({current}, {previous}) before it is
// laid out.
QString Wrapped(const char* text, int indent) {
    // Help text is split on spaces with empty parts dropped, so its own spacing is not kept. Each
    // word wraps with the same indent on every line.
    return Wrapped(WithYears(QString::fromUtf8(text)).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                   indent);
}

// This text is not wrapped, so its line breaks stay as written. Only {current} is filled in by
// WithYears.
const char* kFolderHelp =
    "--folder DIR names the program folder that holds Krb{current}.mdb (default: the program's\n"
    "own folder; once installed, ~/.local/share/korimbo-ruva).\n"
    "--database ADDRESS works on a PostgreSQL server's database instead of the folder's file:\n"
    "postgresql://[user@]host[:port]/dbname[?sslmode=...] or service=NAME (never a password).\n"
    "The per-km rates come from the settings. Nothing is asked: messages go to standard error,\n"
    "and the exit status is 0 on success. --version prints the program's version.\n";

QString ProgramHelp() {
    // The program help lists every command from the table: its synopsis at indent 2, with
    // continuation lines at 6, and its summary at 6.
    QString text =
        QStringLiteral("Usage:\n  korimbo-ruva [--folder DIR | --database ADDRESS]\n      starts "
                       "the program\n");
    for (const CommandSpec& c : Commands())
        text += Wrapped(Synopsis(c), 2, 6) + Wrapped(c.summary, 6);
    return text + QStringLiteral("\nRun korimbo-ruva COMMAND --help for what each option does.\n") +
           QLatin1Char('\n') + WithYears(QLatin1String(kFolderHelp));
}

QString CommandHelp(const CommandSpec& c) {
    // The help for one command shows its synopsis and summary, then each option's name and value
    // name on a line of its own with the description wrapped at 6.
    QString text = QStringLiteral("Usage:\n") + Wrapped(Synopsis(c), 2, 6) + Wrapped(c.summary, 6);
    if (!c.options.isEmpty()) text += QStringLiteral("\nOptions:\n");
    for (const OptionSpec& o : c.options) {
        QString name = QStringLiteral("  --") + QLatin1String(o.name);
        if (o.valueName) name += QLatin1Char(' ') + QLatin1String(o.valueName);
        text += name + QLatin1Char('\n') + Wrapped(o.description, 6);
    }
    return text + QLatin1Char('\n') + WithYears(QLatin1String(kFolderHelp));
}

void Show(const QString& text) {
    // fputs adds no newline, because the help texts built here already end in one.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

// Any argument that does not begin with two dashes makes the arguments a command. A list such as
// "--help" or "--version" alone is not a command.
bool IsCommand(const QStringList& args) {
    for (const QString& a : args)
        if (!a.startsWith(QLatin1String("--"))) return true;
    return false;
}

int RunCommand(const QStringList& args) {
    // An empty list, or one that starts with a dash, holds no command in first place. Only the
    // help forms are accepted there.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        // Only "--help" on its own gives the program help.
        if (args == QStringList{QStringLiteral("--help")}) {
            Show(ProgramHelp());
            return 0;
        }
        // korimbo-ruva --help export: the command's own help.
        if (args.first() == QLatin1String("--help") && args.size() > 1 &&
            !args.at(1).startsWith(QLatin1Char('-')))
            return RunCommand(args.mid(1) << QStringLiteral("--help"));
        // For "--help" followed by a word, the words are moved in front, so "--help rates set"
        // becomes "rates set --help" and shows that command's help. Any other leading option is
        // refused.
        Err(QStringLiteral(
            "The command comes first: korimbo-ruva [--folder DIR] COMMAND [OPTIONS]. "
            "Run korimbo-ruva --help for the commands."));
        return 1;
    }
    // The command whose words the arguments begin with.
    const CommandSpec* command = nullptr;
    // There is no break: each command whose words prefix the arguments replaces the one found
    // before. "rates set" therefore wins over "rates" for "rates set --standard-cur 0.3".
    for (const CommandSpec& c : Commands())
        if (args.mid(0, c.words.size()) == c.words) command = &c;
    if (!command) {
        // For the message, the unknown command is taken as every word up to the first option.
        QStringList words;
        for (const QString& a : args) {
            if (a.startsWith(QLatin1Char('-'))) break;
            words << a;
        }
        Err(QStringLiteral("Unknown command '%1'. Run korimbo-ruva --help for the commands.")
                .arg(words.join(QLatin1Char(' '))));
        return 1;
    }
    // The command's name, used in its messages, such as "company add".
    const QString name = command->words.join(QLatin1Char(' '));

    QCommandLineParser parser;
    // Options may follow positional words, as in "import staff.csv --company 3", and are still
    // read as options.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // --help is registered for every command, so a command's help needs no entry in its own
    // options table.
    parser.addOption(QCommandLineOption(QStringLiteral("help")));
    for (const OptionSpec& o : command->options)
        parser.addOption(o.valueName ? QCommandLineOption(QLatin1String(o.name), QString(),
                                                          QLatin1String(o.valueName))
                                     : QCommandLineOption(QLatin1String(o.name)));
    // The parser treats the first element as the program's name, so one is put in front. An option
    // the command does not list fails here with the parser's own text.
    if (!parser.parse(QStringList{QStringLiteral("korimbo-ruva")} + args)) {
        Err(parser.errorText() +
            QStringLiteral(" Run korimbo-ruva %1 --help for its options.").arg(name));
        return 1;
    }
    // --help is checked after a successful parse, so "export --help" shows help even though
    // export's required options are absent.
    if (parser.isSet(QStringLiteral("help"))) {
        Show(CommandHelp(*command));
        return 0;
    }
    Args a;
    a.parser = &parser;
    // The positional arguments still hold the command's words, so those are cut off. For "company
    // add --name X", that leaves no words.
    a.words = parser.positionalArguments().mid(command->words.size());
    // Only commands whose spec names a file argument accept extra words; any other command refuses
    // the first one.
    if (!command->fileArgument && !a.words.isEmpty()) {
        Err(QStringLiteral("%1 takes no word '%2'. Run korimbo-ruva %1 --help for its options.")
                .arg(name, a.words.first()));
        return 1;
    }
    for (const OptionSpec& o : command->options) {
        // The message uses the option's value name, as in "export needs --out FILE."
        if (o.required && !parser.isSet(QLatin1String(o.name))) {
            Err(QStringLiteral("%1 needs --%2 %3.")
                    .arg(name, QLatin1String(o.name), QLatin1String(o.valueName)));
            return 1;
        }
    }
    // Progress starts only after the arguments have passed their checks, so a refused command
    // writes nothing but its message.
    ShowProgressOnTerminal();
    // Nothing escapes a command: a damaged file or a failure nobody expected is
    // reported, and the command ends with a non-zero status.
    try {
        // Opening the database shared would stand in the way of replacing or repairing it.
        if (command->opensDatabase && !OpenForCommand(a)) return 1;
        // Figures nobody published, given for this and later runs.
        const bool takesFigures =
            std::any_of(command->options.begin(), command->options.end(),
                        [](const OptionSpec& o) { return qstrcmp(o.name, "figure") == 0; });
        // Only commands that list --figure read its values. Each figure is stored in the open
        // database before the handler runs, and the first one refused ends the command with 1.
        for (const QString& given :
             takesFigures ? parser.values(QStringLiteral("figure")) : QStringList()) {
            QString error;
            if (!StoreGivenFigure(State().Db, given, &error)) {
                Err(error);
                return 1;
            }
        }
        // The handler runs with the database already open when its spec asks for that.
        const int status = command->run(a);
        // A damaged part of the file found while reading is reported where it was met.
        if (status == 0 && command->opensDatabase && !State().Db.isOpen()) return 1;
        return status;
    } catch (const Failure& f) {
        // A Failure gets its description, followed by advice for a file that is not a database or
        // one that holds foreign objects. Every caught exception ends with 1.
        Err(f.description() +
            (f.number() == FailureNo::NotADatabase     ? QLatin1Char(' ') + DamagedFileAdvice()
             : f.number() == FailureNo::ForeignObjects ? QLatin1Char(' ') + ForeignObjectsAdvice()
                                                       : QString()));
    } catch (const std::exception& e) {
        Err(QString::fromUtf8(e.what()));
    }
    // This is reached only after an exception has been reported.
    return 1;
}
