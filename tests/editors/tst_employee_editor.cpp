/*
 * Checks the employee window: loading and saving each field, the benefit figures in its labels,
 * its vehicle list, and its behaviour with invalid input, failed writes and edits made through
 * another connection. The helpers build SQL inserts for company 1, its employees and their
 * vehicles, with amounts scaled to ten-thousandths of a dollar by Dollars. They also find child
 * widgets by object name and drive them as a user would: typing and leaving with Tab, clicking
 * check boxes, triggering toolbar actions. Each slot seeds its own EditorFixture, opens the window
 * through Open, acts, then reads back labels and stored rows through fx.value, StoredText or Raw.
 * Questions are answered by queuing answers on fx.env.prompts() before the action that asks them.
 */
#include "company_editor.h"
#include "core_state.h"
#include "currency.h"
#include "database.h"
#include "editor_fixture.h"
#include "employee_editor.h"
#include "field_ranges.h"
#include "vehicle_editor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// Amounts as stored: ten-thousandths of a dollar.
QString Dollars(int dollars) {
    // The value is widened to 64 bits before scaling, so 999,999,999 dollars gives
    // 9,999,999,990,000 rather than overflowing an int; 30,000 gives "300000000".
    return QString::number(qint64(dollars) * 10000);
}

// Every helper below refers to this company as number 1. New employees are expected to copy its
// province, its 24 pay periods and its 5 to date. Its dealership flag decides whether the
// salesperson box is enabled, and salespersonVehicles expects its average cost of 30,000.
QString Company(bool dealership, const QString& language = QStringLiteral("E")) {
    return QStringLiteral(
               "INSERT INTO Company (Name1, Prov, Language, Dealership, AveCostCurr, AveCostPlan, "
               "PayPeriods, PayPeriodsToDateCur, PayPeriodsToDatePlan) "
               "VALUES ('Lakeshore Motors', 'QC', '%1', %2, %3, 0, 24, 5, 0)")
        .arg(language)
        .arg(dealership ? 1 : 0)
        .arg(Dollars(30000));
}

// An employee of company 1, working in Ontario unless the columns say otherwise.
QString Employee(const QString& name, QString columns = {}, QString values = {}) {
    // The check is a substring test, so any column list naming Prov skips the default. It also
    // keeps %1 from being empty, which would leave a dangling comma after Language. For example,
    // Employee(name, "Salesperson", "1") inserts columns "Salesperson, Prov" with values "1,
    // 'ON'".
    if (!columns.contains(QLatin1String("Prov"))) {
        columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("Prov");
        values += (values.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("'ON'");
    }
    // Values are spliced in as SQL text, so string values must carry their own quotes, as 'QC'
    // does.
    return QStringLiteral(
               "INSERT INTO Employee (CompanyNumber, Name, Language, %1) VALUES (1, '%2', 'E', %3)")
        .arg(columns, name, values);
}

// The default vehicle is owned, costs 30,000 and is available 365 days, with 5,000 of 20,000 km
// personal. Slots override only the fields they need through designated initializers.
struct Vehicle {
    QString description = QStringLiteral("Sedan");
    QString from = QStringLiteral("2015-01-01");
    QString to = QStringLiteral("0100-01-01");
    bool leased = false;
    int cost = 30000;
    int days = 365;
    int totalKm = 20000;
    int personalKm = 5000;
};

// Vehicles belong to employee 1 unless another number is passed. A leased vehicle gets cost type
// "M" and an owned one "C", and the cost is scaled by Dollars. GST, PST, reimbursements and
// plan-year figures start at zero, so slots set any they need with later UPDATE statements.
QString Insert(const Vehicle& v, int employee = 1) {
    return QStringLiteral(
               "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, SerialNumber, "
               "DateAvailable, DateReturned, Leased, CostType, Cost, GST, PST, DaysAvailableCur, "
               "TotalKmCur, PersonalKmCur, DaysAvailablePlan, TotalKmPlan, PersonalKmPlan, "
               "SBCReimbCur, OpCostReimbCur, ActualCostCur, SBCReimbPlan, OpCostReimbPlan, "
               "ActualCostPlan, GSTPlan, PSTPlan) VALUES (1, %1, '%2', 'SN-1', '%3', '%4', %5, "
               "'%6', %7, 0, 0, %8, %9, %10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)")
        .arg(employee)
        .arg(v.description, v.from, v.to)
        .arg(v.leased ? 1 : 0)
        .arg(v.leased ? QStringLiteral("M") : QStringLiteral("C"))
        .arg(Dollars(v.cost))
        .arg(v.days)
        .arg(v.totalKm)
        .arg(v.personalKm);
}

// qFatal stops the run at once when a widget is missing and names it, rather than letting a null
// pointer crash a later call.
template <typename T> T* Child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no child %s", qPrintable(name));
    return c;
}
// Text fields are named txt0, txt1 and so on; Txt(e, 5) looks up "txt5".
QLineEdit* Txt(QWidget* w, int i) {
    return Child<QLineEdit>(w, QStringLiteral("txt%1").arg(i));
}
QString Label(QWidget* w, const QString& name) {
    return Child<QLabel>(w, name)->text();
}
// isVisibleTo checks visibility relative to the editor, so a child counts as shown whether or not
// the editor itself is on screen.
bool Shown(QWidget* w, const QString& name) {
    return Child<QWidget>(w, name)->isVisibleTo(w);
}

// Replaces a field's text by typing, then leaves it with Tab.
void Type(QLineEdit* field, const QString& text) {
    // Focus and a full selection come first so the typed text replaces the old value instead of
    // joining it. An empty text is entered as a Backspace on the selection.
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    // Tab leaves the field; the slots below expect formatting and recomputed figures to appear at
    // that point.
    QTest::keyClick(field, Qt::Key_Tab);
}

// Clicks a check box on its box, not somewhere right of its caption.
void Click(QCheckBox* box) {
    // The point x = 8 at mid-height aims at the indicator at the box's left edge.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Closes the window as its close box does; true once it is gone.
bool CloseWindow(EmployeeEditor* e) {
    // The editor's parent is its sub-window. A missing parent or a refused close, as after Cancel,
    // returns false.
    QPointer<QWidget> sub = e->parentWidget();
    if (!sub || !sub->close()) return false;
    // Gone before the main window goes, as in the running program.
    return QTest::qWaitFor([&] { return sub.isNull(); });
}

// Triggers the toolbar action named "Save" directly, so the save runs with the same questions as
// from the toolbar.
void ClickSave(EmployeeEditor* e) {
    Child<QAction>(e->toolBar(), QStringLiteral("Save"))->trigger();
}

// Opens the window as the Employee, Edit command does, with the main window active
// so that focus moves as it does for the user.
EmployeeEditor* Open(EditorFixture& fx) {
    // A failed activation only gives a warning, and the window is still opened.
    fx.main()->activateWindow();
    if (!QTest::qWaitForWindowActive(fx.main())) qWarning("main window not active");
    return fx.open<EmployeeEditor>(EditorKind::Employee);
}

// A field of employee 1 as stored: amounts in ten-thousandths.
QString Raw(EditorFixture& fx, const QString& column) {
    // Reads the column through the database object and returns the raw stored text, so amounts
    // come back scaled: 999,999,999 reads as "9999999990000".
    return fx.state.Db
        .select(QStringLiteral("SELECT %1 FROM Employee WHERE EmployeeNumber = 1").arg(column), {},
                false)
        .first()
        .at(0)
        .toString();
}

// Like Raw, but goes through fx.value with a bound employee number, so other employees can be
// read.
QString StoredText(EditorFixture& fx, const QString& column, int employee = 1) {
    return fx
        .value(QStringLiteral("SELECT %1 FROM Employee WHERE EmployeeNumber = ?").arg(column),
               {employee})
        .toString();
}

} // namespace

class TstEmployeeEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsAndSavesEveryField();
    void companySaveReachesTheWindow_data();
    void companySaveReachesTheWindow();
    void newEmployee_data();
    void newEmployee();
    void quebecFiguresOnlyForQuebec();
    void combinedVehicles();
    void markedChangedOnLoad_data();
    void markedChangedOnLoad();
    void perPayPeriod_data();
    void perPayPeriod();
    void optionalCalculationCountsOnceSaved();
    void salespersonVehicles_data();
    void salespersonVehicles();
    void vehicleList();
    void movesFollowTheEmployee();
    void vehicleWindowFollowsTheList();
    void provinceMustBeACode();
    void fieldRanges_data();
    void fieldRanges();
    void largestValuesCompute_data();
    void largestValuesCompute();
    void frenchWindow();
    void failedSaveKeepsRecordAndVehicles();
    void anotherUsersSaveIsNotOverwritten();
};

// A fixed English (United States) locale makes number grouping such as "1,000" and the month
// abbreviations in the vehicle list independent of the machine's settings.
void TstEmployeeEditor::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstEmployeeEditor::loadsAndSavesEveryField() {
    // The first employee gets a value in each field. TBIncludedQCur holds 1,234,567, wider than
    // the amount field lets the user type, to check that it survives load and save untouched. The
    // second employee makes the count label plural.
    EditorFixture fx(
        {Company(true),
         Employee(QStringLiteral("Avery Stone"),
                  QStringLiteral("FileNumber, Department, Prov, Salesperson, UseOptionalCalc, "
                                 "PayPeriods, PayPeriodsToDateCur, PayPeriodsToDatePlan, "
                                 "TBIncludedCur, TBIncludedQCur, TBIncludedPlan, TBIncludedQPlan"),
                  QStringLiteral("'E-7', 'SALES', 'QC', 1, 0, 26, 10, 2, %1, %2, %3, 0")
                      .arg(Dollars(1000), Dollars(1234567), Dollars(12))),
         Employee(QStringLiteral("Blake Moss"))});
    auto* e = Open(fx);
    QVERIFY(e);
    QCOMPARE(e->objectName(), QStringLiteral("Employee"));
    QCOMPARE(e->windowTitle(), QStringLiteral("Employee Information"));
    QCOMPARE(Txt(e, 0)->text(), QStringLiteral("E-7"));
    QCOMPARE(Txt(e, 1)->text(), QStringLiteral("Avery Stone"));
    QCOMPARE(Txt(e, 3)->text(), QStringLiteral("SALES"));
    QCOMPARE(Child<QComboBox>(e, QStringLiteral("comProv"))->currentText(), QStringLiteral("QC"));
    QCOMPARE(Child<QComboBox>(e, QStringLiteral("comLanguage"))->currentText(),
             QStringLiteral("English"));
    QVERIFY(Child<QCheckBox>(e, QStringLiteral("chkSalesperson"))->isChecked());
    QVERIFY(!Child<QCheckBox>(e, QStringLiteral("chkUseOptionalCalc"))->isChecked());
    // Fields 2, 4 and 9 show PayPeriods, PayPeriodsToDateCur and PayPeriodsToDatePlan as seeded:
    // 26, 10 and 2.
    QCOMPARE(Txt(e, 2)->text(), QStringLiteral("26"));
    QCOMPARE(Txt(e, 4)->text(), QStringLiteral("10"));
    QCOMPARE(Txt(e, 9)->text(), QStringLiteral("2"));
    // Amounts in whole dollars, even one wider than the field lets the user type.
    QCOMPARE(Txt(e, 5)->text(), QStringLiteral("1,000"));
    QCOMPARE(Txt(e, 6)->text(), QStringLiteral("1,234,567"));
    QCOMPARE(Txt(e, 7)->text(), QStringLiteral("12"));
    QCOMPARE(Txt(e, 8)->text(), QStringLiteral("0"));
    QVERIFY(!e->Dirty());
    QCOMPARE(fx.main()->employeeLabel()->text(), QStringLiteral("Avery Stone"));
    QCOMPARE(fx.main()->employeeCountLabel()->text(), QStringLiteral(" 2 employees "));
    // Lengths as the table holds them.
    const int lengths[] = {15, 30, 2, 6, 2, 9, 9, 9, 9, 2};
    for (int i : {0, 1, 2, 3, 4, 9})
        QCOMPARE(Txt(e, i)->maxLength(), lengths[i]);

    // Every edit below goes through Type, so each field is left with Tab and its leave handling
    // runs before the save.
    Type(Txt(e, 0), QStringLiteral("E-8"));
    Type(Txt(e, 1), QStringLiteral("Avery Stone-Lee"));
    QCOMPARE(fx.main()->employeeLabel()->text(),
             QStringLiteral("Avery Stone-Lee")); // on leaving the name
    // The department is upper-cased when the field is left.
    Type(Txt(e, 3), QStringLiteral("fleet"));
    QCOMPARE(Txt(e, 3)->text(), QStringLiteral("FLEET"));
    Type(Txt(e, 2), QStringLiteral("52"));
    Type(Txt(e, 4), QStringLiteral("20"));
    Type(Txt(e, 9), QStringLiteral("1"));
    Type(Txt(e, 5), QStringLiteral("2500"));
    QCOMPARE(Txt(e, 5)->text(), QStringLiteral("2,500"));
    // A cleared amount shows "0" once left, and is stored as a zero Currency.
    Type(Txt(e, 7), QString());
    QCOMPARE(Txt(e, 7)->text(), QStringLiteral("0"));
    Type(Txt(e, 8), QStringLiteral("x1-2.5")); // the filter keeps the digits only
    QCOMPARE(Txt(e, 8)->text(), QStringLiteral("125"));
    Click(Child<QCheckBox>(e, QStringLiteral("chkSalesperson")));
    Click(Child<QCheckBox>(e, QStringLiteral("chkUseOptionalCalc")));
    // Index 1 of the language box is stored as "F".
    Child<QComboBox>(e, QStringLiteral("comLanguage"))->setCurrentIndex(1);
    QVERIFY(e->Dirty());
    ClickSave(e);
    QVERIFY(!e->Dirty());

    // After the save, every column is read back. The two clicks above untick the salesperson box
    // and tick the optional calculation, and MultipleVehicle stays false.
    const Row r =
        fx.state.Db.select(QStringLiteral("SELECT * FROM Employee WHERE EmployeeNumber = 1"))
            .first();
    QCOMPARE(r.value(QStringLiteral("FileNumber")).toString(), QStringLiteral("E-8"));
    QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Avery Stone-Lee"));
    QCOMPARE(r.value(QStringLiteral("Department")).toString(), QStringLiteral("FLEET"));
    QCOMPARE(r.value(QStringLiteral("Prov")).toString(), QStringLiteral("QC"));
    QCOMPARE(r.value(QStringLiteral("Salesperson")), QVariant(false));
    QCOMPARE(r.value(QStringLiteral("UseOptionalCalc")), QVariant(true));
    QCOMPARE(r.value(QStringLiteral("MultipleVehicle")), QVariant(false));
    QCOMPARE(r.value(QStringLiteral("PayPeriods")).toInt(), 52);
    QCOMPARE(r.value(QStringLiteral("PayPeriodsToDateCur")).toInt(), 20);
    QCOMPARE(r.value(QStringLiteral("PayPeriodsToDatePlan")).toInt(), 1);
    QCOMPARE(r.value(QStringLiteral("TBIncludedCur")).value<Currency>(), Currency::fromWhole(2500));
    // The untouched wide amount kept every digit.
    QCOMPARE(r.value(QStringLiteral("TBIncludedQCur")).value<Currency>(),
             Currency::fromWhole(1234567));
    QCOMPARE(r.value(QStringLiteral("TBIncludedPlan")).value<Currency>(), Currency());
    QCOMPARE(r.value(QStringLiteral("TBIncludedQPlan")).value<Currency>(),
             Currency::fromWhole(125));
    QCOMPARE(r.value(QStringLiteral("Language")).toString(), QStringLiteral("F"));
}

void TstEmployeeEditor::newEmployee_data() {
    QTest::addColumn<bool>("dealership");
    QTest::newRow("dealership") << true;
    QTest::newRow("other company") << false;
}

void TstEmployeeEditor::newEmployee() {
    // With no employee in the company, Open creates one and shows it, so the table holds one row
    // right after opening.
    QFETCH(bool, dealership);
    EditorFixture fx({Company(dealership)});
    QCOMPARE(fx.main()->employeeCountLabel()->text(), QStringLiteral(" (No employees) "));
    // With no employee, opening the window starts a new one.
    auto* e = Open(fx);
    QVERIFY(e);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Employee")).toInt(), 1);
    // The salesperson box is ticked and enabled only for a dealership, and the stored Salesperson
    // flag matches it.
    auto* salesperson = Child<QCheckBox>(e, QStringLiteral("chkSalesperson"));
    QCOMPARE(salesperson->isChecked(), dealership);
    QCOMPARE(salesperson->isEnabled(), dealership);
    QVERIFY(Child<QCheckBox>(e, QStringLiteral("chkUseOptionalCalc"))->isChecked());
    QVERIFY(!Child<QCheckBox>(e, QStringLiteral("chkMultipleVehicle"))->isChecked());
    QCOMPARE(Txt(e, 1)->text(), QStringLiteral("(Unnamed employee)"));
    // The placeholder name has focus and is fully selected, so the first keys typed replace it.
    QVERIFY(Txt(e, 1)->hasFocus());
    QCOMPARE(Txt(e, 1)->selectedText(), QStringLiteral("(Unnamed employee)"));
    // The company's province, pay periods and language.
    QCOMPARE(Child<QComboBox>(e, QStringLiteral("comProv"))->currentText(), QStringLiteral("QC"));
    QCOMPARE(Txt(e, 2)->text(), QStringLiteral("24"));
    QCOMPARE(Txt(e, 4)->text(), QStringLiteral("5"));
    QCOMPARE(Child<QComboBox>(e, QStringLiteral("comLanguage"))->currentIndex(), 0);
    // The new row is already written, so the window opens clean.
    QVERIFY(!e->Dirty());
    const Row r = fx.state.Db.select(QStringLiteral("SELECT * FROM Employee")).first();
    QCOMPARE(r.value(QStringLiteral("CompanyNumber")).toInt(), 1);
    QCOMPARE(r.value(QStringLiteral("Salesperson")), QVariant(dealership));
    QCOMPARE(r.value(QStringLiteral("UseOptionalCalc")), QVariant(true));
    QCOMPARE(r.value(QStringLiteral("PayPeriods")).toInt(), 24);
    QCOMPARE(fx.main()->employeeCountLabel()->text(), QStringLiteral(" 1 employee "));

    // Ctrl+N adds another, with the same starting values.
    QTest::keyClick(Txt(e, 1), Qt::Key_N, Qt::ControlModifier);
    // Ctrl+N inserts a second employee with the same defaults, so both rows carry the dealership's
    // Salesperson value.
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE Salesperson = ?"),
                      {dealership})
                 .toInt(),
             2);
    QCOMPARE(fx.main()->employeeCountLabel()->text(), QStringLiteral(" 2 employees "));
}

// An Ontario employee with one vehicle: the federal labels and fields 5 and 7 are shown, while the
// Quebec labels and fields 6 and 8 are hidden.
void TstEmployeeEditor::quebecFiguresOnlyForQuebec() {
    EditorFixture fx(
        {Company(false),
         Employee(QStringLiteral("Avery Stone"), QStringLiteral("Prov"), QStringLiteral("'ON'")),
         Insert({})});
    auto* e = Open(fx);
    const QStringList quebec = {
        "lblTB3",         "lblTB4",          "lblTBTotalQCur", "lblTBTotalQPlan",
        "lblTBPerPdQCur", "lblTBPerPdQPlan", "txt6",           "txt8"};
    const QStringList federal = {"lblTB1",         "lblTB2",        "lblTBTotalCur",
                                 "lblTBTotalPlan", "lblTBPerPdCur", "lblTBPerPdPlan",
                                 "txt5",           "txt7"};
    for (const QString& name : federal)
        QVERIFY2(Shown(e, name), qPrintable(name));
    for (const QString& name : quebec)
        QVERIFY2(!Shown(e, name), qPrintable(name));
    // Typing QC is not enough: the stored province decides.
    auto* prov = Child<QComboBox>(e, QStringLiteral("comProv"));
    prov->lineEdit()->selectAll();
    // The typed "qc" appears as "QC", yet the Quebec labels stay hidden until the save stores that
    // province.
    QTest::keyClicks(prov->lineEdit(), QStringLiteral("qc"));
    QCOMPARE(prov->currentText(), QStringLiteral("QC"));
    QVERIFY(!Shown(e, QStringLiteral("lblTB3")));
    ClickSave(e);
    QCOMPARE(StoredText(fx, QStringLiteral("Prov")), QStringLiteral("QC"));
    for (const QString& name : quebec)
        QVERIFY2(Shown(e, name), qPrintable(name));
    // Once shown, the Quebec figures equal the federal ones, because no amount is included in
    // either.
    QCOMPARE(Label(e, QStringLiteral("lblTB3")), Label(e, QStringLiteral("lblTB1")));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalQCur")), Label(e, QStringLiteral("lblTBTotalCur")));
}

void TstEmployeeEditor::combinedVehicles() {
    // Two owned vehicles one after the other in 2015, 24,000 km of which 6,000 personal:
    // combined cost 39,596, standby charge 2,850, operating cost 1,620.
    Vehicle first{.description = QStringLiteral("First half"),
                  .to = QStringLiteral("2015-06-30"),
                  .days = 181,
                  .totalKm = 12000,
                  .personalKm = 3000};
    Vehicle second{.description = QStringLiteral("Second half"),
                   .from = QStringLiteral("2015-07-01"),
                   .cost = 40000,
                   .days = 184,
                   .totalKm = 12000,
                   .personalKm = 3000};
    // The 39,596 in the comment above matches each vehicle's cost plus its GST and PST, weighted
    // by its days: (33,900 × 181 + 45,200 × 184) / 365 ≈ 39,596. The operating cost is 6,000 km ×
    // 0.27 = 1,620, and 2,850 + 1,620 = 4,470.
    EditorFixture fx(
        {Company(false),
         Employee(QStringLiteral("Avery Stone"), QStringLiteral("Prov, UseOptionalCalc"),
                  QStringLiteral("'QC', 0")),
         Insert(first), Insert(second),
         QStringLiteral("UPDATE Vehicle SET GST = %1, PST = %2 WHERE VehicleNumber = 1")
             .arg(Dollars(1500), Dollars(2400)),
         QStringLiteral("UPDATE Vehicle SET GST = %1, PST = %2 WHERE VehicleNumber = 2")
             .arg(Dollars(2000), Dollars(3200))});
    auto* e = Open(fx);
    // The combined box is enabled for two owned vehicles. It starts unticked with its labels
    // hidden, and the separate total must differ from 4,470.
    auto* combined = Child<QCheckBox>(e, QStringLiteral("chkMultipleVehicle"));
    QVERIFY(combined->isEnabled());
    QVERIFY(!combined->isChecked());
    for (const char* name : {"lblTB5", "lblTB6", "lblTB7", "lblTB8", "lblCombined", "lblSingle"})
        QVERIFY2(!Shown(e, QLatin1String(name)), name);
    const QString separate = Label(e, QStringLiteral("lblTBTotalCur"));
    QVERIFY(separate != QStringLiteral("4,470"));

    // Ticking takes effect at once: the combined benefit is the amount for the year.
    Click(combined);
    // After ticking, lblTB5 and lblTB7 show 4,470 for the current year and lblTB6 shows 0 for the
    // plan year, which has no days. Both totals take the combined figure and the record turns
    // Dirty; unticking restores the separate total.
    for (const char* name : {"lblTB5", "lblTB6", "lblTB7", "lblTB8", "lblCombined", "lblSingle"})
        QVERIFY2(Shown(e, QLatin1String(name)), name);
    QCOMPARE(Label(e, QStringLiteral("lblTB5")), QStringLiteral("4,470"));
    QCOMPARE(Label(e, QStringLiteral("lblTB7")), QStringLiteral("4,470"));
    QCOMPARE(Label(e, QStringLiteral("lblTB6")), QStringLiteral("0"));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), QStringLiteral("4,470"));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalQCur")), QStringLiteral("4,470"));
    QVERIFY(e->Dirty());
    Click(combined);
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), separate);
    QVERIFY(!Shown(e, QStringLiteral("lblTB5")));
}

// Each row gives the seed statements, the check box to inspect, whether it should be enabled, and
// whether the window should open already changed. A stored flag the company or vehicles do not
// allow (combined with one vehicle or with an owned and a leased one, or a salesperson at a
// company that is no dealership) is expected to show unticked, leaving the record Dirty.
void TstEmployeeEditor::markedChangedOnLoad_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("dirty");

    Vehicle leased{.description = QStringLiteral("Leased"),
                   .from = QStringLiteral("2015-06-01"),
                   .leased = true,
                   .cost = 500};
    const QString combined = Employee(QStringLiteral("Avery Stone"),
                                      QStringLiteral("MultipleVehicle"), QStringLiteral("1"));
    QTest::newRow("owned and leased, stored combined")
        << QStringList{Company(false), combined, Insert({}), Insert(leased)} << "chkMultipleVehicle"
        << false << true;
    QTest::newRow("owned and leased, not combined")
        << QStringList{Company(false), Employee(QStringLiteral("Avery Stone")), Insert({}),
                       Insert(leased)}
        << "chkMultipleVehicle" << false << false;
    QTest::newRow("one vehicle, stored combined")
        << QStringList{Company(false), combined, Insert({})} << "chkMultipleVehicle" << false
        << true;
    QTest::newRow("salesperson of a company that is no dealership")
        << QStringList{Company(false), Employee(QStringLiteral("Avery Stone"),
                                                QStringLiteral("Salesperson"), QStringLiteral("1"))}
        << "chkSalesperson" << false << true;
    QTest::newRow("salesperson of a dealership")
        << QStringList{Company(true), Employee(QStringLiteral("Avery Stone"),
                                               QStringLiteral("Salesperson"), QStringLiteral("1"))}
        << "chkSalesperson" << true << false;
}

void TstEmployeeEditor::markedChangedOnLoad() {
    QFETCH(QStringList, setup);
    QFETCH(QString, box);
    QFETCH(bool, enabled);
    QFETCH(bool, dirty);
    EditorFixture fx(setup);
    auto* e = Open(fx);
    auto* check = Child<QCheckBox>(e, box);
    QCOMPARE(check->isEnabled(), enabled);
    // A box is expected ticked only in the dealership row, the one case where the stored flag is
    // allowed to stand.
    QCOMPARE(check->isChecked(), enabled && box == QLatin1String("chkSalesperson"));
    QCOMPARE(e->Dirty(), dirty);
    // Closing asks to save only when something changed.
    if (dirty) fx.env.prompts().answer(Answer::No);
    // No is queued only when a question is expected; the prompt count after closing shows whether
    // one was asked.
    QVERIFY(CloseWindow(e));
    QCOMPARE(fx.env.prompts().shown.size(), dirty ? 1 : 0);
    if (dirty)
        QCOMPARE(fx.env.prompts().last().text,
                 QStringLiteral("Do you want to save changes to Employee record?"));
}

// Each row gives pay periods, periods to date, the federal and Quebec amounts included in whole
// dollars, and the expected per-period figures for the current year. With 26 of 26 periods to
// date, no period remains and both figures are 0.
void TstEmployeeEditor::perPayPeriod_data() {
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QString>("toDate");
    QTest::addColumn<QString>("included");
    QTest::addColumn<QString>("includedQuebec");
    QTest::addColumn<QString>("federal");
    QTest::addColumn<QString>("quebec");
    // The year's amount is 3,200.
    QTest::newRow("no period left") << "26"
                                    << "26"
                                    << "1000"
                                    << "1000"
                                    << "0"
                                    << "0";
    // 14 periods to date against 12 leaves no period, and both figures are expected to be 0.
    QTest::newRow("more to date than periods") << "12"
                                               << "14"
                                               << "0"
                                               << "0"
                                               << "0"
                                               << "0";
    // Sixteen periods remain. (3,200 − 1,000) / 16 = 137.5 is shown as 138, and (3,200 − 1,013) /
    // 16 ≈ 136.69 is shown as 137.
    QTest::newRow("137.50 rounds to even") << "26"
                                           << "10"
                                           << "1000"
                                           << "1013"
                                           << "138"
                                           << "137";
    // (3,200 − 4,000) / 16 = −50 is shown in parentheses as (50). The Quebec figure, with nothing
    // included, is 3,200 / 16 = 200.
    QTest::newRow("more included than due") << "26"
                                            << "10"
                                            << "4000"
                                            << "0"
                                            << "(50)"
                                            << "200";
}

void TstEmployeeEditor::perPayPeriod() {
    QFETCH(QString, periods);
    QFETCH(QString, toDate);
    QFETCH(QString, included);
    QFETCH(QString, includedQuebec);
    QFETCH(QString, federal);
    QFETCH(QString, quebec);
    // A standby charge of 4,800 less 1,600 reimbursed; the operating cost fully reimbursed.
    Vehicle v{.cost = 20000, .totalKm = 10000, .personalKm = 10000};
    // The standby charge is 20,000 × 2 % × 12 = 4,800, and 4,800 − 1,600 = 3,200. All 10,000 km
    // are personal, so the operating cost of 10,000 × 0.27 = 2,700 is exactly the amount
    // reimbursed.
    EditorFixture fx(
        {Company(false),
         Employee(QStringLiteral("Avery Stone"), QStringLiteral("Prov"), QStringLiteral("'QC'")),
         Insert(v),
         QStringLiteral("UPDATE Vehicle SET SBCReimbCur = %1, OpCostReimbCur = %2")
             .arg(Dollars(1600), Dollars(2700))});
    auto* e = Open(fx);
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), QStringLiteral("3,200"));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), QStringLiteral("3,200"));
    // The stored pay periods are read before typing, so the final check shows the figures changed
    // without any write.
    const QString stored = StoredText(fx, QStringLiteral("PayPeriods"));
    // The window's figures follow the fields as they are left, unsaved.
    Type(Txt(e, 2), periods);
    Type(Txt(e, 4), toDate);
    Type(Txt(e, 5), included);
    Type(Txt(e, 6), includedQuebec);
    QCOMPARE(Label(e, QStringLiteral("lblTBPerPdCur")), federal);
    QCOMPARE(Label(e, QStringLiteral("lblTBPerPdQCur")), quebec);
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalQCur")), QStringLiteral("3,200"));
    QCOMPARE(StoredText(fx, QStringLiteral("PayPeriods")), stored);
    QVERIFY(e->Dirty());
}

void TstEmployeeEditor::optionalCalculationCountsOnceSaved() {
    // 25% personal use: the optional method halves the standby charge (1,800) for
    // the operating cost, 900 instead of 1,350.
    EditorFixture fx({Company(false),
                      Employee(QStringLiteral("Avery Stone"), QStringLiteral("UseOptionalCalc"),
                               QStringLiteral("0")),
                      Insert({})});
    // Before the change the figure is 1,800 + 1,350 = 3,150. Ticking the box alone leaves it
    // there. The Refresh button saves the employee, which clears Dirty and stores UseOptionalCalc
    // true, and the figure becomes 1,800 + 900 = 2,700.
    auto* e = Open(fx);
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), QStringLiteral("3,150"));
    auto* refresh = Child<QPushButton>(e, QStringLiteral("cmdRefresh"));
    QCOMPARE(refresh->text(), QStringLiteral("Refresh Calculations"));
    Click(Child<QCheckBox>(e, QStringLiteral("chkUseOptionalCalc")));
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), QStringLiteral("3,150"));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), QStringLiteral("3,150"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(!e->Dirty());
    QCOMPARE(fx.value(QStringLiteral("SELECT UseOptionalCalc FROM Employee")), QVariant(true));
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), QStringLiteral("2,700"));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), QStringLiteral("2,700"));
}

void TstEmployeeEditor::salespersonVehicles_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(Answer::Yes);
    QTest::newRow("no") << int(Answer::No);
}

void TstEmployeeEditor::salespersonVehicles() {
    QFETCH(int, answer);
    // The current leased vehicle is the one expected to be replaced; the old wagon, returned at
    // the end of 2014, must keep its description and GST.
    Vehicle current{.description = QStringLiteral("Leased sedan"),
                    .from = QStringLiteral("2015-03-01"),
                    .leased = true,
                    .cost = 500};
    Vehicle old{.description = QStringLiteral("Old wagon"),
                .from = QStringLiteral("2013-01-01"),
                .to = QStringLiteral("2014-12-31"),
                .cost = 18000};
    EditorFixture fx(
        {Company(true), Employee(QStringLiteral("Avery Stone")), Insert(current), Insert(old),
         QStringLiteral("UPDATE Vehicle SET GST = %1, PST = %2").arg(Dollars(25), Dollars(40))});
    auto* e = Open(fx);
    auto* box = Child<QCheckBox>(e, QStringLiteral("chkSalesperson"));
    QVERIFY(box->isEnabled());
    Click(box);
    // Yes or No answers the vehicle question. With No a second message follows, so an Ok is queued
    // for it too; pending() being false afterwards shows every queued answer was used.
    fx.env.prompts().answer(answer);
    if (answer == Answer::No) fx.env.prompts().answer(Answer::Ok);
    ClickSave(e);
    QVERIFY(!fx.env.prompts().pending());
    // The first prompt shown is the vehicle question, with button 1 as its default.
    const MessageRequest& question = fx.env.prompts().shown.first().request;
    QCOMPARE(question.title, QStringLiteral("Update Vehicle Information for Salesperson?"));
    QVERIFY(question.text.startsWith(
        QStringLiteral("You are changing this employee to a salesperson. ")));
    QCOMPARE(question.defaultButton, 1);
    QVERIFY(!e->Dirty());

    const Row v =
        fx.state.Db.select(QStringLiteral("SELECT * FROM Vehicle WHERE VehicleNumber = 1")).first();
    const Row untouched =
        fx.state.Db.select(QStringLiteral("SELECT * FROM Vehicle WHERE VehicleNumber = 2")).first();
    QCOMPARE(untouched.value(QStringLiteral("Description")).toString(),
             QStringLiteral("Old wagon"));
    QCOMPARE(untouched.value(QStringLiteral("GST")).value<Currency>(), Currency::fromWhole(25));
    auto* list = Child<QListWidget>(e, QStringLiteral("lstVehicles"));
    // With Yes, vehicle 1 becomes an owned vehicle at the company's average cost of 30,000, with
    // serial number, GST and PST cleared, and the list shows its new description. With No, the
    // employee stays a non-salesperson and vehicle 1 is unchanged.
    if (answer == Answer::Yes) {
        QCOMPARE(fx.value(QStringLiteral("SELECT Salesperson FROM Employee")), QVariant(true));
        QCOMPARE(v.value(QStringLiteral("Description")).toString(),
                 QStringLiteral("Vehicle at average cost"));
        QCOMPARE(v.value(QStringLiteral("SerialNumber")).toString(), QString());
        QCOMPARE(v.value(QStringLiteral("Leased")), QVariant(false));
        QCOMPARE(v.value(QStringLiteral("CostType")).toString(), QStringLiteral("C"));
        QCOMPARE(v.value(QStringLiteral("Cost")).value<Currency>(), Currency::fromWhole(30000));
        QCOMPARE(v.value(QStringLiteral("GST")).value<Currency>(), Currency());
        QCOMPARE(v.value(QStringLiteral("PST")).value<Currency>(), Currency());
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Vehicle at average cost")));
        QVERIFY(box->isChecked());
    } else {
        QCOMPARE(fx.env.prompts().last().text,
                 QStringLiteral("Employee NOT changed to salesperson."));
        QCOMPARE(fx.value(QStringLiteral("SELECT Salesperson FROM Employee")), QVariant(false));
        QCOMPARE(v.value(QStringLiteral("Description")).toString(), QStringLiteral("Leased sedan"));
        QCOMPARE(v.value(QStringLiteral("Cost")).value<Currency>(), Currency::fromWhole(500));
        QVERIFY(!box->isChecked());
    }
}

// The long description is four characters longer than the list's 35-character description column.
void TstEmployeeEditor::vehicleList() {
    const QString longName =
        QStringLiteral("Chevrolet Silverado 1500 Crew Cab LTZ 4"); // 39 characters
    // The newest vehicle has no days or km, so its own benefit is 0 and the totals come from the
    // older one: 20,000 × 2 % = 400 plus 1,000 × 0.27 = 270, 670 in all.
    Vehicle newest{.description = longName,
                   .from = QStringLiteral("2015-03-05"),
                   .days = 0,
                   .totalKm = 0,
                   .personalKm = 0};
    // January 2015 only: one month at 2% of 20,000 and 1,000 personal km at 0.27.
    Vehicle older{.from = QStringLiteral("2014-02-01"),
                  .to = QStringLiteral("2015-01-31"),
                  .cost = 20000,
                  .days = 31,
                  .totalKm = 1000,
                  .personalKm = 1000};
    // CurrentVehicleNumber 1 points at the older vehicle, which is why row 1 is selected once the
    // list is rebuilt.
    EditorFixture fx({Company(false),
                      Employee(QStringLiteral("Avery Stone"),
                               QStringLiteral("CurrentVehicleNumber"), QStringLiteral("1")),
                      Insert(older), Insert(newest)});
    auto* e = Open(fx);
    auto* list = Child<QListWidget>(e, QStringLiteral("lstVehicles"));
    QCOMPARE(list->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(list->font().pointSize(), 10);
    QCOMPARE(Label(e, QStringLiteral("lblVehicleHeading")),
             QStringLiteral("Vehicles                            Available  Returned"));
    QCOMPARE(list->count(), 2);
    // Newest first; the description cut at 35; no return date for a vehicle in use.
    QCOMPARE(list->item(0)->text(), longName.left(35) + QStringLiteral(" 05-Mar-15  "));
    // Each row is the description padded or cut to 35 characters, then the available and returned
    // dates in a day-month-year form such as 05-Mar-15.
    QCOMPARE(list->item(1)->text(),
             QStringLiteral("Sedan").leftJustified(35) + QStringLiteral(" 01-Feb-14  31-Jan-15"));
    // Each item's UserRole data holds its VehicleNumber, vehicle 2 first.
    QCOMPARE(list->item(0)->data(Qt::UserRole).toInt(), 2);
    QCOMPARE(list->item(1)->data(Qt::UserRole).toInt(), 1);
    // Longer month abbreviations widen the date column: every date is whole and the
    // columns stay under their headings.
    {
        // LocaleGuard changes the default locale for this block only. Core().French switches the
        // window's texts and is reset before the Canadian English check.
        const LocaleGuard french(QLocale(QLocale::French, QLocale::Canada));
        Core().French = true;
        e->ShowVehicleList();
        QCOMPARE(Label(e, QStringLiteral("lblVehicleHeading")),
                 QStringLiteral("Véhicules").leftJustified(35) +
                     QStringLiteral("Disponible     Retourné"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Sedan").leftJustified(35) +
                                            QStringLiteral(" 01-févr.-14   31-janv.-15"));
        Core().French = false;
        // The Canadian English layout also widens the date column, one space more under each
        // heading than the United States layout checked first.
        const LocaleGuard canada(QLocale(QLocale::English, QLocale::Canada));
        e->ShowVehicleList();
        QCOMPARE(Label(e, QStringLiteral("lblVehicleHeading")),
                 QStringLiteral("Vehicles                            Available   Returned"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Sedan").leftJustified(35) +
                                            QStringLiteral(" 01-Feb-14   31-Jan-15"));
    }
    // Once the block has ended, the list is rebuilt so the rows below again match the first
    // layout.
    e->ShowVehicleList();
    // The employee's current vehicle is selected, and its figures shown.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(fx.state.rsVehicle->value(QStringLiteral("VehicleNumber")).toInt(), 1);
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), QStringLiteral("670"));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), QStringLiteral("670"));

    // Clicking row 0 moves the vehicle record set to vehicle 2. Its own figure is 0, the employee
    // total still counts both vehicles, and the employee stays clean.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(fx.state.rsVehicle->value(QStringLiteral("VehicleNumber")).toInt(), 2);
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), QStringLiteral("0"));
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), QStringLiteral("670"));
    QVERIFY(!e->Dirty());

    // Delete on the list deletes the selected vehicle; the list and totals follow.
    fx.env.prompts().answer(Answer::Yes);
    // Delete on the focused list asks first. Yes removes vehicle 2 from the table and the list,
    // and the remaining vehicle's 670 is shown again.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(fx.env.prompts().last().text, QStringLiteral("OK to delete the current vehicle?"));
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Vehicle")).toInt(), 1);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->data(Qt::UserRole).toInt(), 1);
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), QStringLiteral("670"));
}

void TstEmployeeEditor::movesFollowTheEmployee() {
    // Each employee has one vehicle, so moving between employees must rebuild the list and move
    // the vehicle record set.
    EditorFixture fx({Company(false), Employee(QStringLiteral("Avery Stone")),
                      Employee(QStringLiteral("Blake Moss")), Insert({}, 1),
                      Insert({.description = QStringLiteral("Pickup")}, 2)});
    auto* e = Open(fx);
    auto* list = Child<QListWidget>(e, QStringLiteral("lstVehicles"));
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Sedan ")));
    Child<QAction>(e->toolBar(), QStringLiteral("Next"))->trigger();
    QCOMPARE(Txt(e, 1)->text(), QStringLiteral("Blake Moss"));
    QCOMPARE(fx.main()->employeeLabel()->text(), QStringLiteral("Blake Moss"));
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Pickup ")));
    QCOMPARE(fx.state.rsVehicle->value(QStringLiteral("Description")).toString(),
             QStringLiteral("Pickup"));
    QVERIFY(!e->Dirty());
    // An edit is asked about before the move; No drops it.
    Type(Txt(e, 0), QStringLiteral("B-2"));
    // The file number of the second employee was edited. No on the question before Previous
    // discards it, so that employee's stored FileNumber is still empty.
    fx.env.prompts().answer(Answer::No);
    Child<QAction>(e->toolBar(), QStringLiteral("Previous"))->trigger();
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Do you want to save changes to Employee record?"));
    QCOMPARE(Txt(e, 1)->text(), QStringLiteral("Avery Stone"));
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Sedan ")));
    QVERIFY(!e->Dirty());
    QCOMPARE(StoredText(fx, QStringLiteral("FileNumber"), 2), QString());
}

void TstEmployeeEditor::provinceMustBeACode() {
    EditorFixture fx({Company(false), Employee(QStringLiteral("Avery Stone"),
                                               QStringLiteral("Prov"), QStringLiteral("'ON'"))});
    auto* e = Open(fx);
    auto* prov = Child<QComboBox>(e, QStringLiteral("comProv"));
    // Leaving the box with no province code warns and comes back.
    prov->setFocus();
    // Keys go to the combo box itself. The typed "nu" is shown upper-cased as NU, which is not a
    // valid code.
    prov->lineEdit()->selectAll();
    QTest::keyClicks(prov, QStringLiteral("nu"));
    QCOMPARE(prov->currentText(), QStringLiteral("NU"));
    fx.env.prompts().answer(Answer::Ok);
    // Tab shows the warning and focus returns to the box. QTRY_VERIFY allows focus to come back
    // once the message has been handled.
    QTest::keyClick(prov, Qt::Key_Tab);
    QCOMPARE(fx.env.prompts().last().text, QStringLiteral("Please enter a valid province code."));
    QTRY_VERIFY(prov->hasFocus());
    // Saving refuses it too.
    Txt(e, 0)->setFocus();
    // Focus was moved away before saving, so finding it back in the province box shows that the
    // save put it there.
    fx.env.prompts().answer(Answer::Ok);
    ClickSave(e);
    QCOMPARE(fx.env.prompts().shown.size(), 2);
    QVERIFY(prov->hasFocus());
    QVERIFY(e->Dirty());
    QCOMPARE(StoredText(fx, QStringLiteral("Prov")), QStringLiteral("ON"));
}

// Each row types or inserts text into one field, leaves the field or not, and expects either a
// stored value or one warning.
void TstEmployeeEditor::fieldRanges_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted"); // past the key filter, as a paste with the mouse is
    QTest::addColumn<bool>("left");   // false: saved with the focus still in the field
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");  // once accepted
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString periods = QStringLiteral("Pay periods must be from 0 to 99");
    const QString money =
        QStringLiteral("Value must be in the range -999,999,999.99 to 999,999,999.99");

    // 99 is the top of the pay-periods range and is stored as typed.
    QTest::newRow("most pay periods") << 2 << "99" << false << true << "PayPeriods"
                                      << "99" << QString();
    QTest::newRow("no pay periods to date") << 4 << "0" << false << true << "PayPeriodsToDateCur"
                                            << "0" << QString();
    // The minus sign is refused by the key filter, so "-1" is inserted directly to reach the range
    // check.
    QTest::newRow("negative pay periods to date")
        << 4 << "-1" << true << true << "PayPeriodsToDateCur" << QString() << periods;
    QTest::newRow("negative pay periods, saved at once")
        << 9 << "-1" << true << false << "PayPeriodsToDatePlan" << QString() << periods;
    // The largest whole amount the field takes is stored scaled: 999,999,999 × 10,000 =
    // 9999999990000.
    QTest::newRow("largest amount included") << 5 << "999999999" << false << true << "TBIncludedCur"
                                             << "9999999990000" << QString();
    // "1E9" is 1,000,000,000, above the top of the range in the message.
    QTest::newRow("amount in exponent form")
        << 6 << "1E9" << true << true << "TBIncludedQCur" << QString() << money;
    QTest::newRow("amount saved at once")
        << 8 << "1E9" << true << false << "TBIncludedQPlan" << QString() << money;
}

// Pay periods and amounts count in the figures at once: one out of range is refused
// when the field is left or the employee saved, the focus staying in the field.
void TstEmployeeEditor::fieldRanges() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QFETCH(bool, left);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    // In Quebec and with a vehicle, so that every amount field is shown.
    EditorFixture fx({Company(false),
                      Employee(QStringLiteral("Avery Stone"), QStringLiteral("Prov, PayPeriods"),
                               QStringLiteral("'QC', 26")),
                      Insert({})});
    auto* e = Open(fx);
    const QString before = Raw(fx, column);
    QLineEdit* f = Txt(e, field);
    // An Ok is queued only when a warning is expected, so an unexpected prompt shows up as an
    // extra entry in shown.
    if (!message.isEmpty()) fx.env.prompts().answer(Answer::Ok);
    // TabFocusReason gives the field focus as if it had been tabbed into.
    f->setFocus(Qt::TabFocusReason);
    f->selectAll();
    // insert() puts the text over the selection without key events, so the key filter never sees
    // it.
    if (pasted)
        f->insert(text);
    else
        QTest::keyClicks(f, text);
    if (left) QTest::keyClick(f, Qt::Key_Tab);
    // If leaving raised no warning, or the field was not left, the save runs. Otherwise the
    // warning already shown is the refusal and no save is attempted.
    if (fx.env.prompts().shown.isEmpty()) ClickSave(e);
    // Accepted rows must raise nothing and leave the expected scaled value stored.
    if (message.isEmpty()) {
        QVERIFY(fx.env.prompts().shown.isEmpty());
        QVERIFY(!e->Dirty());
        QCOMPARE(Raw(fx, column), stored);
        return;
    }
    // Refused rows show exactly one warning and beep. The focus and text stay in the field, the
    // record stays Dirty, and the column keeps its old value.
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text, message);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Invalid Entry"));
    QCOMPARE(fx.env.prompts().last().icon, Icon::Warning);
    QVERIFY(fx.env.prompts().beeps > 0);
    QVERIFY2(f->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QCOMPARE(f->text(), text);
    QVERIFY(e->Dirty());
    QCOMPARE(Raw(fx, column), before);
}

void TstEmployeeEditor::largestValuesCompute_data() {
    QTest::addColumn<bool>("reimbursed"); // reimbursements, actual costs and amounts included too
    QTest::addColumn<QStringList>("single");   // one vehicle, 2015 and 2016
    QTest::addColumn<QStringList>("combined"); // both vehicles, 2015 and 2016
    QTest::addColumn<QStringList>("perPay");   // per remaining pay period, 2015 and 2016
    // A cost base of 2,999,999,999.97 at 2 % (as a single-precision rate) for 12 months:
    // 719,999,984; 999,999 km at 0.27: 270,000. Combined, the days of both vehicles
    // are capped at the year's and the costs averaged over them: in 2015
    // 3 x 2,005,479,452 gives 1,443,945,173, in 2016 6,000,000,000 gives 1,439,999,968;
    // 1,999,998 km at 0.27 add 539,999. Over 99 pay periods, none to date.
    QTest::newRow("nothing reimbursed")
        << false << QStringList{"720,269,984", "720,269,984"}
        << QStringList{"1,444,485,172", "1,440,539,967"} << QStringList{"14,590,759", "14,550,909"};
    // Everything reimbursed leaves no benefit; 999,999,999.99 included over 99 periods.
    QTest::newRow("every amount at its largest")
        << true << QStringList{"0", "0"} << QStringList{"0", "0"}
        << QStringList{"(10,101,010)", "(10,101,010)"};
}

// Every field of an employee and two vehicles at the end of its range: the figures
// come out exact, with no overflow reported.
void TstEmployeeEditor::largestValuesCompute() {
    QFETCH(bool, reimbursed);
    QFETCH(QStringList, single);
    QFETCH(QStringList, combined);
    QFETCH(QStringList, perPay);
    // Each range top comes from FieldRanges, so the figures follow the program's own limits. money
    // is the top amount already scaled to ten-thousandths.
    const QString money = QString::number(FieldRanges::Money.highestScaled);
    const QString km = QString::number(FieldRanges::Kilometres.highestWhole());
    const QString days = QString::number(FieldRanges::DaysAvailable.highestWhole());
    const QString periods = QString::number(FieldRanges::PayPeriods.highestWhole());
    // Reimbursements, actual costs and included amounts are either all at the top or all zero,
    // depending on the row.
    const QString other = reimbursed ? money : QStringLiteral("0");
    // The same statement is inserted twice, giving two identical vehicles of employee 1, both
    // available from the start of 2015 with no return date.
    const QString vehicle =
        QStringLiteral(
            "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, DateAvailable, "
            "DateReturned, Leased, CostType, Cost, GST, PST, GSTPlan, PSTPlan, DaysAvailableCur, "
            "DaysAvailablePlan, TotalKmCur, PersonalKmCur, TotalKmPlan, PersonalKmPlan, "
            "SBCReimbCur, SBCReimbPlan, OpCostReimbCur, OpCostReimbPlan, ActualCostCur, "
            "ActualCostPlan, GSTRate, PSTRate) VALUES (1, 1, 'Largest', '2015-01-01', "
            "'0100-01-01', 0, 'C', %1, %1, %1, %1, %1, %2, %2, %3, %3, %3, %3, %4, %4, %4, %4, "
            "%4, %4, 10000, 10000)")
            .arg(money, days, km, other);
    EditorFixture fx(
        {Company(false),
         Employee(QStringLiteral("Avery Stone"),
                  QStringLiteral("Prov, PayPeriods, PayPeriodsToDateCur, PayPeriodsToDatePlan, "
                                 "TBIncludedCur, TBIncludedQCur, TBIncludedPlan, TBIncludedQPlan, "
                                 "MultipleVehicle"),
                  QStringLiteral("'QC', %1, 0, 0, %2, %2, %2, %2, 1").arg(periods, other)),
         vehicle, vehicle});
    auto* e = Open(fx);
    // No prompt on opening means nothing was reported while the figures were computed.
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QCOMPARE(Label(e, QStringLiteral("lblTB1")), single[0]);
    QCOMPARE(Label(e, QStringLiteral("lblTB2")), single[1]);
    QCOMPARE(Label(e, QStringLiteral("lblTB5")), combined[0]);
    QCOMPARE(Label(e, QStringLiteral("lblTB6")), combined[1]);
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalCur")), combined[0]);
    QCOMPARE(Label(e, QStringLiteral("lblTBTotalPlan")), combined[1]);
    QCOMPARE(Label(e, QStringLiteral("lblTBPerPdCur")), perPay[0]);
    QCOMPARE(Label(e, QStringLiteral("lblTBPerPdPlan")), perPay[1]);
    QCOMPARE(Label(e, QStringLiteral("lblTBPerPdQCur")), perPay[0]);
    QCOMPARE(Label(e, QStringLiteral("lblTBPerPdQPlan")), perPay[1]);
}

// The fixture runs in French and the company's language is "F". With no employee, opening creates
// one with the French placeholder name.
void TstEmployeeEditor::frenchWindow() {
    Vehicle v;
    EditorFixture fx({Company(false, QStringLiteral("F")), Insert(v)}, QStringLiteral("F"));
    auto* e = Open(fx);
    QCOMPARE(e->windowTitle(), QStringLiteral("Employés"));
    QCOMPARE(Txt(e, 1)->text(), QStringLiteral("(Nouvel(le) employé(e))"));
    QCOMPARE(Child<QCheckBox>(e, QStringLiteral("chkSalesperson"))->text(),
             QStringLiteral("Vendeur ou agent de location"));
    auto* language = Child<QComboBox>(e, QStringLiteral("comLanguage"));
    QCOMPARE(language->itemText(0), QStringLiteral("Anglais"));
    QCOMPARE(language->currentText(), QStringLiteral("Français"));
    QCOMPARE(Label(e, QStringLiteral("lblVehicleHeading")),
             QStringLiteral("Véhicules                          Disponible  Retourné"));
    // The file number is edited, so closing asks the French save question. Yes stores the file
    // number and Language "F".
    Type(Txt(e, 0), QStringLiteral("F-1"));
    fx.env.prompts().answer(Answer::Yes);
    QVERIFY(CloseWindow(e));
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'employé?"));
    QCOMPARE(fx.value(QStringLiteral("SELECT Language FROM Employee")).toString(),
             QStringLiteral("F"));
    QCOMPARE(fx.value(QStringLiteral("SELECT FileNumber FROM Employee")).toString(),
             QStringLiteral("F-1"));
}

void TstEmployeeEditor::failedSaveKeepsRecordAndVehicles() {
    EditorFixture fx({Company(true), Employee(QStringLiteral("Avery Stone")), Insert({})});
    auto* e = Open(fx);
    // The temporary trigger makes any update of an Employee row fail with "locked".
    fx.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Employee BEGIN SELECT "
                           "RAISE(ABORT, 'locked'); END"));
    Type(Txt(e, 1), QStringLiteral("Avery Lee"));
    Click(Child<QCheckBox>(e, QStringLiteral("chkSalesperson")));
    // Yes to the vehicles, then the employee cannot be written: nothing is kept.
    fx.env.prompts().answer(Answer::Yes).answer(Answer::Ok);
    // Yes accepts the vehicle change and Ok dismisses the error, which is titled with the failing
    // operation.
    ClickSave(e);
    QVERIFY(!fx.env.prompts().pending());
    // Nothing from the failed save is kept: the name, the salesperson flag and the vehicle keep
    // their stored values, and the vehicle record set still shows the old description. The
    // employee record set is out of edit mode, while the window stays Dirty so the save can be
    // retried.
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Employee.UpdateEmployee"));
    QVERIFY(e->Dirty());
    QCOMPARE(StoredText(fx, QStringLiteral("Name")), QStringLiteral("Avery Stone"));
    QCOMPARE(fx.value(QStringLiteral("SELECT Salesperson FROM Employee")), QVariant(false));
    QCOMPARE(fx.value(QStringLiteral("SELECT Description FROM Vehicle")).toString(),
             QStringLiteral("Sedan"));
    QCOMPARE(fx.state.rsVehicle->value(QStringLiteral("Description")).toString(),
             QStringLiteral("Sedan"));
    QCOMPARE(fx.state.rsEmployee->EditMode(), int(RecordSet::EditNone));

    // Once the file takes it, the same save goes through.
    fx.exec(QStringLiteral("DROP TRIGGER refuse"));
    // With the trigger dropped, the same save is asked the vehicle question again, hence the new
    // Yes.
    fx.env.prompts().answer(Answer::Yes);
    ClickSave(e);
    QVERIFY(!e->Dirty());
    QCOMPARE(StoredText(fx, QStringLiteral("Name")), QStringLiteral("Avery Lee"));
    QCOMPARE(fx.value(QStringLiteral("SELECT Description FROM Vehicle")).toString(),
             QStringLiteral("Vehicle at average cost"));
}

void TstEmployeeEditor::anotherUsersSaveIsNotOverwritten() {
    EditorFixture fx({Company(false), Employee(QStringLiteral("Avery Stone"),
                                               QStringLiteral("PayPeriods, Department"),
                                               QStringLiteral("26, 'SALES'"))});
    auto* e = Open(fx);
    // Another workstation saves the same employee while the window is open.
    Database other;
    // A second Database opened on the fixture's file stands for another workstation; its update
    // changes fields the window shows.
    other.open(fx.state.DbPath);
    other.execute(QStringLiteral("UPDATE Employee SET Name = 'Avery Lee', PayPeriods = 52"));

    Type(Txt(e, 3), QStringLiteral("fleet"));
    // Ok dismisses the message about the other user's edit; pending() being false shows it was the
    // only answer needed.
    fx.env.prompts().answer(Answer::Ok);
    ClickSave(e);
    QVERIFY(!fx.env.prompts().pending());
    QVERIFY2(
        fx.env.prompts().last().text.contains(QStringLiteral("another user edited this record")),
        qPrintable(fx.env.prompts().last().text));
    // Nothing of the window was written; it now shows what the other user stored.
    QCOMPARE(StoredText(fx, QStringLiteral("Name")), QStringLiteral("Avery Lee"));
    QCOMPARE(StoredText(fx, QStringLiteral("PayPeriods")), QStringLiteral("52"));
    QCOMPARE(StoredText(fx, QStringLiteral("Department")), QStringLiteral("SALES"));
    QCOMPARE(Txt(e, 1)->text(), QStringLiteral("Avery Lee"));
    QCOMPARE(Txt(e, 2)->text(), QStringLiteral("52"));
    QVERIFY(!e->Dirty());

    // Made again on what is stored, the edit goes through. A field the window does
    // not write, changed meanwhile, keeps the other user's value.
    other.execute(QStringLiteral("UPDATE Employee SET CurrentVehicleNumber = 7"));
    Type(Txt(e, 3), QStringLiteral("fleet"));
    ClickSave(e);
    // This second save adds no prompt: shown still holds only the earlier message.
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(StoredText(fx, QStringLiteral("Department")), QStringLiteral("FLEET"));
    QCOMPARE(StoredText(fx, QStringLiteral("Name")), QStringLiteral("Avery Lee"));
    // CurrentVehicleNumber 7, written only by the other connection, survives the window's save.
    QCOMPARE(StoredText(fx, QStringLiteral("CurrentVehicleNumber")), QStringLiteral("7"));
}

// The Sedan (from June 2014) is older than the Pickup (from January 2015, the default), so the
// Pickup is row 0 and the Sedan row 1.
void TstEmployeeEditor::vehicleWindowFollowsTheList() {
    EditorFixture fx({Company(false), Employee(QStringLiteral("Avery Stone")),
                      Insert({.from = QStringLiteral("2014-06-01")}),
                      Insert({.description = QStringLiteral("Pickup")})});
    auto* e = Open(fx);
    auto* list = Child<QListWidget>(e, QStringLiteral("lstVehicles"));
    // Centre of a list row in viewport coordinates, where the mouse events must go.
    auto line = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
    QCOMPARE(list->currentRow(), 0);
    // A double click opens the vehicle window on that vehicle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line(1));
    // The single click before this selects row 1; the double click then opens the vehicle window
    // on the Sedan.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line(1));
    auto* vehicles = dynamic_cast<VehicleEditor*>(fx.main()->editor(EditorKind::Vehicle));
    QVERIFY(vehicles);
    QCOMPARE(vehicles->txt(0)->text(), QStringLiteral("Sedan"));

    // With the vehicle changed, Cancel keeps the selection; No moves on.
    Type(vehicles->txt(0), QStringLiteral("Sedan LX"));
    QVERIFY(vehicles->Dirty());
    // Cancel on the vehicle save question keeps row 1 selected, the record set on the Sedan and
    // the typed text in the vehicle window.
    fx.env.prompts().answer(Answer::Cancel);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line(0));
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Do you want to save changes to Vehicle record?"));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(fx.state.rsVehicle->value(QStringLiteral("Description")).toString(),
             QStringLiteral("Sedan"));
    QCOMPARE(vehicles->txt(0)->text(), QStringLiteral("Sedan LX"));
    // No drops the edit: row 0 is selected, the vehicle window shows the Pickup clean, and vehicle
    // 1's stored description is unchanged.
    fx.env.prompts().answer(Answer::No);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line(0));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(vehicles->txt(0)->text(), QStringLiteral("Pickup"));
    QVERIFY(!vehicles->Dirty());
    QCOMPARE(fx.value(QStringLiteral("SELECT Description FROM Vehicle WHERE VehicleNumber = 1"))
                 .toString(),
             QStringLiteral("Sedan"));
}

// Each row says whether the department was typed in the employee window, and the department that
// window must show after the company save.
void TstEmployeeEditor::companySaveReachesTheWindow_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("department");
    QTest::newRow("no unsaved changes: shows what is stored") << false << "Sales";
    QTest::newRow("unsaved changes: kept") << true << "TYPED";
}

// After the company is saved, an open employee window shows the stored employee,
// unless it holds unsaved changes: those stay for its own save.
void TstEmployeeEditor::companySaveReachesTheWindow() {
    QFETCH(bool, edited);
    QFETCH(QString, department);
    // The company window and the employee window are open at the same time.
    EditorFixture fx({Company(false), Employee(QStringLiteral("Seller"))});
    auto* company = fx.open<CompanyEditor>(EditorKind::Company);
    QVERIFY(company);
    EmployeeEditor* e = Open(fx);
    QVERIFY(e);
    if (edited) Type(Txt(e, 3), QStringLiteral("TYPED"));
    // The direct update changes the stored department without the employee window knowing.
    fx.exec(QStringLiteral("UPDATE Employee SET Department = 'Sales'"));
    company->txt(5)->setText(QStringLiteral("Montreal"));
    // Save is called on the company window and must succeed. The employee window must then show
    // the stored department, or keep the typed one and stay Dirty.
    QVERIFY(company->Save());
    QCOMPARE(Txt(e, 3)->text(), department);
    QCOMPARE(e->Dirty(), edited);
}

QTEST_MAIN(TstEmployeeEditor)
#include "tst_employee_editor.moc"
