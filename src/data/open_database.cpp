#include "open_database.h"

#include "error_reporter.h"
#include "failure.h"
#include "legacy_convert.h"
#include "program_state.h"
#include "prompts.h"
#include "settings_store.h"
#include "table_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString DatabaseFileName() {
    return QStringLiteral("Krb") + QLatin1String(CoreState::CurrentYear) + QStringLiteral(".mdb");
}

QString PreviousYearFileName() {
    return QStringLiteral("Krb") + QLatin1String(CoreState::PreviousYear) + QStringLiteral(".mdb");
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
    if (s.hooks.employeesOpened) s.hooks.employeesOpened();
    OpenVehicleRecordset();
}

void OpenVehicleRecordset(const QString& order) {
    ProgramState& s = State();
    const int company = s.currentCompanyNumber();
    const int employee = company == -9999 ? -9999 : s.currentEmployeeNumber();
    s.rsVehicle.reset();
    s.rsVehicle = std::make_unique<RecordSet>(
        s.Db, QStringLiteral("Vehicle"), QStringLiteral("CompanyNumber = ? AND EmployeeNumber = ?"),
        QVariantList{company, employee}, NameOrder(order));
    if (s.hooks.vehiclesOpened) s.hooks.vehiclesOpened();
}

namespace {

struct Abandon {};

// Last year's file copied to a temporary name beside the new one and converted
// there; only a converted copy takes the new file's name. A file of the earlier
// Windows editions is read into a file of ours on the way.
bool BringForwardPreviousYear(ProgramState& s, const QString& previous) {
    const QString work = s.DbPath + QStringLiteral(".new");
    QFile::remove(work);
    CopyDatabaseFile(previous, work);
    bool ok = true;
    if (s.hooks.rollForward) ok = s.hooks.rollForward(work);
    if (!ok) {
        QFile::remove(work);
        return false;
    }
    // The converted copy's lock file is not needed once it takes the file's place.
    QFile::remove(DbLock::lockPathFor(work));
    if (!QFile::rename(work, s.DbPath)) {
        QFile::remove(work);
        throw Failure(FailureNo::PathAccess, QStringLiteral("The file '%1' cannot be written.")
                                                 .arg(QDir::toNativeSeparators(s.DbPath)));
    }
    return true;
}

void OpenedExclusivelyElsewhere(const Failure& f) {
    MsgBox(f.description() + QStringLiteral(" (") + QString::number(f.number()) +
               QStringLiteral(")\n\nThe Korimbo Ruva database file may be opened exclusively by "
                              "another user.  Correct the problem and start the program again.  "
                              "OK to exit."),
           Buttons::Ok, Icon::Warning);
    Core().prompts().endProgram(1);
}

} // namespace

void OpenDatabase() {
    ProgramState& s = State();
    try {
        s.closeDatabase();
        s.DbPath = s.programFile(DatabaseFileName());
        const QString previous = s.programFile(PreviousYearFileName());

        if (!QFileInfo::exists(s.DbPath)) {
            if (!QFileInfo::exists(previous))
                Database::Create(s.DbPath);
            else if (!BringForwardPreviousYear(s, previous))
                return;
        } else if (const DbFileKind kind = Database::Detect(s.DbPath);
                   kind == DbFileKind::Jet3 || kind == DbFileKind::Jet4) {
            // This year's file as an earlier Windows edition left it: converted in
            // place, the original kept beside it.
            ReplaceJetDatabase(s.DbPath);
        }

        s.Db.open(s.DbPath, Database::Mode::Shared);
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

        if (s.hooks.showCurrentCompanyName) s.hooks.showCurrentCompanyName();
        OpenEmployeeRecordset();
        OpenVehicleRecordset();
        if (s.hooks.loadTree) s.hooks.loadTree();
    } catch (const Failure& f) {
        if (f.number() == FailureNo::OpenedExclusively) OpenedExclusivelyElsewhere(f);
        QString extra;
        if (f.number() == FailureNo::NotADatabase)
            extra = Tr(QStringLiteral("The file has been left as it is. Move it to another folder "
                                      "or restore it from a backup, then start the program again."),
                       QStringLiteral("Le fichier n'a pas été modifié. Déplacez-le dans un autre "
                                      "dossier ou restaurez une copie de sauvegarde, puis "
                                      "redémarrez le programme."));
        HandleError(f, QStringLiteral("KrbW.OpenDatabase"), extra);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.OpenDatabase"));
    }
}
