#include "legacy_convert.h"

#include "database.h"
#include "db_lock.h"
#include "failure.h"
#include "jet_reader.h"
#include "table_defs.h"
#include "table_setup.h"
#include "work_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVector>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString Quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Where a new file is written before it takes its place: a name no earlier run used.
QString PartPath(const QString& dest) {
    return FreshWorkPath(dest, QStringLiteral("part"));
}

// Replaces dest by the finished file in one step, so dest is never half written.
void PutInPlace(const QString& part, const QString& dest) {
    try {
        SyncFile(part);
        MoveIntoPlace(part, dest);
    } catch (...) {
        RemoveDatabaseFiles(part);
        throw;
    }
    RemoveDatabaseFiles(part); // the companions left under the work name
}

void CopyRows(Database& db, const JetTable& from, const QString& table) {
    const FieldList want = TblStruct(table);
    const QString autoField = AutoNumberField(table);
    struct Link {
        int column; // in the old table
        FieldDef field;
        bool autoNumber;
    };
    QVector<Link> links;
    for (const FieldDef& f : want.fields()) {
        const int column = from.columnIndex(f.name);
        if (column >= 0)
            links << Link{column, f, f.name.compare(autoField, Qt::CaseInsensitive) == 0};
    }
    for (const QVector<QVariant>& row : from.rows) {
        QStringList names, marks;
        QVariantList values;
        QVariant number;
        for (const Link& l : links) {
            QVariant stored;
            try {
                stored = Database::toStored(l.field.type, l.field.size, row[l.column]);
            } catch (const Failure&) {
                continue; // the field keeps its default, as in a structure rebuild
            }
            if (l.autoNumber) {
                if (stored.isNull()) continue; // the engine numbers the record
                number = stored;
            }
            names << Quoted(l.field.name);
            marks << QStringLiteral("?");
            values << stored;
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quoted(table))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(Quoted(table), names.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")));
        try {
            db.execute(sql, values);
        } catch (const Failure& f) {
            if (f.number() != FailureNo::DuplicateValue) throw;
            // Children point at their parents by these numbers; two records with one
            // number cannot both keep it.
            throw Failure(FailureNo::NotADatabase,
                          QStringLiteral("The table %1 holds more than one record numbered %2.")
                              .arg(table, number.toString()));
        }
    }
}

} // namespace

void ConvertJetHere(const QString& jetPath, const QString& part,
                    const std::function<void()>& progress) {
    const auto tick = [&] {
        if (progress) progress();
    };
    RemoveDatabaseFiles(part);
    try {
        // Everything is read before anything is written: a file that cannot be
        // read whole leaves nothing behind.
        QVector<std::pair<QString, JetTable>> tables;
        {
            JetReader jet(jetPath);
            if (jet.findTable(QStringLiteral("Company")).isEmpty())
                throw Failure(FailureNo::NotADatabase,
                              QStringLiteral("'%1' has no Company table; it is not a Korimbo Ruva "
                                             "database.")
                                  .arg(Native(jetPath)));
            // A missing Employee or Vehicle table is left empty, as in a new file.
            for (const QString& name : TableNames()) {
                if (!jet.findTable(name).isEmpty()) tables.append({name, jet.readTable(name)});
                tick();
            }
        }
        try {
            Database::Create(part);
            Database db;
            db.open(part, Database::Mode::Exclusive);
            // The structure a new file gets, indexes and record numbering included.
            TblSetupAll(db);
            for (const QString& name : TableNames())
                if (!db.hasTable(name))
                    throw Failure(FailureNo::Generic,
                                  QStringLiteral("The table %1 cannot be created.").arg(name));
            Database::Transaction tx(db);
            for (const auto& [name, table] : tables) {
                CopyRows(db, table, name);
                tick();
            }
            tx.commit();
            db.close();
        } catch (const Failure& f) {
            throw Failure(f.number(), QStringLiteral("'%1' cannot be converted: %2")
                                          .arg(Native(jetPath), f.description()));
        }
    } catch (...) {
        RemoveDatabaseFiles(part);
        throw;
    }
    QFile::remove(DbLock::lockPathFor(part)); // the converted file's lock is not needed
}

namespace {

// How long the reader may go without a sign of progress, and how much it may
// write about a file, before the file is taken for damaged.
constexpr int kReaderIdleMs = 60000;
constexpr qint64 kReaderOutputLimit = 1 << 20;

// Writes the file at part from the file of the older format at jetPath, in a
// reader program of its own: a damaged file can send the older format's library
// into an endless loop or a crash, which must stop neither this program nor the
// lock it holds. On failure nothing is left at part.
void ConvertInto(const QString& jetPath, const QString& part) {
    // Beside the program in its build folder; in the installed program's own folder
    // of helper programs once installed.
    const QDir bin(QCoreApplication::applicationDirPath());
    QString reader = bin.filePath(QStringLiteral("kr-jet-convert"));
    if (!QFileInfo(reader).isExecutable())
        reader =
            QDir::cleanPath(bin.filePath(QStringLiteral("../libexec/korimbo-ruva/kr-jet-convert")));
    if (!QFileInfo(reader).isExecutable())
        throw Failure(FailureNo::FileNotFound,
                      QStringLiteral("The program's reader of older files, '%1', is missing; "
                                     "reinstall the program.")
                          .arg(Native(reader)));
    const auto damaged = [&](const QString& why) {
        return Failure(FailureNo::NotADatabase,
                       QStringLiteral("'%1' cannot be converted: %2 The file may be damaged or "
                                      "incomplete.")
                           .arg(Native(jetPath), why));
    };
    QProcess child;
    child.start(reader, {jetPath, part});
    if (!child.waitForStarted())
        throw Failure(
            FailureNo::FileNotFound,
            QStringLiteral("'%1' cannot be started: %2").arg(Native(reader), child.errorString()));
    QByteArray said;
    qint64 chatter = 0;
    QElapsedTimer idle, total;
    idle.start();
    total.start();
    QString stopped;
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(200);
        const QByteArray out = child.readAllStandardOutput();
        chatter += child.readAllStandardError().size();
        if (!out.isEmpty()) {
            said += out;
            idle.restart();
        }
        if (chatter > kReaderOutputLimit || said.size() > kReaderOutputLimit)
            stopped = QStringLiteral("reading it produced a flood of warnings.");
        else if (idle.elapsed() > kReaderIdleMs)
            stopped = QStringLiteral("reading it stopped making progress.");
        if (!stopped.isEmpty()) {
            child.kill();
            child.waitForFinished();
            RemoveDatabaseFiles(part);
            throw damaged(stopped);
        }
    }
    said += child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit) {
        RemoveDatabaseFiles(part);
        throw damaged(QStringLiteral("the reader stopped on it."));
    }
    if (child.exitCode() != 0) {
        RemoveDatabaseFiles(part);
        // The reader's last line: "error <number> <description>".
        const QByteArray line = said.trimmed().split('\n').last();
        if (line.startsWith("error ")) {
            const QByteArray rest = line.mid(6);
            const int space = rest.indexOf(' ');
            throw Failure(rest.left(space).toInt(), QString::fromUtf8(rest.mid(space + 1)));
        }
        throw damaged(QStringLiteral("the reader could not read it."));
    }
}

} // namespace

void ConvertJetDatabase(const QString& jetPath, const QString& newPath) {
    if (QFileInfo::exists(newPath))
        throw Failure(3204, QStringLiteral("Database '%1' already exists.").arg(Native(newPath)));
    const QString part = PartPath(newPath);
    ConvertInto(jetPath, part);
    PutInPlace(part, newPath);
}

void CopyDatabaseFile(const QString& source, const QString& dest) {
    const QString part = PartPath(dest);
    switch (Database::Detect(source)) {
    case DbFileKind::Missing:
        throw Failure(3024, QStringLiteral("Could not find file '%1'.").arg(Native(source)));
    case DbFileKind::NotADatabase:
        throw Database::UnrecognizedFile(source);
    case DbFileKind::Ours:
        CopyFileWhole(source, part);
        // A copy from read-only media keeps its permissions; the copy must be written.
        QFile::setPermissions(part, QFile::permissions(part) | QFileDevice::WriteOwner);
        break;
    case DbFileKind::Jet3:
    case DbFileKind::Jet4:
        ConvertInto(source, part);
        break;
    }
    PutInPlace(part, dest);
}

QString ReplaceJetDatabase(const QString& path) {
    // Two programs starting at once must not both convert the file.
    DbLock lock(path);
    if (!lock.lockExclusiveWaiting(120000))
        throw Failure(FailureNo::OpenedExclusively,
                      QStringLiteral("Could not use '%1'; file already in use.").arg(Native(path)));
    const DbFileKind kind = Database::Detect(path);
    if (kind != DbFileKind::Jet3 && kind != DbFileKind::Jet4) return {}; // converted meanwhile
    const QString part = PartPath(path);
    ConvertInto(path, part);
    const QString backup = FreeSiblingPath(path, QStringLiteral("-jet-backup"));
    // The original is copied aside and then replaced in one step, so the file's
    // name always holds either the original or the converted file.
    try {
        CopyFileWhole(path, backup);
    } catch (const Failure& f) {
        RemoveDatabaseFiles(part);
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("'%1' cannot be kept as '%2'. %3")
                          .arg(Native(path), Native(backup), f.description()));
    }
    try {
        PutInPlace(part, path);
    } catch (...) {
        QFile::remove(backup);
        throw;
    }
    return backup;
}
