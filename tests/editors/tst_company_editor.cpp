/*
 * Drives the company window of a running program through EditorFixture. Each test seeds a small
 * database, opens the window, types or clicks into its fields and saves. It then checks what the
 * window shows and what the database holds. Message boxes are answered ahead of time through the
 * fixture's prompt recorder, which also keeps every box shown, so tests can check each box's text,
 * title, icon and default button. Fields are reached by number through txt(i) or by object name.
 */
#include "company_editor.h"
#include "core_state.h"
#include "currency.h"
#include "editor_fixture.h"
#include "nav_panel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// One dealership company with average costs of raw 300000000 and 310000000, which in
// ten-thousandths are 30,000 and 31,000. Employee 1, a salesperson, has a demo vehicle costing the
// same 30,000. Employee 2, a clerk, has an own car at 25,000.
QStringList Dealership() {
    return {QStringLiteral(
                "INSERT INTO Company (Name1, Prov, Language, Dealership, AveCostCurr, AveCostPlan) "
                "VALUES ('Lakeshore Motors', 'ON', 'E', 1, 300000000, 310000000)"),
            QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov, Salesperson) VALUES "
                           "(1, 'Seller', 'ON', 1), (1, 'Clerk', 'ON', 0)"),
            QStringLiteral(
                "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, Cost) VALUES "
                "(1, 1, 'Demo', 300000000), (1, 2, 'Own car', 250000000)")};
}
} // namespace

class TstCompanyEditor : public QObject {
    Q_OBJECT
private slots:
    void loadsAndSavesEveryField();
    void emptyNameAndLanguage_data();
    void emptyNameAndLanguage();
    void averageCostReachesSalespersonsVehicles();
    void fieldRanges_data();
    void fieldRanges();
    void dealershipKeptWhenUserSaysNo();
    void dealershipDroppedWhenUserSaysYes();
    void newCompany();
    void renamingMovesItInTheTree();
    void frenchWindow();
    void failedSaveKeepsTheRecord();
};

void TstCompanyEditor::loadsAndSavesEveryField() {
    EditorFixture fx(Dealership());
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    QCOMPARE(e->txt(1)->text(), QStringLiteral("Lakeshore Motors"));
    // Raw 300000000 divided by 10,000 gives the whole-dollar 30,000 shown in field 8.
    QCOMPARE(e->txt(8)->text(), QStringLiteral("30,000"));
    QVERIFY(!e->Dirty());
    QVERIFY(e->txt(8)->isEnabled());
    // Indexed by field number; the loop below skips 1, 8 and 9, so the empty entries at 8 and 9
    // are only placeholders.
    const QStringList values = {"F-101",
                                "Lakeshore Motors",
                                "Division Two",
                                "1 Lake St",
                                "Suite 5",
                                "Toronto",
                                "M5V 1A1",
                                "26",
                                "",
                                "",
                                "4",
                                "1"};
    for (int i : {0, 2, 3, 4, 5, 6, 7, 10, 11}) {
        e->txt(i)->clear();
        QTest::keyClicks(e->txt(i), values[i]);
    }
    // Typed in lower case, the province is stored as "ON".
    e->findChild<QComboBox*>(QStringLiteral("comProv"))->setEditText(QStringLiteral("on"));
    e->findChild<QCheckBox*>(QStringLiteral("chkLargeBusiness"))->click();
    e->findChild<QComboBox*>(QStringLiteral("comLanguage"))->setCurrentIndex(1);
    // Average costs are written in whole dollars when left.
    e->txt(9)->setFocus();
    e->txt(9)->clear();
    QTest::keyClicks(e->txt(9), QStringLiteral("12345.6"));
    e->txt(10)->setFocus();
    QCOMPARE(e->txt(9)->text(), QStringLiteral("12,346"));
    e->txt(9)->setFocus();
    e->txt(9)->clear();
    QTest::keyClicks(e->txt(9), QStringLiteral("-500"));
    e->txt(10)->setFocus();
    QCOMPARE(e->txt(9)->text(), QStringLiteral("(500)"));
    // A successful save clears the dirty flag.
    QVERIFY(e->Save());
    const Row r = fx.state.Db.select(QStringLiteral("SELECT * FROM Company")).first();
    QCOMPARE(r.value(QStringLiteral("FileNumber")).toString(), QStringLiteral("F-101"));
    QCOMPARE(r.value(QStringLiteral("Postal")).toString(), QStringLiteral("M5V 1A1"));
    QCOMPARE(r.value(QStringLiteral("Prov")).toString(), QStringLiteral("ON"));
    QCOMPARE(r.value(QStringLiteral("PayPeriods")).toInt(), 26);
    QCOMPARE(r.value(QStringLiteral("PayPeriodsToDateCur")).toInt(), 4);
    QCOMPARE(r.value(QStringLiteral("AveCostPlan")).value<Currency>(), Currency::fromWhole(-500));
    QCOMPARE(r.value(QStringLiteral("LargeBusiness")), QVariant(true));
    QCOMPARE(r.value(QStringLiteral("Language")).toString(), QStringLiteral("F"));
    QVERIFY(!e->Dirty());
}

// A language stored as "A" reads as English, index 0. A language that is neither English nor
// French takes the interface's, and the window counts as changed. An empty name is shown as a
// placeholder in the interface's language, and the window counts as changed.
void TstCompanyEditor::emptyNameAndLanguage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("stored A is English") << "Acme"
                                         << "A" << false << "Acme" << 0 << false;
    QTest::newRow("stored F") << "Acme"
                              << "F" << false << "Acme" << 1 << false;
    QTest::newRow("no language takes the interface's") << "Acme"
                                                       << "" << true << "Acme" << 1 << true;
    QTest::newRow("no name") << ""
                             << "E" << false << "(Unnamed company)" << 0 << true;
    QTest::newRow("no name, French") << ""
                                     << "E" << true << "(Nouvelle compagnie)" << 0 << true;
}

void TstCompanyEditor::emptyNameAndLanguage() {
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(bool, french);
    QFETCH(QString, shownName);
    QFETCH(int, languageIndex);
    QFETCH(bool, dirty);
    // A language stored as "X" is neither English nor French.
    EditorFixture fx(
        {QStringLiteral("INSERT INTO Company (Name1, Prov, Language) VALUES ('%1', 'ON', '%2')")
             .arg(name, language.isEmpty() ? QStringLiteral("X") : language)},
        french ? QStringLiteral("F") : QStringLiteral("E"));
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    QCOMPARE(e->txt(1)->text(), shownName);
    QCOMPARE(e->findChild<QComboBox*>(QStringLiteral("comLanguage"))->currentIndex(),
             languageIndex);
    QCOMPARE(e->Dirty(), dirty);
    // The main window's title ends in the name as shown, placeholder included.
    QCOMPARE(fx.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - ") + shownName);
    // Saving stores the name shown.
    QVERIFY(e->Save());
    QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(), shownName);
}

void TstCompanyEditor::averageCostReachesSalespersonsVehicles() {
    EditorFixture fx(Dealership());
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    // The planning-year average alone changes no vehicle.
    e->txt(9)->setText(QStringLiteral("33,000"));
    QVERIFY(e->Save());
    QCOMPARE(fx.value(QStringLiteral("SELECT Cost FROM Vehicle WHERE Description = 'Demo'"))
                 .value<Currency>(),
             Currency::fromWhole(30000));
    e->txt(8)->setText(QStringLiteral("32,000"));
    QVERIFY(e->Save());
    QCOMPARE(fx.value(QStringLiteral("SELECT Cost FROM Vehicle WHERE Description = 'Demo'"))
                 .value<Currency>(),
             Currency::fromWhole(32000));
    QCOMPARE(fx.value(QStringLiteral("SELECT Cost FROM Vehicle WHERE Description = 'Own car'"))
                 .value<Currency>(),
             Currency::fromWhole(25000));
}

// field is the txt number; left sends a Tab after typing. stored is the column read back as text,
// so 999999999 in field 8 is stored as 9999999990000, i.e. multiplied by 10,000. The range
// -999,999,999.99 to 999,999,999.99 refuses 1000000000.
void TstCompanyEditor::fieldRanges_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("left"); // false: saved with the focus still in the field
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");  // once accepted, amounts in ten-thousandths
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<bool>("french");
    const QString periods = QStringLiteral("Pay periods must be from 0 to 99");
    const QString money =
        QStringLiteral("Value must be in the range -999,999,999.99 to 999,999,999.99");

    QTest::newRow("most pay periods") << 7 << "99" << true << "PayPeriods"
                                      << "99" << QString() << false;
    QTest::newRow("no pay periods to date") << 11 << "0" << true << "PayPeriodsToDatePlan"
                                            << "0" << QString() << false;
    // The pay periods to date take any key.
    QTest::newRow("negative pay periods to date")
        << 10 << "-1" << true << "PayPeriodsToDateCur" << QString() << periods << false;
    QTest::newRow("negative pay periods, saved at once")
        << 11 << "-1" << false << "PayPeriodsToDatePlan" << QString() << periods << false;
    QTest::newRow("negative pay periods, in French")
        << 10 << "-1" << true << "PayPeriodsToDateCur" << QString()
        << "Les périodes de paie doivent être de 0 à 99" << true;
    QTest::newRow("largest average cost") << 8 << "999999999" << true << "AveCostCurr"
                                          << "9999999990000" << QString() << false;
    QTest::newRow("lowest average cost") << 9 << "-999999999" << true << "AveCostPlan"
                                         << "-9999999990000" << QString() << false;
    QTest::newRow("average cost above the range")
        << 8 << "1000000000" << true << "AveCostCurr" << QString() << money << false;
    QTest::newRow("average cost below the range, saved at once")
        << 9 << "-1000000000" << false << "AveCostPlan" << QString() << money << false;
}

// An average cost or a pay-period count out of range is refused when the field is
// left or the company saved; the focus stays in the field and nothing is stored.
void TstCompanyEditor::fieldRanges() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, left);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(bool, french);
    EditorFixture fx(Dealership(), french ? QStringLiteral("F") : QStringLiteral("E"));
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    // Reads the column back as text through the program's connection, so an amount comes back in
    // ten-thousandths.
    auto raw = [&] {
        return fx.state.Db.select(QStringLiteral("SELECT %1 FROM Company").arg(column), {}, false)
            .first()
            .at(0)
            .toString();
    };
    const QString before = raw();
    QLineEdit* f = e->txt(field);
    // The box's answer is queued before typing so that it is ready when the box appears.
    if (!message.isEmpty()) fx.env.prompts().answer(Answer::Ok);
    f->setFocus(Qt::TabFocusReason);
    f->selectAll();
    QTest::keyClicks(f, text);
    if (left) QTest::keyClick(f, Qt::Key_Tab);
    // Save is tried only if leaving the field showed no box. A row with left false reaches the
    // check inside Save instead, so both routes end with exactly one box.
    const bool saved = fx.env.prompts().shown.isEmpty() && e->Save();
    if (message.isEmpty()) {
        QVERIFY(saved);
        QVERIFY(fx.env.prompts().shown.isEmpty());
        QCOMPARE(raw(), stored);
        return;
    }
    QVERIFY(!saved);
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text, message);
    // In French the box carries the program's title; in English it carries "Invalid Entry".
    QCOMPARE(fx.env.prompts().last().title,
             french ? Core().AppTitle : QStringLiteral("Invalid Entry"));
    QCOMPARE(fx.env.prompts().last().icon, Icon::Warning);
    QVERIFY(fx.env.prompts().beeps > 0);
    // After the refusal the focus and typed text stay in the field, the window stays dirty and the
    // column keeps its old value.
    QVERIFY(f->hasFocus());
    QCOMPARE(f->text(), text);
    QVERIFY(e->Dirty());
    QCOMPARE(raw(), before);
}

void TstCompanyEditor::dealershipKeptWhenUserSaysNo() {
    EditorFixture fx(Dealership());
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    auto* dealer = e->findChild<QCheckBox*>(QStringLiteral("chkDealership"));
    dealer->click();
    QVERIFY(!e->txt(8)->isEnabled());
    // Unticking the dealership disables field 8. The queued answers are used in order: No for the
    // question whose default is button 1, then Ok for the notice that the company remains a
    // dealership. The box is ticked again, and the salesperson keeps the flag.
    fx.env.prompts().answer(Answer::No).answer(Answer::Ok);
    QVERIFY(e->Save());
    QCOMPARE(fx.env.prompts().shown[0].request.title,
             QStringLiteral("Change All Employees to Non-Salespeople?"));
    QCOMPARE(fx.env.prompts().shown[0].request.defaultButton, 1);
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Company will remain a dealership/leasing business."));
    QVERIFY(dealer->isChecked());
    QCOMPARE(fx.value(QStringLiteral("SELECT Dealership FROM Company")).toInt(), 1);
    QCOMPARE(
        fx.value(QStringLiteral("SELECT Salesperson FROM Employee WHERE Name = 'Seller'")).toInt(),
        1);
}

void TstCompanyEditor::dealershipDroppedWhenUserSaysYes() {
    EditorFixture fx(Dealership());
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    e->findChild<QCheckBox*>(QStringLiteral("chkDealership"))->click();
    // Yes clears the dealership and the salesperson flag of every employee.
    fx.env.prompts().answer(Answer::Yes);
    QVERIFY(e->Save());
    QCOMPARE(fx.value(QStringLiteral("SELECT Dealership FROM Company")).toInt(), 0);
    QCOMPARE(
        fx.value(QStringLiteral("SELECT count(*) FROM Employee WHERE Salesperson <> 0")).toInt(),
        0);
}

void TstCompanyEditor::newCompany() {
    EditorFixture fx;
    // CompanyNew stores a row at once, in English, so the count is already 1 before any save. The
    // window shows the placeholder name, is dirty, and puts the focus in field 0.
    fx.main()->CompanyNew();
    auto* e = dynamic_cast<CompanyEditor*>(fx.main()->editor(EditorKind::Company));
    QVERIFY(e);
    QCOMPARE(fx.value(QStringLiteral("SELECT count(*) FROM Company")).toInt(), 1);
    QCOMPARE(fx.value(QStringLiteral("SELECT Language FROM Company")).toString(),
             QStringLiteral("E"));
    QCOMPARE(e->txt(1)->text(), QStringLiteral("(Unnamed company)"));
    QVERIFY(e->Dirty());
    QCOMPARE(QApplication::focusWidget(), e->txt(0));
    QCOMPARE(fx.main()->leftPanel()->tree()->currentIndex().data().toString(), QString());
    // The province box's list opens on an empty box: choosing from it is no leaving.
    auto* prov = e->findChild<QComboBox*>(QStringLiteral("comProv"));
    prov->setFocus(Qt::MouseFocusReason);
    prov->showPopup();
    QTRY_VERIFY(prov->view()->isVisible());
    prov->view()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QVERIFY(fx.env.prompts().shown.isEmpty());
    prov->hidePopup();
    // Saving without a province is refused with the focus in the province box.
    fx.env.prompts().answer(Answer::Ok);
    QVERIFY(!e->Save());
    QCOMPARE(QApplication::focusWidget(), e->findChild<QComboBox*>(QStringLiteral("comProv")));
}

void TstCompanyEditor::renamingMovesItInTheTree() {
    EditorFixture fx(
        {QStringLiteral("INSERT INTO Company (Name1, Prov, Language) VALUES ('Alpha', 'ON', 'E'), "
                        "('Beta', 'ON', 'E')")});
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    NavTree* tree = fx.main()->leftPanel()->tree();
    // The first top-level item of the tree holds the companies, and its first child is Alpha.
    const QModelIndex root = tree->model()->index(0, 0);
    const QPersistentModelIndex first = tree->model()->index(0, 0, root);
    e->txt(5)->setText(QStringLiteral("Kingston"));
    QVERIFY(e->Save());
    // No rename: the same tree, not read again.
    QVERIFY(first.isValid());
    QCOMPARE(QModelIndex(first), tree->model()->index(0, 0, tree->model()->index(0, 0)));
    // Renaming Alpha to Zulu re-sorts the list, puts Beta first, keeps Zulu selected and updates
    // the main window's title.
    e->txt(1)->setText(QStringLiteral("Zulu"));
    QVERIFY(e->Save());
    const QModelIndex companies = tree->model()->index(0, 0);
    QCOMPARE(tree->model()->index(0, 0, companies).data().toString(), QStringLiteral("Beta"));
    QCOMPARE(tree->model()->index(1, 0, companies).data().toString(), QStringLiteral("Zulu"));
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Zulu"));
    QCOMPARE(fx.main()->windowTitle(), QStringLiteral("Korimbo Ruva (2015) - Zulu"));
}

void TstCompanyEditor::frenchWindow() {
    EditorFixture fx(Dealership(), QStringLiteral("F"));
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    QCOMPARE(e->windowTitle(), QStringLiteral("Compagnies"));
    QCOMPARE(e->findChild<QLabel*>(QStringLiteral("lblAveCost0"))->text(),
             QStringLiteral("Coût moyen (2015)"));
    QCOMPARE(e->findChild<QCheckBox*>(QStringLiteral("chkDealership"))->text(),
             QStringLiteral("Concessionaire automobile"));
    auto* language = e->findChild<QComboBox*>(QStringLiteral("comLanguage"));
    QCOMPARE(language->itemText(0), QStringLiteral("Anglais"));
    // Stored as "A" for English in French.
    language->setCurrentIndex(0);
    QVERIFY(e->Save());
    QCOMPARE(fx.value(QStringLiteral("SELECT Language FROM Company")).toString(),
             QStringLiteral("A"));
}

void TstCompanyEditor::failedSaveKeepsTheRecord() {
    EditorFixture fx(Dealership());
    auto* e = fx.open<CompanyEditor>(EditorKind::Company);
    // A temporary trigger on the program's own connection makes every Company update fail.
    fx.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Company BEGIN SELECT "
                           "RAISE(ABORT, 'locked'); END"));
    e->txt(8)->setText(QStringLiteral("40,000"));
    fx.env.prompts().answer(Answer::Ok);
    // The refusal is reported in a box titled with the failing routine's name, and the window
    // stays dirty. Neither the company nor the salesperson's vehicle changes, so the vehicle cost
    // is not written on its own. Once the trigger is dropped, the same pending edit saves.
    QVERIFY(!e->Save());
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Company.UpdateCompany"));
    QVERIFY(e->Dirty());
    // Neither the company nor the salesperson's vehicle changed.
    QCOMPARE(fx.value(QStringLiteral("SELECT AveCostCurr FROM Company")).value<Currency>(),
             Currency::fromWhole(30000));
    QCOMPARE(fx.value(QStringLiteral("SELECT Cost FROM Vehicle WHERE Description = 'Demo'"))
                 .value<Currency>(),
             Currency::fromWhole(30000));
    fx.exec(QStringLiteral("DROP TRIGGER refuse"));
    QVERIFY(e->Save());
    QCOMPARE(fx.value(QStringLiteral("SELECT AveCostCurr FROM Company")).value<Currency>(),
             Currency::fromWhole(40000));
}

QTEST_MAIN(TstCompanyEditor)
#include "tst_company_editor.moc"
