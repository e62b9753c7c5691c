#include "open_database.h"

#include "core_state.h"
#include "error_reporter.h"
#include "failure.h"
#include "legacy_convert.h"
#include "program_state.h"
#include "program_year.h"
#include "prompts.h"
#include "settings_store.h"
#include "table_setup.h"
#include "work_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

QString DatabaseFileName() {
    return QStringLiteral("Krb") + CurrentYearText() + QStringLiteral(".mdb");
}

int NewestDatabaseYear(const QString& folder) {
    int newest = kFirstYear;
    static const QRegularExpression name(QStringLiteral(R"(^Krb(\d{4})\.mdb$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& file : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch()) continue;
        const int year = m.captured(1).toInt();
        if (year >= kFirstYear && year <= kLastYear && year > newest) newest = year;
    }
    return newest;
}

QString PreviousYearFileName() {
    return QStringLiteral("Krb") + PreviousYearText() + QStringLiteral(".mdb");
}

QString NameOrder(const QString& order) {
    QStringList parts;
    for (QString part : order.split(QLatin1Char(','))) {
        part = part.trimmed();
        QString name = part.section(QLatin1Char(' '), 0, 0);
        const QString rest = part.section(QLatin1Char(' '), 1);
        FieldType type;
        if (FieldTypeByName(name, &type) && type == FieldType::Text &&
            !part.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive))
            part = name + QStringLiteral(" COLLATE ") + QLatin1String(Database::NameCollation) +
                   (rest.isEmpty() ? QString() : QLatin1Char(' ') + rest);
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

void OpenCompanyRecordset() {
    ProgramState& s = State();
    s.rsCompany = std::make_unique<RecordSet>(s.Db, QStringLiteral("Company"), QString(),
                                              QVariantList(), NameOrder(QStringLiteral("Name1")));
}

void OpenEmployeeRecordset(const QString& order) {
    ProgramState& s = State();
    const int company = s.currentCompanyNumber();
    s.rsEmployee.reset();
    s.rsEmployee = std::make_unique<RecordSet>(s.Db, QStringLiteral("Employee"),
                                               QStringLiteral("CompanyNumber = ?"),
                                               QVariantList{company}, NameOrder(order));
    emit s.employeesReopened();
    OpenVehicleRecordset();
}

void OpenVehicleRecordset(const QString& order) {
    ProgramState& s = State();
    const int company = s.currentCompanyNumber();
    const int employee = company == -9999 ? -9999 : s.currentEmployeeNumber();
    s.rsVehicle.reset();
    // The vehicles are found through the index on their employee: "+" keeps the
    // engine from taking the one on their company, which would read every vehicle
    // of the company.
    s.rsVehicle =
        std::make_unique<RecordSet>(s.Db, QStringLiteral("Vehicle"),
                                    QStringLiteral("EmployeeNumber = ? AND +CompanyNumber = ?"),
                                    QVariantList{employee, company}, NameOrder(order));
    emit s.vehiclesReopened();
}

namespace {

// How long a starting program waits for another that is making the file.
constexpr int kMakingWaitMs = 120000;

// Makes this year's file when it does not exist yet: last year's brought forward,
// else a new one. It is made under a fresh work name and takes its place only
// when complete. One program at a time: another starting meanwhile waits, then
// opens what this one made. False when bringing forward was declined or failed
// (already reported).
bool MakeDatabaseFile(ProgramState& s, const QString& previous) {
    DbLock lock(s.DbPath);
    if (!lock.lockExclusiveWaiting(kMakingWaitMs))
        throw Failure(FailureNo::OpenedExclusively,
                      QStringLiteral("Could not use '%1'; file already in use.")
                          .arg(QDir::toNativeSeparators(s.DbPath)));
    if (QFileInfo::exists(s.DbPath)) return true; // made by another program meanwhile
    RemoveStaleWorkFiles(s.DbPath);
    const QString work = FreshWorkPath(s.DbPath, QStringLiteral("new"));
    try {
        if (QFileInfo::exists(previous)) {
            // Never a plain copy: last year's figures must be converted to this year's.
            if (!s.rollForward)
                throw Failure(FailureNo::PathAccess,
                              QStringLiteral("Last year's file '%1' must be brought forward "
                                             "before this year's can be used.")
                                  .arg(QDir::toNativeSeparators(previous)));
            CopyDatabaseFile(previous, work);
            if (!s.rollForward(work)) {
                RemoveDatabaseFiles(work);
                return false;
            }
        } else {
            // Made with its tables, so that no program opening it has to change
            // its structure while others have it open.
            Database::Create(work);
            Database db;
            db.open(work, Database::Mode::Exclusive);
            TblSetupAll(db);
        }
        SyncFile(work);
        DropCompanions(s.DbPath); // a journal without its file belongs to no file of ours
        MoveIntoPlace(work, s.DbPath);
        RemoveDatabaseFiles(work); // its companions; the file itself has moved
    } catch (...) {
        RemoveDatabaseFiles(work);
        throw;
    }
    return true;
}

// Makes this year's tables on the server when it has none: last year's brought
// forward, else new ones, in one transaction while the year is held alone. False
// when bringing forward was declined or failed (already reported).
bool MakeServerYear(ProgramState& s, const ServerTarget& target) {
    const QVector<int> years = Database::ServerYears(target);
    if (years.contains(CurrentYear())) return true;
    Database db;
    try {
        db.openServer(target, CurrentYear(), Database::Mode::Exclusive);
    } catch (const Failure& f) {
        // Another program is making the year (programs started together): it is
        // used once made.
        if (f.number() != FailureNo::InUse) throw;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kMakingWaitMs) {
            QThread::msleep(200);
            if (Database::ServerYears(target).contains(CurrentYear())) return true;
        }
        throw;
    }
    if (db.hasTable(QStringLiteral("Company"))) return true; // made meanwhile
    Database::Transaction tx(db);
    TblSetupAll(db);
    if (years.contains(PreviousYear())) {
        if (!s.rollForwardServer)
            throw Failure(FailureNo::PathAccess,
                          QStringLiteral("Last year's tables on the server must be brought "
                                         "forward before this year's can be used."));
        db.copyServerYear(PreviousYear());
        if (!s.rollForwardServer(db)) return false;
    }
    tx.commit();
    return true;
}

OpenResult OpenedExclusivelyElsewhere(const Failure& f) {
    OpenResult r;
    r.stop = OpenStop::OpenedElsewhere;
    r.message = f.description() + QStringLiteral(" (") + QString::number(f.number()) +
                QStringLiteral(")\n\nThe Korimbo Ruva database file may be opened exclusively by "
                               "another user.  Correct the problem and start the program again.  "
                               "OK to exit.");
    r.icon = Icon::Warning;
    return r;
}

OpenResult StructureInUseElsewhere(const StructureInUse& f) {
    OpenResult r;
    r.stop = OpenStop::StructureInUse;
    r.message = f.description();
    r.icon = Icon::Critical;
    r.title = QStringLiteral("Database: ") + f.fileName();
    return r;
}

} // namespace

QString DamagedFileAdvice() {
    return Tr(QStringLiteral("The database file is damaged. Run Database Repair (File menu, or "
                             "the command korimbo-ruva repair): it rebuilds the file from "
                             "every record that can still be read and keeps the damaged file "
                             "beside it."),
              QStringLiteral("Le fichier de la base de données est endommagé. Lancez la "
                             "réparation de la base de données (menu Fichier, ou la commande "
                             "korimbo-ruva repair) : elle reconstruit le fichier à partir de "
                             "chaque enregistrement encore lisible et garde le fichier "
                             "endommagé à côté."));
}

QString ForeignObjectsAdvice() {
    return Tr(QStringLiteral("Run Database Repair (File menu, or the command korimbo-ruva "
                             "repair): it rebuilds the file from the program's own tables and "
                             "keeps the original beside it."),
              QStringLiteral("Lancez la réparation de la base de données (menu Fichier, ou la "
                             "commande korimbo-ruva repair) : elle reconstruit le fichier à "
                             "partir des tables du programme et garde l'original à côté."));
}

OpenResult OpenDatabase(Database::PageCheck check) {
    ProgramState& s = State();
    try {
        s.closeDatabase();
        if (!Core().ServerAddress.isEmpty()) {
            QString error;
            const ServerTarget target = ServerTarget::Parse(Core().ServerAddress, &error);
            if (!target.valid) throw Failure(3051, error);
            s.DbPath.clear();
            if (!MakeServerYear(s, target)) return {};
            s.Db.openServer(target, CurrentYear(), Database::Mode::Shared);
            s.DbPath = s.Db.path();
        } else {
            s.DbPath = Core().programFile(DatabaseFileName());
            const QString previous = Core().programFile(PreviousYearFileName());

            if (!QFileInfo::exists(s.DbPath)) {
                if (!MakeDatabaseFile(s, previous)) return {};
            }
            if (const DbFileKind kind = Database::Detect(s.DbPath);
                kind == DbFileKind::Jet3 || kind == DbFileKind::Jet4) {
                // This year's file as an earlier Windows edition left it: converted in
                // place, the original kept beside it.
                ReplaceJetDatabase(s.DbPath);
            }

            s.Db.open(s.DbPath, Database::Mode::Shared, false, check);
        }
        TblSetupAll(s.Db);
        OpenCompanyRecordset();

        long long number = 0;
        try {
            number =
                GetSettingNumber(QStringLiteral("CurrentCompany"), QStringLiteral("Number"), 0);
        } catch (const std::exception& e) {
            // A remembered company that cannot be read is reported; the first
            // company is used instead.
            HandleError(e, QStringLiteral("KrbW.OpenDatabase"));
        }
        if (!s.rsCompany->isEmpty()) {
            if (number <= 0) {
                s.rsCompany->MoveFirst();
            } else {
                s.rsCompany->FindFirst(QStringLiteral("CompanyNumber = ?"), {number});
                if (s.rsCompany->NoMatch()) s.rsCompany->MoveFirst();
            }
        }

        emit s.companyChanged();
        OpenEmployeeRecordset();
        OpenVehicleRecordset();
        emit s.recordsChanged();
    } catch (const StructureInUse& f) {
        s.closeDatabase();
        return StructureInUseElsewhere(f);
    } catch (const Failure& f) {
        // Nothing goes on with a file that could not be opened whole.
        s.closeDatabase();
        if (f.number() == FailureNo::OpenedExclusively) return OpenedExclusivelyElsewhere(f);
        QString extra;
        if (f.number() == FailureNo::ForeignObjects)
            extra = ForeignObjectsAdvice();
        else if (f.number() == FailureNo::NotADatabase)
            extra =
                Database::Detect(s.DbPath) == DbFileKind::Ours
                    ? DamagedFileAdvice()
                    : Tr(QStringLiteral("The file has been left as it is. Move it to another "
                                        "folder or restore it from a backup, then start the "
                                        "program again."),
                         QStringLiteral("Le fichier n'a pas été modifié. Déplacez-le dans un "
                                        "autre dossier ou restaurez une copie de sauvegarde, puis "
                                        "redémarrez le programme."));
        HandleError(f, QStringLiteral("KrbW.OpenDatabase"), extra);
    } catch (const std::exception& e) {
        s.closeDatabase();
        HandleError(e, QStringLiteral("KrbW.OpenDatabase"));
    }
    return {};
}

bool LetGoIfDamaged() {
    ProgramState& s = State();
    if (!s.Db.isOpen() || s.Db.isServer() || !s.Db.foundDamaged()) return false;
    const Failure f = Database::UnrecognizedFile(s.DbPath);
    s.closeDatabase();
    emit s.recordsChanged();
    HandleError(f, QStringLiteral("KrbW.OpenDatabase"), DamagedFileAdvice());
    return true;
}
