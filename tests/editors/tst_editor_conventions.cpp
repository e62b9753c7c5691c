/*
 * Checks the editing conventions shared by the record windows, mostly through the company window,
 * over a database seeded from the SQL statements below. Each slot builds its own EditorFixture and
 * drives the editor with simulated keys, mouse clicks, or direct calls to MoveTo, Save and close.
 * It then checks the editor's fields, its Dirty flag, the stored rows read through fx.value, and
 * the prompts recorded by fx.env.prompts(). Answers to save questions and warnings are queued on
 * that prompt recorder before the action that raises them, so the order of answer() calls must
 * match the order in which the questions appear. Data-driven slots get their rows from the
 * matching _data functions.
 */
#include "company_editor.h"
#include "editor_fixture.h"
#include "key_filter.h"
#include "nav_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QToolBar>

namespace {
// Two companies in name order. Slots rely on the window opening on the first company (in Ontario,
// with no City set), with Next or Last reaching the second.
const QStringList kTwoCompanies = {
    QStringLiteral(
        "INSERT INTO Company (Name1, Prov, Language, PayPeriods) VALUES ('Alpha', 'ON', 'E', 26), "
        "('Beta', 'QC', 'F', 52)"),
};
// The exact save question the company window asks. It is compared word for word, so any change to
// the prompt text must be made here too.
const QString kCompanyQuestion = QStringLiteral("Do you want to save changes to Company record?");

// A company with one employee who has one vehicle, so that every window opens.
const QStringList kOneOfEach = {
    QStringLiteral("INSERT INTO Company (Name1, Prov, Language, PayPeriods) VALUES "
                   "('Alpha', 'ON', 'E', 26)"),
    QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov, Salesperson, PayPeriods, "
                   "Language, CurrentVehicleNumber) VALUES (1, 'Tremblay, Marie', 'ON', 0, 26, "
                   "'E', 0)"),
    QStringLiteral("INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, "
                   "DateAvailable, DateReturned, Leased, CostType, Cost, DaysAvailableCur, "
                   "DaysAvailablePlan, TotalKmCur, PersonalKmCur, TotalKmPlan, PersonalKmPlan, "
                   "OpCostReimbCur, OpCostReimbPlan, ActualCostCur, ActualCostPlan, GSTRate, "
                   "PSTRate) VALUES (1, 1, 'Ford Escape', '2015-01-01', '0100-01-01', 0, 'C', "
                   "250000000, 365, 366, 1000, 0, 0, 0, 0, 0, 0, 0, 500, 800)"),
};

// Where the close box of a record window's title bar is; empty when it has none.
QRect CloseBox(QMdiSubWindow* sub) {
    // Fills a title-bar style option from the sub-window's own flags and state, so the style lays
    // out the same buttons it paints; SC_All asks for every sub-control.
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.subControls = QStyle::SC_All;
    // The title bar sits inside the frame, so its rectangle starts one frame width in from each
    // edge. For example, a 400-pixel-wide window with a 4-pixel frame gives a bar at x 4 with
    // width 392.
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(border, border, sub->width() - 2 * border, height);
    // The rectangle is empty when the style gives the window no close button, which closeBox
    // checks before clicking.
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton,
                                        sub);
}

// Clicks the close box as the user does: the pointer reaches it, then clicks.
void ClickCloseBox(QMdiSubWindow* sub) {
    // Centre of the box in the sub-window's own coordinates. The move event carries both that
    // local point and its global position, as a real pointer move would.
    const QPoint at = CloseBox(sub).center();
    QMouseEvent move(QEvent::MouseMove, at, sub->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the move synchronously, so the sub-window has seen the pointer over the
    // box before the click arrives.
    QApplication::sendEvent(sub, &move);
    QTest::mouseClick(sub, Qt::LeftButton, {}, at);
}
} // namespace

// Each private slot runs as a test function; a slot named X_data supplies the rows for slot X.
class TstEditorConventions : public QObject {
    Q_OBJECT
private slots:
    void keyTemplates_data();
    void keyTemplates();
    void typedKeysAreFiltered();
    void toolbarAndShortcuts();
    void movesAskToSaveFirst();
    void leavingTheProvinceBoxIsNoChange();
    void noMoveAtTheEnds();
    void invalidRecordKeepsTheWindow();
    void closingAsks();
    void closeBox_data();
    void closeBox();
    void windowKeys_data();
    void windowKeys();
    void unnamedCompanyAsksOnce_data();
    void unnamedCompanyAsksOnce();
};

// Each row gives a key template and two strings of characters: each character of the second column
// must pass IsValidKey for that template, and each one of the third must fail. The first row also
// lists backspace, tab and carriage return as accepted.
void TstEditorConventions::keyTemplates_data() {
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("refused");
    QTest::newRow("whole non-negative") << "NZ+"
                                        << "0123456789 \b\t\r"
                                        << "-.,aZ(";
    QTest::newRow("rates") << "N+"
                           << "09 .,"
                           << "-a";
    QTest::newRow("amounts with a sign") << "N"
                                         << "09 -.,"
                                         << "a(";
    QTest::newRow("telephone") << "PZ+"
                               << "09 ()-"
                               << ".a";
    QTest::newRow("yes or no") << "yz+"
                               << "YyNn5"
                               << "xA.";
    QTest::newRow("file name") << "F"
                               << "abc-_(é.,"
                               << " :;/\\|<>*?";
}

void TstEditorConventions::keyTemplates() {
    QFETCH(QString, templ);
    QFETCH(QString, accepted);
    QFETCH(QString, refused);
    // QVERIFY2 prints the failing character, so a broken row shows which key slipped through or
    // was refused.
    for (QChar c : accepted)
        QVERIFY2(IsValidKey(c, templ), qPrintable(QString(c)));
    for (QChar c : refused)
        QVERIFY2(!IsValidKey(c, templ), qPrintable(QString(c)));
}

// Typing "2a-.6" into pay periods keeps only "26" and beeps once for each of the three refused
// characters. The beep count accumulates over the whole fixture.
void TstEditorConventions::typedKeysAreFiltered() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    QLineEdit* payPeriods = e->txt(7);
    QLineEdit* aveCost = e->txt(8);
    payPeriods->clear();
    QTest::keyClicks(payPeriods, QStringLiteral("2a-.6"));
    QCOMPARE(payPeriods->text(), QStringLiteral("26"));
    QCOMPARE(fx.env.prompts().beeps, 3);
    // Field 8 is enabled before typing so that it handles the keys. Unlike pay periods, its filter
    // lets the minus sign through, so "-500" stays whole.
    aveCost->setEnabled(true);
    aveCost->clear();
    QTest::keyClicks(aveCost, QStringLiteral("-500"));
    QCOMPARE(aveCost->text(), QStringLiteral("-500"));
    // Pasting with the keyboard is refused in a filtered field.
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    // Ctrl+V with "abc" on the clipboard leaves "26" unchanged and raises the beep count from
    // three to four.
    QTest::keyClick(payPeriods, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(payPeriods->text(), QStringLiteral("26"));
    QCOMPARE(fx.env.prompts().beeps, 4);
    // A free field takes anything.
    e->txt(5)->clear();
    // Field 5 has no template, so letters, the hyphen, a space and digits all stay.
    QTest::keyClicks(e->txt(5), QStringLiteral("Montreal-Nord 2"));
    QCOMPARE(e->txt(5)->text(), QStringLiteral("Montreal-Nord 2"));
}

// Object names, not captions, identify the toolbar actions, so the expected list does not depend
// on the language; its order is the toolbar's left-to-right order.
void TstEditorConventions::toolbarAndShortcuts() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    QStringList keys, tips;
    for (QAction* a : e->toolBar()->actions()) {
        keys << a->objectName();
        tips << a->toolTip();
    }
    QCOMPARE(keys, QStringList({"New", "Save", "Print", "Employees", "Vehicles", "Delete", "First",
                                "Previous", "Next", "Last"}));
    // Tooltips carry the shortcut in parentheses; index 5 is Delete in the list above.
    QCOMPARE(tips.first(), QStringLiteral("New (Ctrl+N)"));
    QCOMPARE(tips[5], QStringLiteral("Delete (Ctrl+D)"));
    // Ctrl+L with Shift held still moves to the last company.
    e->txt(0)->setFocus();
    // Ctrl+L still reaches the last company with Shift held, moving from the first company to the
    // second.
    QTest::keyClick(e->txt(0), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Beta"));
    // With only two companies, landing back on the first holds whether Ctrl+Comma steps back one
    // record or jumps to the start.
    QTest::keyClick(e->txt(0), Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
    // Ctrl+S saves.
    e->txt(5)->setText(QStringLiteral("Toronto"));
    // setText marks the record changed without any typing. Ctrl+S must then both clear Dirty and
    // write City, which is read back from the table.
    QVERIFY(e->Dirty());
    QTest::keyClick(e->txt(5), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!e->Dirty());
    QCOMPARE(fx.value(QStringLiteral("SELECT City FROM Company WHERE Name1 = 'Alpha'")).toString(),
             QStringLiteral("Toronto"));
}

// A move with unsaved edits asks the company save question with Yes, No and Cancel. Cancel leaves
// both the position and the typed City as they were.
void TstEditorConventions::movesAskToSaveFirst() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    e->txt(5)->setText(QStringLiteral("Changed"));
    fx.env.prompts().answer(Answer::Cancel);
    e->MoveTo(EditorBase::Move::Next);
    QCOMPARE(fx.env.prompts().last().text, kCompanyQuestion);
    QCOMPARE(fx.env.prompts().last().buttons, Buttons::YesNoCancel);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
    QCOMPARE(e->txt(5)->text(), QStringLiteral("Changed"));
    // No drops the edit and moves on.
    fx.env.prompts().answer(Answer::No);
    // After No the window moves to the second company and is clean, and the first company's City
    // is still null in the table.
    e->MoveTo(EditorBase::Move::Next);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Beta"));
    QVERIFY(!e->Dirty());
    QVERIFY(fx.value(QStringLiteral("SELECT City FROM Company WHERE Name1 = 'Alpha'")).isNull());
}

// Leaving a typed-in box makes it pick the item its text names: the index
// changes, the value does not, and the record stays clean.
void TstEditorConventions::leavingTheProvinceBoxIsNoChange() {
    // editingFinished is emitted directly to stand in for focus leaving the box. The box then
    // selects the list item matching "ON", so its index moves off its starting value while the
    // text and Dirty stay unchanged.
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    auto* prov = e->findChild<QComboBox*>(QStringLiteral("comProv"));
    QCOMPARE(prov->currentText(), QStringLiteral("ON"));
    const int index = prov->currentIndex();
    emit prov->lineEdit()->editingFinished();
    QVERIFY(prov->currentIndex() != index);
    QVERIFY(!e->Dirty());
    // A province typed over it is a change.
    prov->lineEdit()->selectAll();
    // Typing "QC" over the selected text does change the value, so Dirty turns on.
    QTest::keyClicks(prov->lineEdit(), QStringLiteral("QC"));
    QVERIFY(e->Dirty());
}

// The window is already on the first company, so First and Previous have nowhere to go. No save
// question is shown even though City was edited, and the first company stays shown.
void TstEditorConventions::noMoveAtTheEnds() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    e->txt(5)->setText(QStringLiteral("Changed"));
    e->MoveTo(EditorBase::Move::First);
    e->MoveTo(EditorBase::Move::Previous);
    QVERIFY(fx.env.prompts().shown.isEmpty()); // nothing asked, nothing moved
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
}

// "NU" is set as the province. The queued Yes answers the save question and the queued Ok
// dismisses the warning that follows. The move is dropped, the window stays on the first company,
// and the table keeps "ON".
void TstEditorConventions::invalidRecordKeepsTheWindow() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    auto* prov = e->findChild<QComboBox*>(QStringLiteral("comProv"));
    prov->setEditText(QStringLiteral("NU"));
    fx.env.prompts().answer(Answer::Yes).answer(Answer::Ok);
    e->MoveTo(EditorBase::Move::Next);
    QCOMPARE(fx.env.prompts().last().text, QStringLiteral("Please enter a valid province code."));
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
    QCOMPARE(fx.value(QStringLiteral("SELECT Prov FROM Company WHERE Name1 = 'Alpha'")).toString(),
             QStringLiteral("ON"));
}

// Closing the main window with a changed company asks the save question. Cancel makes close()
// return false, and the company editor is still known to the main window.
void TstEditorConventions::closingAsks() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    e->txt(5)->setText(QStringLiteral("Changed"));
    // Cancel keeps the window, and keeps the program running too.
    fx.env.prompts().answer(Answer::Cancel);
    QVERIFY(!fx.main()->close());
    QVERIFY(fx.main()->editor(EditorKind::Company));
    // Escape asks again; Yes saves and closes.
    fx.env.prompts().answer(Answer::Yes);
    // Escape in a field asks again. With Yes, the City is saved and the editor goes away;
    // QTRY_VERIFY polls, which allows for a close that completes later.
    QTest::keyClick(e->txt(5), Qt::Key_Escape);
    QTRY_VERIFY(!fx.main()->editor(EditorKind::Company));
    QCOMPARE(fx.value(QStringLiteral("SELECT City FROM Company WHERE Name1 = 'Alpha'")).toString(),
             QStringLiteral("Changed"));
    // The main window's title then ends with the current company's name.
    QCOMPARE(fx.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - Alpha"));
}

// Each row is one answer to the question the close box raises: whether the sub-window should be
// gone afterwards, and the City expected in the table. A null City reads as an empty string, so ""
// means nothing was saved.
void TstEditorConventions::closeBox_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Yes saves and closes") << int(Answer::Yes) << true << "Changed";
    QTest::newRow("No drops the edit and closes") << int(Answer::No) << true << "";
    QTest::newRow("Cancel keeps the window") << int(Answer::Cancel) << false << "";
}

// The close box asks the save question as Alt+X does.
void TstEditorConventions::closeBox() {
    // answer is kept as an int column and passed to the prompt recorder as is.
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    EditorFixture fx(kTwoCompanies);
    // The main window is activated and waited for before any click, so the title-bar click reaches
    // an active window as it would for a user.
    fx.main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fx.main()));
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    // The editor's parent is its MDI sub-window. QPointer turns null when that sub-window is
    // deleted, which is how closing is detected.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(e->parentWidget());
    QVERIFY(sub);
    QVERIFY(!CloseBox(sub).isEmpty());
    e->txt(5)->setText(QStringLiteral("Changed"));
    fx.env.prompts().answer(answer);
    ClickCloseBox(sub);
    // Exactly one question is asked whatever the answer, the same one asked when closing with the
    // keyboard.
    QCOMPARE(fx.env.prompts().texts(), QStringList{kCompanyQuestion});
    if (closed)
        QTRY_VERIFY(sub.isNull());
    else
        QVERIFY(sub && sub->isVisible() && fx.main()->editor(EditorKind::Company));
    QCOMPARE(fx.value(QStringLiteral("SELECT City FROM Company WHERE Name1 = 'Alpha'")).toString(),
             stored);
}

// Four window-to-window keys are checked in both English and French, with the same letters in each
// language. addRow formats the row name from the language code.
void TstEditorConventions::windowKeys_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("opens");
    for (const char* language : {"E", "F"}) {
        const QString l = QLatin1String(language);
        QTest::addRow("%s: Alt+C in the vehicle window", language)
            << l << int(EditorKind::Vehicle) << int(Qt::Key_C) << int(EditorKind::Company);
        QTest::addRow("%s: Alt+E in the company window", language)
            << l << int(EditorKind::Company) << int(Qt::Key_E) << int(EditorKind::Employee);
        QTest::addRow("%s: Alt+V in the employee window", language)
            << l << int(EditorKind::Employee) << int(Qt::Key_V) << int(EditorKind::Vehicle);
        QTest::addRow("%s: Alt+E in the vehicle window", language)
            << l << int(EditorKind::Vehicle) << int(Qt::Key_E) << int(EditorKind::Employee);
    }
}

// In a record window, Alt+C, Alt+E and Alt+V open the windows its toolbar names,
// not the menus with those access letters.
void TstEditorConventions::windowKeys() {
    // from, key and opens hold EditorKind and Qt::Key values as ints and are cast back below.
    QFETCH(QString, language);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, opens);
    // kOneOfEach supplies a company, an employee and a vehicle so that all three windows can open.
    // The second argument chooses the language.
    EditorFixture fx(kOneOfEach, language);
    fx.main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fx.main()));
    EditorBase* e = fx.open(EditorKind(from));
    QVERIFY(e);
    // Focus goes to the first text field, so the Alt key press starts from an editing field where
    // a menu access letter could also match.
    auto* field = e->findChild<QLineEdit*>(QStringLiteral("txt0"));
    QVERIFY(field);
    field->setFocus();
    const QString text = field->text();
    QTest::keyClick(field, Qt::Key(key), Qt::AltModifier);
    // No popup and no visible menu means the key was not taken as a menu access letter. The
    // unchanged field text shows it was not typed in either.
    QVERIFY(!QApplication::activePopupWidget());
    for (QMenu* menu : fx.main()->findChildren<QMenu*>())
        QVERIFY2(!menu->isVisible(), qPrintable(menu->title()));
    QCOMPARE(field->text(), text);
    // The window the key names must exist and be the active sub-window, whose widget must be the
    // one returned by the opened editor's window().
    RecordEditor* opened = fx.main()->editor(EditorKind(opens));
    QVERIFY(opened);
    QVERIFY(fx.main()->mdiArea()->activeSubWindow());
    QCOMPARE(fx.main()->mdiArea()->activeSubWindow()->widget(), opened->window());
}

// The four ways of leaving a new company that has not been saved.
void TstEditorConventions::unnamedCompanyAsksOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("closing the window") << "close";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("moving to another company") << "move";
    QTest::newRow("picking another company in the tree") << "tree";
}

// A new company is named "(Unnamed company)" and counts as changed; answering No
// when leaving it is the only question.
void TstEditorConventions::unnamedCompanyAsksOnce() {
    // CompanyNew adds a company that the editor shows as already Dirty. Only one No is queued, and
    // the final comparison fails if any second question is shown.
    QFETCH(QString, how);
    EditorFixture fx(kTwoCompanies);
    fx.main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fx.main()));
    fx.main()->CompanyNew();
    auto* e = dynamic_cast<CompanyEditor*>(fx.main()->editor(EditorKind::Company));
    QVERIFY(e && e->Dirty());
    QPointer<QWidget> sub = e->parentWidget();
    fx.env.prompts().answer(Answer::No);
    // close() must return true, because No lets the window go; the QPointer clears once the
    // sub-window is deleted.
    if (how == QLatin1String("close")) {
        QVERIFY(sub->close());
        QTRY_VERIFY(sub.isNull());
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(e->txt(0), Qt::Key_Escape);
        QTRY_VERIFY(sub.isNull());
    } else if (how == QLatin1String("tree")) {
        // The tree is searched recursively for the exact text "Alpha". Exactly one match is
        // required so the selection is unambiguous, and MoveToSelectedItem must then report
        // success.
        NavTree* tree = fx.main()->leftPanel()->tree();
        const auto items = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                QStringLiteral("Alpha"), -1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        tree->setCurrentIndex(items.first());
        QVERIFY(fx.main()->leftPanel()->MoveToSelectedItem());
        QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
    } else {
        // The "move" row reaches the first company through MoveTo.
        e->MoveTo(EditorBase::Move::First);
        QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
    }
    // A short wait lets any question raised after the action appear before the prompt texts are
    // compared.
    QTest::qWait(50);
    QCOMPARE(fx.env.prompts().texts(), QStringList{kCompanyQuestion});
}

QTEST_MAIN(TstEditorConventions)
#include "tst_editor_conventions.moc"
