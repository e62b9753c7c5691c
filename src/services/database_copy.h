#pragma once

#include <QString>
#include <QVector>

// One year's data copied between a shared folder's file and a PostgreSQL server,
// either way (or file to file, server to server): every table of the program,
// record numbers kept, in one transaction on the target. A target that holds
// records is refused unless replace is set; a file target takes its name only
// once complete (an existing one is kept beside it as "-backup-..."). The copy ends
// by comparing each table's record count and a checksum of its values on both sides.
struct CopyTableCheck {
    QString table;
    qint64 records = 0;
    QString checksum; // SHA-256 of the table's values in record order, hex
};

struct CopyOutcome {
    bool done = false;
    QString message; // what went wrong, when not done
    QString backup;  // the file target's earlier contents, when replaced
    QVector<CopyTableCheck> tables;
};

// from / to: a file path, or a server address (postgresql://..., service=...,
// host=... dbname=...). year: the year's schema on a server.
CopyOutcome CopyDatabase(const QString& from, const QString& to, int year, bool replace);

// Whether a text names a server rather than a file.
bool IsServerAddress(const QString& text);

// Replaces every record of the program's tables in to by those of from (tables
// made in to when missing; the fields both have; record numbers kept), in the
// caller's transaction, with the progress window; throws OperationCancelled when
// the user pressed Cancel.
class Database;
void ReplaceRecords(Database& from, Database& to);
