/*
 * Drives the vehicle editor window with simulated keys and clicks, and checks both what its fields
 * show and what reaches the Vehicle, Employee and Company tables. Each test builds an
 * EditorFixture from SQL statements, opens the editor with Open, edits fields by index with Type
 * or Enter, saves with Save, and reads columns back with Stored. Prompts are answered ahead of
 * time through the fixture's prompt queue and inspected afterwards, so a test can assert text,
 * title, icon, buttons and beeps. Each data-driven test gets its rows from the matching _data
 * method.
 */
#include "company_editor.h"
#include "core_state.h"
#include "database.h"
#include "editor_fixture.h"
#include "provinces.h"
#include "vehicle_editor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Currency is kept in ten-thousandths, so AveCostCurr 300000000 is an average cost of 30,000 and
// AveCostPlan 320000000 is 32,000; a salesperson's vehicle shows these values in the current-year
// and planning cost boxes.
const QString kCompany = QStringLiteral(
    "INSERT INTO Company (Name1, Prov, Language, PayPeriods, AveCostCurr, AveCostPlan) "
    "VALUES ('Acme', 'MB', 'E', 26, 300000000, 320000000)");

// The salesperson flag switches the editor to the company's average cost. CurrentVehicleNumber
// starts at 0, so tests can check that opening or saving a vehicle links it to the employee.
QString Employee(const QString& prov, bool salesperson = false) {
    return QStringLiteral(
               "INSERT INTO Employee (CompanyNumber, Name, Prov, Salesperson, PayPeriods, "
               "Language, "
               "CurrentVehicleNumber) VALUES (1, 'Tremblay, Marie', '%1', %2, 26, 'E', 0)")
        .arg(prov)
        .arg(salesperson ? 1 : 0);
}

// A vehicle bought for 25,000 at 5% and 8%, available all year, 1,000 km driven in 2015.
QString Vehicle(const QString& description = QStringLiteral("Ford Escape")) {
    // Tests patch this statement with QString::replace on literal runs such as "500, 800"
    // (GSTRate, PSTRate), "250000000" (Cost) or the four zeros before the rates, so the column
    // order and spacing matter. With five decimal places in ten-thousandths, Cost 250000000 is
    // 25,000, and GSTRate 500 is 5.00%.
    return QStringLiteral(
               "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, DateAvailable, "
               "DateReturned, Leased, CostType, Cost, DaysAvailableCur, DaysAvailablePlan, "
               "TotalKmCur, PersonalKmCur, TotalKmPlan, PersonalKmPlan, OpCostReimbCur, "
               "OpCostReimbPlan, ActualCostCur, ActualCostPlan, GSTRate, PSTRate) "
               "VALUES (1, 1, '%1', '2015-01-01', '0100-01-01', 0, 'C', 250000000, 365, 366, "
               "1000, 0, 0, 0, 0, 0, 0, 0, 500, 800)")
        .arg(description);
}

// The focus and keystroke checks in the tests need the main window to be active. If it never
// becomes active, Open only warns and still opens the editor, so a later focus assertion is what
// fails.
VehicleEditor* Open(EditorFixture& fx) {
    fx.main()->activateWindow();
    if (!QTest::qWaitForWindowActive(fx.main())) qWarning("main window not active");
    return fx.open<VehicleEditor>(EditorKind::Vehicle);
}

// Enters a field and types over its text, as a user does.
void Type(QLineEdit* field, const QString& text) {
    // The field gets focus the way Tab gives it, and selectAll makes the typed text replace the
    // old text rather than append to it. keyClicks goes through the field's key filter, so letters
    // in a digits-only box are dropped, unlike with setText.
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Types into a field and leaves it with Tab.
void Enter(QLineEdit* field, const QString& text) {
    Type(field, text);
    // Leaving with Tab runs the field's leave-time range check and display formatting, which Type
    // alone does not trigger.
    QTest::keyClick(field, Qt::Key_Tab);
}

// Ctrl+S wherever the focus is.
void Save(VehicleEditor* e) {
    // The shortcut is sent to the focused field so that any leave or validation handling runs as
    // it would for a real keystroke. If nothing has focus, the editor itself receives it.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : e, Qt::Key_S, Qt::ControlModifier);
}

template <typename T> T* Child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    // A missing object name ends the whole run with a clear message instead of a null dereference
    // later on.
    if (!c) qFatal("no control %s", name);
    return c;
}

// A field of the one vehicle as stored: currency in ten-thousandths, dates ISO.
QString Stored(EditorFixture& fx, const char* field) {
    // Reads the first row with no ORDER BY, so it is only meaningful while the table holds exactly
    // one vehicle.
    return fx.state.Db
        .select(QStringLiteral("SELECT %1 FROM Vehicle").arg(QLatin1String(field)), {}, false)
        .first()
        .at(0)
        .toString();
}

} // namespace

class TstVehicleEditor : public QObject {
    Q_OBJECT
private slots:
    // Uses the C locale so that expected strings such as "30,000" and "5.00" match on any machine;
    // ratesKeepTwoDecimals pins other locales itself.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void newVehicleIsStoredAtOnce();
    void salespersonVehicleAtAverageCost();
    void companySaveReachesTheWindow_data();
    void companySaveReachesTheWindow();
    void datesFillTheDays_data();
    void datesFillTheDays();
    void daysBeyondTheDatesAreRefused();
    void invalidRecordsAreRefused_data();
    void invalidRecordsAreRefused();
    void rangeCheckedOnLeaving_data();
    void rangeCheckedOnLeaving();
    void fieldRanges_data();
    void fieldRanges();
    void rangeMessagesInFrench_data();
    void rangeMessagesInFrench();
    void ratesKeepTwoDecimals_data();
    void ratesKeepTwoDecimals();
    void actualCostNeedsReimbursement();
    void calculateTax_data();
    void calculateTax();
    void leasingUsesTheProvinceRates();
    void savesWhatIsShown();
    void keysEachBoxTakes();
    void declinedEditsKeepTheStoredVehicle();
    void failedSaveChangesNothing();
    void averageCostChangedElsewhereIsNotOverwritten();
    void movesFollowTheVehicles();
    void employeeWindowFollows();
    void frenchWindow();
};

// Opening the editor for an employee with no vehicle stores a default vehicle right away, with no
// prompt, and links it to the employee.
void TstVehicleEditor::newVehicleIsStoredAtOnce() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("QC"))});
    VehicleEditor* e = Open(fx);
    QVERIFY(e);
    QVERIFY(fx.env.prompts().shown.isEmpty());
    // One row already exists before any save, so the stored defaults below come from the insert
    // made while the editor opened.
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Vehicle")).toInt(), 1);
    QCOMPARE(Stored(fx, "Description"), QStringLiteral("(Unnamed vehicle)"));
    QCOMPARE(Stored(fx, "DateAvailable"), QStringLiteral("2015-01-01"));
    QCOMPARE(Stored(fx, "DateReturned"), QStringLiteral("0100-01-01"));
    QCOMPARE(Stored(fx, "DaysAvailableCur"), QStringLiteral("365"));
    QCOMPARE(Stored(fx, "DaysAvailablePlan"), QStringLiteral("366"));
    QCOMPARE(Stored(fx, "CostType"), QStringLiteral("C"));
    QCOMPARE(Stored(fx, "Leased"), QStringLiteral("0"));
    // Quebec's rates from the rate file: 9.975% keeps two decimals.
    QCOMPARE(Stored(fx, "GSTRate"), QStringLiteral("500"));
    // The rate is kept in hundredths of a percent with two decimals of display: 9.975% becomes
    // 997, shown as 9.97.
    QCOMPARE(Stored(fx, "PSTRate"), QStringLiteral("997"));
    // The employee's current vehicle now points at the new row, whose number is only known after
    // the insert.
    QCOMPARE(fx.value(QStringLiteral("SELECT CurrentVehicleNumber FROM Employee")),
             fx.value(QStringLiteral("SELECT VehicleNumber FROM Vehicle")));

    QCOMPARE(e->txt(2)->text(), QStringLiteral("01-Jan-2015"));
    // The stored DateReturned of 0100-01-01 is shown as an empty box.
    QCOMPARE(e->txt(3)->text(), QString());
    QCOMPARE(e->txt(7)->text(), QStringLiteral("365"));
    QCOMPARE(e->txt(13)->text(), QStringLiteral("366"));
    QCOMPARE(e->txt(19)->text(), QStringLiteral("5.00"));
    QCOMPARE(e->txt(23)->text(), QStringLiteral("9.97"));
    QCOMPARE(e->txt(4)->text(), QStringLiteral("0"));
    // A freshly stored default vehicle counts as saved, so closing now would not prompt.
    QVERIFY(!e->Dirty());
    QCOMPARE(e->windowTitle(), QStringLiteral("Vehicle Information - Tremblay, Marie"));
    // Focus starts in the description with its whole text selected, which is why the key clicks
    // below replace the proposed name.
    QVERIFY(e->txt(0)->hasFocus());
    QCOMPARE(e->txt(0)->selectedText(), QStringLiteral("(Unnamed vehicle)"));
    // Typing replaces the proposed name.
    QTest::keyClicks(e->txt(0), QStringLiteral("Civic"));
    QCOMPARE(e->txt(0)->text(), QStringLiteral("Civic"));
    QVERIFY(e->Dirty());
}

// A salesperson's new vehicle takes the company's average cost instead of a purchase price, and
// the cost and tax controls are locked.
void TstVehicleEditor::salespersonVehicleAtAverageCost() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB"), true)});
    VehicleEditor* e = Open(fx);
    QCOMPARE(Stored(fx, "Description"), QStringLiteral("Vehicle at average cost"));
    QCOMPARE(Stored(fx, "Cost"), QStringLiteral("300000000"));
    // 300000000 ten-thousandths is shown as 30,000; the planning box shows AveCostPlan's 32,000.
    QCOMPARE(e->txt(4)->text(), QStringLiteral("30,000"));
    QCOMPARE(e->txt(22)->text(), QStringLiteral("32,000"));
    QCOMPARE(Child<QLabel>(e, "lblCost")->text(), QStringLiteral("Average cost"));
    // Every cost, tax and rate control must be disabled, and the object name in the failure
    // message identifies the one that is not.
    for (QWidget* w : std::initializer_list<QWidget*>{
             e->txt(1), e->txt(4), e->txt(22), e->txt(6), e->txt(5), e->txt(21), e->txt(20),
             Child<QCheckBox>(e, "chkLeased"), Child<QPushButton>(e, "cmdCalcTax"),
             Child<QLabel>(e, "lblCost"), Child<QLabel>(e, "lblGST"), e->txt(19), e->txt(23)})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Kilometres and reimbursements stay editable for a salesperson.
    QVERIFY(e->txt(10)->isEnabled());
    QVERIFY(e->txt(8)->isEnabled());
}

// Current-year days count from the date available to the end of 2015 (or to the date returned);
// planning days do the same in leap-year 2016.
void TstVehicleEditor::datesFillTheDays_data() {
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("shownAvailable");
    QTest::addColumn<QString>("daysCur");
    QTest::addColumn<QString>("daysPlan");
    // 15 March is preceded by 31 + 28 + 14 = 73 days, so 365 - 73 = 292 days remain in 2015, and
    // all 366 days of 2016 count.
    QTest::newRow("from mid-March") << "15-Mar-2015"
                                    << ""
                                    << "15-Mar-2015"
                                    << "292"
                                    << "366";
    // An ISO date is accepted and redisplayed in the dd-MMM-yyyy form.
    QTest::newRow("ISO form") << "2015-03-15"
                              << ""
                              << "15-Mar-2015"
                              << "292"
                              << "366";
    // Returned 30 June 2016: 31 + 29 + 31 + 30 + 31 + 30 = 182 planning days, with the whole of
    // 2015 available.
    QTest::newRow("returned mid-2016") << "01-Jan-2015"
                                       << "30-Jun-2016"
                                       << "01-Jan-2015"
                                       << "365"
                                       << "182";
    // Available from 10 February 2016: nothing in 2015, and 366 - 40 = 326 days in 2016.
    QTest::newRow("planning year only") << "10-Feb-2016"
                                        << ""
                                        << "10-Feb-2016"
                                        << "0"
                                        << "326";
}

void TstVehicleEditor::datesFillTheDays() {
    QFETCH(QString, available);
    QFETCH(QString, returned);
    QFETCH(QString, shownAvailable);
    QFETCH(QString, daysCur);
    QFETCH(QString, daysPlan);
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    Enter(e->txt(2), available);
    // An empty date returned is entered too, so each row leaves that box with Tab and its check
    // runs.
    Enter(e->txt(3), returned);
    QCOMPARE(e->txt(2)->text(), shownAvailable);
    QCOMPARE(e->txt(7)->text(), daysCur);
    QCOMPARE(e->txt(13)->text(), daysPlan);
    QVERIFY(e->Dirty());
    // Days typed by hand stand until a date changes again.
    Enter(e->txt(13), QStringLiteral("100"));
    Enter(e->txt(8), QStringLiteral("2000"));
    QCOMPARE(e->txt(13)->text(), QStringLiteral("100"));
}

// A days value above what the dates allow is caught on save, not on leaving the box, and is reset
// to the maximum.
void TstVehicleEditor::daysBeyondTheDatesAreRefused() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    Enter(e->txt(2), QStringLiteral("15-Mar-2015"));
    QCOMPARE(e->txt(7)->text(), QStringLiteral("292"));
    QCOMPARE(e->txt(13)->text(), QStringLiteral("366"));

    // Type with no Tab, so the box is still focused and unvalidated when Ctrl+S arrives.
    Type(e->txt(7), QStringLiteral("300"));
    // The answer is queued before the save because the warning is modal.
    fx.env.prompts().answer(Answer::Ok);
    Save(e);
    const MessageRequest& m = fx.env.prompts().last();
    QCOMPARE(m.text, QStringLiteral("Based on the dates available and returned, the maximum days "
                                    "available in 2015 is 292."));
    QCOMPARE(m.title, QStringLiteral("Days Available Current Year"));
    QCOMPARE(m.icon, Icon::Warning);
    // After the warning the box holds the computed maximum of 292 (see datesFillTheDays), and
    // focus is back in it for correction.
    QCOMPARE(e->txt(7)->text(), QStringLiteral("292"));
    QVERIFY(e->txt(7)->hasFocus());
    QVERIFY(e->Dirty());
    // The refused save stores nothing: the new date available from before is not written either.
    QCOMPARE(Stored(fx, "DateAvailable"), QStringLiteral("2015-01-01"));

    // Fewer days than the dates allow are accepted.
    Type(e->txt(7), QStringLiteral("100"));
    Save(e);
    QVERIFY(!e->Dirty());
    QCOMPARE(Stored(fx, "DaysAvailableCur"), QStringLiteral("100"));
    QCOMPARE(Stored(fx, "DaysAvailablePlan"), QStringLiteral("366"));
    QCOMPARE(Stored(fx, "DateAvailable"), QStringLiteral("2015-03-15"));
    // Only the first save warned; the accepted save adds no prompt.
    QCOMPARE(fx.env.prompts().shown.size(), 1);
}

void TstVehicleEditor::invalidRecordsAreRefused_data() {
    // Each entry's text before "=" is the box index passed to txt.
    QTest::addColumn<QStringList>("entries"); // "field=text", entered in order
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("focus");
    // Shared ending of both invalid-date messages, appended to the field-specific opening.
    const QString example = QStringLiteral(
        "For example, enter May 31, 1999 as 5-31-99, 5/31/99, 31-may-99, 31/may/99 or 1999-05-31 "
        "(in figures, the month before the day).");
    QTest::newRow("date available not a date")
        << QStringList{"2=31/13/2015"} << QStringLiteral("Enter a valid date available. ") + example
        << "Invalid Date" << 2;
    QTest::newRow("date returned not a date")
        << QStringList{"3=31-Feb-2015"} << QStringLiteral("Enter a valid date returned. ") + example
        << "Invalid Date" << 3;
    // Returned 31-Dec-2014 is before the stored 2015-01-01; focus goes to date available, not to
    // the box just typed into.
    QTest::newRow("returned before available")
        << QStringList{"3=31-Dec-2014"} << "Date returned may not be earlier than date available."
        << "Date Out of Range" << 2;
    // 367 passes the 0-366 range check on leaving but exceeds the 366 days of 2016 that the dates
    // allow, so it fails at save time.
    QTest::newRow("planning days beyond the year")
        << QStringList{"13=367"}
        << "Based on the dates available and returned, the maximum days available in 2016 is 366."
        << "Days Available Next Year" << 13;
    QTest::newRow("personal above total")
        << QStringList{"8=10000", "9=12000"}
        << "Personal kilometres may not be more than total kilometres."
        << "Personal Kilometres" << 9;
    // With no total kilometres, focus goes to the total box (8) rather than the personal box that
    // row 9 picks when both are set.
    QTest::newRow("personal with no total")
        << QStringList{"8=0", "9=12000"}
        << "Personal kilometres may not be more than total kilometres."
        << "Personal Kilometres" << 8;
    QTest::newRow("planning personal above total")
        << QStringList{"14=5000", "15=6000"}
        << "Personal kilometres may not be more than total kilometres."
        << "Personal Kilometres" << 15;
}

void TstVehicleEditor::invalidRecordsAreRefused() {
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, focus);
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    // Each entry is split at its first "=" into box index and text, and entered with Tab in order,
    // so leave-time checks run on every one.
    for (const QString& entry : entries) {
        const int eq = entry.indexOf(u'=');
        Enter(e->txt(entry.left(eq).toInt()), entry.mid(eq + 1));
    }
    fx.env.prompts().answer(Answer::Ok);
    Save(e);
    // Exactly one warning: the first failing check stops the save, and no leave-time prompt came
    // before it.
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text, message);
    QCOMPARE(fx.env.prompts().last().title, title);
    QCOMPARE(fx.env.prompts().last().icon, Icon::Warning);
    QVERIFY2(e->txt(focus)->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QVERIFY(e->Dirty());
    // Nothing was stored.
    QCOMPARE(
        fx.value(QStringLiteral(
                     "SELECT COUNT(*) FROM Vehicle WHERE DateAvailable = '2015-01-01' AND "
                     "DateReturned = '0100-01-01' AND TotalKmCur = 1000 AND PersonalKmCur = 0 AND "
                     "TotalKmPlan = 0 AND PersonalKmPlan = 0 AND DaysAvailablePlan = 366"))
            .toInt(),
        1);
}

void TstVehicleEditor::rangeCheckedOnLeaving_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    // An empty shown value marks a row that must be refused, and then message holds the expected
    // warning.
    QTest::addColumn<QString>("shown"); // empty: refused
    QTest::addColumn<QString>("message");
    // 999999 is the largest accepted kilometre value and comes back grouped as 999,999.
    QTest::newRow("most kilometres") << 8 << "999999"
                                     << "999,999"
                                     << "";
    QTest::newRow("a million kilometres") << 15 << "1000000"
                                          << ""
                                          << "Kilometres must be from 0 to 999,999";
    QTest::newRow("largest amount") << 10 << "999999999"
                                    << "999,999,999"
                                    << "";
    QTest::newRow("amount too large")
        << 4 << "1000000000"
        << ""
        << "Value must be in the range -999,999,999.99 to 999,999,999.99";
}

void TstVehicleEditor::rangeCheckedOnLeaving() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    // An answer is queued only when a warning is expected, so an unexpected prompt would find
    // none.
    if (!message.isEmpty()) fx.env.prompts().answer(Answer::Ok);
    Enter(e->txt(field), typed);
    if (message.isEmpty()) {
        QCOMPARE(e->txt(field)->text(), shown);
        // Accepted values let Tab move the focus on, with no prompt.
        QVERIFY(!e->txt(field)->hasFocus());
        QVERIFY(fx.env.prompts().shown.isEmpty());
        return;
    }
    QCOMPARE(fx.env.prompts().last().text, message);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Invalid Entry"));
    // A refused value beeps, keeps the focus and leaves the typed text as it was.
    QVERIFY(fx.env.prompts().beeps > 0);
    QVERIFY(e->txt(field)->hasFocus());
    QCOMPARE(e->txt(field)->text(), typed);
    // A value in range lets the field go.
    Enter(e->txt(field), QStringLiteral("5"));
    QVERIFY(!e->txt(field)->hasFocus());
    QCOMPARE(fx.env.prompts().shown.size(), 1);
}

void TstVehicleEditor::fieldRanges_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Rows with pasted true use setText, which skips the key filter, because a minus sign or an E
    // cannot be typed into a digits-only box.
    QTest::addColumn<bool>("pasted"); // past the key filter, as a paste with the mouse is
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");  // as stored once accepted
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("title");
    const QString entry = QStringLiteral("Invalid Entry");
    const QString km = QStringLiteral("Kilometres must be from 0 to 999,999");
    const QString money =
        QStringLiteral("Value must be in the range -999,999,999.99 to 999,999,999.99");
    const QString days = QStringLiteral("Days available must be from 0 to 366");

    QTest::newRow("no kilometres") << 9 << "0" << false << "PersonalKmCur"
                                   << "0" << QString() << QString();
    QTest::newRow("negative kilometres")
        << 9 << "-1" << true << "PersonalKmCur" << QString() << km << entry;
    QTest::newRow("kilometres in exponent form")
        << 14 << "1E6" << true << "TotalKmPlan" << QString() << km << entry;
    // -999999999 is stored times 10000 as -9999999990000, the lower end of the money range.
    QTest::newRow("lowest amount") << 10 << "-999999999" << true << "SBCReimbCur"
                                   << "-9999999990000" << QString() << QString();
    // -1E9 is parsed as one billion below zero, just past -999,999,999.99.
    QTest::newRow("amount below the range")
        << 10 << "-1E9" << true << "SBCReimbCur" << QString() << money << entry;
    QTest::newRow("no days") << 13 << "0" << false << "DaysAvailablePlan"
                             << "0" << QString() << QString();
    QTest::newRow("negative days")
        << 13 << "-1" << true << "DaysAvailablePlan" << QString() << days << entry;
    // Year 100 is the earliest accepted date; year 99 is refused with the invalid-date message.
    QTest::newRow("date in the year 100") << 2 << "0100-01-02" << false << "DateAvailable"
                                          << "0100-01-02" << QString() << QString();
    QTest::newRow("date in the year 99")
        << 2 << "0099-12-31" << false << "DateAvailable" << QString()
        << "Enter a valid date available. For example, enter May 31, 1999 as 5-31-99, 5/31/99, "
           "31-may-99, 31/may/99 or 1999-05-31 (in figures, the month before the day)."
        << "Invalid Date";
    // Year 9999 is accepted and stored as typed.
    QTest::newRow("date in the year 9999") << 3 << "9999-12-31" << false << "DateReturned"
                                           << "9999-12-31" << QString() << QString();
}

// Entered, left and saved: a value out of range is refused, on leaving the field or
// on saving, with one warning; the focus stays in the field and nothing is stored.
void TstVehicleEditor::fieldRanges() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, title);
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    // Column value before the edit, compared at the end to show that a refused value left the row
    // untouched.
    const QString before = Stored(fx, qPrintable(column));
    QLineEdit* f = e->txt(field);
    if (!message.isEmpty()) fx.env.prompts().answer(Answer::Ok);
    if (pasted) {
        f->setFocus(Qt::TabFocusReason);
        f->setText(text);
        QTest::keyClick(f, Qt::Key_Tab);
    } else {
        Enter(f, text);
    }
    // Saving happens only if leaving the box did not already warn, so each value meets either the
    // leave-time check or the save-time check, never both.
    if (fx.env.prompts().shown.isEmpty()) Save(e);
    if (message.isEmpty()) {
        QVERIFY(fx.env.prompts().shown.isEmpty());
        QVERIFY(!e->Dirty());
        QCOMPARE(Stored(fx, qPrintable(column)), stored);
        return;
    }
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text, message);
    QCOMPARE(fx.env.prompts().last().title, title);
    QCOMPARE(fx.env.prompts().last().icon, Icon::Warning);
    // The range checks sound the error; the date checks never did.
    QCOMPARE(fx.env.prompts().beeps > 0, title == QLatin1String("Invalid Entry"));
    QVERIFY2(f->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    QVERIFY(e->Dirty());
    QCOMPARE(Stored(fx, qPrintable(column)), before);
}

void TstVehicleEditor::rangeMessagesInFrench_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // French messages group thousands with a point: 999.999.
    QTest::newRow("kilometres") << 8 << "1000000"
                                << "Les kilomètres doivent être de 0 à 999.999";
    QTest::newRow("days") << 7 << "-1"
                          << "Les jours de disponibilité doivent être de 0 à 366";
}

void TstVehicleEditor::rangeMessagesInFrench() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The second fixture argument sets French as the language.
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()}, QStringLiteral("F"));
    VehicleEditor* e = Open(fx);
    fx.env.prompts().answer(Answer::Ok);
    // The text is set without leaving the box, so the range check runs from the save instead of
    // from Tab.
    e->txt(field)->setFocus(Qt::TabFocusReason);
    e->txt(field)->setText(text);
    Save(e);
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(fx.env.prompts().last().text, message);
    // The French range warning has no title of its own, so the application title is used.
    QCOMPARE(fx.env.prompts().last().title, Core().AppTitle); // no title of its own
    QVERIFY(e->txt(field)->hasFocus());
}

void TstVehicleEditor::ratesKeepTwoDecimals_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QChar>("mark"); // the locale's decimal mark
    // The same keystrokes are used in both locales: a point typed in a box read in fr_CA must
    // still be taken as the decimal mark.
    QTest::newRow("decimal point") << QLocale::c() << QChar(u'.');
    // A rate typed with a point reads the same where decimals take a comma.
    QTest::newRow("decimal comma") << QLocale(QLocale::French, QLocale::Canada) << QChar(u',');
}

void TstVehicleEditor::ratesKeepTwoDecimals() {
    QFETCH(QLocale, locale);
    QFETCH(QChar, mark);
    // Keeps the given locale in force for this test only.
    LocaleGuard pinned(locale);
    // Builds the expected display text by swapping the point for the locale's mark, so one
    // expected string serves both rows.
    auto shown = [mark](const char* text) { return QString::fromLatin1(text).replace(u'.', mark); };
    EditorFixture fx({kCompany, Employee(QStringLiteral("QC")), Vehicle()});
    VehicleEditor* e = Open(fx);
    QCOMPARE(e->txt(19)->text(), shown("5.00"));
    QCOMPARE(e->txt(23)->text(), shown("8.00"));
    // Saved straight from the field: stored as a four-decimal fraction.
    Type(e->txt(23), QStringLiteral("9.975"));
    Save(e);
    QVERIFY(!e->Dirty());
    QCOMPARE(Stored(fx, "PSTRate"), QStringLiteral("997"));
    QCOMPARE(e->txt(23)->text(), shown("9.97"));
    // Left first: shown as it will be stored.
    Enter(e->txt(19), QStringLiteral("13.125"));
    QCOMPARE(e->txt(19)->text(), shown("13.12"));
    Save(e);
    QCOMPARE(Stored(fx, "GSTRate"), QStringLiteral("1312"));
    // Reloading from the stored row must give the same two-decimal display, so what was shown
    // matches what was stored.
    QVERIFY(e->LoadFields());
    QCOMPARE(e->txt(23)->text(), shown("9.97"));
    QCOMPARE(e->txt(19)->text(), shown("13.12"));
    QCOMPARE(fx.env.prompts().shown.size(), 0);
}

// The fixture vehicle gets OpCostReimbCur 0, OpCostReimbPlan 100, ActualCostCur 500 and
// ActualCostPlan 300 by replacing the four zeros before the rates.
void TstVehicleEditor::actualCostNeedsReimbursement() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")),
                      Vehicle(QStringLiteral("Van"))
                          .replace(QStringLiteral("0, 0, 0, 0, 500, 800"),
                                   QStringLiteral("0, 1000000, 5000000, 3000000, 500, 800"))});
    VehicleEditor* e = Open(fx);
    auto* caption = Child<QLabel>(e, "lblActualCost");
    // No reimbursement in 2015: the actual cost does not count and shows 0.
    QVERIFY(!e->txt(12)->isEnabled());
    QCOMPARE(e->txt(12)->text(), QStringLiteral("0"));
    QVERIFY(e->txt(18)->isEnabled());
    QCOMPARE(e->txt(18)->text(), QStringLiteral("300"));
    QVERIFY(caption->isEnabled());

    // Clearing the planning reimbursement (box 17) at once disables the planning actual cost and
    // greys the shared caption, without leaving the box.
    Type(e->txt(17), QStringLiteral("0"));
    QVERIFY(!e->txt(18)->isEnabled());
    QCOMPARE(e->txt(18)->text(), QStringLiteral("0"));
    QVERIFY(!caption->isEnabled());

    // A current-year reimbursement of 50 enables the current actual cost and its caption again.
    Type(e->txt(11), QStringLiteral("50"));
    QVERIFY(e->txt(12)->isEnabled());
    QVERIFY(caption->isEnabled());
    Enter(e->txt(12), QStringLiteral("250"));
    Save(e);
    // 250 is stored as 2500000. The planning actual cost is written as 0 because its reimbursement
    // is now 0, and the reimbursement of 50 is stored as 500000.
    QCOMPARE(Stored(fx, "ActualCostCur"), QStringLiteral("2500000"));
    QCOMPARE(Stored(fx, "ActualCostPlan"), QStringLiteral("0"));
    QCOMPARE(Stored(fx, "OpCostReimbCur"), QStringLiteral("500000"));
}

void TstVehicleEditor::calculateTax_data() {
    QTest::addColumn<QString>("prov");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("gstRate");
    QTest::addColumn<QString>("pstRate");
    // Expected texts of boxes 6, 5, 21 and 20, in that order.
    QTest::addColumn<QStringList>("taxes"); // GST, PST, planning GST, planning PST
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    // 25,000 at 5% gives 1,250 and at 8% gives 2,000, and the planning columns repeat the same
    // amounts.
    QTest::newRow("purchase") << "MB"
                              << "25000"
                              << "5"
                              << "8" << QStringList{"1,250", "2,000", "1,250", "2,000"} << "GST"
                              << "Calculate PST at 8% and GST at 5%";
    // 25,050 at 5% is 1,252.5, which the button shows as 1,252.
    QTest::newRow("halves to even") << "MB"
                                    << "25050"
                                    << "5"
                                    << "0" << QStringList{"1,252", "0", "1,252", "0"} << "GST"
                                    << "Calculate PST at 8% and GST at 5%";
    // In Ontario the caption reads HST and 30,000 at 13% gives 3,900. The PST part of the tooltip
    // comes from PSTStr for the province.
    QTest::newRow("harmonized") << "ON"
                                << "30000"
                                << "13"
                                << "0" << QStringList{"3,900", "0", "3,900", "0"} << "HST"
                                << "Calculate PST at %1 and HST at 13%";
    // An empty cost stands for letters pasted into the cost box; the button then yields 0
    // everywhere instead of failing.
    QTest::newRow("letters for a cost") << "MB"
                                        << ""
                                        << "5"
                                        << "8" << QStringList{"0", "0", "0", "0"} << "GST"
                                        << "Calculate PST at 8% and GST at 5%";
}

void TstVehicleEditor::calculateTax() {
    QFETCH(QString, prov);
    QFETCH(QString, cost);
    QFETCH(QString, gstRate);
    QFETCH(QString, pstRate);
    QFETCH(QStringList, taxes);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    EditorFixture fx({kCompany, Employee(prov), Vehicle()});
    VehicleEditor* e = Open(fx);
    auto* button = Child<QPushButton>(e, "cmdCalcTax");
    QCOMPARE(Child<QLabel>(e, "lblGST")->text(), caption);
    // Only the harmonized row has a placeholder to fill.
    if (tip.contains(QLatin1String("%1"))) tip = tip.arg(PSTStr(prov));
    QCOMPARE(button->toolTip(), tip);
    if (cost.isEmpty())
        e->txt(4)->setText(QStringLiteral("abc")); // only a paste can put letters there
    else
        Enter(e->txt(4), cost);
    Enter(e->txt(19), gstRate);
    Enter(e->txt(23), pstRate);
    // The taxes come from whatever the boxes hold when the button is clicked, so the cost and
    // rates are entered first.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(
        (QStringList{e->txt(6)->text(), e->txt(5)->text(), e->txt(21)->text(), e->txt(20)->text()}),
        taxes);
    QVERIFY(e->Dirty());
}

// Cost 5000000 is 500, and the stored rates become 7% (700) and 3% (300).
void TstVehicleEditor::leasingUsesTheProvinceRates() {
    // Bought at 7% and 3%; a lease pays Manitoba's 5% and 8%.
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")),
                      Vehicle()
                          .replace(QStringLiteral("250000000"), QStringLiteral("5000000"))
                          .replace(QStringLiteral("500, 800"), QStringLiteral("700, 300"))});
    VehicleEditor* e = Open(fx);
    auto* leased = Child<QCheckBox>(e, "chkLeased");
    auto* monthly = Child<QRadioButton>(e, "optCostType0");
    auto* period = Child<QRadioButton>(e, "optCostType1");
    // A bought vehicle has neither cost-type button checked, and the monthly one is disabled.
    QVERIFY(!monthly->isChecked() && !period->isChecked());
    QVERIFY(!monthly->isEnabled());
    QCOMPARE(Child<QLabel>(e, "lblCost")->text(), QStringLiteral("Acquisition cost"));

    // The click lands 8 pixels from the left edge, on the box itself, so the check state toggles.
    QTest::mouseClick(leased, Qt::LeftButton, {}, QPoint(8, leased->height() / 2));
    QVERIFY(leased->isChecked());
    QVERIFY(e->Dirty());
    // Checking Leased selects monthly by default, enables the cost-type choice and relabels the
    // cost.
    QVERIFY(monthly->isChecked() && monthly->isEnabled());
    QCOMPARE(Child<QLabel>(e, "lblCost")->text(), QStringLiteral("Lease cost"));
    // The rate boxes and their percent labels are hidden while leased, since the province rates
    // apply.
    for (const char* name : {"txt19", "txt23", "lblGSTPercent", "lblPSTPercent"})
        QVERIFY2(e->findChild<QWidget*>(QLatin1String(name))->isHidden(), name);
    // 500 at Manitoba's 5% is 25 and at 8% is 40, and the planning taxes match and are locked.
    QCOMPARE(
        (QStringList{e->txt(6)->text(), e->txt(5)->text(), e->txt(21)->text(), e->txt(20)->text()}),
        (QStringList{"25", "40", "25", "40"}));
    QVERIFY(!e->txt(21)->isEnabled() && !e->txt(20)->isEnabled());

    QTest::mouseClick(period, Qt::LeftButton, {}, QPoint(8, period->height() / 2));
    Save(e);
    QCOMPARE(Stored(fx, "Leased"), QStringLiteral("1"));
    QCOMPARE(Stored(fx, "CostType"), QStringLiteral("P"));
    // GST 25 is stored as 250000 and planning PST 40 as 400000.
    QCOMPARE(Stored(fx, "GST"), QStringLiteral("250000"));
    QCOMPARE(Stored(fx, "PSTPlan"), QStringLiteral("400000"));

    // Bought again: the vehicle's own rates are back.
    QTest::mouseClick(leased, Qt::LeftButton, {}, QPoint(8, leased->height() / 2));
    QVERIFY(!e->txt(19)->isHidden());
    QVERIFY(!period->isEnabled());
    QCOMPARE(e->txt(6)->text(), QStringLiteral("35"));
    QCOMPARE(e->txt(5)->text(), QStringLiteral("15"));
    Save(e);
    QCOMPARE(Stored(fx, "CostType"), QStringLiteral("C"));
}

void TstVehicleEditor::savesWhatIsShown() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    const struct {
        int field;
        const char* typed;
    } entries[] = {{0, "Honda Civic"}, {1, "unit 7"}, {4, "28000"},  {2, "2015-02-01"},
                   {3, "15-Nov-2016"}, {8, "24000"},  {9, "6000"},   {10, "1200"},
                   {11, "300"},        {12, "2500"},  {14, "20000"}, {15, "5000"},
                   {16, "1300"},       {17, "400"},   {18, "2600"}};
    for (const auto& entry : entries)
        Enter(e->txt(entry.field), QLatin1String(entry.typed));
    // The tax button fills GST and PST from 28,000 at 5% and 8% before the save.
    QTest::mouseClick(Child<QPushButton>(e, "cmdCalcTax"), Qt::LeftButton);
    Save(e);
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(!e->Dirty());

    const auto row = fx.state.Db.select(QStringLiteral("SELECT * FROM Vehicle"), {}, false).first();
    const struct {
        const char* field;
        const char* stored;
    } expected[] = {{"Description", "Honda Civic"},
                    {"SerialNumber", "unit 7"},
                    {"Cost", "280000000"},
                    {"GST", "14000000"},
                    {"PST", "22400000"},
                    {"GSTPlan", "14000000"},
                    {"PSTPlan", "22400000"},
                    {"DateAvailable", "2015-02-01"},
                    {"DateReturned", "2016-11-15"},
                    {"DaysAvailableCur", "334"},
                    {"DaysAvailablePlan", "320"},
                    {"TotalKmCur", "24000"},
                    {"PersonalKmCur", "6000"},
                    {"TotalKmPlan", "20000"},
                    {"PersonalKmPlan", "5000"},
                    {"SBCReimbCur", "12000000"},
                    {"OpCostReimbCur", "3000000"},
                    {"ActualCostCur", "25000000"},
                    {"SBCReimbPlan", "13000000"},
                    {"OpCostReimbPlan", "4000000"},
                    {"ActualCostPlan", "26000000"},
                    {"Leased", "0"},
                    {"CostType", "C"},
                    {"GSTRate", "500"},
                    {"PSTRate", "800"}};
    // Each failure message names the column and the value actually stored.
    for (const auto& x : expected)
        QVERIFY2(row.value(QLatin1String(x.field)).toString() == QLatin1String(x.stored),
                 qPrintable(QStringLiteral("%1: %2").arg(
                     QLatin1String(x.field), row.value(QLatin1String(x.field)).toString())));

    // Read back, the fields show their display forms.
    QVERIFY(e->LoadFields());
    QCOMPARE(e->txt(4)->text(), QStringLiteral("28,000"));
    QCOMPARE(e->txt(22)->text(), QStringLiteral("28,000"));
    QCOMPARE(e->txt(6)->text(), QStringLiteral("1,400"));
    QCOMPARE(e->txt(3)->text(), QStringLiteral("15-Nov-2016"));
    QCOMPARE(e->txt(8)->text(), QStringLiteral("24,000"));
    QCOMPARE(e->txt(7)->text(), QStringLiteral("334"));
    QVERIFY(!e->Dirty());
}

// Descriptions and dates take any key; amounts, days, kilometres and rates take
// digits only, and every box but the descriptions stands to the right.
void TstVehicleEditor::keysEachBoxTakes() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    int checked = 0;
    // Box indices 0 to 23 cover every box; disabled ones are skipped because they take no input.
    for (int i = 0; i < 24; ++i) {
        QLineEdit* box = e->txt(i);
        if (!box->isEnabled()) continue;
        const QString before = box->text();
        Type(box, QStringLiteral("x7"));
        // Boxes 0-3 take any key, but only boxes 2 and up are right-aligned, so the date boxes (2,
        // 3) are right-aligned while still taking any key.
        const bool anyKey = i <= 3;
        QVERIFY2(box->text() == (anyKey ? QStringLiteral("x7") : QStringLiteral("7")),
                 qPrintable(QStringLiteral("box %1: %2").arg(i).arg(box->text())));
        QVERIFY2(bool(box->alignment() & Qt::AlignRight) == (i > 1),
                 qPrintable(QString::number(i)));
        // The old text is put back without leaving the box, so no range check or warning is
        // triggered.
        box->setText(before); // leaves nothing to refuse
        ++checked;
    }
    // With both reimbursements 0 in the fixture, the two actual-cost boxes are disabled along with
    // the planning cost, which leaves 21.
    QCOMPARE(checked, 21); // all but the planning-year cost and the actual costs
    QVERIFY(fx.env.prompts().shown.isEmpty());
}

void TstVehicleEditor::declinedEditsKeepTheStoredVehicle() {
    // An imported vehicle has no description; answering No must not lose it.
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle(QString())});
    VehicleEditor* e = Open(fx);
    // The editor proposes a name for an empty description and marks the record as changed right
    // away.
    QCOMPARE(e->txt(0)->text(), QStringLiteral("(Unnamed vehicle)"));
    QVERIFY(e->Dirty());
    Enter(e->txt(8), QStringLiteral("2000"));
    fx.env.prompts().answer(Answer::No);
    // Escape closes the editor, which asks whether to save; the queued No must leave the stored
    // row exactly as imported.
    QTest::keyClick(e->txt(8), Qt::Key_Escape);
    // QTRY_VERIFY waits, since the window may close only after events are processed.
    QTRY_VERIFY(!fx.main()->editor(EditorKind::Vehicle));
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Do you want to save changes to Vehicle record?"));
    QCOMPARE(fx.env.prompts().last().buttons, Buttons::YesNoCancel);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Vehicle")).toInt(), 1);
    QCOMPARE(Stored(fx, "Description"), QString());
    QCOMPARE(Stored(fx, "TotalKmCur"), QStringLiteral("1000"));
    // The record set behind the editor must still hold the vehicle after the window closes with
    // No.
    QVERIFY(!fx.state.rsVehicle->isEmpty());
}

void TstVehicleEditor::failedSaveChangesNothing() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle()});
    VehicleEditor* e = Open(fx);
    Enter(e->txt(8), QStringLiteral("2000"));
    // A temporary trigger makes any Employee update fail, which the save reaches while relinking
    // the current vehicle.
    fx.state.Db.execute(QStringLiteral("CREATE TEMP TRIGGER t BEFORE UPDATE ON Employee BEGIN "
                                       "SELECT RAISE(ABORT, 'locked'); END"));
    fx.env.prompts().answer(Answer::Ok);
    Save(e);
    // The failure is reported under this title.
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Vehicle.UpdateVehicle"));
    QVERIFY(e->Dirty());
    // The vehicle row still holds 1000, so the vehicle update was not kept once the employee
    // update failed.
    QCOMPARE(Stored(fx, "TotalKmCur"), QStringLiteral("1000"));
    QCOMPARE(fx.value(QStringLiteral("SELECT CurrentVehicleNumber FROM Employee")).toInt(), 0);
    // The failed save keeps the user's entry, still formatted, and the record stays dirty for a
    // retry.
    QCOMPARE(e->txt(8)->text(), QStringLiteral("2,000"));

    // Once the obstacle is gone the same edit saves.
    fx.state.Db.execute(QStringLiteral("DROP TRIGGER t"));
    Save(e);
    QVERIFY(!e->Dirty());
    // The retry adds no prompt beyond the earlier error, and both the vehicle and the employee
    // link are written.
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(Stored(fx, "TotalKmCur"), QStringLiteral("2000"));
    QCOMPARE(fx.value(QStringLiteral("SELECT CurrentVehicleNumber FROM Employee")),
             fx.value(QStringLiteral("SELECT VehicleNumber FROM Vehicle")));
}

void TstVehicleEditor::averageCostChangedElsewhereIsNotOverwritten() {
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB"), true)});
    VehicleEditor* e = Open(fx);
    QCOMPARE(Stored(fx, "Cost"), QStringLiteral("300000000"));
    // Another workstation changes the company's average cost, and with it the cost
    // of the salesperson's vehicle.
    Database other;
    other.open(fx.state.DbPath);
    other.execute(QStringLiteral("UPDATE Company SET AveCostCurr = 310000000"));
    other.execute(QStringLiteral("UPDATE Vehicle SET Cost = 310000000"));

    Enter(e->txt(8), QStringLiteral("2000"));
    fx.env.prompts().answer(Answer::Ok);
    Save(e);
    // Checks that the queued answer was used by the conflict message.
    QVERIFY(!fx.env.prompts().pending());
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Vehicle.UpdateVehicle"));
    QVERIFY(
        fx.env.prompts().last().text.contains(QStringLiteral("another user edited this record")));
    // The save does not overwrite the other change: the editor reloads the stored cost of 31,000
    // and drops the pending edit, so it is no longer dirty.
    QCOMPARE(Stored(fx, "Cost"), QStringLiteral("310000000"));
    QCOMPARE(e->txt(4)->text(), QStringLiteral("31,000"));
    QVERIFY(!e->Dirty());

    // After the reload the same edit can be made again, and it saves over the new cost without a
    // prompt.
    Enter(e->txt(8), QStringLiteral("2000"));
    Save(e);
    QCOMPARE(fx.env.prompts().shown.size(), 1);
    QCOMPARE(Stored(fx, "TotalKmCur"), QStringLiteral("2000"));
    QCOMPARE(Stored(fx, "Cost"), QStringLiteral("310000000"));
}

void TstVehicleEditor::movesFollowTheVehicles() {
    // Newest first.
    EditorFixture fx(
        {kCompany, Employee(QStringLiteral("MB")), Vehicle(QStringLiteral("Older")),
         Vehicle(QStringLiteral("Newer"))
             .replace(QStringLiteral("'2015-01-01'"), QStringLiteral("'2015-06-01'"))});
    VehicleEditor* e = Open(fx);
    QCOMPARE(e->txt(0)->text(), QStringLiteral("Newer"));
    QCOMPARE(e->txt(2)->text(), QStringLiteral("01-Jun-2015"));
    // Ctrl+Period moves to the next record, here the older vehicle, and moving leaves nothing
    // dirty.
    QTest::keyClick(e->txt(0), Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(e->txt(0)->text(), QStringLiteral("Older"));
    QCOMPARE(e->txt(2)->text(), QStringLiteral("01-Jan-2015"));
    QVERIFY(!e->Dirty());
}

void TstVehicleEditor::employeeWindowFollows() {
    EditorFixture fx(
        {kCompany, Employee(QStringLiteral("MB")), Vehicle(QStringLiteral("Older")),
         Vehicle(QStringLiteral("Newer"))
             .replace(QStringLiteral("'2015-01-01'"), QStringLiteral("'2015-06-01'"))});
    // The employee window is opened first, so its vehicle list exists when the vehicle editor
    // moves.
    fx.open(EditorKind::Employee);
    VehicleEditor* e = Open(fx);
    // The list belongs to a window under the main window, so it is looked up from there.
    auto* list = fx.main()->findChild<QListWidget*>(QStringLiteral("lstVehicles"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QTest::keyClick(e->txt(0), Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(e->txt(0)->text(), QStringLiteral("Older"));
    // Row 1 is the older vehicle, matching the newest-first order.
    QCOMPARE(list->currentRow(), 1);

    // Saved: the list shows the new name and both windows stay on the vehicle.
    Type(e->txt(0), QStringLiteral("Older car"));
    Save(e);
    QVERIFY(!e->Dirty());
    QCOMPARE(e->txt(0)->text(), QStringLiteral("Older car"));
    QCOMPARE(list->currentRow(), 1);
    // The saved name shows in the list item, and the employee's current vehicle follows the shown
    // record.
    QVERIFY(list->currentItem()->text().startsWith(QLatin1String("Older car")));
    QCOMPARE(fx.value(QStringLiteral("SELECT CurrentVehicleNumber FROM Employee")),
             fx.value(QStringLiteral(
                 "SELECT VehicleNumber FROM Vehicle WHERE Description = 'Older car'")));

    // A new vehicle is stored, listed and selected.
    QTest::keyClick(e->txt(0), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(list->count(), 3);
    QCOMPARE(e->txt(0)->text(), QStringLiteral("(Unnamed vehicle)"));
    QVERIFY(list->currentItem()->text().startsWith(QLatin1String("(Unnamed vehicle)")));
    QVERIFY(!e->Dirty());
    QVERIFY(fx.env.prompts().shown.isEmpty());
}

void TstVehicleEditor::frenchWindow() {
    // French fixture with an empty description, so the proposed French name is shown.
    EditorFixture fx({kCompany, Employee(QStringLiteral("MB")), Vehicle(QString())},
                     QStringLiteral("F"));
    VehicleEditor* e = Open(fx);
    QCOMPARE(e->windowTitle(), QStringLiteral("Véhicules - Tremblay, Marie"));
    QCOMPARE(e->txt(0)->text(), QStringLiteral("(Nouveau véhicule)"));
    QCOMPARE(Child<QLabel>(e, "lblCost")->text(), QStringLiteral("Coût"));
    // The label joins the French caption and the year with a line break.
    QCOMPARE(Child<QLabel>(e, "lblCostYear0")->text(), QStringLiteral("L'année courante\n2015"));
    QCOMPARE(Child<QLabel>(e, "lblGST")->text(), QStringLiteral("TPS/TVH"));
    QCOMPARE(Child<QGroupBox>(e, "fraCost")->title(), QStringLiteral("Coût du véhicule"));
    QCOMPARE(Child<QPushButton>(e, "cmdCalcTax")->text(), QStringLiteral("Calculer les Taxes"));
    // The tooltip follows the employee's Manitoba rates.
    QCOMPARE(Child<QPushButton>(e, "cmdCalcTax")->toolTip(),
             QStringLiteral("Calculez TVP à 8% et TPS à 5%"));

    Enter(e->txt(2), QStringLiteral("15-Mar-2015"));
    // Typed without leaving, so the days check runs from the save, as in
    // daysBeyondTheDatesAreRefused, with the French message and no final period.
    Type(e->txt(7), QStringLiteral("300"));
    fx.env.prompts().answer(Answer::Ok);
    Save(e);
    QCOMPARE(
        fx.env.prompts().last().text,
        QStringLiteral(
            "A basé la date de mise en disponibilité et la date de retour, le nombre maximum des "
            "jours de la disponibilité en 2015 est 292"));
    QCOMPARE(e->txt(7)->text(), QStringLiteral("292"));
}

void TstVehicleEditor::companySaveReachesTheWindow_data() {
    QTest::addColumn<bool>("edited");
    QTest::newRow("no unsaved changes: shows the stored cost") << false;
    QTest::newRow("unsaved changes: kept") << true;
}

// A salesperson's vehicle costs the company's average cost: saving a new average in
// the company window shows in the open vehicle window, unless that window holds
// unsaved changes (its save then reports that the record changed).
void TstVehicleEditor::companySaveReachesTheWindow() {
    QFETCH(bool, edited);
    // Dealership is set on the company, and the vehicle's cost is raised to 300000000 (30,000) so
    // it matches the average cost at the start.
    EditorFixture fx({kCompany, QStringLiteral("UPDATE Company SET Dealership = 1"),
                      Employee(QStringLiteral("MB"), true), Vehicle(),
                      QStringLiteral("UPDATE Vehicle SET Cost = 300000000")});
    // The company window is opened before the vehicle editor so that its save can update the
    // already open vehicle window.
    auto* company = fx.open<CompanyEditor>(EditorKind::Company);
    QVERIFY(company);
    VehicleEditor* e = Open(fx);
    QVERIFY(e);
    const QString before = e->txt(4)->text();
    // The cost box starts with the average of 30,000.
    QVERIFY2(before.contains(QStringLiteral("30")), qPrintable(before));
    if (edited) Enter(e->txt(0), QStringLiteral("Demo car"));
    // The company box 8 is set to 32,000 and saved directly through Save, with no keystrokes.
    company->txt(8)->setText(QStringLiteral("32,000"));
    QVERIFY(company->Save());
    if (edited) {
        // With unsaved edits, the vehicle window keeps both the typed name and the old cost.
        QVERIFY(e->Dirty());
        QCOMPARE(e->txt(0)->text(), QStringLiteral("Demo car"));
        QCOMPARE(e->txt(4)->text(), before);
    } else {
        QVERIFY(!e->Dirty());
        QCOMPARE(e->txt(0)->text(), QStringLiteral("Ford Escape"));
        // With no unsaved edits, the window takes the new average, so "30,000" becomes "32,000",
        // and stays clean.
        QCOMPARE(e->txt(4)->text(),
                 QString(before).replace(QStringLiteral("30"), QStringLiteral("32")));
    }
}

QTEST_MAIN(TstVehicleEditor)
#include "tst_vehicle_editor.moc"
