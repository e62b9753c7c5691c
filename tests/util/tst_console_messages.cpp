/*
 * Checks how HandleError words a failure report when the state's prompts are console prompts and
 * when they are scripted window prompts. On the console the report is the description with the
 * number in parentheses, plus any extra text after a blank line. It carries no OK, Cancel or
 * Annuler wording in any of the locales or language settings tried. Window prompts still ask for
 * OK, so that test has to queue the answer.
 */
#include "core_state.h"
#include "error_reporter.h"
#include "prompts.h"
#include "test_env.h"

#include <QTest>

#include <memory>

// Failure reports on the command line: no OK or Cancel to offer there.
class TestConsoleMessages : public QObject {
    Q_OBJECT

private slots:
    // Three locales times two language settings gives six rows for each case, and every row
    // expects the same text, so the console wording depends on neither.
    void failureReport_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("french");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("expected");
        for (const char* l : {"en_CA", "en_US", "fr_CA"}) {
            const QByteArray at = QByteArray(l) + ' ';
            for (const bool french : {false, true}) {
                const QByteArray in = at + (french ? "French " : "English ");
                QTest::newRow(in + "failure")
                    << l << french << 3049 << QString() << QStringLiteral("Bad file (3049)");
                QTest::newRow(in + "failure and extra")
                    << l << french << 3049 << QStringLiteral("Restore it.")
                    << QStringLiteral("Bad file (3049)\n\nRestore it.");
                // With number 6 the report still uses the state's description, and the number only
                // appears in the parentheses.
                QTest::newRow(in + "overflow")
                    << l << french << 6 << QString() << QStringLiteral("Bad file (6)");
            }
        }
    }
    void failureReport() {
        QFETCH(QString, locale);
        QFETCH(bool, french);
        QFETCH(int, number);
        QFETCH(QString, extra);
        QFETCH(QString, expected);
        CoreState state;
        // TestEnv installs scripted prompts first; setPrompts then replaces them, so these reports
        // go to the console prompts and no answers need queueing.
        TestEnv env(state);
        LocaleGuard g{QLocale(locale)};
        auto console = std::make_shared<ConsolePrompts>();
        state.setPrompts(console);
        state.French = french;
        state.ErrNumber = number;
        state.ErrDescription = QStringLiteral("Bad file");
        // HandleError returns 0 here whether or not extra text is given.
        QCOMPARE(HandleError(QStringLiteral("Import.ValidateRecord"), extra), 0);
        QCOMPARE(console->shown.size(), 1);
        QCOMPARE(console->shown.first(), expected);
        QVERIFY(!console->shown.first().contains(QStringLiteral("OK")));
        QVERIFY(!console->shown.first().contains(QStringLiteral("Cancel")));
        QVERIFY(!console->shown.first().contains(QStringLiteral("Annuler")));
    }

    // The windows' prompts keep their choice.
    void windowsOfferTheChoice() {
        CoreState state;
        TestEnv env(state);
        state.ErrNumber = 3049;
        state.ErrDescription = QStringLiteral("Bad file");
        // Without this queued answer the scripted prompts would fail the test at the report.
        env.prompts().answer(Answer::Ok);
        QCOMPARE(HandleError(QStringLiteral("Import.ValidateRecord")), 0);
        QVERIFY(env.prompts().last().text.contains(QStringLiteral("Select OK to continue")));
    }
};

// QTEST_MAIN builds the application object that the tests run under.
QTEST_MAIN(TestConsoleMessages)
#include "tst_console_messages.moc"
