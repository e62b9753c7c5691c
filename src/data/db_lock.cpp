/*
 * Takes and releases a lock on one byte of a companion ".lock" file, shared for ordinary use and
 * exclusive for whole-file work. The file is opened lazily on the first lock attempt and stays
 * open until unlock or destruction. mode_ records the last lock granted. The waiting variants
 * retry the non-blocking attempt every 50 ms until their timeout.
 */
#include "db_lock.h"

#include "failure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

DbLock::DbLock(QString databasePath) : path_(lockPathFor(databasePath)) {}

DbLock::~DbLock() {
    if (fd_ >= 0) ::close(fd_);
}

QString DbLock::lockPathFor(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

void DbLock::ensureOpen() {
    if (fd_ >= 0) return;
    const QByteArray p = QFile::encodeName(path_);
    // O_CLOEXEC stops started programs from inheriting the descriptor and, with it, the lock.
    fd_ = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("The lock file '%1' cannot be created (%2). Check that the "
                                     "folder exists and that you may write in it.")
                          .arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
}

bool DbLock::setLock(short type) {
    ensureOpen();
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    // Only byte 0 is locked; POSIX allows locking beyond the end of the file, so the lock file can
    // stay empty.
    fl.l_len = 1;
    // Open-file-description locks: a failed upgrade keeps the lock already held.
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    // These two errors mean another holder conflicts; any other error throws.
    if (errno == EAGAIN || errno == EACCES) return false;
    throw Failure(FailureNo::PathAccess,
                  QStringLiteral("The lock file '%1' cannot be locked (%2).")
                      .arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
}

bool DbLock::lockShared() {
    if (!setLock(F_RDLCK)) return false;
    mode_ = Mode::Shared;
    return true;
}

bool DbLock::lockExclusive() {
    if (!setLock(F_WRLCK)) return false;
    mode_ = Mode::Exclusive;
    return true;
}

bool DbLock::lockSharedWaiting(int timeoutMs) {
    return waitFor(F_RDLCK, Mode::Shared, timeoutMs);
}

bool DbLock::lockExclusiveWaiting(int timeoutMs) {
    return waitFor(F_WRLCK, Mode::Exclusive, timeoutMs);
}

bool DbLock::waitFor(short type, Mode mode, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!setLock(type)) {
        // The timeout is checked only after a failed try, so a timeout of 0 still makes one
        // attempt.
        if (waited.elapsed() >= timeoutMs) return false;
        QThread::msleep(50);
    }
    mode_ = mode;
    return true;
}

void DbLock::unlock() {
    if (fd_ >= 0) {
        setLock(F_UNLCK);
        ::close(fd_);
        fd_ = -1;
    }
    mode_ = Mode::None;
}
