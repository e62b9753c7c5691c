/*
 * Builds the automobile taxable benefits summary, either printed or exported. Consecutive
 * selection rows with the same employee number form one group. Each group sums the federal benefit
 * of all its rows, and the Quebec benefit of its Quebec rows only. Printing builds the groups
 * while it walks the rows and prints a group's line only once the next group has started.
 * Exporting groups every row first through GroupRows. Both paths add up company totals and pass
 * any exception to HandleError.
 */
#include "summary_report.h"

#include "company_frame.h"
#include "conversions.h"
#include "error_reporter.h"
#include "figures.h"
#include "print_primitives.h"
#include "program_year.h"
#include "text_forms.h"

namespace {
// Formats an amount through FormatCur0, with the currency boxed in a QVariant.
QString Amount(Currency c) {
    return FormatCur0(QVariant::fromValue(c));
}
// Reads the named field of a row and converts it to text with CStrX.
QString Text(const Row& r, const char* f) {
    return CStrX(r.value(QLatin1String(f)));
}
// The employee number is the grouping key, so an employee's rows must be consecutive to fall into
// one group.
int EmployeeOf(const Row& r) {
    return CLngX(r.value(QStringLiteral("Employee.EmployeeNumber")));
}

QString Title(bool french) {
    return french ? QStringLiteral("Sommaire des Avantages Imposables Automobile")
                  : QStringLiteral("Automobile Taxable Benefits Summary");
}
} // namespace

// Picks the year label from bCurr: the current year when true, the planning year otherwise.
QString YearText(bool bCurr) {
    return bCurr ? CurrentYearText() : PlanningYearText();
}

namespace {
// Row i added to its employee's group: a new group when the employee changes.
// True when a group was started (the one before it, if any, is complete).
bool AddToGroups(const Selection& selection, int i, const Row& company, bool bCurr,
                 QVector<EmployeeGroup>& groups) {
    const Row& r = selection.rows[i];
    // A group starts when there is none yet or when this row's employee differs from the last
    // group's first row. For example, rows for employees 5, 5 and 7 give groups {first 0, count 2}
    // and {first 2, count 1}, and the call for row 2 returns true.
    const bool starts =
        groups.isEmpty() || EmployeeOf(selection.rows[groups.last().first]) != EmployeeOf(r);
    if (starts) groups.append({i, 0, {}, {}});
    EmployeeGroup& g = groups.last();
    ++g.count;
    // The Quebec amount comes from CalcTBVars with the federal flag false and is added only for
    // Quebec rows, so a group with no Quebec rows keeps a zero Quebec amount.
    if (IsQuebec(r)) g.quebec += CalcTBVars(r, company, false, bCurr).RptTotalTB;
    g.federal += CalcTBVars(r, company, true, bCurr).RptTotalTB;
    return starts;
}
} // namespace

QVector<EmployeeGroup> GroupRows(const Selection& selection, const Row& company, bool bCurr) {
    // Completes the selection first, so the loop below sees every row and not only those read so
    // far.
    selection.Complete();
    QVector<EmployeeGroup> groups;
    for (int i = 0; i < selection.rows.size(); ++i)
        AddToGroups(selection, i, company, bCurr, groups);
    return groups;
}

void PrintTBSummaryReport(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        const bool qc = HasQuebec(selection);
        PrintTarget& t = *ctx.target;
        // Called by the frame for each page header. It advances y, which it receives by reference,
        // past the heading lines.
        auto headings = [&](double& y) {
            y += LineHt(t, 1);
            // Centred over both benefit columns, within the right edge.
            if (qc)
                PrintTextCFit(t, 6.9, y,
                              french ? QStringLiteral("Avantage Imposable")
                                     : QStringLiteral("Taxable Benefit"),
                              2 * (7.7 - 6.9));
            else
                PrintTextR(t, 6.7, y,
                           french ? QStringLiteral("Avantage") : QStringLiteral("Taxable"));
            y += LineHt(t, 1);
            // Bold and underline are switched off again at the end, so the data lines that follow
            // print in the plain font.
            t.fontBold = true;
            t.fontUnderline = true;
            PrintText(t, 0.5, y,
                      french ? QStringLiteral("Nom de l'employé(e)")
                             : QStringLiteral("Employee Name"));
            PrintText(t, 3.3, y,
                      french ? QStringLiteral("No de dossier") : QStringLiteral("File No."));
            PrintText(t, 4.6, y, QStringLiteral("Prov"));
            PrintText(t, 5.2, y, french ? QStringLiteral("Dépt.") : QStringLiteral("Dept."));
            if (qc) {
                PrintTextR(t, 6.7, y,
                           french ? QStringLiteral("Fédéral") : QStringLiteral("Federal"));
                PrintTextR(t, 7.7, y, french ? QStringLiteral("Québec") : QStringLiteral("Quebec"));
            } else {
                PrintTextR(t, 6.7, y,
                           french ? QStringLiteral("Imposable") : QStringLiteral("Benefit"));
            }
            t.fontBold = false;
            t.fontUnderline = false;
            y += LineHt(t, 1.5);
        };
        // The frame prints the company header and calls the headings on every page; Start returns
        // the first line's position.
        CompanyReportFrame frame(ctx, Title(french), YearText(bCurr), {}, headings);
        double y = frame.Start();

        // Each employee's line once the next employee's row is reached: the rows are
        // read as the pages need them.
        QVector<EmployeeGroup> groups;
        Currency totalFederal, totalQuebec;
        // y is captured by reference, so each printed line moves the same position that the page
        // checks read.
        auto groupLine = [&](const EmployeeGroup& g) {
            const Row& r = selection.rows[g.first];
            t.fontSize = 10;
            // Each text stays in its column: the department ends before the
            // benefit column's heading.
            PrintTextFit(t, 0.5, y, Text(r, "Name"), 3.3 - 0.5 - kColumnGap);
            PrintTextFit(t, 3.3, y, Text(r, "FileNumber"), 4.6 - 3.3 - kColumnGap);
            PrintTextFit(t, 4.6, y, Text(r, "Prov"), 5.2 - 4.6 - kColumnGap);
            PrintTextFit(t, 5.2, y, Text(r, "Department"), 6.0 - 5.2 - kColumnGap);
            PrintTextR(t, 6.7, y, Amount(g.federal));
            if (IsQuebec(r)) PrintTextR(t, 7.7, y, Amount(g.quebec));
            y += LineHt(t, 1.5);
        };
        // A group's amounts reach the totals only here, so each group is counted once, however
        // many rows it has.
        const auto finish = [&](const EmployeeGroup& g) {
            groupLine(g);
            totalFederal += g.federal;
            totalQuebec += g.quebec;
        };
        // When a page is full and NextPage refuses a new one, the report stops there without
        // printing totals or calling Finish.
        for (int i = 0; selection.Reach(i); ++i) {
            if (frame.Full(y) && !frame.NextPage(y)) return;
            // A newly started group means the one before it is complete, so that earlier group is
            // printed. With rows 5, 5, 7, the group for employee 5 is printed when row 2 is
            // reached.
            if (AddToGroups(selection, i, ctx.company, bCurr, groups) && groups.size() > 1)
                finish(groups[groups.size() - 2]);
        }
        // The last group has no following row to close it, so it is printed after the loop.
        if (!groups.isEmpty()) finish(groups.last());
        // The totals line gets the same page check as any group line.
        if (frame.Full(y) && !frame.NextPage(y)) return;

        t.fontSize = 10;
        PrintText(t, 3.3, y,
                  french ? QStringLiteral("TOTAUX :") : QStringLiteral("COMPANY TOTALS:"));
        const QString sample = QStringLiteral("99,999");
        PrintColumnTotal(t, 6.7, y, Amount(totalFederal), sample);
        // The Quebec total is printed only when the selection has Quebec rows, matching the
        // heading columns.
        if (qc) PrintColumnTotal(t, 7.7, y, Amount(totalQuebec), sample);
        frame.Finish();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.PrintTBSummaryReport"));
        // After an error the target's document is ended, provided there is a target.
        if (ctx.target) ctx.target->EndDoc();
    }
}

void ExportTBSummaryReport(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        const bool qc = HasQuebec(selection);
        ExportWriter out(ctx);
        out.Line({Title(french) + QStringLiteral(" (") + YearText(bCurr) + QLatin1Char(')')});
        out.Line({(french ? QStringLiteral("Compagnie : ") : QStringLiteral("Company:  ")) +
                  CStrX(ctx.company.value(QStringLiteral("Name1")))});
        // The Quebec heading is empty when no row is in Quebec, so every line keeps the same
        // number of cells.
        out.Line(
            {french ? QStringLiteral("Nom de l'employé(e)") : QStringLiteral("Employee Name"),
             french ? QStringLiteral("No de dossier") : QStringLiteral("File No."),
             QStringLiteral("Prov"), french ? QStringLiteral("Dépt.") : QStringLiteral("Dept."),
             french ? QStringLiteral("Fédéral Imposable") : QStringLiteral("Federal Benefit"),
             qc ? (french ? QStringLiteral("Québec Imposable") : QStringLiteral("Quebec Benefit"))
                : QString()});
        Currency totalFederal, totalQuebec;
        // Export needs every row at once, so it uses GroupRows, which completes the selection
        // first.
        for (const EmployeeGroup& g : GroupRows(selection, ctx.company, bCurr)) {
            const Row& r = selection.rows[g.first];
            totalFederal += g.federal;
            totalQuebec += g.quebec;
            out.Line({Text(r, "Name"), Text(r, "FileNumber"), Text(r, "Prov"),
                      Text(r, "Department"), Amount(g.federal),
                      IsQuebec(r) ? Amount(g.quebec) : (qc ? QStringLiteral("0") : QString())});
        }
        out.Line({french ? QStringLiteral("TOTAUX :") : QStringLiteral("COMPANY TOTALS:"),
                  QString(), QString(), QString(), Amount(totalFederal),
                  qc ? Amount(totalQuebec) : QString()});
        // Ends the export with an empty line.
        out.Line({QString()});
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.ExportTBSummaryReport"));
    }
}
