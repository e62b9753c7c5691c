/*
 * Reports each employee group's federal and Quebec taxable benefits for the year, the amount
 * already included, and what is left to include on each remaining pay. The figures are either
 * printed inside a CompanyReportFrame or written as an export. PayGroups turns GroupRows' groups
 * into PayGroup records that point at each group's first row, so the selection must outlive them.
 * Both reports add the groups into PayTotals. Quebec columns appear when HasQuebec finds any
 * Quebec row, and only Quebec groups fill them.
 */
#include "payperiod_report.h"

#include "company_frame.h"
#include "conversions.h"
#include "error_reporter.h"
#include "print_primitives.h"
#include "summary_report.h"
#include "text_forms.h"

namespace {
// Currency amounts go through the same FormatCur0 formatting as the QVariant fields.
QString Amount(Currency c) {
    return FormatCur0(QVariant::fromValue(c));
}
// Pay period counts are also formatted by FormatCur0, after widening to int.
QString Count(int16_t n) {
    return FormatCur0(QVariant(int(n)));
}
QString Text(const Row& r, const char* f) {
    return CStrX(r.value(QLatin1String(f)));
}
// Picks the English or French text; the French literals hold accented characters in UTF-8, hence
// fromUtf8.
QString Tx(bool french, const char* english, const char* frenchText) {
    return QString::fromUtf8(french ? frenchText : english);
}

QString Title(bool french) {
    return Tx(french, "Automobile Taxable Benefits Per Pay Period",
              "Avantages Imposables Automobile Par Période de Paie");
}

// One employee group with what is left to include per remaining pay. The per-pay
// amounts keep four decimals: the totals add them unrounded.
struct PayGroup {
    int first = 0; // the group's first row
    // Points into selection.rows, so the selection must outlive every PayGroup built from it.
    const Row* row = nullptr;
    // The Quebec amounts are set only when this flag is true; otherwise they stay
    // default-constructed.
    bool quebec = false;
    int16_t periods = 0, toDate = 0;
    Currency federal, federalIncluded, federalPerPay;
    Currency quebecBenefit, quebecIncluded, quebecPerPay;
};

// Spreads what is left of the benefit evenly over the remaining pays. Example: a benefit of 2,600
// with 1,000 included, 26 periods and 10 to date leaves 16 pays at 100 each; 1,000 over 3 pays
// gives 333.3333. No remaining pay, or more pays to date than periods, gives a default Currency.
Currency PerPay(Currency benefit, Currency included, int16_t remaining) {
    if (remaining < 1) return {};
    return Currency::fromDouble((benefit - included).toDouble() / double(remaining));
}

// Builds one PayGroup per EmployeeGroup. Pay periods, periods to date and included amounts come
// from the group's first row; the benefits come from the group itself.
QVector<PayGroup> PayGroups(const Selection& selection, const Row& company, bool bCurr) {
    QVector<PayGroup> out;
    for (const EmployeeGroup& g : GroupRows(selection, company, bCurr)) {
        const Row& r = selection.rows[g.first];
        PayGroup p;
        p.first = g.first;
        p.row = &r;
        p.quebec = IsQuebec(r);
        p.periods = CIntX(r.value(QStringLiteral("PayPeriods")));
        p.toDate = CIntX(r.value(bCurr ? QStringLiteral("PayPeriodsToDateCur")
                                       : QStringLiteral("PayPeriodsToDatePlan")));
        // Narrowed to int16_t for PerPay; a negative count makes PerPay return a default Currency.
        const auto remaining = static_cast<int16_t>(p.periods - p.toDate);
        p.federal = g.federal;
        p.federalIncluded = CCurX(
            r.value(bCurr ? QStringLiteral("TBIncludedCur") : QStringLiteral("TBIncludedPlan")));
        p.federalPerPay = PerPay(p.federal, p.federalIncluded, remaining);
        if (p.quebec) {
            p.quebecBenefit = g.quebec;
            p.quebecIncluded = CCurX(r.value(bCurr ? QStringLiteral("TBIncludedQCur")
                                                   : QStringLiteral("TBIncludedQPlan")));
            p.quebecPerPay = PerPay(p.quebecBenefit, p.quebecIncluded, remaining);
        }
        out.append(p);
    }
    return out;
}

// Adds each group in full. A non-Quebec group adds its default-constructed Quebec amounts.
struct PayTotals {
    Currency federal, federalIncluded, federalPerPay, quebec, quebecIncluded, quebecPerPay;
    void add(const PayGroup& p) {
        federal += p.federal;
        federalIncluded += p.federalIncluded;
        federalPerPay += p.federalPerPay;
        quebec += p.quebecBenefit;
        quebecIncluded += p.quebecIncluded;
        quebecPerPay += p.quebecPerPay;
    }
};
} // namespace

// Prints one two-line entry per group inside the frame, then a company totals line below the last
// group.
void PrintPayPeriodReport(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        const bool qc = HasQuebec(selection);
        PrintTarget& t = *ctx.target;
        // The frame calls this on each page with its y, which it moves past two heading lines; the
        // Quebec headings are drawn only when some row is in Quebec.
        auto headings = [&](double& y) {
            t.fontSize = 9;
            t.fontBold = true;
            y += LineHt(t, 2);
            t.fontUnderline = true;
            PrintText(t, 0.5, y, Tx(french, "Employee Name", "Nom de l'Employé(e)"));
            t.fontUnderline = false;
            // In French "No de" goes above "dossier" to form the file number heading; the English
            // heading fits on the second line alone.
            if (french) PrintText(t, 1.9, y, QStringLiteral("No de"));
            PrintTextR(t, 3.0, y, Tx(french, "Pay Pds", "Périodes"));
            PrintTextR(t, 3.6, y, Tx(french, "Pay Pds", "Périodes"));
            t.fontUnderline = true;
            PrintTextC(t, 4.65, y,
                       Tx(french, "Federal Taxable Benefit", "Avantage imposable fédéral"));
            if (qc)
                PrintTextC(t, 6.45, y,
                           Tx(french, "Quebec Taxable Benefit", "Avantage imposable provincial"));
            y += LineHt(t, 1);
            PrintText(t, 0.7, y, QStringLiteral("Prov."));
            PrintText(t, 1.2, y, Tx(french, "Dept.", "Dépt."));
            PrintText(t, 1.9, y, Tx(french, "File No.", "dossier"));
            PrintTextR(t, 3.0, y, Tx(french, "Per Yr", "Par année"));
            PrintTextR(t, 3.6, y, Tx(french, "To Date", "A date"));
            PrintTextR(t, 4.2, y, QStringLiteral("Total"));
            PrintTextR(t, 4.8, y, Tx(french, "To Date", "A date"));
            PrintTextR(t, 5.4, y, Tx(french, "Per Pay", "Par paie"));
            if (qc) {
                PrintTextR(t, 6.0, y, QStringLiteral("Total"));
                PrintTextR(t, 6.6, y, Tx(french, "To Date", "A date"));
                PrintTextR(t, 7.2, y, Tx(french, "Per Pay", "Par paie"));
            }
            t.fontBold = false;
            t.fontUnderline = false;
            y += LineHt(t, 1.5);
        };
        // The frame's right edge, line step and footer position for this report.
        CompanyReportFrame::Measures m;
        m.right = 7.8;
        m.stepLines = 0.5;
        m.footerY = 10.1;
        CompanyReportFrame frame(ctx, Title(french), YearText(bCurr), m, headings);
        double y = frame.Start();

        const QVector<PayGroup> groups = PayGroups(selection, ctx.company, bCurr);
        PayTotals totals;
        // Prints a group's name and amounts on one line and its province, department and file
        // number on the next, then leaves half a line more before the next group.
        auto groupLine = [&](const PayGroup& p) {
            const Row& r = *p.row;
            t.fontSize = 9;
            // The name ends before the pay period counts' headings.
            PrintTextFit(t, 0.5, y, Text(r, "Name"), 2.4 - 0.5 - kColumnGap);
            PrintTextR(t, 3.0, y, Count(p.periods));
            PrintTextR(t, 3.6, y, Count(p.toDate));
            PrintTextR(t, 4.2, y, Amount(p.federal));
            PrintTextR(t, 4.8, y, Amount(p.federalIncluded));
            PrintTextR(t, 5.4, y, Amount(p.federalPerPay));
            if (p.quebec) {
                PrintTextR(t, 6.0, y, Amount(p.quebecBenefit));
                PrintTextR(t, 6.6, y, Amount(p.quebecIncluded));
                PrintTextR(t, 7.2, y, Amount(p.quebecPerPay));
            }
            y += LineHt(t, 1);
            PrintTextFit(t, 0.7, y, Text(r, "Prov"), 1.2 - 0.7 - kColumnGap);
            PrintTextFit(t, 1.2, y, Text(r, "Department"), 1.9 - 1.2 - kColumnGap);
            // Up to the federal benefit's columns, where the totals' rules go.
            PrintTextFit(t, 1.9, y, Text(r, "FileNumber"), 3.7 - 1.9 - kColumnGap);
            y += LineHt(t, 1.5);
        };
        int group = 0;
        // Walks the rows so the page check runs once per row. A group is printed when the loop
        // reaches the next group's first row; its totals were added earlier, when the loop reached
        // its own first row, so each group counts once.
        for (int i = 0; i < selection.rows.size(); ++i) {
            if (frame.Full(y) && !frame.NextPage(y)) return;
            if (group + 1 < groups.size() && groups[group + 1].first == i)
                groupLine(groups[group++]);
            if (groups[group].first == i) totals.add(groups[group]);
        }
        // The last group has no following group to trigger its line, so it is printed here; an
        // empty group list prints nothing.
        if (!groups.isEmpty()) groupLine(groups[group]);
        // The totals line gets its own page check, so it never starts past the frame's limit.
        if (frame.Full(y) && !frame.NextPage(y)) return;

        t.fontSize = 9;
        t.fontBold = true;
        PrintText(t, 1.9, y, Tx(french, "COMPANY TOTALS:", "TOTAUX :"));
        t.fontBold = false;
        // Every column total is laid out with this same sample text.
        const QString sample = QStringLiteral("999,999");
        auto total = [&](double x, Currency c) { PrintColumnTotal(t, x, y, Amount(c), sample); };
        total(4.2, totals.federal);
        total(4.8, totals.federalIncluded);
        total(5.4, totals.federalPerPay);
        if (qc) {
            total(6.0, totals.quebec);
            total(6.6, totals.quebecIncluded);
            total(7.2, totals.quebecPerPay);
        }
        frame.Finish();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.PrintPayPeriodReport"));
        if (ctx.target) ctx.target->EndDoc();
    }
}

// Writes the printed report's figures as one line per group, followed by a totals line.
void ExportPayPeriodReport(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        const bool qc = HasQuebec(selection);
        ExportWriter out(ctx);
        out.Line({Title(french) + QStringLiteral(" (") + YearText(bCurr) + QLatin1Char(')')});
        out.Line({Tx(french, "Company:  ", "Compagnie : ") +
                  CStrX(ctx.company.value(QStringLiteral("Name1")))});
        QStringList headings = {Tx(french, "Employee Name", "Nom de l'Employé(e)"),
                                QStringLiteral("Prov."),
                                Tx(french, "Dept.", "Dépt."),
                                Tx(french, "File No.", "No de dossier"),
                                Tx(french, "Pay Pds Per Yr", "Périodes par année"),
                                Tx(french, "Pay Pds To Date", "Périodes à date"),
                                Tx(french, "Federal TB total", "AI fédéral total"),
                                Tx(french, "Federal TB to date", "AI fédéral à date"),
                                Tx(french, "Federal TB per pay", "AI fédéral par paie")};
        // Without any Quebec row the three Quebec headings are empty cells, so every line keeps
        // twelve cells.
        if (qc)
            headings << Tx(french, "Quebec TB total", "AI provincial total")
                     << Tx(french, "Quebec TB to date", "AI provincial à date")
                     << Tx(french, "Quebec TB per pay", "AI provincial par paie");
        else
            headings << QString() << QString() << QString();
        out.Line(headings);
        PayTotals totals;
        for (const PayGroup& p : PayGroups(selection, ctx.company, bCurr)) {
            const Row& r = *p.row;
            totals.add(p);
            QStringList line = {
                Text(r, "Name"),       Text(r, "Prov"),           Text(r, "Department"),
                Text(r, "FileNumber"), Count(p.periods),          Count(p.toDate),
                Amount(p.federal),     Amount(p.federalIncluded), Amount(p.federalPerPay)};
            // When some other row is in Quebec, a non-Quebec group fills these three cells with
            // blanks.
            if (p.quebec)
                line << Amount(p.quebecBenefit) << Amount(p.quebecIncluded)
                     << Amount(p.quebecPerPay);
            else
                line << QString() << QString() << QString();
            out.Line(line);
        }
        // Five empty cells after the label place the totals under the three federal benefit
        // columns.
        QStringList last = {Tx(french, "COMPANY TOTALS:", "TOTAUX :"),
                            QString(),
                            QString(),
                            QString(),
                            QString(),
                            QString(),
                            Amount(totals.federal),
                            Amount(totals.federalIncluded),
                            Amount(totals.federalPerPay)};
        if (qc)
            last << Amount(totals.quebec) << Amount(totals.quebecIncluded)
                 << Amount(totals.quebecPerPay);
        else
            last << QString() << QString() << QString();
        out.Line(last);
        out.Line({QString()});
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.ExportPayPeriodReport"));
    }
}
