/*
 * Tests that printed reports keep their text inside its space. One test calls PrintTextFit and
 * PrintTextCFit directly on a RecordingTarget, with rows of text, size and width. It checks
 * whether the text comes out whole, at a smaller size, cut short with an ellipsis, or not at all,
 * and that it keeps the baseline of the original size. The other test builds a fresh database for
 * each row through Fixture, filled with long values, and prints one report through Print onto a
 * recording. It then checks every drawn text's box against the page's rules, the other texts on
 * its line, and the label that starts the next column.
 */
#include "currency.h"
#include "detail_report.h"
#include "forms_report.h"
#include "km_rates.h"
#include "lists_report.h"
#include "open_database.h"
#include "payperiod_report.h"
#include "print_primitives.h"
#include "program_state.h"
#include "report_run.h"
#include "selection.h"
#include "summary_report.h"
#include "tax_report.h"
#include "test_env.h"

#include <QTest>

namespace {

// A single QChar, so chopped(1) strips exactly the ellipsis from a cut-short text.
const QString kEllipsis = QStringLiteral("\u2026");

// Parses a decimal literal into a Currency and wraps it in a QVariant so it can be bound as an SQL
// parameter; the parse result is dereferenced directly.
QVariant Cur(const char* t) {
    return QVariant::fromValue(*Currency::parseDecimal(QString::fromLatin1(t)));
}

// The longest values the fields hold: the widest letter after a letter that tells
// them apart, or long values as people write them.
struct LongValues {
    // Each member is matched by name in the test's column table through the map built in
    // longValuesStayInTheirColumns.
    QString name1, name2, name, fileNumber, department, description, serialNumber;
};

// For example, Widest('A', 4) gives "AWWW". The distinct first letter lets Shows tell one
// cut-short value from another, since they would otherwise all read "WWW…".
QString Widest(char first, int length) {
    return QLatin1Char(first) + QString(length - 1, QLatin1Char('W'));
}

// Each field gets a different first letter, A to G, at lengths 40, 40, 30, 15, 6, 40 and 20.
LongValues Values(bool widest) {
    if (widest)
        return {Widest('A', 40), Widest('B', 40), Widest('C', 30), Widest('D', 15),
                Widest('E', 6),  Widest('F', 40), Widest('G', 20)};
    return {QStringLiteral("Northern Lights Automotive Leasing Corp."),
            QStringLiteral("Fleet and Transportation Services Branch"),
            QStringLiteral("Vandermeulen-Szczepański, Anne"),
            QStringLiteral("EMP-2015-000123"),
            QStringLiteral("MAINTN"),
            QStringLiteral("2015 Mercedes-Benz GLE 350d 4MATIC Wagon"),
            QStringLiteral("WDDGF8AB2EA123456789")};
}

// A Quebec employee, so that every column of every report is filled, with two
// cars (the list's second line then holds the second car as well) on which the
// optional calculation is lower, so that the election forms print too.
struct Fixture {
    // Members are initialised in declaration order, so state exists before env is built from it.
    ProgramState state;
    TestEnv env{state};
    // Fixes the locale to US English so numbers and dates format the same on every machine.
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // Builds company 1 in QC, one employee with 26 pay periods, 10 of them to date and the
    // optional calculation on, and two identical purchased cars attached to that employee.
    Fixture(const LongValues& v, const QString& language) {
        SetKmRates(0.27f, 0.24f);
        OpenDatabase();
        exec(QStringLiteral("INSERT INTO Company (Name1, Name2, Prov, Language) VALUES (?, ?, "
                            "'QC', ?)"),
             {v.name1, v.name2, language});
        exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, "
                            "Department, Language, PayPeriods, PayPeriodsToDateCur, "
                            "UseOptionalCalc) VALUES (1, ?, ?, 'QC', ?, ?, 26, 10, 1)"),
             {v.name, v.fileNumber, v.department, language});
        // The new employee's number, so both vehicles attach to that employee.
        const int employee = int(state.Db.lastInsertId());
        for (int car = 0; car < 2; ++car)
            exec(QStringLiteral(
                     "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, "
                     "SerialNumber, Leased, CostType, Cost, GST, PST, GSTPlan, PSTPlan, "
                     "DateAvailable, DateReturned, DaysAvailableCur, DaysAvailablePlan, "
                     "TotalKmCur, PersonalKmCur, SBCReimbCur, OpCostReimbCur, ActualCostCur) "
                     "VALUES (1, ?, ?, ?, 0, 'C', ?, ?, ?, ?, ?, ?, ?, 365, 0, 20000, 5000, ?, "
                     "?, ?)"),
                 {employee, v.description, v.serialNumber, Cur("30000"), Cur("1500"), Cur("2400"),
                  Cur("1500"), Cur("2400"), QDate(2015, 1, 1), QDate(100, 1, 1), Cur("100"),
                  Cur("200"), Cur("6000")});
    }
    // Runs SQL with positional '?' parameters bound from p in order.
    void exec(const QString& sql, const QVariantList& p = {}) { state.Db.execute(sql, p); }
    // Only the report kind is set in the choices; records come from company 1, and province is
    // passed empty unless a caller gives one, as the QST report does with "QC".
    Selection select(ReportKind kind, const QString& province = {}) {
        ReportChoices c;
        c.kind = kind;
        return SelectRecords(state.Db, c, 1, -9999, province);
    }
};

// Stored as an int in the test data column and cast back in the test.
enum class Report { Summary, PayPeriod, Gst, Qst, List, Detail, DataEntry, Mileage };

// Prints one report (every row of an employee report) on the recording.
void Print(Fixture& fx, Report report, RecordingTarget& t) {
    // A fixed print time keeps any printed date and time the same on every run.
    ReportContext ctx;
    ctx.target = &t;
    ctx.company = fx.state.Db.select(QStringLiteral("SELECT * FROM Company")).first();
    ctx.printedAt = QDateTime(QDate(2015, 3, 5), QTime(14, 30));
    RunOptions o;
    // Only the detail report sets blankForm.
    o.blankForm = report == Report::Detail; // with the election forms
    // The company-wide reports each print once from a CompanySummaries selection and return; the
    // other three fall through to per-row printing below.
    switch (report) {
    case Report::Summary:
        return PrintTBSummaryReport(ctx, fx.select(ReportKind::CompanySummaries), true);
    case Report::PayPeriod:
        return PrintPayPeriodReport(ctx, fx.select(ReportKind::CompanySummaries), true);
    case Report::Gst:
        return PrintTaxReport(ctx, fx.select(ReportKind::CompanySummaries), true, true);
    case Report::Qst:
        return PrintTaxReport(ctx, fx.select(ReportKind::CompanySummaries, QStringLiteral("QC")),
                              true, false);
    case Report::List:
        return PrintEmployeeVehicleList(ctx, fx.select(ReportKind::CompanySummaries), true);
    default:
        break;
    }
    // Maps the three remaining reports to their selection kind, with MileageLog for any other
    // value.
    const ReportKind kind = report == Report::Detail      ? ReportKind::DetailedComputation
                            : report == Report::DataEntry ? ReportKind::DataEntryForm
                                                          : ReportKind::MileageLog;
    o.kind = kind;
    const Selection s = fx.select(kind);
    // Prints every selected row; the detail report prints each row twice, with the fourth argument
    // true and then false, and the test below expects eight pages from the two cars.
    for (int row = 0; row < s.rows.size(); ++row) {
        if (report == Report::Detail) {
            PrintDetailReport(ctx, s, row, true, true, o);
            PrintDetailReport(ctx, s, row, false, true, o);
        } else if (report == Report::DataEntry) {
            PrintDEForm(ctx, s, row, true, o);
        } else {
            PrintMileageLog(ctx, s, row, true, o);
        }
    }
}

// A drawn text's box: its line cell in its own font.
struct Box {
    QString text;
    // left and right are x extents, top and bottom y extents of the line cell, and size is the
    // font size the text was drawn in.
    double left, right, top, bottom, size;
};

// Measures with a fresh target set to the item's font, so width and height come from the same
// measuring the printing used; the item's y is taken as the top of its line cell.
Box BoxOf(const RecordedItem& i) {
    RecordingTarget m;
    m.fontName = i.font;
    m.fontSize = i.size;
    m.fontBold = i.bold;
    m.fontUnderline = i.underline;
    return {i.text, i.x, i.x + m.TextWidth(i.text), i.y, i.y + m.TextHeight(i.text), i.size};
}

// Whether the text shows the value: whole, or cut short with "…", alone or after
// a label ("Company:  " and the name).
bool Shows(const Box& b, const QString& value, bool whole) {
    // A whole value matches alone or after a label ending in two blanks or ": ".
    if (b.text == value || b.text.endsWith(QStringLiteral("  ") + value) ||
        b.text.endsWith(QStringLiteral(": ") + value))
        return true;
    // A cut-short match is allowed only when whole is false and the text ends with the ellipsis.
    if (whole || !b.text.endsWith(kEllipsis)) return false;
    const QString shown = b.text.chopped(1);
    // Finds the value's first two characters and requires that what follows up to the ellipsis is
    // a prefix of the value. For example, "Company:  AWW…" for "AWWWW" gives at = 10, mid "AWW", a
    // match.
    const int at = shown.indexOf(value.left(2));
    return at >= 0 && shown.size() - at >= 2 && value.startsWith(shown.mid(at));
}

} // namespace

// Each test slot is fed rows by its _data slot of the same name.
class TstReportFit : public QObject {
    Q_OBJECT
private slots:
    void fitting_data();
    void fitting();
    void longValuesStayInTheirColumns_data();
    void longValuesStayInTheirColumns();
};

// Widths are in the target's own measuring units. "already below the smallest size" starts at 5.0,
// and "not even the dots" leaves too little width for the ellipsis alone, so nothing should be
// drawn.
void TstReportFit::fitting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width"); // negative: the text's own width
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("centred");

    const QString name = QStringLiteral("Vandermeulen-Szczepański, Anne");
    const QString wide(30, QLatin1Char('W'));
    QTest::newRow("fits") << name << 10.0 << 3.0 << "whole" << false;
    QTest::newRow("exactly as wide") << name << 10.0 << -1.0 << "whole" << false;
    QTest::newRow("smaller") << name << 10.0 << 1.8 << "smaller" << false;
    QTest::newRow("cut short at the smallest size") << wide << 10.0 << 1.0 << "cut" << false;
    QTest::newRow("no blank before the dots")
        << QStringLiteral("AB CD") << 6.0 << 0.22 << "cut" << false;
    QTest::newRow("already below the smallest size")
        << QStringLiteral("WWWWWW") << 5.0 << 0.25 << "cut" << false;
    QTest::newRow("not even the dots")
        << QStringLiteral("WWW") << 6.0 << 0.01 << "nothing" << false;
    QTest::newRow("centred, fits") << name << 10.0 << 3.0 << "whole" << true;
    QTest::newRow("centred, smaller") << name << 10.0 << 1.8 << "smaller" << true;
    QTest::newRow("centred, cut short") << wide << 10.0 << 1.0 << "cut" << true;
}

// Draws at x = 1, y = 2 and checks the font state, the position, the baseline and the outcome
// named in the row.
void TstReportFit::fitting() {
    QFETCH(QString, text);
    QFETCH(double, size);
    QFETCH(double, width);
    QFETCH(QString, outcome);
    QFETCH(bool, centred);

    RecordingTarget t;
    t.fontSize = size;
    t.fontBold = true;
    // A negative width is replaced by the text's own width, so "exactly as wide" fits with no
    // slack.
    if (width < 0) width = t.TextWidth(text);
    // Baseline at the original size: the top at y = 2 plus the ascent.
    const double baseline = 2 + t.TextAscent();
    // From x = 1, or centred on x = 1.
    if (centred)
        PrintTextCFit(t, 1, 2, text, width);
    else
        PrintTextFit(t, 1, 2, text, width);
    // The fit functions may change the size while drawing but must put the target's font back.
    QCOMPARE(t.fontSize, size); // the font is left as it was
    QVERIFY(t.fontBold);
    if (outcome == QLatin1String("nothing")) {
        QVERIFY(t.current.isEmpty());
        return;
    }
    // Any outcome but "nothing" must give exactly one drawn item.
    QCOMPARE(t.current.size(), 1);
    const RecordedItem& i = t.current[0];
    const Box box = BoxOf(i);
    QVERIFY(i.bold);
    if (centred) {
        // A centred text's midpoint lies on x = 1 within 1e-9.
        QVERIFY(qAbs((box.left + box.right) / 2 - 1) < 1e-9);
        QVERIFY2(box.right - box.left <= width + 1e-9, qPrintable(i.text));
    } else {
        QCOMPARE(i.x, 1.0);
        QVERIFY2(box.right <= 1 + width + 1e-9, qPrintable(i.text));
    }
    // The same baseline, whatever the size.
    t.fontSize = i.size;
    // Measured again at the drawn size, the top plus the ascent must equal the original baseline,
    // so smaller text is moved down rather than kept at the same top.
    QVERIFY(qAbs(i.y + t.TextAscent() - baseline) < 1e-9);
    if (outcome == QLatin1String("whole")) {
        QCOMPARE(i.text, text);
        QCOMPARE(i.size, size);
    } else if (outcome == QLatin1String("smaller")) {
        QCOMPARE(i.text, text);
        QVERIFY(i.size < size && i.size >= kSmallestFitSize);
        // A size 0.5 larger must no longer fit, so the text is not shrunk much more than needed.
        t.fontSize = i.size + 0.5; // as large as it fits
        QVERIFY(t.TextWidth(text) > width);
    } else {
        // A cut text is drawn at the smallest fit size, or at its own size when that is already
        // smaller.
        QCOMPARE(i.size, qMin(size, kSmallestFitSize));
        QVERIFY(i.text.endsWith(kEllipsis));
        const QString kept = i.text.chopped(1);
        QVERIFY(!kept.isEmpty() && text.startsWith(kept) && !kept.back().isSpace());
        // As much of the text as fits.
        QVERIFY(t.TextWidth(text.left(kept.size() + 1) + kEllipsis) > width);
    }
}

// Each column entry reads "field>English|French", where the part after '>' is the label that
// starts the next column in each language; a bare field is bounded only by the right rule.
void TstReportFit::longValuesStayInTheirColumns_data() {
    QTest::addColumn<int>("report");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("widest");
    // The values the report prints, by LongValues member, each with the text
    // (English|French) that starts the next column on its line; none: the right rule.
    QTest::addColumn<QStringList>("columns");

    // Both company name lines, shared by the reports whose entries start with them.
    const QStringList names{"name1", "name2"};
    const struct {
        const char* name;
        Report report;
        QStringList columns;
    } reports[] = {
        {"summary", Report::Summary,
         names + QStringList{"name>File No.|No de dossier", "fileNumber>Prov|Prov",
                             "department>Federal|Fédéral"}},
        {"pay period", Report::PayPeriod,
         names + QStringList{"name>Pay Pds|Périodes", "department>File No.|dossier",
                             "fileNumber>Total|Total"}},
        {"GST/HST",
         Report::Gst,
         {"name1>* before reimbursements|* avant de remboursements",
          "name2>* before reimbursements|* avant de remboursements", "name>*Standby|*Droit d'",
          "department>File No.|No de dossier", "fileNumber>*Standby|*Droit d'"}},
        {"QST",
         Report::Qst,
         {"name1>* before reimbursements|* avant de remboursements",
          "name2>* before reimbursements|* avant de remboursements", "name>*Standby|*Droit d'",
          "department>File No.|No de dossier", "fileNumber>*Standby|*Droit d'"}},
        {"list",
         Report::List,
         {"name1>* including taxes|* incluant les taxes",
          "name2>* including taxes|* incluant les taxes",
          "name>Vehicle Description|Description du Véhicule", "department>File No.|No de dossier",
          "fileNumber>Vehicle Description|Description du Véhicule", "description>*Total|*Coût"}},
        {"detail", Report::Detail,
         names + QStringList{"name>File No.:|No de dossier :", "fileNumber",
                             "description>Province:|Province :",
                             "serialNumber>Department:|Département :", "department"}},
        {"data entry form",
         Report::DataEntry,
         {"name1>File No.:|No de dossier :", "name2>Province:|Province :",
          "name>Department:|Département :", "fileNumber", "department", "description",
          "serialNumber"}},
        {"mileage log",
         Report::Mileage,
         {"name>Month, year:|Mois, année :",
          "fileNumber>Odometer reading, start of month:|Kilométrage au début du mois :",
          "description>Odometer reading, end of month:|Kilométrage à la fin du mois :"}},
    };
    // Eight reports, two languages and two value sets give 32 rows.
    for (const auto& r : reports)
        for (const char* language : {"E", "F"})
            for (const bool widest : {true, false})
                QTest::addRow("%s, %s, %s", r.name, language, widest ? "widest" : "as written")
                    << int(r.report) << QString::fromLatin1(language) << widest << r.columns;
}

void TstReportFit::longValuesStayInTheirColumns() {
    QFETCH(int, report);
    QFETCH(QString, language);
    QFETCH(bool, widest);
    QFETCH(QStringList, columns);

    const LongValues v = Values(widest);
    Fixture fx(v, language);
    RecordingTarget t;
    Print(fx, Report(report), t);
    // An empty current list means every drawn item was moved onto a finished page.
    QVERIFY(t.current.isEmpty());
    QVERIFY(!t.pages.isEmpty());
    // Each car federal and Quebec, each with its election form.
    if (Report(report) == Report::Detail) QCOMPARE(t.pages.size(), 8);

    // Maps the field names in the column table to this row's values.
    const QMap<QString, QString> values{{"name1", v.name1},
                                        {"name2", v.name2},
                                        {"name", v.name},
                                        {"fileNumber", v.fileNumber},
                                        {"department", v.department},
                                        {"description", v.description},
                                        {"serialNumber", v.serialNumber}};
    constexpr double eps = 1e-6;
    for (int p = 0; p < t.pages.size(); ++p) {
        QVector<Box> boxes;
        // Starting outside any page, the extents take the leftmost and rightmost x of any drawn
        // line, so a page with text but no lines fails the rule check.
        double ruleLeft = 1e9, ruleRight = -1e9;
        for (const RecordedItem& i : t.pages[p]) {
            if (i.isLine) {
                ruleLeft = qMin(ruleLeft, qMin(i.x, i.x2));
                ruleRight = qMax(ruleRight, qMax(i.x, i.x2));
            } else {
                boxes << BoxOf(i);
            }
        }
        // Each pair of boxes is compared once, with b always after a.
        for (int a = 0; a < boxes.size(); ++a) {
            const Box& x = boxes[a];
            const QString where = QStringLiteral("page %1: \"%2\"").arg(p + 1).arg(x.text);
            QVERIFY2(x.size >= kSmallestFitSize, qPrintable(where));
            QVERIFY2(x.left >= ruleLeft - eps && x.right <= ruleRight + eps,
                     qPrintable(where + QStringLiteral(" crosses a rule")));
            for (int b = a + 1; b < boxes.size(); ++b) {
                const Box& y = boxes[b];
                // Line cells that share more than a sliver of height, and width.
                const bool sameLine = qMin(x.bottom, y.bottom) - qMax(x.top, y.top) > 0.02;
                const bool meet = qMin(x.right, y.right) - qMax(x.left, y.left) > eps;
                QVERIFY2(!(sameLine && meet),
                         qPrintable(where + QStringLiteral(" runs into \"%1\"").arg(y.text)));
            }
        }
        // Values are checked only on the first page.
        if (p > 0) continue;
        // Each value shows, whole or cut short when even the smallest size is too
        // wide (as people write them they show whole), and ends before the next
        // column.
        for (const QString& column : columns) {
            // For "name>File No.|No de dossier" and language "F", field is "name" and next is "No
            // de dossier"; for a bare "fileNumber", next is empty.
            const QString field = column.section(QLatin1Char('>'), 0, 0);
            const QString next = column.section(QLatin1Char('>'), 1)
                                     .section(QLatin1Char('|'), language == "F" ? 1 : 0, 0);
            // A value may end at the rule, and a little before the next column.
            double limit = ruleRight;
            if (!next.isEmpty()) {
                // The limit is the leftmost occurrence of the next label minus kColumnGap; the
                // label must be found on the page.
                limit = 1e9;
                for (const Box& b : boxes)
                    if (b.text == next) limit = qMin(limit, b.left - kColumnGap);
                QVERIFY2(limit < 1e9, qPrintable(next));
            }
            int shown = 0;
            for (const Box& b : boxes) {
                // With whole set to !widest, values as people write them must show whole, while
                // the widest values may be cut short.
                if (!Shows(b, values[field], !widest)) continue;
                ++shown;
                QVERIFY2(b.right <= limit + eps, qPrintable(QStringLiteral("%1 runs to %2, past %3")
                                                                .arg(field)
                                                                .arg(b.right)
                                                                .arg(limit)));
            }
            // Each listed field must show at least once on the first page.
            QVERIFY2(shown > 0, qPrintable(field));
        }
    }
}

QTEST_MAIN(TstReportFit)
#include "tst_report_fit.moc"
