/*
 * Tests the company reports that give each employee's automobile taxable benefit per pay period
 * and the GST/HST or QST included in the standby charge and operating cost. Each test fills a
 * fresh database through Fixture, with one company and employees that each get the worked-example
 * vehicle. Records are chosen with select, and the print or export entry point is called with a
 * context built by context. Printed reports go to a RecordingTarget whose items are read back by
 * page and position through LineAt and RightEdge, while exports are compared byte for byte as CSV.
 * The tax tests vary province, large-business flag, GST versus QST and the program's year,
 * including the questions asked for fractions that were not published; pdfs prints to real PDF
 * files and reads them back with the pdftotext and pdfinfo tools.
 */
#include "currency.h"
#include "km_rates.h"
#include "open_database.h"
#include "payperiod_report.h"
#include "print_primitives.h"
#include "program_state.h"
#include "program_year.h"
#include "selection.h"
#include "tax_report.h"
#include "test_env.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace {

// Dereferences the parse result without a check, so it may only be given literals that parse as
// decimals.
Currency C(const char* t) {
    return *Currency::parseDecimal(QString::fromLatin1(t));
}

// A company whose vehicles are all the worked example: 33,900 with taxes, the whole
// year, 20,000 km of which 5,000 personal: standby charge 2,034, operating cost
// 1,350, benefit 3,384.
struct Fixture {
    // Declared before env so the state is constructed first and env is built on a live object.
    ProgramState state;
    TestEnv env{state};
    explicit Fixture(const QString& companyLanguage = QStringLiteral("E"),
                     bool largeBusiness = false) {
        // The rates are set before any benefit is worked out; the operating cost of 1,350 is the
        // 5,000 personal km times 0.27.
        SetKmRates(0.27f, 0.24f);
        OpenDatabase();
        // The company's language and large-business flag are bound as parameters; it is the only
        // company, and every employee and vehicle is inserted with company number 1.
        exec(QStringLiteral(
                 "INSERT INTO Company (Name1, Name2, Prov, Language, LargeBusiness) VALUES ("
                 "'Lakeshore Motors', 'Fleet Division', 'ON', ?, ?)"),
             {companyLanguage, largeBusiness});
    }
    void exec(const QString& sql, const QVariantList& p = {}) { state.Db.execute(sql, p); }
    // An employee with pay periods per year and to date and the amounts included
    // to date (federal and Quebec), with one worked-example vehicle.
    int employee(const QString& name, const QString& prov,
                 const QString& dept = QStringLiteral("SALES"), int periods = 26, int toDate = 10,
                 const char* included = "0", const char* includedQ = "0") {
        // The file number is "F-" plus the first three letters of the name, for example "F-Ada".
        // The included amounts are bound as Currency values, not as text.
        exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, "
                            "Department, Language, "
                            "PayPeriods, PayPeriodsToDateCur, TBIncludedCur, TBIncludedQCur) "
                            "VALUES (1, ?, ?, ?, ?, 'E', ?, ?, ?, ?)"),
             {name, QStringLiteral("F-") + name.left(3), prov, dept, periods, toDate,
              QVariant::fromValue(C(included)), QVariant::fromValue(C(includedQ))});
        // The new employee's number is taken from the last insert and used at once for its
        // vehicle, so nothing may be inserted between the two.
        const int e = int(state.Db.lastInsertId());
        vehicle(e);
        return e;
    }
    // Cost 30,000 plus 1,500 GST and 2,400 PST gives the 33,900 of the worked example; the same
    // taxes go into the plan fields. 365 days available, with 20,000 km in total of which 5,000
    // are personal. The standby charge reimbursed defaults to none.
    void vehicle(int employee, const char* sbcReimb = "0") {
        exec(QStringLiteral(
                 "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, Leased, "
                 "CostType, Cost, "
                 "GST, PST, GSTPlan, PSTPlan, DateAvailable, DateReturned, DaysAvailableCur, "
                 "DaysAvailablePlan, TotalKmCur, PersonalKmCur, SBCReimbCur) VALUES (1, ?, 'Car', "
                 "0, "
                 "'C', ?, ?, ?, ?, ?, ?, ?, 365, 0, 20000, 5000, ?)"),
             {employee, QVariant::fromValue(C("30000")), QVariant::fromValue(C("1500")),
              QVariant::fromValue(C("2400")), QVariant::fromValue(C("1500")),
              QVariant::fromValue(C("2400")), QDate(2015, 1, 1), QDate(100, 1, 1),
              QVariant::fromValue(C(sbcReimb))});
    }
    // Takes the first row, which is the fixture's only company.
    Row company() { return state.Db.select(QStringLiteral("SELECT * FROM Company")).first(); }
    // Forwards the report choices and the province to SelectRecords for company 1; an empty
    // province puts no limit on it.
    Selection select(const ReportChoices& c = {}, const QString& province = {}) {
        return SelectRecords(state.Db, c, 1, -9999, province);
    }
    // Per pay: Adams 2,200 / 16 = 137.50; Bouchard the same federally and
    // 2,187 / 16 = 136.6875 for Quebec; Chen no pay left; Dubois more included
    // than the benefit, over 1,000 pay periods.
    void payCast() {
        // 3,384 minus 1,184 included is 2,200 over the 16 pay periods left, 137.50, printed as
        // 138.
        employee(QStringLiteral("Adams, Amy"), QStringLiteral("ON"), QStringLiteral("SALES"), 26,
                 10, "1184");
        employee(QStringLiteral("Bouchard, Luc"), QStringLiteral("QC"), QStringLiteral("SALES"), 26,
                 10, "1184", "1197");
        employee(QStringLiteral("Chen, Wei"), QStringLiteral("ON"), QStringLiteral("ADMIN"), 26,
                 26);
        // (3,384 - 4,000) / (1,000 - 990) = -61.60, printed as (62).
        employee(QStringLiteral("Dubois, Anne"), QStringLiteral("ON"), QStringLiteral("ADMIN"),
                 1000, 990, "4000");
    }
    // The print time is fixed so the printed date stamp can be compared. Exports use this context
    // with a null target, and every export goes to the same out.csv.
    ReportContext context(RecordingTarget* t = nullptr) {
        ReportContext ctx;
        ctx.target = t;
        ctx.company = company();
        ctx.exportPath = env.path(QStringLiteral("out.csv"));
        ctx.printedAt = QDateTime(QDate(2015, 3, 5), QTime(14, 30));
        return ctx;
    }
};

// An unopened file reads as empty, so a missing export shows up as a failed comparison.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Where a recorded text ends, in its own font.
double RightEdge(const RecordedItem& i) {
    RecordingTarget m;
    m.fontSize = i.size;
    m.fontBold = i.bold;
    return i.x + m.TextWidth(i.text);
}

// The texts of a page on the line at y, as "text@column": the column is the right
// edge for the right-aligned amounts and the left edge otherwise.
QStringList LineAt(const RecordingTarget& t, int page, double y, bool rightAligned) {
    QStringList out;
    // A page index past the finished pages reads the page still being built.
    const QVector<RecordedItem>& items = page < t.pages.size() ? t.pages[page] : t.current;
    for (const RecordedItem& i : items)
        if (!i.isLine && qAbs(i.y - y) < 1e-9)
            out << i.text + QLatin1Char('@') +
                       QString::number(rightAligned ? RightEdge(i) : i.x, 'f', 2);
    return out;
}

} // namespace

class TstCompanyReports : public QObject {
    Q_OBJECT
private slots:
    void payPeriodPrinted();
    void payPeriodHeadingsInFrench();
    void payPeriodExport();
    void payPeriodPageBreaks();
    void taxFractions_data();
    void taxFractions();
    void taxFractionsOfLaterYears_data();
    void taxFractionsOfLaterYears();
    void taxRoundedOncePerEmployee();
    void taxUnknownProvince();
    void taxPrinted();
    void taxExport();
    void pdfs();
};

void TstCompanyReports::payPeriodPrinted() {
    Fixture fx;
    fx.payCast();
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    // Choosing the SALES department keeps Adams and Bouchard only, the one Quebec employee among
    // them.
    ReportChoices sales;
    sales.departmentEntered = true;
    sales.department = QStringLiteral("SALES");
    PrintPayPeriodReport(ctx, fx.select(sales), true);
    QCOMPARE(t.pages.size(), 1);
    const QStringList texts = t.Texts(0);
    QCOMPARE(texts.mid(0, 3), QStringList({"Automobile Taxable Benefits Per Pay Period",
                                           "Taxation Year 2015", "Company:  Lakeshore Motors"}));
    for (const char* heading :
         {"Employee Name", "Pay Pds", "Federal Taxable Benefit", "Quebec Taxable Benefit", "Prov.",
          "Dept.", "File No.", "Per Yr", "To Date", "Per Pay", "Total"})
        QVERIFY2(texts.contains(QLatin1String(heading)), heading);
    // "No de" is the first half of the French file-number heading, so its absence shows that no
    // French heading slipped in.
    QVERIFY(!texts.contains(QStringLiteral("No de")));

    // Adams: amounts right-aligned on their columns, no Quebec columns.
    const RecordedItem* adams = t.Find(0, QStringLiteral("Adams, Amy"));
    QVERIFY(adams);
    // mid(1) drops the name. The amounts end every 0.6 from 3.00: pay periods per year, pay
    // periods to date, federal benefit, federal included to date, federal per pay.
    QCOMPARE(LineAt(t, 0, adams->y, true).mid(1),
             QStringList({"26@3.00", "10@3.60", "3,384@4.20", "1,184@4.80", "138@5.40"}));
    const RecordedItem* bouchard = t.Find(0, QStringLiteral("Bouchard, Luc"));
    // Bouchard adds the Quebec columns at 6.00 to 7.20: 3,384, 1,197 included, and 2,187 / 16 =
    // 136.6875 shown as 137.
    QCOMPARE(LineAt(t, 0, bouchard->y, true).mid(1),
             QStringList({"26@3.00", "10@3.60", "3,384@4.20", "1,184@4.80", "138@5.40",
                          "3,384@6.00", "1,197@6.60", "137@7.20"}));
    // The second line: province, department, file number.
    const RecordedItem* prov = t.Find(0, QStringLiteral("QC"));
    // The province line comes below the name line, in a 9-point font.
    QVERIFY(prov->y > bouchard->y);
    QCOMPARE(LineAt(t, 0, prov->y, false), QStringList({"QC@0.70", "SALES@1.20", "F-Bou@1.90"}));
    QCOMPARE(prov->size, 9.0);

    // Totals add the unrounded per-pay amounts: 137.50 twice is 275, not 276.
    const RecordedItem* label = t.Find(0, QStringLiteral("COMPANY TOTALS:"));
    QVERIFY(label->bold);
    QCOMPARE(label->x, 1.9);
    // 6,768 is 2 × 3,384 and 2,368 is 2 × 1,184; the Quebec totals hold Bouchard alone.
    QCOMPARE(LineAt(t, 0, label->y, true).mid(1),
             QStringList(
                 {"6,768@4.20", "2,368@4.80", "275@5.40", "3,384@6.00", "1,197@6.60", "137@7.20"}));
    // Only rules below Bouchard's line and above y 10 are counted, which leaves out those of the
    // headings.
    int rules = 0;
    for (const RecordedItem& i : t.pages[0])
        if (i.isLine && i.y > bouchard->y && i.y < 10) ++rules;
    QCOMPARE(rules, 6 * 3); // a single rule above and a double below each total

    // Without a Quebec employee: no Quebec heading nor column.
    RecordingTarget u;
    ctx.target = &u;
    // Ontario only: Adams, Chen and Dubois, so no Quebec employee is in the selection.
    ReportChoices ontario;
    ontario.provinceSelected = true;
    ontario.province = QStringLiteral("ON");
    PrintPayPeriodReport(ctx, fx.select(ontario), true);
    QVERIFY(!u.Texts(0).contains(QStringLiteral("Quebec Taxable Benefit")));
    const double body = u.Find(0, QStringLiteral("Per Pay"))->y;
    // Every text in the body ends before 5.5, which is just past the federal per-pay column at
    // 5.40, so no Quebec column is drawn.
    for (const RecordedItem& i : u.pages[0])
        if (!i.isLine && i.y >= body && i.y < 10) QVERIFY2(RightEdge(i) < 5.5, qPrintable(i.text));
    // More included than the benefit: negative in parentheses; 1,000 pay periods
    // show a thousands separator; no pay left: nothing per pay.
    const RecordedItem* dubois = u.Find(0, QStringLiteral("Dubois, Anne"));
    QCOMPARE(LineAt(u, 0, dubois->y, true).mid(1, 4),
             QStringList({"1,000@3.00", "990@3.60", "3,384@4.20", "4,000@4.80"}));
    QCOMPARE(LineAt(u, 0, dubois->y, true).last().section(QLatin1Char('@'), 0, 0),
             QStringLiteral("(62)"));
    const RecordedItem* chen = u.Find(0, QStringLiteral("Chen, Wei"));
    // Chen has 26 - 26 = 0 pay periods left, and the per-pay amount is 0 rather than a division by
    // zero.
    QCOMPARE(LineAt(u, 0, chen->y, true).last(), QStringLiteral("0@5.40"));
}

void TstCompanyReports::payPeriodHeadingsInFrench() {
    Fixture fx(QStringLiteral("F"));
    fx.payCast();
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    PrintPayPeriodReport(ctx, fx.select(), true);
    const QStringList texts = t.Texts(0);
    // The company's language, not the program's, chooses the French headings.
    QCOMPARE(texts.mid(0, 3), QStringList({"Avantages Imposables Automobile Par Période de Paie",
                                           "Année Fiscale 2015", "Compagnie : Lakeshore Motors"}));
    for (const char* heading : {"Nom de l'Employé(e)", "No de", "Périodes",
                                "Avantage imposable fédéral", "Avantage imposable provincial",
                                "Dépt.", "dossier", "Par année", "A date", "Par paie", "TOTAUX :"})
        QVERIFY2(texts.contains(QString::fromUtf8(heading)), heading);
    // The stamp comes from the context's print time of 5 March 2015 at 14:30 and appears exactly
    // once.
    QVERIFY(texts.filter(QStringLiteral("Imprimé 05-Mar-15 à 14:30")).size() == 1);
    // "No de" stands over "dossier".
    QCOMPARE(t.Find(0, QStringLiteral("No de"))->x, t.Find(0, QStringLiteral("dossier"))->x);
}

void TstCompanyReports::payPeriodExport() {
    Fixture fx;
    fx.payCast();
    ReportContext ctx = fx.context();
    // No target is given: the report is written to the context's export path.
    ExportPayPeriodReport(ctx, fx.select(), true);
    // Lines end in CRLF, every field is quoted, and non-Quebec employees leave the three Quebec
    // fields empty. The federal totals are 13,536 = 4 × 3,384 and 6,368 = 1,184 + 1,184 + 0 +
    // 4,000.
    QCOMPARE(
        ReadFile(ctx.exportPath),
        QByteArray(
            "\"Automobile Taxable Benefits Per Pay Period (2015)\"\r\n"
            "\"Company:  Lakeshore Motors\"\r\n"
            "\"Employee Name\",\"Prov.\",\"Dept.\",\"File No.\",\"Pay Pds Per Yr\",\"Pay Pds To "
            "Date\","
            "\"Federal TB total\",\"Federal TB to date\",\"Federal TB per pay\",\"Quebec TB "
            "total\","
            "\"Quebec TB to date\",\"Quebec TB per pay\"\r\n"
            "\"Adams, "
            "Amy\",\"ON\",\"SALES\",\"F-Ada\",\"26\",\"10\",\"3,384\",\"1,184\",\"138\",\"\",\"\","
            "\"\"\r\n"
            "\"Bouchard, "
            "Luc\",\"QC\",\"SALES\",\"F-Bou\",\"26\",\"10\",\"3,384\",\"1,184\",\"138\",\"3,384\","
            "\"1,197\",\"137\"\r\n"
            "\"Chen, "
            "Wei\",\"ON\",\"ADMIN\",\"F-Che\",\"26\",\"26\",\"3,384\",\"0\",\"0\",\"\",\"\","
            "\"\"\r\n"
            "\"Dubois, "
            "Anne\",\"ON\",\"ADMIN\",\"F-Dub\",\"1,000\",\"990\",\"3,384\",\"4,000\",\"(62)\",\"\","
            "\"\",\"\"\r\n"
            // 137.50 + 137.50 + 0 - 61.60 = 213.40, where the lines shown add up to 214.
            "\"COMPANY "
            "TOTALS:\",\"\",\"\",\"\",\"\",\"\",\"13,536\",\"6,368\",\"213\",\"3,384\",\"1,197\","
            "\"137\"\r\n"
            "\"\"\r\n"));

    Fixture ff(QStringLiteral("F"));
    ff.payCast();
    // 30 pay periods to date against 26 per year, so Bouchard has no pay periods left.
    ff.exec(QStringLiteral(
        "UPDATE Employee SET PayPeriodsToDateCur = 30 WHERE Name = 'Bouchard, Luc'"));
    ctx = ff.context();
    ReportChoices ontario;
    ontario.provinceSelected = true;
    ontario.province = QStringLiteral("ON");
    ExportPayPeriodReport(ctx, ff.select(ontario), true);
    // Both exports go to the same path and the second is added after the first, so the file starts
    // with the Ontario-only report.
    ExportPayPeriodReport(ctx, ff.select(), true); // appended
    // With no Quebec employee the Quebec headings are empty fields. Totals: 10,152 = 3 × 3,384,
    // 5,184 = 1,184 + 0 + 4,000, and 137.50 + 0 - 61.60 = 75.90, shown as 76.
    const QByteArray frOntario =
        "\"Avantages Imposables Automobile Par Période de Paie (2015)\"\r\n"
        "\"Compagnie : Lakeshore Motors\"\r\n"
        "\"Nom de l'Employé(e)\",\"Prov.\",\"Dépt.\",\"No de dossier\",\"Périodes par "
        "année\",\"Périodes à date\","
        "\"AI fédéral total\",\"AI fédéral à date\",\"AI fédéral par paie\",\"\",\"\",\"\"\r\n"
        "\"Adams, "
        "Amy\",\"ON\",\"SALES\",\"F-Ada\",\"26\",\"10\",\"3,384\",\"1,184\",\"138\",\"\",\"\","
        "\"\"\r\n"
        "\"Chen, "
        "Wei\",\"ON\",\"ADMIN\",\"F-Che\",\"26\",\"26\",\"3,384\",\"0\",\"0\",\"\",\"\",\"\"\r\n"
        "\"Dubois, "
        "Anne\",\"ON\",\"ADMIN\",\"F-Dub\",\"1,000\",\"990\",\"3,384\",\"4,000\",\"(62)\",\"\","
        "\"\",\"\"\r\n"
        "\"TOTAUX :\",\"\",\"\",\"\",\"\",\"\",\"10,152\",\"5,184\",\"76\",\"\",\"\",\"\"\r\n"
        "\"\"\r\n";
    const QByteArray got = ReadFile(ctx.exportPath);
    QVERIFY2(got.startsWith(frOntario), got.constData());
    // More pay periods to date than per year: nothing per pay, federal or Quebec.
    QVERIFY(got.contains(
        "\"AI provincial total\",\"AI provincial à date\",\"AI provincial par paie\"\r\n"));
    QVERIFY(got.contains(
        "\"Bouchard, "
        "Luc\",\"QC\",\"SALES\",\"F-Bou\",\"26\",\"30\",\"3,384\",\"1,184\",\"0\",\"3,384\","
        "\"1,197\",\"0\"\r\n"));
}

void TstCompanyReports::payPeriodPageBreaks() {
    // Two lines per employee: about 24 employees fill a page.
    Fixture fx;
    // Names are padded to three digits, "Employee 000" to "Employee 039", so they sort in
    // insertion order and share a prefix for counting.
    for (int i = 0; i < 40; ++i)
        fx.employee(QStringLiteral("Employee %1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("ON"));
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    PrintPayPeriodReport(ctx, fx.select(), true);
    QVERIFY(t.pages.size() >= 2);
    int names = 0;
    for (int p = 0; p < t.pages.size(); ++p) {
        QVERIFY(t.Texts(p).contains(QStringLiteral("Per Pay")));
        // The page number is the last text on every page.
        QCOMPARE(t.Texts(p).last(), QStringLiteral("Page %1").arg(p + 1));
        for (const RecordedItem& i : t.pages[p])
            if (!i.isLine && i.text.startsWith(QStringLiteral("Employee 0"))) {
                ++names;
                // No name line is placed below 10.1 on any page.
                QVERIFY(i.y <= 9.8 + 0.3);
            }
    }
    QCOMPARE(names, 40);
    // The totals come only after the last employee, on the last page.
    QVERIFY(t.Texts(t.pages.size() - 1).contains(QStringLiteral("COMPANY TOTALS:")));
    QVERIFY(t.Texts(t.pages.size() - 1).contains(QStringLiteral("135,360"))); // 40 × 3,384
}

void TstCompanyReports::taxFractions_data() {
    QTest::addColumn<QString>("prov");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("gst");
    QTest::addColumn<QString>("taxes"); // on the standby charge, on the operating cost, total
    // The total column is the sum of the two taxes. Alberta's operating-cost tax is 1,350 × 0.03 =
    // 40.5, which single precision leaves as 40.4999 and so rounds to 40.
    QTest::newRow("AB") << "AB" << false << true << "78 40 118";
    QTest::newRow("ON") << "ON" << false << true << "218 122 340";
    QTest::newRow("ON large business") << "ON" << true << true << "78 89 167";
    QTest::newRow("PE") << "PE" << false << true << "234 135 369";
    QTest::newRow("PE large business") << "PE" << true << true << "78 88 166";
    QTest::newRow("NS") << "NS" << false << true << "250 148 398";
    QTest::newRow("NB") << "NB" << false << true << "218 122 340";
    // A Quebec employee under GST is taxed as in Alberta, with only the federal part.
    QTest::newRow("QC under GST") << "QC" << false << true << "78 40 118";
    // Outside Ontario and Prince Edward Island the large-business flag changes nothing: the row
    // matches NS without it.
    QTest::newRow("large business outside ON and PE") << "NS" << true << true << "250 148 398";
    // Province codes are matched whatever their letter case: "on" gives Ontario's figures.
    QTest::newRow("code in small letters") << "on" << false << true << "218 122 340";
    // The QST report is selected by passing "QC" to select and false for GST.
    QTest::newRow("QST") << "QC" << false << false << "184 81 265";
}

void TstCompanyReports::taxFractions() {
    QFETCH(QString, prov);
    QFETCH(bool, large);
    QFETCH(bool, gst);
    QFETCH(QString, taxes);
    Fixture fx(QStringLiteral("E"), large);
    const int e = fx.employee(QStringLiteral("Adams, Amy"), prov);
    // The standby charge reimbursed in full: the tax is on the amount before it.
    fx.exec(QStringLiteral("UPDATE Vehicle SET SBCReimbCur = ? WHERE EmployeeNumber = ?"),
            {QVariant::fromValue(C("2034")), e});
    ReportContext ctx = fx.context();
    // The last argument chooses GST/HST (true) or QST (false); for QST the selection is limited to
    // Quebec.
    ExportTaxReport(ctx, fx.select({}, gst ? QString() : QStringLiteral("QC")), true, gst);
    const QList<QByteArray> lines = ReadFile(ctx.exportPath).split('\n');
    // Splitting on '\n' gives seven pieces: title, company, headings, the employee, the totals,
    // the empty quoted line, and the empty piece after the final CRLF. Each line keeps its '\r'.
    QCOMPARE(lines.size(), 7);
    const QStringList t = taxes.split(QLatin1Char(' '));
    QCOMPARE(
        QString::fromUtf8(lines[3]),
        QStringLiteral(
            "\"Adams, Amy\",\"%1\",\"SALES\",\"F-Ada\",\"2,034\",\"1,350\",\"%2\",\"%3\",\"%4\"\r")
            .arg(prov, t[0], t[1], t[2]));
    QCOMPARE(QString::fromUtf8(lines[4]),
             QStringLiteral(
                 "\"COMPANY TOTALS:\",\"\",\"\",\"\",\"2,034\",\"1,350\",\"%1\",\"%2\",\"%3\"\r")
                 .arg(t[0], t[1], t[2]));
}

void TstCompanyReports::taxFractionsOfLaterYears_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("prov");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("gst");
    QTest::addColumn<QStringList>("answers"); // to the questions for unpublished figures
    QTest::addColumn<QString>("taxes");       // standby, operating, total; "" where not known
    QTest::addColumn<QString>("missing");     // the figures the closing message names
    QTest::addColumn<QString>("note");        // the line under the totals
    // The year data's fractions: 2,034 x 13.25/113.25 = 237.97 and 1,350 x 10.25 % =
    // 138.38 (NS 2025); 2,034 x 13/113 = 234 and 1,350 x 10 % = 135 (NS 2026).
    QTest::newRow("NS 2025") << 2025 << "NS" << false << true << QStringList() << "238 138 376"
                             << ""
                             << "";
    QTest::newRow("NS 2026") << 2026 << "NS" << false << true << QStringList() << "234 135 369"
                             << ""
                             << "";
    // Ontario's large businesses have no figures of their own after 2018.
    QTest::newRow("ON large 2019") << 2019 << "ON" << true << true << QStringList() << "218 122 340"
                                   << ""
                                   << "";
    // NB 2016: 10 % of the operating cost benefit is published, the standby charge's
    // fraction is not. The user gives 14/114 (after a figure that is none):
    // 2,034 x 14/114 = 249.79 and 1,350 x 10 % = 135.
    QTest::newRow("NB 2016, given")
        << 2016 << "NB" << false << true << QStringList{"14/11x", "OK", "14/114"} << "250 135 385"
        << ""
        << "2016 NB: the fraction of the standby charge that is GST/HST to remit: 14/114, as "
           "entered by the user";
    // A single empty answer declines the question, so nothing is worked out: all three taxes are
    // blank and the closing message names "2016 NB".
    QTest::newRow("NB 2016, declined") << 2016 << "NB" << false << true << QStringList{""} << ""
                                       << "2016 NB"
                                       << "";
    // Quebec's large businesses 2018: neither QST figure was published.
    QTest::newRow("QST large 2018, declined")
        << 2018 << "QC" << true << false << QStringList{"", ""} << ""
        << "2018 QST (large business)"
        << "";
    // The same QST figures as 2015, here with the large-business flag set.
    QTest::newRow("QST 2021") << 2021 << "QC" << true << false << QStringList() << "184 81 265"
                              << ""
                              << "";
}

void TstCompanyReports::taxFractionsOfLaterYears() {
    QFETCH(int, year);
    QFETCH(QString, prov);
    QFETCH(bool, large);
    QFETCH(bool, gst);
    QFETCH(QStringList, answers);
    QFETCH(QString, taxes);
    QFETCH(QString, missing);
    QFETCH(QString, note);
    Fixture fx(QStringLiteral("E"), large);
    const int e = fx.employee(QStringLiteral("Adams, Amy"), prov);
    fx.exec(QStringLiteral("UPDATE Vehicle SET SBCReimbCur = ? WHERE EmployeeNumber = ?"),
            {QVariant::fromValue(C("2034")), e});
    // SetCurrentYear must succeed for the year's data to be in use.
    QVERIFY(SetCurrentYear(year));
    // The guard sets the first year back even when a failed comparison leaves the test early, so
    // later tests do not run in a later year.
    const auto back = qScopeGuard([] { SetCurrentYear(kFirstYear); });
    // An empty expectation means three empty fields.
    const QStringList t = taxes.isEmpty() ? QStringList{"", "", ""} : taxes.split(QLatin1Char(' '));
    const QString line =
        QStringLiteral(
            "\"Adams, Amy\",\"%1\",\"SALES\",\"F-Ada\",\"2,034\",\"1,350\",\"%2\",\"%3\",\"%4\"\r")
            .arg(prov, t[0], t[1], t[2]);
    // "OK" queues a button answer and any other text an input answer. For NB 2016 this gives
    // "14/11x", an Ok for the message that follows the bad figure, and then "14/114".
    for (const QString& a : answers)
        a == QLatin1String("OK") ? fx.env.prompts().answer(Answer::Ok)
                                 : fx.env.prompts().answerText(a);
    // One more Ok for the closing message that names the figures nobody gave.
    if (!missing.isEmpty()) fx.env.prompts().answer(Answer::Ok);
    // Twice: a figure given is kept in the file and not asked for again.
    for (int run = 0; run < (missing.isEmpty() ? 2 : 1); ++run) {
        ReportContext ctx = fx.context();
        ExportTaxReport(ctx, fx.select({}, gst ? QString() : QStringLiteral("QC")), true, gst);
        const QList<QByteArray> lines = ReadFile(ctx.exportPath).split('\n');
        QCOMPARE(QString::fromUtf8(lines[3]), line);
        // The sixth line holds the note under the totals, or an empty quoted field when there is
        // none.
        QCOMPARE(QString::fromUtf8(lines[5]),
                 note.isEmpty() ? QStringLiteral("\"\"\r") : QLatin1Char('"') + note + "\"\r");
        QVERIFY(!fx.env.prompts().pending());
    }
    if (missing.isEmpty()) {
        // Nothing missing means no message containing "No " was shown in either run.
        QCOMPARE(fx.env.prompts().texts().filter(QStringLiteral("No ")), QStringList());
    } else {
        QCOMPARE(fx.env.prompts().last().text,
                 QStringLiteral("No %1 was worked out where its remittance fractions were not "
                                "published: %2.")
                     .arg(gst ? QStringLiteral("GST/HST") : QStringLiteral("QST"), missing));
    }
    // Each question names the year, the province and what the figure is for.
    for (const auto& shown : fx.env.prompts().shown)
        if (shown.kind == QLatin1String("input")) {
            QVERIFY(shown.prompt.contains(QString::number(year)));
            QVERIFY(shown.prompt.contains(QStringLiteral("Province: ") + prov));
            QVERIFY(shown.prompt.contains(QStringLiteral(" to remit")));
        }
}

void TstCompanyReports::taxRoundedOncePerEmployee() {
    // Two vehicles of 2,034 and 1,350 each in Alberta: 2,700 × 0.03 is 81, where
    // each vehicle alone would give 40 (40.4999 in single precision).
    Fixture fx;
    // employee() already gives one vehicle and this adds a second, so the standby charge is 4,068
    // and the operating cost 2,700.
    fx.vehicle(fx.employee(QStringLiteral("Adams, Amy"), QStringLiteral("AB")));
    ReportContext ctx = fx.context();
    ExportTaxReport(ctx, fx.select(), true, true);
    QVERIFY(
        ReadFile(ctx.exportPath)
            .contains(
                "\r\n\"Adams, "
                "Amy\",\"AB\",\"SALES\",\"F-Ada\",\"4,068\",\"2,700\",\"156\",\"81\",\"237\"\r\n"));
}

void TstCompanyReports::taxUnknownProvince() {
    // An imported "XX" after an Ontario employee: no tax, not Ontario's.
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"), QStringLiteral("ON"));
    fx.employee(QStringLiteral("Xavier, Zoe"), QStringLiteral("XX"));
    fx.employee(QStringLiteral("Young, Yan"), QStringLiteral("xx"));
    ReportContext ctx = fx.context();
    // The Ok answers the single message that names the employees with an unknown province.
    fx.env.prompts().answer(Answer::Ok);
    ExportTaxReport(ctx, fx.select(), true, true);
    const QByteArray got = ReadFile(ctx.exportPath);
    QVERIFY(got.contains(
        "\r\n\"Xavier, Zoe\",\"XX\",\"SALES\",\"F-Xav\",\"2,034\",\"1,350\",\"\",\"\",\"\"\r\n"));
    // The totals count the benefits of all three employees, 6,102 = 3 × 2,034, but only Adams's
    // taxes.
    QVERIFY(got.contains(
        "\r\n\"COMPANY TOTALS:\",\"\",\"\",\"\",\"6,102\",\"4,050\",\"218\",\"122\",\"340\"\r\n"));
    // Both unknown codes, "XX" and "xx", end up in one message, in the order the employees were
    // listed.
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral(
                 "No GST/HST could be worked out for these employees, whose province is not known: "
                 "Xavier, Zoe, Young, Yan."));
    QVERIFY(!fx.env.prompts().pending());

    // Printed: the taxes of the group are blank; the message comes once, after the
    // report, in the language of the program.
    SetFrench(true);
    RecordingTarget t;
    ctx.target = &t;
    fx.env.prompts().answer(Answer::Ok);
    PrintTaxReport(ctx, fx.select(), true, true);
    QVERIFY(t.pages.size() == 1);
    const RecordedItem* xavier = t.Find(0, QStringLiteral("Xavier, Zoe"));
    // Xavier's line holds only the two benefit amounts; the three tax columns have nothing.
    QCOMPARE(LineAt(t, 0, xavier->y, true).mid(1), QStringList({"2,034@3.70", "1,350@4.40"}));
    // The print adds exactly one message, in French, to the one left from the export.
    QCOMPARE(fx.env.prompts().shown.size(), 2);
    QCOMPARE(fx.env.prompts().last().text,
             QString::fromUtf8("Aucune TPS/TVH n'a pu être calculée pour ces employés, dont la "
                               "province est inconnue : "
                               "Xavier, Zoe, Young, Yan."));
}

void TstCompanyReports::taxPrinted() {
    Fixture fx;
    fx.employee(QStringLiteral("Adams, Amy"), QStringLiteral("ON"));
    fx.employee(QStringLiteral("Bouchard, Luc"), QStringLiteral("QC"), QStringLiteral("ADMIN"));
    RecordingTarget t;
    ReportContext ctx = fx.context(&t);
    PrintTaxReport(ctx, fx.select(), true, true);
    QCOMPARE(t.pages.size(), 1);
    const QStringList texts = t.Texts(0);
    QCOMPARE(texts.mid(0, 2), QStringList({"Net Remittable GST/HST Re. Automobile Taxable Benefits",
                                           "Taxation Year 2015"}));
    // The note stands on the line of Name2, right-aligned on the right edge.
    const RecordedItem* note = t.Find(0, QStringLiteral("* before reimbursements"));
    QCOMPARE(note->y, t.Find(0, QStringLiteral("Fleet Division"))->y);
    QCOMPARE(note->size, 8.0);
    // The note's right edge is at 7.8 within floating error.
    QVERIFY(qAbs(RightEdge(*note) - 7.8) < 1e-9);
    const RecordedItem* charge = t.Find(0, QStringLiteral("Charge"));
    QCOMPARE(LineAt(t, 0, charge->y, false).mid(0, 3),
             QStringList({"Prov.@0.70", "Dept.@1.30", "File No.@2.10"}));
    // mid(3) skips the three left-aligned headings; the amount headings end every 0.7 from 3.70.
    QCOMPARE(LineAt(t, 0, charge->y, true).mid(3),
             QStringList({"Charge@3.70", "Cost@4.40", "S.C.@5.10", "O.C.@5.80", "Tax Incl.@6.50"}));
    QVERIFY(charge->bold && charge->underline);
    QVERIFY(t.Find(0, QStringLiteral("Tax Included In"))->underline);
    QVERIFY(!t.Find(0, QStringLiteral("*Standby"))->underline);

    const RecordedItem* adams = t.Find(0, QStringLiteral("Adams, Amy"));
    QCOMPARE(LineAt(t, 0, adams->y, true).mid(1),
             QStringList({"2,034@3.70", "1,350@4.40", "218@5.10", "122@5.80", "340@6.50"}));
    const RecordedItem* bouchard = t.Find(0, QStringLiteral("Bouchard, Luc"));
    // Bouchard under GST gets the same figures as the Alberta and Quebec-under-GST rows of
    // taxFractions.
    QCOMPARE(LineAt(t, 0, bouchard->y, true).mid(1),
             QStringList({"2,034@3.70", "1,350@4.40", "78@5.10", "40@5.80", "118@6.50"}));
    const RecordedItem* label = t.Find(0, QStringLiteral("COMPANY TOTALS:"));
    QCOMPARE(label->x, 1.3);
    // 296 = 218 + 78, 162 = 122 + 40 and 458 = 340 + 118. The label stands at 1.3 here, against
    // 1.9 in the pay period report.
    QCOMPARE(LineAt(t, 0, label->y, true).mid(1),
             QStringList({"4,068@3.70", "2,700@4.40", "296@5.10", "162@5.80", "458@6.50"}));

    // French, QST.
    Fixture ff(QStringLiteral("F"));
    ff.employee(QStringLiteral("Bouchard, Luc"), QStringLiteral("QC"));
    RecordingTarget u;
    ctx = ff.context(&u);
    // For the QST report the selection is limited to Quebec and the GST flag is false.
    PrintTaxReport(ctx, ff.select({}, QStringLiteral("QC")), true, false);
    const QStringList fr = u.Texts(0);
    QCOMPARE(fr.first(), QStringLiteral("Remise Nette de TVQ - Automobiles"));
    for (const char* heading : {"* avant de remboursements", "Nom de l'Employé(e)", "*Droit d'",
                                "*Frais", "Taxe inclus dans", "Dépt.", "No de dossier", "Usage",
                                "Fonc.", "D.U.", "F.F.", "TOTAUX :", "184", "81", "265"})
        QVERIFY2(fr.contains(QString::fromUtf8(heading)), heading);
    // "Total" only under the heading line in French.
    QCOMPARE(fr.count(QStringLiteral("Total")), 1);
    QVERIFY(u.Find(0, QStringLiteral("Total"))->underline);
}

void TstCompanyReports::taxExport() {
    Fixture fx;
    // The quotes in the name are doubled inside its quoted CSV field.
    fx.employee(QStringLiteral("Adams, \"Amy\""), QStringLiteral("ON"));
    fx.employee(QStringLiteral("Bouchard, Luc"), QStringLiteral("QC"), QStringLiteral("ADMIN"));
    ReportContext ctx = fx.context();
    ExportTaxReport(ctx, fx.select(), true, true);
    QCOMPARE(
        ReadFile(ctx.exportPath),
        QByteArray(
            "\"Net Remittable GST/HST Re. Automobile Taxable Benefits (2015)\"\r\n"
            "\"Company:  Lakeshore Motors\"\r\n"
            "\"Employee Name\",\"Prov.\",\"Dept.\",\"File No.\",\"Standby Charge\",\"Oper. Cost\","
            "\"Tax Included In S.C.\",\"Tax Included In O.C.\",\"Total\"\r\n"
            "\"Adams, "
            "\"\"Amy\"\"\",\"ON\",\"SALES\",\"F-Ada\",\"2,034\",\"1,350\",\"218\",\"122\","
            "\"340\"\r\n"
            "\"Bouchard, "
            "Luc\",\"QC\",\"ADMIN\",\"F-Bou\",\"2,034\",\"1,350\",\"78\",\"40\",\"118\"\r\n"
            "\"COMPANY TOTALS:\",\"\",\"\",\"\",\"4,068\",\"2,700\",\"296\",\"162\",\"458\"\r\n"
            "\"\"\r\n"));

    Fixture ff(QStringLiteral("F"));
    ff.employee(QStringLiteral("Bouchard, Luc"), QStringLiteral("QC"));
    ff.employee(QStringLiteral("Chen, Wei"), QStringLiteral("ON"));
    ctx = ff.context();
    // Only Quebec is selected, so Chen from Ontario is left out; Bouchard keeps the default SALES
    // department.
    ExportTaxReport(ctx, ff.select({}, QStringLiteral("QC")), true, false);
    QCOMPARE(ReadFile(ctx.exportPath),
             QString::fromUtf8(
                 "\"Remise Nette de TVQ - Automobiles (2015)\"\r\n"
                 "\"Compagnie : Lakeshore Motors\"\r\n"
                 "\"Nom de l'Employé(e)\",\"Prov.\",\"Dépt.\",\"No de dossier\",\"Droit d'usage\","
                 "\"Frais Fonc.\",\"Taxe inclus dans D.U.\",\"Taxe inclus dans F.F.\",\"Total\"\r\n"
                 "\"Bouchard, "
                 "Luc\",\"QC\",\"SALES\",\"F-Bou\",\"2,034\",\"1,350\",\"184\",\"81\",\"265\"\r\n"
                 "\"TOTAUX :\",\"\",\"\",\"\",\"2,034\",\"1,350\",\"184\",\"81\",\"265\"\r\n"
                 "\"\"\r\n")
                 .toUtf8());
}

void TstCompanyReports::pdfs() {
    for (const bool french : {false, true}) {
        Fixture fx(french ? QStringLiteral("F") : QStringLiteral("E"));
        fx.payCast();
        fx.exec(QStringLiteral("UPDATE Employee SET PayPeriods = 26 WHERE Name = 'Dubois, Anne'"));
        for (const bool tax : {false, true}) {
            const QString pdf = fx.env.path(
                QStringLiteral("%1_%2.pdf").arg(tax ? "tax" : "pay", french ? "fr" : "en"));
            {
                // The target lives only in the inner block, so it is destroyed after EndDoc and
                // before the tools read the file.
                PrinterTarget t(QString(), pdf);
                ReportContext ctx = fx.context();
                ctx.target = &t;
                if (tax)
                    PrintTaxReport(ctx, fx.select(), true, true);
                else
                    PrintPayPeriodReport(ctx, fx.select(), true);
                t.EndDoc();
            }
            QProcess text;
            // "-layout" keeps the columns in place, and "-" sends the text to standard output.
            text.start(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            // waitForFinished also fails when the tool cannot be started, so the test needs
            // pdftotext on the path.
            QVERIFY(text.waitForFinished());
            const QString page = QString::fromUtf8(text.readAllStandardOutput());
            const char* title =
                tax ? (french ? "Remise Nette de TPS/TVH" : "Net Remittable GST/HST")
                    : (french ? "Par Période de Paie" : "Per Pay Period");
            QVERIFY2(page.contains(QString::fromUtf8(title)), qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("Bouchard, Luc")));
            QVERIFY(page.contains(french ? QStringLiteral("TOTAUX :")
                                         : QStringLiteral("COMPANY TOTALS:")));
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {pdf});
            QVERIFY(info.waitForFinished());
            // pdfinfo must report a single page for each of the four PDFs.
            QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        }
    }
}

QTEST_MAIN(TstCompanyReports)
#include "tst_company_reports.moc"
