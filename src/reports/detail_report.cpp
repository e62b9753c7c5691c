/*
 * Prints one employee's detailed taxable-benefit computation for one vehicle, year and
 * jurisdiction and, when asked for, the employee's election form for the optional calculation.
 * PrintDetailReport computes the figures once through CalcTBVars, then calls Heading,
 * Identification, Facts and the standby and operating sections in turn, each advancing the shared
 * y. The sections draw a regular per-km column at Regular and an optional column at Optional, the
 * second only when the figures say the optional method is lower. Language follows the employee's
 * Language field throughout.
 */
#include "detail_report.h"

#include "average_cost.h"

#include "company_frame.h"
#include "conversions.h"
#include "error_reporter.h"
#include "figures.h"
#include "formulas.h"
#include "print_primitives.h"
#include "summary_report.h"
#include "text_forms.h"
#include "version.h"

#include <iterator>

namespace {
using Paper = PrintTarget::Paper;
using Orientation = PrintTarget::Orientation;

// Horizontal positions on the page; Regular, Optional, Work and OptionalWork are the right edges
// at which PrintTextR ends the amounts.
constexpr double Left = 0.7;
constexpr double Right = 7.8;
constexpr double Regular = 6.3;  // per-km method's results
constexpr double Optional = 7.7; // optional method's results
constexpr double Work = 5.6;     // the amounts that lead to a result
constexpr double OptionalWork = 7.0;
// The widest amount a working line is expected to hold; UnderLine takes each rule's length from
// it, so the rules match whatever the amount.
const QString Sample = QStringLiteral("9,999");

QString Amount(Currency c) {
    return FormatCur0(QVariant::fromValue(c));
}
QString Text(const Row& r, const char* f) {
    return CStrX(r.value(QLatin1String(f)));
}
QString Tr(bool french, const char* en, const char* fr) {
    return QString::fromUtf8(french ? fr : en);
}

// The employee's language decides, not the company's nor the interface's.
bool EmployeeFrench(const Row& row) {
    return UpperAllTrim(row.value(QStringLiteral("Language"))) == QLatin1String("F");
}

// The field of the year: the Cur field for the current year, the Plan field otherwise.
QVariant YearField(const Row& row, bool bCurr, const char* cur, const char* plan) {
    return row.value(QLatin1String(bCurr ? cur : plan));
}

// A salesperson is charged on the company's average cost, not on the vehicle's.
Currency ShownCost(const Row& row, const Row& company, bool bCurr) {
    if (CIntX(row.value(QStringLiteral("Salesperson"))) == 0)
        return CCurX(row.value(QStringLiteral("Cost")));
    return SalespersonCost(company, bCurr);
}

// "Printed on 05-Mar-15 at 14:30" without the program's name, which stands at the right.
QString PrintedOn(const QDateTime& when, bool french) {
    QString text = CompanyReportFrame::FooterText(when, french);
    const QString tail = QStringLiteral(" (Korimbo Ruva ") + AppVersion() + QLatin1Char(')');
    // When the footer text does not end with the program's name and version, it is returned whole.
    if (text.endsWith(tail)) text.chop(tail.size());
    return text;
}

QString ProgramText() {
    return QStringLiteral("Korimbo Ruva ") + AppVersion();
}

// Ignores the incoming y and starts at the top rule; the 12-point regular font it sets stays in
// effect for the body of the report.
void Heading(PrintTarget& t, double& y, bool french, bool bFed, bool bCurr) {
    y = 0.5;
    PrintStandardLine(t, Left, y, Right, y);
    y += LineHt(t, 0.5); // in the font the page starts with
    t.fontSize = 12;
    t.fontBold = false;
    t.fontUnderline = false;
    const QString title = french ? QStringLiteral("Le Calcul d'Avantage Imposable Automobile - ") +
                                       QString::fromUtf8(bFed ? "Fédéral" : "Provincial")
                                 : QString::fromLatin1(bFed ? "Federal" : "Provincial") +
                                       QStringLiteral(" Automobile Taxable Benefit Calculation");
    PrintText(t, Left, y, title);
    PrintTextR(t, Right, y, Tr(french, "Taxation Year ", "Année Fiscale ") + YearText(bCurr));
    y += LineHt(t, 1.5);
    PrintStandardLine(t, Left, y, Right, y);
    y += LineHt(t, 2);
}

// Values stand at 1.7, up to the labels at 5.2, and at 6.4, up to the right rule;
// the company's names, alone on their lines, go as far as the rule.
constexpr double ValueX = 1.7, RightLabelX = 5.2, RightValueX = 6.4;

// PrintCompanyNames leaves y on the last name line, and each row below first moves down one line,
// so the employee row falls just under Name2 when there is one.
void Identification(PrintTarget& t, double& y, bool french, const Row& row, const Row& company) {
    PrintText(t, Left, y, Tr(french, "Employer:", "Compagnie :"));
    PrintCompanyNames(t, ValueX, y, QString(), company, Right);
    const struct {
        const char *en, *fr, *field, *en2, *fr2, *field2;
    } lines[] = {
        {"Employee:", "Employé(e) :", "Name", "File No.:", "No de dossier :", "FileNumber"},
        {"Vehicle: ", "Véhicule :", "Description", "Province:", "Province :", "Prov"},
        {"Ser. no.: ", "No de série :", "SerialNumber",
         "Department:", "Département :", "Department"},
    };
    for (const auto& l : lines) {
        y += LineHt(t, 1);
        PrintText(t, Left, y, Tr(french, l.en, l.fr));
        // Left values are cut at the right-hand labels, less the column gap; right values are cut
        // at the right rule.
        PrintTextFit(t, ValueX, y, Text(row, l.field), RightLabelX - ValueX - kColumnGap);
        PrintText(t, RightLabelX, y, Tr(french, l.en2, l.fr2));
        PrintTextFit(t, RightValueX, y, Text(row, l.field2), Right - RightValueX);
    }
    y += LineHt(t, 1.5);
    PrintStandardLine(t, Left, y, Right, y);
    y += LineHt(t, 1);
}

void Facts(PrintTarget& t, double& y, bool french, const Row& row, const Row& company,
           const ReportFigures& f, bool bCurr) {
    // Leased is any nonzero value; a CostType of M marks a monthly lease and anything else a
    // per-period one.
    const bool leased = CIntX(row.value(QStringLiteral("Leased"))) != 0;
    const bool monthly = UpperAllTrim(row.value(QStringLiteral("CostType"))) == QLatin1String("M");
    // The suffix appears only for a leased vehicle, and only beside the three periodic cost lines.
    const QString period = !leased   ? QString()
                           : monthly ? Tr(french, "/ Month", "/ mois")
                                     : Tr(french, "/ Period", "/ période");
    // The word acquisition is the same in both languages.
    const QString on = leased ? Tr(french, "lease", "location") : QStringLiteral("acquisition");
    auto field = [&](const char* cur, const char* plan) {
        return FormatCur0(YearField(row, bCurr, cur, plan));
    };
    const struct {
        QString label, value;
        bool periodic;
    } facts[] = {
        {leased ? Tr(french, "Lease cost", "Coût de location")
                : Tr(french, "Acquisition cost", "Coût d'acquistion"),
         Amount(ShownCost(row, company, bCurr)), true},
        {Tr(french, "GST/HST on ", "TPS/TVH sur ") + on, field("GST", "GSTPlan"), true},
        {Tr(french, "PST on ", "TVP sur ") + on, field("PST", "PSTPlan"), true},
        {Tr(french, "Number of days vehicle available", "Nombre de jours de disponibilité"),
         field("DaysAvailableCur", "DaysAvailablePlan"), false},
        {Tr(french, "Number of months vehicle available", "Nombre de mois de disponibilité"),
         FormatCur(QVariant(f.RptMonths)), false},
        {Tr(french, "Total kilometres driven", "Kilomètres parcourus - Total"),
         field("TotalKmCur", "TotalKmPlan"), false},
        {Tr(french, "Personal kilometres driven", "Kilomètres parcourus - Personnel"),
         field("PersonalKmCur", "PersonalKmPlan"), false},
        {Tr(french, "Employee reimbursements re. standby charge",
            "Remboursements de l'employé(e) au sujet du droit d'usage"),
         field("SBCReimbCur", "SBCReimbPlan"), false},
        {Tr(french, "Employee reimbursements re. operating costs",
            "Remboursements de l'employé(e) au sujet des frais de fonctionnement"),
         field("OpCostReimbCur", "OpCostReimbPlan"), false},
        {Tr(french, "Actual operating costs", "Frais de fonctionnement réels"),
         field("ActualCostCur", "ActualCostPlan"), false},
    };
    const int count = int(std::size(facts));
    for (int i = 0; i < count; ++i) {
        PrintText(t, Left, y, facts[i].label);
        PrintTextR(t, 6.8, y, facts[i].value);
        if (facts[i].periodic) PrintText(t, 7.0, y, period);
        // The last fact is followed by one and a half lines instead of one, to set the rule apart.
        y += LineHt(t, i + 1 < count ? 1 : 1.5);
    }
    PrintStandardLine(t, Left, y, Right, y);
    y += LineHt(t, 1.5);
}

void SectionTitle(PrintTarget& t, double& y, const QString& title) {
    t.fontBold = true;
    t.fontUnderline = true;
    PrintText(t, Left, y, title);
    y += LineHt(t, 2);
    t.fontBold = false;
    t.fontUnderline = false;
}

void StandbyCharge(PrintTarget& t, double& y, bool french, const Row& row, const Row& company,
                   const ReportFigures& f, bool bCurr, bool optional) {
    y += LineHt(t, 1);
    SectionTitle(t, y, Tr(french, "Standby Charge", "Droit d'usage"));
    const double half = LineHt(t, 0.5);
    // A rate that rounds to 0.67 is shown as the stacked fraction 2 over 3, with the underlined 2
    // half a line above y and the 3 half a line below. Any other rate is shown as the rate times
    // 100 followed by a percent sign.
    if (f.RptSBCRate.roundedToCents() == *Currency::parseDecimal(QStringLiteral("0.67"))) {
        t.fontUnderline = true;
        PrintTextR(t, 1.5, y - half, QStringLiteral("2"));
        t.fontUnderline = false;
        PrintTextR(t, 1.5, y + half, QStringLiteral("3"));
    } else {
        PrintTextR(t, 1.5, y, CStrX(QVariant::fromValue(f.RptSBCRate * 100)) + QLatin1Char('%'));
    }
    // The base the charge rests on: a salesperson's is the average cost alone, so
    // taxes left on the vehicle must not show in the multiplication.
    const bool salesperson = CIntX(row.value(QStringLiteral("Salesperson"))) != 0;
    // For example, a cost of 30,000 with 1,500 GST and 2,400 PST gives a base of 33,900, while a
    // salesperson's base is the average cost alone.
    const Currency base = salesperson ? ShownCost(row, company, bCurr)
                                      : ShownCost(row, company, bCurr) +
                                            CCurX(YearField(row, bCurr, "GST", "GSTPlan")) +
                                            CCurX(YearField(row, bCurr, "PST", "PSTPlan"));
    // The multiplication runs left to right: rate, base ending at 2.5, months ending at 3.2, the
    // reduction fraction ending at 4.1, then the charge at Work.
    PrintText(t, 1.7, y, QStringLiteral("x"));
    PrintTextR(t, 2.5, y, Amount(base));
    // The months factor is printed unless the cost type reads P.
    if (UpperAllTrim(row.value(QStringLiteral("CostType"))) != QLatin1String("P")) {
        PrintText(t, 2.7, y, QStringLiteral("x"));
        PrintTextR(t, 3.2, y, CStrX(QVariant(f.RptMonths)));
    }
    // The reduction is printed only when its rate is not exactly 1, as numerator over divisor with
    // a bar as wide as the divisor's text.
    if (f.RptRednRate != 1.0f) {
        const QString divisor = Amount(f.RptRednDivisor);
        PrintText(t, 3.4, y, QStringLiteral("x"));
        PrintTextR(t, 4.1, y - half, Amount(f.RptRednNumerator));
        t.DrawLine(4.1 - t.TextWidth(divisor), y + half, 4.1, y + half);
        PrintTextR(t, 4.1, y + half, divisor);
    }
    PrintText(t, 4.3, y, QStringLiteral("="));
    PrintTextR(t, Work, y, Amount(f.RptSBC));

    // Two and a half lines leave room for the lower half of the fraction.
    y += LineHt(t, 2.5);
    PrintText(t, 1.5, y,
              Tr(french, "Less: Amount reimbursed by employee:",
                 "Moins : Montant remboursé par l'employé(e) :"));
    // The reimbursement is shown negated, as a subtraction.
    PrintTextR(t, Work, y, Amount(-CCurX(YearField(row, bCurr, "SBCReimbCur", "SBCReimbPlan"))));
    UnderLine(t, Work, y, Sample);
    y += LineHt(t, 1.5);
    // The net standby charge is the same under both methods, so the optional column repeats it.
    PrintTextR(t, Regular, y, Amount(f.RptSBCNet));
    if (optional) PrintTextR(t, Optional, y, Amount(f.RptSBCNet));
    y += LineHt(t, 1);
}

void OperatingCost(PrintTarget& t, double& y, bool french, const Row& row, const ReportFigures& f,
                   bool bCurr, bool optional) {
    SectionTitle(t, y, Tr(french, "Operating Costs", "Frais de fonctionnement"));
    // When reimbursements cover the operating costs only the note is printed; y stays on its
    // second line and Total still follows.
    if (f.RptOpCostZero) {
        y += LineHt(t, 1);
        PrintText(t, 1.5, y,
                  Tr(french, "Note: Employee reimbursements exceed operating costs ",
                     "Note: Les remboursements effectués par l'employé(e) excèdent les frais"));
        y += LineHt(t, 1);
        PrintText(t, 1.5, y,
                  Tr(french, "attributable to personal kilometres driven",
                     "de fonctionnement attribuables à l'utilisation personnelle"));
        return;
    }
    const bool salesperson = CIntX(row.value(QStringLiteral("Salesperson"))) != 0;
    // Personal kilometres times the per-km rate give the regular working amount; the optional
    // column shows RptOpCost beside it.
    PrintTextR(t, 1.5, y, FormatCur0(YearField(row, bCurr, "PersonalKmCur", "PersonalKmPlan")));
    PrintText(t, 1.6, y, QStringLiteral("x"));
    PrintTextR(t, 2.5, y, CStrX(QVariant::fromValue(OpCostRate(salesperson, bCurr))));
    PrintText(t, 2.6, y, QStringLiteral("="));
    PrintTextR(t, Work, y, Amount(f.RptOpCostPerKm));
    if (optional) PrintTextR(t, OptionalWork, y, Amount(f.RptOpCost));

    y += LineHt(t, 2);
    const QString reimbursed =
        Amount(-CCurX(YearField(row, bCurr, "OpCostReimbCur", "OpCostReimbPlan")));
    PrintText(t, 1.5, y,
              Tr(french, "Less: Amount reimbursed by employee:",
                 "Moins : Montant remboursé par l'employé(e) :"));
    PrintTextR(t, Work, y, reimbursed);
    // The reimbursement appears in both columns, since it reduces the amount of each method.
    UnderLine(t, Work, y, Sample);
    if (optional) {
        PrintTextR(t, OptionalWork, y, reimbursed);
        UnderLine(t, OptionalWork, y, Sample);
    }
    y += LineHt(t, 1);
    // The net amounts sit one line lower, each with a rule under it, ready for the total that
    // Total puts two lines further down.
    PrintTextR(t, Regular, y, Amount(f.RptOpCostPerKmNet));
    UnderLine(t, Regular, y, Sample);
    if (optional) {
        PrintTextR(t, Optional, y, Amount(f.RptOpCostNet));
        UnderLine(t, Optional, y, Sample);
    }
}

// Each total gets a double rule as long as its own text rather than the sample.
void Total(PrintTarget& t, double& y, bool french, bool bFed, const ReportFigures& f,
           bool optional) {
    y += LineHt(t, 2);
    const char* which = bFed ? "FEDERAL" : "PROVINCIAL";
    PrintText(t, 1.5, y,
              french ? QStringLiteral("TOTAL DE L'AVANTAGE IMPOSABLE - ") + QLatin1String(which)
                     : QStringLiteral("TOTAL ") + QLatin1String(which) +
                           QStringLiteral(" TAXABLE BENEFITS"));
    auto total = [&](double x, Currency amount) {
        const QString text = Amount(amount);
        PrintTextR(t, x, y, text);
        UnderLineDbl(t, x, y, text);
    };
    // The per-km total, the net standby charge plus the net per-km operating cost, always prints;
    // the optional total prints only beside it.
    total(Regular, f.RptTotalTBPerKm);
    if (optional) total(Optional, f.RptTotalTB);
}

// The employee's signed request for the optional calculation, federal or Quebec.
void PrintElectionForm(ReportContext& ctx, const Row& row, bool bFed, bool bCurr) {
    PrintTarget& t = *ctx.target;
    try {
        const bool french = EmployeeFrench(row);
        t.Setup(Paper::Letter, Orientation::Portrait);
        constexpr double middle = 4.25;
        double y = 0.5;
        PrintStandardLine(t, Left, y, Right, y);
        y += LineHt(t, 0.5);
        t.fontSize = 12;
        t.fontBold = true;
        t.fontUnderline = false;
        PrintTextC(t, middle, y,
                   french ? QStringLiteral("Avantage Imposable ") +
                                QString::fromUtf8(bFed ? "Fédéral" : "Québec") +
                                QStringLiteral(" Automobile")
                          : QString::fromLatin1(bFed ? "Federal" : "Quebec") +
                                QStringLiteral(" Automobile Taxable Benefit"));
        y += LineHt(t, 1);
        // The English form has a second title line; the French title stands alone.
        if (!french)
            PrintTextC(t, middle, y, QStringLiteral("Request to Use Optional Calculation"));
        t.fontBold = false;
        y += LineHt(t, 1);
        PrintTextC(t, middle, y, Tr(french, "Taxation Year ", "Année Fiscale ") + YearText(bCurr));
        y += LineHt(t, 1.5);
        PrintStandardLine(t, Left, y, Right, y);
        // The five-line and ten-line gaps leave room around the employer's names and the
        // statement.
        y += LineHt(t, 5);

        PrintText(t, 0.9, y, Tr(french, "Employer:  ", "Employeur :"));
        // Both company names are cut to fit before the right rule.
        PrintTextFit(t, 1.9, y, ctx.company.value(QStringLiteral("Name1")), Right - 1.9);
        y += LineHt(t, 1);
        PrintTextFit(t, 1.9, y, ctx.company.value(QStringLiteral("Name2")), Right - 1.9);

        y += LineHt(t, 10);
        if (french) {
            PrintText(t, 1.9, y,
                      QStringLiteral("Je demande par la présente que mon calcul d'avantage "
                                     "imposable soit effectué"));
            y += LineHt(t, 1);
            PrintText(t, 1.9, y,
                      bFed ? QStringLiteral("en vertu de l'article 6(1)(k) de la loi Canadienne de "
                                            "l'impôt sur le revenu.")
                           : QStringLiteral("en vertu de l'article 41.1 de la loi de l'impôt sur "
                                            "le revenu du Québec."));
        } else {
            PrintText(
                t, 1.9, y,
                QStringLiteral("I hereby elect to have my automobile benefit calculated pursuant"));
            y += LineHt(t, 1);
            PrintText(t, 1.9, y,
                      bFed ? QStringLiteral("to Section 6(1)(k) of the Canadian Income Tax Act.")
                           : QStringLiteral("to Section 41.1 of the Quebec Taxation Act."));
        }

        y += LineHt(t, 10);
        // A blank line for the signature, with the employee's name printed under it, then a
        // shorter one for the date.
        PrintText(t, 4.2, y, InputLine(t, 3));
        y += LineHt(t, 1.5);
        PrintTextFit(t, 4.2, y, row.value(QStringLiteral("Name")), Right - 4.2);
        y += LineHt(t, 5);
        PrintText(t, 4.2, y, InputLine(t, 1.5));
        y += LineHt(t, 1.5);
        PrintText(t, 4.2, y, QStringLiteral("Date"));

        t.fontSize = 10;
        // 10 point is set only for the program line at the foot of the page.
        PrintTextR(t, Right, 10, ProgramText());
        t.NewPage();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.PrintElectionForm"));
        t.EndDoc();
    }
}
} // namespace

void PrintDetailReport(ReportContext& ctx, const Selection& selection, int row, bool bFed,
                       bool bCurr, const RunOptions& options) {
    try {
        PrintTarget& t = *ctx.target;
        const Row& r = selection.rows.at(row);
        // The figures are computed once and drive every section; CalcTBVars reports its own errors
        // and returns what it had computed.
        const ReportFigures f = CalcTBVars(r, ctx.company, bFed, bCurr);
        const bool french = EmployeeFrench(r);
        // The second column, its headings and the election form all depend on the optional method
        // coming out lower.
        const bool optional = f.RptOptionalLower;
        t.Setup(Paper::Letter, Orientation::Portrait);

        double y = 0;
        Heading(t, y, french, bFed, bCurr);
        Identification(t, y, french, r, ctx.company);
        Facts(t, y, french, r, ctx.company, f, bCurr);
        // The column headings go in bold on the two lines just above the standby section, then the
        // font returns to regular.
        if (optional) {
            t.fontBold = true;
            PrintTextR(t, Regular, y, Tr(french, "Regular", "Régulier"));
            PrintTextR(t, Optional, y, Tr(french, "Optional", "Choix"));
            y += LineHt(t, 1);
            PrintTextR(t, Regular, y, Tr(french, "Calculation", "Calcul"));
            PrintTextR(t, Optional, y, Tr(french, "Calculation", "Calcul"));
            y += LineHt(t, 1);
            t.fontBold = false;
        }
        StandbyCharge(t, y, french, r, ctx.company, f, bCurr, optional);
        OperatingCost(t, y, french, r, f, bCurr, optional);
        Total(t, y, french, bFed, f, optional);

        // The footer is drawn at a fixed y of 10 in the body's font, with the printing date at the
        // left and the program's name at the right.
        PrintText(t, Left, 10, PrintedOn(ctx.printedAt, french));
        PrintTextR(t, Right, 10, ProgramText());
        t.NewPage();

        // The form is skipped when the user has stopped the run after the report page.
        if (!ctx.cancelled() && options.blankForm && optional)
            PrintElectionForm(ctx, r, bFed, bCurr);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.PrintDetailReport"));
        if (ctx.target) ctx.target->EndDoc();
    }
}
