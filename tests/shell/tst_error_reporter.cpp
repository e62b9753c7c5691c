/*
 * Tests the error and prompt helpers: the two `HandleError` message forms, `Confirm`/`ConfirmNo`,
 * `ErrorSound`, and the status window driven through `StatusBox` and related calls. The env's
 * prompt recorder answers each prompt from a queue filled in advance by `answer()`, records every
 * request in `shown`/`last()`, and counts beeps. Error number, description and settings live in
 * the shared `Core()` state, which each test sets before the call under test. Ending the program
 * is observed as a thrown `ProgramEnded` exception.
 */
#include "core_state.h"
#include "error_reporter.h"
#include "failure.h"
#include "program_state.h"
#include "status_window.h"
#include "test_env.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class TstErrorReporter : public QObject {
    Q_OBJECT
private slots:
    void normalForm_data();
    void normalForm();
    void cancelEndsTheProgram();
    void diagnosticForm();
    void confirmations();
    void progressWindow();
};

// The expected text is "description (number)", then the extra text if any, each followed by a
// blank line, then the closing OK/Cancel sentence in the chosen language. A number of 0 leaves the
// first part empty, so the text starts with two line breaks.
void TstErrorReporter::normalForm_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no failure") << 0 << QString() << false
                                << "\n\nSelect OK to continue, Cancel to exit Korimbo Ruva (2015).";
    QTest::newRow("failure and extra") << 3049 << "Restore it." << false
                                       << "Bad file (3049)\n\nRestore it.\n\nSelect OK to "
                                          "continue, Cancel to exit Korimbo Ruva (2015).";
    QTest::newRow("french") << 3049 << QString() << true
                            << "Bad file (3049)\n\nChoisissez OK pour continuer, Annuler pour "
                               "sortir Korimbo Ruva (2015).";
}

void TstErrorReporter::normalForm() {
    QFETCH(int, number);
    QFETCH(QString, extra);
    QFETCH(bool, french);
    QFETCH(QString, expected);
    ProgramState state;
    TestEnv env(state);
    SetFrench(french);
    Core().ErrNumber = number;
    Core().ErrDescription = QStringLiteral("Bad file");
    // The answer must be queued before `HandleError`, because the prompt takes its reply from the
    // queue as soon as it is shown.
    env.prompts().answer(Answer::Ok);
    // OK returns 0 to the caller; the procedure name becomes the message title.
    QCOMPARE(HandleError(QStringLiteral("KrbW.OpenDatabase"), extra), 0);
    const MessageRequest& m = env.prompts().last();
    QCOMPARE(m.text, expected);
    QCOMPARE(m.title, QStringLiteral("KrbW.OpenDatabase"));
    QCOMPARE(m.buttons, Buttons::OkCancel);
    QCOMPARE(m.icon, Icon::Warning);
}

void TstErrorReporter::cancelEndsTheProgram() {
    ProgramState state;
    TestEnv env(state);
    env.prompts().answer(Answer::Cancel);
    QVERIFY_THROWS_EXCEPTION(
        ProgramEnded,
        HandleError(Failure(53, QStringLiteral("File not found")), QStringLiteral("KrbW.Main")));
    // The `Failure` overload takes the number and description from its argument rather than from
    // `Core()`.
    QVERIFY(env.prompts().last().text.startsWith(QStringLiteral("File not found (53)\n\n")));
    // Nothing of the normal shut-down ran.
    QCOMPARE(Core().settings().read(Core().AppTitle, QStringLiteral("CurrentCompany"),
                                    QStringLiteral("Number"), QStringLiteral("<absent>")),
             QStringLiteral("<absent>"));
}

void TstErrorReporter::diagnosticForm() {
    ProgramState state;
    TestEnv env(state);
    // A lower-case "y" under DiagTest/ErrorMsg in the ini file switches on the diagnostic
    // Abort/Retry/Ignore form.
    Core().settings().write(Core().IniPath, QStringLiteral("DiagTest"), QStringLiteral("ErrorMsg"),
                            QStringLiteral("y"));
    Core().ErrNumber = 3265;
    Core().ErrDescription = QStringLiteral("Item not found");
    // Abort, then Yes: the caller's handler goes on.
    env.prompts().answer(Answer::Abort).answer(Answer::Yes);
    QCOMPARE(HandleError(QStringLiteral("KrbW.TblSetup"), QStringLiteral("More")), 0);
    const auto& shown = env.prompts().shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(
        shown[0].request.text,
        QStringLiteral("Item not found (3265)\n\nMore\n\nAbort - Continue or End\nRetry - Resume\n"
                       "Ignore - Resume next\n"));
    QCOMPARE(shown[0].request.buttons, Buttons::AbortRetryIgnore);
    QCOMPARE(shown[0].request.icon, Icon::None);
    // The follow-up Yes/No prompt has no title, unlike the first prompt, which carries one.
    QCOMPARE(shown[1].request.text,
             QStringLiteral("Yes = Continue in local error handler\nNo = End"));
    QCOMPARE(shown[1].request.title, QString());
    // Abort, then No ends the program; so does Retry with no debugger to stop in.
    env.prompts().answer(Answer::Abort).answer(Answer::No);
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, HandleError(QStringLiteral("KrbW.TblSetup")));
    env.prompts().answer(Answer::Retry);
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, HandleError(QStringLiteral("KrbW.TblSetup")));
    // The switch lives under the diagnostic name only.
    Core().settings().write(Core().AppTitle, QStringLiteral("DiagTest"), QStringLiteral("ErrorMsg"),
                            QStringLiteral("N"));
    env.prompts().answer(Answer::Abort).answer(Answer::Yes);
    HandleError(QStringLiteral("KrbW.TblSetup"));
    // The second-to-last recorded prompt is the first prompt of the last call, because Abort
    // always adds a Yes/No prompt after it.
    QCOMPARE(env.prompts().shown[env.prompts().shown.size() - 2].request.buttons,
             Buttons::AbortRetryIgnore);
}

void TstErrorReporter::confirmations() {
    ProgramState state;
    TestEnv env(state);
    env.prompts().answer(Answer::Yes).answer(Answer::No);
    QVERIFY(Confirm(QStringLiteral("Sure?")));
    QVERIFY(!ConfirmNo(QStringLiteral("Delete?"), QStringLiteral("Delete")));
    const auto& shown = env.prompts().shown;
    // `Confirm` defaults to the first button and returns true on Yes. `ConfirmNo` defaults to the
    // second button (No), returns false on No, and uses its second argument as the title.
    QCOMPARE(shown[0].request.defaultButton, 0);
    QCOMPARE(shown[0].request.title, QString());
    QCOMPARE(shown[0].request.icon, Icon::Question);
    QCOMPARE(shown[1].request.defaultButton, 1);
    QCOMPARE(shown[1].request.title, QStringLiteral("Delete"));
    ErrorSound();
    QCOMPARE(env.prompts().beeps, 1);
}

void TstErrorReporter::progressWindow() {
    ProgramState state;
    TestEnv env(state);
    SetFrench(true);
    auto status = std::make_shared<Status>();
    Core().setStatus(status);
    StatusBox(true, QStringLiteral("Scanning for null values"), true,
              QStringLiteral("Database Repair"), true);
    QVERIFY(status->isVisible());
    QCOMPARE(status->windowTitle(), QStringLiteral("Database Repair"));
    auto* cancel = status->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    // The Cancel button is captioned in French because French was switched on before `StatusBox`
    // built the window.
    QCOMPARE(cancel->text(), QStringLiteral("&Annuler"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(StatusCancelled());
    // Text that is not a number sets the progress to 0 rather than failing.
    SetStatusProgress(QStringLiteral("abc"));
    QCOMPARE(status->findChild<QProgressBar*>(QStringLiteral("gauProgress"))->value(), 0);
    SetStatusProgress(40);
    QCOMPARE(status->findChild<QProgressBar*>(QStringLiteral("gauProgress"))->value(), 40);
    // A null value clears the status line.
    SetStatusText(QVariant());
    QCOMPARE(status->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(), QString());
    // The close box does not close it; hiding clears the marker for the next run.
    status->close();
    QVERIFY(status->isVisible());
    StatusBox(false);
    QVERIFY(!status->isVisible());
    QVERIFY(!StatusCancelled());
}

QTEST_MAIN(TstErrorReporter)
#include "tst_error_reporter.moc"
