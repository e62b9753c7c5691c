/*
 * Builds a running program for an editor test. It stores the interface language in the settings,
 * copies the rate files from the program folder into the test folder, and seeds a fresh database
 * with the given statements if there are any. It then starts the program and shows its main
 * window. The helper methods reach the database through the same ProgramState the program uses.
 */
#include "editor_fixture.h"

#include "core_state.h"
#include "editor_factory.h"
#include "open_database.h"

#include <QFile>
#include <QTest>

EditorFixture::EditorFixture(const QStringList& setup, const QString& language) {
    Core().settings().write(QStringLiteral("Korimbo Ruva (2015)"), QStringLiteral("Settings"),
                            QStringLiteral("Language"), language);
    for (const char* f : {"PROV2015.ini", "PROV2016.ini"})
        QFile::copy(QStringLiteral(KR_PROGRAM_FOLDER "/") + QLatin1String(f),
                    env.path(QLatin1String(f)));
    // The database is opened only to run setup, then closed again before the program is started.
    if (!setup.isEmpty()) {
        OpenDatabase();
        for (const QString& sql : setup)
            state.Db.execute(sql);
        state.closeDatabase();
    }
    program = std::make_unique<Program>();
    program->setEditorFactory(CreateEditor);
    // Start reports success as -1; any other value ends the whole test run.
    if (program->Start() != -1) qFatal("start-up failed");
    main()->resize(1100, 800);
    main()->show();
    main()->activateWindow();
    // Focus moves (and so the work done on leaving a field) need an active window.
    if (!QTest::qWaitForWindowActive(main())) qWarning("the main window did not become active");
}

EditorBase* EditorFixture::open(EditorKind kind) {
    switch (kind) {
    case EditorKind::Company:
        main()->CompanyEdit();
        break;
    case EditorKind::Employee:
        main()->EmployeeEdit();
        break;
    case EditorKind::Vehicle:
        main()->VehicleEdit();
        break;
    }
    // Null when the window of that kind is not an EditorBase.
    return dynamic_cast<EditorBase*>(main()->editor(kind));
}

QVariant EditorFixture::value(const QString& sql, const QVariantList& params) {
    return state.Db.scalar(sql, params);
}

void EditorFixture::exec(const QString& sql, const QVariantList& params) {
    state.Db.execute(sql, params);
}
