/*
 * Drives the import window end to end through an editor fixture. Each test builds a company
 * database (or none), registers the import commands, runs the File Import menu command, and then
 * works the window's buttons and combo boxes by object name. Answers to message boxes and file
 * dialogs are queued in advance on the fixture's prompt recorder, which also keeps each prompt
 * shown so its title, text and proposed path can be compared. The tests cover translated captions,
 * file selection and the remembered folder, refusals at Start, a declined and then an accepted
 * import, and how open editors block or allow the window.
 */
#include "import_window.h"

#include "editor_fixture.h"
#include "settings_store.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Seed data: one company with 26 pay periods and 4 periods to date, and one employee with file
// number A-1. The expected values in importFromTheWindow follow from these numbers.
const QStringList kCompany = {
    QStringLiteral("INSERT INTO Company (Name1, Prov, Language, PayPeriods, PayPeriodsToDateCur) "
                   "VALUES ('Lakeshore Motors', 'ON', 'E', 26, 4)"),
    QStringLiteral(
        "INSERT INTO Employee (CompanyNumber, Name, FileNumber, Prov, PayPeriods, Language) "
        "VALUES (1, 'Tremblay, Marie', 'A-1', 'ON', 26, 'E')"),
};

// Returns the window's shared instance, which may be null if the command did not create one. A
// window that is not exposed in time only produces a warning, so the caller's assertions report
// the failure.
frmImport* OpenWindow(EditorFixture& fx) {
    RegisterImportCommands(fx.main());
    fx.main()->runCommand(QStringLiteral("mnuFileImport"));
    frmImport* w = frmImport::Instance();
    if (w && !QTest::qWaitForWindowExposed(w)) qWarning("the window was not shown");
    return w;
}

// Looks up a descendant by object name and type, returning null when none matches.
template <typename T> T* Child(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

// Collects the item texts in index order, so a test can compare a whole list at once after joining
// it with '|'.
QStringList Items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Writes the bytes to staff.csv in the fixture's folder and returns its path. QFile's WriteOnly
// mode truncates the file, so a second call in the same fixture replaces the earlier content.
QString WriteFile(EditorFixture& fx, const QByteArray& bytes) {
    const QString path = fx.env.path(QStringLiteral("staff.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

class TstImportWindow : public QObject {
    Q_OBJECT
private slots:
    void captions_data();
    void captions();
    void choosingAFile();
    void startRefusals();
    void importFromTheWindow();
    void editorThatWillNotClose();
    void unchangedEditorClosesForImport();
};

// Each row gives the language code passed to the fixture and the expected texts. Combo box
// contents are one string joined with '|'. The employees and vehicles lists each hold lblLink,
// cboLinkOn and cboAction, in that order, for their data type.
void TstImportWindow::captions_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>(
        "texts"); // caption, frame, buttons, data-type label and items, action label
    QTest::addColumn<QStringList>("employees"); // lblLink, key items, action items
    QTest::addColumn<QStringList>("vehicles");
    QTest::newRow("English") << "E"
                             << QStringList{"Import Data",
                                            "Import File",
                                            "&Select",
                                            "S&tart",
                                            "&Close",
                                            "Type of data",
                                            "Employees|Vehicles",
                                            "When matching record not found"}
                             << QStringList{"Update employees with matching",
                                            "Employee file number|Employee name",
                                            "Add employee|Skip"}
                             << QStringList{"Update vehicles with matching",
                                            "Serial # / Unit #|Vehicle description",
                                            "Add vehicle|Skip"};
    QTest::newRow("French") << "F"
                            << QStringList{"Importer les données",
                                           "Fichier d'importation",
                                           "C&hoisir",
                                           "&Commencer",
                                           "&Fermer",
                                           "Le type de données",
                                           "Employés|Véhicules",
                                           "Si les données sont manquantes"}
                            << QStringList{"Mettre à jour les employés avec le même",
                                           "Numéro de dossier|Nom de l'employé(e)",
                                           "Ajouter un(e) employé(e)|Sauter"}
                            << QStringList{"Mettre à jour les véhicules avec le même",
                                           "Numéro de série|Description",
                                           "Ajouter un véhicule|Sauter"};
}

// Checks every fixed caption for the row's language, then walks both data types. The first pass
// reads the employee texts, a Down key moves cboDataType to the vehicle entry, and the second pass
// reads the vehicle texts.
void TstImportWindow::captions() {
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, employees);
    QFETCH(QStringList, vehicles);
    EditorFixture fx(kCompany, language);
    frmImport* w = OpenWindow(fx);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), texts[0]);
    QCOMPARE(Child<QGroupBox>(w, "fraImportFile")->title(), texts[1]);
    QCOMPARE(Child<QPushButton>(w, "cmdSelectImportFile")->text(), texts[2]);
    QCOMPARE(Child<QPushButton>(w, "cmdStart")->text(), texts[3]);
    QCOMPARE(Child<QPushButton>(w, "cmdClose")->text(), texts[4]);
    QCOMPARE(Child<QLabel>(w, "lblDataType")->text(), texts[5]);
    auto* type = Child<QComboBox>(w, "cboDataType");
    QCOMPARE(Items(type).join(u'|'), texts[6]);
    QCOMPARE(Child<QLabel>(w, "lblActionType")->text(), texts[7]);
    QVERIFY(Child<QLabel>(w, "lblInstructions")
                ->text()
                .startsWith(QStringLiteral(" Import Data will import Employee and Vehicle "
                                           "information into the current company")));
    QVERIFY(!Child<QPushButton>(w, "cmdStart")->isEnabled()); // no file yet

    // On the second pass the Down key is pressed at the last of the two items, so the index stays
    // at 1 and the same check holds.
    for (const QStringList& expected : {employees, vehicles}) {
        QCOMPARE(Child<QLabel>(w, "lblLink")->text(), expected[0]);
        QCOMPARE(Items(Child<QComboBox>(w, "cboLinkOn")).join(u'|'), expected[1]);
        QCOMPARE(Items(Child<QComboBox>(w, "cboAction")).join(u'|'), expected[2]);
        type->setFocus();
        QTest::keyClick(type, Qt::Key_Down); // the user picks the other data type
        QCOMPARE(type->currentIndex(), 1);
    }
    w->close();
    QVERIFY(fx.main()->isEnabled());
}

// Both combo boxes are moved off their defaults first, so the test can tell that a cancelled
// choice leaves them alone and a completed choice resets both to 0.
void TstImportWindow::choosingAFile() {
    EditorFixture fx(kCompany);
    frmImport* w = OpenWindow(fx);
    auto* link = Child<QComboBox>(w, "cboLinkOn");
    auto* action = Child<QComboBox>(w, "cboAction");
    link->setCurrentIndex(1);
    action->setCurrentIndex(1);
    const QString path = WriteFile(fx, "NAME\nX\n");

    // Cancelling the dialog changes nothing.
    fx.env.prompts().answerPath(QString());
    QTest::mouseClick(Child<QPushButton>(w, "cmdSelectImportFile"), Qt::LeftButton);
    QCOMPARE(w->sourceFile(), QString());
    QCOMPARE(link->currentIndex(), 1);

    // An answered path becomes the source file, resets the link and action lists, enables Start,
    // and stores the file's folder under Settings/ImportDir.
    fx.env.prompts().answerPath(path);
    QTest::mouseClick(Child<QPushButton>(w, "cmdSelectImportFile"), Qt::LeftButton);
    QCOMPARE(fx.env.prompts().shown.last().title, QStringLiteral("Select Import File"));
    QCOMPARE(w->sourceFile(), path);
    QCOMPARE(link->currentIndex(), 0);
    QCOMPARE(action->currentIndex(), 0);
    QVERIFY(Child<QPushButton>(w, "cmdStart")->isEnabled());
    QCOMPARE(GetSetting(QStringLiteral("Settings"), QStringLiteral("ImportDir")), fx.env.folder());

    // The next choice starts in that folder.
    fx.env.prompts().answerPath(QString());
    QTest::mouseClick(Child<QPushButton>(w, "cmdSelectImportFile"), Qt::LeftButton);
    // proposed is the starting location given to the dialog, here the folder stored by the
    // previous choice.
    QCOMPARE(fx.env.prompts().shown.last().proposed, fx.env.folder());
}

// Uses two separate fixtures, each needing one queued Ok. A path to a file that was never written
// is refused with an untitled information message. An existing file in a database without a
// company is refused with a warning.
void TstImportWindow::startRefusals() {
    {
        EditorFixture fx(kCompany);
        frmImport* w = OpenWindow(fx);
        // setSourceFile skips the dialog, so Start is reached with a path that does not exist on
        // disk.
        w->setSourceFile(fx.env.path(QStringLiteral("gone.csv")));
        fx.env.prompts().answer(Answer::Ok);
        QTest::mouseClick(Child<QPushButton>(w, "cmdStart"), Qt::LeftButton);
        QCOMPARE(fx.env.prompts().last().text,
                 QStringLiteral("Please select a file to import data from."));
        QCOMPARE(fx.env.prompts().last().icon, Icon::Information);
        QCOMPARE(fx.env.prompts().last().title, QString());
    }
    {
        EditorFixture fx; // no company at all
        frmImport* w = OpenWindow(fx);
        w->setSourceFile(WriteFile(fx, "NAME\nX\n"));
        fx.env.prompts().answer(Answer::Ok);
        QTest::mouseClick(Child<QPushButton>(w, "cmdStart"), Qt::LeftButton);
        QCOMPARE(fx.env.prompts().last().text,
                 QStringLiteral("You need a company in this database in order to import data."));
        QCOMPARE(fx.env.prompts().last().icon, Icon::Warning);
    }
}

// The file row a-1 matches the seeded A-1 and sets PayPeriods to 52, while B-2 is new, giving 2
// imported and 1 added. The first Start answers Yes, then No at the company confirmation, so
// nothing is written and the count stays 1. The second Start answers Yes, Yes, and Ok for the
// completion message.
void TstImportWindow::importFromTheWindow() {
    EditorFixture fx(kCompany);
    frmImport* w = OpenWindow(fx);
    // The names are quoted because they contain commas, and each row still has three fields.
    w->setSourceFile(WriteFile(
        fx, "FileNumber,Name,PayPeriods\na-1,\"Tremblay, Marie\",52\nB-2,\"Roy, Paul\",12\n"));

    // Declining the last question writes nothing.
    fx.env.prompts().answer(Answer::Yes).answer(Answer::No);
    QTest::mouseClick(Child<QPushButton>(w, "cmdStart"), Qt::LeftButton);
    QCOMPARE(fx.env.prompts().last().title, QStringLiteral("Update Current Company?"));
    QCOMPARE(
        fx.env.prompts().last().text,
        QStringLiteral("This will update the current company: Lakeshore Motors\n\nOK to proceed?"));
    QCOMPARE(fx.value(QStringLiteral("SELECT count(*) FROM Employee")).toInt(), 1);

    fx.env.prompts().answer(Answer::Yes).answer(Answer::Yes).answer(Answer::Ok);
    QTest::mouseClick(Child<QPushButton>(w, "cmdStart"), Qt::LeftButton);
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Procedure complete.\nRecords imported:  2\nRecords added:  1"));
    QCOMPARE(fx.value(QStringLiteral("SELECT PayPeriods FROM Employee WHERE FileNumber = 'a-1'"))
                 .toInt(),
             52);
    // The file gives no PayPeriodsToDateCur, and the added employee ends up with 4, the seeded
    // company's value.
    QCOMPARE(fx.value(QStringLiteral(
                          "SELECT PayPeriodsToDateCur FROM Employee WHERE FileNumber = 'B-2'"))
                 .toInt(),
             4);
    // The lists already show the new employee: no restart needed.
    QCOMPARE(fx.state.rsEmployee->RecordCount(), 2);
    QVERIFY(fx.main()->isEnabled());
    QVERIFY(w->isEnabled());
    // Nothing pending means every queued answer was used, so the second run asked exactly the
    // three queued questions.
    QVERIFY(!fx.env.prompts().pending());
}

// Typing into the company editor's txt0 field leaves it with a change. Running the import then
// reaches the save question, where Cancel is answered and the import refusal is acknowledged with
// Ok.
void TstImportWindow::editorThatWillNotClose() {
    EditorFixture fx(kCompany);
    EditorBase* company = fx.open(EditorKind::Company);
    QVERIFY(company);
    auto* name = EditorFixture::field<QWidget>(company, QStringLiteral("txt0"));
    QVERIFY(name);
    name->setFocus();
    QTest::keyClicks(name, "x");
    // Cancel at the save question keeps the editor, so the window does not open.
    fx.env.prompts().answer(Answer::Cancel).answer(Answer::Ok);
    RegisterImportCommands(fx.main());
    fx.main()->runCommand(QStringLiteral("mnuFileImport"));
    QCOMPARE(fx.env.prompts().last().text,
             QStringLiteral("Please close Korimbo Ruva windows before running importing data."));
    // Passes whether no instance was ever created or one exists but is hidden.
    QVERIFY(!frmImport::Instance() || !frmImport::Instance()->isVisible());
    QVERIFY(fx.main()->editor(EditorKind::Company));
}

// An unchanged editor closes without a question, and the window opens at the first try.
void TstImportWindow::unchangedEditorClosesForImport() {
    EditorFixture fx(kCompany);
    QVERIFY(fx.open(EditorKind::Company));
    RegisterImportCommands(fx.main());
    fx.main()->runCommand(QStringLiteral("mnuFileImport"));
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(frmImport::Instance() && frmImport::Instance()->isVisible());
    frmImport::Instance()->close();
}

// QTEST_MAIN with widgets in use creates a QApplication, which the window and the simulated key
// and mouse events need.
QTEST_MAIN(TstImportWindow)
#include "tst_import_window.moc"
