/*
 * Starts Program under the test environment and checks the start-up path: the language prompt and
 * what it stores, year-specific files and rates, refusal of a second running copy, and what
 * shut-down saves. setting reads under the running year's AppTitle and gives "<absent>" for a
 * missing key, while store always writes under the first year's title, which is how a later year
 * is shown to keep the first year's language. Start returns -1 when the program is left running
 * and 0 when start-up ends it; each test checks this along with the prompts recorded by the
 * environment.
 */
#include "core_state.h"
#include "km_rates.h"
#include "main_window.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "startup.h"
#include "test_env.h"

#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

namespace {
// Every language question must show exactly this prompt text.
const QString kLanguagePrompt = QStringLiteral("Language / Langue\n(E=English, F=Français):");

QString setting(const QString& section, const QString& key) {
    // "<absent>" lets a test tell a key never written apart from one written empty.
    return Core().settings().read(Core().AppTitle, section, key, QStringLiteral("<absent>"));
}
void store(const QString& section, const QString& key, const QString& value) {
    Core().settings().write(QStringLiteral("Korimbo Ruva (2015)"), section, key, value);
}
} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void languagePrompt_data();
    void languagePrompt();
    void laterYearRunsOnItsOwnFile();
    void secondCopyIsRefused();
    void shutDownSavesGeometryAndCompany();
    void geometryIsKeptOnScreen_data();
    void geometryIsKeptOnScreen();
    void emptyLanguagesTakeTheInterfaceLanguage();
};

// Each row gives the stored language (empty means none stored), the typed answers in order, the
// expected stored value, whether French is active and whether the program keeps running.
void TstStartup::languagePrompt_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("expectStored");
    QTest::addColumn<bool>("expectFrench");
    QTest::addColumn<bool>("expectRunning");
    QTest::newRow("first start, f")
        << QString() << QStringList{QStringLiteral("f")} << "F" << true << true;
    // "X" and " E" are refused and asked again, so a leading space is not trimmed; "e" is accepted
    // and stored as "E".
    QTest::newRow("other answers repeat")
        << QString() << QStringList{QStringLiteral("X"), QStringLiteral(" E"), QStringLiteral("e")}
        << "E" << false << true;
    // An empty answer ends start-up: nothing is stored and no database file is made.
    QTest::newRow("empty answer ends")
        << QString() << QStringList{QString()} << "<absent>" << false << false;
    // A stored lowercase "f" is accepted as it stands, with no prompt.
    QTest::newRow("stored lower case") << "f" << QStringList() << "f" << true << true;
    QTest::newRow("stored nonsense")
        << "Q" << QStringList{QStringLiteral("E")} << "E" << false << true;
}

void TstStartup::languagePrompt() {
    QFETCH(QString, stored);
    QFETCH(QStringList, answers);
    QFETCH(QString, expectStored);
    QFETCH(bool, expectFrench);
    QFETCH(bool, expectRunning);
    ProgramState state;
    TestEnv env(state);
    if (!stored.isEmpty()) store(QStringLiteral("Settings"), QStringLiteral("Language"), stored);
    // One queued answer per expected prompt, so the number of prompts shown must equal the number
    // of answers.
    for (const QString& a : answers)
        env.prompts().answerText(a);
    Program program;
    const int rc = program.Start();
    // -1 means the program is running, 0 that start-up ended it.
    QCOMPARE(rc, expectRunning ? -1 : 0);
    QCOMPARE(env.prompts().shown.size(), answers.size());
    for (const auto& shown : env.prompts().shown) {
        QCOMPARE(shown.kind, QStringLiteral("input"));
        QCOMPARE(shown.prompt, kLanguagePrompt);
        QCOMPARE(shown.title, QStringLiteral("Korimbo Ruva (2015)"));
    }
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("Language")), expectStored);
    QCOMPARE(InFrench(), expectFrench);
    QCOMPARE(QFile::exists(env.path(QStringLiteral("Krb2015.mdb"))), expectRunning);
    if (expectRunning) {
        QVERIFY(program.mainWindow()->isVisible());
        QCOMPARE(program.mainWindow()->windowTitle(), QStringLiteral("Korimbo Ruva (2015)"));
        // List size and rates are compared with the first year's tables.
        QCOMPARE(Core().ProvList.size(), 12);
        QCOMPARE(KmRateOf(KmRate::Current), 0.27f);
        QCOMPARE(KmRateOf(KmRate::PlanningSalesperson), 0.24f);
        QCOMPARE(Core().IniPath, env.path(QStringLiteral("Krb15W.ini")));
        QCOMPARE(Core().HelpFile, env.path(QStringLiteral("Krb15W.HLP")));
        QCOMPARE(state.TableNames, QStringList({"Company", "Employee", "Vehicle"}));
    }
}

void TstStartup::laterYearRunsOnItsOwnFile() {
    // 2016, started from 2015: the language chosen in 2015 is kept, the titles, files
    // and rates are 2016's.
    ProgramState state;
    TestEnv env(state);
    store(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("F"));
    // Switches to the later year; the guard puts the first year back even when a check below
    // returns early.
    QVERIFY(SetCurrentYear(2016));
    const auto back = qScopeGuard([] { SetCurrentYear(kFirstYear); });
    Program program;
    QCOMPARE(program.Start(), -1);
    // The language stored under the first year's title is used without asking.
    QVERIFY(env.prompts().shown.isEmpty());
    QVERIFY(InFrench());
    QCOMPARE(program.mainWindow()->windowTitle(), QStringLiteral("Korimbo Ruva (2016)"));
    QVERIFY(QFile::exists(env.path(QStringLiteral("Krb2016.mdb"))));
    // Only the later year's file is created.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Krb2015.mdb"))));
    QCOMPARE(Core().ProvList.size(), 13); // with Nunavut
    QCOMPARE(KmRateOf(KmRate::Current), 0.26f);
    QCOMPARE(KmRateOf(KmRate::PlanningSalesperson), 0.22f);
    QCOMPARE(Core().IniPath, env.path(QStringLiteral("Krb16W.ini")));
}

void TstStartup::secondCopyIsRefused() {
    ProgramState state;
    TestEnv env(state);
    QTemporaryDir otherFolder;
    store(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("E"));

    // The first copy: the real program, sharing this user's settings.
    QProcess first;
    // XDG_CONFIG_HOME points the child's settings at the test folder, so both copies share
    // settings; the offscreen platform lets it run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), env.folder());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    first.setProcessEnvironment(environment);
    // --folder sends the first copy's database to another folder, so its file shows it is running
    // without touching the test folder.
    first.start(QStringLiteral(KR_PROGRAM), {QStringLiteral("--folder"), otherFolder.path()});
    QVERIFY(first.waitForStarted());
    // The first copy counts as running once its database file appears; up to 15 seconds are
    // allowed.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(otherFolder.filePath(QStringLiteral("Krb2015.mdb"))),
                             15000);

    // The second start still settles the language first, then says so in it.
    Core().settings().remove(QStringLiteral("Korimbo Ruva (2015)"), QStringLiteral("Settings"),
                             QStringLiteral("Language"));
    // "f" answers the language prompt and Ok the warning that follows.
    env.prompts().answerText(QStringLiteral("f")).answer(Answer::Ok);
    Program second;
    QCOMPARE(second.Start(), 0);
    QCOMPARE(env.prompts().shown.size(), 2);
    const MessageRequest& m = env.prompts().last();
    QCOMPARE(m.text, QStringLiteral("Korimbo Ruva marche déjà."));
    QCOMPARE(m.title, QStringLiteral("Korimbo Ruva"));
    QCOMPARE(m.icon, Icon::Warning);
    // The refused copy creates no database of its own.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Krb2015.mdb"))));

    // Killing the first copy must free the way: the third start runs.
    first.kill();
    first.waitForFinished();
    // Once the first copy is gone, the program starts again.
    Program third;
    QCOMPARE(third.Start(), -1);
}

void TstStartup::shutDownSavesGeometryAndCompany() {
    ProgramState state;
    TestEnv env(state);
    store(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("E"));
    {
        Program program;
        // A company is added after start and the records reopened so a current company exists at
        // shut-down.
        QCOMPARE(program.Start(), -1);
        state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Acme')"));
        OpenCompanyRecordset();
        MainScrn* w = program.mainWindow();
        w->move(150, 90);
        w->resize(700, 500);
        // close() returns true when the window accepted the close, which is when settings are
        // written.
        QVERIFY(w->close());
    }
    // Settings are stored in twips: pixels times TwipsPerPixelX, e.g. 150 px at 15 twips per pixel
    // gives 2250.
    const int tx = MainScrn::TwipsPerPixelX();
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("MainLeft")),
             QString::number(150 * tx));
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("MainWidth")),
             QString::number(700 * tx));
    QCOMPARE(setting(QStringLiteral("CurrentCompany"), QStringLiteral("Number")),
             QStringLiteral("1"));
    // Closed before the next Program opens the database again.
    state.closeDatabase();

    // Closed while minimized: the position of the last normal close stays.
    {
        Program program;
        QCOMPARE(program.Start(), -1);
        MainScrn* w = program.mainWindow();
        w->move(10, 10);
        // Minimized before closing, so the stored position must stay the previous run's value.
        w->showMinimized();
        QVERIFY(w->close());
    }
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("MainLeft")),
             QString::number(150 * tx));
}

// Each row gives stored left and width in twips, the expected left and width in twips, and whether
// a message is shown.
void TstStartup::geometryIsKeptOnScreen_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("expectX");
    QTest::addColumn<int>("expectWidthTwips");
    QTest::addColumn<bool>("reported");
    // A left far off screen is pulled back to 0 while the width of 9000 is kept.
    QTest::newRow("off screen") << "300000"
                                << "9000" << 0 << 9000 << false;
    // A width of 3000 is raised to 6300 and the left of 1500 kept.
    QTest::newRow("too small") << "1500"
                               << "3000" << 1500 << 6300 << false;
    // A text that is not a number is reported and replaced, giving left 1000 and width 6300.
    QTest::newRow("not a number") << "abc"
                                  << "9000" << 1000 << 6300 << true;
}

void TstStartup::geometryIsKeptOnScreen() {
    QFETCH(QString, left);
    QFETCH(QString, width);
    QFETCH(int, expectX);
    QFETCH(int, expectWidthTwips);
    QFETCH(bool, reported);
    ProgramState state;
    TestEnv env(state);
    store(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("E"));
    store(QStringLiteral("Settings"), QStringLiteral("MainLeft"), left);
    store(QStringLiteral("Settings"), QStringLiteral("MainWidth"), width);
    // Ok is queued only for the row that reports a message.
    if (reported) env.prompts().answer(Answer::Ok);
    Program program;
    QCOMPARE(program.Start(), -1);
    QCOMPARE(env.prompts().shown.size(), reported ? 1 : 0);
    if (reported) QCOMPARE(env.prompts().last().title, QStringLiteral("MainScrn.MDIForm_Load"));
    const int tx = MainScrn::TwipsPerPixelX();
    // Pixels lose the remainder of a twip conversion, so the expected value is rounded down to a
    // multiple of tx, e.g. 1500 / 15 * 15 = 1500.
    QCOMPARE(program.mainWindow()->x() * tx, expectX / tx * tx);
    // The window's own layout may ask for a little more than the minimum.
    QVERIFY(program.mainWindow()->width() * tx >= expectWidthTwips / tx * tx);
    // The width may exceed the expected value by up to 200 twips, measured from at least 6300.
    QVERIFY(program.mainWindow()->width() * tx <= qMax(expectWidthTwips, 6300) + 200);
    // The height is at least 4000 twips, allowing one pixel's worth of rounding.
    QVERIFY(program.mainWindow()->height() * MainScrn::TwipsPerPixelY() >=
            4000 - MainScrn::TwipsPerPixelY());
}

void TstStartup::emptyLanguagesTakeTheInterfaceLanguage() {
    ProgramState state;
    TestEnv env(state);
    // French is stored, so French is the interface language in both runs.
    store(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("F"));
    {
        Program program;
        QCOMPARE(program.Start(), -1);
        // Company languages NULL, '' and 'E'; only the first two count as empty.
        state.Db.execute(QStringLiteral(
            "INSERT INTO Company (Name1, Language) VALUES ('A', NULL), ('B', ''), ('C', 'E')"));
        state.Db.execute(
            QStringLiteral("INSERT INTO Employee (Name, Language) VALUES ('x', NULL), ('y', '')"));
        QVERIFY(program.mainWindow()->close());
        state.closeDatabase();
    }
    // The second start fills empty languages: companies in name order A, B, C read "FFE" and both
    // employees "FF".
    Program program;
    QCOMPARE(program.Start(), -1);
    QCOMPARE(state.Db
                 .scalar(QStringLiteral("SELECT group_concat(Language, '') FROM (SELECT Language "
                                        "FROM Company ORDER BY Name1)"))
                 .toString(),
             QStringLiteral("FFE"));
    QCOMPARE(state.Db.scalar(QStringLiteral("SELECT group_concat(Language, '') FROM Employee"))
                 .toString(),
             QStringLiteral("FF"));
}

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
