/*
 * Drives the started program's main window through the test environment and checks menus, the
 * navigation tree, record movement, deletions, pickers, the open-windows list, a damaged database
 * and language switching. Each test builds a Running fixture, which writes the language setting so
 * no prompt appears, optionally fills a fresh database, starts a Program and swaps every record
 * window for a scripted FakeEditor. Message boxes never block: answers are queued on env.prompts()
 * before the action that shows them, and each shown request is recorded for later comparison. The
 * tree helpers walk the model rather than the view, so collapsed nodes are found and clicked too.
 */
#include "core_state.h"
#include "deletion.h"
#include "main_window.h"
#include "nav_panel.h"
#include "open_database.h"
#include "pickers.h"
#include "program_state.h"
#include "startup.h"
#include "test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A record window that answers its save question from a script.
class FakeEditor : public QWidget, public RecordEditor {
public:
    // Every instance reads the same int through answer_, so a test can change the reply of editors
    // that already exist by assigning to the shared variable.
    FakeEditor(const QString& name, int* answer) : answer_(answer) {
        setObjectName(name);
        setWindowTitle(name);
    }
    // Counts each save question and returns whatever the shared answer holds at that moment, e.g.
    // Answer::Cancel to make the main window refuse a move.
    int AskSave() override {
        ++asked;
        return *answer_;
    }
    // Succeeds only while a current company exists, so a load with no company reports failure to
    // the caller.
    bool LoadFields() override {
        ++loads;
        return State().hasCompany();
    }
    void NewRecord() override { ++news; }
    // The window counts as unsaved for any shared answer other than NothingToSave, which is what
    // makes the main window ask AskSave before moving.
    bool Dirty() const override { return *answer_ != NothingToSave; }
    QWidget* window() override { return this; }
    // Call counters that tests read to see which hooks the main window used, e.g. news == 1 after
    // Company Edit with no company.
    int asked = 0, loads = 0, news = 0;

private:
    int* answer_;
};

// A started program on a small database: three companies, employees in two.
struct Running {
    // Holds the program-wide records and database; TestEnv is built from it and so must be
    // declared after it.
    ProgramState state;
    TestEnv env{state};
    // Created only after the database and settings are prepared, because Start reads both.
    std::unique_ptr<Program> program;
    // Shared reply for every FakeEditor; NothingToSave keeps each editor clean until a test
    // assigns another answer.
    int editorAnswer = NothingToSave;
    // Latest editor made for each EditorKind, keyed by its int value; an entry exists only once
    // the main window has asked the factory for that kind.
    QHash<int, FakeEditor*> editors;

    explicit Running(bool withData = true, const QString& language = QStringLiteral("E")) {
        // Storing a language before Start keeps the start-up language prompt from showing, so no
        // answer has to be queued for it.
        Core().settings().write(QStringLiteral("Korimbo Ruva (2015)"), QStringLiteral("Settings"),
                                QStringLiteral("Language"), language);
        if (withData) {
            // The database is created inside the test folder, filled and closed again, so Start
            // opens it itself as it would an existing file.
            Core().ProgramFolder = env.folder();
            OpenDatabase();
            // Rows get numbers in insertion order: beta is company 1, Alpha 2, Gamma 3; Zed, adams
            // and the unnamed employee belong to beta and Bob to Alpha.
            state.Db.execute(QStringLiteral(
                "INSERT INTO Company (Name1) VALUES ('beta'), ('Alpha'), ('Gamma')"));
            state.Db.execute(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name) VALUES "
                                            "(1, 'Zed'), (1, 'adams'), (1, ''), (2, 'Bob')"));
            // Van belongs to Zed (employee 1), Car to adams (employee 2), Truck to Bob (employee
            // 4); Gamma has no employees or vehicles.
            state.Db.execute(QStringLiteral(
                "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description) VALUES "
                "(1, 1, 'Van'), (1, 2, 'Car'), (2, 4, 'Truck')"));
            state.closeDatabase();
        }
        program = std::make_unique<Program>();
        // Start returns -1 when the main window is up and running; any other value aborts the
        // whole test run.
        if (program->Start() != -1) qFatal("start-up failed");
        // Installed after Start, so only windows the main window opens later are FakeEditors; the
        // names array is indexed by the int of the kind and so covers three kinds.
        main()->setEditorFactory([this](EditorKind kind) -> RecordEditor* {
            static const char* names[] = {"Company", "Employee", "Vehicle"};
            auto* e = new FakeEditor(QString::fromLatin1(names[int(kind)]), &editorAnswer);
            editors[int(kind)] = e;
            return e;
        });
    }
    MainScrn* main() const { return program->mainWindow(); }
    frmLeftPanel* panel() const { return main()->leftPanel(); }
    // Gives "-" when there is no current company, so a test can tell no record apart from a record
    // whose name is empty.
    QString company() {
        return state.hasCompany() ? state.rsCompany->value(QStringLiteral("Name1")).toString()
                                  : QStringLiteral("-");
    }
    QString employee() {
        return state.hasEmployee() ? state.rsEmployee->value(QStringLiteral("Name")).toString()
                                   : QStringLiteral("-");
    }
    // Every node of the tree, opened or not, in order.
    QList<QModelIndex> nodes(const QModelIndex& parent = {}) {
        QList<QModelIndex> out;
        const QAbstractItemModel* m = panel()->tree()->model();
        for (int row = 0; row < m->rowCount(parent); ++row) {
            const QModelIndex n = m->index(row, 0, parent);
            out << n << nodes(n);
        }
        return out;
    }
    // Their captions, indented by their depth.
    QStringList tree() {
        QStringList out;
        for (const QModelIndex& n : nodes()) {
            QString indent;
            for (QModelIndex p = n.parent(); p.isValid(); p = p.parent())
                indent += QLatin1Char(' ');
            out << indent + n.data().toString();
        }
        return out;
    }
    // Returns the first node whose caption matches, in nodes() order, or an invalid index when
    // none does.
    QModelIndex node(const QString& text) {
        for (const QModelIndex& n : nodes())
            if (n.data().toString() == text) return n;
        return {};
    }
    QString current() { return panel()->tree()->currentIndex().data().toString(); }
    // A missing caption fails the test and returns from this helper only; the calling test keeps
    // running.
    void click(const QString& text, Qt::MouseButton button = Qt::LeftButton) {
        const QModelIndex n = node(text);
        QVERIFY(n.isValid());
        NavTree* t = panel()->tree();
        // Scrolling first puts the node inside the viewport, so visualRect gives a point the click
        // can reach.
        t->scrollTo(n);
        QTest::mouseClick(t->viewport(), button, {}, t->visualRect(n).center());
    }
    // Runs a single-value query on the program's own connection, e.g. a count(*) after a deletion.
    int count(const QString& sql) { return state.Db.scalar(sql).toInt(); }
};

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
private slots:
    void menusInOrder();
    void treeShowsCompaniesAndEmployees();
    void emptyDatabaseShowsTheRootOnly();
    void clickingMovesTheCurrentRecords();
    void cancelledSaveQuestionKeepsTheRecord();
    void rightClickPopsUpTheMenu();
    void companyDeletedElsewhere();
    void companyPicker();
    void employeePickerNeedsALine();
    void deleteCompanyAsksOnceOrTwice_data();
    void deleteCompanyAsksOnceOrTwice();
    void deleteTheOnlyCompany();
    void deleteLastEmployeeAndVehicles();
    void failedCascadeDeletesNothing();
    void commandsNeedARecord();
    void openWindowsList();
    void openWindowsListBringsWindowForward();
    void unusableDatabaseOffersRepairOnly();
    void switchingLanguage();
    void enterMovesToTheNextField();
};

// Collects every top-level menu caption followed by its items, separators as "-", and compares the
// whole list as one '|'-joined string.
void TstMainWindow::menusInOrder() {
    Running r;
    QStringList captions;
    for (QAction* top : r.main()->menuBar()->actions()) {
        captions << top->text();
        for (QAction* a : top->menu()->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QCOMPARE(captions.join(QLatin1Char('|')),
             QStringLiteral(
                 "&File|&Printer Setup...|-|&Français|-|&Bring Forward Previous Year Data|"
                 "&Copy Current Year Data to Planning Year|Start the &Next Year...|"
                 "&Open Another Year...|&Import Data|&Export Data|&Database Repair|"
                 "Work from a Ser&ver...|-|"
                 "&Set per km rates for operating cost benefit|&Reset per km rates to default "
                 "rates|-|E&xit|"
                 "&Company|&New|&Edit|&Select|&Delete|&Employee|&New|&Edit|&Select|&Delete|"
                 "&Vehicles|&New|&Edit|&Delete|&Reports|&Company Summaries|&Employee Detailed "
                 "Computation|"
                 "&Data Entry Form|&Mileage Log|&Help|&Contents|&Search For Help On...|-|&About "));
    // Start lands on Alpha, first of the three companies when compared without case, and on its
    // only employee Bob.
    QCOMPARE(r.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - Alpha"));
    QCOMPARE(r.main()->employeeLabel()->text(), QStringLiteral("Bob"));
    // A count of one takes the singular wording.
    QCOMPARE(r.main()->employeeCountLabel()->text(), QStringLiteral(" 1 employee "));
    // A command of a later part of the program does nothing yet.
    r.main()->action(QStringLiteral("mnuFileImport"))->trigger();
    QVERIFY(r.env.prompts().shown.isEmpty());
}

void TstMainWindow::treeShowsCompaniesAndEmployees() {
    // Companies and employees sort without regard to case, and the empty employee name is shown as
    // "(Unnamed employee)", ahead of "adams" and "Zed".
    Running r;
    QCOMPARE(r.tree(), QStringList({"Companies", " Alpha", "  Bob", " beta", "  (Unnamed employee)",
                                    "  adams", "  Zed", " Gamma"}));
    QCOMPARE(r.current(), QStringLiteral("Bob"));
    QVERIFY(r.panel()->tree()->isExpanded(r.node(QStringLiteral("Companies"))));
}

void TstMainWindow::emptyDatabaseShowsTheRootOnly() {
    // With no database rows the tree has only its root, the title has no company suffix and the
    // count label uses the no-employees wording.
    Running r(false);
    QCOMPARE(r.tree(), QStringList({"Companies"}));
    QCOMPARE(r.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015)"));
    QCOMPARE(r.main()->employeeCountLabel()->text(), QStringLiteral(" (No employees) "));
    // A click on the root moves no record, shows no message and opens no window.
    r.click(QStringLiteral("Companies"));
    QVERIFY(r.env.prompts().shown.isEmpty());
    QVERIFY(r.editors.isEmpty());
}

void TstMainWindow::clickingMovesTheCurrentRecords() {
    Running r;
    // Zed is employee 1 of beta, so the click also moves the company, the three-employee count and
    // the vehicle record (Van).
    r.click(QStringLiteral("Zed"));
    QCOMPARE(r.company(), QStringLiteral("beta"));
    QCOMPARE(r.employee(), QStringLiteral("Zed"));
    QCOMPARE(r.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - beta"));
    QCOMPARE(r.main()->employeeCountLabel()->text(), QStringLiteral(" 3 employees "));
    QCOMPARE(r.state.rsVehicle->value(QStringLiteral("Description")).toString(),
             QStringLiteral("Van"));
    // The click opened the employee window.
    QVERIFY(r.editors.contains(int(EditorKind::Employee)));
    QCOMPARE(r.main()->editor(EditorKind::Employee), r.editors[int(EditorKind::Employee)]);
    // A company node opens the company window and keeps the first employee.
    r.click(QStringLiteral("Gamma"));
    QCOMPARE(r.company(), QStringLiteral("Gamma"));
    QCOMPARE(r.employee(), QStringLiteral("-"));
    QVERIFY(r.editors.contains(int(EditorKind::Company)));
    // With no employee, the employee window is put away.
    QVERIFY(!r.editors[int(EditorKind::Employee)]->isVisible());
}

void TstMainWindow::cancelledSaveQuestionKeepsTheRecord() {
    Running r;
    // Bob's click opens the employee window while it is still clean.
    r.click(QStringLiteral("Bob"));
    // From here every editor reports unsaved changes and answers Cancel to the save question, so
    // the next move must be refused.
    r.editorAnswer = Answer::Cancel;
    r.click(QStringLiteral("Zed"));
    QCOMPARE(r.company(), QStringLiteral("Alpha"));
    QCOMPARE(r.employee(), QStringLiteral("Bob"));
    // The tree's selection is put back on Bob rather than left on the refused node.
    QCOMPARE(r.current(), QStringLiteral("Bob"));
}

void TstMainWindow::rightClickPopsUpTheMenu() {
    Running r;
    QMenu* employeeMenu = r.main()->menu(QStringLiteral("mnuEmployee"));
    bool shown = false;
    // The popup runs its own event loop during the click; this zero-delay timer fires inside that
    // loop, records that the menu is showing and closes it so the click returns.
    QTimer::singleShot(0, [&] {
        shown = employeeMenu->isVisible();
        employeeMenu->close();
    });
    r.click(QStringLiteral("adams"), Qt::RightButton);
    QTRY_VERIFY(shown);
    // The right click still moves the current employee, though no record window opens.
    QCOMPARE(r.employee(), QStringLiteral("adams"));
    QVERIFY(r.editors.isEmpty()); // no window opened
}

void TstMainWindow::companyDeletedElsewhere() {
    Running r;
    // A second connection deletes Gamma behind the program's back; requerying the company records
    // drops it while the tree still shows its node.
    Database other;
    other.open(r.state.DbPath);
    other.execute(QStringLiteral("DELETE FROM Company WHERE Name1 = 'Gamma'"));
    r.state.rsCompany->Requery();
    // Queued for the error box the failed click is expected to show.
    r.env.prompts().answer(Answer::Ok);
    r.click(QStringLiteral("Gamma"));
    QCOMPARE(r.env.prompts().last().text,
             QStringLiteral("Cannot locate selected company. Exit Korimbo Ruva and try again."));
    QCOMPARE(r.env.prompts().last().title, QStringLiteral("Error"));
    QCOMPARE(r.company(), QStringLiteral("Alpha"));
}

void TstMainWindow::companyPicker() {
    Running r;
    // Built directly, without the main window's menu.
    RecordPicker picker(RecordPicker::Kind::Company);
    picker.Load();
    QStringList lines;
    const QAbstractItemModel* list = picker.list()->model();
    for (int i = 0; i < list->rowCount(); ++i)
        lines << list->index(i, 0).data().toString();
    QCOMPARE(lines, QStringList({"Alpha", "beta", "Gamma"}));
    QCOMPARE(r.company(), QStringLiteral("Alpha")); // loading does not move it
    // Row 1 is beta in the sorted list; cmdSelect makes it current and accepts the dialog.
    picker.list()->setCurrentIndex(picker.list()->model()->index(1, 0));
    QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("cmdSelect")), Qt::LeftButton);
    QCOMPARE(r.company(), QStringLiteral("beta"));
    // beta's first employee is the unnamed one, so the name is empty rather than "-".
    QCOMPARE(r.employee(), QString());
    QCOMPARE(r.current(), QStringLiteral("(Unnamed employee)"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

void TstMainWindow::employeePickerNeedsALine() {
    Running r;
    r.click(QStringLiteral("Zed"));
    RecordPicker picker(RecordPicker::Kind::Employee);
    picker.Load();
    picker.show();
    // Return with no line chosen leaves the dialog open.
    QTest::keyClick(&picker, Qt::Key_Return);
    QVERIFY(picker.isVisible());
    // The unnamed employee sorts first.
    picker.list()->setCurrentIndex(picker.list()->model()->index(0, 0));
    QTest::keyClick(&picker, Qt::Key_Return);
    QVERIFY(!picker.isVisible());
    QCOMPARE(r.employee(), QString());
    QCOMPARE(r.main()->employeeLabel()->text(), QString());
}

// Each row gives a company and the questions its deletion asks in order: one employee asks once,
// three employees add a count question, none uses shorter wording.
void TstMainWindow::deleteCompanyAsksOnceOrTwice_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("one employee")
        << "Alpha"
        << QStringList{
               QStringLiteral("OK to delete the company Alpha and all its employee records?")};
    QTest::newRow("three employees")
        << "beta"
        << QStringList{
               QStringLiteral("OK to delete the company beta and all its employee records?"),
               QStringLiteral(" 3 employee records will be permanently deleted. Are you sure?")};
    QTest::newRow("no employees") << "Gamma"
                                  << QStringList{QStringLiteral("OK to delete company Gamma?")};
}

void TstMainWindow::deleteCompanyAsksOnceOrTwice() {
    QFETCH(QString, company);
    QFETCH(QStringList, questions);
    Running r;
    r.click(company);
    // One Yes per expected question; the texts shown must then equal the list exactly.
    for (int i = 0; i < questions.size(); ++i)
        r.env.prompts().answer(Answer::Yes);
    r.main()->action(QStringLiteral("mnuCompanyDelete"))->trigger();
    QCOMPARE(r.env.prompts().texts(), questions);
    // Every deletion question has button 1 as its default.
    for (const auto& s : r.env.prompts().shown)
        QCOMPARE(s.request.defaultButton, 1);
    // The one-space prefix matches the company's own tree line, not an employee line.
    QVERIFY(!r.tree().contains(QLatin1Char(' ') + company));
    QCOMPARE(r.count(QStringLiteral("SELECT count(*) FROM Company")), 2);
    // Maps the name to the number it was inserted with: beta 1, Alpha 2, Gamma 3.
    const int number = company == QLatin1String("Alpha")  ? 2
                       : company == QLatin1String("beta") ? 1
                                                          : 3;
    QCOMPARE(
        r.count(
            QStringLiteral("SELECT count(*) FROM Employee WHERE CompanyNumber = %1").arg(number)),
        0);
    QCOMPARE(
        r.count(
            QStringLiteral("SELECT count(*) FROM Vehicle WHERE CompanyNumber = %1").arg(number)),
        0);
    // Answering No on the last question keeps everything.
    Running k;
    k.click(company);
    for (int i = 0; i < questions.size() - 1; ++i)
        k.env.prompts().answer(Answer::Yes);
    k.env.prompts().answer(Answer::No);
    k.main()->action(QStringLiteral("mnuCompanyDelete"))->trigger();
    QCOMPARE(k.count(QStringLiteral("SELECT count(*) FROM Company")), 3);
    QCOMPARE(k.count(QStringLiteral("SELECT count(*) FROM Employee")), 4);
}

void TstMainWindow::deleteTheOnlyCompany() {
    // Starts on an empty database, then adds one company and opens the records by hand, as
    // start-up would with a single company.
    Running r(false);
    r.state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Solo')"));
    OpenCompanyRecordset();
    r.state.rsCompany->MoveFirst();
    OpenEmployeeRecordset();
    // CompanyEdit shows the company window for Solo; deleting the record must put it away.
    r.main()->CompanyEdit();
    QVERIFY(r.editors[int(EditorKind::Company)]->isVisible());
    // Solo has no employees, so a single Yes answers the only question.
    r.env.prompts().answer(Answer::Yes);
    r.main()->action(QStringLiteral("mnuCompanyDelete"))->trigger();
    QCOMPARE(r.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015)"));
    QCOMPARE(r.tree(), QStringList({"Companies"}));
    QVERIFY(!r.editors[int(EditorKind::Company)]->isVisible());
    // A second delete with nothing left shows a message instead of a question.
    r.env.prompts().answer(Answer::Ok);
    r.main()->action(QStringLiteral("mnuCompanyDelete"))->trigger();
    QCOMPARE(r.env.prompts().last().text, QStringLiteral("There are no companies on file."));
}

void TstMainWindow::deleteLastEmployeeAndVehicles() {
    Running r;
    // Zed is employee 1, owner of Van.
    r.click(QStringLiteral("Zed"));
    r.env.prompts().answer(Answer::Yes);
    r.main()->action(QStringLiteral("mnuEmployeeDelete"))->trigger();
    QCOMPARE(r.env.prompts().last().text,
             QStringLiteral("OK to delete the current employee and associated vehicles?"));
    // After the deletion adams becomes current and also the selected tree node.
    QCOMPARE(r.employee(), QStringLiteral("adams")); // the new last employee
    QCOMPARE(r.count(QStringLiteral("SELECT count(*) FROM Vehicle WHERE EmployeeNumber = 1")), 0);
    QCOMPARE(r.current(), QStringLiteral("adams"));

    r.env.prompts().answer(Answer::Yes);
    // adams (employee 2) owns Car, so this deletes it; the next delete finds no vehicle and shows
    // a message.
    r.main()->action(QStringLiteral("mnuVehiclesDelete"))->trigger();
    QCOMPARE(r.env.prompts().last().text, QStringLiteral("OK to delete the current vehicle?"));
    QCOMPARE(r.count(QStringLiteral("SELECT count(*) FROM Vehicle WHERE EmployeeNumber = 2")), 0);
    r.env.prompts().answer(Answer::Ok);
    r.main()->action(QStringLiteral("mnuVehiclesDelete"))->trigger();
    QCOMPARE(r.env.prompts().last().text,
             QStringLiteral("There are no vehicles on file for the current employee."));

    // Without questions when the vehicle window asks for the deletion itself.
    r.click(QStringLiteral("Bob"));
    // With this flag set the delete shows nothing; the prompt count before and after must match,
    // and Bob's Truck, the last vehicle, goes.
    r.state.DeleteWithoutAsking = true;
    const int shown = r.env.prompts().shown.size();
    r.main()->action(QStringLiteral("mnuVehiclesDelete"))->trigger();
    QCOMPARE(r.env.prompts().shown.size(), shown);
    QCOMPARE(r.count(QStringLiteral("SELECT count(*) FROM Vehicle")), 0);
}

void TstMainWindow::failedCascadeDeletesNothing() {
    Running r;
    r.click(QStringLiteral("Zed"));
    // Another workstation holds the employee table: the second statement fails.
    r.state.Db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Employee "
                                      "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // Two Yes answers for beta's two questions, then Ok for the error box.
    r.env.prompts().answer(Answer::Yes).answer(Answer::Yes).answer(Answer::Ok);
    r.main()->action(QStringLiteral("mnuCompanyDelete"))->trigger();
    // The error box is titled with the failing handler's name.
    QCOMPARE(r.env.prompts().last().title, QStringLiteral("MainScrn.mnuCompanyDelete_Click"));
    // Nothing from the cascade remains removed: vehicles, employees and companies keep their
    // starting counts of 3, 4 and 3.
    QCOMPARE(r.count(QStringLiteral("SELECT count(*) FROM Vehicle")), 3);
    QCOMPARE(r.count(QStringLiteral("SELECT count(*) FROM Employee")), 4);
    QCOMPARE(r.count(QStringLiteral("SELECT count(*) FROM Company")), 3);
}

void TstMainWindow::commandsNeedARecord() {
    Running r(false);
    // One Ok for each of the three messages the following commands show, in order.
    r.env.prompts().answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    r.main()->action(QStringLiteral("mnuEmployeeNew"))->trigger();
    r.main()->action(QStringLiteral("mnuVehiclesEdit"))->trigger();
    r.main()->action(QStringLiteral("mnuEmployeeDelete"))->trigger();
    QCOMPARE(r.env.prompts().texts(),
             QStringList(
                 {QStringLiteral("You must create a company before you can work with employees."),
                  QStringLiteral("You must create an employee before you can work with vehicles."),
                  QStringLiteral("There are no employees on file.")}));
    // None of these commands opened a record window.
    QVERIFY(r.editors.isEmpty());
    // Company Edit with no company starts a new one.
    r.main()->action(QStringLiteral("mnuCompanyEdit"))->trigger();
    // With no company, Company Edit calls NewRecord on the company window instead of loading a
    // record.
    QCOMPARE(r.editors[int(EditorKind::Company)]->news, 1);
    // Help without a help file.
    r.env.prompts().answer(Answer::Ok);
    r.main()->action(QStringLiteral("mnuHelpContents"))->trigger();
    QCOMPARE(
        r.env.prompts().last().text,
        QStringLiteral(
            "Unable to display Help Contents. There is no Help associated with this project."));
    QCOMPARE(r.env.prompts().last().icon, Icon::Information);
}

void TstMainWindow::openWindowsList() {
    Running r;
    // Tall enough that all eight entries fit in the list.
    r.main()->resize(1000, 900);
    QList<QWidget*> windows;
    for (int i = 0; i < 8; ++i) {
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("Window %1").arg(i));
        // addChild returns the subwindow, which must be shown to count as open.
        r.main()->addChild(w)->show();
    }
    r.panel()->LoadOpenWindowsList();
    QCOMPARE(r.panel()->openWindows()->count(), 8);
    // The most recently added window is listed first.
    QCOMPARE(r.panel()->openWindows()->item(0)->text(), QStringLiteral("Window 7"));
    // Every entry shows without scrolling.
    const QListWidget* list = r.panel()->openWindows();
    QVERIFY(list->visualItemRect(list->item(7)).bottom() < list->viewport()->height());
    // Lowercase "window 3" still removes "Window 3", so removal ignores case.
    r.panel()->RemoveWindowFromList(QStringLiteral("window 3"));
    QCOMPARE(r.panel()->openWindows()->count(), 7);
    // A short panel keeps the list inside it.
    r.main()->resize(1000, 300);
    // Rebuilding at the smaller height must keep the list within the panel.
    r.panel()->LoadOpenWindowsList();
    QVERIFY(r.panel()->openWindows()->geometry().bottom() <= r.panel()->height());
}

// A click on an entry brings its window forward; the list is rebuilt on the
// way, so the click must not read the entry afterwards.
void TstMainWindow::openWindowsListBringsWindowForward() {
    Running r;
    r.main()->resize(1000, 900);
    QList<QMdiSubWindow*> subs;
    for (int i = 0; i < 3; ++i) {
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("Window %1").arg(i));
        subs << r.main()->addChild(w);
        subs.last()->show();
        // Activating each new window leaves the last one active before the clicks start.
        r.main()->mdiArea()->setActiveSubWindow(subs.last());
    }
    QListWidget* list = r.panel()->openWindows();
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i) {
            const QString title = QStringLiteral("Window %1").arg(i);
            // The entry is looked up again before every click, since each click rebuilds the list.
            const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(found.first()).center());
            // QTRY waits for the activation to take effect after the click.
            QTRY_COMPARE(r.main()->mdiArea()->activeSubWindow(), subs[i]);
            // No click may add duplicate entries.
            QCOMPARE(list->count(), 3);
        }
    // A window renamed keeps one entry, under its new name.
    subs[1]->widget()->setWindowTitle(QStringLiteral("Renamed"));
    // The rename alone updates the list: still three entries, the new title present and the old
    // one gone.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->findItems(QStringLiteral("Renamed"), Qt::MatchExactly).size(), 1);
    QVERIFY(list->findItems(QStringLiteral("Window 1"), Qt::MatchExactly).isEmpty());
    // A hidden window is dropped when the list is rebuilt.
    subs[1]->hide();
    r.panel()->LoadOpenWindowsList();
    QVERIFY(list->findItems(QStringLiteral("Renamed"), Qt::MatchExactly).isEmpty());
}

// A damaged file at start-up: the window says so and offers only what can
// work, so that nothing takes input it would throw away.
void TstMainWindow::unusableDatabaseOffersRepairOnly() {
    // Set up by hand instead of through Running, because Start must meet the damaged file.
    ProgramState state;
    TestEnv env{state};
    Core().settings().write(QStringLiteral("Korimbo Ruva (2015)"), QStringLiteral("Settings"),
                            QStringLiteral("Language"), QStringLiteral("E"));
    OpenDatabase();
    state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Alpha')"));
    state.closeDatabase();
    // One page of the file overwritten.
    QFile file(env.path(QStringLiteral("Krb2015.mdb")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The file must hold at least three 4096-byte blocks so the overwrite lands inside it.
    QVERIFY(file.size() >= 3 * 4096);
    file.seek(2 * 4096);
    file.write(QByteArray(4096, '\xff'));
    file.close();
    // Queued for the single notice that start-up shows about the damaged file.
    env.prompts().answer(Answer::Ok);
    Program program;
    // Start still reports a running program despite the damaged file.
    QCOMPARE(program.Start(), -1);
    // The pages are read as the window comes up; the file is let go once they are.
    QTRY_VERIFY(!state.Db.isOpen());
    QCOMPARE(env.prompts().shown.size(), 1);
    QVERIFY2(env.prompts().last().text.contains(QStringLiteral("Database Repair")),
             qPrintable(env.prompts().last().text));
    MainScrn* main = program.mainWindow();
    // Commands that need usable data must be disabled.
    for (const char* name :
         {"mnuCompanyNew", "mnuCompanyEdit", "mnuEmployeeNew", "mnuVehiclesEdit",
          "mnuReportsCompanySummaries", "mnuFileImport", "mnuFileExport", "mnuFileRollFwd"})
        QVERIFY2(!main->action(QLatin1String(name))->isEnabled(), name);
    // Only repair, exit and about stay enabled of those checked here.
    for (const char* name : {"mnuFileDatabaseRepair", "mnuFileExit", "mnuHelpAbout"})
        QVERIFY2(main->action(QLatin1String(name))->isEnabled(), name);
    QVERIFY(!main->leftPanel()->isEnabled());
    auto* notice = main->findChild<QLabel*>(QStringLiteral("lblNoDatabase"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("Database Repair")));
}

void TstMainWindow::switchingLanguage() {
    Running r;
    // Starting in English, the language command switches to French at once.
    r.main()->action(QStringLiteral("mnuFileLanguage"))->trigger();
    QVERIFY(InFrench());
    // The toolkit's own words (standard buttons, field menus) follow.
    {
        QMessageBox box;
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::Cancel);
        // The toolkit's translation file may not be installed, so its button texts are checked
        // only when it exists.
        if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                              QStringLiteral("/qtbase_fr.qm"))) {
            QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Oui"));
            QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'),
                     QStringLiteral("Annuler"));
        }
    }
    // In French the same command offers English.
    QCOMPARE(r.main()->action(QStringLiteral("mnuFileLanguage"))->text(),
             QStringLiteral("&English"));
    QCOMPARE(r.main()->menu(QStringLiteral("mnuCompany"))->title(), QStringLiteral("&Compagnies"));
    QVERIFY(r.tree().contains(QStringLiteral("  (Nouvel(le) employé(e))")));
    QCOMPARE(Core().settings().read(Core().AppTitle, QStringLiteral("Settings"),
                                    QStringLiteral("Language")),
             QStringLiteral("F"));
    // Back to English ends the program through the normal shut-down.
    r.env.prompts().answer(Answer::Ok);
    r.main()->action(QStringLiteral("mnuFileLanguage"))->trigger();
    QCOMPARE(r.env.prompts().last().text,
             QStringLiteral("Korimbo Ruva will now exit to switch the language to English."));
    QVERIFY(!r.main()->isVisible());
    // The shut-down stored current company 2, Alpha, still current from start-up.
    QCOMPARE(Core().settings().read(Core().AppTitle, QStringLiteral("CurrentCompany"),
                                    QStringLiteral("Number")),
             QStringLiteral("2"));
    QCOMPARE(Core().settings().read(Core().AppTitle, QStringLiteral("Settings"),
                                    QStringLiteral("Language")),
             QStringLiteral("E"));
}

// Running is created so the program's start-up state is present before the form is built.
void TstMainWindow::enterMovesToTheNextField() {
    Running r;
    QWidget form;
    auto* a = new QLineEdit(&form);
    auto* b = new QLineEdit(&form);
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    bool pressed = false;
    QObject::connect(ok, &QPushButton::clicked, [&] { pressed = true; });
    a->move(0, 0), b->move(0, 30), ok->move(0, 60);
    // EnterAsTab makes Return move focus like Tab: a to b, b to the button, and on the button
    // Return presses it.
    EnterAsTab(&form);
    form.show();
    // Keys reach a window only once it is active, so the test waits for that first.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), b);
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Return);
    QVERIFY(pressed);
}

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
