/*
 * Drives the report-selection window through its menu commands and checks which frames and buttons
 * each report kind shows, how stored settings seed and receive its choices, and how preview,
 * print, export and cancel runs end. Each test builds an EditorFixture from SQL rows made by the
 * helpers in the anonymous namespace. It opens the window with Open and then acts on children that
 * Child finds by object name. Printing is redirected through the static
 * PrintReports::printerFactory to recording or PDF targets. PageDriver answers each page a preview
 * holds on screen from a polling timer, so a click on Preview can finish its whole run before
 * returning. cleanup resets the factory and the kept printer choice after every test, since both
 * outlive a single fixture.
 */
#include "core_state.h"
#include "editor_fixture.h"
#include "nav_panel.h"
#include "preview_window.h"
#include "printer_setup.h"
#include "recording_progress.h"
#include "report_window.h"
#include "settings_store.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Scales whole dollars by 10000 into the text stored in the row, widening to 64 bits before
// multiplying so the product cannot overflow int; Dollars(30001) gives "300010000".
QString Dollars(int dollars) {
    return QString::number(qint64(dollars) * 10000);
}

// The one Company row every data set starts with; employee and vehicle rows refer to it as
// CompanyNumber 1, so it must be the first company inserted.
QString CompanySql() {
    return QStringLiteral(
        "INSERT INTO Company (Name1, Prov, Language, Dealership, AveCostCurr, AveCostPlan, "
        "PayPeriods, PayPeriodsToDateCur, PayPeriodsToDatePlan) "
        "VALUES ('Lakeshore Motors', 'ON', 'E', 0, 0, 0, 24, 5, 0)");
}

// One Employee row in company 1; name and prov are pasted into the SQL literal as they are, so
// they must hold no single quote.
QString EmployeeSql(const QString& name, const QString& prov) {
    return QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Language, Prov, PayPeriods) "
                          "VALUES (1, '%1', 'E', '%2', 24)")
        .arg(name, prov);
}

// One vehicle, not leased and with cost type 'C', for the employee numbered employee, with serial
// SN-<n> and a cost that differs per employee: employee 3 gets Dollars(30003).
// previewCombinedSaysAfterFirstPage rewrites the literal "'Sedan', 'SN-60'" with replace, so that
// text must keep its exact form.
QString VehicleSql(int employee) {
    return QStringLiteral(
               "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, SerialNumber, "
               "DateAvailable, DateReturned, Leased, CostType, Cost, GST, PST, DaysAvailableCur, "
               "TotalKmCur, PersonalKmCur, DaysAvailablePlan, TotalKmPlan, PersonalKmPlan, "
               "SBCReimbCur, OpCostReimbCur, ActualCostCur, SBCReimbPlan, OpCostReimbPlan, "
               "ActualCostPlan, GSTPlan, PSTPlan) VALUES (1, %1, 'Sedan', 'SN-%1', '2015-01-01', "
               "'0100-01-01', 0, 'C', %2, 0, 0, 365, 20000, 5000, 366, 20000, 5000, 0, 0, 0, 0, 0, "
               "0, "
               "0, 0)")
        .arg(employee)
        .arg(Dollars(30000 + employee));
}

// A company whose employees (one vehicle each) work in the given provinces, in
// name order.
QStringList Data(const QStringList& provinces) {
    QStringList sql{CompanySql()};
    for (int i = 0; i < provinces.size(); ++i) {
        // Names are zero-padded to three digits, so name order matches insertion order and
        // employee number i + 1: i = 59 gives "Employee 060", whose vehicle is VehicleSql(60).
        sql << EmployeeSql(QStringLiteral("Employee %1").arg(i + 1, 3, 10, QLatin1Char('0')),
                           provinces[i]);
        sql << VehicleSql(i + 1);
    }
    return sql;
}

// Enough employees for a summary of three pages.
QStringList ThreePages() {
    // 75 Ontario employees; the preview tests count on exactly three summary pages, with Employee
    // 060 on the third.
    return Data(QStringList(75, QStringLiteral("ON")));
}

// Searches every level below w by object name and ends the whole test binary with qFatal rather
// than failing one test, so callers never dereference null.
template <typename T> T* Child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no child %s", qPrintable(name));
    return c;
}
// Radio buttons opt0, opt1, ...; in the employee kinds opt0 carries the current employee's name,
// as windowByKind checks.
QRadioButton* Opt(QWidget* w, int i) {
    return Child<QRadioButton>(w, QStringLiteral("opt%1").arg(i));
}
// chkYear0 is the current year and chkYear1 the planning year, matching the stored keys
// ReportYearCurr and ReportYearPlan.
QCheckBox* Year(QWidget* w, int i) {
    return Child<QCheckBox>(w, QStringLiteral("chkYear%1").arg(i));
}
// chkReports0 to chkReports6: 0 is the company summary, 3 and 4 show only for the summaries kind,
// and 5 and 6 only for export.
QCheckBox* Report(QWidget* w, int i) {
    return Child<QCheckBox>(w, QStringLiteral("chkReports%1").arg(i));
}
// Printing goes to a recording whose page count lands in *pages once the run
// lets go of it (the run owns its target).
void KeepPages(int* pages) {
    // The destructor is the only point where the test knows the run has finished drawing into the
    // target, so the count is copied out then; the int behind pages must outlive the run.
    struct Keep : RecordingTarget {
        int* pagesOut;
        explicit Keep(int* out) : pagesOut(out) {}
        ~Keep() override { *pagesOut = static_cast<int>(this->pages.size()); }
    };
    // Each run served gets a fresh Keep that writes into the same int, so a later run overwrites
    // an earlier count; cleanup clears the factory after every test.
    PrintReports::printerFactory = [pages] { return std::make_unique<Keep>(pages); };
}

QPushButton* Button(QWidget* w, const char* name) {
    return Child<QPushButton>(w, QLatin1String(name));
}

// Writes under the Settings section before Open, so the window finds the value when it loads;
// Stored reads the same section back after the window saves.
void Store(const char* key, const char* value) {
    SaveSetting(QStringLiteral("Settings"), QLatin1String(key), QLatin1String(value));
}
QString Stored(const char* key) {
    return GetSetting(QStringLiteral("Settings"), QLatin1String(key));
}

// Opens the window through the main window's command.
PrintReports* Open(EditorFixture& fx, const char* command) {
    // Instance returns the single open window after the command, or null when the command refused
    // to open one.
    RegisterReportCommands(fx.main());
    fx.main()->runCommand(QLatin1String(command));
    return PrintReports::Instance();
}

// Only the summary, for the current year.
void SummaryOnly(PrintReports* w) {
    // Ticks chkReports0 and clears 1 to 4 so only one report runs; the planning year box is not
    // touched.
    for (int i = 0; i < 5; ++i)
        Report(w, i)->setChecked(i == 0);
    Year(w, 0)->setChecked(true);
}

// The text of the page footer, "Page n", on the page the preview shows.
QString PageNumber(Preview* p) {
    // Returns the first non-line recorded text on the shown page that starts with "Page ", or an
    // empty string when the page has no footer.
    for (const RecordedItem& i : p->pageItems())
        if (!i.isLine && i.text.startsWith(QLatin1String("Page "))) return i.text;
    return {};
}

// Answers each page the preview shows while a run waits on it: the action is
// called once per page and must end the wait (or stop the run).
class PageDriver : public QObject {
public:
    using Action = std::function<void(Preview*, int page)>;
    // Polls every 5 ms instead of waiting on a signal, because no preview may exist yet when the
    // driver is built; ticks happen only while something spins the event loop.
    explicit PageDriver(Action action) : action_(std::move(action)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(5);
    }
    int pages = 0;
    QStringList numbers; // the footer's page number of each page seen
    bool stuck = false;  // a page kept waiting after its action: the run was stopped

private:
    // Per tick it finds the window's preview, hooks it once, and acts at most once per waiting
    // page. handled_ marks the current wait as answered, and a markerChanged seen while not paused
    // clears it so the next wait counts as a new page.
    void Tick() {
        PrintReports* w = PrintReports::Instance();
        Preview* p = w ? w->preview() : nullptr;
        if (!p) return;
        // watched_ is a QPointer, so it turns null once the old preview is deleted; any later
        // preview therefore differs from it and gets its own markerChanged hook.
        if (p != watched_) {
            watched_ = p;
            handled_ = false;
            connect(p, &Preview::markerChanged, this, [this, p] {
                // Only leaving the paused state re-arms the driver; markers raised while still
                // paused leave handled_ set, so a page is never answered twice.
                if (!p->isPaused()) handled_ = false;
            });
        }
        // Nothing to do while the run is still drawing.
        if (!p->isPaused()) return;
        if (handled_) {
            // A test that failed to end a page's wait must not hang.
            if (since_.elapsed() > 5000 && !stuck) {
                // If the page still waits 5000 ms after its action, StopPreview ends the run once
                // and stuck records it; later ticks do nothing more.
                stuck = true;
                p->StopPreview();
            }
            return;
        }
        // since_ starts when the page is answered, so the time limit counts from the action and
        // not from when the page appeared.
        handled_ = true;
        since_.start();
        // Pages are counted from 1: the first page answered is passed as page 1.
        ++pages;
        numbers << PageNumber(p);
        action_(p, pages);
    }
    Action action_;
    QTimer timer_;
    QPointer<Preview> watched_;
    bool handled_ = false;
    QElapsedTimer since_;
};

// Triggers the preview action registered under key, such as "Next", "Close", "Print" or
// "PrintPage"; an unknown key ends the test binary, as Child does.
void Press(Preview* p, const char* key) {
    QAction* a = p->button(QLatin1String(key));
    if (!a) qFatal("no preview button %s", key);
    a->trigger();
}

// Runs the external pdfinfo tool and reads its "Pages:" line. It returns -1 when the tool cannot
// start, takes over 10 s or prints no such line, so any compare against a real count fails.
int PdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(10000)) return -1;
    // MultilineOption lets ^ match at the start of any line, wherever the Pages line falls in the
    // output.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Captions from the left panel's open-windows list in list order; tests use it to see a window
// appear and disappear.
QStringList OpenWindows(EditorFixture& fx) {
    QStringList out;
    const QListWidget* list = fx.main()->leftPanel()->openWindows();
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// QTest runs these private slots in declaration order. Each *_data slot supplies rows for the slot
// of the same name without the suffix, cleanup runs after each test function, and every test
// builds its own EditorFixture.
class TstReportWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void windowByKind_data();
    void windowByKind();
    void activationNeedsEmployees();
    void followsTheCurrentEmployee();
    void secondWindowRefused();
    void yearBoxes();
    void qstNeedsQuebecEmployees();
    void quebecFrame_data();
    void quebecFrame();
    void previewNextToTheEnd();
    void previewCloseClosesBoth_data();
    void previewCloseClosesBoth();
    void previewPrintPrintsWholeRun();
    void previewCombinedSaysAfterFirstPage_data();
    void previewCombinedSaysAfterFirstPage();
    void closingDuringRunRefused();
    void exportChoosesFile();
    void exportCancelledKeepsTheFile_data();
    void exportCancelledKeepsTheFile();
    void printCancelAsks_data();
    void printCancelAsks();
    void singleBlankForm();
    void choicesKeptBetweenUses();
    void printerSetupKeptForTheSession();
};

void TstReportWindow::initTestCase() {
    // US English as the default locale, so locale-formatted text does not depend on the machine
    // running the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstReportWindow::cleanup() {
    // The static factory may capture locals of the test that set it, by reference or through a
    // pointer, so it must be cleared before those locals are gone. ForgetPrinterChoice drops the
    // choice kept by KeepPrinterChoice or the set-up dialog.
    PrintReports::printerFactory = nullptr;
    ForgetPrinterChoice();
}

// One row per command and language. Export is the only kind with printing false, and the French
// rows check that captions and button text follow the fixture's language argument.
void TstReportWindow::windowByKind_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("employeesFrame");
    QTest::addColumn<QString>("reportsFrame"); // empty: hidden
    QTest::addColumn<bool>("printing");        // Print, Preview and the printer shown
    QTest::addColumn<QString>("blankForm");    // empty: hidden
    QTest::addColumn<QString>("print");

    QTest::newRow("summaries") << "E"
                               << "mnuReportsCompanySummaries"
                               << "Print Company Summary Reports"
                               << "Selected Company"
                               << "Reports to Print" << true << ""
                               << "&Print";
    QTest::newRow("export") << "E"
                            << "mnuFileExport"
                            << "Export Korimbo Ruva Data"
                            << "Selected Company"
                            << "Data to Export" << false << ""
                            << "&Print";
    QTest::newRow("detail") << "E"
                            << "mnuReportsEmployeeDetail"
                            << "Print Employee Detail Report"
                            << "Employees"
                            << "" << true << "Print election forms"
                            << "&Print";
    QTest::newRow("mileage") << "E"
                             << "mnuReportsMileageLog"
                             << "Print Mileage Log"
                             << "Employees"
                             << "" << true << "Print a single blank form"
                             << "&Print";
    QTest::newRow("French export") << "F"
                                   << "mnuFileExport"
                                   << "Exporter les données"
                                   << "Compagnie Sélectionnée"
                                   << "Données à exporter" << false << ""
                                   << "&Imprimer";
    QTest::newRow("French detail") << "F"
                                   << "mnuReportsEmployeeDetail"
                                   << "Imprimer les rapports"
                                   << "Employés"
                                   << "" << true << "Imprimer les formulaires choisis"
                                   << "&Imprimer";
}

void TstReportWindow::windowByKind() {
    QFETCH(QString, language);
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, employeesFrame);
    QFETCH(QString, reportsFrame);
    QFETCH(bool, printing);
    QFETCH(QString, blankForm);
    QFETCH(QString, print);
    // Two employees with Quebec first, so the current employee is "Employee 001" in Quebec; the
    // French rows pass "F" as the fixture language.
    EditorFixture fx(Data({QStringLiteral("QC"), QStringLiteral("ON")}), language);
    PrintReports* w = Open(fx, qPrintable(command));
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("PrintReports"));
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(OpenWindows(fx).contains(caption));
    QCOMPARE(Child<QGroupBox>(w, QStringLiteral("fraEmployees"))->title(), employeesFrame);
    auto* reports = Child<QGroupBox>(w, QStringLiteral("fraReports"));
    QCOMPARE(reports->isVisibleTo(w), !reportsFrame.isEmpty());
    if (!reportsFrame.isEmpty()) QCOMPARE(reports->title(), reportsFrame);
    // kind1 covers the two company-wide commands, which show the company name in place of the
    // current-employee option and offer Export.
    const bool kind1 = command == QLatin1String("mnuReportsCompanySummaries") ||
                       command == QLatin1String("mnuFileExport");
    const bool exporting = command == QLatin1String("mnuFileExport");
    QCOMPARE(Child<QLabel>(w, QStringLiteral("lblCompanyName"))->isVisibleTo(w), kind1);
    if (kind1)
        QCOMPARE(Child<QLabel>(w, QStringLiteral("lblCompanyName"))->text(),
                 QStringLiteral("Lakeshore Motors"));
    else
        QCOMPARE(Opt(w, 0)->text(), QStringLiteral("Employee 001")); // the current employee
    QCOMPARE(Opt(w, 0)->isVisibleTo(w), !kind1);
    // Export lists stand in place of the tax reports when exporting.
    for (int i : {3, 4})
        QCOMPARE(Report(w, i)->isVisibleTo(w), kind1 && !exporting);
    for (int i : {5, 6})
        QCOMPARE(Report(w, i)->isVisibleTo(w), exporting);
    QCOMPARE(Child<QGroupBox>(w, QStringLiteral("fraQue"))->isVisibleTo(w),
             command == QLatin1String("mnuReportsEmployeeDetail"));
    // Print, Preview, Printer Setup and the printer name show or hide together, so one flag covers
    // all four.
    for (const char* name : {"cmdPrint", "cmdPreview", "cmdPrinterSetup", "txtCurrentPrinter"})
        QCOMPARE(Child<QWidget>(w, QLatin1String(name))->isVisibleTo(w), printing);
    QCOMPARE(Button(w, "cmdExport")->isVisibleTo(w), kind1);
    QCOMPARE(Button(w, "cmdPrint")->text(), print);
    auto* blank = Child<QCheckBox>(w, QStringLiteral("chkBlankForm"));
    QCOMPARE(blank->isVisibleTo(w), !blankForm.isEmpty());
    if (!blankForm.isEmpty()) QCOMPARE(blank->text(), blankForm);
    if (exporting) {
        // Export stands directly left of Close.
        const QRect exportRect = Button(w, "cmdExport")->geometry(),
                    closeRect = Button(w, "cmdClose")->geometry();
        // Export's right edge must lie left of Close's left edge with a gap under 20 pixels: edges
        // at 300 and 310 pass, 300 and 330 fail.
        QVERIFY(exportRect.right() < closeRect.left());
        QVERIFY(closeRect.left() - exportRect.right() < 20);
    }
    // The expected year is the same in both languages; only the wording around it changes.
    QCOMPARE(Year(w, 0)->text(), language == QLatin1String("F")
                                     ? QStringLiteral("L'année courante (2015)")
                                     : QStringLiteral("Current year (2015)"));
}

void TstReportWindow::followsTheCurrentEmployee() {
    // Ontario employee first and Quebec second, so fraQue starts disabled and must turn on once
    // the current employee becomes the Quebec one.
    EditorFixture fx(Data({QStringLiteral("ON"), QStringLiteral("QC")}));
    PrintReports* w = Open(fx, "mnuReportsEmployeeDetail");
    QVERIFY(w);
    QCOMPARE(Opt(w, 0)->text(), QStringLiteral("Employee 001"));
    QVERIFY(!Child<QGroupBox>(w, QStringLiteral("fraQue"))->isEnabled());
    // Another employee chosen in the tree while the window is open.
    NavTree* tree = fx.main()->leftPanel()->tree();
    // match with hit count -1 and MatchRecursive returns every node with that exact text at any
    // depth; each is made current in turn, so the last one wins.
    for (const QModelIndex& n : tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                     QStringLiteral("Employee 002"), -1,
                                                     Qt::MatchExactly | Qt::MatchRecursive))
        tree->setCurrentIndex(n);
    // The window's label is checked only after MoveToSelectedItem reports success, which is the
    // step the window is expected to follow.
    QVERIFY(fx.main()->leftPanel()->MoveToSelectedItem());
    QCOMPARE(Opt(w, 0)->text(), QStringLiteral("Employee 002"));
    QVERIFY(Child<QGroupBox>(w, QStringLiteral("fraQue"))->isEnabled());
}

void TstReportWindow::activationNeedsEmployees() {
    {
        EditorFixture fx;
        // answer queues the reply to the message the refused open shows; texts lists every prompt
        // shown, in order.
        fx.env.prompts().answer(Answer::Ok);
        QVERIFY(!Open(fx, "mnuReportsCompanySummaries"));
        QCOMPARE(
            fx.env.prompts().texts(),
            QStringList{"To print reports, first create a company with employees and vehicles."});
        QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Print Reports"));
    }
    {
        EditorFixture fx({CompanySql()}, QStringLiteral("F"));
        fx.env.prompts().answer(Answer::Ok);
        QVERIFY(!Open(fx, "mnuReportsEmployeeDetail"));
        QCOMPARE(fx.env.prompts().texts(),
                 QStringList{"Pour imprimer des rapports, ajoutez un employé à la compagnie "
                             "courante ou choisissez "
                             "une autre compagnie."});
        // The French message carries no title, unlike the English one above.
        QCOMPARE(fx.env.prompts().last().title, QString());
        // IsLoaded by object name confirms that no window was created and left behind.
        QVERIFY(!IsLoaded(QStringLiteral("PrintReports")));
    }
}

void TstReportWindow::secondWindowRefused() {
    EditorFixture fx(Data({QStringLiteral("ON")}));
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    fx.env.prompts().answer(Answer::Ok);
    // Opening another kind while a window is open returns the existing window unchanged and brings
    // it to the front, after one warning.
    QCOMPARE(Open(fx, "mnuReportsMileageLog"), w);
    QCOMPARE(fx.env.prompts().texts(),
             QStringList{"Close current report selection window before starting another report."});
    QCOMPARE(w->kind(), ReportKind::CompanySummaries);
    QCOMPARE(fx.main()->mdiArea()->activeSubWindow(), w->subWindow());
}

void TstReportWindow::yearBoxes() {
    EditorFixture fx(Data({QStringLiteral("ON")}));
    Store("ReportYearCurr", "1");
    Store("ReportYearPlan", "1");
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    // Two stored ticks: the planning year's rule unticks the current year.
    QVERIFY(!Year(w, 0)->isChecked());
    QVERIFY(Year(w, 1)->isChecked());
    // A real mouse click at x 8, mid-height, rather than setChecked, so the click path that clears
    // the other year runs.
    QTest::mouseClick(Year(w, 0), Qt::LeftButton, {}, QPoint(8, Year(w, 0)->height() / 2));
    QVERIFY(Year(w, 0)->isChecked());
    QVERIFY(!Year(w, 1)->isChecked());

    // Neither year: the run stops at once, with nothing selected or printed.
    Year(w, 0)->setChecked(false);
    Report(w, 0)->setChecked(true);
    bool factoryUsed = false;
    // The run is expected to make its printer target before the year check stops it, which
    // factoryUsed asserts; the reference capture is safe only because cleanup resets the factory.
    PrintReports::printerFactory = [&] {
        factoryUsed = true;
        return std::make_unique<RecordingTarget>();
    };
    fx.env.prompts().answer(Answer::Ok);
    Button(w, "cmdPrint")->click();
    QCOMPARE(fx.env.prompts().texts(), QStringList{"Select either current year or planning year."});
    QCOMPARE(fx.env.prompts().last().icon, Icon::Information);
    QVERIFY(factoryUsed);
    for (const char* b : {"cmdPrint", "cmdPreview", "cmdExport"})
        QVERIFY(Button(w, b)->isEnabled());
    // After the stopped run the core's PreviewMode, ExportMode and CancelPrint flags are all back
    // to false, and the window stays open.
    QVERIFY(!Core().PreviewMode && !Core().ExportMode && !Core().CancelPrint);
    QVERIFY(PrintReports::Instance());
}

void TstReportWindow::qstNeedsQuebecEmployees() {
    // Runs twice in one test: the second employee is in NB, then in lower-case "qc". Matching
    // Quebec must ignore case, and the stored tick counts only while the box is enabled.
    for (const bool quebec : {false, true}) {
        EditorFixture fx(
            Data({QStringLiteral("ON"), quebec ? QStringLiteral("qc") : QStringLiteral("NB")}));
        Store("Report4", "1");
        PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
        QVERIFY(w);
        QCOMPARE(Report(w, 4)->isEnabled(), quebec);
        QCOMPARE(Report(w, 4)->isChecked(), quebec);
    }
}

// Read from the rows: with the frame enabled, the stored option shows as stored (Both as opt10,
// Quebec only as opt12). With the frame disabled, a stored Quebec only falls back to opt11, while
// Both stays on opt10.
void TstReportWindow::quebecFrame_data() {
    QTest::addColumn<QStringList>("provinces"); // the first is the current employee's
    QTest::addColumn<bool>("onlyCurrent");
    QTest::addColumn<QString>("stored"); // the stored Quebec option
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("chosen"); // the option chosen afterwards

    const QStringList qcFirst{"QC", "ON"}, onFirst{"ON", "QC"}, noQc{"ON", "AB"};
    QTest::newRow("current employee in QC") << qcFirst << true << "ReportQueQueOnly" << true << 12;
    QTest::newRow("current employee elsewhere")
        << onFirst << true << "ReportQueQueOnly" << false << 11;
    QTest::newRow("company with a QC employee")
        << onFirst << false << "ReportQueBoth" << true << 10;
    QTest::newRow("no QC employee keeps both") << noQc << false << "ReportQueBoth" << false << 10;
    QTest::newRow("no QC employee, Quebec only")
        << noQc << false << "ReportQueQueOnly" << false << 11;
}

void TstReportWindow::quebecFrame() {
    QFETCH(QStringList, provinces);
    QFETCH(bool, onlyCurrent);
    QFETCH(QString, stored);
    QFETCH(bool, enabled);
    QFETCH(int, chosen);
    EditorFixture fx(Data(provinces));
    // Exactly one of the three keys is stored as "True" and the others as "False", like three
    // exclusive radio buttons.
    for (const char* key : {"ReportQueBoth", "ReportQueFedOnly", "ReportQueQueOnly"})
        Store(key, stored == QLatin1String(key) ? "True" : "False");
    // ReportEmpAll "False" means the current employee only, which opt0 must show as checked.
    Store("ReportEmpAll", onlyCurrent ? "False" : "True");
    PrintReports* w = Open(fx, "mnuReportsEmployeeDetail");
    QVERIFY(w);
    QCOMPARE(Opt(w, 0)->isChecked(), onlyCurrent);
    QCOMPARE(Child<QGroupBox>(w, QStringLiteral("fraQue"))->isEnabled(), enabled);
    QVERIFY(Opt(w, chosen)->isChecked());
    // Only the current employee: no sort or filters to choose.
    for (const char* frame : {"fraSort", "fraProv", "fraDept"})
        QCOMPARE(Child<QGroupBox>(w, QLatin1String(frame))->isEnabled(), !onlyCurrent);
}

void TstReportWindow::previewNextToTheEnd() {
    EditorFixture fx(ThreePages());
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    SummaryOnly(w);
    MainScrn* main = fx.main();
    // Each flag starts true and is ANDed on every page, so a single failing page leaves it false.
    bool stripSwapped = true, trueSize = true, placed = true;
    QStringList windows;
    PageDriver driver([&](Preview* p, int page) {
        stripSwapped &=
            main->previewToolBar()->isVisible() && !main->employeeCountLabel()->isVisible();
        // 1440 twips to the inch: a Letter page at its true size.
        const double ppi = 1440.0 / MainScrn::TwipsPerPixelX();
        trueSize &= p->scrollArea()->widget()->size() == QSize(qRound(8.5 * ppi), qRound(11 * ppi));
        placed &= p->subWindow()->pos() == QPoint(0, 0);
        // The open-window list is sampled on the first page, while the preview is open.
        if (page == 1) windows = OpenWindows(fx);
        // Next on the last page ends the run, so three presses cover the three pages.
        Press(p, "Next");
    });
    // The checks below run right after the click, so it is expected to return only once the run is
    // over.
    Button(w, "cmdPreview")->click();
    QVERIFY(!driver.stuck);

    QCOMPARE(driver.numbers, (QStringList{"Page 1", "Page 2", "Page 3"}));
    QVERIFY(stripSwapped);
    QVERIFY(trueSize);
    QVERIFY(placed);
    QVERIFY(windows.contains(QStringLiteral("Preview Report")));
    // A previewed run that ends normally shows no message boxes at all.
    QCOMPARE(fx.env.prompts().shown.size(), 0);
    // The run is over: the preview is gone and the report window is in front.
    QVERIFY(QTest::qWaitFor([] { return !IsLoaded(QStringLiteral("Preview")); }));
    QVERIFY(!w->preview());
    QCOMPARE(main->mdiArea()->activeSubWindow(), w->subWindow());
    QVERIFY(!main->previewToolBar()->isVisibleTo(main));
    QVERIFY(main->employeeCountLabel()->isVisibleTo(main));
    // The preview's actions are removed from the main toolbar when the employee count comes back.
    QVERIFY(main->previewToolBar()->actions().isEmpty());
    QVERIFY(!OpenWindows(fx).contains(QStringLiteral("Preview Report")));
    for (const char* b : {"cmdPrint", "cmdPreview", "cmdExport"})
        QVERIFY(Button(w, b)->isEnabled());
    QVERIFY(!Core().PreviewMode);
    QVERIFY(PrintReports::Instance());
}

void TstReportWindow::previewCloseClosesBoth_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Close button") << false;
    QTest::newRow("Esc in the preview") << true;
}

void TstReportWindow::previewCloseClosesBoth() {
    QFETCH(bool, escape);
    EditorFixture fx(ThreePages());
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    SummaryOnly(w);
    Report(w, 2)->setChecked(true); // a second report would follow
    // Both kinds of close are sent on the first page; neither presses Next.
    PageDriver driver([escape](Preview* p, int) {
        if (escape)
            QTest::keyClick(p, Qt::Key_Escape);
        else
            Press(p, "Close");
    });
    Button(w, "cmdPreview")->click();
    QVERIFY(!driver.stuck);
    // Closing on the first page ends the run before any later page or the second report.
    QCOMPARE(driver.pages, 1);
    // Closing the preview closes the report window too, and both go on later events, hence the
    // wait.
    QVERIFY(QTest::qWaitFor([] {
        return !IsLoaded(QStringLiteral("PrintReports")) && !IsLoaded(QStringLiteral("Preview"));
    }));
    QVERIFY(!PrintReports::Instance());
    // CancelPrint is back to false even though the run was cut short.
    QVERIFY(!Core().CancelPrint);
    QVERIFY(fx.main()->employeeCountLabel()->isVisibleTo(fx.main()));
    // The checked Report2 box was saved by the close that the preview triggered.
    QCOMPARE(Stored("Report2"), QStringLiteral("1")); // closing saved the choices
}

// pages is how many pages the driver sees: all three when the message is only a warning, just one
// when the division error stops the run.
void TstReportWindow::previewCombinedSaysAfterFirstPage_data() {
    QTest::addColumn<bool>("fails"); // the pair's stored days add up to none
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("pages"); // shown
    QTest::newRow("a lease beside a purchase")
        << false
        << "Not all employees with multiple vehicles qualify for combined vehicle reporting.  One "
           "employee has both purchased and leased vehicles which cannot be combined."
        << 3;
    QTest::newRow("a pair that fails to combine")
        << true
        << "Division by zero: the combined vehicles of Employee 060 have no days available in the "
           "year. (11)\n\nSelect OK to continue, Cancel to exit Korimbo Ruva (2015)."
        << 1;
}

// With vehicles combined, a preview counts those that cannot be once its first
// page is up: the count reads the whole company, the first page only its first
// employees. What is said is what the run says before a printed report.
void TstReportWindow::previewCombinedSaysAfterFirstPage() {
    QFETCH(bool, fails);
    QFETCH(QString, said);
    QFETCH(int, pages);
    // Employee 060 is on the third page; a second vehicle of theirs.
    QStringList data = ThreePages();
    // Employee 60 gets a second vehicle from VehicleSql(60) with description and serial changed to
    // "Van" and "SN-60B".
    data << VehicleSql(60).replace(QStringLiteral("'Sedan', 'SN-60'"),
                                   QStringLiteral("'Van', 'SN-60B'"));
    // With fails, DaysAvailableCur is set to 0 on both of employee 60's vehicles, since the WHERE
    // matches both. Otherwise the second vehicle becomes leased with cost type 'M', so the pair
    // mixes a purchase and a lease.
    if (fails)
        data << QStringLiteral("UPDATE Vehicle SET DaysAvailableCur = 0 WHERE EmployeeNumber = 60");
    else
        data << QStringLiteral("UPDATE Vehicle SET Leased = 1, CostType = 'M' WHERE "
                               "SerialNumber = 'SN-60B'");
    EditorFixture fx(data);
    // A server reads the whole selection before the first page anyway: it says
    // first, as a printed run does.
    const bool server = State().Db.isServer();
    // On a server the failing case cannot show the first page before the message, so that row is
    // skipped there.
    if (fails && server) QSKIP("A server reads the whole selection first.");
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    SummaryOnly(w);
    Child<QCheckBox>(w, QStringLiteral("chkCombined"))->setChecked(true);
    // Each page as it comes to wait on screen, and the message.
    QStringList events;
    // context owns both connections, so they are dropped when the test returns and before the
    // locals the lambdas reference are gone.
    QObject context;
    QObject::connect(fx.main()->mdiArea(), &QMdiArea::subWindowActivated, &context,
                     [&](QMdiSubWindow* sub) {
                         // Each activated subwindow holding a Preview is hooked once, marked by a
                         // dynamic "watched" property. The hook records the footer each time the
                         // preview pauses on a page.
                         auto* p = sub ? qobject_cast<Preview*>(sub->widget()) : nullptr;
                         if (!p || p->property("watched").toBool()) return;
                         p->setProperty("watched", true);
                         QObject::connect(p, &Preview::markerChanged, &context, [&events, p] {
                             if (p->isPaused()) events << PageNumber(p);
                         });
                     });
    // onMessage appends "said" when a message is shown, placing it among the page events.
    fx.env.prompts().onMessage = [&](const MessageRequest&) { events << QStringLiteral("said"); };
    PageDriver driver([&](Preview* p, int) { Press(p, "Next"); });
    fx.env.prompts().answer(Answer::Ok);
    Button(w, "cmdPreview")->click();
    QVERIFY(!driver.stuck);
    QCOMPARE(fx.env.prompts().texts(), QStringList{said});
    // Locally the first page comes before the message. On a server the message comes first, so the
    // first two items swap to {"said", "Page 1"}.
    QStringList expected{"Page 1", "said"};
    if (server) expected.swapItemsAt(0, 1);
    // For the warning row pages is 3, giving Page 1, said, Page 2, Page 3; for the failing row
    // nothing is appended.
    for (int page = 2; page <= pages; ++page)
        expected << QStringLiteral("Page %1").arg(page);
    QCOMPARE(events, expected);
    // Where the pair failed, the run stopped at its first page; the report window
    // stays for another choice.
    QVERIFY(QTest::qWaitFor([] { return !IsLoaded(QStringLiteral("Preview")); }));
    QVERIFY(PrintReports::Instance());
    QVERIFY(!Core().CancelPrint);
    // An empty cancelMarker means the run left no cancel marker on the status window.
    QVERIFY(Core().status().cancelMarker.isEmpty());
}

void TstReportWindow::previewPrintPrintsWholeRun() {
    EditorFixture fx(ThreePages());
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    SummaryOnly(w);
    QStringList pdfs;
    // Each printer target the run asks for gets a new numbered PDF path: printed1.pdf for the page
    // printed from the preview, printed2.pdf for the whole run.
    PrintReports::printerFactory = [&] {
        pdfs << fx.env.path(QStringLiteral("printed%1.pdf").arg(pdfs.size() + 1));
        return std::make_unique<PrinterTarget>(QString(), pdfs.last());
    };
    bool stillWaiting = false;
    PageDriver driver([&](Preview* p, int page) {
        if (page == 1) {
            // "Print page" sends the page on screen and the page keeps waiting.
            Press(p, "PrintPage");
            stillWaiting = p->isPaused();
            Press(p, "Next");
        } else {
            // Print on the second page sends the whole run and not just the remaining pages, so
            // printed2.pdf must hold all three.
            Press(p, "Print");
        }
    });
    fx.env.prompts().answer(Answer::Ok); // "Report(s) sent to printer."
    Button(w, "cmdPreview")->click();
    QVERIFY(!driver.stuck);
    // Print ends the preview on its second page, so the driver saw two pages.
    QCOMPARE(driver.pages, 2);
    QVERIFY(stillWaiting);
    // The preview closes first, then the whole run goes to the printer.
    QVERIFY(QTest::qWaitFor([&] { return !fx.env.prompts().pending() && !w->running(); }, 10000));
    QCOMPARE(fx.env.prompts().texts(), QStringList{"Report(s) sent to printer."});
    QCOMPARE(pdfs.size(), 2);
    QCOMPARE(PdfPages(pdfs[0]), 1);
    QCOMPARE(PdfPages(pdfs[1]), 3);
    QVERIFY(!IsLoaded(QStringLiteral("Preview")));
    QVERIFY(PrintReports::Instance());
    QVERIFY(!Core().PreviewMode && !Core().CancelPrint);
    QVERIFY(Core().status().cancelMarker.isEmpty());
}

void TstReportWindow::closingDuringRunRefused() {
    EditorFixture fx(ThreePages());
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    SummaryOnly(w);
    bool refused = false, cancelSet = false;
    PageDriver driver([&](Preview* p, int page) {
        if (page == 1) {
            // The close box during a run: refused, and the window closes at the end.
            refused = !w->subWindow()->close();
            cancelSet = Core().CancelPrint;
            QVERIFY(!p->isPaused());
        } else {
            Press(p, "Next");
        }
    });
    Button(w, "cmdPreview")->click();
    QVERIFY(!driver.stuck);
    QVERIFY(refused);
    QVERIFY(cancelSet);
    QCOMPARE(driver.pages, 3); // the report itself stops only at the cancel marker
    // The refused close takes effect once the run has ended.
    QVERIFY(QTest::qWaitFor([] { return !IsLoaded(QStringLiteral("PrintReports")); }));
}

void TstReportWindow::exportChoosesFile() {
    EditorFixture fx(Data({QStringLiteral("ON"), QStringLiteral("ON")}));
    const QString path = fx.env.path(QStringLiteral("benefits.csv"));
    {
        // The file holds "keep\r\n" beforehand, so a refused overwrite can be told apart from a
        // written export.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep\r\n");
    }
    // ExportDir sets the folder the file dialog starts in, which the first prompt's proposed path
    // must show.
    Store("ExportDir", qPrintable(fx.env.folder()));
    PrintReports* w = Open(fx, "mnuFileExport");
    QVERIFY(w);
    SummaryOnly(w);
    auto content = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    // No to overwriting: the dialog again; cancelled there, nothing happens.
    fx.env.prompts().answerPath(path).answer(Answer::No).answerPath(QString());
    Button(w, "cmdExport")->click();
    const auto& shown = fx.env.prompts().shown;
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].kind, QStringLiteral("open"));
    QCOMPARE(shown[0].title, QStringLiteral("Select Export File"));
    QCOMPARE(shown[0].proposed, fx.env.folder()); // the starting folder
    QCOMPARE(shown[1].request.text, QStringLiteral("The selected file will be overwritten. OK?"));
    QCOMPARE(shown[1].request.title, QStringLiteral("OK to Overwrite File?"));
    QCOMPARE(shown[2].kind, QStringLiteral("open"));
    QCOMPARE(content(), QStringLiteral("keep\r\n"));

    // Yes: the file is replaced by the export.
    fx.env.prompts().answerPath(path).answer(Answer::Yes).answer(Answer::Ok);
    Button(w, "cmdExport")->click();
    QCOMPARE(fx.env.prompts().texts().last(), QStringLiteral("Export of data is complete."));
    const QString text = content();
    QVERIFY(!text.contains(QLatin1String("keep")));
    QVERIFY(text.contains(QLatin1String("\"Company:  Lakeshore Motors\"")));
    QVERIFY(text.contains(QLatin1String("\"Employee 001\"")));
    QVERIFY(text.contains(QLatin1String("\"Employee 002\"")));
    // The folder of the chosen file is stored back as ExportDir.
    QCOMPARE(Stored("ExportDir"), fx.env.folder());
    QVERIFY(!Core().ExportMode);
    QVERIFY(Button(w, "cmdExport")->isEnabled());
}

void TstReportWindow::exportCancelledKeepsTheFile_data() {
    QTest::addColumn<int>("employees");
    QTest::addColumn<int>("cancelAt"); // the window's events that run before Cancel
    // percents is the exact list of values the progress window recorded, in order.
    QTest::addColumn<QList<int>>("percents");
    // The summary of the current year is written, then the run stops. The bar goes
    // on from the selection (its first half) through the reports.
    QTest::newRow("between reports") << 2 << 2 << QList<int>{50, 75};
    // A larger company: stopped while its employees are selected, before any line.
    QTest::newRow("while selecting") << 130 << 1 << QList<int>{24};
}

// Cancel during an export: the file named keeps what it held, and nothing is left
// beside it.
void TstReportWindow::exportCancelledKeepsTheFile() {
    QFETCH(int, employees);
    QFETCH(int, cancelAt);
    QFETCH(QList<int>, percents);
    EditorFixture fx(Data(QStringList(employees, QStringLiteral("ON"))));
    const QString path = fx.env.path(QStringLiteral("benefits.csv"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep\r\n");
    }
    // The folder's file list is taken before the run, so any file the export leaves beside
    // benefits.csv shows up as a difference.
    const QStringList files = QDir(fx.env.folder()).entryList(QDir::Files);
    PrintReports* w = Open(fx, "mnuFileExport");
    QVERIFY(w);
    SummaryOnly(w);
    Report(w, 2)->setChecked(true);
    // A RecordingProgress replaces the core's status window, so captions, percents and the cancel
    // can be scripted; cancelAt sends Cancel on the given event under the "Exporting" caption.
    auto window = std::make_shared<RecordingProgress>();
    window->cancelAt(QStringLiteral("Exporting"), cancelAt);
    Core().setStatus(window);
    fx.env.prompts().answerPath(path).answer(Answer::Yes).answer(Answer::Ok);
    Button(w, "cmdExport")->click();
    QVERIFY(!fx.env.prompts().pending());
    // Shown exactly once, with the app title and caption, and hidden by the end.
    QCOMPARE(window->shown, QStringList{Core().AppTitle + QStringLiteral(" | Exporting ")});
    QCOMPARE(window->percents, percents);
    QVERIFY(!window->visible);
    QCOMPARE(fx.env.prompts().texts().last(),
             QStringLiteral("The export was cancelled. The file was left as it was."));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep\r\n"));
    QCOMPARE(QDir(fx.env.folder()).entryList(QDir::Files), files);
    QVERIFY(!Core().ExportMode);
    QVERIFY(Button(w, "cmdExport")->isEnabled());
}

void TstReportWindow::printCancelAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("closing");
    // Yes to the cancel question ends with the cancelled message; No lets the run finish and
    // report it was sent.
    QTest::newRow("Yes stops") << int(Answer::Yes) << "Printing was cancelled.";
    QTest::newRow("No goes on") << int(Answer::No) << "Report(s) sent to printer.";
}

// Cancel while the employees' reports print: the user is asked, and Yes ends the run.
void TstReportWindow::printCancelAsks() {
    QFETCH(int, answer);
    QFETCH(QString, closing);
    EditorFixture fx(Data({QStringLiteral("ON"), QStringLiteral("ON"), QStringLiteral("ON")}));
    PrintReports* w = Open(fx, "mnuReportsDataEntryForm");
    QVERIFY(w);
    // opt1 is the all-employees option (ReportEmpAll "True" in choicesKeptBetweenUses), so all
    // three employees' forms are in the run.
    Opt(w, 1)->setChecked(true);
    Year(w, 0)->setChecked(true);
    int pages = -1;
    KeepPages(&pages);
    auto window = std::make_shared<RecordingProgress>();
    window->cancelAt(QStringLiteral("Printing"), 2); // once the first employee's form is drawn
    Core().setStatus(window);
    // Replies in order: Yes to the vehicle-count question, the row's answer to the cancel
    // question, then Ok to the closing message.
    fx.env.prompts().answer(Answer::Yes).answer(answer).answer(Answer::Ok);
    Button(w, "cmdPrint")->click();
    QVERIFY(!fx.env.prompts().pending());
    QCOMPARE(fx.env.prompts().texts(),
             (QStringList{QStringLiteral(" 3 vehicles match the criteria you have selected. "
                                         "Continue?"),
                          QStringLiteral("Click Yes to cancel printing"), closing}));
    // Yes stops after the first employee's form, so the recording holds one page; No lets all
    // three print.
    QCOMPARE(pages, answer == Answer::Yes ? 1 : 3);
    QCOMPARE(window->shown, QStringList{Core().AppTitle + QStringLiteral(" | Printing ")});
    QVERIFY(!window->visible);
    QVERIFY(Button(w, "cmdPrint")->isEnabled());
}

void TstReportWindow::singleBlankForm() {
    // Three employees with a vehicle each; "Print a single blank form" makes one page.
    EditorFixture fx(Data({QStringLiteral("ON"), QStringLiteral("ON"), QStringLiteral("ON")}));
    PrintReports* w = Open(fx, "mnuReportsDataEntryForm");
    QVERIFY(w);
    Opt(w, 1)->setChecked(true);
    Year(w, 0)->setChecked(true);
    // With all three employees selected, the count question is still asked, but only one page is
    // printed.
    Child<QCheckBox>(w, QStringLiteral("chkBlankForm"))->setChecked(true);
    int pages = -1;
    KeepPages(&pages);
    fx.env.prompts().answer(Answer::Yes).answer(Answer::Ok);
    Button(w, "cmdPrint")->click();
    QCOMPARE(
        fx.env.prompts().texts(),
        QStringList({QStringLiteral(" 3 vehicles match the criteria you have selected. Continue?"),
                     QStringLiteral("Report(s) sent to printer.")}));
    QCOMPARE(pages, 1);
    for (const char* b : {"cmdPrint", "cmdPreview"})
        QVERIFY(Button(w, b)->isEnabled());
}

void TstReportWindow::choicesKeptBetweenUses() {
    EditorFixture fx(Data({QStringLiteral("QC"), QStringLiteral("ON")}));
    PrintReports* w = Open(fx, "mnuReportsEmployeeDetail");
    QVERIFY(w);
    // Clicks rather than setChecked so each option's handlers run. Going by the keys stored below,
    // opt1 is all employees, opt12 Quebec only, opt5 sort by department, and opt7 and opt9 a
    // chosen province and an entered department.
    Opt(w, 1)->click();
    Opt(w, 12)->click();
    Opt(w, 5)->click();
    Opt(w, 7)->click();
    auto* prov = Child<QComboBox>(w, QStringLiteral("comProv"));
    // comProv is expected to be enabled once opt7 picks a single province.
    QVERIFY(prov->isEnabled());
    prov->setFocus();
    QTest::keyClicks(prov, QStringLiteral("nb"));
    QCOMPARE(prov->currentText(), QStringLiteral("NB")); // typed letters become capitals
    Opt(w, 9)->click();
    auto* dept = Child<QLineEdit>(w, QStringLiteral("txt0"));
    dept->setFocus();
    QTest::keyClicks(dept, QStringLiteral("fleet-ops"));
    QCOMPARE(dept->text(), QStringLiteral("FLEET-")); // six characters at most
    Child<QCheckBox>(w, QStringLiteral("chkCombined"))->setChecked(true);
    // Ticking the planning year with setChecked also clears the current year, as the next line
    // checks.
    Year(w, 1)->setChecked(true);
    QVERIFY(!Year(w, 0)->isChecked());
    QTest::keyClick(Button(w, "cmdClose"), Qt::Key_Escape); // Esc closes when no run is going
    // The window closes on a later event, and its choices are saved by then.
    QVERIFY(QTest::qWaitFor([] { return !PrintReports::Instance(); }));

    // The keys and text forms the window saves on close: True/False for radio groups, 1/0 for
    // check boxes, and the typed text for province and department.
    const std::pair<const char*, const char*> expected[] = {{"ReportEmpAll", "True"},
                                                            {"ReportQueBoth", "False"},
                                                            {"ReportQueFedOnly", "False"},
                                                            {"ReportQueQueOnly", "True"},
                                                            {"Combined", "1"},
                                                            {"ReportYearCurr", "0"},
                                                            {"ReportYearPlan", "1"},
                                                            {"ReportSortName", "False"},
                                                            {"ReportSortDept", "True"},
                                                            {"ReportSortCost", "False"},
                                                            {"ReportProvAll", "False"},
                                                            {"ReportProvSelected", "NB"},
                                                            {"ReportDeptAll", "False"},
                                                            {"ReportDeptEntered", "FLEET-"}};
    for (const auto& [key, value] : expected)
        QCOMPARE(Stored(key), QLatin1String(value));
    QVERIFY(Stored("Report0").isEmpty()); // the summaries' boxes belong to the other kind

    // Reopening in the same fixture must restore every choice from those settings.
    w = Open(fx, "mnuReportsEmployeeDetail");
    QVERIFY(w);
    for (int i : {1, 12, 5, 7, 9})
        QVERIFY(Opt(w, i)->isChecked());
    QCOMPARE(Child<QComboBox>(w, QStringLiteral("comProv"))->currentText(), QStringLiteral("NB"));
    QCOMPARE(Child<QLineEdit>(w, QStringLiteral("txt0"))->text(), QStringLiteral("FLEET-"));
    QVERIFY(Child<QCheckBox>(w, QStringLiteral("chkCombined"))->isChecked());
    QVERIFY(Year(w, 1)->isChecked() && !Year(w, 0)->isChecked());
}

void TstReportWindow::printerSetupKeptForTheSession() {
    EditorFixture fx(Data({QStringLiteral("ON")}));
    PrintReports* w = Open(fx, "mnuReportsCompanySummaries");
    QVERIFY(w);
    SummaryOnly(w);
    // A4 paper from an earlier set-up of the session.
    QPrinter earlier(QPrinter::HighResolution);
    earlier.setOutputFormat(QPrinter::PdfFormat);
    earlier.setOutputFileName(fx.env.path(QStringLiteral("earlier.pdf")));
    earlier.setPageSize(QPageSize(QPageSize::A4));
    KeepPrinterChoice(earlier);

    // The set-up: printing to a PDF file, two copies.
    const QString pdf = fx.env.path(QStringLiteral("chosen.pdf"));
    QString title;
    // singleShot(0) fires inside the modal dialog's event loop once it is open. It fills the
    // dialog's printer, file name and copies fields found by object name and accepts; if any field
    // is not found, the dialog is accepted unchanged.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        title = dialog->windowTitle();
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        if (printers && file && copies) {
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            file->setText(pdf);
            copies->setValue(2);
        }
        dialog->accept();
    });
    Button(w, "cmdPrinterSetup")->click();
    QCOMPARE(title, QStringLiteral("Print"));
    // The printer field shows the chosen file with native separators.
    QCOMPARE(Child<QLineEdit>(w, QStringLiteral("txtCurrentPrinter"))->text(),
             QStringLiteral("PDF file (%1)").arg(QDir::toNativeSeparators(pdf)));

    // The printed run lands in that file, on A4, as a job of two copies.
    fx.env.prompts().answer(Answer::Ok); // "Report(s) sent to printer."
    Button(w, "cmdPrint")->click();
    QCOMPARE(fx.env.prompts().texts(), QStringList{"Report(s) sent to printer."});
    const QString info = PdfInfo(pdf);
    // The page size line must name A4, carried over from the earlier choice, since the dialog
    // changed only destination and copies.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))),
             qPrintable(info));
    QCOMPARE(PdfPages(pdf), 1);
    QVERIFY(!QFile::exists(fx.env.path(QStringLiteral("earlier.pdf"))));
    // A new target made from the kept choice still has two copies, so the choice outlives the run
    // that used it.
    std::unique_ptr<PrintTarget> job = PrintReports::MakePrinterTarget();
    QCOMPARE(static_cast<PrinterTarget*>(job.get())->printer()->copyCount(), 2);

    // The menu's set-up is the same one: it opens on the choice, and a Cancel keeps it.
    QString shownFile;
    int shownCopies = 0;
    // Reads what the menu's dialog shows and rejects it, so a Cancel there must leave the kept
    // settings as they were.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            shownFile = file->text();
        if (auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies")))
            shownCopies = copies->value();
        dialog->reject();
    });
    fx.main()->runCommand(QStringLiteral("mnuFilePrinterSetup"));
    QCOMPARE(shownFile, pdf);
    QCOMPARE(shownCopies, 2);
    // CurrentPrinterSettings holds path, copies and paper together, and all three must match the
    // accepted set-up.
    const std::optional<PrinterSettings> kept = CurrentPrinterSettings();
    QVERIFY(kept);
    QCOMPARE(kept->pdfPath, pdf);
    QCOMPARE(kept->copies, 2);
    QCOMPARE(kept->paper.id(), QPageSize::A4);
}

// QTEST_MAIN creates the application object the widgets need and runs the slots; the moc include
// supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TstReportWindow)
#include "tst_report_window.moc"
