#pragma once

#include "database.h"
#include "program_state.h"
#include "test_env.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A program state with a fresh folder, and helpers to build small database files.
struct DbFixture {
    ProgramState state;
    TestEnv env{state};

    QString dbPath() const { return env.path(QStringLiteral("Krb2015.mdb")); }
    // Runs raw statements on a file of ours (created when missing) with a
    // separate connection, then closes it.
    void raw(const QString& path, const QStringList& statements);
    QStringList columns(const QString& path, const QString& table);
    // Opens a file of ours as another workstation would; in the server run, the
    // year's schema the file name names on the test's server database.
    void open(Database& db, const QString& path, Database::Mode mode = Database::Mode::Shared);
};

// A second process holding a database open (in the server run, the year's schema
// on the server database at serverAddress).
class Holder {
public:
    Holder(const QString& mode, const QString& path, const QString& serverAddress = {});
    ~Holder();
    bool ready() const { return ready_; }
    QString answer() const { return answer_; }

private:
    QProcess proc_;
    bool ready_ = false;
    QString answer_;
};
