/*
 * Manages the files written beside a database: work files with random names that no existing file
 * or companion already uses, removal of a database together with its journal, write-ahead log,
 * shared-memory file and lock file, and copies that are written to a work file, flushed and then
 * renamed into place. CopyFileWhole is built on FreshWorkPath and MoveIntoPlace, so a copy appears
 * under its final name only once it is complete and on disk. Every failure is thrown as a Failure
 * with PathAccess and a message that names the native path and, where a system call failed, its
 * errno text.
 */
#include "work_files.h"

#include "db_lock.h"
#include "failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// AnyExists, RemoveDatabaseFiles and DropCompanions all walk this list; the pattern in
// RemoveStaleWorkFiles spells out the same three suffixes.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A name counts as taken when the file, its lock file or any companion exists, so a fresh work
// file never meets a leftover journal or lock under its name.
bool AnyExists(const QString& path) {
    if (QFileInfo::exists(path) || QFileInfo::exists(DbLock::lockPathFor(path))) return true;
    for (const char* companion : kCompanions)
        if (QFileInfo::exists(path + QLatin1String(companion))) return true;
    return false;
}

// Open errors are ignored and fsync's result is not checked, so the flush never throws. Passing
// O_DIRECTORY flushes a folder's entries instead of a file.
void SyncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Loops until a free name turns up. Example: target "co.db" with tag "copy" gives something like
// "co.db.copy-k3x9a0q2mz".
QString FreshWorkPath(const QString& target, const QString& tag) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString token;
        for (int i = 0; i < 10; ++i)
            token += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
        const QString path = target + QLatin1Char('.') + tag + QLatin1Char('-') + token;
        if (!AnyExists(path)) return path;
    }
}

void RemoveDatabaseFiles(const QString& path) {
    QFile::remove(path);
    for (const char* companion : kCompanions)
        QFile::remove(path + QLatin1String(companion));
    QFile::remove(DbLock::lockPathFor(path));
}

// Each companion is copied before it is removed, so the kept copy gets its journal as well. A copy
// failure throws before the removal, and a removal failure throws and leaves the remaining
// companions in place.
void DropCompanions(const QString& path, const QString& keptAs) {
    for (const char* companion : kCompanions) {
        const QString file = path + QLatin1String(companion);
        if (!QFileInfo::exists(file)) continue;
        if (!keptAs.isEmpty()) CopyFileWhole(file, keptAs + QLatin1String(companion));
        if (!QFile::remove(file))
            throw Failure(FailureNo::PathAccess,
                          QStringLiteral("The file '%1' cannot be removed.").arg(Native(file)));
    }
}

// Example: for "co.db" this matches "co.db.copy-k3x9a0q2mz",
// "co.db.copy-k3x9a0q2mz.tmp-0123456789-wal" and names ending in ".lock", but not "co.db-wal" of
// the live file. Removal errors are ignored.
void RemoveStaleWorkFiles(const QString& target) {
    const QFileInfo info(target);
    // The work files of FreshWorkPath (a work file of a work file too), and their
    // companions.
    const QRegularExpression work(
        QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
        QStringLiteral("(\\.[a-z]+-[a-z0-9]{10})+(-journal|-wal|-shm|\\.lock)?$"));
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (work.match(name).hasMatch()) QFile::remove(folder.filePath(name));
}

// Example: "/d/co.db" with label " kept" gives "/d/co kept.db", or "/d/co kept-2.db" when that
// file or any of its companions exists. completeBaseName keeps everything before the last dot, so
// "a.b.db" has the stem "a.b".
QString FreeSiblingPath(const QString& target, const QString& label) {
    const QFileInfo info(target);
    const QString stem = info.completeBaseName() + label;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString path = info.dir().filePath(stem + suffix);
    for (int n = 2; AnyExists(path); ++n)
        path = info.dir().filePath(stem + QStringLiteral("-%1").arg(n) + suffix);
    return path;
}

// O_EXCL makes the work file's creation fail rather than open an existing file. Reads are retried
// on EINTR, and each chunk is written until it is complete. The failure text is captured before
// any close can change errno, and the work file is removed on every failure path.
void CopyFileWhole(const QString& from, const QString& to) {
    const QString work = FreshWorkPath(to, QStringLiteral("copy"));
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw Failure(
            FailureNo::PathAccess,
            QStringLiteral("The file '%1' cannot be read (%2).").arg(Native(from), ErrnoText()));
    const int out =
        ::open(QFile::encodeName(work).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        // errno is read before close, which could overwrite it.
        const QString why = ErrnoText();
        ::close(in);
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("The file '%1' cannot be written (%2).").arg(Native(to), why));
    }
    QString failure;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failure =
                QStringLiteral("The file '%1' cannot be read (%2).").arg(Native(from), ErrnoText());
            break;
        }
        // A short write advances done and the rest is written again. A write of zero bytes counts
        // as a failure, because retrying it could loop forever.
        for (ssize_t done = 0; done < n && failure.isEmpty();) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                failure =
                    QStringLiteral("The file '%1' cannot be written (%2).")
                        .arg(Native(to), w < 0 ? ErrnoText() : QStringLiteral("nothing written"));
            else
                done += w;
        }
        if (!failure.isEmpty()) break;
    }
    // The data is flushed before the rename, so the final name never points at contents that are
    // not yet on disk.
    if (failure.isEmpty() && ::fsync(out) != 0)
        failure =
            QStringLiteral("The file '%1' cannot be written (%2).").arg(Native(to), ErrnoText());
    ::close(in);
    if (::close(out) != 0 && failure.isEmpty())
        failure =
            QStringLiteral("The file '%1' cannot be written (%2).").arg(Native(to), ErrnoText());
    // rename would silently replace an existing file, so to is checked only now, just before the
    // move.
    if (failure.isEmpty() && QFileInfo::exists(to))
        failure = QStringLiteral("The file '%1' already exists.").arg(Native(to));
    if (!failure.isEmpty()) {
        QFile::remove(work);
        throw Failure(FailureNo::PathAccess, failure);
    }
    try {
        MoveIntoPlace(work, to);
    } catch (...) {
        QFile::remove(work);
        throw;
    }
}

// On POSIX, std::rename replaces to in one step. The folder is flushed afterwards so that the new
// entry survives a crash; a failure of that flush is ignored.
void MoveIntoPlace(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Failure(
            FailureNo::PathAccess,
            QStringLiteral("The file '%1' cannot be written (%2).").arg(Native(to), ErrnoText()));
    SyncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void SyncFile(const QString& path) {
    SyncPath(path, O_RDONLY);
}
