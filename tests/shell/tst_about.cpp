#include "about.h"
#include "program_state.h"
#include "test_env.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A missing control stops the whole run through qFatal instead of returning null, so callers can
// use the result without checking it.
template <typename T> T* Control(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("control %s missing", name);
    return c;
}

// Points PATH at one folder for the lifetime of the object.
class PathGuard {
public:
    // The old PATH is read in the initializer, before qputenv replaces it, and the destructor puts
    // it back, so each test's PATH change ends with its scope.
    explicit PathGuard(const QString& folder) : old_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~PathGuard() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

} // namespace

class TstAbout : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void okAndEscapeClose();
    void sysInfoUnavailable_data();
    void sysInfoUnavailable();
    void sysInfoStartsTool();
    void showAboutBoxIsModalAndCentred();
};

void TstAbout::texts_data() {
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("versionPrefix");
    QTest::addColumn<QString>("sysInfo");
    QTest::newRow("english")
        << false << "About Korimbo Ruva"
        << "Calculates and reports automobile taxable benefits for Canadian federal "
           "and provincial jurisdictions."
        << "Build #: "
        << "&System Info...";
    // The French row expects no prefix, so the version label is only the version, four spaces and
    // the date.
    QTest::newRow("french")
        << true << "A propos de Korimbo Ruva"
        << "Calculer et rapporter les avantages imposables relatifs aux automobiles "
           "pour Canada et Québec."
        << ""
        << "&Infos Système...";
}

void TstAbout::texts() {
    QFETCH(bool, french);
    QFETCH(QString, caption);
    QFETCH(QString, description);
    QFETCH(QString, versionPrefix);
    QFETCH(QString, sysInfo);
    ProgramState state;
    TestEnv env(state);
    SetFrench(french);
    About about;
    QCOMPARE(about.objectName(), QStringLiteral("About"));
    QCOMPARE(about.windowTitle(), caption);
    QCOMPARE(Control<QLabel>(about, "lblTitle")->text(), QStringLiteral("Korimbo Ruva 2015"));
    QCOMPARE(Control<QLabel>(about, "lblDescription")->text(), description);
    // A non-empty date keeps the label comparison below from passing on an empty date.
    QVERIFY(!AppExeDate().isEmpty());
    QCOMPARE(Control<QLabel>(about, "lblVersion")->text(),
             versionPrefix + AppVersion() + QStringLiteral("    ") + AppExeDate());
    QCOMPARE(Control<QLabel>(about, "lblAppPath")->text(),
             QStringLiteral("Program path: ") + QDir::toNativeSeparators(env.folder()));
    QCOMPARE(Control<QPushButton>(about, "cmdOK")->text(), QStringLiteral("OK"));
    QCOMPARE(Control<QPushButton>(about, "cmdSysInfo")->text(), sysInfo);
    QVERIFY(!Control<QLabel>(about, "Picture1")->pixmap().isNull());

    const QFont title = Control<QLabel>(about, "lblTitle")->font();
    QCOMPARE(title.family(), QStringLiteral("Arial"));
    QCOMPARE(title.pointSizeF(), 9.75);
    QVERIFY(title.bold());
    QCOMPARE(Control<QLabel>(about, "lblDescription")->font().pointSizeF(), 9.75);
    QVERIFY(!Control<QLabel>(about, "lblDescription")->font().bold());
    QCOMPARE(Control<QLabel>(about, "lblVersion")->font().pointSizeF(), 8.25);
    QCOMPARE(Control<QLabel>(about, "lblAppPath")->font().pointSizeF(), 8.25);
    QCOMPARE(about.palette().color(about.backgroundRole()), QColor(Qt::white));

    // Every text fits inside the box.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // A wrapped label must be at least as tall as heightForWidth at its actual width, and any
    // other label at least as wide as its size hint, so no text is cut off.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        QVERIFY2(about.rect().contains(label->geometry()), qPrintable(label->objectName()));
        if (label->wordWrap())
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(label->objectName()));
        else
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
    }
    QVERIFY(env.prompts().shown.isEmpty());
}

void TstAbout::okAndEscapeClose() {
    ProgramState state;
    TestEnv env(state);
    About about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());

    about.show();
    // Only the Return close is checked for Accepted; Escape and the mouse click are checked only
    // for hiding the box.
    QTest::keyClick(&about, Qt::Key_Return); // OK is the default button
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));

    about.show();
    QTest::mouseClick(Control<QPushButton>(about, "cmdOK"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QVERIFY(env.prompts().shown.isEmpty());
}

void TstAbout::sysInfoUnavailable_data() {
    QTest::addColumn<bool>("french");
    QTest::newRow("english") << false;
    QTest::newRow("french, same message") << true;
}

void TstAbout::sysInfoUnavailable() {
    QFETCH(bool, french);
    ProgramState state;
    TestEnv env(state);
    SetFrench(french);
    // With PATH set to an empty folder, the button finds no tool to start and must report it; both
    // language rows expect the same English text.
    QTemporaryDir empty;
    PathGuard path(empty.path());
    About about;
    // The answer is queued before the click so the recorded prompt returns Ok at once instead of
    // waiting.
    env.prompts().answer(Answer::Ok);
    QTest::mouseClick(Control<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
    QCOMPARE(env.prompts().texts(),
             QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
    QCOMPARE(env.prompts().last().buttons, Buttons::Ok);
}

void TstAbout::sysInfoStartsTool() {
    ProgramState state;
    TestEnv env(state);
    QTemporaryDir tools;
    const QString tool = tools.filePath(QStringLiteral("kinfocenter"));
    QFile script(tool);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // When run, the script creates an empty file named after itself plus ".ran". The QTRY below
    // waits for that file, which proves the button started kinfocenter from PATH. The
    // owner-execute permission is needed for it to run at all.
    script.write("#!/bin/sh\n: > \"$0.ran\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    PathGuard path(tools.path());
    About about;
    QTest::mouseClick(Control<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(tool + QStringLiteral(".ran")));
    QVERIFY(env.prompts().shown.isEmpty());
}

void TstAbout::showAboutBoxIsModalAndCentred() {
    ProgramState state;
    TestEnv env(state);
    QWidget main;
    main.setGeometry(120, 80, 900, 640);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QPoint centre;
    bool modal = false;
    QTimer poll;
    // ShowAboutBox does not return while the box is open, so this timer, started first, finds the
    // box as the active modal widget, records its centre and clicks OK to let the call return. If
    // it never finds the box, modal stays false.
    connect(&poll, &QTimer::timeout, [&] {
        auto* about = qobject_cast<About*>(QApplication::activeModalWidget());
        if (!about || !about->isVisible()) return;
        poll.stop();
        modal = true;
        centre = about->frameGeometry().center();
        Control<QPushButton>(*about, "cmdOK")->click();
    });
    poll.start(10);
    ShowAboutBox(&main);
    QVERIFY(modal);
    // The centres may differ by at most 2 pixels in x plus y together, which allows for rounding
    // when the box is centred.
    QVERIFY2((centre - main.frameGeometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
