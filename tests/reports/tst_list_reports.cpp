/*
 * Tests the employee-and-vehicle list printed on landscape Letter and the exports written to the
 * context's export path. Fixture inserts a company with a chosen language and average costs;
 * employee() and vehicle() add rows with overrides, and cast() builds three employees with five
 * vehicles. Print tests draw into a RecordingTarget and check the header, row placement, column
 * figures, totals, page breaks and cancellation. Export tests read the file back and compare bytes
 * or split items. Several exports in one run follow each other in the same file, so tests find
 * blocks by line index.
 */
#include "company_frame.h"
#include "currency.h"
#include "lists_report.h"
#include "open_database.h"
#include "print_primitives.h"
#include "program_state.h"
#include "selection.h"
#include "table_defs.h"
#include "test_env.h"
#include "version.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Parses a decimal literal into a Currency inside a QVariant; the result of parseDecimal is
// dereferenced directly.
QVariant Cur(const char* t) {
    return QVariant::fromValue(*Currency::parseDecimal(QString::fromLatin1(t)));
}

struct Fixture {
    ProgramState state;
    TestEnv env{state};
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The defaults give an English company with averages 27000 (current year) and 28000 (planning
    // year). costFigure passes "0" for the planning average to reach the fallback case.
    explicit Fixture(const QString& companyLanguage = QStringLiteral("E"),
                     const char* aveCur = "27000", const char* avePlan = "28000") {
        OpenDatabase();
        exec(QStringLiteral(
                 "INSERT INTO Company (Name1, Name2, Prov, Language, AveCostCurr, AveCostPlan) "
                 "VALUES ('Lakeshore Motors', 'Fleet Division', 'ON', ?, ?, ?)"),
             {companyLanguage, Cur(aveCur), Cur(avePlan)});
    }
    void exec(const QString& sql, const QVariantList& p = {}) { state.Db.execute(sql, p); }
    // Builds the INSERT from the map; keys() and values() share key order, so every "?" gets its
    // field's value.
    int insert(const QString& table, const QVariantMap& fields) {
        QStringList marks(fields.size(), QStringLiteral("?"));
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, QStringList(fields.keys()).join(QLatin1Char(',')),
                      marks.join(QLatin1Char(','))),
             fields.values());
        return int(state.Db.lastInsertId());
    }
    // FileNumber comes from the name's first three characters, e.g. "Baker, Bo" gives "F-Bak",
    // unless extra replaces it.
    int employee(const QString& name, QVariantMap extra = {}) {
        QVariantMap f{
            {"CompanyNumber", 1}, {"Name", name},          {"FileNumber", "F-" + name.left(3)},
            {"Prov", "ON"},       {"Department", "SALES"}, {"Language", "E"},
            {"PayPeriods", 26}};
        f.insert(extra);
        return insert(QStringLiteral("Employee"), f);
    }
    // A car bought on 1 January 2015 for 30,000 plus taxes, kept all year.
    void vehicle(int employee, const QString& description, QVariantMap extra = {}) {
        // The current-year and planning figures differ (365 or 366 days, 20000 or 18000 km), so
        // each test can tell which year was used. OpCostReimbCur 1234.6 checks rounding, since the
        // reports show 1,235. The serial is "SN-" plus the description's first three characters,
        // e.g. "SN-Lea" for "Leased van".
        QVariantMap f{{"CompanyNumber", 1},
                      {"EmployeeNumber", employee},
                      {"Description", description},
                      {"SerialNumber", "SN-" + description.left(3)},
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
                      {"TotalKmPlan", 18000},
                      {"PersonalKmPlan", 4000},
                      {"SBCReimbCur", Cur("100")},
                      {"SBCReimbPlan", Cur("110")},
                      {"OpCostReimbCur", Cur("1234.6")},
                      {"OpCostReimbPlan", Cur("1300")},
                      {"ActualCostCur", Cur("0")},
                      {"ActualCostPlan", Cur("700")}};
        f.insert(extra);
        insert(QStringLiteral("Vehicle"), f);
    }
    Row company() { return state.Db.select(QStringLiteral("SELECT * FROM Company")).first(); }
    Selection select(const ReportChoices& c = {}) { return SelectRecords(state.Db, c, 1, -9999); }
    // Adams: three cars, the second returned mid-year; Baker: a salesperson with a
    // lease; Cole: one car.
    void cast() {
        // The quoted nickname checks the export's quote doubling, which writes the name as "Adams,
        // ""Amy""".
        const int adams = employee(QStringLiteral("Adams, \"Amy\""),
                                   {{"UseOptionalCalc", true}, {"FileNumber", "A-104"}});
        vehicle(adams, QStringLiteral("Camry"));
        // The Civic is returned on 30 June with 181 days, and the Focus has a 20000 cost with no
        // taxes, so its total stays 20,000.
        vehicle(adams, QStringLiteral("Civic"),
                {{"DateReturned", QDate(2015, 6, 30)}, {"DaysAvailableCur", 181}});
        vehicle(adams, QStringLiteral("Focus"),
                {{"Cost", Cur("20000")}, {"GST", Cur("0")}, {"PST", Cur("0")}});
        // The salesperson with a monthly 400 lease appears in the list at the company average,
        // 27,000.
        const int baker = employee(
            QStringLiteral("Baker, Bo"),
            {{"Salesperson", true}, {"Prov", "QC"}, {"Department", "ADMIN"}, {"Language", "F"}});
        vehicle(baker, QStringLiteral("Leased van"),
                {{"Leased", true},
                 {"CostType", "M"},
                 {"Cost", Cur("400")},
                 {"GST", Cur("0")},
                 {"PST", Cur("0")}});
        const int cole = employee(QStringLiteral("Cole, Cy"));
        vehicle(cole, QStringLiteral("Golf"));
    }
    // A fixed print time makes the footer text predictable, and the export path sits in the test
    // environment.
    ReportContext context(PrintTarget* t = nullptr) {
        ReportContext ctx;
        ctx.target = t;
        ctx.company = company();
        ctx.printedAt = QDateTime(QDate(2015, 3, 5), QTime(14, 30));
        ctx.exportPath = env.path(QStringLiteral("out.csv"));
        return ctx;
    }
};

// Measures an item with its own font, size, weight and underline, using a fresh target so the
// target under test keeps its font state.
double Width(const RecordedItem& i) {
    RecordingTarget m;
    m.fontName = i.font;
    m.fontSize = i.size;
    m.fontBold = i.bold;
    m.fontUnderline = i.underline;
    return m.TextWidth(i.text);
}
// Height of one line at the given size, used as the row pitch.
double Line(double size) {
    RecordingTarget m;
    m.fontSize = size;
    return LineHt(m, 1);
}
bool Near(double a, double b) {
    return qAbs(a - b) < 1e-6;
}

// Every text of a page with the given text, in drawing order.
QVector<RecordedItem> All(const QVector<RecordedItem>& page, const QString& text) {
    QVector<RecordedItem> out;
    for (const RecordedItem& i : page)
        if (!i.isLine && i.text == text) out << i;
    return out;
}

// The result of open is not checked, so a missing file reads as an empty array and later
// comparisons fail.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The items of an export line, quotes removed (no item here holds a quote).
QStringList Items(const QByteArray& line) {
    // Trims the line, which also drops the trailing "\r", then cuts the outer quotes and splits on
    // "," between quotes, e.g. "A","B" gives A and B.
    QString s = QString::fromUtf8(line).trimmed();
    s = s.mid(1, s.size() - 2);
    return s.split(QStringLiteral("\",\""));
}

} // namespace

// Each private slot is one test function run by QTEST_MAIN.
class TstListReports : public QObject {
    Q_OBJECT
private slots:
    void listLayout();
    void listRows();
    void costFigure_data();
    void costFigure();
    void listPageBreaks();
    void listInFrench();
    void listStopsWhenCancelled();
    void exportEmployeeVehicle();
    void exportEmployeesAndVehicles();
    void headingsAreFieldNames();
    void listPdf();
};

void TstListReports::listLayout() {
    Fixture fx;
    fx.cast();
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    // The last argument selects the current year, 2015.
    PrintEmployeeVehicleList(ctx, fx.select(), true);
    QCOMPARE(t.setups, 1);
    // Landscape Letter: 11 wide and 8.5 high.
    QCOMPARE(t.pageWidth(), 11.0); // Letter landscape
    QCOMPARE(t.pageHeight(), 8.5);
    QCOMPARE(t.pages.size(), 1);
    // An empty current page means the report ended its last page.
    QVERIFY(t.current.isEmpty()); // the last page was ended
    const auto& page = t.pages[0];

    // Two rules across the list, the first at 0.3.
    QVector<RecordedItem> rules;
    // Every non-text item counts as a rule, and both must run from 0.3 to 10.3.
    for (const RecordedItem& i : page)
        if (i.isLine) rules << i;
    QCOMPARE(rules.size(), 2);
    for (const RecordedItem& r : rules) {
        QCOMPARE(r.x, 0.3);
        QCOMPARE(r.x2, 10.3);
    }
    QCOMPARE(rules[0].y, 0.3);

    // Header texts: place, alignment (left edge or right edge), size and weight.
    struct Expect {
        QString text;
        double x;
        bool right;
        double size;
        bool bold;
        bool underline;
    };
    const Expect header[] = {
        {"Employee and Vehicle List", 0.3, false, 12, true, false},
        {"Taxation Year 2015", 10.3, true, 12, true, false},
        {"Company:  Lakeshore Motors", 0.3, false, 9, true, false},
        {"* including taxes", 10.3, true, 8, true, false},
        {"Employee Name", 0.3, false, 9, false, true},
        {"*Total", 6.8, true, 9, false, false},
        {"Days", 7.3, true, 9, false, false},
        {"Actual", 9.9, true, 9, false, false},
        {"Prov.", 0.5, false, 9, false, true},
        {"Dept.", 0.9, false, 9, false, true},
        {"File No.", 1.5, false, 9, false, true},
        {"Vehicle Description", 2.8, false, 9, false, true},
        {"Cost", 6.8, true, 9, false, true},
        {"Avail.", 7.3, true, 9, false, true},
        {"Total", 7.9, true, 9, false, true},
        {"Pers.", 8.4, true, 9, false, true},
        {"S.C.", 8.9, true, 9, false, true},
        {"Printed on 05-Mar-15 at 14:30 (Korimbo Ruva " + AppVersion() + ")", 0.3, false, 8, false,
         false},
        {"Page 1", 10.3, true, 8, false, false},
    };
    for (const Expect& e : header) {
        const RecordedItem* i = t.Find(0, e.text);
        QVERIFY2(i, qPrintable(e.text));
        QVERIFY2(Near(e.right ? i->x + Width(*i) : i->x, e.x), qPrintable(e.text));
        QVERIFY2(i->size == e.size && i->bold == e.bold && i->underline == e.underline,
                 qPrintable(e.text));
    }
    // The first heading line is not underlined past the name; both O.C. headings underlined.
    for (const RecordedItem& i : All(page, QStringLiteral("Km")))
        QVERIFY(!i.underline);
    QCOMPARE(All(page, QStringLiteral("O.C.")).size(), 2);
    for (const RecordedItem& i : All(page, QStringLiteral("O.C.")))
        QVERIFY(i.underline);
    QCOMPARE(All(page, QStringLiteral("Reimb.")).size(), 2);
    QCOMPARE(t.Find(0, QStringLiteral("Employee Name"))->y, t.Find(0, QStringLiteral("*Total"))->y);
    QVERIFY(t.Find(0, QStringLiteral("Prov."))->y > t.Find(0, QStringLiteral("*Total"))->y);
    // Name2 stands under Name1, in the company line's font, and "* including taxes" on its line.
    const RecordedItem* name2 = t.Find(0, QStringLiteral("Fleet Division"));
    QVERIFY(name2);
    // A copy of the company line cut to "Company:  " keeps its font, so its width shows where
    // Name2 must start.
    RecordedItem prefix = *t.Find(0, QStringLiteral("Company:  Lakeshore Motors"));
    prefix.text = QStringLiteral("Company:  ");
    QVERIFY(Near(name2->x, 0.3 + Width(prefix)));
    QVERIFY(name2->bold && name2->size == 9);
    QVERIFY(name2->y > prefix.y);
    QCOMPARE(t.Find(0, QStringLiteral("* including taxes"))->y, name2->y);
    // Both footer texts sit at y 7.6.
    QCOMPARE(t.Find(0, QStringLiteral("Page 1"))->y, 7.6);
    QCOMPARE(t.Find(0, QStringLiteral("Printed on 05-Mar-15 at 14:30 (Korimbo Ruva ") +
                           AppVersion() + ")")
                 ->y,
             7.6);
}

void TstListReports::listRows() {
    Fixture fx;
    fx.cast();
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    PrintEmployeeVehicleList(ctx, fx.select(), true);
    const auto& page = t.pages[0];
    // Rows step by one 9-point line.
    const double line = Line(9);
    auto at = [&](const QString& text) { return t.Find(0, text); };

    // Adams: name and first car on one line; province, department, file number and
    // the second car on the next; the third car below.
    const RecordedItem* adams = at(QStringLiteral("Adams, \"Amy\""));
    QVERIFY(adams);
    QCOMPARE(adams->x, 0.3);
    QVERIFY(adams->size == 9 && !adams->bold);
    QVERIFY(Near(at(QStringLiteral("Camry"))->y, adams->y));
    QCOMPARE(at(QStringLiteral("Camry"))->x, 2.8);
    // Adams's second line holds the province, department and file number next to the second car.
    const double second = adams->y + line;
    struct Place {
        const char* text;
        double x;
    };
    for (const Place& p :
         {Place{"ON", 0.5}, Place{"SALES", 0.9}, Place{"A-104", 1.5}, Place{"Civic", 2.8}}) {
        const RecordedItem* i = at(QString::fromLatin1(p.text));
        QVERIFY2(i && Near(i->y, second) && i->x == p.x, p.text);
    }
    QVERIFY(Near(at(QStringLiteral("Focus"))->y, adams->y + 2 * line));
    // A blank line, then Baker's name; Baker's own second line is followed
    // directly by Cole's name.
    const RecordedItem* baker = at(QStringLiteral("Baker, Bo"));
    // Adams fills three lines, one per car, at offsets 0, 1 and 2; a blank line at 3 follows, so
    // Baker starts at 4.
    QVERIFY(Near(baker->y, adams->y + 4 * line));
    QVERIFY(Near(at(QStringLiteral("QC"))->y, baker->y + line));
    QVERIFY(Near(at(QStringLiteral("Cole, Cy"))->y, baker->y + 2 * line));

    // The Camry's numbers, right-aligned on their columns, year 2015.
    QVector<RecordedItem> camryLine;
    for (const RecordedItem& i : page)
        if (!i.isLine && Near(i.y, adams->y) && i.x > 3) camryLine << i;
    QStringList texts;
    for (const RecordedItem& i : camryLine)
        texts << i.text;
    // 33,900 is 30,000 + 1,500 + 2,400 with taxes; 1,235 is 1234.6 rounded; the actual cost is 0
    // in the current year.
    QCOMPARE(texts, QStringList({"33,900", "365", "20,000", "5,000", "100", "1,235", "0"}));
    // The right edges of the seven figure columns, in order.
    const double edges[] = {6.8, 7.3, 7.9, 8.4, 8.9, 9.4, 9.9};
    for (int k = 0; k < camryLine.size(); ++k)
        QVERIFY(Near(camryLine[k].x + Width(camryLine[k]), edges[k]));
    // The salesperson's lease counts at the company's average cost.
    QVERIFY(t.Texts(0).contains(QStringLiteral("27,000")));
    QVERIFY(t.Texts(0).contains(QStringLiteral("20,000"))); // the Focus, without taxes

    // Totals, bold, a line below the last row: 3 employees, 5 vehicles.
    const RecordedItem* total = at(QStringLiteral("Total of 3 employees, 5 vehicles"));
    QVERIFY(total);
    QVERIFY(total->bold && total->size == 9 && total->x == 0.3);
    // One line of gap separates Cole's line from the totals line.
    QVERIFY(Near(total->y, at(QStringLiteral("Cole, Cy"))->y + 2 * line));
    QStringList totals;
    for (const RecordedItem& i : page)
        if (!i.isLine && Near(i.y, total->y) && i.x > 3) {
            totals << i.text;
            QVERIFY(i.bold);
        }
    // 33,900 + 33,900 + 20,000 + 27,000 + 33,900; days 365 × 4 + 181; kilometres
    // and reimbursements five times.
    QCOMPARE(totals, QStringList({"148,700", "1,641", "100,000", "25,000", "500", "6,173", "0"}));
}

// printed is the list's taxed Total column; exported is the cost without taxes, or the average for
// a salesperson. For a purchase in the planning year, 30,000 + 1,600 + 2,500 = 34,100 prints,
// while 30,000 is exported.
void TstListReports::costFigure_data() {
    QTest::addColumn<bool>("salesperson");
    QTest::addColumn<bool>("bCurr");
    QTest::addColumn<QString>("avePlan");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("exported");
    QTest::newRow("purchase, current year") << false << true << "28000"
                                            << "33,900"
                                            << "30,000";
    QTest::newRow("purchase, planning year taxes") << false << false << "28000"
                                                   << "34,100"
                                                   << "30,000";
    QTest::newRow("salesperson, current year") << true << true << "28000"
                                               << "27,000"
                                               << "27,000";
    QTest::newRow("salesperson, planning year") << true << false << "28000"
                                                << "28,000"
                                                << "28,000";
    QTest::newRow("salesperson, no planning average") << true << false << "0"
                                                      << "27,000"
                                                      << "27,000";
}

void TstListReports::costFigure() {
    QFETCH(bool, salesperson);
    QFETCH(bool, bCurr);
    QFETCH(QString, avePlan);
    QFETCH(QString, printed);
    QFETCH(QString, exported);
    // The planning average arrives as a QString and is turned into a C string for the fixture.
    Fixture fx(QStringLiteral("E"), "27000", avePlan.toLatin1().constData());
    fx.vehicle(fx.employee(QStringLiteral("Adams"), {{"Salesperson", salesperson}}),
               QStringLiteral("Camry"));
    const Selection s = fx.select();
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    PrintEmployeeVehicleList(ctx, s, bCurr);
    const RecordedItem* row = t.Find(0, QStringLiteral("Camry"));
    QString shown;
    for (const RecordedItem& i : t.pages[0])
        if (!i.isLine && Near(i.y, row->y) && Near(i.x + Width(i), 6.8)) shown = i.text;
    QCOMPARE(shown, printed);
    ExportEmployeeVehicleList(ctx, s, bCurr);
    ExportVehicleList(ctx, s, bCurr);
    const QList<QByteArray> lines = ReadFile(ctx.exportPath).split('\n');
    // Item 12 is Total Cost; items 13 and 14 hold the current GST and PST whatever the year.
    QCOMPARE(Items(lines[3]).value(12), exported); // Total Cost
    QCOMPARE(Items(lines[3]).mid(13, 2),
             QStringList({"1,500", "2,400"}));    // GST and PST fields in both years
    QCOMPARE(Items(lines[8]).value(6), exported); // Cost
    QCOMPARE(Items(lines[8]).mid(7, 2), QStringList({"1,500", "2,400"}));
}

// Fifteen runs with k from 30 to 44.
void TstListReports::listPageBreaks() {
    // Twelve employees with three cars each, then one with k cars, so the last row
    // falls on every line of a page in turn: every page has its header and footer,
    // the page numbers count up, rows stop where the page is full, and the totals
    // come once, on the last page, also when the last row is already near the bottom.
    bool sawTotalsLow = false, sawSplitEmployee = false;
    int maxPages = 0;
    for (int k = 30; k <= 44; ++k) {
        Fixture fx;
        for (int i = 0; i < 12; ++i) {
            // Names are padded to three digits, e.g. "Employee 007".
            const int e =
                fx.employee(QStringLiteral("Employee %1").arg(i, 3, 10, QLatin1Char('0')));
            for (const char* c : {"a", "b", "c"})
                fx.vehicle(e, QStringLiteral("Car %1").arg(i) + QLatin1String(c));
        }
        const int fleet = fx.employee(QStringLiteral("Employee fleet"));
        for (int i = 0; i < k; ++i)
            fx.vehicle(fleet, QStringLiteral("Car f%1").arg(i));
        RecordingTarget t;
        ReportContext ctx = fx.context(&t);
        PrintEmployeeVehicleList(ctx, fx.select(), true);
        // The largest page count over all runs must reach 3.
        maxPages = std::max(maxPages, int(t.pages.size()));
        QVERIFY(t.current.isEmpty());
        int cars = 0;
        for (int p = 0; p < t.pages.size(); ++p) {
            const QStringList texts = t.Texts(p);
            // The title is drawn first and the page number last on every page.
            QCOMPARE(texts.first(), QStringLiteral("Employee and Vehicle List"));
            QCOMPARE(texts.last(), QStringLiteral("Page %1").arg(p + 1));
            QVERIFY(texts.contains(QStringLiteral("Vehicle Description")));
            // The totals line appears only on the last page.
            QCOMPARE(texts.filter(QStringLiteral("Total of ")).size(),
                     p == t.pages.size() - 1 ? 1 : 0);
            // The lowest y of a car description on this page; cars are also counted over all pages
            // against the 36 + k inserted.
            double lastRow = 0;
            for (const RecordedItem& i : t.pages[p])
                if (!i.isLine && i.text.startsWith(QStringLiteral("Car "))) {
                    ++cars;
                    lastRow = std::max(lastRow, i.y);
                }
            // A row starts only while y is at most 7.15 (a new employee a line lower).
            QVERIFY2(lastRow <= 7.15 + Line(9) + 1e-9, qPrintable(QString::number(lastRow)));
            // A page that starts inside an employee's cars does not repeat the name.
            if (p > 0 &&
                texts.filter(QRegularExpression(QStringLiteral("^(Car .*|Employee (\\d+|fleet))$")))
                    .first()
                    .startsWith(QStringLiteral("Car ")))
                sawSplitEmployee = true;
            // For example, k = 30 gives "Total of 13 employees, 66 vehicles".
            const RecordedItem* total =
                t.Find(p, QStringLiteral("Total of 13 employees, %1 vehicles").arg(36 + k));
            if (total && total->y > 7.15) sawTotalsLow = true;
        }
        QCOMPARE(cars, 36 + k);
    }
    QVERIFY(maxPages >= 3);
    QVERIFY(sawSplitEmployee);
    QVERIFY(sawTotalsLow);
}

void TstListReports::listInFrench() {
    // A lowercase "f" company language still gives French texts, and false below selects the
    // planning year, 2016.
    Fixture fx(QStringLiteral("f"));
    fx.cast();
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    // 09:05 checks that the time keeps its leading zero.
    ctx.printedAt = QDateTime(QDate(2015, 3, 5), QTime(9, 5));
    PrintEmployeeVehicleList(ctx, fx.select(), false);
    const QStringList texts = t.Texts(0);
    for (const char* s :
         {"Employés et Véhicules", "Année Fiscale 2016", "Compagnie : Lakeshore Motors",
          "* incluant les taxes", "Nom de l'employé(e)", "*Coût", "Jours", "Remb.", "F.F.", "Dépt.",
          "No de dossier", "Description du Véhicule", "Disp.", "D.U.", "Réels",
          "Total de 3 employés, 5 véhicules", "Page 1"})
        QVERIFY2(texts.contains(QString::fromUtf8(s)), s);
    QCOMPARE(texts.filter(QStringLiteral("Imprimé 05-Mar-15 à 09:05 (Korimbo Ruva ")).size(), 1);
    // The planning year's values: 366 days, 18,000 km.
    QVERIFY(texts.contains(QStringLiteral("366")));
    QVERIFY(texts.contains(QStringLiteral("18,000")));
    QVERIFY(!texts.contains(QStringLiteral("Employee Name")));
}

// Sixty employees with one car each; the cancel callback returns true at once.
void TstListReports::listStopsWhenCancelled() {
    Fixture fx;
    for (int i = 0; i < 60; ++i)
        fx.vehicle(fx.employee(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'))), "Car");
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    ctx.cancelled = [] { return true; };
    PrintEmployeeVehicleList(ctx, fx.select(), true);
    // After cancelling, one page is still ended properly and no totals are printed.
    QCOMPARE(t.pages.size(), 1);
    QVERIFY(t.current.isEmpty());
    QVERIFY(t.Texts(0).filter(QStringLiteral("Total of")).isEmpty());
}

void TstListReports::exportEmployeeVehicle() {
    Fixture fx;
    fx.cast();
    ReportContext ctx = fx.context();
    ExportEmployeeVehicleList(ctx, fx.select(), true);
    // Rows end in CRLF, and quotes in a value are doubled. The lease's Total Cost is the 27,000
    // average, a car not returned has an empty Date Returned, and the block ends with a line
    // holding one empty item.
    const QByteArray expected =
        "\"Employee and Vehicle List (2015)\"\r\n"
        "\"Company:  Lakeshore Motors\"\r\n"
        "\"Employee Name\",\"Prov.\",\"Dept.\",\"File No\",\"Salesperson\",\"Language\",\"Pay "
        "Periods\","
        "\"Use Optional Calc\",\"Vehicle Description\",\"Serial Number\",\"Leased\",\"Cost "
        "Type\",\"Total Cost\","
        "\"GST\",\"PST\",\"Date Available\",\"Date Returned\",\"Days Avail.\",\"Total Km\",\"Pers. "
        "Km\","
        "\"Reimb. S.C.\",\"Reimb. O.C.\",\"Actual O.C.\"\r\n"
        "\"Adams, "
        "\"\"Amy\"\"\",\"ON\",\"SALES\",\"A-104\",\"No\",\"E\",\"26\",\"Yes\",\"Camry\",\"SN-Cam\","
        "\"No\",\"C\","
        "\"30,000\",\"1,500\",\"2,400\",\"01-Jan-15\",\"\",\"365\",\"20,000\",\"5,000\",\"100\","
        "\"1,235\",\"0\"\r\n"
        "\"Adams, "
        "\"\"Amy\"\"\",\"ON\",\"SALES\",\"A-104\",\"No\",\"E\",\"26\",\"Yes\",\"Civic\",\"SN-Civ\","
        "\"No\",\"C\","
        "\"30,000\",\"1,500\",\"2,400\",\"01-Jan-15\",\"30-Jun-15\",\"181\",\"20,000\",\"5,000\","
        "\"100\",\"1,235\",\"0\"\r\n"
        "\"Adams, "
        "\"\"Amy\"\"\",\"ON\",\"SALES\",\"A-104\",\"No\",\"E\",\"26\",\"Yes\",\"Focus\",\"SN-Foc\","
        "\"No\",\"C\","
        "\"20,000\",\"0\",\"0\",\"01-Jan-15\",\"\",\"365\",\"20,000\",\"5,000\",\"100\",\"1,235\","
        "\"0\"\r\n"
        "\"Baker, Bo\",\"QC\",\"ADMIN\",\"F-Bak\",\"Yes\",\"F\",\"26\",\"No\",\"Leased "
        "van\",\"SN-Lea\",\"Yes\",\"M\","
        "\"27,000\",\"0\",\"0\",\"01-Jan-15\",\"\",\"365\",\"20,000\",\"5,000\",\"100\",\"1,235\","
        "\"0\"\r\n"
        "\"Cole, "
        "Cy\",\"ON\",\"SALES\",\"F-Col\",\"No\",\"E\",\"26\",\"No\",\"Golf\",\"SN-Gol\",\"No\","
        "\"C\","
        "\"30,000\",\"1,500\",\"2,400\",\"01-Jan-15\",\"\",\"365\",\"20,000\",\"5,000\",\"100\","
        "\"1,235\",\"0\"\r\n"
        "\"\"\r\n";
    const QByteArray got = ReadFile(ctx.exportPath);
    QCOMPARE(got, expected);
    // Every line of a row carries 23 values.
    QCOMPARE(Items(got.split('\n')[2]).size(), 23);

    // French headings, UTF-8, planning year values; Yes and No stay English and the
    // tax columns still hold GST and PST.
    Fixture ff(QStringLiteral("f"));
    ff.cast();
    ReportContext fctx = ff.context();
    ExportEmployeeVehicleList(fctx, ff.select(), false);
    const QList<QByteArray> lines = ReadFile(fctx.exportPath).split('\n');
    QCOMPARE(lines[0], QByteArray("\"Employés et Véhicules (2016)\"\r"));
    QCOMPARE(lines[1], QByteArray("\"Compagnie : Lakeshore Motors\"\r"));
    QCOMPARE(lines[2], QStringLiteral("\"Nom de l'employé(e)\",\"Prov.\",\"Dépt.\",\"No de "
                                      "dossier\",\"Vendeur\",\"Langue\",\"Périodes de paie\","
                                      "\"Calcul facultatif\",\"Description du Véhicule\",\"No. de "
                                      "série\",\"Location\",\"Type du coût\",\"Coût Total\","
                                      "\"TPS/TVH\",\"TVP\",\"Date disponible\",\"Date "
                                      "retournée\",\"Jours Disp.\",\"Km Total\",\"Km Pers.\","
                                      "\"Remb. D.U.\",\"Remb. F.F.\",\"F.F. Réels\"\r")
                           .toUtf8());
    QCOMPARE(
        lines[6],
        QByteArray(
            "\"Baker, Bo\",\"QC\",\"ADMIN\",\"F-Bak\",\"Yes\",\"F\",\"26\",\"No\",\"Leased van\","
            "\"SN-Lea\",\"Yes\",\"M\",\"28,000\",\"0\",\"0\",\"01-Jan-15\",\"\",\"366\",\"18,000\","
            "\"4,000\",\"110\",\"1,300\",\"700\"\r"));
}

void TstListReports::exportEmployeesAndVehicles() {
    Fixture fx;
    fx.cast();
    ReportContext ctx = fx.context();
    // Three exports of one run follow each other in one file.
    ExportEmplOnlyList(ctx, fx.select(), true);
    ExportVehicleList(ctx, fx.select(), false);
    // Cole's car between Adams's in the cost order.
    fx.exec(QStringLiteral("UPDATE Vehicle SET Cost = ? WHERE Description = 'Golf'"),
            {Cur("25000")});
    ReportChoices byCost;
    byCost.sort = ReportChoices::Sort::Cost;
    ExportEmplOnlyList(ctx, fx.select(byCost), true);
    const QByteArray got = ReadFile(ctx.exportPath);
    const QByteArray employees =
        "\"Employee List (2015)\"\r\n"
        "\"Company:  Lakeshore Motors\"\r\n"
        "\"Name\",\"Prov\",\"Department\",\"FileNumber\",\"Salesperson\",\"Language\","
        "\"PayPeriods\",\"UseOptionalCalc\"\r\n"
        "\"Adams, \"\"Amy\"\"\",\"ON\",\"SALES\",\"A-104\",\"No\",\"E\",\"26\",\"Yes\"\r\n"
        "\"Baker, Bo\",\"QC\",\"ADMIN\",\"F-Bak\",\"Yes\",\"F\",\"26\",\"No\"\r\n"
        "\"Cole, Cy\",\"ON\",\"SALES\",\"F-Col\",\"No\",\"E\",\"26\",\"No\"\r\n"
        "\"\"\r\n";
    const QByteArray vehicles = "\"Vehicle List (2016)\"\r\n"
                                "\"Company:  Lakeshore Motors\"\r\n"
                                "\"Name\",\"FileNumber\",\"Description\",\"SerialNumber\","
                                "\"Leased\",\"CostType\",\"Cost\",\"GST\",\"PST\","
                                "\"DateAvailable\",\"DateReturned\",\"DaysAvailablePlan\","
                                "\"TotalKmPlan\",\"PersonalKmPlan\",\"SBCReimbPlan\","
                                "\"OpCostReimbPlan\",\"ActualCostPlan\"\r\n"
                                "\"Adams, "
                                "\"\"Amy\"\"\",\"A-104\",\"Camry\",\"SN-Cam\",\"No\",\"C\",\"30,"
                                "000\",\"1,500\",\"2,400\",\"01-Jan-15\","
                                "\"\",\"366\",\"18,000\",\"4,000\",\"110\",\"1,300\",\"700\"\r\n";
    // Only the first vehicle row is checked; the employee block must come first, followed directly
    // by the planning-year vehicle block.
    QVERIFY2(got.startsWith(employees + vehicles), got.constData());
    QCOMPARE(got.count("\"Vehicle List (2016)\""), 1);
    // Under the cost order Adams's cars are apart, so Adams is listed more than once.
    const QByteArray byCostBlock = got.mid(got.lastIndexOf("\"Employee List (2015)\""));
    QVERIFY(byCostBlock.count("\"Adams, \"\"Amy\"\"\"") >= 2);
    QCOMPARE(byCostBlock.count("\"Baker, Bo\""), 1);

    // A French company: French titles, headings unchanged.
    Fixture ff(QStringLiteral("F"));
    ff.cast();
    ReportContext fctx = ff.context();
    ExportEmplOnlyList(fctx, ff.select(), true);
    ExportVehicleList(fctx, ff.select(), true);
    const QString french = QString::fromUtf8(ReadFile(fctx.exportPath));
    QVERIFY(french.startsWith(QStringLiteral(
        "\"Employés (2015)\"\r\n\"Compagnie : Lakeshore Motors\"\r\n\"Name\",\"Prov\",")));
    QVERIFY(french.contains(QStringLiteral(
        "\"Véhicules (2015)\"\r\n\"Compagnie : Lakeshore Motors\"\r\n\"Name\",\"FileNumber\",")));
    QVERIFY(french.contains(
        QStringLiteral("\"DaysAvailableCur\",\"TotalKmCur\",\"PersonalKmCur\",\"SBCReimbCur\","
                       "\"OpCostReimbCur\",\"ActualCostCur\"\r\n")));
}

void TstListReports::headingsAreFieldNames() {
    // The import takes these headings as field names: the employee list's are
    // Employee fields; the vehicle list's are Vehicle fields or the employee links.
    Fixture fx;
    fx.cast();
    ReportContext ctx = fx.context();
    const FieldList employee = TblStruct(QStringLiteral("Employee"));
    const FieldList vehicle = TblStruct(QStringLiteral("Vehicle"));
    for (bool bCurr : {true, false}) {
        // The file is removed first, so each pass reads only its own two exports.
        QFile::remove(ctx.exportPath);
        ExportEmplOnlyList(ctx, fx.select(), bCurr);
        ExportVehicleList(ctx, fx.select(), bCurr);
        const QList<QByteArray> lines = ReadFile(ctx.exportPath).split('\n');
        const QStringList employeeHeadings = Items(lines[2]);
        QCOMPARE(employeeHeadings.size(), 8);
        for (const QString& h : employeeHeadings)
            QVERIFY2(employee.indexOf(h) >= 0, qPrintable(h));
        const QStringList vehicleHeadings = Items(lines[9]);
        QCOMPARE(vehicleHeadings.size(), 17);
        // The first two vehicle headings link to the employee, Name and FileNumber; the other
        // fifteen must be Vehicle fields.
        for (const QString& h : vehicleHeadings.mid(2))
            QVERIFY2(vehicle.indexOf(h) >= 0, qPrintable(h));
        QCOMPARE(vehicleHeadings.mid(0, 2), QStringList({"Name", "FileNumber"}));
    }
}

// The list is rendered to a real PDF, which must be one landscape Letter page of 792 by 612
// points.
void TstListReports::listPdf() {
    Fixture fx;
    fx.cast();
    const QString pdf = fx.env.path(QStringLiteral("list.pdf"));
    {
        // The target lives in its own block, so it is destroyed after EndDoc and before the file
        // is read.
        PrinterTarget t(QString(), pdf);
        ReportContext ctx = fx.context(&t);
        PrintEmployeeVehicleList(ctx, fx.select(), true);
        t.EndDoc();
    }
    const QString meta = PdfInfo(pdf);
    QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(meta));
    QVERIFY2(meta.contains(QStringLiteral("792 x 612 pts (letter)")), qPrintable(meta));
    const QString page = PdfText(pdf);
    QVERIFY2(page.contains(QStringLiteral("Employee and Vehicle List")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("Total of 3 employees, 5 vehicles")));
    QVERIFY(page.contains(QStringLiteral("Vehicle Description")));
}

QTEST_MAIN(TstListReports)
#include "tst_list_reports.moc"
