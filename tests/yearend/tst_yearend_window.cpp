/*
 * Drives the year-end commands through the main window: the RollFwd window that replaces this
 * year's database with last year's brought forward, copying current figures to the planning year,
 * and starting or opening another year. Each test builds this year's database from kThisYear
 * through EditorFixture and registers the year-end commands. It queues answers in the
 * environment's prompts in the order the program asks, then checks the prompts shown, the data
 * through fx.value, and the files left in the program folder. On a server the year lives in a
 * schema, so ThisYearsFiles expects no file, and the kept old year appears as a backup schema
 * rather than a backup file.
 */
#include "yearend_window.h"

#include "core_state.h"
#include "database.h"
#include "editor_fixture.h"
#include "open_database.h"
#include "program_year.h"
#include "recording_progress.h"
#include "startup.h"
#include "table_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// This year's file: one company whose employee drives one vehicle.
const QStringList kThisYear = {
    QStringLiteral("INSERT INTO Company (Name1, Prov, Language, PayPeriods) VALUES ('This Year "
                   "Co', 'ON', 'E', 26)"),
    QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov, PayPeriods, Language, "
                   "CurrentVehicleNumber) "
                   "VALUES (1, 'Tremblay, Marie', 'ON', 26, 'E', 0)"),
    QStringLiteral(
        "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, DateAvailable, "
        "DateReturned, "
        "Cost, TotalKmCur, PersonalKmCur, TotalKmPlan, PersonalKmPlan) "
        "VALUES (1, 1, 'Ford Escape', '2015-01-01', '0100-01-01', 250000000, 1000, 100, 0, 0)")};

// Last year's file in this program's format, with planning figures to bring forward.
void MakeLastYear(const QString& folder) {
    // Writes Krb2014.mdb in the given folder, the name the window looks for.
    const QString path = QDir(folder).filePath(QStringLiteral("Krb2014.mdb"));
    Database::Create(path);
    Database db;
    db.open(path, Database::Mode::Exclusive);
    // TblSetupAll gives the new file this program's tables before rows go in.
    TblSetupAll(db);
    // PayPeriodsToDatePlan 3 is what a Yes to the planning question turns into
    // PayPeriodsToDateCur.
    db.execute(QStringLiteral(
        "INSERT INTO Company (Name1, Prov, Language, PayPeriods, PayPeriodsToDateCur, "
        "PayPeriodsToDatePlan) VALUES ('Last Year Co', 'MB', 'E', 12, 12, 3)"));
    db.execute(
        QStringLiteral("INSERT INTO Employee (CompanyNumber, Name, Prov, PayPeriods, Language) "
                       "VALUES (1, 'Roy, Paul', 'MB', 12, 'E')"));
    // TotalKmPlan 4000 becomes TotalKmCur after Yes. The file's own TotalKmCur of 9000 is checked
    // afterwards to show the file was not written.
    db.execute(QStringLiteral(
        "INSERT INTO Vehicle (CompanyNumber, EmployeeNumber, Description, DateAvailable, "
        "DateReturned, Cost, TotalKmCur, PersonalKmCur, TotalKmPlan, PersonalKmPlan) "
        "VALUES (1, 1, 'Dodge Ram', '2013-06-01', '0100-01-01', 300000000, 9000, 900, "
        "4000, 400)"));
    db.close();
}

// Opens the window through its menu command; RollFwd::Instance gives the single window, or null. A
// window that is never exposed only logs a warning, and the caller still gets the pointer.
RollFwd* OpenWindow(EditorFixture& fx) {
    fx.main()->runCommand(QStringLiteral("mnuFileRollFwd"));
    RollFwd* w = RollFwd::Instance();
    if (w && !QTest::qWaitForWindowExposed(w)) qWarning("the window was not shown");
    return w;
}

// Null when the window has no button with that object name.
QPushButton* Button(RollFwd* w, const char* name) {
    return w->findChild<QPushButton*>(QLatin1String(name));
}

// Files of the program folder matching the pattern, without the lock files.
QStringList Files(EditorFixture& fx, const QString& pattern) {
    QStringList out;
    for (const QString& name : QDir(fx.env.folder()).entryList({pattern}, QDir::Files))
        if (!name.endsWith(QLatin1String(".lock"))) out << name;
    return out;
}

// What the program folder holds of this year's database: its file, or nothing at
// all when the program works on a server.
QStringList ThisYearsFiles() {
    // On a file run, the folder holds Krb2015.mdb only.
    return ServerEngineRun() ? QStringList() : QStringList{QStringLiteral("Krb2015.mdb")};
}

// The texts of the messages shown, without the folder chooser.
QStringList Messages(EditorFixture& fx) {
    QStringList out;
    for (const auto& s : fx.env.prompts().shown)
        if (s.kind == QLatin1String("message")) out << s.request.text;
    return out;
}

} // namespace

// Each test opens at most one year-end window; QTest runs cleanup after every test.
class TestYearEndWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        // Deleting a leftover window makes RollFwd::Instance start null for the next test.
        if (RollFwd* w = RollFwd::Instance()) delete w;
    }

    void windowInEnglish() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        RollFwd* w = OpenWindow(fx);
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("RollFwd"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Bring Forward Previous Year's Data"));
        QVERIFY(!w->isModal());
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblFileListBox"))->text(),
                 QStringLiteral(
                     "Select the location of your 2014 Korimbo Ruva database and click Proceed."));
        QCOMPARE(Button(w, "cmdRollFwd")->text(), QStringLiteral("&Proceed"));
        QVERIFY(Button(w, "cmdRollFwd")->isDefault());
        QCOMPARE(Button(w, "cmdCancel")->text(), QStringLiteral("&Cancel"));

        // Starts on the program folder and lists its files, without letting them be picked.
        auto* files = w->findChild<QListWidget*>(QStringLiteral("filList"));
        // The list shows files but is disabled, so a location is chosen by folder, not by file.
        QVERIFY(!files->isEnabled());
        // Krb2015.mdb is listed once on a file run and not at all on a server, matching the size
        // of ThisYearsFiles.
        QCOMPARE(files->findItems(QStringLiteral("Krb2015.mdb"), Qt::MatchExactly).size(),
                 ThisYearsFiles().size());
        // Compared as QFileInfo, so two spellings of the same folder still match.
        QCOMPARE(QFileInfo(w->folder()), QFileInfo(fx.env.folder()));

        // Browse: the chosen folder and its files.
        QTemporaryDir other;
        MakeLastYear(other.path());
        // The chooser's answer is queued before the click. The window then shows that folder in
        // native form and lists its files.
        fx.env.prompts().answerPath(other.path());
        QTest::mouseClick(Button(w, "cmdBrowse"), Qt::LeftButton);
        QCOMPARE(fx.env.prompts().shown.last().kind, QStringLiteral("folder"));
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("dirList"))->text(),
                 QDir::toNativeSeparators(other.path()));
        QVERIFY(!files->findItems(QStringLiteral("Krb2014.mdb"), Qt::MatchExactly).isEmpty());
        QVERIFY(files->findItems(QStringLiteral("Krb2015.mdb"), Qt::MatchExactly).isEmpty());
        // A cancelled chooser keeps the folder.
        fx.env.prompts().answerPath(QString());
        QTest::mouseClick(Button(w, "cmdBrowse"), Qt::LeftButton);
        QCOMPARE(w->folder(), QDir::cleanPath(other.path()));

        // One window at a time.
        fx.main()->runCommand(QStringLiteral("mnuFileRollFwd"));
        QCOMPARE(RollFwd::Instance(), w);
        QCOMPARE(fx.main()->findChildren<RollFwd*>().size(), 1);

        // Escape closes it without change.
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!RollFwd::Instance());
        // Only the two folder choosers were shown; opening, reopening and Escape ask nothing.
        QVERIFY(fx.env.prompts().shown.size() == 2);
    }

    void windowInFrench() {
        EditorFixture fx(kThisYear, QStringLiteral("F"));
        RegisterYearEndCommands(fx.main());
        RollFwd* w = OpenWindow(fx);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Avancer les données de l'année derniere"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblFileListBox"))->text(),
                 QStringLiteral(
                     "Choisissez le répertoire de votre base de données Korimbo Ruva de 2014 et "
                     "cliquez Procéder."));
        QCOMPARE(Button(w, "cmdRollFwd")->text(), QStringLiteral("Procéder"));
        QCOMPARE(Button(w, "cmdCancel")->text(), QStringLiteral("Annuler"));

        // The French messages of a folder without last year's file and of a refusal.
        fx.env.prompts().answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);
        QCOMPARE(
            fx.env.prompts().texts().last(),
            QStringLiteral(
                "Le répertoire choisi ne contient pas une base de données Korimbo Ruva de 2014."));
        MakeLastYear(fx.env.folder());
        // No answers the warning and Ok the cancel notice, so the warning is the second-last
        // prompt.
        fx.env.prompts().answer(Answer::No).answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);
        const auto& shown = fx.env.prompts().shown;
        QCOMPARE(shown[shown.size() - 2].request.title, QStringLiteral("AVERTISSEMENT!!"));
        QVERIFY(shown[shown.size() - 2].request.text.startsWith(QStringLiteral("CECI DÉTRUIRA")));
        QCOMPARE(fx.env.prompts().texts().last(), QStringLiteral("Procédé décommandé"));
    }

    void proceedWithoutLastYearsFile() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        RollFwd* w = OpenWindow(fx);
        // The program folder has no Krb2014.mdb, so Proceed only warns. The window stays, this
        // year's database stays open with its data, and no file is added.
        fx.env.prompts().answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);
        QCOMPARE(fx.env.prompts().texts(),
                 QStringList{QStringLiteral(
                     "The selected folder does not contain a 2014 Korimbo Ruva database file.")});
        QCOMPARE(fx.env.prompts().last().icon, Icon::Warning);
        QCOMPARE(RollFwd::Instance(), w);
        QVERIFY(w->isVisible());
        QVERIFY(State().Db.isOpen());
        QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("This Year Co"));
        QCOMPARE(Files(fx, QStringLiteral("Krb2015*")), ThisYearsFiles());
    }

    void warningAnsweredNo() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        MakeLastYear(fx.env.folder());
        RollFwd* w = OpenWindow(fx);
        // No to the warning and Ok to the notice; no planning question follows.
        fx.env.prompts().answer(Answer::No).answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);

        const auto& shown = fx.env.prompts().shown;
        QCOMPARE(shown.size(), 2);
        const MessageRequest& warning = shown[0].request;
        QCOMPARE(warning.title, QStringLiteral("WARNING!!"));
        QCOMPARE(warning.buttons, Buttons::YesNo);
        QCOMPARE(warning.defaultButton, 1); // Enter answers No
        // The warning starts with the selected folder in native separators, then a blank line and
        // the warning itself.
        QCOMPARE(warning.text,
                 QStringLiteral("Selected folder: ") + QDir::toNativeSeparators(w->folder()) +
                     QStringLiteral("\n\nBRINGING FORWARD 2014 KORIMBO RUVA DATA WILL DESTROY ANY "
                                    "DATA YOU HAVE ENTERED IN THE 2015 DATABASE. ARE YOU SURE YOU "
                                    "WANT TO DO THIS?"));
        QCOMPARE(shown[1].request.text, QStringLiteral("Procedure cancelled"));
        QCOMPARE(shown[1].request.icon, Icon::Information);

        QVERIFY(w->isVisible());
        QVERIFY(State().Db.isOpen());
        QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("This Year Co"));
        QCOMPARE(Files(fx, QStringLiteral("Krb2015*")), ThisYearsFiles());
    }

    void yesBringsLastYearForward() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        QTemporaryDir other;
        MakeLastYear(other.path());
        RollFwd* w = OpenWindow(fx);
        // Last year's file is in another folder, chosen with Browse, so the program folder gains
        // only this year's backup.
        fx.env.prompts().answerPath(other.path());
        QTest::mouseClick(Button(w, "cmdBrowse"), Qt::LeftButton);
        // The warning, the planning question (bring forward), the closing message.
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Yes).answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);

        // Every queued answer was used, so no prompt was skipped.
        QVERIFY(!fx.env.prompts().pending());
        const QStringList texts = Messages(fx);
        QCOMPARE(texts.size(), 3);
        // The second message is the planning question answered Yes.
        QVERIFY(texts[1].startsWith(QStringLiteral("The permanent information")));
        if (ServerEngineRun()) {
            // On a server: the year's tables take the file's records, this year's kept
            // in a schema beside them; the folder is left as it was.
            const QStringList lines = texts[2].split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QStringLiteral("2014 data has been brought forward."));
            // The message's second line names the schema that keeps this year's old tables:
            // krb2015_backup_ followed by eight digits, an underscore and six digits. The query
            // below reads that schema.
            const QRegularExpressionMatch kept =
                QRegularExpression(QStringLiteral("(krb2015_backup_\\d{8}_\\d{6})"))
                    .match(lines[1]);
            QVERIFY2(kept.hasMatch(), qPrintable(lines[1]));
            QTRY_VERIFY(!RollFwd::Instance());
            QVERIFY(State().Db.isOpen());
            QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                     QStringLiteral("Last Year Co"));
            QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(), 4000);
            QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);
            QCOMPARE(fx.value(QStringLiteral("SELECT PayPeriodsToDateCur FROM Company")).toInt(),
                     3);
            QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM %1.company").arg(kept.captured(1)))
                         .toString(),
                     QStringLiteral("This Year Co"));
            // New records number on after the file's.
            State().Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Next')"));
            // An id of 2 after last year's single company shows the numbering carries on from the
            // records brought forward.
            QCOMPARE(State().Db.lastInsertId(), 2);
            QCOMPARE(Files(fx, QStringLiteral("Krb2015*")), QStringList());
            return;
        }
        // On a file run there is one backup of this year's old file, named Krb2015-backup-
        // followed by eight digits, a hyphen and six digits.
        const QStringList backups = Files(fx, QStringLiteral("Krb2015-backup-*.mdb"));
        QCOMPARE(backups.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^Krb2015-backup-\\d{8}-\\d{6}\\.mdb$"))
                    .match(backups[0])
                    .hasMatch());
        const QStringList lines = texts[2].split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("2014 data has been brought forward."));
        // The closing message's second line gives the backup's full native path.
        QVERIFY(lines[1].contains(QDir::toNativeSeparators(fx.env.path(backups[0]))));

        // The converted data are open in the program and the window is gone.
        QTRY_VERIFY(!RollFwd::Instance());
        QVERIFY(State().Db.isOpen());
        // The converted database takes this year's file name.
        QCOMPARE(State().Db.path(), fx.env.path(QStringLiteral("Krb2015.mdb")));
        QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("Last Year Co"));
        // The company recordset shows the new data too, not only fresh queries.
        QCOMPARE(State().rsCompany->value(QStringLiteral("Name1")).toString(),
                 QStringLiteral("Last Year Co"));
        // 4000 is last year's TotalKmPlan, moved to current; the planning figure is then cleared.
        QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(), 4000);
        QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);
        QCOMPARE(fx.value(QStringLiteral("SELECT PayPeriodsToDateCur FROM Company")).toInt(), 3);
        // No ".mdb.new" work file remains.
        QVERIFY(!QFileInfo::exists(fx.env.path(QStringLiteral("Krb2015.mdb.new"))));
        // No lock of a work file is left behind, only the open database's own.
        QCOMPARE(QDir(fx.env.folder()).entryList({QStringLiteral("Krb2015*.lock")}, QDir::Files),
                 QStringList{QStringLiteral("Krb2015.mdb.lock")});

        // The old file is kept whole; last year's file is only read.
        Database kept;
        // The backup holds this year's data as they were. Last year's file still reads TotalKmCur
        // 9000, so it was not written.
        kept.open(fx.env.path(backups[0]));
        QCOMPARE(kept.scalar(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("This Year Co"));
        kept.close();
        Database source;
        source.open(QDir(other.path()).filePath(QStringLiteral("Krb2014.mdb")));
        QCOMPARE(source.scalar(QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(), 9000);
    }

    void failedConversionKeepsThisYearsFile() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        // Krb2014.mdb holds plain text, not a database.
        QFile bad(fx.env.path(QStringLiteral("Krb2014.mdb")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a database at all");
        bad.close();
        RollFwd* w = OpenWindow(fx);
        // The warning, the failure report: a file that is no database is refused
        // before the planning question.
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);

        QVERIFY(!fx.env.prompts().pending());
        // No success message is among those shown.
        QVERIFY(!Messages(fx).contains(QStringLiteral("2014 data has been brought forward."),
                                       Qt::CaseSensitive));
        QCOMPARE(Files(fx, QStringLiteral("Krb2015*")), ThisYearsFiles());
        QVERIFY(State().Db.isOpen());
        QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("This Year Co"));
        QVERIFY(w->isVisible());
    }

    void refusedWhileAnotherProgramHasTheFile() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        MakeLastYear(fx.env.folder());
        // A second connection to this year's database stays open during the run.
        Database other;
        if (ServerEngineRun())
            other.openServer(ServerTarget::Parse(fx.env.serverAddress()), 2015);
        else
            other.open(fx.env.path(QStringLiteral("Krb2015.mdb")));
        RollFwd* w = OpenWindow(fx);
        // Yes answers the warning and Ok the report; the planning question is never reached.
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);

        QVERIFY(!fx.env.prompts().pending());
        const MessageRequest& report = fx.env.prompts().last();
        // The report's title names the Proceed button's handler.
        QCOMPARE(report.title, QStringLiteral("RollFwd.cmdRollFwd_Click"));
        QVERIFY(report.text.contains(QStringLiteral("(3196)")));
        QVERIFY(report.text.contains(
            QStringLiteral("No other users may access the database during this "
                           "operation. Have other users close the database and try "
                           "again.")));
        // Nothing changed, nothing asked beyond the warning, and the program goes on.
        QCOMPARE(fx.env.prompts().shown.size(), 2);
        QCOMPARE(Files(fx, QStringLiteral("Krb2015*")), ThisYearsFiles());
        QVERIFY(State().Db.isOpen());
        QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("This Year Co"));
        QVERIFY(w->isVisible());
    }

    void copyToPlanningQuestions_data() {
        // Rows give the language and whether the vehicle has reimbursements.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("reimbursed");
        QTest::newRow("english, no reimbursements") << "E" << false;
        QTest::newRow("english, reimbursements") << "E" << true;
        QTest::newRow("french, reimbursements") << "F" << true;
    }
    void copyToPlanningQuestions() {
        QFETCH(QString, language);
        QFETCH(bool, reimbursed);
        QStringList setup = kThisYear;
        // Setting OpCostReimbCur makes the reimbursement question appear. Its value then comes
        // through unchanged to OpCostReimbPlan.
        if (reimbursed) setup << QStringLiteral("UPDATE Vehicle SET OpCostReimbCur = 12340000");
        EditorFixture fx(setup, language);
        RegisterYearEndCommands(fx.main());
        const bool french = language == QLatin1String("F");

        // The company editor may stay open.
        fx.open(EditorKind::Company);
        // Answers in order: first question Yes, reimbursement question Yes when it is asked, OK to
        // proceed Yes, and Ok to Done.
        fx.env.prompts().answer(Answer::Yes);
        if (reimbursed) fx.env.prompts().answer(Answer::Yes);
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Ok);
        fx.main()->runCommand(QStringLiteral("mnuFileCurrentToPlanning"));
        QVERIFY(!fx.env.prompts().pending());

        const auto& shown = fx.env.prompts().shown;
        // Three prompts without reimbursements, four with.
        QCOMPARE(shown.size(), reimbursed ? 4 : 3);
        if (french) {
            QCOMPARE(shown[0].request.text,
                     QStringLiteral(
                         "Avancer les kilomètres totaux et les kilomètres personnels pour l 'année "
                         "courante (2015) à l'année prochaine (2016)?\n\n"));
        } else {
            QCOMPARE(shown[0].request.title,
                     QStringLiteral("Copy Current Year Data to Planning Year?"));
            QCOMPARE(
                shown[0].request.text,
                QStringLiteral(
                    "This will copy the vehicle data for the current year (2015) to the planning "
                    "year (2016) for all vehicles that are available at the end of 2015 (i.e. the "
                    "Date Returned box is blank). The total kilometres, personal kilometres and, "
                    "optionally, the reimbursements,  will be copied. Do you want to "
                    "continue?\n\n"));
        }
        // Yes is the first question's default button.
        QCOMPARE(shown[0].request.defaultButton, 0);
        if (reimbursed) {
            QCOMPARE(shown[1].request.text,
                     french ? QStringLiteral("Avancer les remboursements aussi?")
                            : QStringLiteral("Do you want to copy the reimbursements also?"));
            QCOMPARE(shown[1].request.title, french ? QStringLiteral("Avancer les remboursements?")
                                                    : QStringLiteral("Copy Reimbursements?"));
        }
        // "OK to proceed?" is always second-last and "Done" last.
        QCOMPARE(shown[shown.size() - 2].request.text,
                 french ? QStringLiteral("Continuer?") : QStringLiteral("OK to proceed?"));
        QCOMPARE(shown.last().request.text,
                 french ? QStringLiteral("Complet") : QStringLiteral("Done"));
        QCOMPARE(shown.last().request.buttons, Buttons::Ok);
        QVERIFY(fx.main()->editor(EditorKind::Company));
        // TotalKmPlan now holds this year's TotalKmCur of 1000.
        QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 1000);
        QCOMPARE(fx.value(QStringLiteral("SELECT OpCostReimbPlan AS v FROM Vehicle")).toLongLong(),
                 reimbursed ? 12340000LL : 0LL);
    }

    void copyToPlanningAnsweredNo() {
        // SBCReimbCur is set, so the reimbursement question is asked as well.
        EditorFixture fx(QStringList(kThisYear)
                         << QStringLiteral("UPDATE Vehicle SET SBCReimbCur = 10000"));
        RegisterYearEndCommands(fx.main());
        // No to the first question stops at once.
        fx.env.prompts().answer(Answer::No);
        fx.main()->runCommand(QStringLiteral("mnuFileCurrentToPlanning"));
        QCOMPARE(fx.env.prompts().shown.size(), 1);
        // No to "OK to proceed?" after Yes to the reimbursements changes nothing.
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Yes).answer(Answer::No);
        fx.main()->runCommand(QStringLiteral("mnuFileCurrentToPlanning"));
        QVERIFY(!fx.env.prompts().pending());
        QCOMPARE(fx.env.prompts().texts().last(), QStringLiteral("OK to proceed?"));
        // Nothing was copied: TotalKmPlan and SBCReimbPlan stay 0.
        QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);
        QCOMPARE(fx.value(QStringLiteral("SELECT SBCReimbPlan AS v FROM Vehicle")).toLongLong(),
                 0LL);
    }

    void copyToPlanningNeedsRecordWindowsClosed() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        // The main window is made active so the typing reaches the editor's field.
        fx.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.main()));
        EditorBase* vehicle = fx.open(EditorKind::Vehicle);
        QVERIFY(vehicle);
        auto* description = EditorFixture::field<QLineEdit>(vehicle, QStringLiteral("txt0"));
        QVERIFY(description);
        description->setFocus(Qt::TabFocusReason);
        // One typed character leaves the vehicle editor with unsaved changes, so the command first
        // asks about saving.
        QTest::keyClicks(description, QStringLiteral("X"));
        // The save question is cancelled: the window stays and nothing is copied.
        fx.env.prompts().answer(Answer::Cancel).answer(Answer::Ok);
        fx.main()->runCommand(QStringLiteral("mnuFileCurrentToPlanning"));
        QVERIFY(!fx.env.prompts().pending());
        QCOMPARE(fx.env.prompts().texts().last(),
                 QStringLiteral("Please close Korimbo Ruva windows before proceeding."));
        // Two prompts, the save question and the close-windows message; the first copy question is
        // never reached.
        QCOMPARE(fx.env.prompts().shown.size(), 2);
        QVERIFY(fx.main()->editor(EditorKind::Vehicle));
        QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);

        // Unchanged record windows are simply closed.
        fx.env.prompts().answer(Answer::No); // the save question: drop the typing
        fx.env.prompts().answer(Answer::No); // the first question
        fx.main()->runCommand(QStringLiteral("mnuFileCurrentToPlanning"));
        QVERIFY(!fx.env.prompts().pending());
        // QTRY_VERIFY retries, giving the editor time to close.
        QTRY_VERIFY(!fx.main()->editor(EditorKind::Vehicle));
        // No employee editor is open either.
        QVERIFY(!fx.main()->editor(EditorKind::Employee));
    }

    // Cancel while last year's file is brought forward: this year's database stays
    // as it was and open, nothing is left beside it, and the user is told.
    void cancelledBringingForwardKeepsThisYearsFile() {
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        MakeLastYear(fx.env.folder());
        auto window = std::make_shared<RecordingProgress>();
        // Sets the cancel in the bringing-forward progress.
        window->cancelAt(QStringLiteral("Bringing the 2014 data forward"), 2);
        Core().setStatus(window);
        RollFwd* w = OpenWindow(fx);
        // The warning, the planning question, the message.
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Yes).answer(Answer::Ok);
        QTest::mouseClick(Button(w, "cmdRollFwd"), Qt::LeftButton);

        QVERIFY(!fx.env.prompts().pending());
        QCOMPARE(Messages(fx).last(),
                 QStringLiteral("Bringing the 2014 data forward was cancelled. Nothing was "
                                "changed."));
        // The progress window is hidden after the cancel.
        QVERIFY(!window->visible);
        QCOMPARE(Files(fx, QStringLiteral("Krb2015*")), ThisYearsFiles());
        QVERIFY(State().Db.isOpen());
        QCOMPARE(fx.value(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("This Year Co"));
        // 1000 is this year's TotalKmCur, not last year's 4000 moved forward.
        QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmCur FROM Vehicle")).toInt(), 1000);
        QVERIFY(w->isVisible());
    }

    void copyToPlanningCancelled_data() {
        // Each row pairs a language with the expected cancel message and title.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("english") << "E"
                                 << "Copying was cancelled. Nothing was changed."
                                 << "Copy Current Year Data to Planning Year";
        QTest::newRow("french") << "F"
                                << QStringLiteral("La copie a été annulée. Rien n'a été changé.")
                                << QStringLiteral("Avancer les données courantes");
    }
    void copyToPlanningCancelled() {
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, title);
        EditorFixture fx(kThisYear, language);
        RegisterYearEndCommands(fx.main());
        auto window = std::make_shared<RecordingProgress>();
        window->cancelAt(QString(), 1);
        Core().setStatus(window);
        // Yes to the first question and Yes to OK to proceed, since kThisYear has no
        // reimbursements, then Ok to the cancel message.
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Yes).answer(Answer::Ok);
        fx.main()->runCommand(QStringLiteral("mnuFileCurrentToPlanning"));
        QVERIFY(!fx.env.prompts().pending());
        QCOMPARE(fx.env.prompts().last().text, message);
        QCOMPARE(fx.env.prompts().last().title, title);
        QCOMPARE(fx.value(QStringLiteral("SELECT TotalKmPlan FROM Vehicle")).toInt(), 0);
        // No transaction is left open after the cancel.
        QCOMPARE(State().Db.transactionDepth(), 0);
    }

    void startNextYearAndOpenAnother() {
        // Skipped on a server.
        KR_FILE_ONLY("the years as files of the folder (on a server: tst_server_commands)");
        EditorFixture fx(kThisYear);
        RegisterYearEndCommands(fx.main());
        QList<int> restarts;
        // The hook records each year a restart is asked for, instead of restarting. The guard
        // removes the hook and resets the current year even when a check fails.
        RestartHook() = [&](int year) { restarts << year; };
        const auto unhook = qScopeGuard([] {
            RestartHook() = nullptr;
            SetCurrentYear(kFirstYear);
        });
        // Nothing else to open yet.
        fx.env.prompts().answer(Answer::Ok);
        // With only this year's file, Open Another Year has nothing to offer.
        fx.main()->runCommand(QStringLiteral("mnuFileOpenYear"));
        QCOMPARE(fx.env.prompts().texts().last(),
                 QStringLiteral("The folder holds no database of another year."));

        // Start 2016: the question, then the planning question of bringing forward.
        fx.env.prompts().answer(Answer::Yes).answer(Answer::Yes);
        fx.main()->runCommand(QStringLiteral("mnuFileStartYear"));
        QVERIFY(!fx.env.prompts().pending());
        // One restart, into 2016.
        QCOMPARE(restarts, QList<int>{2016});
        QVERIFY(fx.env.prompts().texts().contains(
            QStringLiteral("Start 2016? This makes the 2016 database from the 2015 database, "
                           "which stays as it is, and then opens it.")));
        // Both years' files now exist; the 2015 file is kept.
        QVERIFY(QFileInfo::exists(fx.env.path(QStringLiteral("Krb2016.mdb"))));
        QVERIFY(QFileInfo::exists(fx.env.path(QStringLiteral("Krb2015.mdb"))));
        // The new year's file holds the records, its days counted in 2016's 366.
        Database db;
        db.open(fx.env.path(QStringLiteral("Krb2016.mdb")), Database::Mode::Shared);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Name1 FROM Company")).toString(),
                 QStringLiteral("This Year Co"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT DaysAvailablePlan FROM Vehicle")).toInt(), 365);
        db.close();

        // Started already; another year is then there to open.
        SetCurrentYear(kFirstYear);
        // With the current year reset, Start finds Krb2016.mdb already there and refuses.
        fx.env.prompts().answer(Answer::Ok);
        fx.main()->runCommand(QStringLiteral("mnuFileStartYear"));
        QCOMPARE(fx.env.prompts().texts().last(),
                 QStringLiteral("2016 has been started already. Open it with File, Open Another "
                                "Year."));
        // Typing 2016 into Open Another Year asks for a second restart into 2016.
        fx.env.prompts().answerText(QStringLiteral("2016"));
        fx.main()->runCommand(QStringLiteral("mnuFileOpenYear"));
        QVERIFY(!fx.env.prompts().pending());
        QCOMPARE(restarts, (QList<int>{2016, 2016}));
    }
};

// A full GUI main, since these tests show windows and click their buttons.
QTEST_MAIN(TestYearEndWindow)
#include "tst_yearend_window.moc"
