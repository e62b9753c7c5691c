// A user's first session, on a real X display with a window manager: the
// language question, a company, an employee and a vehicle typed in from the
// keyboard, moving between the open windows, closing one by its close box, and
// File > Exit. Run once in English and once in French; every step leaves a
// screenshot in shots/ beside the test.

#include "core_state.h"
#include "editor_factory.h"
#include "gui_prompts.h"
#include "import_window.h"
#include "main_window.h"
#include "nav_panel.h"
#include "preview_window.h"
#include "program_state.h"
#include "repair_window.h"
#include "report_window.h"
#include "settings_store.h"
#include "startup.h"
#include "yearend_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>

#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <memory>

namespace {

// What differs between the two languages: the answer to the language question,
// the menus' access letters, the names typed in and the captions expected.
struct Language {
    QString tag;    // screenshot prefix
    QString answer; // to the language question
    Qt::Key fileMenu, companyMenu, employeeMenu, vehicleMenu, newItem, exitItem;
    QString fileCaption;
    QString company, province, employee, vehicle;
    QString companyTitle, employeeTitle, vehiclePrefix;
    QString root;
};

const Language kEnglish{QStringLiteral("en"),
                        QStringLiteral("E"),
                        Qt::Key_F,
                        Qt::Key_C,
                        Qt::Key_E,
                        Qt::Key_V,
                        Qt::Key_N,
                        Qt::Key_X,
                        QStringLiteral("&File"),
                        QStringLiteral("Maple Leaf Transport"),
                        QStringLiteral("ON"),
                        QStringLiteral("Walker, Susan"),
                        QStringLiteral("Civic 2015"),
                        QStringLiteral("Company Information"),
                        QStringLiteral("Employee Information"),
                        QStringLiteral("Vehicle Information - "),
                        QStringLiteral("Companies")};

const Language kFrench{QStringLiteral("fr"),
                       QStringLiteral("F"),
                       Qt::Key_F,
                       Qt::Key_C,
                       Qt::Key_E,
                       Qt::Key_V,
                       Qt::Key_N,
                       Qt::Key_Q,
                       QStringLiteral("&Fichier"),
                       QStringLiteral("Transports Érable"),
                       QStringLiteral("QC"),
                       QStringLiteral("Bélanger, Hélène"),
                       QStringLiteral("Corolla 2015"),
                       QStringLiteral("Compagnies"),
                       QStringLiteral("Employés"),
                       QStringLiteral("Véhicules - "),
                       QStringLiteral("Compagnies")};

// The real prompts, except that the end of the program does not end the test.
class ScenarioPrompts : public GuiPrompts {
public:
    [[noreturn]] void endProgram(int exitCode) override {
        qFatal("the program ended itself with code %d", exitCode);
        std::abort();
    }
};

// Answers the modal windows as they come, as the user at the keyboard would:
// the language question with the language's letter, every other question with
// Return (its default button). Remembers what it saw.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer(QString language, QString tag)
        : language_(std::move(language)), tag_(std::move(tag)) {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::look);
        timer_.start();
    }
    struct Seen {
        QString kind, title, text;
        bool critical = false;
    };
    QList<Seen> seen;
    QStringList texts() const {
        QStringList out;
        for (const Seen& s : seen)
            out << s.kind + QStringLiteral(": ") + s.title + QStringLiteral(" | ") + s.text;
        return out;
    }

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled_ || !modal->isVisible()) return;
        // Keys go where the user's would: the window must have the focus first.
        if (!modal->isActiveWindow() || !QApplication::focusWidget()) {
            modal->activateWindow();
            return;
        }
        handled_ = modal;
        Seen s;
        s.title = modal->windowTitle();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            s.kind = QStringLiteral("input");
            s.text = input->labelText();
            seen << s;
            QTest::keyClicks(QApplication::focusWidget(), language_);
            Shot(tag_ + QStringLiteral("-01-language"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            s.kind = QStringLiteral("message");
            s.text = box->text();
            s.critical = box->icon() == QMessageBox::Critical;
        } else {
            s.kind = QString::fromLatin1(modal->metaObject()->className());
        }
        seen << s;
        Shot(tag_ + QStringLiteral("-msg%1").arg(seen.size()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

public:
    static void Shot(const QString& name) {
        QTest::qWait(250);
        QDir().mkpath(QStringLiteral("shots"));
        const QString file = QStringLiteral("shots/") + name + QStringLiteral(".png");
        if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file))
            qWarning("screenshot %s not written", qPrintable(file));
    }

private:
    QString language_, tag_;
    QPointer<QWidget> handled_;
    QTimer timer_;
};

// A step made of several checks: the scenario stops at the first that failed.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed()) return;                                                    \
    } while (false)

QWidget* Focus() {
    return QApplication::focusWidget();
}

bool Holds(QWidget* target, QWidget* focus) {
    return focus && (focus == target || target->isAncestorOf(focus));
}

} // namespace

class TstUserScenario : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void english() { Run(kEnglish); }
    void french() { Run(kFrench); }

private:
    void Run(const Language& l);
    void Menu(Qt::Key menu, Qt::Key item);
    void TabTo(QWidget* target);
    void TypeOver(QWidget* target, const QString& text);
    void ClickOpenWindow(const QString& title);
    QStringList OpenWindows() const;
    QString ActiveTitle() const;

    MainScrn* main_ = nullptr;
};

void TstUserScenario::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X display (run through run_scenario.sh)");
    QApplication::setApplicationName(QStringLiteral("korimbo-ruva"));
    UseDesktopConventions();
}

// A menu command by the keyboard: Alt and the menu's access letter, then the
// command's letter in the menu that opened.
void TstUserScenario::Menu(Qt::Key menu, Qt::Key item) {
    QTRY_VERIFY2(main_->isActiveWindow(), "the main window does not have the focus");
    QWidget* at = Focus() ? Focus() : main_;
    // Inside a record window Alt and a letter belong to the window (Alt+E opens
    // the employee window): a user opens the menu with the mouse there.
    bool inRecordWindow = false;
    for (QWidget* w = at; w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w)) inRecordWindow = true;
    if (inRecordWindow) {
        QMenuBar* bar = main_->menuBar();
        const QKeySequence wanted(Qt::AltModifier | menu);
        QAction* title = nullptr;
        for (QAction* a : bar->actions())
            if (QKeySequence::mnemonic(a->text()) == wanted) title = a;
        QVERIFY2(title, "no menu has that access letter");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    } else {
        QTest::keyClick(at, menu, Qt::AltModifier);
    }
    QTRY_VERIFY2(qobject_cast<QMenu*>(QApplication::activePopupWidget()), "the menu did not open");
    QTest::qWait(100);
    QTest::keyClick(QApplication::activePopupWidget(), item);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// Tab from field to field until the target has the focus, as the user would.
void TstUserScenario::TabTo(QWidget* target) {
    QVERIFY2(target, "no such field");
    // After a question box the window manager gives the main window the focus back.
    QTRY_VERIFY2(Focus(), "nothing has the keyboard focus");
    for (int i = 0; i < 80 && !Holds(target, Focus()); ++i) {
        QVERIFY2(Focus(), "nothing has the keyboard focus");
        QTest::keyClick(Focus(), Qt::Key_Tab);
    }
    QVERIFY2(Holds(target, Focus()),
             qPrintable(QStringLiteral("Tab never reached %1").arg(target->objectName())));
}

// Reaches a field with Tab, selects its text and types over it.
void TstUserScenario::TypeOver(QWidget* target, const QString& text) {
    TabTo(target);
    if (QTest::currentTestFailed()) return;
    QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
    // QTest types ASCII only; an accented letter goes as the key event a
    // keyboard with that key sends.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(Focus(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

QStringList TstUserScenario::OpenWindows() const {
    QStringList out;
    QListWidget* list = main_->leftPanel()->openWindows();
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString TstUserScenario::ActiveTitle() const {
    QMdiSubWindow* w = main_->mdiArea()->activeSubWindow();
    return w ? w->windowTitle() : QStringLiteral("(none)");
}

void TstUserScenario::ClickOpenWindow(const QString& title) {
    QListWidget* list = main_->leftPanel()->openWindows();
    const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
    QVERIFY2(found.size() == 1,
             qPrintable(QStringLiteral("'%1' is not once in the Open Windows list: %2")
                            .arg(title, OpenWindows().join(QStringLiteral(" / ")))));
    const QRect r = list->visualItemRect(found.first());
    QVERIFY2(list->viewport()->rect().contains(r.center()),
             "the entry is not visible in the Open Windows list");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void TstUserScenario::Run(const Language& l) {
    // An empty program folder and an empty settings folder: a first start.
    QTemporaryDir folder, config;
    QVERIFY(folder.isValid() && config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString settingsFile = SettingsStore().fileFor(QStringLiteral("Korimbo Ruva (2015)"));
    QVERIFY2(settingsFile.startsWith(config.path()), qPrintable(settingsFile));

    auto state = std::make_unique<ProgramState>();
    auto prompts = std::make_shared<ScenarioPrompts>();
    Core().setPrompts(prompts);
    Core().ProgramFolder = folder.path();
    UseDesktopConventions();
    auto program = std::make_unique<Program>();
    program->setEditorFactory(CreateEditor);
    ModalAnswerer answerer(l.answer, l.tag);
    // On a failure, what the user was asked on the way.
    struct Told {
        ModalAnswerer& a;
        ~Told() {
            if (QTest::currentTestFailed())
                qWarning("questions seen:\n%s", qPrintable(a.texts().join(QLatin1Char('\n'))));
        }
    } told{answerer};
    // Whatever happens below, the windows go before the state they show.
    struct Cleanup {
        std::unique_ptr<Program>& p;
        std::unique_ptr<ProgramState>& s;
        ~Cleanup() {
            p.reset();
            s.reset();
        }
    } cleanup{program, state};

    // 1. The language question, then the empty main window.
    QCOMPARE(program->Start(), -1);
    RegisterReportCommands(program->mainWindow());
    RegisterYearEndCommands(program->mainWindow());
    RegisterImportCommands(program->mainWindow());
    RegisterRepairCommands(program->mainWindow());
    main_ = program->mainWindow();
    QVERIFY(!answerer.seen.isEmpty());
    QCOMPARE(answerer.seen.first().kind, QStringLiteral("input"));
    QCOMPARE(answerer.seen.first().text,
             QStringLiteral("Language / Langue\n(E=English, F=Français):"));
    QCOMPARE(QSettings(settingsFile, QSettings::IniFormat).value("Settings/Language").toString(),
             l.answer);
    QVERIFY(QTest::qWaitForWindowActive(main_));
    const QSize opened = main_->size();
    QCOMPARE(main_->windowTitle(), QStringLiteral("Korimbo Ruva (2015)"));
    QCOMPARE(main_->menuBar()->actions().first()->text(), l.fileCaption);
    const QAbstractItemModel* tree = main_->leftPanel()->tree()->model();
    QCOMPARE(tree->index(0, 0).data().toString(), l.root);
    QCOMPARE(tree->rowCount(tree->index(0, 0)), 0);
    QVERIFY(OpenWindows().isEmpty());
    QVERIFY(State().Db.isOpen());
    ModalAnswerer::Shot(l.tag + QStringLiteral("-02-started"));

    // 2a. A company: Company > New, the name, the province, the save key.
    STEP(Menu(l.companyMenu, l.newItem));
    QTRY_COMPARE(ActiveTitle(), l.companyTitle);
    QWidget* company = main_->mdiArea()->activeSubWindow()->widget();
    STEP(TypeOver(company->findChild<QLineEdit*>(QStringLiteral("txt1")), l.company));
    STEP(TypeOver(company->findChild<QComboBox*>(QStringLiteral("comProv")), l.province));
    QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(State().Db.scalar(QStringLiteral("SELECT COUNT(*) FROM Company")).toInt(), 1);
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT Name1 FROM Company")).toString(), l.company);
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT Prov FROM Company")).toString(), l.province);
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT Language FROM Company")).toString(),
             l.answer);
    QTRY_COMPARE(main_->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - ") + l.company);
    QVERIFY(!main_->editor(EditorKind::Company)->Dirty());
    QCOMPARE(tree->index(0, 0, tree->index(0, 0)).data().toString(), l.company);
    QCOMPARE(OpenWindows(), QStringList{l.companyTitle});
    QCOMPARE(main_->size(), opened);
    ModalAnswerer::Shot(l.tag + QStringLiteral("-03-company"));

    // 2b. An employee of it.
    STEP(Menu(l.employeeMenu, l.newItem));
    QTRY_COMPARE(ActiveTitle(), l.employeeTitle);
    QWidget* employee = main_->mdiArea()->activeSubWindow()->widget();
    STEP(TypeOver(employee->findChild<QLineEdit*>(QStringLiteral("txt1")), l.employee));
    STEP(TypeOver(employee->findChild<QComboBox*>(QStringLiteral("comProv")), l.province));
    QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(State().Db.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee")).toInt(), 1);
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT Name FROM Employee")).toString(), l.employee);
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT Prov FROM Employee")).toString(), l.province);
    QTRY_COMPARE(main_->employeeLabel()->text(), l.employee);
    QVERIFY(!main_->editor(EditorKind::Employee)->Dirty());
    QCOMPARE(tree->index(0, 0, tree->index(0, 0, tree->index(0, 0))).data().toString(), l.employee);
    QCOMPARE(OpenWindows(), (QStringList{l.employeeTitle, l.companyTitle}));
    ModalAnswerer::Shot(l.tag + QStringLiteral("-04-employee"));

    // 2c. The employee's vehicle.
    const QString vehicleTitle = l.vehiclePrefix + l.employee;
    STEP(Menu(l.vehicleMenu, l.newItem));
    QTRY_COMPARE(ActiveTitle(), vehicleTitle);
    QWidget* vehicle = main_->mdiArea()->activeSubWindow()->widget();
    STEP(TypeOver(vehicle->findChild<QLineEdit*>(QStringLiteral("txt0")), l.vehicle));
    QTest::keyClick(Focus(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(State().Db.scalar(QStringLiteral("SELECT COUNT(*) FROM Vehicle")).toInt(), 1);
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT Description FROM Vehicle")).toString(),
             l.vehicle);
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT EmployeeNumber FROM Vehicle")).toInt(),
             State().Db.scalar(QStringLiteral("SELECT EmployeeNumber FROM Employee")).toInt());
    QVERIFY(!main_->editor(EditorKind::Vehicle)->Dirty());
    const QStringList three{vehicleTitle, l.employeeTitle, l.companyTitle};
    QCOMPARE(OpenWindows(), three);
    ModalAnswerer::Shot(l.tag + QStringLiteral("-05-vehicle"));

    // 3. Back and forth through the Open Windows list.
    for (const QString& title : {l.companyTitle, vehicleTitle, l.employeeTitle}) {
        STEP(ClickOpenWindow(title));
        QTRY_COMPARE(ActiveTitle(), title);
        QCOMPARE(OpenWindows(), three);
        QVERIFY(main_->mdiArea()->activeSubWindow()->isVisible());
        QVERIFY(Holds(main_->mdiArea()->activeSubWindow(), Focus()));
        ModalAnswerer::Shot(l.tag + QStringLiteral("-06-switch-") +
                            main_->mdiArea()->activeSubWindow()->objectName().toLower());
    }

    // 4. The employee window closed by its title bar's close box.
    {
        QMdiSubWindow* sub = main_->mdiArea()->activeSubWindow();
        QCOMPARE(sub->windowTitle(), l.employeeTitle);
        QVERIFY2(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint),
                 "the record window has no close box in its title bar");
        QStyleOptionTitleBar opt;
        opt.initFrom(sub);
        opt.subControls = QStyle::SC_All;
        opt.titleBarFlags = sub->windowFlags();
        opt.titleBarState = sub->windowState().toInt() | int(QStyle::State_Active);
        opt.state |= QStyle::State_Active;
        opt.text = sub->windowTitle();
        const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
        opt.rect = QRect(0, 0, sub->width(), height);
        const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt,
                                                       QStyle::SC_TitleBarCloseButton, sub);
        QVERIFY2(box.isValid() && sub->rect().contains(box),
                 "the record window's title bar has no close box");
        // The pointer goes there first: the title bar lights the button it is over.
        // The pointer crosses the title bar to the box, as a hand moves it: the
        // title bar takes a button as hovered only from the second motion over
        // it. The X server moves the pointer; its motion events come later.
        for (const QPoint at :
             {QPoint(sub->width() / 2, height / 2), box.center() - QPoint(2, 0), box.center()}) {
            QTest::mouseMove(sub, at);
            QTRY_COMPARE(QCursor::pos(), sub->mapToGlobal(at));
            QTest::qWait(300);
        }
        QTest::mouseClick(sub, Qt::LeftButton, {}, box.center());
        QTRY_VERIFY2(!main_->editor(EditorKind::Employee),
                     "clicking the close box did not close the employee window");
        QTRY_COMPARE(OpenWindows(), (QStringList{vehicleTitle, l.companyTitle}));
        QVERIFY(main_->mdiArea()->activeSubWindow());
        QVERIFY(OpenWindows().contains(ActiveTitle()));
        // Closing the window keeps the records.
        QCOMPARE(State().Db.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee")).toInt(), 1);
        QCOMPARE(main_->employeeLabel()->text(), l.employee);
        ModalAnswerer::Shot(l.tag + QStringLiteral("-07-closed"));
    }

    // 5. File > Exit.
    STEP(Menu(l.fileMenu, l.exitItem));
    QTRY_VERIFY(!main_->isVisible());
    QCOMPARE(main_->mdiArea()->subWindowList().size(), 0);
    QSettings saved(settingsFile, QSettings::IniFormat);
    QCOMPARE(saved.value("Settings/MainWidth").toInt(),
             opened.width() * MainScrn::TwipsPerPixelX());
    QCOMPARE(saved.value("CurrentCompany/Number").toInt(),
             State().Db.scalar(QStringLiteral("SELECT CompanyNumber FROM Company")).toInt());
    QCOMPARE(State().Db.scalar(QStringLiteral("SELECT COUNT(*) FROM Vehicle")).toInt(), 1);
    ModalAnswerer::Shot(l.tag + QStringLiteral("-08-exited"));

    // Only the language question came up, and no failure report.
    for (const auto& s : answerer.seen)
        QVERIFY2(!s.critical, qPrintable(s.text));
    QVERIFY2(answerer.seen.size() == 1, qPrintable(answerer.texts().join(QLatin1Char('\n'))));
    main_ = nullptr;
}

QTEST_MAIN(TstUserScenario)
#include "tst_user_scenario.moc"
