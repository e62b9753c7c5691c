#pragma once

#include "report_context.h"
#include "report_kind.h"
#include "selection.h"

#include <QString>

#include <array>
#include <functional>

// One run of the report window (or of the command line): which reports, for whom,
// for which year, and where they go.
struct RunOptions {
    enum class Quebec { Both, FederalOnly, QuebecOnly };
    enum Report {
        Summary = 0,
        List = 1,
        PayPeriod = 2,
        Gst = 3,
        Qst = 4,
        Employees = 5,
        Vehicles = 6
    };

    ReportKind kind = ReportKind::CompanySummaries;
    bool exportMode = false;
    bool previewMode = false;
    ReportChoices choices;   // filters, sort, combined; choices.currentYear is set per year
    bool currentYear = true; // the year boxes
    bool planningYear = false;
    std::array<bool, 7> reports{};       // company summaries: the report boxes
    Quebec quebec = Quebec::FederalOnly; // detailed computation
    bool blankForm = false;              // election forms (detail), or one blank employee form
    QString exportPath;
    bool keepDocumentOpen = false; // the caller ends the document (several runs in one job)
};

// The reports of a run, by the report's place in the run order. A report that is
// not part of the program yet is empty; the run then says so and stops cleanly.
struct ReportProcedures {
    using Company = std::function<void(ReportContext&, const Selection&, bool bCurr)>;
    using Tax = std::function<void(ReportContext&, const Selection&, bool bCurr, bool bGST)>;
    using Detail = std::function<void(ReportContext&, const Selection&, int row, bool bFed,
                                      bool bCurr, const RunOptions&)>;
    using Form = std::function<void(ReportContext&, const Selection&, int row, bool bCurr,
                                    const RunOptions&)>;

    std::array<Company, 7> print{}; // by RunOptions::Report (taxes through printTax)
    std::array<Company, 7> exportTo{};
    Tax printTax, exportTax;
    Detail detail;  // ReportKind::DetailedComputation
    Form dataEntry; // ReportKind::DataEntryForm
    Form mileage;   // ReportKind::MileageLog
};
ReportProcedures& Procedures();

// What the run tells its caller: messages go through the prompts; the result says
// how the run ended.
enum class RunResult {
    Done,
    NothingSelected,
    NoYear,
    NoReport,
    Declined,
    Cancelled,
    Failed,
    NotAvailable
};

// Runs the reports: the selection, the company summaries in their fixed order or
// the employee reports per row, with every message of the run. ctx.target must be
// set unless exporting. companyNumber/currentEmployeeNumber: the current records.
// A printed or exported run shows its progress with Cancel (ctx.cancelled is the
// run's own while it lasts); a cancelled export leaves its file as it was.
RunResult RunReports(Database& db, ReportContext& ctx, const RunOptions& options, int companyNumber,
                     int currentEmployeeNumber);
