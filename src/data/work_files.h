#pragma once

#include <QString>

// The files the program writes beside a database before they take its place (a
// copy being converted, a compaction, a rebuilt file) and the copies it keeps. A
// work file gets a name no earlier run used, so what a killed run left behind
// (a half-written copy, a journal) is never taken up again; the companions of a
// database file (journal, write-ahead log, lock file) go with it.

// "<target>.<tag>-<random letters>" beside target; neither that file nor any of
// its companions exists.
QString FreshWorkPath(const QString& target, const QString& tag);

// Removes a database file and its companions; absent ones are no matter.
void RemoveDatabaseFiles(const QString& path);

// Removes a database file's journal and logs (not its lock file): before another
// file takes its name, or a new one is made there, so that no journal of the old
// file is ever played back into the new one. With keptAs (a copy of the file),
// they are first copied beside that copy under its name.
void DropCompanions(const QString& path, const QString& keptAs = {});

// Removes the work files that runs killed part-way left beside target. Only call
// with target's lock held exclusively: nobody else is then working on one.
void RemoveStaleWorkFiles(const QString& target);

// "<folder>/<base><label>.<suffix>" beside target, with "-2", "-3", ... added
// to the label until no file of that name exists.
QString FreeSiblingPath(const QString& target, const QString& label);

// Copies from into to, a file that must not exist yet, through a work file that
// is flushed to disk and then renamed: to is either absent or complete. Throws
// Failure when the copy cannot be made (nothing is left behind).
void CopyFileWhole(const QString& from, const QString& to);

// Puts from in to's place in one step (replacing to) and flushes the folder.
// Throws Failure when the rename fails; from is then left as it was.
void MoveIntoPlace(const QString& from, const QString& to);

// Flushes a file's contents to disk.
void SyncFile(const QString& path);
