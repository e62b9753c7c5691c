/*
 * Tests the detailed automobile taxable-benefit report by seeding a fresh database with one
 * company, employee and vehicle, printing onto a RecordingTarget, then checking the recorded
 * texts, positions, fonts and rules. Fixture owns the ProgramState and the seed data, and each
 * test may change vehicle or company fields before making a Run. Run reads the company row in its
 * constructor, while print selects rows only when it is called. Run hands every selected row to
 * PrintDetailReport for one jurisdiction and year. The helpers read the recording back as
 * x-ordered lines, right edges and horizontal rules; one test prints to a PDF file instead.
 */
#include "company_frame.h"
#include "currency.h"
#include "detail_report.h"
#include "km_rates.h"
#include "open_database.h"
#include "print_primitives.h"
#include "program_state.h"
#include "report_run.h"
#include "selection.h"
#include "test_env.h"
#include "version.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// Parses a decimal literal into a Currency and dereferences the result, so only well-formed
// amounts such as "30000" are passed here.
Currency C(const char* t) {
    return *Currency::parseDecimal(QString::fromLatin1(t));
}

// One company with one employee and one vehicle; the tests change what they need.
struct Fixture {
    ProgramState state;
    // Declared after state so that state is fully constructed before env receives it; swapping the
    // two members would hand env an object not yet built.
    TestEnv env{state};
    Fixture() {
        // The rates are set before anything prints; 0.27 is the per-km figure the current-year
        // operating cost lines expect, e.g. 5,000 x 0.27 = 1,350.
        SetKmRates(0.27f, 0.24f);
        // The database must be open before the company insert below, and every later query in the
        // fixture depends on that company.
        OpenDatabase();
        exec(QStringLiteral(
            "INSERT INTO Company (Name1, Name2, Prov, Language) VALUES ('Lakeshore Motors', "
            "'Fleet Division', 'ON', 'E')"));
    }
    // Runs one statement with positional bindings on the fixture's database; no result comes back
    // to the caller.
    void exec(const QString& sql, const QVariantList& p = {}) { state.Db.execute(sql, p); }
    // The worked example: a purchase of 30,000 + 1,500 + 2,400, the whole year,
    // 20,000 km of which 5,000 personal.
    void employee(const QString& name, const QString& prov = QStringLiteral("ON"),
                  const QString& language = QStringLiteral("E"), bool optional = false) {
        // The employee belongs to company 1, the only company the constructor inserts; optional is
        // stored in UseOptionalCalc, which the tests tie to the Regular and Optional columns.
        exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, "
                            "Department, Language, "
                            "UseOptionalCalc) VALUES (1, ?, 'F-17', ?, 'SALES', ?, ?)"),
             {name, prov, language, optional});
        // The new employee's key links the vehicle inserted below to this employee.
        const int e = int(state.Db.lastInsertId());
        // Cost 30,000 plus GST 1,500 plus PST 2,400 gives the 33,900 base on the standby line.
        // DaysAvailablePlan is 0 and no planning kilometres are given, so planningYear sets those
        // before printing.
        exec(QStringLiteral("INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, "
                            "SerialNumber, Leased, "
                            "CostType, Cost, GST, PST, GSTPlan, PSTPlan, DateAvailable, "
                            "DateReturned, DaysAvailableCur, "
                            "DaysAvailablePlan, TotalKmCur, PersonalKmCur) VALUES (1, ?, 'Camry', "
                            "'SN123', ?, 'C', ?, "
                            "?, ?, ?, ?, ?, ?, 365, 0, 20000, 5000)"),
             {e, false, QVariant::fromValue(C("30000")), QVariant::fromValue(C("1500")),
              QVariant::fromValue(C("2400")), QVariant::fromValue(C("1500")),
              QVariant::fromValue(C("2400")), QDate(2015, 1, 1), QDate(100, 1, 1)});
    }
    // "Cost=500;CostType=M": money fields are bound as amounts, the others as they read.
    void setVehicle(const QString& assignments) {
        // Static, so it is built once; it decides which fields get a Currency binding: the cost
        // and tax columns, any name containing Reimb and any starting with ActualCost, e.g.
        // OpCostReimbCur and ActualCostCur.
        static const QRegularExpression money(
            QStringLiteral("^(Cost|GST|PST|GSTPlan|PSTPlan|.*Reimb.*|ActualCost.*)$"));
        // Each "field=value" pair becomes its own UPDATE with no WHERE clause, so it reaches every
        // vehicle; the fixture makes only one.
        for (const QString& a : assignments.split(QLatin1Char(';'))) {
            // section from index 1 with no end keeps everything after the first '=', so the value
            // is the rest of the pair.
            const QString field = a.section(QLatin1Char('='), 0, 0),
                          value = a.section(QLatin1Char('='), 1);
            // The field name goes into the SQL text through arg and the value through a binding; a
            // non-money value is bound as its string, e.g. "Leased=1" binds "1".
            exec(QStringLiteral("UPDATE Vehicle SET %1 = ?").arg(field),
                 {money.match(field).hasMatch()
                      ? QVariant::fromValue(*Currency::parseDecimal(value))
                      : QVariant(value)});
        }
    }
    // The first Company row, which the fixture's single insert makes.
    Row company() { return state.Db.select(QStringLiteral("SELECT * FROM Company")).first(); }
    // Selects the rows a detailed-computation run prints; bCurr false picks the planning-year
    // figures that planningYear relies on.
    Selection select(bool bCurr = true) {
        ReportChoices c;
        c.kind = ReportKind::DetailedComputation;
        c.currentYear = bCurr;
        return SelectRecords(state.Db, c, 1, -9999);
    }
};

// Prints the rows' pages (each row federal, then provincial when asked) on a recording.
struct Run {
    // Every page of this run is recorded here. ctx.target points at this member, so a copy of a
    // Run would still print into the original's t.
    RecordingTarget t;
    ReportContext ctx;
    RunOptions options;
    explicit Run(Fixture& fx, bool blankForm = false) {
        ctx.target = &t;
        // Read once here, so later company changes never reach this Run;
        // optionalColumnAndElectionForm builds a new Run after clearing Name2.
        ctx.company = fx.company();
        // A fixed print time makes the footer checkable as "Printed on 05-Mar-15 at 14:30".
        ctx.printedAt = QDateTime(QDate(2015, 3, 5), QTime(14, 30));
        options.kind = ReportKind::DetailedComputation;
        // blankForm asks for the election page. With it off, as for plain in
        // optionalColumnAndElectionForm, only the computation page prints.
        options.blankForm = blankForm;
    }
    // bFed picks federal or provincial and bCurr picks the year. Each call appends to the same
    // recording, so two calls stack their pages, as federalAndQuebecPages counts.
    void print(Fixture& fx, bool bFed = true, bool bCurr = true) {
        const Selection s = fx.select(bCurr);
        // Each selected row is printed by its index into the same Selection.
        for (int i = 0; i < s.rows.size(); ++i)
            PrintDetailReport(ctx, s, i, bFed, bCurr, options);
    }
};

// qFatal aborts the whole test binary rather than failing one check, and names the text it could
// not find on that page.
const RecordedItem& Item(const RecordingTarget& t, int page, const QString& text) {
    const RecordedItem* i = t.Find(page, text);
    if (!i) qFatal("missing text: %s", qPrintable(text));
    return *i;
}

// The texts on the line at y, left to right.
QStringList LineAt(const RecordingTarget& t, int page, double y) {
    QVector<RecordedItem> items;
    for (const RecordedItem& i : t.pages[page])
        if (!i.isLine && qAbs(i.y - y) < 1e-9) items << i;
    // Orders the texts by x; texts sharing an x have no defined order, since std::sort is not
    // stable.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    QStringList out;
    for (const auto& i : items)
        out << i.text;
    return out;
}

// Where a right-aligned text ends.
double RightEdge(const RecordedItem& i) {
    RecordingTarget m;
    m.fontSize = i.size;
    m.fontBold = i.bold;
    QString text = i.text;
    // A parenthesised amount such as "(100)" is measured without its closing ')', so its edge is
    // where the digits end and it lines up with plain amounts in the same column.
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) text.chop(1);
    // The width comes from a scratch RecordingTarget carrying the item's size and boldness.
    return i.x + m.TextWidth(text);
}

// The horizontal rules of a page that span [x1, x2] (within a hundredth).
QVector<RecordedItem> RulesEndingAt(const RecordingTarget& t, int page, double x2) {
    QVector<RecordedItem> out;
    for (const RecordedItem& i : t.pages[page])
        if (i.isLine && qAbs(i.y - i.y2) < 1e-9 && qAbs(i.x2 - x2) < 1e-9) out << i;
    return out;
}

// Half a line of the page's 12-point text.
double HalfLine() {
    RecordingTarget m;
    m.fontSize = 12;
    // Stacked fraction parts sit this far above and below their line, as the standby tests check.
    return LineHt(m, 0.5);
}

// A blank to fill in, as wide as the form's 12-point text draws it.
QString Blank(double width) {
    RecordingTarget m;
    m.fontSize = 12;
    // Built with the same InputLine call at 12 points, so the expected blank equals the one the
    // election form draws for that width.
    return InputLine(m, width);
}

bool Near(double a, double b) {
    // The 1e-6 tolerance absorbs floating-point drift in the layout arithmetic.
    return qAbs(a - b) < 1e-6;
}

} // namespace

// Qt Test runs each private slot as one test; standbyLine takes its rows from standbyLine_data.
class TstDetailReport : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void optionalColumnAndElectionForm();
    void standbyLine_data();
    void standbyLine();
    void operatingCostsReimbursed();
    void frenchEmployeeInEnglishCompany();
    void federalAndQuebecPages();
    void planningYear();
    void salespersonBase();
    void pdf();
};

void TstDetailReport::workedExample() {
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"));
    Run run(fx, true); // no election form: the optional method is not lower
    run.print(fx);
    const RecordingTarget& t = run.t;
    // One setup and one page: the employee is not marked optional, so neither the Optional column
    // nor the election page appears, even with blankForm set.
    QCOMPARE(t.setups, 1);
    QCOMPARE(t.pages.size(), 1);
    const QStringList texts = t.Texts(0);
    QCOMPARE(texts.mid(0, 2),
             QStringList({"Federal Automobile Taxable Benefit Calculation", "Taxation Year 2015"}));
    // Comparing whole lines left to right proves that each label and its value share one y.
    QCOMPARE(LineAt(t, 0, Item(t, 0, "Employer:").y),
             QStringList({"Employer:", "Lakeshore Motors"}));
    QCOMPARE(LineAt(t, 0, Item(t, 0, "Fleet Division").y), QStringList({"Fleet Division"}));
    QCOMPARE(LineAt(t, 0, Item(t, 0, "Employee:").y),
             QStringList({"Employee:", "Adams, Amy", "File No.:", "F-17"}));
    QCOMPARE(LineAt(t, 0, Item(t, 0, "Vehicle: ").y),
             QStringList({"Vehicle: ", "Camry", "Province:", "ON"}));
    QCOMPARE(LineAt(t, 0, Item(t, 0, "Ser. no.: ").y),
             QStringList({"Ser. no.: ", "SN123", "Department:", "SALES"}));
    // The facts, values ending at 6.8; no period for a purchase.
    const QList<QStringList> facts = {{"Acquisition cost", "30,000"},
                                      {"GST/HST on acquisition", "1,500"},
                                      {"PST on acquisition", "2,400"},
                                      {"Number of days vehicle available", "365"},
                                      {"Number of months vehicle available", "12.00"},
                                      {"Total kilometres driven", "20,000"},
                                      {"Personal kilometres driven", "5,000"},
                                      {"Employee reimbursements re. standby charge", "0"},
                                      {"Employee reimbursements re. operating costs", "0"},
                                      {"Actual operating costs", "0"}};
    for (const QStringList& fact : facts) {
        const RecordedItem& label = Item(t, 0, fact[0]);
        QCOMPARE(LineAt(t, 0, label.y), fact);
        // Every fact label starts at x 0.7.
        QVERIFY(Near(label.x, 0.7));
    }
    QVERIFY(Near(RightEdge(Item(t, 0, "30,000")), 6.8));

    // The standby charge written out, the reduction as a stacked fraction.
    const RecordedItem& rate = Item(t, 0, "2%");
    // 2% x 33,900 x 12 = 8,136. Scaled by 5,000 over 20,004 (1,667 x 12) it is about 2,033.6,
    // printed as 2,034; 33,900 is 30,000 + 1,500 + 2,400.
    QCOMPARE(LineAt(t, 0, rate.y),
             QStringList({"2%", "x", "33,900", "x", "12", "x", "=", "2,034"}));
    const double half = HalfLine();
    QCOMPARE(LineAt(t, 0, rate.y - half), QStringList({"5,000"}));
    QCOMPARE(LineAt(t, 0, rate.y + half), QStringList({"20,004"}));
    const RecordedItem* divisor = t.Find(0, QStringLiteral("20,004"));
    QVERIFY(Near(RightEdge(*divisor), 4.1));
    // Exactly one rule ends at 4.1: the fraction bar, at the denominator's y and starting at its
    // x.
    const auto bars = RulesEndingAt(t, 0, 4.1);
    QCOMPARE(bars.size(), 1);
    QVERIFY(Near(bars[0].y, rate.y + half));
    QVERIFY(Near(bars[0].x, divisor->x));
    QVERIFY(Near(RightEdge(Item(t, 0, "2,034")), 5.6));

    // The operating cost; the reimbursement lines underlined at 5.6 and 6.3.
    const RecordedItem& perKm = Item(t, 0, "1,350");
    QStringList opLine = LineAt(t, 0, perKm.y);
    // 5,000 personal km x 0.27 = 1,350.
    QCOMPARE(opLine, QStringList({"5,000", "x", "0.27", "=", "1,350"}));
    QCOMPARE(RulesEndingAt(t, 0, 5.6).size(), 2);
    QCOMPARE(RulesEndingAt(t, 0, 6.3).size(), 3); // the net operating cost; the total's two rules
    QVERIFY(!texts.contains(QStringLiteral("Regular")));
    QVERIFY(!texts.contains(QStringLiteral("Optional")));

    // 3,384 = 2,034 standby charge + 1,350 operating cost, with nothing reimbursed against either.
    const RecordedItem& total = Item(t, 0, "3,384");
    QCOMPARE(LineAt(t, 0, total.y), QStringList({"TOTAL FEDERAL TAXABLE BENEFITS", "3,384"}));
    QVERIFY(Near(RightEdge(total), 6.3));
    QCOMPARE(texts.count(QStringLiteral("2,034")), 2); // the standby charge and its net
    QCOMPARE(texts.count(QStringLiteral("Less: Amount reimbursed by employee:")), 2);

    // The footer and the version text both sit at y 10.
    const RecordedItem& footer = Item(t, 0, "Printed on 05-Mar-15 at 14:30");
    QVERIFY(Near(footer.y, 10));
    QVERIFY(Near(Item(t, 0, QStringLiteral("Korimbo Ruva ") + AppVersion()).y, 10));
    // Every text on the computation page is 12 point; rules carry no size and are skipped.
    for (const RecordedItem& i : t.pages[0])
        if (!i.isLine) QCOMPARE(i.size, 12.0);
}

void TstDetailReport::optionalColumnAndElectionForm() {
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"), QStringLiteral("ON"), QStringLiteral("E"), true);
    Run plain(fx);
    plain.print(fx);
    QCOMPARE(plain.t.pages.size(), 1); // the form only when asked for

    Run run(fx, true);
    run.print(fx);
    const RecordingTarget& t = run.t;
    QCOMPARE(t.pages.size(), 2);
    const QStringList texts = t.Texts(0);
    // Regular and Optional head two columns on one line, and "Calculation" appears twice as a text
    // of its own under them.
    QCOMPARE(LineAt(t, 0, Item(t, 0, "Regular").y), QStringList({"Regular", "Optional"}));
    QCOMPARE(texts.count(QStringLiteral("Calculation")), 2);
    QVERIFY(Item(t, 0, "Regular").bold);
    // Per-km in the work column, the optional amount at 7.0.
    const RecordedItem& optional = Item(t, 0, "1,017");
    QVERIFY(Near(RightEdge(optional), 7.0));
    QCOMPARE(LineAt(t, 0, optional.y), QStringList({"5,000", "x", "0.27", "=", "1,350", "1,017"}));
    // 3,051 = 2,034 + 1,017 is the optional total, ending at 7.7 beside the regular 3,384.
    QCOMPARE(LineAt(t, 0, Item(t, 0, "3,051").y),
             QStringList({"TOTAL FEDERAL TAXABLE BENEFITS", "3,384", "3,051"}));
    QVERIFY(Near(RightEdge(Item(t, 0, "3,051")), 7.7));
    // The net standby charge in both columns; the reimbursement twice on the operating cost line.
    QCOMPARE(texts.count(QStringLiteral("2,034")), 3);
    QCOMPARE(texts.count(QStringLiteral("0")), 6); // 3 facts, 3 reimbursements
    QCOMPARE(RulesEndingAt(t, 0, 7.0).size(), 1);
    QCOMPARE(RulesEndingAt(t, 0, 7.7).size(), 3);

    // The election page's texts in order; Blank gives the signature and date lines at widths 3 and
    // 1.5, with the employee's name between them.
    QCOMPARE(
        t.Texts(1),
        QStringList({"Federal Automobile Taxable Benefit", "Request to Use Optional Calculation",
                     "Taxation Year 2015", "Employer:  ", "Lakeshore Motors", "Fleet Division",
                     "I hereby elect to have my automobile benefit calculated pursuant",
                     "to Section 6(1)(k) of the Canadian Income Tax Act.", Blank(3), "Adams, Amy",
                     Blank(1.5), "Date", QStringLiteral("Korimbo Ruva ") + AppVersion()}));
    QVERIFY(Item(t, 1, "Federal Automobile Taxable Benefit").bold);
    QVERIFY(!Item(t, 1, "Taxation Year 2015").bold);
    QVERIFY(Near(Item(t, 1, "Adams, Amy").x, 4.2));
    const RecordedItem& version = Item(t, 1, QStringLiteral("Korimbo Ruva ") + AppVersion());
    // The version line on the form is 10 point and ends at 7.8, unlike the 12-point text above it.
    QCOMPARE(version.size, 10.0);
    QVERIFY(Near(RightEdge(version), 7.8));
    // Centred on the page.
    const RecordedItem& title = Item(t, 1, "Request to Use Optional Calculation");
    // x plus right edge equal to 8.5 means equal margins on an 8.5-wide page, e.g. x 2.0 with edge
    // 6.5.
    QVERIFY(Near(RightEdge(title) + title.x, 8.5));

    // Without a second company name the line under the first stays empty.
    fx.exec(QStringLiteral("UPDATE Company SET Name2 = ''"));
    // A new Run, so its constructor reads the company row with the cleared name.
    Run noName2(fx, true);
    noName2.print(fx);
    QVERIFY(!noName2.t.Texts(0).contains(QStringLiteral("Fleet Division")));
    const RecordedItem& request =
        Item(noName2.t, 1, "I hereby elect to have my automobile benefit calculated pursuant");
    // The request keeps its y from the two-name print, so an empty second name leaves a blank line
    // rather than pulling the text up.
    QVERIFY(Near(request.y,
                 Item(t, 1, "I hereby elect to have my automobile benefit calculated pursuant").y));
}

void TstDetailReport::standbyLine_data() {
    // Each update string is applied through setVehicle, so money fields in it are bound as
    // Currency.
    QTest::addColumn<QString>("update"); // to the worked example's vehicle
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<bool>("fraction");
    QTest::addColumn<QString>("period");
    // 500 a month x 12 x 2/3 = 4,000, times 5,000 / 20,004 is about 999.8, shown as 1,000. The
    // line starts with "x" after the stacked two thirds.
    QTest::newRow("monthly lease")
        << "Leased=1;CostType=m;Cost=500;GST=0;PST=0"
        << QStringList{"x", "500", "x", "12", "x", "=", "1,000"} << true << "/ Month";
    // A period cost of 6,000 x 2/3 = 4,000 gives the same 1,000, with no month factor on the line.
    QTest::newRow("lease by period")
        << "Leased=1;CostType=P;Cost=6000;GST=0;PST=0"
        << QStringList{"x", "6,000", "x", "=", "1,000"} << true << "/ Period";
    // 15,000 of 20,000 km personal: no fraction is drawn, so 2% x 33,900 x 12 = 8,136 stands as it
    // is.
    QTest::newRow("mostly personal")
        << "PersonalKmCur=15000" << QStringList{"2%", "x", "33,900", "x", "12", "=", "8,136"}
        << false << "";
    // 10 days show as 0.33 months, and 200 personal km reduce the charge through a fraction to 81.
    QTest::newRow("part of the year")
        << "DaysAvailableCur=10;PersonalKmCur=200"
        << QStringList{"2%", "x", "33,900", "x", "0.33", "x", "=", "81"} << true << "";
}

void TstDetailReport::standbyLine() {
    QFETCH(QString, update);
    QFETCH(QStringList, line);
    QFETCH(bool, fraction);
    QFETCH(QString, period);
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"));
    fx.setVehicle(update);
    Run run(fx);
    run.print(fx);
    const RecordingTarget& t = run.t;
    // The test relies on the first "=" recorded on the page belonging to the standby line.
    const RecordedItem& eq =
        *std::find_if(t.pages[0].begin(), t.pages[0].end(),
                      [](const RecordedItem& i) { return i.text == QStringLiteral("="); });
    QCOMPARE(LineAt(t, 0, eq.y), line);
    // Exactly one rule ends at 4.1 when the reduction fraction is drawn, and none when it is not.
    QCOMPARE(RulesEndingAt(t, 0, 4.1).size(), fraction ? 1 : 0);
    // Lease lines begin with "x" because the stacked 2/3 sits to their left, with its right edge
    // at 1.5.
    if (line.first() == QStringLiteral("x")) {
        // Two thirds, stacked: "2" underlined above, "3" below.
        const RecordedItem& two = Item(t, 0, "2");
        const RecordedItem& three = Item(t, 0, "3");
        QVERIFY(two.underline);
        QVERIFY(!three.underline);
        QVERIFY(Near(eq.y - two.y, HalfLine()));
        QVERIFY(Near(three.y - eq.y, HalfLine()));
        QVERIFY(Near(RightEdge(two), 1.5));
        QVERIFY(Near(RightEdge(three), 1.5));
    }
    // A lease shows exactly three such period labels at x 7.0; a purchase shows none.
    int periods = 0;
    for (const RecordedItem& i : t.pages[0])
        if (!i.isLine && i.text == period && Near(i.x, 7.0)) ++periods;
    QCOMPARE(periods, period.isEmpty() ? 0 : 3);
    // The tax labels say lease or acquisition to match the cost type.
    const QString word = period.isEmpty() ? QStringLiteral("acquisition") : QStringLiteral("lease");
    QVERIFY(t.Texts(0).contains(QStringLiteral("GST/HST on ") + word));
}

void TstDetailReport::operatingCostsReimbursed() {
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"), QStringLiteral("ON"), QStringLiteral("E"), true);
    // Records 1,000 reimbursed against 4,000 of actual operating costs; the report then prints the
    // note instead of a per-km line.
    fx.setVehicle(QStringLiteral("OpCostReimbCur=1000;ActualCostCur=4000"));
    Run run(fx, true);
    run.print(fx);
    const RecordingTarget& t = run.t;
    QCOMPARE(t.pages.size(), 1); // nothing optional about a nil operating cost
    const QStringList texts = t.Texts(0);
    const int note =
        int(texts.indexOf(QStringLiteral("Note: Employee reimbursements exceed operating costs ")));
    // The note follows the Operating Costs heading, and the total that comes next equals the
    // standby charge alone.
    QVERIFY(note > 0);
    QCOMPARE(
        texts.mid(note - 1, 5),
        QStringList({"Operating Costs", "Note: Employee reimbursements exceed operating costs ",
                     "attributable to personal kilometres driven", "TOTAL FEDERAL TAXABLE BENEFITS",
                     "2,034"}));
    QVERIFY(!texts.contains(QStringLiteral("0.27")));
    QCOMPARE(RulesEndingAt(t, 0, 6.3).size(), 2); // only the total's
}

void TstDetailReport::frenchEmployeeInEnglishCompany() {
    Fixture fx;
    // Language "f" in lower case still gives French pages, and province QC leads to the Quebec
    // form.
    fx.employee(QStringLiteral("Côté, Luc"), QStringLiteral("QC"), QStringLiteral("f"), true);
    Run run(fx, true);
    // bFed false prints the provincial computation, followed by the Quebec election page.
    run.print(fx, false);
    const RecordingTarget& t = run.t;
    QCOMPARE(t.pages.size(), 2);
    const QStringList texts = t.Texts(0);
    QCOMPARE(texts.mid(0, 2), QStringList({"Le Calcul d'Avantage Imposable Automobile - Provincial",
                                           "Année Fiscale 2015"}));
    // Each French label must appear as a text of its own; QVERIFY2 reports which one is missing.
    for (const char* s :
         {"Compagnie :", "Employé(e) :", "No de dossier :", "Véhicule :", "No de série :",
          "Département :", "Coût d'acquistion", "TPS/TVH sur acquisition",
          "Nombre de mois de disponibilité", "Régulier", "Choix", "Calcul", "Droit d'usage",
          "Frais de fonctionnement", "Moins : Montant remboursé par l'employé(e) :",
          "TOTAL DE L'AVANTAGE IMPOSABLE - PROVINCIAL", "Imprimé 05-Mar-15 à 14:30"})
        QVERIFY2(texts.contains(QString::fromUtf8(s)), s);
    // No English heading appears on the French page.
    QVERIFY(!texts.contains(QStringLiteral("Standby Charge")));
    QCOMPARE(t.Texts(1).mid(0, 2),
             QStringList({"Avantage Imposable Québec Automobile", "Année Fiscale 2015"}));
    QVERIFY(t.Texts(1).contains(QStringLiteral("Employeur :")));
    QVERIFY(t.Texts(1).contains(QStringLiteral(
        "Je demande par la présente que mon calcul d'avantage imposable soit effectué")));
    QVERIFY(t.Texts(1).contains(QStringLiteral(
        "en vertu de l'article 41.1 de la loi de l'impôt sur le revenu du Québec.")));
    // Federal, French.
    Run federal(fx, true);
    federal.print(fx, true);
    QCOMPARE(federal.t.Texts(0).first(),
             QStringLiteral("Le Calcul d'Avantage Imposable Automobile - Fédéral"));
    QVERIFY(federal.t.Texts(1).contains(QStringLiteral(
        "en vertu de l'article 6(1)(k) de la loi Canadienne de l'impôt sur le revenu.")));
}

void TstDetailReport::federalAndQuebecPages() {
    Fixture fx;
    fx.employee(QStringLiteral("Bouchard, Luc"), QStringLiteral("QC"), QStringLiteral("E"), true);
    Run run(fx, true);
    // Federal and then provincial on one recording: pages 0 and 1 are federal, pages 2 and 3
    // provincial and Quebec.
    run.print(fx, true);
    run.print(fx, false);
    const RecordingTarget& t = run.t;
    QCOMPARE(t.pages.size(), 4);
    QCOMPARE(t.Texts(0).first(), QStringLiteral("Federal Automobile Taxable Benefit Calculation"));
    QVERIFY(
        t.Texts(1).contains(QStringLiteral("to Section 6(1)(k) of the Canadian Income Tax Act.")));
    QCOMPARE(t.Texts(2).first(),
             QStringLiteral("Provincial Automobile Taxable Benefit Calculation"));
    QCOMPARE(t.Texts(3).first(), QStringLiteral("Quebec Automobile Taxable Benefit"));
    QVERIFY(t.Texts(3).contains(QStringLiteral("to Section 41.1 of the Quebec Taxation Act.")));
    QVERIFY(t.Texts(2).contains(QStringLiteral("TOTAL PROVINCIAL TAXABLE BENEFITS")));
    // The same page but for the two titles.
    QStringList federal = t.Texts(0), quebec = t.Texts(2);
    federal.removeAll(QStringLiteral("Federal Automobile Taxable Benefit Calculation"));
    federal.removeAll(QStringLiteral("TOTAL FEDERAL TAXABLE BENEFITS"));
    quebec.removeAll(QStringLiteral("Provincial Automobile Taxable Benefit Calculation"));
    quebec.removeAll(QStringLiteral("TOTAL PROVINCIAL TAXABLE BENEFITS"));
    QCOMPARE(federal, quebec);
    // Four setups across the two print calls.
    QCOMPARE(t.setups, 4);
}

void TstDetailReport::planningYear() {
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"));
    // Planning base 30,000 + 1,000 + 0 = 31,000; 8,000 of 10,000 km personal, with 100 and 50
    // reimbursed.
    fx.setVehicle(QStringLiteral(
        "GSTPlan=1000;PSTPlan=0;DaysAvailablePlan=366;TotalKmPlan=10000;PersonalKmPlan=8000;"
        "SBCReimbPlan=100;OpCostReimbPlan=50"));
    // Set after the fixture's SetKmRates, so 0.26 is the planning rate this print uses.
    KmRateOf(KmRate::Planning) = 0.26f;
    Run run(fx);
    run.print(fx, true, false);
    const RecordingTarget& t = run.t;
    // The planning run is labelled 2016, the year after the current 2015.
    QCOMPARE(t.Texts(0)[1], QStringLiteral("Taxation Year 2016"));
    QCOMPARE(LineAt(t, 0, Item(t, 0, "GST/HST on acquisition").y),
             QStringList({"GST/HST on acquisition", "1,000"}));
    // 2% x 31,000 x 12 = 7,440 less 100; 8,000 x 0.26 = 2,080 less 50.
    QCOMPARE(LineAt(t, 0, Item(t, 0, "=").y),
             QStringList({"2%", "x", "31,000", "x", "12", "=", "7,440"}));
    QVERIFY(t.Texts(0).contains(QStringLiteral("(100)")));
    QVERIFY(t.Texts(0).contains(QStringLiteral("(50)")));
    QCOMPARE(LineAt(t, 0, Item(t, 0, "0.26").y), QStringList({"8,000", "x", "0.26", "=", "2,080"}));
    // 7,440 - 100 + 2,080 - 50 = 9,370.
    QCOMPARE(LineAt(t, 0, Item(t, 0, "TOTAL FEDERAL TAXABLE BENEFITS").y),
             QStringList({"TOTAL FEDERAL TAXABLE BENEFITS", "9,370"}));
}

void TstDetailReport::pdf() {
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"), QStringLiteral("ON"), QStringLiteral("E"), true);
    // The PDF is written under the test environment's path.
    const QString pdf = fx.env.path(QStringLiteral("detail.pdf"));
    {
        // An empty printer name with a file path sends output to that PDF. The block ends the
        // document and destroys the target before the file is read.
        PrinterTarget t(QString(), pdf);
        ReportContext ctx;
        ctx.target = &t;
        ctx.company = fx.company();
        RunOptions options;
        options.kind = ReportKind::DetailedComputation;
        options.blankForm = true;
        // Row 0 only, federal and current year, with the election page requested.
        PrintDetailReport(ctx, fx.select(), 0, true, true, options);
        t.EndDoc();
    }
    const QString keep = qEnvironmentVariable("KR_KEEP_DETAIL_PDF"); // to look at the pages
    if (!keep.isEmpty()) {
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }
    const QString meta = PdfInfo(pdf);
    // Two pages at letter size, 612 x 792 points.
    QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(meta));
    QVERIFY2(meta.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(meta));
    const QString pages = PdfText(pdf);
    // Both column totals follow the label in the extracted text, separated only by whitespace.
    QVERIFY2(pages.contains(QRegularExpression(
                 QStringLiteral("TOTAL FEDERAL TAXABLE BENEFITS\\s+3,384\\s+3,051"))),
             qPrintable(pages));
    QVERIFY(pages.contains(QStringLiteral("Request to Use Optional Calculation")));
}

void TstDetailReport::salespersonBase() {
    // A salesperson is charged on the company's average cost alone; taxes left on
    // the vehicle do not show in the multiplication either.
    Fixture fx;
    // A dealership company with an average cost of 30,000 for the current year.
    fx.exec(QStringLiteral("UPDATE Company SET Dealership = 1, AveCostCurr = ?"),
            {QVariant::fromValue(C("30000"))});
    fx.employee(QStringLiteral("Seller, Sam"));
    // Marks every employee as a salesperson; the fixture has only one.
    fx.exec(QStringLiteral("UPDATE Employee SET Salesperson = 1"));
    Run run(fx);
    run.print(fx);
    // The base shows as 30,000, and the 33,900 that includes the vehicle's taxes never appears.
    QVERIFY(run.t.Texts(0).contains(QStringLiteral("30,000")));
    QVERIFY(!run.t.Texts(0).contains(QStringLiteral("33,900")));
}

// Expands to the main function that runs every slot of TstDetailReport; the moc include below
// supplies the class's meta-object.
QTEST_MAIN(TstDetailReport)
#include "tst_detail_report.moc"
