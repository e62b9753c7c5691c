/*
 * Each case opens and closes the database first, so the file exists before a Holder process opens
 * it in "shared" or "exclusive" mode. The test waits on ready(), and answer() carries the holder's
 * reply for the failure text. OpenDatabase reports why it stops in an OpenResult instead of
 * prompting, while OpenDatabaseOrEnd shows that same message and throws ProgramEnded.
 */
#include "db_fixture.h"

#include "core_state.h"
#include "failure.h"
#include "open_database.h"
#include "startup.h"
#include "version.h"

#include <QTest>

// Several running programs share one database file; an operation that changes the
// file's structure needs it alone. Each case runs a real second process.
class TstLocking : public QObject {
    Q_OBJECT
private slots:
    void sharedUsersWorkSideBySide();
    void structureChangeWhileOthersUseTheFile();
    void fileOpenedExclusivelyElsewhere();
    void exclusiveOpeningWaitsForNobody();
};

// With both programs opening shared, opening succeeds without a prompt and a write goes through
// while the holder still has the file.
void TstLocking::sharedUsersWorkSideBySide() {
    DbFixture fx;
    OpenDatabase();
    fx.state.closeDatabase();
    Holder other(QStringLiteral("shared"), fx.dbPath(), fx.env.serverAddress());
    QVERIFY2(other.ready(), qPrintable(other.answer()));
    OpenDatabase();
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(fx.state.Db.isOpen());
    fx.state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Shared')"));
}

void TstLocking::structureChangeWhileOthersUseTheFile() {
    DbFixture fx;
    OpenDatabase();
    fx.state.closeDatabase();
    // The extra column makes the file's structure differ from the one the program builds, so
    // opening it would need a structure change while another program holds the file.
    fx.raw(fx.dbPath(), {QStringLiteral("ALTER TABLE Vehicle ADD COLUMN Colour VARCHAR(10)")});
    Holder other(QStringLiteral("shared"), fx.dbPath(), fx.env.serverAddress());
    QVERIFY2(other.ready(), qPrintable(other.answer()));
    // The program cannot go on with the file: the caller is told why, and nothing
    // has been shown yet.
    const OpenResult m = OpenDatabase();
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(!fx.state.Db.isOpen());
    QCOMPARE(m.stop, OpenStop::StructureInUse);
    // The server engine names the database in parentheses, while the file engine shows the file
    // name.
    if (ServerEngineRun())
        QVERIFY2(m.title.startsWith(QStringLiteral("Database: ")) &&
                     m.title.endsWith(QStringLiteral("(krb2015)")),
                 qPrintable(m.title));
    else
        QCOMPARE(m.title, QStringLiteral("Database: Krb2015.mdb"));
    QCOMPARE(m.icon, Icon::Critical);
    QCOMPARE(
        m.message,
        QStringLiteral("Another user has this database open using a different version of the "
                       "program, so we are unable to update the database structure.  You are "
                       "advised to update all workstations with the latest version of the "
                       "software. The program currently running is revision ") +
            AppVersion() + QStringLiteral(" created on ") + AppExeDate() +
            QStringLiteral(".  (Revision information can be determined by accessing Help/About.)"));
    // The connection is closed first, so fx.columns reads the file on its own; Colour still being
    // the last Vehicle column shows that no structure change was made.
    fx.state.closeDatabase();
    // Nothing was changed.
    QVERIFY(fx.columns(fx.dbPath(), QStringLiteral("Vehicle"))
                .last()
                .startsWith(QStringLiteral("Colour"), Qt::CaseInsensitive));
}

void TstLocking::fileOpenedExclusivelyElsewhere() {
    DbFixture fx;
    OpenDatabase();
    fx.state.closeDatabase();
    Holder other(QStringLiteral("exclusive"), fx.dbPath(), fx.env.serverAddress());
    QVERIFY2(other.ready(), qPrintable(other.answer()));
    const OpenResult m = OpenDatabase();
    QVERIFY(fx.env.prompts().shown.isEmpty());
    QVERIFY(!fx.state.Db.isOpen());
    QCOMPARE(m.stop, OpenStop::OpenedElsewhere);
    QCOMPARE(m.icon, Icon::Warning);
    // An empty title stands for the program's title, which OpenDatabaseOrEnd fills in with
    // AppTitle when it shows the message.
    QVERIFY(m.title.isEmpty()); // the program's title
    QVERIFY2(
        m.message.endsWith(QStringLiteral(" (3045)\n\nThe Korimbo Ruva database file may be opened "
                                          "exclusively by another user.  Correct the problem and "
                                          "start the program again.  OK to exit.")),
        qPrintable(m.message));
    // The program's own opening says so and ends the program.
    fx.env.prompts().answer(Answer::Ok);
    // After the Ok answer, the same text and icon are shown and ProgramEnded is thrown.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, OpenDatabaseOrEnd());
    QCOMPARE(fx.env.prompts().last().text, m.message);
    QCOMPARE(fx.env.prompts().last().icon, Icon::Warning);
    QCOMPARE(fx.env.prompts().last().title, Core().AppTitle);
}

void TstLocking::exclusiveOpeningWaitsForNobody() {
    DbFixture fx;
    OpenDatabase();
    fx.state.closeDatabase();
    {
        Holder other(QStringLiteral("shared"), fx.dbPath(), fx.env.serverAddress());
        QVERIFY(other.ready());
        Database db;
        try {
            // While the shared holder has the file, our exclusive open must fail with InUse.
            fx.open(db, fx.dbPath(), Database::Mode::Exclusive);
            QFAIL("opened exclusively while another program had the file open");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), int(FailureNo::InUse));
        }
        // And the other way round: the holder cannot take it while we have it.
        Database mine;
        fx.open(mine, fx.dbPath());
        Holder third(QStringLiteral("exclusive"), fx.dbPath(), fx.env.serverAddress());
        // The third holder's answer shows that its exclusive open was refused while we hold a
        // shared connection.
        QCOMPARE(third.answer(), QStringLiteral("failed 3196"));
    }
    // Once the other program has ended, the file is free.
    Database db;
    // Leaving the block ends both holders and closes our connections, so an exclusive open now
    // succeeds.
    fx.open(db, fx.dbPath(), Database::Mode::Exclusive);
    QVERIFY(db.isOpen());
}

QTEST_GUILESS_MAIN(TstLocking)
#include "tst_locking.moc"
