/*
 * Builds the employee and vehicle list in two forms: printed in landscape with page headers,
 * footers and a totals line, or written as three exports of the same selection (every field per
 * vehicle, one line per employee, one line per vehicle). Every report reads a year's field by
 * adding Cur or Plan to a stem, so bCurr picks the current or planned year throughout. Cost comes
 * from CostFigure, which uses the company's figure for a salesperson and adds the year's GST and
 * PST only on paper. A change of employee number between consecutive rows starts a new employee.
 * Each report catches its own errors and hands them to HandleError; after an error the printed
 * list also ends the target's document.
 */
#include "lists_report.h"

#include "average_cost.h"

#include "company_frame.h"
#include "conversions.h"
#include "error_reporter.h"
#include "print_primitives.h"
#include "summary_report.h"
#include "text_forms.h"

namespace {
// Currency totals go through the same FormatCur0 formatting as the row values that arrive as
// QVariants.
QString Amount(Currency c) {
    return FormatCur0(QVariant::fromValue(c));
}
QString Text(const Row& r, const char* f) {
    return CStrX(r.value(QLatin1String(f)));
}
// Any nonzero value of the field gives Yes and zero gives No.
QString YesNo(const Row& r, const char* f) {
    return CIntX(r.value(QLatin1String(f))) != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}
// Consecutive rows are compared by this number: a change starts a new employee in the printed list
// and a new line in the employee-only export.
int EmployeeOf(const Row& r) {
    return CLngX(r.value(QStringLiteral("Employee.EmployeeNumber")));
}
bool IsSalesperson(const Row& r) {
    return CIntX(r.value(QStringLiteral("Salesperson"))) != 0;
}

// The field of the chosen year: "DaysAvailable" gives DaysAvailableCur or DaysAvailablePlan.
QString YearField(const char* stem, bool bCurr) {
    return QLatin1String(stem) + (bCurr ? QLatin1String("Cur") : QLatin1String("Plan"));
}
QVariant YearValue(const Row& r, const char* stem, bool bCurr) {
    return r.value(YearField(stem, bCurr));
}

// A salesperson's vehicle counts at the company's average cost; paper adds the
// year's taxes to the others' cost, the exports keep the bare cost.
Currency CostFigure(const Row& r, const Row& company, bool bCurr, bool withTaxes) {
    // A salesperson's row ignores its own Cost and taxes; SalespersonCost gets the company row and
    // the year flag instead.
    if (IsSalesperson(r)) return SalespersonCost(company, bCurr);
    Currency cost = CCurX(r.value(QStringLiteral("Cost")));
    // Example: a Cost of 30,000 with a current-year GST of 1,500 and PST of 2,400 gives 33,900 on
    // paper and 30,000 in the exports.
    if (withTaxes)
        cost += CCurX(r.value(QLatin1String(bCurr ? "GST" : "GSTPlan"))) +
                CCurX(r.value(QLatin1String(bCurr ? "PST" : "PSTPlan")));
    return cost;
}

QString ListTitle(bool french) {
    return french ? QStringLiteral("Employés et Véhicules")
                  : QStringLiteral("Employee and Vehicle List");
}
// The English prefix keeps two spaces after the colon, the same text the pay period export writes
// before the company name.
QString CompanyPrefix(bool french) {
    return french ? QStringLiteral("Compagnie : ") : QStringLiteral("Company:  ");
}

// The lines every list export starts with: title with the year, then the company.
void BlockStart(ExportWriter& out, const ReportContext& ctx, const QString& title, bool bCurr) {
    // Each call to Line writes one record, so a one-element list gives a line with a single cell.
    out.Line({title + QStringLiteral(" (") + YearText(bCurr) + QLatin1Char(')')});
    out.Line({CompanyPrefix(ctx.French()) + CStrX(ctx.company.value(QStringLiteral("Name1")))});
}

// Right edges of the number columns, in the order the rows and totals fill them.
constexpr double kCostX = 6.8, kDaysX = 7.3, kTotalKmX = 7.9, kPersonalKmX = 8.4, kSbcX = 8.9,
                 kOpCostX = 9.4, kActualX = 9.9;
// kPageBottom is the lowest y at which a new row may still start; kFooterY lies below it, where
// the footer text goes.
constexpr double kLeft = 0.3, kRight = 10.3, kPageBottom = 7.15, kFooterY = 7.6;
// Where the texts of a row start: name, province, department, file number and
// vehicle; the vehicle ends before the cost column's amounts.
constexpr double kNameX = kLeft, kProvX = 0.5, kDeptX = 0.9, kFileX = 1.5, kVehicleX = 2.8,
                 kVehicleEnd = 6.3;

// Running sums of the printed list: employees counts changes of employee number and vehicles
// counts every row.
struct ListTotals {
    int employees = 0, vehicles = 0;
    Currency cost;
    qint64 days = 0, totalKm = 0, personalKm = 0; // many vehicles' sums need the width
    Currency sbc, opCost, actual;
};
} // namespace

// Prints rows in selection order. Each new employee gets an extra line, then a first line with the
// name and first vehicle, and the province, department and file number on the line below, which
// that employee's next vehicle shares. A page ends before a row once y passes kPageBottom.
// Cancelling at a page end returns at once, so no totals are printed.
void PrintEmployeeVehicleList(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        PrintTarget& t = *ctx.target;
        t.Setup(PrintTarget::Paper::Letter, PrintTarget::Orientation::Landscape);
        int page = 0;
        double y = 0;

        // Draws the page's top rule, the title and year, the company names and two heading lines,
        // and leaves y at the first row with the font at 9 point, neither bold nor underlined.
        auto header = [&] {
            if (t.IsPrinter()) {
                // The face is set anew so that it holds on the new page.
                t.fontName.clear();
                t.fontName = QStringLiteral("Arial");
            }
            // The page is counted here, so the footer written later by endPage shows the number of
            // the page this header began.
            ++page;
            PrintStandardLine(t, kLeft, 0.3, kRight, 0.3);
            y = 0.3 + LineHt(t, 0.5);
            t.fontSize = 12;
            t.fontBold = true;
            PrintText(t, kLeft, y, ListTitle(french));
            PrintTextR(
                t, kRight, y,
                (french ? QStringLiteral("Année Fiscale ") : QStringLiteral("Taxation Year ")) +
                    YearText(bCurr));
            y += LineHt(t, 1.5);
            PrintStandardLine(t, kLeft, y, kRight, y);
            y += LineHt(t, 1);

            const QString taxes = french ? QStringLiteral("* incluant les taxes")
                                         : QStringLiteral("* including taxes");
            t.fontSize = 8;
            // The company's names end before the note at the right.
            const double namesEnd = kRight - t.TextWidth(taxes) - kColumnGap;
            t.fontSize = 9;
            PrintCompanyNames(t, kLeft, y, CompanyPrefix(french), ctx.company, namesEnd);
            t.fontSize = 8;
            PrintTextR(t, kRight, y, taxes);

            t.fontSize = 9;
            y += LineHt(t, 1.5);
            t.fontBold = false;
            t.fontUnderline = true;
            PrintText(t, kLeft, y,
                      french ? QStringLiteral("Nom de l'employé(e)")
                             : QStringLiteral("Employee Name"));
            t.fontUnderline = false;
            // Each number column's heading is split over two lines and right-aligned at the same
            // edge as its values, e.g. "*Total" over "Cost"; the star refers to the taxes note
            // above.
            PrintTextR(t, kCostX, y, french ? QStringLiteral("*Coût") : QStringLiteral("*Total"));
            PrintTextR(t, kDaysX, y, french ? QStringLiteral("Jours") : QStringLiteral("Days"));
            PrintTextR(t, kTotalKmX, y, QStringLiteral("Km"));
            PrintTextR(t, kPersonalKmX, y, QStringLiteral("Km"));
            PrintTextR(t, kSbcX, y, french ? QStringLiteral("Remb.") : QStringLiteral("Reimb."));
            PrintTextR(t, kOpCostX, y, french ? QStringLiteral("Remb.") : QStringLiteral("Reimb."));
            PrintTextR(t, kActualX, y, french ? QStringLiteral("F.F.") : QStringLiteral("Actual"));
            y += LineHt(t, 1);
            t.fontUnderline = true;
            // These x positions equal kProvX, kDeptX, kFileX and kVehicleX, so the headings sit
            // over the texts the row loop places.
            PrintText(t, 0.5, y, QStringLiteral("Prov."));
            PrintText(t, 0.9, y, french ? QStringLiteral("Dépt.") : QStringLiteral("Dept."));
            PrintText(t, 1.5, y,
                      french ? QStringLiteral("No de dossier") : QStringLiteral("File No."));
            PrintText(t, 2.8, y,
                      french ? QStringLiteral("Description du Véhicule")
                             : QStringLiteral("Vehicle Description"));
            PrintTextR(t, kCostX, y, french ? QStringLiteral("Total") : QStringLiteral("Cost"));
            PrintTextR(t, kDaysX, y, french ? QStringLiteral("Disp.") : QStringLiteral("Avail."));
            PrintTextR(t, kTotalKmX, y, QStringLiteral("Total"));
            PrintTextR(t, kPersonalKmX, y, QStringLiteral("Pers."));
            PrintTextR(t, kSbcX, y, french ? QStringLiteral("D.U.") : QStringLiteral("S.C."));
            PrintTextR(t, kOpCostX, y, french ? QStringLiteral("F.F.") : QStringLiteral("O.C."));
            PrintTextR(t, kActualX, y, french ? QStringLiteral("Réels") : QStringLiteral("O.C."));
            t.fontBold = false;
            t.fontUnderline = false;
            y += LineHt(t, 1);
        };
        // Footer and end of page; false when the user asked to stop.
        auto endPage = [&] {
            t.fontSize = 8;
            t.fontBold = false;
            t.fontUnderline = false;
            PrintText(t, kLeft, kFooterY, CompanyReportFrame::FooterText(ctx.printedAt, french));
            PrintTextR(t, kRight, kFooterY, QStringLiteral("Page ") + QString::number(page));
            // The footer and page break are done before the cancel check, so the current page is
            // finished even when the report stops here.
            t.NewPage();
            return !ctx.cancelled();
        };

        header();
        ListTotals sum;
        // hasPrevious marks the first row, so the initial 0 in previous is never compared.
        bool hasPrevious = false;
        int previous = 0;
        for (const Row& r : selection.rows) {
            // The check runs only before a row, with y at the row's top line.
            if (y > kPageBottom) {
                if (!endPage()) return;
                header();
            }
            // Size and bold are reset for each row because the header and footer leave other font
            // settings behind.
            t.fontSize = 9;
            t.fontBold = false;
            ++sum.vehicles;
            // An employee whose rows are not consecutive counts again and gets a new name line.
            // For example, employee numbers 5, 5, 7, 5 count as three employees and four vehicles.
            const bool newEmployee = !hasPrevious || EmployeeOf(r) != previous;
            hasPrevious = true;
            previous = EmployeeOf(r);
            if (newEmployee) {
                // The extra line before a new employee also moves past the previous employee's
                // province line when that employee had only one vehicle.
                y += LineHt(t, 1);
                ++sum.employees;
            }
            // Here the cost includes the year's taxes, matching the starred heading and the taxes
            // note.
            const Currency cost = CostFigure(r, ctx.company, bCurr, true);
            const QVariant days = YearValue(r, "DaysAvailable", bCurr);
            const QVariant totalKm = YearValue(r, "TotalKm", bCurr);
            const QVariant personalKm = YearValue(r, "PersonalKm", bCurr);
            const QVariant sbc = YearValue(r, "SBCReimb", bCurr);
            const QVariant opCost = YearValue(r, "OpCostReimb", bCurr);
            const QVariant actual = YearValue(r, "ActualCost", bCurr);
            sum.cost += cost;
            // Values are converted only for the sums; the row prints the original QVariants
            // through FormatInt and FormatCur0.
            sum.days += CIntX(days);
            sum.totalKm += CLngX(totalKm);
            sum.personalKm += CLngX(personalKm);
            sum.sbc += CCurX(sbc);
            sum.opCost += CCurX(opCost);
            sum.actual += CCurX(actual);

            if (newEmployee) {
                // The name may run up to the vehicle column. The province, department and file
                // number go one line lower, each fitted to end a column gap before the next column
                // starts.
                PrintTextFit(t, kNameX, y, Text(r, "Name"), kVehicleX - kNameX - kColumnGap);
                const double below = y + LineHt(t, 1);
                PrintTextFit(t, kProvX, below, Text(r, "Prov"), kDeptX - kProvX - kColumnGap);
                PrintTextFit(t, kDeptX, below, Text(r, "Department"), kFileX - kDeptX - kColumnGap);
                PrintTextFit(t, kFileX, below, Text(r, "FileNumber"),
                             kVehicleX - kFileX - kColumnGap);
            }
            // The description is cut a column gap before kVehicleEnd, so it stays clear of the
            // cost amounts.
            PrintTextFit(t, kVehicleX, y, Text(r, "Description"),
                         kVehicleEnd - kVehicleX - kColumnGap);
            PrintTextR(t, kCostX, y, Amount(cost));
            PrintTextR(t, kDaysX, y, FormatInt(days));
            PrintTextR(t, kTotalKmX, y, FormatInt(totalKm));
            PrintTextR(t, kPersonalKmX, y, FormatInt(personalKm));
            PrintTextR(t, kSbcX, y, FormatCur0(sbc));
            PrintTextR(t, kOpCostX, y, FormatCur0(opCost));
            PrintTextR(t, kActualX, y, FormatCur0(actual));
            y += LineHt(t, 1);
        }

        // The totals go on the page of the last row, however far down it is.
        t.fontSize = 9;
        t.fontBold = true;
        y += LineHt(t, 1);
        // Example: 3 employees with 5 vehicles print "Total of 3 employees, 5 vehicles".
        PrintText(t, kLeft, y,
                  (french ? QStringLiteral("Total de ") : QStringLiteral("Total of ")) +
                      FormatInt(sum.employees) +
                      (french ? QStringLiteral(" employés, ") : QStringLiteral(" employees, ")) +
                      FormatInt(sum.vehicles) +
                      (french ? QStringLiteral(" véhicules") : QStringLiteral(" vehicles")));
        PrintTextR(t, kCostX, y, Amount(sum.cost));
        PrintTextR(t, kDaysX, y, FormatInt(sum.days));
        PrintTextR(t, kTotalKmX, y, FormatInt(sum.totalKm));
        PrintTextR(t, kPersonalKmX, y, FormatInt(sum.personalKm));
        PrintTextR(t, kSbcX, y, Amount(sum.sbc));
        PrintTextR(t, kOpCostX, y, Amount(sum.opCost));
        PrintTextR(t, kActualX, y, Amount(sum.actual));
        // Nothing follows the last page, so a cancel at this point no longer changes the output.
        endPage();
    } catch (const std::exception& e) {
        // The context string names the report for HandleError. When there is a target, EndDoc
        // closes the document started on it so far.
        HandleError(e, QStringLiteral("PrintReports.PrintEmployeeVehicleList"));
        if (ctx.target) ctx.target->EndDoc();
    }
}

// Writes one line per row with every employee and vehicle field. The cost column holds the bare
// cost, or the company's figure for a salesperson, and GST and PST get columns of their own.
void ExportEmployeeVehicleList(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        ExportWriter out(ctx);
        BlockStart(out, ctx, ListTitle(french), bCurr);
        if (french)
            out.Line({"Nom de l'employé(e)",
                      "Prov.",
                      "Dépt.",
                      "No de dossier",
                      "Vendeur",
                      "Langue",
                      "Périodes de paie",
                      "Calcul facultatif",
                      "Description du Véhicule",
                      "No. de série",
                      "Location",
                      "Type du coût",
                      "Coût Total",
                      "TPS/TVH",
                      "TVP",
                      "Date disponible",
                      "Date retournée",
                      "Jours Disp.",
                      "Km Total",
                      "Km Pers.",
                      "Remb. D.U.",
                      "Remb. F.F.",
                      "F.F. Réels"});
        else
            out.Line({"Employee Name",       "Prov.",         "Dept.",       "File No",
                      "Salesperson",         "Language",      "Pay Periods", "Use Optional Calc",
                      "Vehicle Description", "Serial Number", "Leased",      "Cost Type",
                      "Total Cost",          "GST",           "PST",         "Date Available",
                      "Date Returned",       "Days Avail.",   "Total Km",    "Pers. Km",
                      "Reimb. S.C.",         "Reimb. O.C.",   "Actual O.C."});
        // Each line has 23 cells, the same count as both heading lists; PayPeriods is formatted
        // through FormatCur0.
        for (const Row& r : selection.rows)
            out.Line({Text(r, "Name"),
                      Text(r, "Prov"),
                      Text(r, "Department"),
                      Text(r, "FileNumber"),
                      YesNo(r, "Salesperson"),
                      Text(r, "Language"),
                      FormatCur0(r.value(QStringLiteral("PayPeriods"))),
                      YesNo(r, "UseOptionalCalc"),
                      Text(r, "Description"),
                      Text(r, "SerialNumber"),
                      YesNo(r, "Leased"),
                      Text(r, "CostType"),
                      Amount(CostFigure(r, ctx.company, bCurr, false)),
                      FormatCur0(r.value(QStringLiteral("GST"))),
                      FormatCur0(r.value(QStringLiteral("PST"))),
                      FormatDateMedium(r.value(QStringLiteral("DateAvailable"))),
                      FormatDateMedium(r.value(QStringLiteral("DateReturned"))),
                      FormatInt(YearValue(r, "DaysAvailable", bCurr)),
                      FormatInt(YearValue(r, "TotalKm", bCurr)),
                      FormatInt(YearValue(r, "PersonalKm", bCurr)),
                      FormatCur0(YearValue(r, "SBCReimb", bCurr)),
                      FormatCur0(YearValue(r, "OpCostReimb", bCurr)),
                      FormatCur0(YearValue(r, "ActualCost", bCurr))});
        // A line with one empty cell closes the block.
        out.Line({QString()});
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.ExportEmployeeVehicleList"));
    }
}

void ExportEmplOnlyList(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        ExportWriter out(ctx);
        BlockStart(out, ctx, french ? QStringLiteral("Employés") : QStringLiteral("Employee List"),
                   bCurr);
        // The headings are Employee field names, so the file can be imported again.
        out.Line({"Name", "Prov", "Department", "FileNumber", "Salesperson", "Language",
                  "PayPeriods", "UseOptionalCalc"});
        bool hasPrevious = false;
        int previous = 0;
        for (const Row& r : selection.rows) {
            // Rows of one employee follow each other except under the cost order.
            if (hasPrevious && EmployeeOf(r) == previous) continue;
            hasPrevious = true;
            previous = EmployeeOf(r);
            out.Line({Text(r, "Name"), Text(r, "Prov"), Text(r, "Department"),
                      Text(r, "FileNumber"), YesNo(r, "Salesperson"), Text(r, "Language"),
                      FormatCur0(r.value(QStringLiteral("PayPeriods"))),
                      YesNo(r, "UseOptionalCalc")});
        }
        out.Line({QString()});
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.ExportEmplOnlyList"));
    }
}

// Writes one line per vehicle, keyed to its employee by Name and FileNumber; cost is written
// without taxes, which have columns of their own.
void ExportVehicleList(ReportContext& ctx, const Selection& selection, bool bCurr) {
    try {
        const bool french = ctx.French();
        ExportWriter out(ctx);
        BlockStart(out, ctx, french ? QStringLiteral("Véhicules") : QStringLiteral("Vehicle List"),
                   bCurr);
        // Vehicle field names of the year, with the employee's Name and FileNumber
        // as the columns that link a vehicle to its employee on import.
        QStringList headings = {"Name",   "FileNumber",    "Description", "SerialNumber",
                                "Leased", "CostType",      "Cost",        "GST",
                                "PST",    "DateAvailable", "DateReturned"};
        // With bCurr true this adds DaysAvailableCur through ActualCostCur; with false it adds the
        // Plan names. That makes 17 headings, matching the cells of each line.
        for (const char* stem :
             {"DaysAvailable", "TotalKm", "PersonalKm", "SBCReimb", "OpCostReimb", "ActualCost"})
            headings << YearField(stem, bCurr);
        out.Line(headings);
        for (const Row& r : selection.rows)
            out.Line({Text(r, "Name"), Text(r, "FileNumber"), Text(r, "Description"),
                      Text(r, "SerialNumber"), YesNo(r, "Leased"), Text(r, "CostType"),
                      Amount(CostFigure(r, ctx.company, bCurr, false)),
                      FormatCur0(r.value(QStringLiteral("GST"))),
                      FormatCur0(r.value(QStringLiteral("PST"))),
                      FormatDateMedium(r.value(QStringLiteral("DateAvailable"))),
                      FormatDateMedium(r.value(QStringLiteral("DateReturned"))),
                      FormatInt(YearValue(r, "DaysAvailable", bCurr)),
                      FormatInt(YearValue(r, "TotalKm", bCurr)),
                      FormatInt(YearValue(r, "PersonalKm", bCurr)),
                      FormatCur0(YearValue(r, "SBCReimb", bCurr)),
                      FormatCur0(YearValue(r, "OpCostReimb", bCurr)),
                      FormatCur0(YearValue(r, "ActualCost", bCurr))});
        out.Line({QString()});
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.ExportVehicleList"));
    }
}
