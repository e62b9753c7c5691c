#include "editor_factory.h"
#include "gui_prompts.h"
#include "program_state.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
void usage() {
    std::fputs("Usage: korimbo-ruva [--folder DIR]\n"
               "  --folder DIR   use DIR as the program folder (the database and rate files)\n",
               stdout);
}
} // namespace

int main(int argc, char** argv) {
    QString folder;
    QStringList rest;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--folder") && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else if (a.startsWith(QLatin1String("--folder=")))
            folder = a.mid(9);
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage();
            return 0;
        } else
            rest << a;
    }
    if (!rest.isEmpty()) {
        std::fprintf(stderr, "korimbo-ruva: '%s' is not available yet.\n", qPrintable(rest.first()));
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korimbo-ruva"));

    ProgramState state;
    state.setPrompts(std::make_shared<GuiPrompts>());
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    if (!QFileInfo(folder).isDir()) {
        state.prompts().message({QStringLiteral("The program folder '%1' does not exist.")
                                     .arg(QDir::toNativeSeparators(folder)),
                                 QStringLiteral("Korimbo Ruva"), Buttons::Ok, Icon::Critical, 0});
        return 1;
    }
    state.ProgramFolder = QFileInfo(folder).absoluteFilePath();

    Program program;
    program.setEditorFactory(CreateEditor);
    const int rc = program.Start();
    if (rc >= 0) return rc;
    return app.exec();
}
