/*
 * Tests the data-entry form (PrintDEForm) and the mileage log (PrintMileageLog) by drawing them
 * into a RecordingTarget and checking where each text lands, its size and weight, and which stored
 * values print or become blank input lines. Fixture opens a database and inserts one company,
 * cole() adds one employee with one vehicle, and print() builds the ReportContext, selects the
 * records and calls the form for row 0. The helpers read positions back from the recorded first
 * page, matching y within 1e-6. formsPdf instead renders real PDF files and reads them back with
 * the external pdfinfo and pdftotext tools.
 */
#include "currency.h"
#include "forms_report.h"
#include "open_database.h"
#include "print_primitives.h"
#include "program_state.h"
#include "report_run.h"
#include "selection.h"
#include "test_env.h"
#include "version.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// Parses a decimal literal into a Currency inside a QVariant; parseDecimal's result is
// dereferenced directly, so callers pass only literals that parse.
QVariant Cur(const char* t) {
    return QVariant::fromValue(*Currency::parseDecimal(QString::fromLatin1(t)));
}

// Members are built in declaration order, so TestEnv receives the state before the constructor
// opens the database. The locale guard fixes US English formatting, which the expected amounts
// such as "30,000" rely on.
struct Fixture {
    ProgramState state;
    TestEnv env{state};
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // avePlan is the company's planning-year average cost, while the current-year average is
    // always 27000; costLines passes "0" to check what a salesperson's planning cost falls back
    // to.
    explicit Fixture(const char* avePlan = "28000") {
        OpenDatabase();
        exec(QStringLiteral(
                 "INSERT INTO Company (Name1, Name2, Prov, Language, AveCostCurr, AveCostPlan) "
                 "VALUES ('Lakeshore Motors', 'Fleet Division', 'ON', 'E', ?, ?)"),
             {Cur("27000"), Cur(avePlan)});
    }
    // Runs one SQL statement with positional parameters on the fixture's database.
    void exec(const QString& sql, const QVariantList& p = {}) { state.Db.execute(sql, p); }
    // Builds "INSERT INTO table (k1,k2) VALUES (?,?)" with one mark per field. A QVariantMap's
    // keys() and values() come in the same key order, so columns and parameters line up. It
    // returns lastInsertId, which cole() uses as the vehicle's EmployeeNumber.
    int insert(const QString& table, const QVariantMap& fields) {
        QStringList marks(fields.size(), QStringLiteral("?"));
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, QStringList(fields.keys()).join(QLatin1Char(',')),
                      marks.join(QLatin1Char(','))),
             fields.values());
        return int(state.Db.lastInsertId());
    }
    // Cole: one car bought on 1 January 2015 for 30,000 plus taxes, not returned,
    // with kilometres and reimbursements on file (the forms never print those).
    void cole(const QVariantMap& employeeExtra = {}, const QVariantMap& vehicleExtra = {}) {
        // Base employee record; QVariantMap::insert(map) overwrites keys of the same name, so
        // employeeExtra replaces any of these fields and can add new ones such as Salesperson.
        QVariantMap e{{"CompanyNumber", 1}, {"Name", "Cole, Pat"},   {"FileNumber", "F-Col"},
                      {"Prov", "ON"},       {"Department", "SALES"}, {"Language", "E"},
                      {"PayPeriods", 26}};
        e.insert(employeeExtra);
        const int employee = insert(QStringLiteral("Employee"), e);
        // The tax fields differ between years (GST 1500 against GSTPlan 1600), so a test can tell
        // which year's taxes the form printed.
        QVariantMap v{{"CompanyNumber", 1},
                      {"EmployeeNumber", employee},
                      {"Description", "Camry"},
                      {"SerialNumber", "SN-Cam"},
                      {"Leased", false},
                      {"CostType", "C"},
                      {"Cost", Cur("30000")},
                      {"GST", Cur("1500")},
                      {"PST", Cur("2400")},
                      {"GSTPlan", Cur("1600")},
                      {"PSTPlan", Cur("2500")},
                      {"DateAvailable", QDate(2015, 1, 1)},
                      {"DateReturned", QDate(100, 1, 1)},
                      {"DaysAvailableCur", 365},
                      {"DaysAvailablePlan", 366},
                      {"TotalKmCur", 20000},
                      {"PersonalKmCur", 5000},
                      {"SBCReimbCur", Cur("100")},
                      {"OpCostReimbCur", Cur("1234")},
                      {"ActualCostCur", Cur("700")}};
        v.insert(vehicleExtra);
        insert(QStringLiteral("Vehicle"), v);
    }
    // Returns the single company row, which each print passes to the form.
    Row company() { return state.Db.select(QStringLiteral("SELECT * FROM Company")).first(); }
    // Only the year flag is set; every other report choice keeps its default.
    Selection select(bool currentYear = true) {
        ReportChoices c;
        c.currentYear = currentYear;
        return SelectRecords(state.Db, c, 1, -9999);
    }
    using Form = void (*)(ReportContext&, const Selection&, int, bool, const RunOptions&);
    // bCurr sets both the year of the selection and the year flag passed to the form, and blank is
    // carried through RunOptions. A failed QCOMPARE here returns only from print, so the calling
    // test goes on against whatever was recorded.
    void print(PrintTarget& t, Form form, bool blank = false, bool bCurr = true) {
        ReportContext ctx;
        ctx.target = &t;
        ctx.company = company();
        RunOptions o;
        o.blankForm = blank;
        const Selection s = select(bCurr);
        QCOMPARE(s.rows.size(), 1);
        form(ctx, s, 0, bCurr, o);
    }
};

// True only for a non-empty text made entirely of underscores; an empty text is not a blank line,
// so a label with nothing beside it fails the check.
bool IsBlankLine(const QString& text) {
    return !text.isEmpty() && text.count(QLatin1Char('_')) == text.size();
}

// The texts drawn at y from x on, left to right.
QStringList TextsFrom(const RecordingTarget& t, double x, double y) {
    // Keeps the non-line items of page 0 whose y matches within 1e-6 and whose x is at or right of
    // the given x. It then sorts them by x, so the order in which the form drew them does not
    // matter.
    QVector<RecordedItem> items;
    for (const RecordedItem& i : t.pages[0])
        if (!i.isLine && qAbs(i.y - y) < 1e-6 && i.x >= x) items << i;
    std::sort(items.begin(), items.end(),
              [](const RecordedItem& a, const RecordedItem& b) { return a.x < b.x; });
    QStringList out;
    for (const RecordedItem& i : items)
        out << i.text;
    return out;
}

// The texts on the line of a label, from its left; empty when the label is missing.
QStringList LineOf(const RecordingTarget& t, const QString& label) {
    // With no label, an empty list is returned, so a comparison against the expected list fails
    // rather than crashing.
    const RecordedItem* at = t.Find(0, label);
    return at ? TextsFrom(t, at->x, at->y) : QStringList();
}

// The text drawn at x on the line of a label.
QString ValueAt(const RecordingTarget& t, const QString& label, double x) {
    // "<no label>" tells a missing label apart from a label with nothing at x. The second case
    // returns an empty string, which costLines compares against the empty period of a purchase.
    const RecordedItem* at = t.Find(0, label);
    if (!at) return QStringLiteral("<no label>");
    for (const RecordedItem& i : t.pages[0])
        if (!i.isLine && qAbs(i.y - at->y) < 1e-6 && qAbs(i.x - x) < 1e-6) return i.text;
    return {};
}

// The y of every trip line of a mileage log: the narrow blank lines at the left margin.
QVector<double> TripLines(const RecordingTarget& t, int page) {
    // Only blank lines at x 0.7 and below the "Date" heading count, so blank lines in the header
    // block are never taken for trips. If the page has no "Date" heading, the list stays empty.
    QVector<double> ys;
    const RecordedItem* date = t.Find(page, QStringLiteral("Date"));
    for (const RecordedItem& i : t.pages[page])
        if (!i.isLine && qAbs(i.x - 0.7) < 1e-6 && IsBlankLine(i.text) && date && i.y > date->y)
            ys << i.y;
    return ys;
}

// Checks that the footer (program name plus AppVersion) is at 10 point, with y at 10 and its right
// edge at 7.8. The font size is set on measure first because TextWidth measures with the target's
// current font; a footer 2.0 wide must therefore start at 5.8.
void CheckFooter(PrintTarget& measure, const RecordingTarget& t) {
    const QString footer = QStringLiteral("Korimbo Ruva ") + AppVersion();
    const RecordedItem* f = t.Find(0, footer);
    QVERIFY(f);
    QCOMPARE(f->size, 10.0);
    QCOMPARE(f->y, 10.0);
    measure.fontSize = 10;
    QVERIFY(qAbs(f->x + measure.TextWidth(footer) - 7.8) < 1e-6);
}

// pdfinfo writes the page count and page size into *meta, and pdftotext -layout writes the page
// text to standard output ("-"). If a tool cannot start, its output is empty and the caller's
// contains() checks fail.
QString PdfText(const QString& pdf, QString* meta) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    *meta = QString::fromUtf8(info.readAllStandardOutput());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

// Each private slot is one test function run in turn by QTEST_MAIN.
class TstFormsReport : public QObject {
    Q_OBJECT
private slots:
    void filledForm();
    void costLines_data();
    void costLines();
    void blankForm();
    void frenchForm();
    void filledLog();
    void tripLinesAlike();
    void blankAndFrenchLog();
    void formsPdf();
};

// A filled form for a bought car in the current year must fit on one page after a single page
// setup.
void TstFormsReport::filledForm() {
    Fixture fx;
    fx.cole();
    RecordingTarget t;
    fx.print(t, PrintDEForm);
    QCOMPARE(t.pages.size(), 1);
    QCOMPARE(t.setups, 1);

    const RecordedItem* title = t.Find(0, QStringLiteral("Automobile Taxable Benefit Input Form"));
    QVERIFY(title);
    QVERIFY(title->bold);
    QCOMPARE(title->size, 12.0);
    // The title is centred on the 8.5-inch page: its x plus half its 12-point bold width must
    // equal 4.25.
    t.fontSize = 12, t.fontBold = true;
    QVERIFY(qAbs(title->x + t.TextWidth(title->text) / 2 - 4.25) < 1e-6);
    // Half a line of the default 10-point font below the top rule.
    t.fontSize = 10, t.fontBold = false;
    QVERIFY(qAbs(title->y - (0.5 + LineHt(t, 0.5))) < 1e-6);
    QVERIFY(t.Find(0, QStringLiteral("Taxation Year 2015")));

    // Identification: values at 1.7 and 6.1, the company's second name under the first.
    QCOMPARE(LineOf(t, QStringLiteral("Employer:")),
             QStringList({"Employer:", "Lakeshore Motors", "File No.:", "F-Col"}));
    // Values start at fixed columns, 1.7 for the left block and 6.1 for the right, whatever the
    // label widths.
    QCOMPARE(t.Find(0, QStringLiteral("Lakeshore Motors"))->x, 1.7);
    QCOMPARE(t.Find(0, QStringLiteral("F-Col"))->x, 6.1);
    const RecordedItem* name2 = t.Find(0, QStringLiteral("Fleet Division"));
    QVERIFY(name2);
    QCOMPARE(name2->x, 1.7);
    // Name2 shares the Province line, so the company's two names stack in the value column at 1.7.
    QCOMPARE(name2->y, t.Find(0, QStringLiteral("Province:"))->y);
    QCOMPARE(ValueAt(t, QStringLiteral("Province:"), 6.1), QStringLiteral("ON"));
    QCOMPARE(LineOf(t, QStringLiteral("Employee:")),
             QStringList({"Employee:", "Cole, Pat", "Department:", "SALES"}));

    // Vehicle block.
    const RecordedItem* heading = t.Find(0, QStringLiteral("Vehicle Information"));
    QVERIFY(heading && heading->underline);
    QCOMPARE(heading->x, 0.9);
    // Vehicle values and the amounts sit at column 4.3. The amounts are whole numbers with
    // thousands separators, e.g. Cost 30000 prints as "30,000".
    QCOMPARE(ValueAt(t, QStringLiteral("Description"), 4.3), QStringLiteral("Camry"));
    QCOMPARE(ValueAt(t, QStringLiteral("Serial no."), 4.3), QStringLiteral("SN-Cam"));
    QCOMPARE(LineOf(t, QStringLiteral("Acquisition cost")),
             QStringList({"Acquisition cost", "30,000"}));
    QCOMPARE(LineOf(t, QStringLiteral("GST/HST on acquisition")),
             QStringList({"GST/HST on acquisition", "1,500"}));
    QCOMPARE(LineOf(t, QStringLiteral("PST on acquisition")),
             QStringList({"PST on acquisition", "2,400"}));

    // Usage: the dates on file, and blank lines for what the employee writes in,
    // although the database holds kilometres and reimbursements.
    QCOMPARE(ValueAt(t, QStringLiteral("Date vehicle made available"), 4.3),
             QStringLiteral("01-Jan-15"));
    // Each of these labels gets an underscore line at 4.3, even though the vehicle row holds a
    // return date, days, kilometres and reimbursements.
    for (const char* label :
         {"Date vehicle returned", "Days available, if not entire period",
          "Total kilometres driven", "Personal kilometres driven", "Re. standby charge",
          "Re. operating costs", "Actual operating costs"}) {
        QVERIFY2(IsBlankLine(ValueAt(t, QLatin1String(label), 4.3)), label);
    }
    // The stored figures (20000 km, 5000 personal km, reimbursements 100 and 1234, actual cost
    // 700, 365 days) must not appear anywhere on the page.
    for (const char* never : {"20,000", "5,000", "100", "1,234", "700", "365"})
        QVERIFY2(!t.Texts(0).contains(QLatin1String(never)), never);
    // The long days label keeps 12 point, while the two notes are drawn at 8 point.
    QCOMPARE(t.Find(0, QStringLiteral("Days available, if not entire period"))->size, 12.0);
    QCOMPARE(t.Find(0, QStringLiteral("(including GST/HST and PST)"))->size, 8.0);
    QCOMPARE(t.Find(0, QStringLiteral("Employee's signature"))->size, 8.0);
    CheckFooter(t, t);
}

// Each row gives employee and vehicle overrides, the year, the planning average, the three cost
// labels, the expected values at 4.3 and the period text expected at 5.3.
void TstFormsReport::costLines_data() {
    QTest::addColumn<QVariantMap>("employee");
    QTest::addColumn<QVariantMap>("vehicle");
    QTest::addColumn<bool>("currentYear");
    QTest::addColumn<QByteArray>("avePlan");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("values"); // "_" for a blank line
    QTest::addColumn<QString>("period");

    const QStringList bought = {"Acquisition cost", "GST/HST on acquisition", "PST on acquisition"};
    // Leased vehicles use the lease labels. The taxes a row does not override come from cole's
    // defaults, as in "lease by period", where GST 1,500 and PST 2,400 print beside a cost of
    // 1,200.
    const QStringList lease = {"Lease cost (excl. insurance)", "GST/HST on lease", "PST on lease"};
    // The monthly lease has PST 0, which prints as a blank line, and a lowercase "m" cost type
    // still gives "/ Month".
    QTest::newRow("monthly lease")
        << QVariantMap{}
        << QVariantMap{{"Leased", true},
                       {"CostType", "m"},
                       {"Cost", Cur("450")},
                       {"GST", Cur("58")},
                       {"PST", Cur("0")}}
        << true << QByteArray("28000") << lease << QStringList{"450", "58", "_"} << "/ Month";
    QTest::newRow("lease by period")
        << QVariantMap{} << QVariantMap{{"Leased", true}, {"CostType", "P"}, {"Cost", Cur("1200")}}
        << true << QByteArray("28000") << lease << QStringList{"1,200", "1,500", "2,400"}
        << "/ Period";
    // In the planning year the cost stays 30,000, but the taxes switch to GSTPlan and PSTPlan,
    // 1,600 and 2,500.
    QTest::newRow("planning year")
        << QVariantMap{} << QVariantMap{} << false << QByteArray("28000") << bought
        << QStringList{"30,000", "1,600", "2,500"} << QString();
    // With cost and taxes all zero, every amount becomes an input line instead of "0".
    QTest::newRow("no cost, no taxes")
        << QVariantMap{} << QVariantMap{{"Cost", Cur("0")}, {"GST", Cur("0")}, {"PST", Cur("0")}}
        << true << QByteArray("28000") << bought << QStringList{"_", "_", "_"} << QString();
    // For a salesperson the cost is replaced by the company average: 27,000 in the current year
    // and 28,000 in the planning year, while the vehicle's own taxes still print.
    QTest::newRow("salesperson") << QVariantMap{{"Salesperson", true}} << QVariantMap{} << true
                                 << QByteArray("28000") << bought
                                 << QStringList{"27,000", "1,500", "2,400"} << QString();
    QTest::newRow("salesperson, planning")
        << QVariantMap{{"Salesperson", true}} << QVariantMap{} << false << QByteArray("28000")
        << bought << QStringList{"28,000", "1,600", "2,500"} << QString();
    // With a planning average of 0, the planning-year cost falls back to the current average of
    // 27,000, while the taxes still come from the planning fields.
    QTest::newRow("salesperson, no planning average")
        << QVariantMap{{"Salesperson", true}} << QVariantMap{} << false << QByteArray("0") << bought
        << QStringList{"27,000", "1,600", "2,500"} << QString();
}

void TstFormsReport::costLines() {
    QFETCH(QVariantMap, employee);
    QFETCH(QVariantMap, vehicle);
    QFETCH(bool, currentYear);
    QFETCH(QByteArray, avePlan);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, values);
    QFETCH(QString, period);
    // The fixture takes the planning average as a C string, so the QByteArray column is passed
    // through constData.
    Fixture fx(avePlan.constData());
    fx.cole(employee, vehicle);
    RecordingTarget t;
    fx.print(t, PrintDEForm, false, currentYear);
    // The year heading follows the flag: 2015 for the current year and 2016 for the planning year.
    QVERIFY(t.Find(0, currentYear ? QStringLiteral("Taxation Year 2015")
                                  : QStringLiteral("Taxation Year 2016")));
    for (int i = 0; i < 3; ++i) {
        const QString value = ValueAt(t, labels[i], 4.3);
        if (values[i] == QLatin1String("_"))
            QVERIFY2(IsBlankLine(value), qPrintable(labels[i] + QStringLiteral(": ") + value));
        else
            QCOMPARE(value, values[i]);
        // Purchases draw nothing at 5.3, so ValueAt returns an empty string there, matching the
        // empty period column.
        QCOMPARE(ValueAt(t, labels[i], 5.3), period);
    }
}

// Passing blank=true prints the same layout without any stored value, even for a record whose
// salesperson and lease settings would otherwise change the cost lines.
void TstFormsReport::blankForm() {
    Fixture fx;
    // A salesperson's monthly lease: the blank form still shows none of it.
    fx.cole({{"Salesperson", true}}, {{"Leased", true}, {"CostType", "M"}});
    RecordingTarget t;
    fx.print(t, PrintDEForm, true);
    QCOMPARE(t.pages.size(), 1);
    const QStringList texts = t.Texts(0);
    for (const char* known :
         {"Lakeshore Motors", "Fleet Division", "Cole, Pat", "F-Col", "ON", "SALES", "Camry",
          "SN-Cam", "27,000", "1,500", "01-Jan-15", "/ Month", "/ Period"})
        QVERIFY2(!texts.contains(QLatin1String(known)), known);
    // label names the line, x is where its input line starts, and width is the length in inches
    // passed to InputLine.
    struct Slot {
        const char* label;
        double x, width;
    };
    // InputLine takes a PrintTarget, and the blank form's input lines are compared at 12 point, so
    // the recording target is measured through this reference after setting its size.
    PrintTarget& m = t;
    m.fontSize = 12;
    for (const Slot& s :
         {Slot{"Employer:", 1.7, 3}, Slot{"File No.:", 6.1, 1.5}, Slot{"Province:", 6.1, 1},
          Slot{"Employee:", 1.7, 3}, Slot{"Department:", 6.1, 1}, Slot{"Description", 4.3, 3},
          Slot{"Serial no.", 4.3, 2}, Slot{"Cost", 4.3, 1}, Slot{"GST/HST", 4.3, 1},
          Slot{"PST", 4.3, 1}, Slot{"Date vehicle made available", 4.3, 1},
          Slot{"Date vehicle returned", 4.3, 1}}) {
        QCOMPARE(ValueAt(t, QLatin1String(s.label), s.x), InputLine(m, s.width));
    }
    // The second name line holds nothing at all.
    QCOMPARE(LineOf(t, QStringLiteral("Province:")).first(), QStringLiteral("Province:"));
    QCOMPARE(ValueAt(t, QStringLiteral("Province:"), 1.7), QString());
    // The blank form uses the short labels Cost, GST/HST and PST, each followed by one input line
    // and no period text.
    QCOMPARE(LineOf(t, QStringLiteral("Cost")), QStringList({"Cost", InputLine(m, 1)}));
    QCOMPARE(LineOf(t, QStringLiteral("GST/HST")), QStringList({"GST/HST", InputLine(m, 1)}));
    QCOMPARE(LineOf(t, QStringLiteral("PST")), QStringList({"PST", InputLine(m, 1)}));
    CheckFooter(t, t);
}

void TstFormsReport::frenchForm() {
    // The employee's language "f" is lowercase, and the form still switches to French.
    Fixture fx; // the company is English: the form follows the employee
    fx.cole({{"Language", "f"}}, {{"Leased", true}, {"CostType", "M"}, {"Cost", Cur("450")}});
    RecordingTarget t;
    fx.print(t, PrintDEForm);
    QVERIFY(t.Find(0, QStringLiteral("Avantage Imposable Automobile")));
    QVERIFY(t.Find(0, QStringLiteral("Formule de Saisie de l'Information - 2015")));
    QVERIFY(!t.Find(0, QStringLiteral("Employer:")));
    QCOMPARE(LineOf(t, QStringLiteral("Compagnie :")),
             QStringList({"Compagnie :", "Lakeshore Motors", "No de dossier :", "F-Col"}));
    QCOMPARE(LineOf(t, QStringLiteral("Employé(e) :")),
             QStringList({"Employé(e) :", "Cole, Pat", "Département :", "SALES"}));
    QCOMPARE(LineOf(t, QStringLiteral("Coût de location (excl. l'assurance)")),
             QStringList({"Coût de location (excl. l'assurance)", "450", "/ mois"}));
    // Too long for 12 point before the amount: a smaller size keeps them apart.
    const RecordedItem* lease = t.Find(0, QStringLiteral("Coût de location (excl. l'assurance)"));
    PrintTarget& m = t;
    m.fontSize = lease->size;
    QVERIFY(lease->x + m.TextWidth(lease->text) < 4.3 - 0.05);
    QCOMPARE(t.Find(0, QStringLiteral("450"))->size, 12.0);
    // The lease taxes show cole's default 1,500 and 2,400 next to a 450 monthly cost, each
    // followed by "/ mois".
    QCOMPARE(LineOf(t, QStringLiteral("TPS/TVH sur location")),
             QStringList({"TPS/TVH sur location", "1,500", "/ mois"}));
    QCOMPARE(LineOf(t, QStringLiteral("TVP sur location")),
             QStringList({"TVP sur location", "2,400", "/ mois"}));

    // The long French label is 8 point; its blank line and what follows are 12 point again.
    const QString days = QStringLiteral("Jours disponible, si pas pour la période entière");
    QCOMPARE(t.Find(0, days)->size, 8.0);
    m.fontSize = 12;
    // After the 8-point label, the input line beside it is measured back at 12 point.
    QCOMPARE(ValueAt(t, days, 4.3), InputLine(m, 1));
    QCOMPARE(t.Find(0, QStringLiteral("Kilomètres parcourus - Total"))->size, 12.0);
    QVERIFY(t.Find(0, QStringLiteral("Signature de l'employé(e)")));
    QVERIFY(t.Find(
        0, QStringLiteral(
               "Seulement lorsque l'employé(e) a effectué(e) des remboursements attribuables à "
               "l'utilisation du véhicule à des fins personnelles")));
}

// An empty FileNumber makes the log print an input line where the file number would go.
void TstFormsReport::filledLog() {
    Fixture fx;
    fx.cole({{"FileNumber", QString()}});
    RecordingTarget t;
    fx.print(t, PrintMileageLog);
    QCOMPARE(t.pages.size(), 1);
    const RecordedItem* title = t.Find(0, QStringLiteral("Automobile Mileage Log"));
    QVERIFY(title && title->bold && title->size == 12.0);
    PrintTarget& m = t;
    m.fontSize = 10;
    // Header values on the log use 10 point, so InputLine is measured at that size.
    QCOMPARE(LineOf(t, QStringLiteral("Employee:")),
             QStringList({"Employee:", "Cole, Pat", "Month, year:", InputLine(m, 2)}));
    // No file number on file: a blank line in its place.
    QCOMPARE(LineOf(t, QStringLiteral("File no.:")),
             QStringList({"File no.:", InputLine(m, 2.7),
                          "Odometer reading, start of month:", InputLine(m, 0.8)}));
    QCOMPARE(
        LineOf(t, QStringLiteral("Vehicle:")),
        QStringList({"Vehicle:", "Camry", "Odometer reading, end of month:", InputLine(m, 0.8)}));
    // The input lines of the right block start at 5.7 for the month and 6.9 for the odometer
    // readings.
    QCOMPARE(ValueAt(t, QStringLiteral("Month, year:"), 5.7), InputLine(m, 2));
    QCOMPARE(ValueAt(t, QStringLiteral("Odometer reading, end of month:"), 6.9), InputLine(m, 0.8));
    QCOMPARE(t.Find(0, QStringLiteral("Cole, Pat"))->size, 10.0);

    QCOMPARE(LineOf(t, QStringLiteral("Date")),
             QStringList({"Date", "Start", "End", "Total km", "Destination", "Purpose"}));
    // The column headings are centred: x plus half the 10-point width equals the given centre,
    // e.g. 1.1 for Date.
    for (const auto& [text, centre] :
         {std::pair{"Date", 1.1}, {"Total km", 4.1}, {"Destination", 5.35}, {"Purpose", 6.95}}) {
        const RecordedItem* i = t.Find(0, QLatin1String(text));
        QVERIFY2(qAbs(i->x + m.TextWidth(i->text) / 2 - centre) < 1e-6, text);
    }
    // The word Odometer appears twice on one line, above the Start and End columns.
    QCOMPARE(LineOf(t, QStringLiteral("Odometer")), QStringList({"Odometer", "Odometer"}));

    // Each trip line: four narrow blanks, then destination and purpose.
    const QVector<double> trips = TripLines(t, 0);
    QVERIFY(!trips.isEmpty());
    QCOMPARE(TextsFrom(t, 0, trips.first()),
             QStringList({InputLine(m, 0.8), InputLine(m, 0.8), InputLine(m, 0.8),
                          InputLine(m, 0.8), InputLine(m, 1.3), InputLine(m, 1.5)}));
    for (const auto& [x, width] :
         {std::pair{1.7, 0.8}, {2.7, 0.8}, {3.7, 0.8}, {4.7, 1.3}, {6.2, 1.5}}) {
        const QStringList at = TextsFrom(t, x, trips.last());
        QVERIFY(!at.isEmpty() && at.first() == InputLine(m, width));
    }
    // Lines fill the page down to 9.8 and stay clear of the footer at 10.
    QVERIFY(trips.last() <= 9.8);
    QVERIFY(trips.last() + LineHt(m, 1.5) > 9.8);
    QVERIFY(trips.last() + LineHt(m, 1) < 10.0);
    // Neighbouring trip lines are exactly 1.5 lines of 10-point text apart.
    for (int i = 1; i < trips.size(); ++i)
        QVERIFY(qAbs(trips[i] - trips[i - 1] - LineHt(m, 1.5)) < 1e-9);
    CheckFooter(t, t);
}

// Six runs cover three employees, each filled and blank. The first run sets the reference, and
// every other run must give the same y values.
void TstFormsReport::tripLinesAlike() {
    // Whatever the row, the language and the font left by the page before, the
    // page holds the same trip lines.
    QVector<double> reference;
    for (const QVariantMap& employee : {QVariantMap{}, QVariantMap{{"Language", "F"}},
                                        QVariantMap{{"Name", "A very long employee name, Jr."}}}) {
        for (bool blank : {false, true}) {
            Fixture fx;
            fx.cole(employee);
            RecordingTarget t;
            // Starting the target at 14-point bold checks that the log sets its own font before
            // measuring line heights.
            t.fontSize = 14; // what another report may have left behind
            t.fontBold = true;
            fx.print(t, PrintMileageLog, blank);
            QCOMPARE(t.pages.size(), 1);
            const QVector<double> trips = TripLines(t, 0);
            if (reference.isEmpty()) reference = trips;
            QCOMPARE(trips, reference);
        }
    }
    // The reference must hold more than 20 trip lines, so matching lists cannot both be short or
    // empty.
    QVERIFY(reference.size() > 20);
}

void TstFormsReport::blankAndFrenchLog() {
    {
        Fixture fx;
        fx.cole();
        RecordingTarget t;
        fx.print(t, PrintMileageLog, true);
        PrintTarget& m = t;
        m.fontSize = 10;
        // On the blank log each header value becomes a 2.7-inch input line at 1.7, and none of the
        // stored texts appear.
        for (const char* label : {"Employee:", "File no.:", "Vehicle:"})
            QCOMPARE(ValueAt(t, QLatin1String(label), 1.7), InputLine(m, 2.7));
        for (const char* known : {"Cole, Pat", "F-Col", "Camry"})
            QVERIFY2(!t.Find(0, QLatin1String(known)), known);
    }
    {
        Fixture fx;
        fx.cole({{"Language", "F"}});
        RecordingTarget t;
        fx.print(t, PrintMileageLog);
        QVERIFY(t.Find(0, QStringLiteral("Registre du kilométrage")));
        // Only the first three items of each French header line are checked, the label, the value
        // and the right-hand label.
        QCOMPARE(LineOf(t, QStringLiteral("Employé(e) :")).mid(0, 3),
                 QStringList({"Employé(e) :", "Cole, Pat", "Mois, année :"}));
        QCOMPARE(LineOf(t, QStringLiteral("No de dossier :")).mid(0, 3),
                 QStringList({"No de dossier :", "F-Col", "Kilométrage au début du mois :"}));
        QCOMPARE(LineOf(t, QStringLiteral("Véhicule :")).mid(0, 3),
                 QStringList({"Véhicule :", "Camry", "Kilométrage à la fin du mois :"}));
        QCOMPARE(LineOf(t, QStringLiteral("Date")),
                 QStringList({"Date", "au début", "à la fin", "Kilométres", "Destination", "But"}));
        QCOMPARE(LineOf(t, QStringLiteral("Kilométrage")),
                 QStringList({"Kilométrage", "Kilométrage"}));
    }
}

// One fixture serves all three files. Each PrinterTarget lives in its own block, so it is
// destroyed after EndDoc and before its file is read.
void TstFormsReport::formsPdf() {
    Fixture fx;
    fx.cole({}, {{"Leased", true}, {"CostType", "M"}, {"Cost", Cur("450")}});
    const struct {
        const char* file;
        Fixture::Form form;
        bool blank;
        const char* expect;
    } cases[] = {{"entry.pdf", PrintDEForm, false, "Lease cost (excl. insurance)"},
                 {"blank-entry.pdf", PrintDEForm, true, "Employee's signature"},
                 {"log.pdf", PrintMileageLog, false, "Odometer reading, start of month:"}};
    for (const auto& c : cases) {
        const QString pdf = fx.env.path(QLatin1String(c.file));
        {
            PrinterTarget t(QString(), pdf);
            fx.print(t, c.form, c.blank);
            t.EndDoc();
        }
        QString meta;
        const QString page = PdfText(pdf, &meta);
        // Each PDF must have exactly one page of 612 by 792 points, US Letter portrait.
        QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(meta));
        QVERIFY2(meta.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(meta));
        QVERIFY2(page.contains(QLatin1String(c.expect)), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Korimbo Ruva ") + AppVersion()));
        // The employee's name must appear in the filled forms and be absent from the blank one.
        QCOMPARE(page.contains(QStringLiteral("Cole, Pat")), !c.blank);
    }
}

QTEST_MAIN(TstFormsReport)
#include "tst_forms_report.moc"
