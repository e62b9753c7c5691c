#pragma once

#include "database.h"

#include <QString>

// Faults a test injects: the database refuses a change to a table (before it is
// made, for the rows the condition picks), on either engine. On the file it is a
// temporary trigger; on the server a trigger whose function lives in the
// connection's temporary schema, so both end with the connection.
//   event: INSERT, UPDATE or DELETE; when: a condition on NEW (or OLD), or empty.
inline void RefuseChanges(Database& db, const QString& name, const QString& event,
                          const QString& table, const QString& when = {}) {
    if (!db.isServer()) {
        db.execute(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT "
                                  "RAISE(ABORT, 'refused'); END")
                       .arg(name, event, table,
                            when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
        return;
    }
    db.execute(QStringLiteral("CREATE FUNCTION pg_temp.%1_refuses() RETURNS trigger LANGUAGE "
                              "plpgsql AS $$ BEGIN IF %2 THEN RAISE EXCEPTION 'refused'; END IF; "
                              "RETURN COALESCE(NEW, OLD); END $$")
                   .arg(name, when.isEmpty() ? QStringLiteral("true") : when));
    db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION "
                              "pg_temp.%1_refuses()")
                   .arg(name, event, table));
}

inline void StopRefusing(Database& db, const QString& name, const QString& table) {
    if (!db.isServer()) {
        db.execute(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    db.execute(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    db.execute(QStringLiteral("DROP FUNCTION pg_temp.%1_refuses()").arg(name));
}
