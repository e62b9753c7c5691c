/*
 * Drives the database repair window through the main window's menu command and checks what the
 * user sees and what the database looks like afterwards. Each test builds an EditorFixture holding
 * two companies, opens the window with OpenWindow, acts on its buttons or keys, and reads the
 * fixture's scripted prompts for the messages shown. The cases cover the window's texts and
 * position in both languages, closing without a run, a full run, a run refused because another
 * holder has the database, and a company window with unsaved changes that blocks the command.
 * WatchingPrompts records the state of both windows and of the connection each time a message
 * comes up, which is the only way to see them while the run is under way.
 */
#include "repair_window.h"

#include "company_editor.h"
#include "core_state.h"
#include "database.h"
#include "db_fixture.h"
#include "editor_fixture.h"
#include "settings_store.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>

namespace {

// Alpha's Dealership and the employee's PayPeriods are explicit NULLs for the run to find;
// runThroughTheWindow expects a count of 2, no NULL Dealership afterwards and PayPeriods 0.
const QStringList kTwoCompanies = {
    QStringLiteral("INSERT INTO Company (Name1, Prov, Language, Dealership) VALUES ('Alpha', 'ON', "
                   "'E', NULL)"),
    QStringLiteral("INSERT INTO Company (Name1, Prov, Language) VALUES ('Beta', 'QC', 'E')"),
    QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov, PayPeriods) VALUES (2, 'Roy, "
                   "Paul', 'QC', NULL)")};

// The prompts of the test, noting what the windows show when each message comes.
class WatchingPrompts : public Prompts {
public:
    // Takes the fixture's scripted prompts and forwards every call to them, so queued answers and
    // the recorded shown list behave as if this wrapper were absent.
    explicit WatchingPrompts(std::shared_ptr<ScriptedPrompts> inner) : inner_(std::move(inner)) {}

    // The snapshot is taken before forwarding, so it reflects the windows while the message is up
    // rather than after the user answers it.
    int message(const MessageRequest& request) override {
        Seen s;
        if (Repair* w = Repair::Instance()) {
            const auto* done = w->findChild<QLabel*>(QStringLiteral("lblDoneItems"));
            // A hidden label is recorded as "(hidden)" instead of its text, which keeps a hidden
            // list distinct from an empty one.
            s.doneItems = done->isVisible() ? done->text() : QStringLiteral("(hidden)");
            s.repairEnabled = w->isEnabled();
        }
        s.mainEnabled = MainWindow()->isEnabled();
        s.dbOpen = State().Db.isOpen();
        seen << s;
        return inner_->message(request);
    }
    QString input(const QString& p, const QString& t, const QString& d) override {
        return inner_->input(p, t, d);
    }
    QString openFile(const FileRequest& r) override { return inner_->openFile(r); }
    QString saveFile(const FileRequest& r) override { return inner_->saveFile(r); }
    QString chooseFolder(const QString& t, const QString& f) override {
        return inner_->chooseFolder(t, f);
    }
    void errorSound() override { inner_->errorSound(); }
    [[noreturn]] void endProgram(int code) override {
        inner_->endProgram(code);
        std::abort(); // the inner prompts never come back
    }

    // When no repair window exists at the time of the message, doneItems stays empty and
    // repairEnabled keeps its default of true.
    struct Seen {
        QString doneItems;
        bool repairEnabled = true;
        bool mainEnabled = true;
        bool dbOpen = true;
    };
    QList<Seen> seen;

private:
    std::shared_ptr<ScriptedPrompts> inner_;
};

// The repair commands must be registered with the main window before the command name can be run.
// Returns null when no window opened; a window that is never exposed only raises a warning, so
// callers still check the pointer themselves.
Repair* OpenWindow(EditorFixture& fx) {
    RegisterRepairCommands(fx.main());
    fx.main()->runCommand(QStringLiteral("mnuFileDatabaseRepair"));
    Repair* w = Repair::Instance();
    if (w && !QTest::qWaitForWindowExposed(w)) qWarning("the window was not shown");
    return w;
}

QPushButton* Button(Repair* w, const char* name) {
    return w->findChild<QPushButton*>(QLatin1String(name));
}

// QVERIFY inside a void helper returns only from the helper, so a missing company is logged as a
// failure while the calling test carries on.
void MoveToCompany(int number) {
    State().rsCompany->FindFirst(QStringLiteral("CompanyNumber = ?"), {number});
    QVERIFY(!State().rsCompany->NoMatch());
}

QString RememberedCompany() {
    return GetSetting(QStringLiteral("CurrentCompany"), QStringLiteral("Number"));
}

} // namespace

class TstRepairWindow : public QObject {
    Q_OBJECT
private slots:
    // Deletes any window a test left open so the next test starts with Repair::Instance() null;
    // deleting null does nothing.
    void cleanup() { delete Repair::Instance(); }

    void windowTextsAndPlace_data();
    void windowTextsAndPlace();
    void closedWithoutRunReopens();
    void runThroughTheWindow();
    void refusedRunReopensShared();
    void recordWindowThatStaysOpen();
};

void TstRepairWindow::windowTextsAndPlace_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("captionStart");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("close");
    QTest::newRow("English") << QStringLiteral("E") << QStringLiteral("Database Repair - ")
                             << QStringLiteral(
                                    "Database Repair attempts to correct problems in a database.")
                             << QStringLiteral("S&tart") << QStringLiteral("&Close");
    QTest::newRow("French") << QStringLiteral("F") << QStringLiteral("Réparer ")
                            << QStringLiteral(
                                   "Cette fonction corrige des problèmes dans une base de données.")
                            << QStringLiteral("&Commencer") << QStringLiteral("&Fermer");
}

void TstRepairWindow::windowTextsAndPlace() {
    QFETCH(QString, language);
    EditorFixture fx(kTwoCompanies, language);
    Repair* w = OpenWindow(fx);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("Repair"));
    // The title is the caption start followed by the database path, so the caption start is found
    // by dropping as many trailing characters as the path has.
    QTEST(w->windowTitle().left(w->windowTitle().size() - State().DbPath.size()), "captionStart");
    QVERIFY(w->windowTitle().endsWith(QDir::toNativeSeparators(State().DbPath)));
    QTEST(w->findChild<QLabel*>(QStringLiteral("lblIntegrity"))->text(), "label");
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("lblIntegrity"))->font().bold());
    QVERIFY(!w->findChild<QLabel*>(QStringLiteral("lblDoneItems"))->isVisible());
    QTEST(Button(w, "cmdStart")->text(), "start");
    QVERIFY(Button(w, "cmdStart")->isDefault());
    QTEST(Button(w, "cmdClose")->text(), "close");
    QVERIFY(!w->isModal());
    QVERIFY(fx.main()->isEnabled());

    // 100 twips right of the main window's left edge, 2000 twips below the top of the screen.
    const int top = fx.main()->screen()->geometry().top() + 2000 / MainScrn::TwipsPerPixelY();
    QCOMPARE(w->pos(),
             QPoint(fx.main()->frameGeometry().left() + 100 / MainScrn::TwipsPerPixelX(), top));

    // One window at a time; Escape closes it.
    fx.main()->runCommand(QStringLiteral("mnuFileDatabaseRepair"));
    // Running the command again brings back the same instance instead of making a second one.
    QCOMPARE(Repair::Instance(), w);
    QTest::keyClick(w, Qt::Key_Escape);
    // QTRY_VERIFY polls the event loop, so the instance is allowed to go away after the key event
    // has returned.
    QTRY_VERIFY(!Repair::Instance());
    QVERIFY(State().Db.isOpen());
    QVERIFY(fx.env.prompts().shown.isEmpty());
}

void TstRepairWindow::closedWithoutRunReopens() {
    EditorFixture fx(kTwoCompanies);
    MoveToCompany(2);
    Repair* w = OpenWindow(fx);
    QVERIFY(w);
    // Another workstation adds a company meanwhile: only a reopened file shows it.
    {
        // The second connection lives only inside this block, so it is closed again before the
        // window is closed.
        Database other;
        if (ServerEngineRun())
            other.openServer(ServerTarget::Parse(fx.env.serverAddress()), 2015);
        else
            other.open(State().DbPath);
        other.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Gamma')"));
    }
    // The program's open recordset still counts two companies; only reopening the database picks
    // up the third.
    QCOMPARE(State().rsCompany->RecordCount(), 2);

    QTest::mouseClick(Button(w, "cmdClose"), Qt::LeftButton);
    QTRY_VERIFY(!Repair::Instance());
    QVERIFY(State().Db.isOpen());
    // Closing the window reopened the database even though no run took place, so the third company
    // is now counted.
    QCOMPARE(State().rsCompany->RecordCount(), 3);
    // Back on the company the user was on.
    QCOMPARE(State().currentCompanyNumber(), 2);
    QCOMPARE(RememberedCompany(), QStringLiteral("2"));
    QCOMPARE(fx.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - Beta"));
    QVERIFY(State().hasEmployee());
    QVERIFY(fx.main()->isEnabled());
    QVERIFY(fx.env.prompts().shown.isEmpty());
}

void TstRepairWindow::runThroughTheWindow() {
    EditorFixture fx(kTwoCompanies);
    // The remembered company is set to 1 while company 2 is current, so finding 2 remembered
    // afterwards shows that the run stored the current company itself.
    SaveSetting(QStringLiteral("CurrentCompany"), QStringLiteral("Number"), QStringLiteral("1"));
    MoveToCompany(2);
    Repair* w = OpenWindow(fx);
    QVERIFY(w);
    // Installed only after the window is open, so the only snapshots taken are those of messages
    // during the run.
    auto watching = std::make_shared<WatchingPrompts>(fx.env.promptsPtr());
    Core().setPrompts(watching);

    // The single queued Ok answers the completion message.
    fx.env.prompts().answer(Answer::Ok);
    // The click runs every step before returning, so the completion message has already been shown
    // when the next line checks it.
    QTest::mouseClick(Button(w, "cmdStart"), Qt::LeftButton);

    QCOMPARE(fx.env.prompts().shown.size(), 1);
    const MessageRequest& done = fx.env.prompts().last();
    QCOMPARE(done.text, QStringLiteral("Procedure complete.\nOccurences of null values:  2"));
    QCOMPARE(done.title, QStringLiteral("Database Repair"));
    QCOMPARE(done.icon, Icon::Information);
    QCOMPARE(done.buttons, Buttons::Ok);
    // While the steps ran: their names listed, both windows disabled, no connection of the
    // program's own.
    const WatchingPrompts::Seen& during = watching->seen.first();
    // Each step's name is added with a leading newline; only the low-level step's wording changes
    // with the server engine.
    QCOMPARE(during.doneItems,
             (ServerEngineRun() ? QStringLiteral("\nLow-level repair: the server checks its own "
                                                 "storage")
                                : QStringLiteral("\nLow-level repair")) +
                 QStringLiteral("\nCompacting database\nChecking database "
                                "structures\nFixing null values"));
    QVERIFY(!during.repairEnabled);
    QVERIFY(!during.mainEnabled);
    // The program's own connection is closed for the whole run.
    QVERIFY(!during.dbOpen);

    QTRY_VERIFY(!Repair::Instance());
    QVERIFY(fx.main()->isEnabled());
    QVERIFY(State().Db.isOpen());
    // The run uses the database on its own, and the window reopens it in shared mode once the run
    // is over.
    QCOMPARE(State().Db.mode(), Database::Mode::Shared);
    // The company the user was on was remembered at the start and is current again.
    QCOMPARE(RememberedCompany(), QStringLiteral("2"));
    QCOMPARE(State().currentCompanyNumber(), 2);
    QCOMPARE(
        fx.value(QStringLiteral("SELECT count(*) FROM Company WHERE Dealership IS NULL")).toInt(),
        0);
    QCOMPARE(fx.value(QStringLiteral("SELECT PayPeriods FROM Employee")).toInt(), 0);
}

void TstRepairWindow::refusedRunReopensShared() {
    EditorFixture fx(kTwoCompanies);
    Repair* w = OpenWindow(fx);
    QVERIFY(w);
    // A second holder of the same database file, opened as "shared", so the window cannot get the
    // database on its own.
    Holder other(QStringLiteral("shared"), fx.env.path(QStringLiteral("Krb2015.mdb")),
                 fx.env.serverAddress());
    QVERIFY2(other.ready(), qPrintable(other.answer()));

    fx.env.prompts().answer(Answer::Ok);
    QTest::mouseClick(Button(w, "cmdStart"), Qt::LeftButton);
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    // The message title is the repair method's name; it is the only message shown, so no
    // completion message follows.
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Repair.OpenDbExclusive"));
    QVERIFY(fx.env.prompts().last().text.contains(
        QStringLiteral("No other users may access the database")));

    QTRY_VERIFY(!Repair::Instance());
    QVERIFY(State().Db.isOpen());
    QCOMPARE(State().Db.mode(), Database::Mode::Shared);
    // The company count and Alpha's NULL Dealership are unchanged, which shows that no repair step
    // ran.
    QCOMPARE(State().rsCompany->RecordCount(), 2);
    QVERIFY(fx.main()->isEnabled());
    QVERIFY(
        fx.value(QStringLiteral("SELECT Dealership FROM Company WHERE Name1 = 'Alpha'")).isNull());
}

void TstRepairWindow::recordWindowThatStaysOpen() {
    EditorFixture fx(kTwoCompanies);
    RegisterRepairCommands(fx.main());
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    QVERIFY(e);
    // Editing a text box leaves the company record changed but unsaved, so the repair command
    // first asks whether to save.
    e->txt(5)->setText(QStringLiteral("Changed"));
    // Cancel at the save question keeps the company window open.
    fx.env.prompts().answer(Answer::Cancel).answer(Answer::Ok);
    fx.main()->runCommand(QStringLiteral("mnuFileDatabaseRepair"));
    // Two prompts: the save question, answered Cancel, and then the request to close windows,
    // answered Ok.
    QCOMPARE(fx.env.prompts().shown.size(), 2);
    QCOMPARE(fx.env.prompts().shown[0].request.buttons, Buttons::YesNoCancel);
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Please close Korimbo Ruva windows before running Database Repair."));
    QCOMPARE(fx.env.prompts().last().buttons, Buttons::Ok);
    QVERIFY(!Repair::Instance());
    // The company window is still open and no repair window was created.
    QVERIFY(fx.main()->editor(EditorKind::Company));
    QVERIFY(State().Db.isOpen());
}

QTEST_MAIN(TstRepairWindow)
#include "tst_repair_window.moc"
