/*
 * Prints two forms for an employee to fill in by hand for a selected row: the input form with the
 * employer, employee and vehicle details, and a month's mileage log. Both start with StartPage and
 * end with FinishPage, which set the font so that each form's layout does not depend on what was
 * printed before. With the blankForm option the row's values give way to blank lines to write on.
 * The kilometres, reimbursements and log entries are always blank. Labels follow the employee's
 * language.
 */
#include "forms_report.h"

#include "average_cost.h"

#include "conversions.h"
#include "error_reporter.h"
#include "print_primitives.h"
#include "summary_report.h"
#include "text_forms.h"
#include "version.h"

namespace {

constexpr double kLeft = 0.7, kRight = 7.8, kFooterY = 10;
// The identification lines: values at 1.7 up to the labels at 4.9, values at 6.1
// up to the right rule; the vehicle's values at 4.3 up to the rule.
constexpr double kValueX = 1.7, kRightLabelX = 4.9, kRightValueX = 6.1, kVehicleValueX = 4.3;
// Each value's width ends a column gap before the label to its right, or at the right rule.
constexpr double kValueWidth = kRightLabelX - kValueX - kColumnGap,
                 kRightValueWidth = kRight - kRightValueX,
                 kVehicleValueWidth = kRight - kVehicleValueX;

// The forms are for the employee to fill in, so they follow the employee's
// language rather than the company's.
bool EmployeeFrench(const Row& r) {
    return CStrX(r.value(QStringLiteral("Language")))
               .trimmed()
               .compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
}

const Row& RowAt(const Selection& selection, int row) {
    // A row outside the selection yields an empty Row, so the form reads that row's fields as
    // empty.
    static const Row none;
    return row >= 0 && row < selection.rows.size() ? selection.rows[row] : none;
}

// Both texts are read as UTF-8, so the French accents are kept.
QString Tr(bool french, const char* english, const char* frenchText) {
    return french ? QString::fromUtf8(frenchText) : QString::fromUtf8(english);
}

// Starts the page: on paper the face is set anew so that it holds on the new page.
// The page starts in 10-point regular, the font each form ends in, so that what
// another report left behind cannot move the layout. Returns the first y, half a
// line below the top rule.
double StartPage(PrintTarget& t) {
    t.Setup(PrintTarget::Paper::Letter, PrintTarget::Orientation::Portrait);
    if (t.IsPrinter()) {
        t.fontName.clear();
        t.fontName = QStringLiteral("Arial");
    }
    t.fontSize = 10;
    t.fontBold = false;
    t.fontUnderline = false;
    PrintStandardLine(t, kLeft, 0.5, kRight, 0.5);
    return 0.5 + LineHt(t, 0.5);
}

// The font is reset before the program's name and version, so they look the same on every form.
void FinishPage(PrintTarget& t) {
    t.fontSize = 10;
    t.fontBold = false;
    t.fontUnderline = false;
    PrintTextR(t, kRight, kFooterY, QStringLiteral("Korimbo Ruva ") + AppVersion());
    t.NewPage();
}

// The value when there is one to print, else a blank line of that width.
QVariant ValueOr(PrintTarget& t, bool blank, const QVariant& value, double width) {
    // Returns the text itself, or an InputLine string of the given width for a blank form or an
    // empty value, so the caller prints either the same way.
    if (blank || IsEmptyString(value)) return InputLine(t, width);
    return CStrX(value);
}

QVariant AmountOr(PrintTarget& t, bool blank, Currency amount) {
    // A zero amount, whether entered or not, also gets a blank line.
    if (blank || amount == Currency()) return InputLine(t, 1);
    return FormatCur0(QVariant::fromValue(amount));
}

QVariant DateOr(PrintTarget& t, bool blank, const QVariant& value) {
    if (blank || IsEmptyDate(CDateX(value))) return InputLine(t, 1);
    return FormatDateMedium(value);
}

// A salesperson's vehicle counts at the company's average cost of the year.
Currency ShownCost(const Row& r, const Row& company, bool bCurr) {
    // A nonzero Salesperson flag switches to the company's average cost for the chosen year.
    if (CIntX(r.value(QStringLiteral("Salesperson"))) == 0)
        return CCurX(r.value(QStringLiteral("Cost")));
    return SalespersonCost(company, bCurr);
}

void UnderlinedHeading(PrintTarget& t, double& y, const QString& text) {
    t.fontUnderline = true;
    PrintText(t, 0.9, y, text);
    t.fontUnderline = false;
    // Two lines after the heading leave a gap before its first item.
    y += LineHt(t, 2);
}

} // namespace

void PrintDEForm(ReportContext& ctx, const Selection& selection, int row, bool bCurr,
                 const RunOptions& options) {
    try {
        PrintTarget& t = *ctx.target;
        const Row& r = RowAt(selection, row);
        const bool blank = options.blankForm;
        const bool french = EmployeeFrench(r);
        const bool leased = CIntX(r.value(QStringLiteral("Leased"))) != 0;
        // Shorthand for reading a field of the selected row by name.
        auto f = [&](const char* name) { return r.value(QLatin1String(name)); };

        double y = StartPage(t);
        // The title is set in 12-point bold, and 12-point regular then stays for the body of the
        // form.
        t.fontSize = 12;
        t.fontBold = true;
        PrintTextC(
            t, 4.25, y,
            Tr(french, "Automobile Taxable Benefit Input Form", "Avantage Imposable Automobile"));
        t.fontBold = false;
        y += LineHt(t, 1);
        // The second title line differs by language: the year in English, and the form's name with
        // the year in French.
        PrintTextC(t, 4.25, y,
                   Tr(french, "Taxation Year ", "Formule de Saisie de l'Information - ") +
                       YearText(bCurr));
        y += LineHt(t, 1.5);
        PrintStandardLine(t, kLeft, y, kRight, y);
        y += LineHt(t, 1.5);

        // Who the form is for.
        PrintText(t, kLeft, y, Tr(french, "Employer:", "Compagnie :"));
        PrintTextFit(t, kValueX, y,
                     ValueOr(t, blank, ctx.company.value(QStringLiteral("Name1")), 3), kValueWidth);
        PrintText(t, kRightLabelX, y, Tr(french, "File No.:", "No de dossier :"));
        PrintTextFit(t, kRightValueX, y, ValueOr(t, blank, f("FileNumber"), 1.5), kRightValueWidth);
        y += LineHt(t, 1);
        // Name2 is left off a blank form, and when it is printed it is not replaced by a blank
        // line.
        if (!blank)
            PrintTextFit(t, kValueX, y, ctx.company.value(QStringLiteral("Name2")), kValueWidth);
        PrintText(t, kRightLabelX, y, Tr(french, "Province:", "Province :"));
        PrintTextFit(t, kRightValueX, y, ValueOr(t, blank, f("Prov"), 1), kRightValueWidth);
        y += LineHt(t, 1);
        PrintText(t, kLeft, y, Tr(french, "Employee:", "Employé(e) :"));
        PrintTextFit(t, kValueX, y, ValueOr(t, blank, f("Name"), 3), kValueWidth);
        PrintText(t, kRightLabelX, y, Tr(french, "Department:", "Département :"));
        PrintTextFit(t, kRightValueX, y, ValueOr(t, blank, f("Department"), 1), kRightValueWidth);
        y += LineHt(t, 2);
        PrintStandardLine(t, kLeft, y, kRight, y);
        y += LineHt(t, 1);

        // The vehicle and what it cost.
        UnderlinedHeading(t, y, Tr(french, "Vehicle Information", "Description du Véhicule"));
        PrintText(t, 1.7, y, QStringLiteral("Description"));
        PrintTextFit(t, kVehicleValueX, y, ValueOr(t, blank, f("Description"), 3),
                     kVehicleValueWidth);
        y += LineHt(t, 1);
        PrintText(t, 1.7, y, Tr(french, "Serial no.", "Numéro de série"));
        PrintTextFit(t, kVehicleValueX, y, ValueOr(t, blank, f("SerialNumber"), 2),
                     kVehicleValueWidth);
        y += LineHt(t, 2);

        // The period suffix is left empty for a purchased vehicle and on a blank form.
        QString period;
        if (leased && !blank)
            period =
                CStrX(f("CostType")).trimmed().compare(QLatin1String("M"), Qt::CaseInsensitive) == 0
                    ? Tr(french, "/ Month", "/ mois")
                    : Tr(french, "/ Period", "/ période");
        // The word acquisition reads the same in both languages.
        const QString what =
            leased ? Tr(french, "lease", "location") : QStringLiteral("acquisition");
        QString costLabel = Tr(french, "Cost", "Coût");
        QString gstLabel = Tr(french, "GST/HST", "TPS/TVH");
        QString pstLabel = Tr(french, "PST", "TVP");
        // On a blank form the labels stay generic, since lease or purchase is not known; otherwise
        // they name the lease or the acquisition.
        if (!blank) {
            costLabel = leased ? Tr(french, "Lease cost (excl. insurance)",
                                    "Coût de location (excl. l'assurance)")
                               : Tr(french, "Acquisition cost", "Coût d'acquistion");
            gstLabel = Tr(french, "GST/HST on ", "TPS/TVH sur ") + what;
            pstLabel = Tr(french, "PST on ", "TVP sur ") + what;
        }
        // The taxes come from the current year's fields or the planning year's, chosen by bCurr.
        const Currency gst = CCurX(f(bCurr ? "GST" : "GSTPlan"));
        const Currency pst = CCurX(f(bCurr ? "PST" : "PSTPlan"));
        const std::pair<QString, QVariant> costs[] = {
            {costLabel, AmountOr(t, blank, ShownCost(r, ctx.company, bCurr))},
            {gstLabel, AmountOr(t, blank, gst)},
            {pstLabel, AmountOr(t, blank, pst)},
        };
        // A label wider than 2.5, the space from 1.7 to the values at 4.3 less 0.1, drops to 10
        // point. The values and the suffix are always 12 point.
        for (const auto& [label, value] : costs) {
            // The French lease label would run into its amount at 12 point.
            if (t.TextWidth(label) > 4.3 - 1.7 - 0.1) t.fontSize = 10;
            PrintText(t, 1.7, y, label);
            t.fontSize = 12;
            PrintText(t, 4.3, y, value);
            PrintText(t, 5.3, y, period);
            y += LineHt(t, 1);
        }
        y += LineHt(t, 1);

        // When it was available and how far it went; the kilometres are always
        // written in by hand.
        UnderlinedHeading(t, y, Tr(french, "Usage Information", "Utilisation"));
        PrintText(t, 1.7, y,
                  Tr(french, "Date vehicle made available", "Date de mise en disponibilité"));
        // Dates are printed when known and otherwise left to be written in.
        PrintText(t, 4.3, y, DateOr(t, blank, f("DateAvailable")));
        y += LineHt(t, 1);
        PrintText(t, 1.7, y, Tr(french, "Date vehicle returned", "Date de retour"));
        PrintText(t, 4.3, y, DateOr(t, blank, f("DateReturned")));
        y += LineHt(t, 1);
        // The French label is too long for 12 point.
        if (french) t.fontSize = 8;
        PrintText(t, 1.7, y,
                  Tr(french, "Days available, if not entire period",
                     "Jours disponible, si pas pour la période entière"));
        t.fontSize = 12;
        // This entry and those below are always blank lines, whether or not the form is blank.
        PrintText(t, 4.3, y, InputLine(t, 1));
        y += LineHt(t, 2);
        PrintText(t, 1.7, y, Tr(french, "Total kilometres driven", "Kilomètres parcourus - Total"));
        PrintText(t, 4.3, y, InputLine(t, 1));
        y += LineHt(t, 1);
        PrintText(t, 1.7, y,
                  Tr(french, "Personal kilometres driven", "Kilomètres parcourus - Personnel"));
        PrintText(t, 4.3, y, InputLine(t, 1));
        y += LineHt(t, 2);

        UnderlinedHeading(t, y, Tr(french, "Reimbursements", "Remboursements"));
        PrintText(t, 1.7, y, Tr(french, "Re. standby charge", "Droit d'usage"));
        PrintText(t, 4.3, y, InputLine(t, 1));
        y += LineHt(t, 1);
        PrintText(t, 1.7, y, Tr(french, "Re. operating costs", "Frais de fonctionnement"));
        PrintText(t, 4.3, y, InputLine(t, 1));
        y += LineHt(t, 1);
        // The asterisk at 1.6 ties actual operating costs to the footnote printed below at 0.9.
        PrintText(t, 1.6, y, QStringLiteral("*"));
        PrintText(t, 1.7, y, Tr(french, "Actual operating costs", "Frais de fonctionnement réels"));
        PrintText(t, 4.3, y, InputLine(t, 1));
        y += LineHt(t, 1);
        // 8 point stays in effect through the footnote, the spacing below it and the signature
        // caption; FinishPage sets 10 point back.
        t.fontSize = 8;
        PrintText(t, 1.7, y,
                  Tr(french, "(including GST/HST and PST)", "(incluant la TPS/TVH et la TVP)"));
        y += LineHt(t, 2);
        PrintText(t, 0.9, y, QStringLiteral("*"));
        PrintText(t, 1.0, y,
                  Tr(french,
                     "Only applicable where employee made reimbursements with respect to personal "
                     "use of the vehicle",
                     "Seulement lorsque l'employé(e) a effectué(e) des remboursements attribuables "
                     "à l'utilisation du "
                     "véhicule à des fins personnelles"));

        // Signatures.
        y += LineHt(t, 2);
        PrintStandardLine(t, kLeft, y, kRight, y);
        // 1.2 is added directly rather than as a line count, leaving a fixed space above the first
        // signature line whatever the font.
        y += 1.2;
        PrintText(t, 3.5, y, InputLine(t, 3));
        y += LineHt(t, 2);
        PrintTextC(t, 5, y, Tr(french, "Employee's signature", "Signature de l'employé(e)"));
        y += 0.5;
        PrintText(t, 3.5, y, InputLine(t, 3));

        FinishPage(t);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.PrintDEForm"));
        if (ctx.target) ctx.target->EndDoc();
    }
}

// The year flag is not used, so the log is the same for both years.
void PrintMileageLog(ReportContext& ctx, const Selection& selection, int row, bool,
                     const RunOptions& options) {
    try {
        PrintTarget& t = *ctx.target;
        const Row& r = RowAt(selection, row);
        const bool blank = options.blankForm;
        const bool french = EmployeeFrench(r);

        double y = StartPage(t);
        t.fontSize = 12;
        t.fontBold = true;
        PrintTextC(t, 4.25, y, Tr(french, "Automobile Mileage Log", "Registre du kilométrage"));
        t.fontBold = false;
        // The body goes back to 10 point, the size every log line is measured in.
        t.fontSize = 10;
        y += LineHt(t, 1.5);
        PrintStandardLine(t, kLeft, y, kRight, y);
        y += LineHt(t, 1.5);

        struct Ident {
            const char* label[2];
            const char* field;
            const char* right[2];
            double blankX, blankWidth, after;
        };
        // Each identification row holds the left label and field, the right label, where its blank
        // line starts, how wide that line is, and the gap to the next row.
        const Ident lines[] = {
            {{"Employee:", "Employé(e) :"}, "Name", {"Month, year:", "Mois, année :"}, 5.7, 2, 1.5},
            {{"File no.:", "No de dossier :"},
             "FileNumber",
             {"Odometer reading, start of month:", "Kilométrage au début du mois :"},
             6.9,
             0.8,
             1.5},
            {{"Vehicle:", "Véhicule :"},
             "Description",
             {"Odometer reading, end of month:", "Kilométrage à la fin du mois :"},
             6.9,
             0.8,
             2},
        };
        for (const Ident& l : lines) {
            PrintText(t, kLeft, y, Tr(french, l.label[0], l.label[1]));
            // The value ends before the label at 4.7.
            PrintTextFit(t, kValueX, y, ValueOr(t, blank, r.value(QLatin1String(l.field)), 2.7),
                         4.7 - kValueX - kColumnGap);
            PrintText(t, 4.7, y, Tr(french, l.right[0], l.right[1]));
            // The month and the odometer readings are always written in by hand, whether or not
            // the form is blank.
            PrintText(t, l.blankX, y, InputLine(t, l.blankWidth));
            y += LineHt(t, l.after);
        }
        PrintStandardLine(t, kLeft, y, kRight, y);
        y += LineHt(t, 2);

        const QString odometer = Tr(french, "Odometer", "Kilométrage");
        // Each heading is centred over its column below: the 0.8-wide columns starting at 0.7,
        // 1.7, 2.7 and 3.7 centre at 1.1, 2.1, 3.1 and 4.1; destination, 1.3 wide from 4.7,
        // centres at 5.35; purpose, 1.5 wide from 6.2, centres at 6.95.
        PrintTextC(t, 2.1, y, odometer);
        PrintTextC(t, 3.1, y, odometer);
        y += LineHt(t, 1);
        PrintTextC(t, 1.1, y, QStringLiteral("Date"));
        PrintTextC(t, 2.1, y, Tr(french, "Start", "au début"));
        PrintTextC(t, 3.1, y, Tr(french, "End", "à la fin"));
        PrintTextC(t, 4.1, y, Tr(french, "Total km", "Kilométres"));
        PrintTextC(t, 5.35, y, QStringLiteral("Destination"));
        PrintTextC(t, 6.95, y, Tr(french, "Purpose", "But"));

        // The font never changes here, so every page gets the same number of lines.
        // A line is added only when it still starts by 9.8: one more would run
        // into the footer.
        const QString narrow = InputLine(t, 0.8);
        const QString destination = InputLine(t, 1.3);
        const QString purpose = InputLine(t, 1.5);
        while (y + LineHt(t, 1.5) <= 9.8) {
            y += LineHt(t, 1.5);
            // Four narrow blank lines for the date, the starting odometer, the ending odometer and
            // the total kilometres, then the destination and the purpose.
            for (double x : {0.7, 1.7, 2.7, 3.7})
                PrintText(t, x, y, narrow);
            PrintText(t, 4.7, y, destination);
            PrintText(t, 6.2, y, purpose);
        }

        // FinishPage ends the single page; the log never runs onto a second one.
        FinishPage(t);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.PrintMileageLog"));
        if (ctx.target) ctx.target->EndDoc();
    }
}
