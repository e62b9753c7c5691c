#pragma once

#include <QString>

// The advisory lock that tells running programs about each other. Every program
// that has the database open holds a shared lock on a companion file beside it;
// an operation that needs the file for itself (structure change, repair,
// compaction, roll-forward) takes the lock exclusively without waiting, and fails
// when anyone else holds it. Locks belong to this object (open file description),
// so two objects in one process exclude each other as two processes do.
class DbLock {
public:
    enum class Mode { None, Shared, Exclusive };

    explicit DbLock(QString databasePath);
    ~DbLock();
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;

    static QString lockPathFor(const QString& databasePath);

    // Each returns false when another holder prevents it; the lock held before a
    // failed change is kept. Throws Failure when the lock file cannot be made.
    bool lockShared();
    bool lockExclusive();
    // Takes the lock shared, waiting up to timeoutMs for an exclusive holder to let
    // go; false when it did not.
    bool lockSharedWaiting(int timeoutMs);
    // Takes the lock exclusively, waiting up to timeoutMs for other holders to let
    // go; false when they did not.
    bool lockExclusiveWaiting(int timeoutMs);
    void unlock();
    Mode mode() const { return mode_; }

private:
    bool setLock(short type);
    bool waitFor(short type, Mode mode, int timeoutMs);
    void ensureOpen();

    QString path_;
    int fd_ = -1;
    Mode mode_ = Mode::None;
};
