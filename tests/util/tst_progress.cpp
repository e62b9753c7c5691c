/*
 * Checks Progress, the object that long-running work steps through, against a RecordingProgress
 * window installed as the program's status display, and checks ConsoleProgress writing to a file.
 * Each test builds a WithWindow fixture and drives a Progress with step, check, setText and
 * setTotal. It then inspects what the window recorded: texts shown, percents, events, hides and
 * cancel presses. The Progress destructor hides the window and forgets any cancel press, so
 * several tests inspect the window only after an inner block closes. Subclasses override showDelay
 * or updateInterval to test the timing rules.
 */
#include "core_state.h"
#include "progress.h"
#include "recording_progress.h"
#include "test_env.h"

#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// A window that keeps to the usual pace: it would appear only after a minute.
class SlowWindow : public RecordingProgress {
public:
    // At 60000 ms the window shows only if the work lasts a minute, so a quick loop never reaches
    // it.
    int showDelay() const override { return 60000; }
};

// A window that appears at once, then is brought up to date once a minute.
class RareWindow : public RecordingProgress {
public:
    // Only the update interval is raised, so the window still shows at the first step.
    int updateInterval() const override { return 60000; }
};

// The program's state with a window of that kind installed as its progress window.
template <typename Window = RecordingProgress> struct WithWindow {
    // state is declared before env and window because env is built from it and the constructor
    // installs window into it; reordering these members would hand env an unconstructed state.
    CoreState state;
    TestEnv env{state};
    std::shared_ptr<Window> window = std::make_shared<Window>();
    // With the window installed here, every Progress created in a test reports to it.
    WithWindow() { state.setStatus(window); }
};

} // namespace

class TstProgress : public QObject {
    Q_OBJECT
private slots:
    void quickWorkShowsNothing();
    void barFollowsTheWork_data();
    void barFollowsTheWork();
    void updatesKeepToTheInterval();
    void cancelStopsTheWork();
    void earlierCancelIsForgotten();
    void messageTakesTheWindowsPlace();
    void stagesChangeTheText();
    void consoleLine();
};

void TstProgress::quickWorkShowsNothing() {
    WithWindow<SlowWindow> fx;
    auto& window = fx.window;
    {
        Progress progress(QStringLiteral("Importing vehicles..."), 1000);
        for (int i = 0; i < 1000; ++i)
            QVERIFY(progress.step(i));
        QVERIFY(!progress.shown());
    }
    // Nothing was shown, so destroying the Progress has nothing to hide either.
    QVERIFY(window->shown.isEmpty());
    QCOMPARE(window->events, 0);
    QCOMPARE(window->hidden, 0);
}

void TstProgress::barFollowsTheWork_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<QList<int>>("percents");
    // 400 steps report each percent from 0 to 100 exactly once, even though many steps share a
    // percent.
    QTest::newRow("each percent once") << qint64(400) << true << [] {
        QList<int> all;
        for (int p = 0; p <= 100; ++p)
            all << p;
        return all;
    }();
    // With 4 steps, each step reports a new 25 percent; the extra steps up to 10 go past the total
    // and add no percent beyond 100.
    QTest::newRow("fewer steps than percents")
        << qint64(4) << true << QList<int>{0, 25, 50, 75, 100};
    // With a total of 0, the window is shown without a bar and no percent is ever reported.
    QTest::newRow("no total, no bar") << qint64(0) << false << QList<int>{};
}

void TstProgress::barFollowsTheWork() {
    QFETCH(qint64, total);
    QFETCH(bool, bar);
    QFETCH(QList<int>, percents);
    WithWindow<> fx;
    auto& window = fx.window;
    {
        Progress progress(QStringLiteral("Importing vehicles..."), total, QStringLiteral("Import"));
        // The loop runs to at least 10 so that a zero total still gets steps, and it takes one
        // step past the total.
        for (qint64 i = 0; i <= qMax<qint64>(total, 10); ++i)
            QVERIFY(progress.step(i));
        QVERIFY(window->visible);
    }
    // The recording joins the title and the text with " | "; the window is shown once for the
    // whole run and offers a cancel button.
    QCOMPARE(window->shown, QStringList{QStringLiteral("Import | Importing vehicles...")});
    QVERIFY(window->cancel);
    QCOMPARE(window->bar, bar);
    QCOMPARE(window->percents, percents);
    QVERIFY(!window->visible);
    // Leaving the scope hides the window exactly once.
    QCOMPARE(window->hidden, 1);
}

void TstProgress::updatesKeepToTheInterval() {
    WithWindow<RareWindow> fx;
    auto& window = fx.window;
    Progress progress(QStringLiteral("Printing "), 100000);
    for (int i = 0; i < 100000; ++i)
        progress.step(i);
    // Shown at the first step, not brought up to date since.
    QCOMPARE(window->shown.size(), 1);
    // 100000 steps pass well within the minute-long interval, so the only event is the first
    // showing at 0 percent.
    QCOMPARE(window->events, 1);
    QCOMPARE(window->percents, QList<int>{0});
}

void TstProgress::cancelStopsTheWork() {
    WithWindow<> fx;
    auto& window = fx.window;
    // With the calls below, the press is seen at the third call, step(2).
    window->cancelAt(QString(), 3);
    {
        Progress progress(QStringLiteral("Copying..."), 10);
        QVERIFY(progress.step(0));
        // check raises nothing while no press has been seen.
        progress.check(1);
        QVERIFY(!progress.step(2));
        QVERIFY(progress.cancelled());
        // Once the work is cancelled, check throws OperationCancelled where step only returns
        // false.
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, progress.check(3));
        // Asked whether to stop, the user said No.
        progress.resume();
        QVERIFY(progress.step(4));
        // A press made just before the Progress ends is cleared when it is destroyed, as the
        // checks below show.
        window->cancelMarker = QStringLiteral("X");
    }
    // A press does not outlive its operation.
    QVERIFY(window->cancelMarker.isEmpty());
    // The program-wide cancel state is also down once the operation ends.
    QVERIFY(!StatusCancelled());
}

void TstProgress::earlierCancelIsForgotten() {
    WithWindow<> fx;
    auto& window = fx.window;
    // A press left over from before the Progress was made must not stop it: its first step still
    // returns true.
    window->cancelMarker = QStringLiteral("X");
    Progress progress(QStringLiteral("Copying..."), 10);
    QVERIFY(progress.step(1));
}

void TstProgress::messageTakesTheWindowsPlace() {
    WithWindow<> fx;
    auto& window = fx.window;
    Progress::MakeWayForMessage(); // nothing under way: nothing happens
    QCOMPARE(window->hidden, 0);
    Progress progress(QStringLiteral("Checking the import file..."), 10);
    progress.step(5);
    QVERIFY(window->visible);
    Progress::MakeWayForMessage();
    // A message hides the window, but the Progress keeps going.
    QVERIFY(!window->visible);
    // Should the work go on, the window comes back with the bar where it was.
    progress.step(6);
    QVERIFY(window->visible);
    QCOMPARE(window->shown.size(), 2);
    // Step 5 of 10 showed 50 percent; after the message the window is shown a second time and goes
    // on at 60.
    QCOMPARE(window->percents, (QList<int>{50, 60}));
}

void TstProgress::stagesChangeTheText() {
    WithWindow<> fx;
    auto& window = fx.window;
    Progress progress(QStringLiteral("First"), 10);
    progress.step(10);
    // Changing the text updates the shown window in place rather than showing it again.
    progress.setText(QStringLiteral("Second"));
    // A new total restarts the percent at 0, and step 1 of 4 then gives 25.
    progress.setTotal(4);
    progress.step(1);
    QCOMPARE(window->shown.size(), 1);
    QCOMPARE(window->texts, QStringList{QStringLiteral("Second")});
    QCOMPARE(window->percents, (QList<int>{100, 0, 25}));
}

void TstProgress::consoleLine() {
    QTemporaryFile file;
    QVERIFY(file.open());
    // The file is written through a second, C stream and read back through QTemporaryFile's own
    // handle, which is still at the start of the file.
    std::FILE* stream = std::fopen(qPrintable(file.fileName()), "w");
    QVERIFY(stream);
    {
        ConsoleProgress line(stream);
        line.endLine(); // nothing written yet: nothing to end
        // Each update rewrites the line after a carriage return instead of starting a new line.
        line.showWindow(QStringLiteral("Importing vehicles..."), true, QStringLiteral("Import"),
                        true);
        line.setProgress(42);
        // The shorter text is padded with blanks to the 25 characters of the previous line so no
        // old characters remain; hiding then ends the line with a newline.
        line.setText(QStringLiteral("Done..."));
        line.hideWindow();
        // The second hide writes nothing because the line is already ended.
        line.hideWindow();
        // Without a bar no percent follows the text, and the trailing blank of the text is not
        // written.
        line.showWindow(QStringLiteral("Printing "), true, {}, false);
    } // the line is ended when the program ends
    std::fclose(stream);
    QCOMPARE(file.readAll(), QByteArray("\rImporting vehicles... 0%"
                                        "\rImporting vehicles... 42%"
                                        "\rDone... 42%              \n"
                                        "\rPrinting\n"));
}

QTEST_MAIN(TstProgress)
#include "tst_progress.moc"
