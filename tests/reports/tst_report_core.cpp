/*
 * Tests the automobile taxable-benefit reporting core against a small company of employees and
 * vehicles. It covers how vehicle rows are selected, filtered, sorted and combined, how benefit
 * figures come out of one row, and how the summary is drawn, exported to CSV and printed to PDF. A
 * Fixture opens the database, inserts the one company row and builds the employees and vehicles a
 * test needs. Tests then pass the selected rows to CalcTBVars or the summary printers, and compare
 * the items drawn on a RecordingTarget as text. Prompts raised while selecting are answered and
 * collected through the test environment, so the direct, table and streamed selection paths can be
 * compared on both their rows and what they said.
 */
#include "company_frame.h"
#include "currency.h"
#include "figures.h"
#include "km_rates.h"
#include "open_database.h"
#include "print_primitives.h"
#include "program_state.h"
#include "report_run.h"
#include "selection.h"
#include "summary_report.h"
#include "test_env.h"
#include "version.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Everything drawn, page by page, with its place and font.
QStringList Drawn(const RecordingTarget& t) {
    QStringList out;
    // Each item becomes one string of page index, text, both corners, size, bold and underline, so
    // two recordings compare equal only when every item matches in content, order and page.
    for (int p = 0; p < t.pages.size(); ++p)
        for (const RecordedItem& i : t.pages[p])
            out << QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8|%9")
                       .arg(p)
                       .arg(i.text)
                       .arg(i.x)
                       .arg(i.y)
                       .arg(i.x2)
                       .arg(i.y2)
                       .arg(i.size)
                       .arg(i.bold)
                       .arg(i.underline);
    return out;
}

// The summary printed from a selection streamed a few employees at a time, as a
// preview reads it.
QStringList StreamedSummary(Database& db, const ReportContext& like) {
    // A fresh target with only the company and print time copied from the given context, so its
    // output can be compared item for item with a summary drawn from the whole selection.
    RecordingTarget t;
    ReportContext ctx;
    ctx.target = &t;
    ctx.company = like.company;
    ctx.printedAt = like.printedAt;
    // Default choices for company 1 with no current employee, no province and 3 employees per
    // batch; the true flag matches the summary calls whose header reads 2015.
    PrintTBSummaryReport(ctx, StreamRecords(db, {}, 1, -9999, {}, 3), true);
    return Drawn(t);
}

// Dereferences the parse result directly, so every literal passed in this file is a plain decimal.
Currency C(const char* t) {
    return *Currency::parseDecimal(QString::fromLatin1(t));
}

// A company with employees in Ontario and Quebec and vehicles of every kind.
struct Fixture {
    // Declared before env because env is built on it, and members are initialised in declaration
    // order.
    ProgramState state;
    TestEnv env{state};
    explicit Fixture(const QString& companyLanguage = QStringLiteral("E")) {
        // Set before any figure is computed; the first rate gives the per-km operating cost seen
        // in the figures test, 5,000 personal km x 0.27 = 1,350.
        SetKmRates(0.27f, 0.24f);
        OpenDatabase();
        // The only Company row, which every selection reaches as company 1; the language parameter
        // turns the summary headings French.
        exec(QStringLiteral(
                 "INSERT INTO Company (Name1, Name2, Prov, Language) VALUES ('Lakeshore Motors', "
                 "'Fleet Division', 'ON', ?)"),
             {companyLanguage});
    }
    void exec(const QString& sql, const QVariantList& p = {}) { state.Db.execute(sql, p); }
    int employee(const QString& name, const QString& prov, const QString& dept = {},
                 const QString& language = QStringLiteral("E")) {
        // The file number is "F-" plus the name's first three characters, which is what the CSV
        // export test expects in its File No. column.
        exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, "
                            "Department, Language) "
                            "VALUES (1, ?, ?, ?, ?, ?)"),
             {name, QStringLiteral("F-") + name.left(3), prov, dept, language});
        // The new employee's key is returned so vehicles can be attached to it.
        return int(state.Db.lastInsertId());
    }
    // A vehicle: leased/cost type, cost with taxes, dates, days, kilometres.
    void vehicle(int employee, const QString& description, bool leased, const QString& type,
                 const char* cost, const char* gst, const char* pst, const QDate& from,
                 const QVariant& to, int days, int total, int personal) {
        // GSTPlan and PSTPlan repeat GST and PST while DaysAvailablePlan is 0, so any
        // planning-year test must update the plan columns itself. A vehicle not returned gets 1
        // January of year 100 as its return date, the same date the combined row carries.
        exec(QStringLiteral(
                 "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, Leased, "
                 "CostType, Cost, "
                 "GST, PST, GSTPlan, PSTPlan, DateAvailable, DateReturned, DaysAvailableCur, "
                 "DaysAvailablePlan, TotalKmCur, PersonalKmCur) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, "
                 "?, ?, ?, 0, ?, ?)"),
             {employee, description, leased, type, QVariant::fromValue(C(cost)),
              QVariant::fromValue(C(gst)), QVariant::fromValue(C(pst)), QVariant::fromValue(C(gst)),
              QVariant::fromValue(C(pst)), from, to.isNull() ? QVariant(QDate(100, 1, 1)) : to,
              days, total, personal});
    }
    // Read afresh on each call so later updates to the company's averages reach CalcTBVars.
    Row company() { return state.Db.select(QStringLiteral("SELECT * FROM Company")).first(); }
    Selection select(const ReportChoices& c, const QString& province = {}, int current = -9999) {
        // A non-empty province overrides the chosen one, as the Quebec report does, and current is
        // the employee kept when currentEmployeeOnly is set.
        return SelectRecords(state.Db, c, 1, current, province);
    }
    // The standard cast: Adams (ON, worked example), Bouchard (QC), Chen (two owned
    // cars one after the other), Dubois (a lease and a purchase), Evans (returned in 2014).
    void cast() {
        const QDate jan1(2015, 1, 1);
        const int adams =
            employee(QStringLiteral("Adams, Amy"), QStringLiteral("ON"), QStringLiteral("SALES"));
        vehicle(adams, QStringLiteral("Camry"), false, QStringLiteral("C"), "30000", "1500", "2400",
                jan1, {}, 365, 20000, 5000);
        const int bouchard = employee(QStringLiteral("Bouchard, Luc"), QStringLiteral("QC"),
                                      QStringLiteral("ADMIN"));
        vehicle(bouchard, QStringLiteral("Civic"), false, QStringLiteral("C"), "30000", "1500",
                "2400", jan1, {}, 365, 20000, 5000);
        const int chen = employee(QStringLiteral("Chen, Wei"), QStringLiteral("ON"),
                                  QStringLiteral("SALES"), QStringLiteral("F"));
        // Two owned cars back to back, 181 + 184 days, the pair combined in selectionCombines.
        vehicle(chen, QStringLiteral("First car"), false, QStringLiteral("C"), "30000", "1500",
                "2400", jan1, QDate(2015, 6, 30), 181, 12000, 3000);
        vehicle(chen, QStringLiteral("Second car"), false, QStringLiteral("C"), "40000", "2000",
                "3200", QDate(2015, 7, 1), {}, 184, 12000, 3000);
        const int dubois =
            employee(QStringLiteral("Dubois, Anne"), QStringLiteral("ON"), QStringLiteral("ADMIN"));
        // A monthly lease (type M) beside a purchase, so this employee counts as mixed when
        // combining.
        vehicle(dubois, QStringLiteral("Leased van"), true, QStringLiteral("M"), "400", "0", "0",
                jan1, QDate(2015, 6, 30), 181, 5000, 3000);
        vehicle(dubois, QStringLiteral("Bought car"), false, QStringLiteral("C"), "20000", "0", "0",
                QDate(2015, 7, 1), {}, 184, 5000, 3000);
        const int evans = employee(QStringLiteral("Evans, Tom"), QStringLiteral("ON"));
        // Returned in 2014 with no days or kilometres: the run's copy holds it but no selection
        // lists it.
        vehicle(evans, QStringLiteral("Old truck"), false, QStringLiteral("C"), "25000", "0", "0",
                QDate(2013, 1, 1), QDate(2014, 12, 31), 0, 0, 0);
    }
};

QStringList Names(const Selection& s) {
    QStringList out;
    for (const Row& r : s.rows)
        out << r.value(QStringLiteral("Name")).toString() + QLatin1Char('/') +
                   r.value(QStringLiteral("Description")).toString();
    return out;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Qt Test runs each private slot as one test case, and figures is run once per row added by
// figures_data.
class TstReportCore : public QObject {
    Q_OBJECT
private slots:
    void selectionCopiesEveryVehicle();
    void selectionCombines();
    void selectionFilters();
    void selectionBothWays();
    void figures_data();
    void figures();
    void salespersonAverageCosts();
    void rightAlignedAmounts();
    void summaryFrame();
    void summaryPageBreaks();
    void summaryInFrench();
    void summaryExport();
    void summaryPdf();
};

void TstReportCore::selectionCopiesEveryVehicle() {
    Fixture fx;
    fx.cast();
    ReportChoices c;
    // Default choices: all provinces, current year, sorted by name, nothing combined.
    const Selection s = fx.select(c);
    QVERIFY(s.ok);
    QCOMPARE(Names(s), QStringList({"Adams, Amy/Camry", "Bouchard, Luc/Civic",
                                    "Chen, Wei/First car", "Chen, Wei/Second car",
                                    "Dubois, Anne/Leased van", "Dubois, Anne/Bought car"}));
    // The run's copy, where it is made, holds every vehicle, also the one without a
    // day in the year.
    QCOMPARE(Names(SelectRecordsThroughTable(fx.state.Db, c, 1, -9999)), Names(s));
    // Seven vehicles in the copy against six listed rows: only the listing drops the vehicle with
    // no days.
    QCOMPARE(fx.state.Db.scalar(QStringLiteral("SELECT count(*) FROM temp.CVehicle")).toInt(), 7);
    // Both employee-number columns come through under their table names, so a row carries the
    // employee's and the vehicle's key apart.
    QCOMPARE(s.rows.first().value(QStringLiteral("Employee.EmployeeNumber")).toInt(), 1);
    QCOMPARE(s.rows.first().value(QStringLiteral("CVehicle.EmployeeNumber")).toInt(), 1);
    QCOMPARE(s.rows.first().value(QStringLiteral("Cost")).value<Currency>(), C("30000"));
    // Without combining, no employee is counted as mixed.
    QCOMPARE(s.mixedEmployees, 0);
    // The file's tables are untouched: the copy is the run's own.
    QVERIFY(!fx.state.Db.tableNames().contains(QStringLiteral("CVehicle")));
}

void TstReportCore::selectionCombines() {
    Fixture fx;
    fx.cast();
    ReportChoices c;
    c.combined = true;
    const Selection s = fx.select(c);
    QCOMPARE(Names(s),
             QStringList({"Adams, Amy/Camry", "Bouchard, Luc/Civic", "Chen, Wei/VÉHICULES COMBINÉS",
                          "Dubois, Anne/Leased van", "Dubois, Anne/Bought car"}));
    QCOMPARE(s.mixedEmployees, 1); // Dubois: a lease and a purchase
    const Row& chen = s.rows[2];
    // Amounts combine weighted by days: cost (30,000 x 181 + 40,000 x 184) / 365 = 35,041; GST
    // (1,500 x 181 + 2,000 x 184) / 365 = 1,752; PST (2,400 x 181 + 3,200 x 184) / 365 = 2,803.
    QCOMPARE(chen.value(QStringLiteral("Cost")).value<Currency>(), C("35041"));
    QCOMPARE(chen.value(QStringLiteral("GST")).value<Currency>(), C("1752"));
    QCOMPARE(chen.value(QStringLiteral("PST")).value<Currency>(), C("2803"));
    // Days and kilometres are summed, 181 + 184 and 12,000 + 12,000; the dates span the earliest
    // start and the open-ended second car.
    QCOMPARE(chen.value(QStringLiteral("DaysAvailableCur")).toInt(), 365);
    QCOMPARE(chen.value(QStringLiteral("TotalKmCur")).toInt(), 24000);
    QCOMPARE(chen.value(QStringLiteral("DateAvailable")).toDate(), QDate(2015, 1, 1));
    QCOMPARE(chen.value(QStringLiteral("DateReturned")).toDate(), QDate(100, 1, 1));
    // The combined row is charged as one vehicle: 2,850 + 1,620.
    QCOMPARE(CalcTBVars(chen, fx.company(), true, true).RptTotalTB, C("4470"));
    // An employee whose first vehicle was purchased and returned in 2014, with two
    // leases in 2015: the first vehicle decides, so nothing is combined.
    Fixture fy;
    const int e = fy.employee(QStringLiteral("Gray, Kim"), QStringLiteral("ON"));
    fy.vehicle(e, QStringLiteral("Old"), false, QStringLiteral("C"), "20000", "0", "0",
               QDate(2013, 1, 1), QDate(2014, 5, 1), 0, 0, 0);
    fy.vehicle(e, QStringLiteral("Lease A"), true, QStringLiteral("M"), "400", "0", "0",
               QDate(2015, 1, 1), {}, 365, 1000, 500);
    fy.vehicle(e, QStringLiteral("Lease B"), true, QStringLiteral("M"), "500", "0", "0",
               QDate(2015, 1, 1), {}, 365, 1000, 500);
    const Selection t = fy.select(c);
    // Both leases stay separate rows, yet the employee is still counted once as mixed.
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.mixedEmployees, 1);
}

void TstReportCore::selectionFilters() {
    Fixture fx;
    fx.cast();
    ReportChoices c;
    c.provinceSelected = true;
    // The lowercase province and padded department below still match, so both filters compare
    // trimmed values without regard to case.
    c.province = QStringLiteral("on");
    c.departmentEntered = true;
    c.department = QStringLiteral(" sales ");
    QCOMPARE(Names(fx.select(c)),
             QStringList({"Adams, Amy/Camry", "Chen, Wei/First car", "Chen, Wei/Second car"}));
    // The QST report's selection is Quebec's whatever province was chosen.
    c.departmentEntered = false;
    QCOMPARE(Names(fx.select(c, QStringLiteral("QC"))), QStringList({"Bouchard, Luc/Civic"}));
    // A quote typed in the department is just a character.
    c.departmentEntered = true;
    c.department = QStringLiteral("O'Neil");
    // The query still succeeds and simply matches no one.
    QVERIFY(fx.select(c).ok);
    QVERIFY(fx.select(c).rows.isEmpty());
    // Sort by cost: purchases by cost, then monthly leases.
    ReportChoices byCost;
    byCost.sort = ReportChoices::Sort::Cost;
    QCOMPARE(Names(fx.select(byCost)).first(), QStringLiteral("Dubois, Anne/Bought car"));
    QCOMPARE(Names(fx.select(byCost)).last(), QStringLiteral("Dubois, Anne/Leased van"));
    // Only the current employee.
    ReportChoices one;
    one.kind = ReportKind::DetailedComputation;
    one.currentEmployeeOnly = true;
    one.provinceSelected = true;
    one.province = QStringLiteral("QC");
    // With currentEmployeeOnly the province filter is ignored: employee 1, in Ontario, is returned
    // although QC was chosen.
    QCOMPARE(Names(fx.select(one, {}, 1)), QStringList({"Adams, Amy/Camry"}));
}

// The rows read straight from the stored vehicles are those of the run's table,
// field by field and in order, for every choice that does not sort by cost.
void TstReportCore::selectionBothWays() {
    Fixture fx;
    fx.cast();
    const QDate jan1(2015, 1, 1);
    // Monthly leases one after the other, a salesperson's two cars, a lowercase
    // province and a department with spaces, no department, a combined pair
    // without a stored day (the table's filling fails for it), the same name twice.
    const int faure =
        fx.employee(QStringLiteral("Faure, Zoé"), QStringLiteral("qc"), QStringLiteral(" sales"));
    fx.vehicle(faure, QStringLiteral("Lease A"), true, QStringLiteral("M"), "450", "22.5", "44.89",
               jan1, QDate(2015, 4, 30), 120, 4000, 1000);
    fx.vehicle(faure, QStringLiteral("Lease B"), true, QStringLiteral("M"), "520", "26", "51.87",
               QDate(2015, 5, 1), {}, 245, 9000, 2000);
    const int gill = fx.employee(QStringLiteral("Gill, Raj"), QStringLiteral("ON"));
    // A salesperson with a null department, which the department sort and filter must handle.
    fx.exec(QStringLiteral("UPDATE Employee SET Salesperson = 1, Department = NULL WHERE "
                           "EmployeeNumber = ?"),
            {gill});
    fx.vehicle(gill, QStringLiteral("Demo 1"), false, QStringLiteral("C"), "28000", "1400", "2240",
               jan1, QDate(2015, 8, 31), 243, 30000, 4000);
    fx.vehicle(gill, QStringLiteral("Demo 2"), false, QStringLiteral("C"), "31000", "1550", "2480",
               QDate(2015, 9, 1), {}, 122, 10000, 2000);
    // Two employees with the same name, province and language, told apart only by file number and
    // key.
    for (int twice = 0; twice < 2; ++twice) {
        fx.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, "
                               "Language) VALUES (1, 'Adams, Amy', ?, 'AB', 'E')"),
                {QStringLiteral("A-%1").arg(twice)});
        const int adams = int(fx.state.Db.lastInsertId());
        fx.vehicle(adams, QStringLiteral("Jeep"), false, QStringLiteral("C"), "35000", "0", "0",
                   jan1, {}, 365, 15000, 3000);
    }
    // Names the name order puts first or side by side: none, an empty one, and the
    // same name in other capitals (equal names go by number).
    for (const QVariant& name :
         {QVariant(), QVariant(QString()), QVariant(QStringLiteral("ADAMS, AMY")), QVariant()}) {
        // No file number, and each province written as 'qC' to test case in the province order.
        fx.exec(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov, Language) VALUES "
                               "(1, ?, 'qC', 'E')"),
                {name.isNull() ? QVariant() : QVariant(name.toString())});
        fx.vehicle(int(fx.state.Db.lastInsertId()), QStringLiteral("Van"), false,
                   QStringLiteral("C"), "30000", "0", "0", jan1, {}, 365, 15000, 3000);
    }
    // Their vans have days in the planning year too: rows come before the pair that
    // fails to combine.
    fx.exec(QStringLiteral("UPDATE Vehicle SET DaysAvailablePlan = 366 WHERE Description = 'Van'"));
    const ReportChoices plain;
    QVector<ReportChoices> choices;
    // 4 sorts x 2 combined x 2 years x 5 filters = 80 choice sets, each run with and without the
    // QC override, 160 comparisons in all.
    for (const ReportSort sort : {ReportSort::Name, ReportSort::FileNumber,
                                  ReportSort::ProvinceName, ReportSort::DepartmentName})
        for (const bool combined : {false, true})
            for (const bool current : {true, false})
                for (int filter = 0; filter < 5; ++filter) {
                    ReportChoices c = plain;
                    c.sort = sort;
                    c.combined = combined;
                    c.currentYear = current;
                    // Filter 0 is none, 1 Ontario, 2 Quebec, 3 department SALES, 4 only the
                    // current employee.
                    c.provinceSelected = filter == 1 || filter == 2;
                    c.province = filter == 1 ? QStringLiteral("ON") : QStringLiteral("QC");
                    c.departmentEntered = filter == 3;
                    c.department = QStringLiteral("SALES");
                    c.currentEmployeeOnly = filter == 4;
                    choices << c;
                }
    // Empty when both selections agree on ok, mixed count, row count and every field's name, value
    // and type; otherwise the first difference, used as the failure message.
    const auto same = [](const Selection& a, const Selection& b) -> QString {
        if (a.ok != b.ok || a.mixedEmployees != b.mixedEmployees || a.rows.size() != b.rows.size())
            return QStringLiteral("%1 rows, %2 mixed against %3 rows, %4 mixed")
                .arg(a.rows.size())
                .arg(a.mixedEmployees)
                .arg(b.rows.size())
                .arg(b.mixedEmployees);
        for (int i = 0; i < a.rows.size(); ++i) {
            const Row &x = a.rows[i], &y = b.rows[i];
            if (x.count() != y.count()) return QStringLiteral("row %1: fields").arg(i);
            for (int f = 0; f < x.count(); ++f)
                if (x.name(f) != y.name(f) || x.at(f) != y.at(f) ||
                    x.at(f).typeId() != y.at(f).typeId())
                    return QStringLiteral("row %1, %2: %3 against %4")
                        .arg(i)
                        .arg(x.name(f), x.at(f).toString(), y.at(f).toString());
        }
        return {};
    };
    for (const ReportChoices& c : choices)
        for (const QString& province : {QString(), QStringLiteral("QC")}) {
            // The employee with the back-to-back leases is current when the run keeps one
            // employee.
            const int current = c.currentEmployeeOnly ? faure : -9999;
            // A pair that cannot combine is said once either way, by the table.
            const auto said = [&](const auto& select) {
                // Queues an Ok ahead of time so a prompt cannot wait for input, then returns the
                // selection with only the prompt texts raised during this call.
                if (!fx.env.prompts().pending()) fx.env.prompts().answer(Answer::Ok);
                const QStringList before = fx.env.prompts().texts();
                const Selection out = select();
                return std::make_pair(out, fx.env.prompts().texts().mid(before.size()));
            };
            Database& db = fx.state.Db;
            // Dropping the run's table first lets hasTable show afterwards whether SelectRecords
            // had to build it.
            if (db.hasTable(QStringLiteral("CVehicle")))
                db.execute(QStringLiteral("DROP TABLE temp.CVehicle"));
            const auto [direct, directSaid] =
                said([&] { return SelectRecords(db, c, 1, current, province); });
            // Straight from the stored vehicles, unless the table had to say something.
            QCOMPARE(db.hasTable(QStringLiteral("CVehicle")), !directSaid.isEmpty());
            const auto [table, tableSaid] =
                said([&] { return SelectRecordsThroughTable(db, c, 1, current, province); });
            // Both paths must raise the same prompts, in the same order.
            QCOMPARE(directSaid, tableSaid);
            const QString what = QStringLiteral("sort %1 combined %2 current %3 province '%4' "
                                                "dept %5 one %6: ")
                                     .arg(int(c.sort))
                                     .arg(c.combined)
                                     .arg(c.currentYear)
                                     .arg(c.provinceSelected ? c.province : province)
                                     .arg(c.departmentEntered)
                                     .arg(c.currentEmployeeOnly);
            const QString diff = same(direct, table);
            QVERIFY2(diff.isEmpty(), qPrintable(what + diff));
            // Streaming is compared only without the override, since StreamRecords is given an
            // empty province.
            if (!province.isEmpty()) continue;
            // Streamed a few employees at a time: the same rows and the same said,
            // and whether any row is in Quebec known before they are read.
            for (const int atATime : {1, 3}) {
                const auto [streamed, streamedSaid] =
                    said([&] { return StreamRecords(db, c, 1, current, {}, atATime); });
                QCOMPARE(streamedSaid, directSaid);
                // A selection keeps streaming only when these choices can stream, nothing was said
                // and more than one row remains to read.
                QCOMPARE(streamed.Streaming(),
                         CanStream(db, c) && directSaid.isEmpty() && direct.rows.size() > 1);
                QCOMPARE(HasQuebec(streamed), HasQuebec(direct));
                // Reads the remaining rows, after which the selection no longer streams and
                // compares as a whole.
                streamed.Complete();
                QVERIFY(!streamed.Streaming());
                const QString streamDiff = same(streamed, direct);
                QVERIFY2(streamDiff.isEmpty(), qPrintable(what + streamDiff));
                // Counted later: the same rows and count; where combining fails, the
                // count throws unless the first rows had it said at once.
                auto [later, laterSaid] = said([&] {
                    return StreamRecords(db, c, 1, current, {}, atATime, MixedCount::Later);
                });
                later.Complete();
                if (directSaid.isEmpty() || laterSaid == directSaid) {
                    // Counted once every row is read, the mixed count must equal what the direct
                    // selection gave.
                    later.mixedEmployees = CountMixed(later);
                    const QString laterDiff = same(later, direct);
                    QVERIFY2(laterDiff.isEmpty(), qPrintable(what + laterDiff));
                } else {
                    QVERIFY2(laterSaid.isEmpty(), qPrintable(what));
                    QVERIFY_THROWS_EXCEPTION(std::exception, CountMixed(later));
                }
            }
        }
}

void TstReportCore::figures_data() {
    // Each row sets the optional-calculation flag, the operating-cost reimbursement and the actual
    // cost on every vehicle, and lists whole-dollar figures for the first selected row.
    QTest::addColumn<bool>("useOptional");
    QTest::addColumn<QString>("opReimb");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QStringList>(
        "expected"); // SBC, OpCost, Total, PerKm, PerKmNet, TotalPerKm, optional lower
    // 2% x (30,000 + 1,500 + 2,400) x 12 = 8,136, times 5,000 / 20,004 = 2,034; 5,000 x 0.27 =
    // 1,350; total 3,384.
    QTest::newRow("per km") << false << "0"
                            << "0"
                            << QStringList{"2034", "1350", "3384", "1350", "1350", "3384", "0"};
    // 1,017, half of 2,034, is below 1,350, so it replaces the operating cost and the flag is 1,
    // while the per-km columns keep 1,350 and 3,384.
    QTest::newRow("optional lower")
        << true << "0"
        << "0" << QStringList{"2034", "1017", "3051", "1350", "1350", "3384", "1"};
    // A reimbursement of 1,000 with an actual cost of 4,000 brings every operating-cost column to
    // 0, leaving the total at the 2,034 standby figure.
    QTest::newRow("operating cost nil")
        << false << "1000"
        << "4000" << QStringList{"2034", "0", "2034", "0", "0", "2034", "0"};
    // Reimbursing 2,000, more than the 1,350 per-km cost, brings the net per-km cost to 0, so the
    // totals are the 2,034 standby figure alone.
    QTest::newRow("reimbursed more than per km")
        << false << "2000"
        << "0" << QStringList{"2034", "1350", "2034", "1350", "0", "2034", "0"};
}

void TstReportCore::figures() {
    QFETCH(bool, useOptional);
    QFETCH(QString, opReimb);
    QFETCH(QString, actual);
    QFETCH(QStringList, expected);
    Fixture fx;
    fx.cast();
    // Set on every employee and vehicle, although only the first selected row is checked.
    fx.exec(QStringLiteral("UPDATE Employee SET UseOptionalCalc = ?"), {useOptional});
    fx.exec(QStringLiteral("UPDATE Vehicle SET OpCostReimbCur = ?, ActualCostCur = ?"),
            {QVariant::fromValue(*Currency::parseDecimal(opReimb)),
             QVariant::fromValue(*Currency::parseDecimal(actual))});
    const Selection s = fx.select({});
    const ReportFigures f = CalcTBVars(s.rows.first(), fx.company(), true, true);
    // Rate, the 5,000 / 20,000 = 0.25 reduction, divisor and 12 months hold for every data row.
    QCOMPARE(f.RptSBCRate, C("0.02"));
    QCOMPARE(f.RptRednRate, 0.25f);
    QCOMPARE(f.RptRednDivisor, C("20004"));
    QCOMPARE(f.RptMonths, 12.0f);
    const QStringList got = {QString::number(f.RptSBC.wholeDollars()),
                             QString::number(f.RptOpCost.wholeDollars()),
                             QString::number(f.RptTotalTB.wholeDollars()),
                             QString::number(f.RptOpCostPerKm.wholeDollars()),
                             QString::number(f.RptOpCostPerKmNet.wholeDollars()),
                             QString::number(f.RptTotalTBPerKm.wholeDollars()),
                             QString::number(f.RptOptionalLower)};
    QCOMPARE(got, expected);
    // The Quebec figures are the federal ones.
    QCOMPARE(CalcTBVars(s.rows.first(), fx.company(), false, true).RptTotalTB, f.RptTotalTB);
}

// A salesperson is charged on the company's average cost of the year. One
// vehicle at a time, the planning year falls back on the current average while
// the company has no planning average; the combined line takes the year's own.
void TstReportCore::salespersonAverageCosts() {
    Fixture fx;
    // A planning average of 0 is what makes the planning year fall back on the current 30,000.
    fx.exec(QStringLiteral("UPDATE Company SET AveCostCurr = ?, AveCostPlan = ?"),
            {QVariant::fromValue(C("30000")), QVariant::fromValue(C("0"))});
    const int e = fx.employee(QStringLiteral("Hall, Sam"), QStringLiteral("ON"));
    fx.exec(QStringLiteral("UPDATE Employee SET Salesperson = 1"));
    // Two demo cars a day apart, so combining has two vehicles to add up; their own cost plays no
    // part in a salesperson's charge.
    for (const QDate& from : {QDate(2015, 1, 1), QDate(2015, 1, 2)})
        fx.vehicle(e, QStringLiteral("Demo ") + QString::number(from.day()), false,
                   QStringLiteral("C"), "99999", "0", "0", from, {}, 365, 10000, 6000);
    // Planning days and kilometres, since the fixture leaves the plan days at 0.
    fx.exec(QStringLiteral("UPDATE Vehicle SET DaysAvailablePlan = 366, TotalKmPlan = 10000, "
                           "PersonalKmPlan = 6000"));
    ReportChoices planning;
    planning.currentYear = false;
    // 1.5% x 30,000 x 12, no reduction with personal driving over half.
    const Row single = fx.select(planning).rows.first();
    // Personal driving is 6,000 of 10,000 km, over half, so the full 1.5% x 30,000 x 12 is
    // charged.
    QCOMPARE(CalcTBVars(single, fx.company(), true, false).RptSBC, C("5400"));
    fx.exec(QStringLiteral("UPDATE Company SET AveCostPlan = ?"),
            {QVariant::fromValue(C("36600"))});
    // With a planning average set it is used instead: 1.5% x 36,600 x 12 = 6,588.
    QCOMPARE(CalcTBVars(single, fx.company(), true, false).RptSBC, C("6588"));
    // The combined line adds the planning average once per vehicle and divides
    // by the days: 2 x 36,600 / 366.
    planning.combined = true;
    const Selection combined = fx.select(planning);
    QCOMPARE(combined.rows.size(), 1);
    QCOMPARE(combined.rows.first().value(QStringLiteral("Cost")).value<Currency>(), C("200"));
}

void TstReportCore::rightAlignedAmounts() {
    RecordingTarget t;
    t.Setup(PrintTarget::Paper::Letter, PrintTarget::Orientation::Portrait);
    PrintTextR(t, 5.0, 1.0, QStringLiteral("1,234"));
    PrintTextR(t, 5.0, 2.0, QStringLiteral("(1,234)"));
    PrintTextR(t, 5.0, 3.0, QStringLiteral("(note)"));
    // Squeezed into the width of "3456", the leading digits are dropped and the right end kept.
    PrintTextR(t, 5.0, 4.0, QStringLiteral("123456"), t.TextWidth(QStringLiteral("3456")));
    // A null value draws nothing, which is why only four items are recorded.
    PrintText(t, 1, 5, QVariant());
    const auto& items = t.current;
    QCOMPARE(items.size(), 4);
    // Where a positive amount's digits end: its start plus its own width.
    const double digitsEnd = items[0].x + t.TextWidth(QStringLiteral("1,234"));
    // The negative's last digit ends where the positive's does; ")" hangs right of x.
    QVERIFY(qAbs(items[1].x + t.TextWidth(QStringLiteral("(1,234")) - digitsEnd) < 1e-9);
    // Parenthesised text that is not an amount is right-aligned whole, ending exactly at x.
    QVERIFY(qAbs(items[2].x + t.TextWidth(QStringLiteral("(note)")) - 5.0) < 1e-9);
    QCOMPARE(items[3].text, QStringLiteral("3456"));
    // A zero-width input line is empty; any positive width gives a line at least that wide.
    QCOMPARE(InputLine(t, 0), QString());
    QVERIFY(t.TextWidth(InputLine(t, 1.0)) >= 1.0);
}

void TstReportCore::summaryFrame() {
    Fixture fx;
    fx.cast();
    RecordingTarget t;
    ReportContext ctx;
    ctx.target = &t;
    ctx.company = fx.company();
    // A fixed print time makes the footer text predictable.
    ctx.printedAt = QDateTime(QDate(2015, 3, 5), QTime(14, 30));
    PrintTBSummaryReport(ctx, fx.select({}), true);
    // The streamed selection must draw exactly what the whole selection draws.
    QCOMPARE(StreamedSummary(fx.state.Db, ctx), Drawn(t));
    QCOMPARE(t.pages.size(), 1);
    const QStringList texts = t.Texts(0);
    QCOMPARE(texts.mid(0, 3), QStringList({"Automobile Taxable Benefits Summary",
                                           "Taxation Year 2015", "Company:  Lakeshore Motors"}));
    QVERIFY(texts.contains(QStringLiteral("Fleet Division")));
    QVERIFY(
        texts.contains(QStringLiteral("Taxable Benefit"))); // a Quebec employee: the two columns
    QVERIFY(texts.contains(QStringLiteral("Quebec")));
    // Adams; Bouchard federal and Quebec; the Quebec total.
    QCOMPARE(texts.count(QStringLiteral("3,384")), 4);
    QVERIFY(texts.contains(QStringLiteral("COMPANY TOTALS:")));
    QVERIFY(texts.contains(QStringLiteral("Page 1")));
    QVERIFY(texts.contains(QStringLiteral("Printed on 05-Mar-15 at 14:30 (Korimbo Ruva ") +
                           AppVersion() + QLatin1Char(')')));
    // Name2 stands under Name1's first letter, after the prefix.
    const RecordedItem* name2 = t.Find(0, QStringLiteral("Fleet Division"));
    // The prefix is measured in 12-point bold and added to the 0.5 left start.
    QVERIFY(qAbs(name2->x - (0.5 + [&] {
                     RecordingTarget m;
                     m.fontSize = 12;
                     m.fontBold = true;
                     return m.TextWidth(QStringLiteral("Company:  "));
                 }())) < 1e-9);
    // Bouchard's Quebec amount and the Quebec total at 7.7; none for the Ontario employees.
    int quebecAmounts = 0;
    for (const RecordedItem& i : t.pages[0])
        if (!i.isLine && i.text == QStringLiteral("3,384") && i.x > 7.0) ++quebecAmounts;
    QCOMPARE(quebecAmounts, 2);
    // Without a Quebec employee: one column, "Taxable" over "Benefit".
    RecordingTarget u;
    ctx.target = &u;
    ReportChoices ontario;
    ontario.provinceSelected = true;
    ontario.province = QStringLiteral("ON");
    PrintTBSummaryReport(ctx, fx.select(ontario), true);
    QVERIFY(u.Texts(0).contains(QStringLiteral("Taxable")));
    QVERIFY(u.Texts(0).contains(QStringLiteral("Benefit")));
    QVERIFY(!u.Texts(0).contains(QStringLiteral("Quebec")));
}

void TstReportCore::summaryPageBreaks() {
    // Find the number of employees whose last line ends past the page bottom: the
    // totals then stand alone on a page of their own, after its header.
    bool sawTotalsAlone = false, sawBreak = false;
    // Tries 28 to 40 employees and stops once both a page break and a totals-only last page have
    // been seen, so no single n has to be fixed in advance.
    for (int n = 28; n <= 40 && !(sawTotalsAlone && sawBreak); ++n) {
        Fixture fx;
        for (int i = 0; i < n; ++i) {
            // Zero-padded three-digit names keep name order equal to insertion order, and with at
            // most 40 employees every name starts "Employee 0".
            const int e = fx.employee(QStringLiteral("Employee %1").arg(i, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("ON"));
            fx.vehicle(e, QStringLiteral("Car"), false, QStringLiteral("C"), "30000", "0", "0",
                       QDate(2015, 1, 1), {}, 365, 0, 0);
        }
        RecordingTarget t;
        ReportContext ctx;
        ctx.target = &t;
        ctx.company = fx.company();
        PrintTBSummaryReport(ctx, fx.select({}), true);
        QCOMPARE(StreamedSummary(fx.state.Db, ctx), Drawn(t));
        for (const auto& page : t.pages)
            for (const RecordedItem& i : page)
                if (!i.isLine && i.text.startsWith(QStringLiteral("Employee ")))
                    QVERIFY2(i.y <= 9.8 + 0.3, qPrintable(QString::number(i.y)));
        if (t.pages.size() < 2) continue;
        sawBreak = true;
        QVERIFY(t.Texts(1).contains(QStringLiteral("Employee Name"))); // the headings again
        QCOMPARE(t.Texts(1).last(), QStringLiteral("Page 2"));
        // A last page holding no employee line means the totals stood alone there.
        if (!t.Texts(t.pages.size() - 1).filter(QStringLiteral("Employee 0")).isEmpty()) continue;
        sawTotalsAlone = true;
        QVERIFY(t.Texts(t.pages.size() - 1).contains(QStringLiteral("COMPANY TOTALS:")));
    }
    QVERIFY(sawBreak);
    QVERIFY(sawTotalsAlone);
}

void TstReportCore::summaryInFrench() {
    Fixture fx(QStringLiteral("F"));
    fx.cast();
    RecordingTarget t;
    ReportContext ctx;
    ctx.target = &t;
    ctx.company = fx.company();
    ctx.printedAt = QDateTime(QDate(2015, 3, 5), QTime(9, 5));
    // Called with false, the header shows taxation year 2016 where the English summary, called
    // with true, shows 2015.
    PrintTBSummaryReport(ctx, fx.select({}), false);
    const QStringList texts = t.Texts(0);
    QCOMPARE(texts.mid(0, 3), QStringList({"Sommaire des Avantages Imposables Automobile",
                                           "Année Fiscale 2016", "Compagnie : Lakeshore Motors"}));
    QVERIFY(texts.contains(QStringLiteral("TOTAUX :")));
    QVERIFY(texts.contains(QStringLiteral("Fédéral")));
    // The French footer has exactly one match and uses the same date and time forms.
    QVERIFY(texts.filter(QStringLiteral("Imprimé 05-Mar-15 à 09:05")).size() == 1);
}

void TstReportCore::summaryExport() {
    Fixture fx;
    fx.cast();
    fx.exec(
        QStringLiteral("UPDATE Employee SET Name = 'Adams, \"Amy\"' WHERE Name = 'Adams, Amy'"));
    ReportContext ctx;
    ctx.company = fx.company();
    ctx.exportPath = fx.env.path(QStringLiteral("out.csv"));
    ExportTBSummaryReport(ctx, fx.select({}), true);
    const QByteArray expected =
        "\"Automobile Taxable Benefits Summary (2015)\"\r\n"
        "\"Company:  Lakeshore Motors\"\r\n"
        "\"Employee Name\",\"File No.\",\"Prov\",\"Dept.\",\"Federal Benefit\",\"Quebec "
        "Benefit\"\r\n"
        "\"Adams, \"\"Amy\"\"\",\"F-Ada\",\"ON\",\"SALES\",\"3,384\",\"0\"\r\n"
        "\"Bouchard, Luc\",\"F-Bou\",\"QC\",\"ADMIN\",\"3,384\",\"3,384\"\r\n";
    const QByteArray got = ReadFile(ctx.exportPath);
    QVERIFY2(got.startsWith(expected), got.constData());
    // The file ends with an empty quoted field.
    QVERIFY(got.endsWith("\"\"\r\n"));
    QVERIFY(got.contains("\"COMPANY TOTALS:\",\"\",\"\",\"\","));
    // A second export appends.
    ExportTBSummaryReport(ctx, fx.select({}), true);
    // A second identical export appended to the file exactly doubles its size.
    QCOMPARE(ReadFile(ctx.exportPath).size(), got.size() * 2);
    // French, in UTF-8.
    Fixture ff(QStringLiteral("F"));
    ff.cast();
    ctx.company = ff.company();
    ctx.exportPath = ff.env.path(QStringLiteral("fr.csv"));
    ExportTBSummaryReport(ctx, ff.select({}), true);
    // French headings must appear as UTF-8 bytes.
    QVERIFY(
        ReadFile(ctx.exportPath)
            .contains(QStringLiteral("\"Nom de l'employé(e)\",\"No de dossier\",\"Prov\",\"Dépt.\","
                                     "\"Fédéral Imposable\",\"Québec Imposable\"")
                          .toUtf8()));
}

void TstReportCore::summaryPdf() {
    Fixture fx;
    fx.cast();
    const QString pdf = fx.env.path(QStringLiteral("summary.pdf"));
    {
        PrinterTarget t(QString(), pdf);
        ReportContext ctx;
        ctx.target = &t;
        ctx.company = fx.company();
        PrintTBSummaryReport(ctx, fx.select({}), true);
        t.EndDoc();
    }
    const QString meta = PdfInfo(pdf);
    // One page at US letter size, 612 x 792 points.
    QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(meta));
    QVERIFY2(meta.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(meta));
    const QString page = PdfText(pdf);
    QVERIFY2(page.contains(QStringLiteral("Automobile Taxable Benefits Summary")),
             qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("Bouchard, Luc")));
    QVERIFY(page.contains(QStringLiteral("COMPANY TOTALS:")));
}

// Supplies main, which runs every slot; the moc include provides the Q_OBJECT code for a class
// defined in a .cpp file.
QTEST_MAIN(TstReportCore)
#include "tst_report_core.moc"
