#pragma once

#include "program_year.h"
#include "progress.h"
#include "prompts.h"
#include "settings_store.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

// The part of the program state that every layer may read: the interface
// language, the paths, the per-km rates, the province list, the run flags and the
// services (prompts, progress window, settings). The database-owning state
// (ProgramState, data layer) extends it; there is one instance for the whole run.
class CoreState {
public:
    CoreState();
    virtual ~CoreState();
    CoreState(const CoreState&) = delete;
    CoreState& operator=(const CoreState&) = delete;

    bool French = false;
    QString AppTitle = kBuiltInTitle; // start-up appends " (2015)"
    QString ProgramFolder;
    // The PostgreSQL server the program works from instead of the shared folder's
    // files (--database); empty for the folder. Never holds a password.
    QString ServerAddress;
    // The folders of the files that come with the program (the rate files), looked
    // in after the program folder: the executable's own folder, then
    // <prefix>/share/korimbo-ruva beside it for an installed program.
    QStringList InstalledDataFolders;
    QString IniPath;
    QString HelpFile;

    float KmRateThisYear = 0.0f;
    float KmRateThisYearSman = 0.0f;
    float KmRateNextYear = 0.0f;
    float KmRateNextYearSman = 0.0f;

    QStringList ProvList;

    // Report run flags.
    bool PreviewMode = false;
    bool ExportMode = false;
    bool CancelPrint = false;

    // The current failure: number 0 means none.
    int ErrNumber = 0;
    QString ErrDescription;
    void setFailure(const std::exception& e);
    void clearFailure() { ErrNumber = 0, ErrDescription.clear(); }

    Prompts& prompts() { return *prompts_; }
    void setPrompts(std::shared_ptr<Prompts> prompts);
    ProgressWindow& status() { return *status_; }
    void setStatus(std::shared_ptr<ProgressWindow> status);
    SettingsStore& settings() { return settings_; }
    void setSettings(SettingsStore settings) { settings_ = std::move(settings); }

    // A path in the program folder.
    QString programFile(const QString& name) const;
    // The file of that name that comes with the program: the program folder's when
    // it holds one (a folder shared between workstations may keep its own), else the
    // first of the installed data folders that does; empty when none does.
    QString dataFile(const QString& name) const;
    // The folders dataFile looks in, in order, each once.
    QStringList dataFolders() const;

private:
    std::shared_ptr<Prompts> prompts_;
    std::shared_ptr<ProgressWindow> status_;
    SettingsStore settings_;
};

// The one program state. Valid while a state object exists.
CoreState& Core();
bool HasCore();
