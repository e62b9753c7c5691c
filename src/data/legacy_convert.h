#pragma once

#include <QString>

#include <functional>

// Files written by the earlier Windows editions are of the older engine's format
// (versions 3 and 4). They are never opened as they are: their tables Company,
// Employee and Vehicle are read into a new file of this program's format with
// the current structure. Fields are matched by name without regard to case;
// fields the old table lacks take their column defaults, fields it has beyond
// the structure are dropped, a value a field cannot hold keeps the field's
// default (as when the structure of one of our own files is brought up to
// date), and the record numbers are kept so children still point at their
// parents. Every function here leaves its destination untouched on failure and
// throws Failure saying what failed.

// Creates newPath, which must not exist, from the file of the older format at
// jetPath. A file that is damaged, incomplete or has no Company table is refused
// (Failure 3049) and nothing is left at newPath.
void ConvertJetDatabase(const QString& jetPath, const QString& newPath);

// Puts a copy of the database at source in dest's place, whole or not at all:
// a file of ours is copied (and made writable), a file of the older format is
// converted; anything else is refused with Failure 3049, as opening it would be.
void CopyDatabaseFile(const QString& source, const QString& dest);

// Converts the file of the older format at path in its place; the original is
// kept beside it as "<name>-jet-backup.mdb" ("-2", "-3", ... when that name is
// taken). Returns the backup's path. Fails with 3045 while another program holds
// the file's lock.
QString ReplaceJetDatabase(const QString& path);

// The conversion itself, in this process: what the reader program kr-jet-convert
// runs. The functions above run it in that program, so that a damaged file that
// hangs or crashes the older format's library stops only the reader. progress is
// called as tables are read and written.
void ConvertJetHere(const QString& jetPath, const QString& part,
                    const std::function<void()>& progress = {});
