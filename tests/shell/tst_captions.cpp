/*
 * Tests how captions are switched to French: `FrenchCaption` on single strings, `FixLanguageMain`
 * on a main window's menus, `FixLanguageToolBar` on tool tips, and `FixLanguageCaptions` on a
 * window title and the controls inside it. Each test builds a fresh `ProgramState` and `TestEnv`,
 * turns French on with `SetFrench(true)` where needed, builds the widgets, runs the fixer, and
 * compares the resulting texts. Most tests also check that the env's prompt recorder has shown
 * nothing. The last test uses a real `GuiPrompts` with a timer to measure the message box that
 * appears on screen.
 */
#include "captions.h"
#include "gui_prompts.h"
#include "open_database.h"
#include "program_state.h"
#include "test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A main window named as the program names its menus. The Company menu is made
// without a parent, so it is reachable only through the menu bar.
struct MainWithMenus {
    // Menus made by `menuBar()->addMenu(title)` belong to the menu bar and so are children of
    // `main`, which is what lets `findChild` reach them and their actions by object name.
    QMainWindow main;
    // `addMenu(QMenu*)` does not take ownership of the menu, so this pointer owns it; `text()` has
    // to look at it directly because `main.findChild` cannot see it.
    std::unique_ptr<QMenu> company{new QMenu(QStringLiteral("&Company"))};
    // Left without an object name, so a name-driven translation has nothing to match it by and
    // must leave its text alone.
    QAction* unnamed = nullptr;

    MainWithMenus() {
        QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("mnuFile"));
        add(file, "mnuFilePrinterSetup", "&Printer Setup...");
        add(file, "mnuFileLanguage", "&Français");
        add(file, "mnuFileExit", "E&xit");
        unnamed = file->addAction(QStringLiteral("&Recent"));

        company->setObjectName(QStringLiteral("mnuCompany"));
        main.menuBar()->addMenu(company.get());
        add(company.get(), "mnuCompanyNew", "&New");
        add(company.get(), "mnuCompanyDelete", "&Delete");

        QMenu* vehicles = main.menuBar()->addMenu(QStringLiteral("&Vehicles"));
        vehicles->setObjectName(QStringLiteral("mnuVehicles"));
        add(vehicles, "mnuVehiclesEdit", "&Edit");

        QMenu* help = main.menuBar()->addMenu(QStringLiteral("&Help"));
        help->setObjectName(QStringLiteral("mnuHelp"));
        // The English caption ends in a blank; the test expects the whole entry to be replaced
        // anyway.
        add(help, "mnuHelpAbout", "&About ");
        add(help, "mnuHelpTipOfTheDay", "&Tip of the Day");
    }
    // The object name goes on the returned action because `text()` and the fixer find entries by
    // object name, not by caption.
    static void add(QMenu* menu, const char* name, const char* text) {
        menu->addAction(QString::fromUtf8(text))->setObjectName(QString::fromLatin1(name));
    }
    // The lookup order is the Company menu, then menus under `main`, then the Company menu's
    // actions, then actions under `main`. The `<missing>` result makes a failed lookup show up as
    // a visible mismatch instead of an empty string.
    QString text(const char* name) const {
        const QString n = QString::fromLatin1(name);
        if (n == company->objectName()) return company->title();
        if (auto* menu = main.findChild<QMenu*>(n)) return menu->title();
        for (QAction* a : company->actions())
            if (a->objectName() == n) return a->text();
        auto* action = main.findChild<QAction*>(n);
        return action ? action->text() : QStringLiteral("<missing>");
    }
};

// Returns a toolbar with no parent, so the caller owns it. Each tip sits on a throwaway action,
// and the trailing separator checks that separators pass through both the fixer and `ToolTips`.
QToolBar* ToolBar(const QStringList& tips) {
    auto* bar = new QToolBar;
    for (const QString& tip : tips)
        bar->addAction(QStringLiteral("x"))->setToolTip(tip);
    bar->addSeparator();
    return bar;
}

// Collects the tips in toolbar order and skips separators, so the result lines up one to one with
// the list given to `ToolBar`.
QStringList ToolTips(QToolBar* bar) {
    QStringList tips;
    for (QAction* a : bar->actions())
        if (!a->isSeparator()) tips << a->toolTip();
    return tips;
}

// A window holding the caption once in each kind of control, plus a text field
// with the same text, which is data and must stay as typed.
struct CaptionWindow {
    // The window owns every control through its layouts; the pointer fields below only give the
    // test direct access to them.
    QWidget window;
    QLabel* label;
    QCheckBox* check;
    QRadioButton* option;
    QPushButton* button;
    QGroupBox* frame;
    QLineEdit* field;

    explicit CaptionWindow(const QString& caption,
                           const QString& windowCaption = QStringLiteral("Test")) {
        window.setWindowTitle(windowCaption);
        auto* layout = new QVBoxLayout(&window);
        // The label and check box are placed inside the group box, so the fixer must recurse into
        // child widgets to reach them.
        frame = new QGroupBox(caption);
        auto* inner = new QVBoxLayout(frame);
        // Controls inside the frame are reached as well.
        inner->addWidget(label = new QLabel(caption));
        inner->addWidget(check = new QCheckBox(caption));
        layout->addWidget(frame);
        layout->addWidget(option = new QRadioButton(caption));
        layout->addWidget(button = new QPushButton(caption));
        // The line edit gets the same text as the captions; the test expects it unchanged, since
        // it is data rather than a caption.
        layout->addWidget(field = new QLineEdit(caption));
    }
};

} // namespace

class TstCaptions : public QObject {
    Q_OBJECT
private slots:
    void englishChangesNothing();
    void menus();
    void toolBarTips();
    void controlCaptions_data();
    void controlCaptions();
    void windowCaptions_data();
    void windowCaptions();
    void messageBoxShowsItsWholeTitle();
};

// `SetFrench` is never called here. Every fixer and window-title rule is expected to leave the
// English text exactly as given, including titles that French mode would translate.
void TstCaptions::englishChangesNothing() {
    ProgramState state;
    TestEnv env(state);
    MainWithMenus m;
    std::unique_ptr<QToolBar> bar(ToolBar({QStringLiteral("New (Ctrl+N)")}));
    CaptionWindow w(QStringLiteral("Name"), QStringLiteral("Company Information"));
    FixLanguageMain(&m.main);
    FixLanguageToolBar(bar.get());
    FixLanguageCaptions(&w.window);
    QCOMPARE(m.text("mnuFile"), QStringLiteral("&File"));
    QCOMPARE(m.text("mnuCompanyNew"), QStringLiteral("&New"));
    QCOMPARE(ToolTips(bar.get()), QStringList{QStringLiteral("New (Ctrl+N)")});
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Company Information"));
    QCOMPARE(w.label->text(), QStringLiteral("Name"));
    QCOMPARE(w.frame->title(), QStringLiteral("Name"));
}

void TstCaptions::menus() {
    ProgramState state;
    TestEnv env(state);
    // French is switched on before the fixer runs, since the fixer's output depends on it.
    SetFrench(true);
    MainWithMenus m;
    FixLanguageMain(&m.main);
    const struct {
        const char* name;
        const char* french;
    } expected[] = {
        {"mnuFile", "&Fichier"},
        {"mnuFilePrinterSetup", "Configuration de l'&imprimante"},
        {"mnuFileLanguage", "&English"},
        {"mnuFileExit", "&Quitter"},
        {"mnuCompany", "&Compagnies"},
        {"mnuCompanyNew", "&Nouveau"},
        {"mnuCompanyDelete", "E&ffacer"},
        {"mnuVehicles", "&Véhicules"},
        {"mnuVehiclesEdit", "&Modifier"},
        {"mnuHelp", "&?"},
        {"mnuHelpAbout", "&A propos de Korimbo Ruva"},
        // Entries the table does not know keep their captions.
        {"mnuHelpTipOfTheDay", "&Tip of the Day"},
    };
    // Compares entries by object name, so the test does not depend on where each entry sits in its
    // menu.
    for (const auto& e : expected)
        QCOMPARE(m.text(e.name), QString::fromUtf8(e.french));
    QCOMPARE(m.unnamed->text(), QStringLiteral("&Recent"));
    // The menu bar shows the new titles.
    QCOMPARE(m.company->menuAction()->text(), QStringLiteral("&Compagnies"));
    // Fixing captions must not raise any prompt; the recorder's list stays empty.
    QVERIFY(env.prompts().shown.isEmpty());
}

void TstCaptions::toolBarTips() {
    ProgramState state;
    TestEnv env(state);
    SetFrench(true);
    // The examples show how tips are matched. A shortcut in parentheses may change form: "next
    // (CTRL+>)" becomes plain "Suivant". A tip may be replaced by a different word: "Stop report
    // preview" becomes "Annuler". Unknown or already French tips pass through unchanged.
    std::unique_ptr<QToolBar> bar(ToolBar({
        QStringLiteral("New (Ctrl+N)"),
        QStringLiteral("next (CTRL+>)"), // letter case does not matter
        QStringLiteral("Previous (Ctrl+<)"), QStringLiteral("Vehicles"),
        QStringLiteral("Stop report preview"),
        QStringLiteral("Zoom"),             // not in the table
        QStringLiteral("Nouveau (Ctrl+N)"), // already French
    }));
    FixLanguageToolBar(bar.get());
    QCOMPARE(ToolTips(bar.get()), (QStringList{
                                      QStringLiteral("Nouveau (Ctrl+N)"),
                                      QStringLiteral("Suivant"),
                                      QStringLiteral("Précédent (Ctrl+<)"),
                                      QStringLiteral("Véhicules"),
                                      QStringLiteral("Annuler"),
                                      QStringLiteral("Zoom"),
                                      QStringLiteral("Nouveau (Ctrl+N)"),
                                  }));
}

// Each row pairs an English caption with its expected French. Matching ignores letter case but not
// the accelerator: "Calculate &Tax" translates while "Calculate Tax" stays. A leading blank also
// prevents a match, as " Name" shows. Year captions translate only for the paired year in
// parentheses or on the next line: "Current year (2015)" translates, while "Current year (2016)"
// and "Current year 2015" stay. "Open Windows" maps to an empty caption.
void TstCaptions::controlCaptions_data() {
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("french");
    QTest::newRow("open windows is emptied") << "Open Windows"
                                             << "";
    QTest::newRow("plain") << "Name"
                           << "Nom";
    QTest::newRow("other letter case") << "file number"
                                       << "Numéro de dossier";
    QTest::newRow("upper case") << "TAXABLE BENEFIT"
                                << "Avantage Imposable";
    QTest::newRow("accelerator dropped") << "Calculate &Tax"
                                         << "Calculer les Taxes";
    QTest::newRow("without the accelerator") << "Calculate Tax"
                                             << "Calculate Tax";
    QTest::newRow("pay periods current") << "Pay periods to date (2015)"
                                         << "Périodes de paie à-date (2015)";
    QTest::newRow("pay periods planning") << "Pay periods to date (2016)"
                                          << "Périodes de paie à-date (2016)";
    QTest::newRow("average cost planning") << "Average cost (2016)"
                                           << "Coût moyen (2016)";
    QTest::newRow("current year") << "Current year (2015)"
                                  << "L'année courante (2015)";
    QTest::newRow("planning year") << "Planning year (2016)"
                                   << "L'année prochaine (2016)";
    QTest::newRow("current year, other year") << "Current year (2016)"
                                              << "Current year (2016)";
    QTest::newRow("year on the next line") << "Current year\n2015"
                                           << "L'année courante\n2015";
    QTest::newRow("planning year on the next line") << "Planning year\n2016"
                                                    << "L'année prochaine\n2016";
    QTest::newRow("year on the same line") << "Current year 2015"
                                           << "Current year 2015";
    QTest::newRow("vehicle window's serial number") << "Serial # or Unit #"
                                                    << "No. de série";
    QTest::newRow("unknown") << "Odometer"
                             << "Odometer";
    QTest::newRow("blank padded") << " Name"
                                  << " Name";
    QTest::newRow("empty") << ""
                           << "";
}

// Checks each row twice: through `FrenchCaption` directly, and through `FixLanguageCaptions` on
// every kind of control in the window.
void TstCaptions::controlCaptions() {
    QFETCH(QString, english);
    QFETCH(QString, french);
    ProgramState state;
    TestEnv env(state);
    SetFrench(true);
    QCOMPARE(FrenchCaption(english), french);
    CaptionWindow w(english);
    FixLanguageCaptions(&w.window);
    QCOMPARE(w.label->text(), french);
    QCOMPARE(w.check->text(), french);
    QCOMPARE(w.option->text(), french);
    QCOMPARE(w.button->text(), french);
    QCOMPARE(w.frame->title(), french);
    // The line edit holds data, so it keeps the English text even when that text matches a
    // caption.
    QCOMPARE(w.field->text(), english);
    // A second pass leaves French captions as they are.
    FixLanguageCaptions(&w.window);
    QCOMPARE(w.label->text(), french);
    QVERIFY(env.prompts().shown.isEmpty());
}

// A vehicle window title with text after " - " is translated only when that text is the current
// employee's name. With nothing after the dash, it is translated only when there is no current
// employee. For example, "Vehicle Information - " becomes "Véhicules - " without an employee but
// stays unchanged with one.
void TstCaptions::windowCaptions_data() {
    QTest::addColumn<bool>("withEmployee");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("company") << false << "Company Information"
                             << "Compagnies";
    QTest::newRow("employee, other case") << false << "EMPLOYEE information"
                                          << "Employés";
    QTest::newRow("vehicle, no employee") << false << "Vehicle Information - "
                                          << "Véhicules - ";
    QTest::newRow("vehicle, a name but no employee")
        << false << "Vehicle Information - Tremblay, Marie"
        << "Vehicle Information - Tremblay, Marie";
    QTest::newRow("vehicle, current employee") << true << "Vehicle Information - Tremblay, Marie"
                                               << "Véhicules - Tremblay, Marie";
    QTest::newRow("vehicle, another employee's name") << true << "Vehicle Information - Roy, Paul"
                                                      << "Vehicle Information - Roy, Paul";
    QTest::newRow("vehicle, name missing") << true << "Vehicle Information - "
                                           << "Vehicle Information - ";
    QTest::newRow("other window") << true << "Reports"
                                  << "Reports";
}

void TstCaptions::windowCaptions() {
    QFETCH(bool, withEmployee);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    ProgramState state;
    TestEnv env(state);
    SetFrench(true);
    // The employee row names company 1, the number the single inserted company is expected to
    // receive in the freshly opened database.
    if (withEmployee) {
        OpenDatabase();
        state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Acme')"));
        state.Db.execute(QStringLiteral(
            "INSERT INTO Employee (CompanyNumber, Name) VALUES (1, 'Tremblay, Marie')"));
        // The company set is opened and moved to its first row before the employee set is opened.
        // `hasEmployee()` then confirms there is a current employee before the window is fixed.
        OpenCompanyRecordset();
        state.rsCompany->MoveFirst();
        OpenEmployeeRecordset();
        QVERIFY(state.hasEmployee());
    }
    // Every control is captioned "Vehicles", so its translation can be checked whatever the window
    // title turns out to be.
    CaptionWindow w(QStringLiteral("Vehicles"), caption);
    FixLanguageCaptions(&w.window);
    QCOMPARE(w.window.windowTitle(), expected);
    // The controls are translated whatever the window caption.
    QCOMPARE(w.label->text(), QStringLiteral("Véhicules"));
    QVERIFY(env.prompts().shown.isEmpty());
}

// A short message is still as wide as its title in the bold of a title bar, so the
// title is not cut short.
void TstCaptions::messageBoxShowsItsWholeTitle() {
    // The title is measured in bold because the test treats title-bar text as bold when judging
    // whether it fits.
    const QString title = QStringLiteral("Korimbo Ruva (2015)");
    int width = 0;
    // The timer is queued before `message`, which blocks in the box's modal loop; the callback
    // runs inside that loop, reads the width, and accepts the box to let `message` return. If no
    // modal message box is found, `width` stays 0 and the check fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            box->accept();
        }
    });
    // This is a real `GuiPrompts`, not the env's recorder, so the box really appears on screen and
    // can be measured.
    GuiPrompts prompts;
    prompts.message({QStringLiteral("Done."), title, Buttons::Ok, Icon::Information});
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The box must be at least 100 pixels wider than the bold title; on failure the width actually
    // measured is printed.
    QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 100,
             qPrintable(QString::number(width)));
}

// `QTEST_MAIN` creates the application object that the widgets and the modal message box need.
QTEST_MAIN(TstCaptions)
#include "tst_captions.moc"
