#pragma once

#include "database.h"
#include "prompts.h"

#include <QString>

// Why the program cannot go on with its database file.
enum class OpenStop {
    None,            // opened, or a failure that was reported and leaves the file closed
    OpenedElsewhere, // another program has the file open exclusively
    StructureInUse,  // its structure must change while other programs have it open
};

// What opening the database came to. When stop is not None nothing was shown:
// the caller tells the user `message` (with `icon` and `title`, the program's
// title when empty) and ends the program.
struct OpenResult {
    OpenStop stop = OpenStop::None;
    QString message;
    Icon icon = Icon::None;
    QString title;
};

// Opens Krb2015.mdb in the program folder (creating it, or bringing it forward
// from last year's file, when it does not exist), brings its tables to their
// structure, opens rsCompany on the remembered company and the employee and
// vehicle record sets, and announces them to the windows. Other failures are
// reported as they happen and leave the database closed. With
// PageCheck::Alongside the file's pages are read as it is used: LetGoIfDamaged()
// once that reading has ended.
OpenResult OpenDatabase(Database::PageCheck check = Database::PageCheck::AtOpen);

// A file whose pages, read alongside its first use, were found damaged is let go as
// one found so at open: closed, the user told, the windows told. Waits for the
// reading to end; false when the file is sound (or none is open).
bool LetGoIfDamaged();

// The year of the newest Krb<year>.mdb in the folder among the years the program
// serves; the first of them when there is none.
int NewestDatabaseYear(const QString& folder);

// The database file names in the program folder.
QString DatabaseFileName();     // Krb2015.mdb
QString PreviousYearFileName(); // Krb2014.mdb

// rsEmployee over the current company's employees (order "Name" by default),
// positioned on the first, then rsVehicle.
void OpenEmployeeRecordset(const QString& order = QStringLiteral("Name"));
// rsVehicle over the current employee's vehicles, newest first.
void OpenVehicleRecordset(const QString& order = QStringLiteral("DateAvailable DESC, Description"));
// rsCompany over all companies by name.
void OpenCompanyRecordset();

// Adds the name collation to the text fields of an ORDER BY list
// ("Name" -> "Name COLLATE KRNAME"), so names sort without regard to case.
QString NameOrder(const QString& order);

// What the user is told to do about a damaged database file: run the repair.
QString DamagedFileAdvice();
// What the user is told to do about a file holding objects that are not the
// program's: run the repair, which leaves them out.
QString ForeignObjectsAdvice();
