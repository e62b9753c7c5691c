#include "company_editor.h"
#include "editor_fixture.h"
#include "key_filter.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>

namespace {
const QStringList kTwoCompanies = {
    QStringLiteral(
        "INSERT INTO Company (Name1, Prov, Language, PayPeriods) VALUES ('Alpha', 'ON', 'E', 26), "
        "('Beta', 'QC', 'F', 52)"),
};
const QString kCompanyQuestion = QStringLiteral("Do you want to save changes to Company record?");
} // namespace

class TstEditorConventions : public QObject {
    Q_OBJECT
private slots:
    void keyTemplates_data();
    void keyTemplates();
    void typedKeysAreFiltered();
    void toolbarAndShortcuts();
    void movesAskToSaveFirst();
    void noMoveAtTheEnds();
    void invalidRecordKeepsTheWindow();
    void closingAsks();
};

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
    for (QChar c : accepted)
        QVERIFY2(IsValidKey(c, templ), qPrintable(QString(c)));
    for (QChar c : refused)
        QVERIFY2(!IsValidKey(c, templ), qPrintable(QString(c)));
}

void TstEditorConventions::typedKeysAreFiltered() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    QLineEdit* payPeriods = e->txt(7);
    QLineEdit* aveCost = e->txt(8);
    payPeriods->clear();
    QTest::keyClicks(payPeriods, QStringLiteral("2a-.6"));
    QCOMPARE(payPeriods->text(), QStringLiteral("26"));
    QCOMPARE(fx.env.prompts().beeps, 3);
    aveCost->setEnabled(true);
    aveCost->clear();
    QTest::keyClicks(aveCost, QStringLiteral("-500"));
    QCOMPARE(aveCost->text(), QStringLiteral("-500"));
    // Pasting with the keyboard is refused in a filtered field.
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(payPeriods, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(payPeriods->text(), QStringLiteral("26"));
    QCOMPARE(fx.env.prompts().beeps, 4);
    // A free field takes anything.
    e->txt(5)->clear();
    QTest::keyClicks(e->txt(5), QStringLiteral("Montreal-Nord 2"));
    QCOMPARE(e->txt(5)->text(), QStringLiteral("Montreal-Nord 2"));
}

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
    QCOMPARE(tips.first(), QStringLiteral("New (Ctrl+N)"));
    QCOMPARE(tips[5], QStringLiteral("Delete (Ctrl+D)"));
    // Ctrl+L with Shift held still moves to the last company.
    e->txt(0)->setFocus();
    QTest::keyClick(e->txt(0), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Beta"));
    QTest::keyClick(e->txt(0), Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
    // Ctrl+S saves.
    e->txt(5)->setText(QStringLiteral("Toronto"));
    QVERIFY(e->Dirty());
    QTest::keyClick(e->txt(5), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!e->Dirty());
    QCOMPARE(fx.value(QStringLiteral("SELECT City FROM Company WHERE Name1 = 'Alpha'")).toString(),
             QStringLiteral("Toronto"));
}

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
    e->MoveTo(EditorBase::Move::Next);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Beta"));
    QVERIFY(!e->Dirty());
    QVERIFY(fx.value(QStringLiteral("SELECT City FROM Company WHERE Name1 = 'Alpha'")).isNull());
}

void TstEditorConventions::noMoveAtTheEnds() {
    EditorFixture fx(kTwoCompanies);
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    e->txt(5)->setText(QStringLiteral("Changed"));
    e->MoveTo(EditorBase::Move::First);
    e->MoveTo(EditorBase::Move::Previous);
    QVERIFY(fx.env.prompts().shown.isEmpty()); // nothing asked, nothing moved
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Alpha"));
}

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
    QTest::keyClick(e->txt(5), Qt::Key_Escape);
    QTRY_VERIFY(!fx.main()->editor(EditorKind::Company));
    QCOMPARE(fx.value(QStringLiteral("SELECT City FROM Company WHERE Name1 = 'Alpha'")).toString(),
             QStringLiteral("Changed"));
    QCOMPARE(fx.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - Alpha"));
}

QTEST_MAIN(TstEditorConventions)
#include "tst_editor_conventions.moc"
