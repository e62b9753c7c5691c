/*
 * Works out the GST/HST or QST remittable on automobile benefits, either printed or exported.
 * TaxGroups sums the standby charge and operating cost for each run of one employee's rows. It
 * then applies the province's tax fractions: a fixed table in the edition year, or otherwise the
 * year's data with any figure the user gave for one that was not published. Both report paths
 * compute the groups before writing anything, then give up through Refused when figures are
 * missing and cannot be asked for. They write one line per group, the company totals and the
 * figures' notes, and finally warn about any group left without tax.
 */
#include "tax_report.h"

#include "company_frame.h"
#include "conversions.h"
#include "core_state.h"
#include "error_reporter.h"
#include "figures.h"
#include "formulas.h"
#include "print_primitives.h"
#include "program_state.h"
#include "program_year.h"
#include "prompts.h"
#include "summary_report.h"
#include "text_forms.h"
#include "user_figures.h"
#include "year_data.h"

#include <optional>

namespace {
QString Amount(Currency c) {
    return FormatCur0(QVariant::fromValue(c));
}
QString Text(const Row& r, const char* f) {
    return CStrX(r.value(QLatin1String(f)));
}
int EmployeeOf(const Row& r) {
    return CLngX(r.value(QStringLiteral("Employee.EmployeeNumber")));
}
// Chooses the English or French literal and decodes it as UTF-8, which keeps the accented French
// text intact.
QString Tx(bool french, const char* english, const char* frenchText) {
    return QString::fromUtf8(french ? frenchText : english);
}

// The parts of the standby charge and of the operating cost benefit that are tax,
// held in single precision as the remittance rules state them.
struct TaxFractions {
    // The province code, compared against the trimmed, upper-cased province of a group's first
    // row.
    const char* prov;
    bool largeBusiness; // the row for a large business, where it differs
    // Multiplies a group's standby charge to give the tax included in it.
    float standby;
    // Multiplies a group's operating cost to give the tax included in it.
    float operating;
};

// ON and PE each have a second row with largeBusiness true. Every other province has only its
// regular row.
constexpr TaxFractions GstHstFractions[] = {
    {"BC", false, float(4.0 / 104), 0.03f},  {"AB", false, float(4.0 / 104), 0.03f},
    {"SK", false, float(4.0 / 104), 0.03f},  {"MB", false, float(4.0 / 104), 0.03f},
    {"QC", false, float(4.0 / 104), 0.03f},  {"NT", false, float(4.0 / 104), 0.03f},
    {"YT", false, float(4.0 / 104), 0.03f},  {"NU", false, float(4.0 / 104), 0.03f},
    {"NB", false, float(12.0 / 112), 0.09f}, {"NF", false, float(12.0 / 112), 0.09f},
    {"ON", false, float(12.0 / 112), 0.09f}, {"ON", true, float(4.0 / 104), 0.066f},
    {"PE", false, float(13.0 / 113), 0.10f}, {"PE", true, float(4.0 / 104), 0.065f},
    {"NS", false, float(14.0 / 114), 0.11f},
};

// The single QST row, used for every group's province when the tax is QST in the edition year.
constexpr TaxFractions QstFractions = {"QC", false, float(9.975 / 109.975), 0.06f};

// The GST/HST fractions of a province; null when the code is none of the table's.
const TaxFractions* GstHstFor(const QString& prov, bool largeBusiness) {
    // Remembers the regular row so that a large business in a province with no large-business row
    // still gets the regular fractions. For example, "BC" with large true returns BC's regular
    // row, "ON" with large true returns ON's large row, and an unknown code returns null.
    const TaxFractions* found = nullptr;
    for (const TaxFractions& f : GstHstFractions) {
        if (prov != QLatin1String(f.prov)) continue;
        if (f.largeBusiness == largeBusiness) return &f;
        if (!f.largeBusiness) found = &f;
    }
    return found;
}

// The fractions of a year after the 2015 edition's, from that year's data: those of
// a large business where its figures differ. A figure nobody published is the one
// the user gave (figures asks for it once). Nothing when the data has no figures
// for the province, or a figure was not given; why is set then (empty for a
// province the year does not know).
std::optional<TaxFractions> YearFractions(bool bCurr, const QString& prov, bool largeBusiness,
                                          bool bGST, UserFigures& figures, QString* why) {
    const int year = bCurr ? CurrentYear() : PlanningYear();
    QString error;
    const YearData* data = YearData::Cached(year, &error);
    // With no data for the year, why receives the error text from Cached, and TellUnknownProvinces
    // lists it as a missing figure.
    if (!data) {
        *why = error;
        return std::nullopt;
    }
    if (bGST && !data->provinces().contains(prov)) {
        // An empty why marks an unknown province, which TellUnknownProvinces reports by employee
        // name instead of by figure.
        why->clear();
        return std::nullopt;
    }
    // QST uses one key for every province, while GST/HST uses the province code.
    const QString key = bGST ? prov : QStringLiteral("QST");
    // The large-business figures are used only where the data says they differ, so a large
    // business elsewhere gets the regular ones.
    const bool large = largeBusiness && data->largeBusinessDiffers(key);
    std::optional<YearData::Fraction> standby = data->standbyFraction(key, large);
    std::optional<Currency> operating = data->operatingPercent(key, large);
    // A figure the data lacks is looked up among the user's figures by a need naming the year,
    // province, large flag and tax.
    if (!standby)
        if (const auto given = figures.find(FigureNeed::StandbyFraction(year, prov, large, bGST)))
            standby = FigureFraction(*given);
    if (!operating)
        if (const auto given = figures.find(FigureNeed::OperatingPercent(year, prov, large, bGST)))
            operating = FigurePercent(*given);
    if (!standby || !operating) {
        *why = QStringLiteral("%1 %2%3").arg(year).arg(bGST ? prov : QStringLiteral("QST"),
                                                       large ? QStringLiteral(" (large business)")
                                                             : QString());
        return std::nullopt;
    }
    // The standby fraction is numerator divided by denominator, and the operating percent is
    // divided by 100, so 6 gives 0.06. Both are narrowed to float like the table's values. The
    // code is left empty because callers read only the fractions.
    return TaxFractions{"", large,
                        float(standby->numerator.toDouble() / standby->denominator.toDouble()),
                        float(operating->toDouble() / 100.0)};
}

// One employee group: the amounts before reimbursements and the tax in them,
// rounded once for the group. known is false when the province has no fractions.
struct TaxGroup {
    int first = 0;
    // standby and operating are summed before reimbursements; the two tax amounts are each rounded
    // to whole dollars once per group.
    Currency standby, operating, standbyTax, operatingTax;
    bool known = true;
    QString missing; // the year's figures that are not known, when known is false
    Currency total() const { return standbyTax + operatingTax; }
};

// Works in two passes. The first pass sums each group's RptSBC and RptOpCost from CalcTBVars, with
// bGST passed as its federal flag. The second pass applies one set of fractions per group, taken
// from the group's first row.
QVector<TaxGroup> TaxGroups(const Selection& selection, const Row& company, bool bCurr, bool bGST,
                            UserFigures& figures) {
    // Any nonzero LargeBusiness value on the company selects the large-business fractions where
    // they exist.
    const bool large = CIntX(company.value(QStringLiteral("LargeBusiness"))) != 0;
    QVector<TaxGroup> groups;
    for (int i = 0; i < selection.rows.size(); ++i) {
        const Row& r = selection.rows[i];
        if (groups.isEmpty() || EmployeeOf(selection.rows[groups.last().first]) != EmployeeOf(r))
            groups.append({i, {}, {}, {}, {}, true, {}});
        const ReportFigures f = CalcTBVars(r, company, bGST, bCurr);
        groups.last().standby += f.RptSBC;
        groups.last().operating += f.RptOpCost;
    }
    for (TaxGroup& g : groups) {
        const QString prov = UpperAllTrim(selection.rows[g.first].value(QStringLiteral("Prov")));
        // fromYear is declared inside the loop body, so f may point into it until the rounding
        // below has used it.
        std::optional<TaxFractions> fromYear;
        const TaxFractions* f = nullptr;
        // The edition year uses the built-in table. Any other year goes through YearFractions,
        // which fills g.missing when it finds nothing.
        if (IsEditionYear()) {
            f = bGST ? GstHstFor(prov, large) : &QstFractions;
        } else if ((fromYear = YearFractions(bCurr, prov, large, bGST, figures, &g.missing))) {
            f = &*fromYear;
        }
        g.known = f != nullptr;
        if (!g.known) continue;
        // Tax is rounded on the group's sum rather than per row. For example, a standby charge of
        // 2,080 with a fraction of 4/104 gives 80.
        g.standbyTax = RoundWhole(g.standby.toDouble() * double(f->standby));
        g.operatingTax = RoundWhole(g.operating.toDouble() * double(f->operating));
    }
    return groups;
}

// total adds each group's own total, so it always equals standbyTax plus operatingTax summed over
// the groups.
struct TaxTotals {
    Currency standby, operating, standbyTax, operatingTax, total;
    void add(const TaxGroup& g) {
        standby += g.standby;
        operating += g.operating;
        standbyTax += g.standbyTax;
        operatingTax += g.operatingTax;
        total += g.total();
    }
};

QString Title(bool french, bool bGST) {
    return french ? QStringLiteral("Remise Nette de ") +
                        (bGST ? QStringLiteral("TPS/TVH") : QStringLiteral("TVQ")) +
                        QStringLiteral(" - Automobiles")
                  : QStringLiteral("Net Remittable ") +
                        (bGST ? QStringLiteral("GST/HST") : QStringLiteral("QST")) +
                        QStringLiteral(" Re. Automobile Taxable Benefits");
}

// A province code the table does not know gives no tax rather than a borrowed
// one; the user is told once, after the report, whose tax is missing.
void TellUnknownProvinces(const Selection& selection, const QVector<TaxGroup>& groups, bool bGST) {
    // names collects employees whose province is unknown, and figures collects the year figures
    // that are missing. Repeated entries are dropped, so each warning names each one once.
    QStringList names, figures;
    for (const TaxGroup& g : groups) {
        if (g.known) continue;
        const QString name = Text(selection.rows[g.first], "Name");
        if (g.missing.isEmpty()) {
            if (!names.contains(name)) names << name;
        } else if (!figures.contains(g.missing)) {
            figures << g.missing;
        }
    }
    // Tr picks the English or French text, so the messages name the tax in the user's language.
    const QString tax = bGST ? Tr(QStringLiteral("GST/HST"), QStringLiteral("TPS/TVH"))
                             : Tr(QStringLiteral("QST"), QStringLiteral("TVQ"));
    if (!names.isEmpty()) {
        const QString list = names.join(QStringLiteral(", "));
        MsgBox(
            Tr(QStringLiteral("No %1 could be worked out for these employees, whose province is "
                              "not known: %2.")
                   .arg(tax, list),
               QStringLiteral("Aucune %1 n'a pu être calculée pour ces employés, dont la province "
                              "est inconnue : %2.")
                   .arg(tax, list)),
            Buttons::Ok, Icon::Warning);
    }
    if (!figures.isEmpty()) {
        const QString list = figures.join(QStringLiteral(", "));
        MsgBox(Tr(QStringLiteral("No %1 was worked out where its remittance fractions were not "
                                 "published: %2.")
                      .arg(tax, list),
                  QStringLiteral("Aucune %1 n'a été calculée là où ses fractions de remise n'ont "
                                 "pas été publiées : %2.")
                      .arg(tax, list)),
               Buttons::Ok, Icon::Warning);
    }
}
// The command line cannot ask for a figure nobody published: it refuses the
// report, naming the figures and how to give them, and the run fails.
bool Refused(ReportContext& ctx, const UserFigures& figures) {
    // A report is refused only when some figure is still missing and the prompts cannot ask for
    // it. ctx.failed then marks the run as failed.
    if (figures.missing().isEmpty() || Core().prompts().asks()) return false;
    MsgBox(figures.refusal(), Buttons::Ok, Icon::Critical);
    ctx.failed = true;
    return true;
}
} // namespace

void PrintTaxReport(ReportContext& ctx, const Selection& selection, bool bCurr, bool bGST) {
    try {
        const bool french = ctx.French();
        PrintTarget& t = *ctx.target;
        // The same note is printed in each header and measured below to keep the company names
        // clear of it.
        const QString beforeReimbursements =
            Tx(french, "* before reimbursements", "* avant de remboursements");
        auto headings = [&](double& y) {
            t.fontSize = 8;
            PrintTextR(t, 7.8, y, beforeReimbursements);
            t.fontSize = 10;
            y += LineHt(t, 2);
            t.fontUnderline = true;
            PrintText(t, 0.5, y, Tx(french, "Employee Name", "Nom de l'Employé(e)"));
            t.fontUnderline = false;
            PrintTextR(t, 3.7, y, Tx(french, "*Standby", "*Droit d'"));
            PrintTextR(t, 4.4, y, Tx(french, "*Oper.", "*Frais"));
            t.fontUnderline = true;
            PrintTextC(t, 5.3, y, Tx(french, "Tax Included In", "Taxe inclus dans"));
            t.fontUnderline = false;
            // French has no "Total" on this line because its second heading line already says
            // "Total".
            if (!french) PrintTextR(t, 6.5, y, QStringLiteral("Total"));
            y += LineHt(t, 1);
            t.fontBold = true;
            t.fontUnderline = true;
            PrintText(t, 0.7, y, QStringLiteral("Prov."));
            PrintText(t, 1.3, y, Tx(french, "Dept.", "Dépt."));
            PrintText(t, 2.1, y, Tx(french, "File No.", "No de dossier"));
            PrintTextR(t, 3.7, y, Tx(french, "Charge", "Usage"));
            PrintTextR(t, 4.4, y, Tx(french, "Cost", "Fonc."));
            PrintTextR(t, 5.1, y, Tx(french, "S.C.", "D.U."));
            PrintTextR(t, 5.8, y, Tx(french, "O.C.", "F.F."));
            PrintTextR(t, 6.5, y, Tx(french, "Tax Incl.", "Total"));
            t.fontBold = false;
            t.fontUnderline = false;
            y += LineHt(t, 1.5);
        };
        CompanyReportFrame::Measures m;
        m.right = 7.8;
        m.stepLines = 0.5;
        m.footerY = 10.1;
        // The note stands at the right of the company's last line, in its bold.
        // The first header starts in the font the target has now.
        const double size = t.fontSize;
        const bool bold = t.fontBold;
        t.fontSize = 8;
        t.fontBold = true;
        // The names end a column gap before the note's 8-point bold width, measured from the right
        // edge at 7.8.
        m.namesRight = m.right - t.TextWidth(beforeReimbursements) - kColumnGap;
        t.fontSize = size;
        t.fontBold = bold;
        // The figures first: a figure nobody published is asked for before the page.
        UserFigures figures(State().Db);
        // Figures are gathered before the frame exists, so any figure is asked for before a page
        // is started.
        const QVector<TaxGroup> groups = TaxGroups(selection, ctx.company, bCurr, bGST, figures);
        // A refusal returns before the frame is made, so no page is printed.
        if (Refused(ctx, figures)) return;
        CompanyReportFrame frame(ctx, Title(french, bGST), YearText(bCurr), m, headings);
        double y = frame.Start();

        TaxTotals totals;
        // Each group takes two lines: the name and amounts on the first, and the province,
        // department and file number on the second.
        auto groupLine = [&](const TaxGroup& g) {
            const Row& r = selection.rows[g.first];
            t.fontSize = 10;
            // The name ends before the standby charge's headings.
            PrintTextFit(t, 0.5, y, Text(r, "Name"), 3.1 - 0.5 - kColumnGap);
            PrintTextR(t, 3.7, y, Amount(g.standby));
            PrintTextR(t, 4.4, y, Amount(g.operating));
            // Without fractions, the three tax columns stay blank while the amounts before
            // reimbursements still print.
            if (g.known) {
                PrintTextR(t, 5.1, y, Amount(g.standbyTax));
                PrintTextR(t, 5.8, y, Amount(g.operatingTax));
                PrintTextR(t, 6.5, y, Amount(g.total()));
            }
            y += LineHt(t, 1);
            PrintTextFit(t, 0.7, y, Text(r, "Prov"), 1.3 - 0.7 - kColumnGap);
            PrintTextFit(t, 1.3, y, Text(r, "Department"), 2.1 - 1.3 - kColumnGap);
            // Up to the standby charge's column, where the totals' rules go.
            PrintTextFit(t, 2.1, y, Text(r, "FileNumber"), 3.1 - 2.1 - kColumnGap);
            y += LineHt(t, 1.5);
        };
        int group = 0;
        for (int i = 0; i < selection.rows.size(); ++i) {
            // Even when the report stops at a full page, the warnings about groups without tax are
            // still given.
            if (frame.Full(y) && !frame.NextPage(y))
                return TellUnknownProvinces(selection, groups, bGST);
            // group walks the groups in step with the rows. A group's line is printed when the
            // next group's first row is reached, and a group is added to the totals at its own
            // first row. With groups starting at rows 0 and 2, row 0 adds group 0, and row 2
            // prints group 0 and then adds group 1.
            if (group + 1 < groups.size() && groups[group + 1].first == i)
                groupLine(groups[group++]);
            if (groups[group].first == i) totals.add(groups[group]);
        }
        // The last group has no following start to trigger it, so it is printed here.
        if (!groups.isEmpty()) groupLine(groups[group]);
        if (frame.Full(y) && !frame.NextPage(y))
            return TellUnknownProvinces(selection, groups, bGST);

        t.fontSize = 10;
        t.fontBold = true;
        PrintText(t, 1.3, y, Tx(french, "COMPANY TOTALS:", "TOTAUX :"));
        t.fontBold = false;
        const QString sample = QStringLiteral("999,999");
        auto total = [&](double x, Currency c) { PrintColumnTotal(t, x, y, Amount(c), sample); };
        total(3.7, totals.standby);
        total(4.4, totals.operating);
        total(5.1, totals.standbyTax);
        total(5.8, totals.operatingTax);
        total(6.5, totals.total);
        // The figures' note lines follow the totals, below a two-line gap.
        const QStringList note = figures.noteLines(french);
        if (!note.isEmpty()) {
            t.fontBold = false;
            y += LineHt(t, 2);
            t.fontSize = 8;
            for (const QString& line : note) {
                if (frame.Full(y) && !frame.NextPage(y))
                    return TellUnknownProvinces(selection, groups, bGST);
                // The size is set again for each line because a page break prints headings that
                // leave the font at 10.
                t.fontSize = 8;
                PrintTextFit(t, 0.5, y, line, m.right - 0.5);
                y += LineHt(t, 1);
            }
        }
        frame.Finish();
        // The warnings come only after the document is finished, so they do not interrupt the
        // printing.
        TellUnknownProvinces(selection, groups, bGST);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.PrintTaxReport"));
        // After an error the target's document is ended, provided there is a target.
        if (ctx.target) ctx.target->EndDoc();
    }
}

void ExportTaxReport(ReportContext& ctx, const Selection& selection, bool bCurr, bool bGST) {
    try {
        const bool french = ctx.French();
        ExportWriter out(ctx);
        out.Line({Title(french, bGST) + QStringLiteral(" (") + YearText(bCurr) + QLatin1Char(')')});
        out.Line({Tx(french, "Company:  ", "Compagnie : ") +
                  CStrX(ctx.company.value(QStringLiteral("Name1")))});
        out.Line(
            {Tx(french, "Employee Name", "Nom de l'Employé(e)"), QStringLiteral("Prov."),
             Tx(french, "Dept.", "Dépt."), Tx(french, "File No.", "No de dossier"),
             Tx(french, "Standby Charge", "Droit d'usage"), Tx(french, "Oper. Cost", "Frais Fonc."),
             Tx(french, "Tax Included In S.C.", "Taxe inclus dans D.U."),
             Tx(french, "Tax Included In O.C.", "Taxe inclus dans F.F."), QStringLiteral("Total")});
        UserFigures figures(State().Db);
        // The grouping and any request for figures happen before any data line is written.
        const QVector<TaxGroup> groups = TaxGroups(selection, ctx.company, bCurr, bGST, figures);
        if (Refused(ctx, figures)) return;
        TaxTotals totals;
        for (const TaxGroup& g : groups) {
            const Row& r = selection.rows[g.first];
            totals.add(g);
            QStringList line = {Text(r, "Name"),       Text(r, "Prov"),   Text(r, "Department"),
                                Text(r, "FileNumber"), Amount(g.standby), Amount(g.operating)};
            if (g.known)
                line << Amount(g.standbyTax) << Amount(g.operatingTax) << Amount(g.total());
            else
                line << QString() << QString() << QString();
            out.Line(line);
        }
        out.Line({Tx(french, "COMPANY TOTALS:", "TOTAUX :"), QString(), QString(), QString(),
                  Amount(totals.standby), Amount(totals.operating), Amount(totals.standbyTax),
                  Amount(totals.operatingTax), Amount(totals.total)});
        // Each note line becomes its own one-cell line after the totals.
        for (const QString& line : figures.noteLines(french))
            out.Line({line});
        out.Line({QString()});
        // Warns about groups without tax once the whole export is written.
        TellUnknownProvinces(selection, groups, bGST);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.ExportTaxReport"));
    }
}
