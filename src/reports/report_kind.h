#pragma once

// What a run of the report window (or of the command line) prints. The numbers
// are those the menu commands have always opened the window with; keep them.
enum class ReportKind {
    CompanySummaries = 1,    // the company's summary reports and lists, and the export
    DetailedComputation = 2, // each employee's detailed computation (and election forms)
    DataEntryForm = 3,
    MileageLog = 4
};

// The employee forms: they have no Quebec version, and may be printed once, blank.
inline bool IsEmployeeForm(ReportKind kind) {
    return kind == ReportKind::DataEntryForm || kind == ReportKind::MileageLog;
}
