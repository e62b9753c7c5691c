/*
 * Keeps the single program state. Each CoreState registers itself in a file-level pointer when
 * constructed and clears it when destroyed; Core() returns the registered object, or a
 * function-local fallback when none exists. The prompts and progress services live in shared
 * pointers that are never left empty. Caught exceptions are turned into a failure number and
 * description. Data files are looked up in the program folder and then the installed folders, each
 * folder once.
 */
#include "core_state.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
CoreState* g_core = nullptr;
}

CoreState::CoreState()
    : prompts_(std::make_shared<ConsolePrompts>()), status_(std::make_shared<ProgressWindow>()) {
    // The most recently constructed state becomes the one Core() returns, replacing any earlier
    // instance.
    g_core = this;
    // Without a QCoreApplication the executable's folder cannot be asked for, so no installed
    // folders are added.
    if (QCoreApplication::instance()) {
        const QString bin = QCoreApplication::applicationDirPath();
        InstalledDataFolders << bin
                             << QDir::cleanPath(bin + QStringLiteral("/../share/korimbo-ruva"));
    }
}

CoreState::~CoreState() {
    // The pointer is cleared only while it still names this object, so destroying an older
    // instance leaves a newer one registered.
    if (g_core == this) g_core = nullptr;
}

void CoreState::setFailure(const std::exception& e) {
    if (auto f = dynamic_cast<const Failure*>(&e)) {
        ErrNumber = f->number();
        ErrDescription = f->description();
    } else {
        // Exceptions other than Failure become FailureNo::Internal with what() as the text, or a
        // fixed text when what() is empty.
        ErrNumber = FailureNo::Internal;
        ErrDescription = QString::fromUtf8(e.what());
        if (ErrDescription.isEmpty()) ErrDescription = QStringLiteral("Internal error");
    }
}

void CoreState::setPrompts(std::shared_ptr<Prompts> prompts) {
    // A null pointer restores a fresh ConsolePrompts, so prompts() can dereference without a
    // check.
    prompts_ = prompts ? std::move(prompts) : std::make_shared<ConsolePrompts>();
}

void CoreState::setStatus(std::shared_ptr<ProgressWindow> status) {
    status_ = status ? std::move(status) : std::make_shared<ProgressWindow>();
}

QString CoreState::programFile(const QString& name) const {
    return QDir(ProgramFolder).filePath(name);
}

QStringList CoreState::dataFolders() const {
    QStringList out;
    for (const QString& folder : QStringList{ProgramFolder} + InstalledDataFolders) {
        // Empty entries are skipped, and each path is made absolute and cleaned before the
        // duplicate test, so "bin/." and "bin" count once.
        if (folder.isEmpty()) continue;
        const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (!out.contains(clean)) out << clean;
    }
    return out;
}

QString CoreState::dataFile(const QString& name) const {
    for (const QString& folder : dataFolders()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

CoreState& Core() {
    if (!g_core) {
        // A program state is created first thing by every entry point; reaching
        // here is a programming fault.
        static CoreState fallback;
        return fallback;
    }
    return *g_core;
}

bool HasCore() {
    return g_core != nullptr;
}
