#include "report_run.h"

#include "conversions.h"
#include "core_state.h"
#include "database.h"
#include "days.h"
#include "detail_report.h"
#include "error_reporter.h"
#include "failure.h"
#include "forms_report.h"
#include "lists_report.h"
#include "payperiod_report.h"
#include "progress.h"
#include "prompts.h"
#include "summary_report.h"
#include "tax_report.h"

#include <QScopeGuard>

#include <optional>

ReportProcedures& Procedures() {
    static ReportProcedures procedures = [] {
        ReportProcedures p;
        p.print[RunOptions::Summary] = PrintTBSummaryReport;
        p.exportTo[RunOptions::Summary] = ExportTBSummaryReport;
        p.print[RunOptions::List] = PrintEmployeeVehicleList;
        p.exportTo[RunOptions::List] = ExportEmployeeVehicleList;
        p.print[RunOptions::PayPeriod] = PrintPayPeriodReport;
        p.exportTo[RunOptions::PayPeriod] = ExportPayPeriodReport;
        p.printTax = PrintTaxReport;
        p.exportTax = ExportTaxReport;
        p.exportTo[RunOptions::Employees] = ExportEmplOnlyList;
        p.exportTo[RunOptions::Vehicles] = ExportVehicleList;
        p.detail = PrintDetailReport;
        p.dataEntry = PrintDEForm;
        p.mileage = PrintMileageLog;
        return p;
    }();
    return procedures;
}

namespace {

void Info(const QString& english, const QString& french, const QString& title = {},
          const QString& frenchTitle = {}) {
    MsgBox(Tr(english, french), Buttons::Ok, Icon::Information, Tr(title, frenchTitle));
}

void NothingMatches() {
    Info(QStringLiteral("No employees with vehicles match the criteria you have selected."),
         QStringLiteral("Aucun employé n'a les critères que vous avez choisis."));
}

void NotAvailable() {
    MsgBox(Tr(QStringLiteral("This report is not available in this version of the program."),
              QStringLiteral("Ce rapport n'est pas disponible dans cette version du programme.")));
}

// The user asked to stop: when printing after a question, otherwise at once (a
// preview, or an export that leaves its file as it was).
bool AskCancelPrint(const RunOptions& options) {
    CoreState& core = Core();
    if (core.status().cancelMarker.isEmpty()) return false;
    bool stop = true;
    if (!options.previewMode && !options.exportMode)
        stop = Confirm(Tr(QStringLiteral("Click Yes to cancel printing"),
                          QStringLiteral("Choisissez Oui pour décommander l'impression.")),
                       Tr(QStringLiteral("Cancel printing?"), QString()));
    core.status().cancelMarker.clear();
    return stop;
}

// A printed or exported run the user stopped.
void SayCancelled(const RunOptions& o) {
    if (o.exportMode)
        MsgBox(Tr(QStringLiteral("The export was cancelled. The file was left as it was."),
                  QStringLiteral("L'exportation a été annulée. Le fichier est resté tel quel.")),
               Buttons::Ok, Icon::Information);
    else
        MsgBox(Tr(QStringLiteral("Printing was cancelled."),
                  QStringLiteral("L'impression a été annulée.")),
               Buttons::Ok, Icon::Information);
}

// The run's progress and whether it stops, asked by the run itself and, at each
// page, by the reports (through ctx.cancelled, for as long as the run lasts). A
// printed or exported run shows the progress window, counted from the start of the
// selection: one bar, the selection's per mille filling its first half and the
// reports' steps the second. A preview shows its pages, and its own buttons stop it.
class RunControl {
public:
    RunControl(const RunOptions& o, ReportContext& ctx) : o_(o), ctx_(ctx) {
        ctx_.cancelled = [this] { return stop(); };
        if (!o_.previewMode)
            progress_.emplace(o_.exportMode
                                  ? Tr(QStringLiteral("Exporting "), QStringLiteral("Exportation "))
                                  : QStringLiteral("Printing "),
                              kBar);
    }
    ~RunControl() {
        ctx_.cancelled = [] { return false; };
    }
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // The selection has done per mille of its work.
    void selected(qint64 perMille) { done_ = perMille * (kBar / 2) / 1000; }
    // The reports start: the run has total steps (reports, or rows of an employee
    // report).
    void start(qint64 total) { total_ = qMax<qint64>(total, 1); }
    void setDone(qint64 done) { done_ = kBar / 2 + done * (kBar / 2) / total_; }
    // Lets the window's events run at its pace; true once the run is to stop.
    bool stop() {
        if (progress_)
            progress_->step(done_);
        else
            Core().status().processEvents();
        if (!stopped_ && AskCancelPrint(o_)) stopped_ = true;
        return stopped_;
    }
    bool stopped() const { return stopped_; }
    // The run stops at its next question.
    void halt() { stopped_ = true; }
    // The window goes before the run's closing message.
    void end() { progress_.reset(); }

private:
    const RunOptions& o_;
    ReportContext& ctx_;
    static constexpr qint64 kBar = 1000;
    std::optional<Progress> progress_;
    qint64 done_ = 0, total_ = 1;
    bool stopped_ = false;
};

RunResult CompanySummaries(Database& db, ReportContext& ctx, const RunOptions& o,
                           const Selection& selection, int company, int employee,
                           RunControl& control) {
    const ReportProcedures& p = Procedures();
    CoreState& core = Core();
    const int order[] = {RunOptions::Summary, RunOptions::List, RunOptions::PayPeriod,
                         RunOptions::Gst,     RunOptions::Qst,  RunOptions::Employees,
                         RunOptions::Vehicles};
    // Each report of each year is a step.
    qint64 steps = 0, done = 0;
    for (int report : order)
        if (o.reports[report]) steps += int(o.currentYear) + int(o.planningYear);
    control.start(steps);
    for (int report : order) {
        if (!o.reports[report]) continue;
        for (bool bCurr : {true, false}) {
            if (bCurr ? !o.currentYear : !o.planningYear) continue;
            control.setDone(done++);
            if (control.stop()) return RunResult::Cancelled;
            // The summary reads a streamed selection as its pages need it; the
            // others want every row.
            if (report != RunOptions::Summary) selection.Complete();
            if (report == RunOptions::Gst || report == RunOptions::Qst) {
                const auto& tax = o.exportMode ? p.exportTax : p.printTax;
                if (!tax) {
                    NotAvailable();
                    return RunResult::NotAvailable;
                }
                if (report == RunOptions::Gst) {
                    tax(ctx, selection, bCurr, true);
                } else {
                    ReportChoices c = o.choices;
                    c.currentYear = bCurr;
                    const Selection qc =
                        SelectRecords(db, c, company, employee, QStringLiteral("QC"));
                    if (!qc.ok) return RunResult::Failed;
                    if (qc.rows.isEmpty()) {
                        NothingMatches();
                        return RunResult::NothingSelected;
                    }
                    tax(ctx, qc, bCurr, false);
                }
            } else {
                const auto& procedure = o.exportMode ? p.exportTo[report] : p.print[report];
                if (!procedure) {
                    NotAvailable();
                    return RunResult::NotAvailable;
                }
                procedure(ctx, selection, bCurr);
            }
            if (core.CancelPrint || control.stopped()) return RunResult::Cancelled;
        }
    }
    return RunResult::Done;
}

RunResult EmployeeReports(ReportContext& ctx, const RunOptions& o, const Selection& selection,
                          RunControl& control) {
    const ReportProcedures& p = Procedures();
    CoreState& core = Core();
    // Only a preview reads a streamed selection as it goes.
    if (!o.previewMode) selection.Complete();
    const int count = selection.rows.size();
    if (!o.previewMode && count >= 2 &&
        !Confirm(
            QLatin1Char(' ') + QString::number(count) +
            Tr(QStringLiteral(" vehicles match the criteria you have selected. Continue?"),
               QStringLiteral(
                   " véhicules ont les critères que vous avez choisis. Vous voulez continuer?"))))
        return RunResult::Declined;
    control.start(count);
    const bool federal = o.quebec != RunOptions::Quebec::QuebecOnly;
    const bool quebec = o.quebec != RunOptions::Quebec::FederalOnly;
    for (int i = 0; selection.Reach(i); ++i) {
        control.setDone(i);
        if (control.stop()) return RunResult::Cancelled;
        const Row& row = selection.rows[i];
        auto produce = [&](bool bFed) -> bool {
            for (bool bCurr : {true, false}) {
                if (bCurr ? !o.currentYear : !o.planningYear) continue;
                const QVariant a = row.value(QStringLiteral("DateAvailable")),
                               r = row.value(QStringLiteral("DateReturned"));
                if ((bCurr ? DaysAvailCur(a, r) : DaysAvailNext(a, r)) <= 0) continue;
                switch (o.kind) {
                case ReportKind::DetailedComputation:
                    if (!p.detail) return false;
                    p.detail(ctx, selection, i, bFed, bCurr, o);
                    break;
                case ReportKind::DataEntryForm:
                    if (!p.dataEntry) return false;
                    p.dataEntry(ctx, selection, i, bCurr, o);
                    break;
                default:
                    if (!p.mileage) return false;
                    p.mileage(ctx, selection, i, bCurr, o);
                    break;
                }
                if (core.CancelPrint || control.stopped() ||
                    (IsEmployeeForm(o.kind) && o.blankForm))
                    return true;
            }
            return true;
        };
        if (federal && !produce(true)) {
            NotAvailable();
            return RunResult::NotAvailable;
        }
        if (control.stopped()) return RunResult::Cancelled;
        if (core.CancelPrint || (IsEmployeeForm(o.kind) && o.blankForm)) break;
        if (o.kind == ReportKind::DetailedComputation && quebec && IsQuebec(row)) {
            if (!produce(false)) {
                NotAvailable();
                return RunResult::NotAvailable;
            }
            if (control.stopped()) return RunResult::Cancelled;
            if (core.CancelPrint) break;
        }
    }
    return RunResult::Done;
}

} // namespace

RunResult RunReports(Database& db, ReportContext& ctx, const RunOptions& o, int companyNumber,
                     int currentEmployeeNumber) {
    CoreState& core = Core();
    RunResult result = RunResult::Done;
    try {
        RunControl control(o, ctx);
        if (!o.currentYear && !o.planningYear) {
            Info(QStringLiteral("Select either current year or planning year."),
                 QStringLiteral("Choisissez l'année en cours ou l'année de planification."));
            return RunResult::NoYear;
        }
        ReportChoices choices = o.choices;
        choices.kind = o.kind;
        choices.currentYear = o.currentYear;
        // The selection of a large company takes a while: the window shows it, and
        // Cancel stops it.
        const SelectionProgress progress = [&](qint64 done, qint64 total) {
            control.selected(total > 0 ? done * 1000 / total : 0);
            return !control.stop();
        };
        // A preview shows its first page as soon as its first rows are read; it
        // counts the employees whose vehicles cannot combine once that page is up.
        const Selection selection =
            o.previewMode
                ? StreamRecords(db, choices, companyNumber, currentEmployeeNumber, progress, 64,
                                ctx.target ? MixedCount::Later : MixedCount::First)
                : SelectRecords(db, choices, companyNumber, currentEmployeeNumber, {}, progress);
        if (selection.cancelled) {
            control.end();
            if (ctx.target && !o.keepDocumentOpen) ctx.target->EndDoc();
            if (!o.previewMode) SayCancelled(o);
            StatusBox(false);
            return RunResult::Cancelled;
        }
        if (!selection.ok) return RunResult::Failed;
        if (selection.rows.isEmpty()) {
            NothingMatches();
            return RunResult::NothingSelected;
        }
        if (choices.sort == ReportChoices::Sort::Cost)
            Info(
                QStringLiteral("The report will be sorted by vehicle cost. Employees with multiple "
                               "vehicles during "
                               "the period may appear more than once."),
                QStringLiteral(
                    "Le rapport sera assorti par coût de véhicule. Les employés avec les véhicules "
                    "multiples pendant la période peuvent apparaître plus d'une fois."),
                QStringLiteral("Report Sorted by Cost"));
        core.status().cancelMarker.clear();
        core.CancelPrint = false;
        // Employees whose vehicles cannot combine: said before the report, or, where
        // a preview left counting them for later, once its first page is on screen.
        bool combiningFailed = false;
        const auto tellMixed = [&](int mixed) {
            if (!choices.combined || mixed <= 0) return;
            // One row in all (a streamed selection reads on to its second row).
            const bool single = !selection.Reach(1);
            QString english;
            if (single)
                english = QStringLiteral(
                    "This employee does not qualify for a combined vehicle report because there "
                    "are both purchased and leased vehicles.");
            else
                english =
                    QStringLiteral(
                        "Not all employees with multiple vehicles qualify for combined vehicle "
                        "reporting. ") +
                    (mixed > 1 ? QLatin1Char(' ') + QString::number(mixed) +
                                     QStringLiteral(" employees have")
                               : QStringLiteral(" One employee has")) +
                    QStringLiteral(" both purchased and leased vehicles which cannot be combined.");
            const QString french = single
                                       ? QStringLiteral("Cet employé ne qualifie pas pour le "
                                                        "reportage combiné parce que il a les "
                                                        "véhicules achetés et les véhicules loués.")
                                       : QStringLiteral("Non tous les employés avec les véhicules "
                                                        "multiples qualifient pour le reportage "
                                                        "combiné.");
            Info(english, french, QStringLiteral("Combined Vehicle Reports"));
        };
        if (!selection.mixedLater) {
            tellMixed(selection.mixedEmployees);
        } else if (ctx.target) {
            ctx.target->firstPageShown = [&] {
                try {
                    tellMixed(CountMixed(selection, progress));
                    return true;
                } catch (const OperationCancelled&) {
                    return false;
                } catch (const std::exception&) {
                    // Combining fails: the whole selection says why, as it would have
                    // before the report, and the run fails at once.
                    SelectRecords(db, choices, companyNumber, currentEmployeeNumber);
                    combiningFailed = true;
                    control.halt();
                    return false;
                }
            };
        }
        // The work is the run's: it never outlives it.
        const auto clearFirstPageWork = qScopeGuard([&] {
            if (ctx.target) ctx.target->firstPageShown = {};
        });
        if (o.kind == ReportKind::CompanySummaries) {
            if (std::none_of(o.reports.begin(), o.reports.end(), [](bool b) { return b; })) {
                MsgBox(Tr(QStringLiteral("At least one report must be selected."),
                          QStringLiteral("Vous devez choisir au moins un rapport.")));
                return RunResult::NoReport;
            }
            result = CompanySummaries(db, ctx, o, selection, companyNumber, currentEmployeeNumber,
                                      control);
        } else {
            result = EmployeeReports(ctx, o, selection, control);
        }
        // A report that ended on its first page has it on screen now.
        if (ctx.target && ctx.target->firstPageShown && result == RunResult::Done &&
            !std::exchange(ctx.target->firstPageShown, {})())
            result = RunResult::Cancelled;
        if (combiningFailed) result = RunResult::Failed;
        control.end();
        // A report that refused to run (a figure the command line cannot ask for)
        // fails the run.
        if (ctx.failed && result == RunResult::Done) result = RunResult::Failed;
        if (result == RunResult::NothingSelected || result == RunResult::NotAvailable ||
            result == RunResult::Declined) {
            if (ctx.target) ctx.target->EndDoc();
        } else if (o.previewMode) {
            if (ctx.target) ctx.target->EndDoc();
        } else if (o.exportMode) {
            // A report that could not write its lines has said so; the run is not
            // complete, and the file the user named keeps what it held.
            if (ctx.failed) result = RunResult::Failed;
            if (result == RunResult::Done) {
                if (ctx.exportDone) ctx.exportDone();
                MsgBox(Tr(QStringLiteral("Export of data is complete."),
                          QStringLiteral("Le rapport a été exporté.")));
            } else if (result == RunResult::Cancelled) {
                SayCancelled(o);
            }
        } else if (!o.keepDocumentOpen) {
            // The document is finished first: a printout or file that could not be
            // made is not reported as sent.
            if (ctx.target) ctx.target->EndDoc();
            if (ctx.target && !ctx.target->Completed()) {
                result = RunResult::Failed;
                throw Failure(FailureNo::PathAccess, ctx.target->FailureText());
            }
            if (result == RunResult::Cancelled)
                SayCancelled(o);
            else if (result != RunResult::Failed)
                MsgBox(Tr(QStringLiteral("Report(s) sent to printer."),
                          QStringLiteral("Le rapport a été envoyé à l'imprimeur.")));
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.cmdPrint_Click"));
        result = RunResult::Failed;
        if (ctx.target) ctx.target->EndDoc();
    }
    StatusBox(false);
    return result;
}
