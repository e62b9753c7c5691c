/*
 * Keeps the figures a year's data lacks in the UserFigure table and hands them to one piece of
 * work. UserFigures::find checks its own cache by year and upper-cased name, then the stored
 * table, then asks the user, and each answer is checked and stored by StoreUserFigure; the command
 * line stores through StoreGivenFigure instead. Each figure found lands once in entered_ or
 * missing_, which noteLines, refusal and declined turn into the report note, the command-line
 * refusal and the windows' warning.
 */
#include "user_figures.h"

#include "core_state.h"
#include "database.h"
#include "error_reporter.h"
#include "failure.h"
#include "prompts.h"
#include "table_defs.h"

namespace {

const QString kTable = QStringLiteral("UserFigure");

// The name is upper-cased, as the queries compare upper(FigureName), so year 2016 with "Abc" or
// "ABC" gives the one key "2016:ABC".
QString KeyOf(const FigureNeed& need) {
    return QString::number(need.year) + QLatin1Char(':') + need.name().toUpper();
}

// The table, made where the file lacks it (a year the file was not set up for).
void EnsureTable(Database& db) {
    if (!db.hasTable(kTable)) db.createTable(kTable, TblStruct(kTable), QString());
}

} // namespace

std::optional<QString> StoredUserFigure(Database& db, const FigureNeed& need) {
    // Reading never creates the table: a file without it simply has no stored figures.
    if (!db.hasTable(kTable)) return std::nullopt;
    const QVector<Row> rows =
        db.select(QStringLiteral("SELECT FigureValue FROM UserFigure WHERE FigureYear = ? AND "
                                 "upper(FigureName) = ?"),
                  {need.year, need.name().toUpper()}, false);
    if (rows.isEmpty()) return std::nullopt;
    const QString value = rows.first().at(0).toString();
    // A value that no longer reads as the figure counts as none given.
    if (!need.readable(value)) return std::nullopt;
    return value;
}

bool StoreUserFigure(Database& db, const FigureNeed& need, const QString& value, QString* error) {
    // The value is checked before any write, so a value that does not read leaves the stored
    // figure in place.
    if (!need.readable(value, error)) return false;
    try {
        // Delete and insert run in one transaction, keeping one row per year and name whatever the
        // name's case; commit is reached only when both succeed.
        Database::Transaction tx(db);
        EnsureTable(db);
        db.execute(
            QStringLiteral("DELETE FROM UserFigure WHERE FigureYear = ? AND upper(FigureName) = ?"),
            {need.year, need.name().toUpper()});
        db.execute(
            QStringLiteral(
                "INSERT INTO UserFigure (FigureYear, FigureName, FigureValue) VALUES (?, ?, ?)"),
            {need.year, need.name(), value.trimmed()});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool StoreGivenFigure(Database& db, const QString& given, QString* error) {
    const int colon = given.indexOf(QLatin1Char(':'));
    const int equals = given.indexOf(QLatin1Char('='));
    bool yearOk = false;
    // Trace "2016:A=1": colon is 4 and equals 6, so the year is 2016, the name is mid(5, 1) = "A"
    // and the value "1". A missing or leading colon leaves yearOk false; a missing '=' (-1) or one
    // before the colon fails equals < colon.
    const int year = colon > 0 ? given.left(colon).trimmed().toInt(&yearOk) : 0;
    if (!yearOk || equals < colon) {
        if (error)
            *error = QStringLiteral("--figure takes YEAR:NAME=VALUE, as 2016:StandbyNB=14/114; "
                                    "'%1' is not.")
                         .arg(given);
        return false;
    }
    const QString name = given.mid(colon + 1, equals - colon - 1).trimmed();
    const std::optional<FigureNeed> need = FigureNeed::Named(year, name);
    if (!need) {
        if (error)
            *error = QStringLiteral("'%1' is not a figure the program takes: StandbyXX, "
                                    "StandbyLargeXX, StandbyQST, OperatingXX, OperatingLargeXX, "
                                    "OperatingQST or PSTPassengerBandsXX.")
                         .arg(name);
        return false;
    }
    // The value goes on untrimmed; StoreUserFigure trims it when storing.
    return StoreUserFigure(db, *need, given.mid(equals + 1), error);
}

std::optional<QString> UserFigures::find(const FigureNeed& need) {
    const QString key = KeyOf(need);
    // Misses are cached too, so a declined figure is neither asked again nor added twice to
    // missing_ in this piece of work.
    if (const auto it = found_.constFind(key); it != found_.cend()) return *it;
    std::optional<QString> value;
    try {
        value = StoredUserFigure(db_, need);
    } catch (const std::exception& e) {
        // A database failure is reported and then treated as no stored figure, so the user is
        // still asked.
        HandleError(e, QStringLiteral("UserFigures.Find"));
    }
    if (!value) value = ask(need);
    found_.insert(key, value);
    // Figures read from the file count as entered too: each of them came from the user, now or
    // before.
    if (value)
        entered_.append({need, *value});
    else
        missing_.append(need);
    return value;
}

std::optional<QString> UserFigures::ask(const FigureNeed& need) {
    Prompts& prompts = Core().prompts();
    // Where prompts do not ask, the figure is simply missing.
    if (!prompts.asks()) return std::nullopt;
    const QString prompt =
        Tr(QStringLiteral("A figure of %1 was not published, so the program has none:\n\n"
                          "%2\nProvince: %3\n\n"
                          "Enter it as your office has it, written as %4.\n"
                          "It is kept in this year's file, used from now on,\n"
                          "and shown on reports as entered by the user.")
               .arg(need.year)
               .arg(need.what(false), need.province, need.example()),
           QStringLiteral("Un chiffre de %1 n'a pas été publié; le programme n'en a aucun :\n\n"
                          "%2\nProvince : %3\n\n"
                          "Entrez-le tel que votre bureau l'a, écrit comme %4.\n"
                          "Il est gardé dans le fichier de cette année, utilisé dorénavant\n"
                          "et indiqué sur les rapports comme saisi par l'utilisateur.")
               .arg(need.year)
               .arg(need.what(true), need.province, need.example()));
    const QString title =
        Tr(QStringLiteral("Figure Not Published"), QStringLiteral("Chiffre non publié"));
    for (;;) {
        const QString answer = InputBox(prompt, title).trimmed();
        // An empty answer declines the figure.
        if (answer.isEmpty()) return std::nullopt;
        QString error;
        if (!need.readable(answer, &error)) {
            MsgBox(Tr(error, QStringLiteral("« %1 » n'est pas %2 (écrit comme %3).")
                                 .arg(answer, need.what(true), need.example())),
                   Buttons::Ok, Icon::Warning, title);
            // An unreadable answer warns and asks again instead of returning.
            continue;
        }
        // A failure to store only warns: the answer is still returned and used for this work,
        // though it is not in the file afterwards.
        if (!StoreUserFigure(db_, need, answer, &error))
            MsgBox(Tr(QStringLiteral("The figure is used for this work but could not be kept: %1")
                          .arg(error),
                      QStringLiteral("Le chiffre sert à ce travail mais n'a pu être gardé : %1")
                          .arg(error)),
                   Buttons::Ok, Icon::Warning, title);
        return answer;
    }
}

QStringList UserFigures::noteLines(bool french) const {
    QStringList lines;
    for (const Used& u : entered_)
        lines << (french ? QStringLiteral("%1 : %2, saisi par l'utilisateur")
                         : QStringLiteral("%1: %2, as entered by the user"))
                     .arg(u.need.describe(french), u.value);
    return lines;
}

QString UserFigures::refusal() const {
    QStringList lines;
    for (const FigureNeed& n : missing_) {
        // Band figures get their own instruction for the year's data file.
        const QString file =
            n.kind == FigureNeed::Kind::Bands
                ? QStringLiteral("write them in front of any bands of %1= under [%2]")
                : QStringLiteral("write %1=VALUE under [%2]");
        lines << QStringLiteral("%1 %2 (%3) was not published and has not been given. Give it "
                                "with --figure %1:%2=VALUE (VALUE written as %4), or %5 in your "
                                "own copy of %6 in the data folder.")
                     .arg(n.year)
                     .arg(n.name(), n.what(false), n.example(), file.arg(n.key, n.section),
                          YearData::FileName(n.year));
    }
    return lines.join(QLatin1Char('\n'));
}

QString UserFigures::declined(bool french) const {
    QStringList names;
    for (const FigureNeed& n : missing_)
        names << n.describe(french);
    return french ? QStringLiteral("Ces chiffres n'ont pas été publiés et n'ont pas été saisis; ce "
                                   "qui en dépend n'a pas été calculé :\n%1")
                        .arg(names.join(QLatin1Char('\n')))
                  : QStringLiteral("These figures were not published and were not entered; what "
                                   "depends on them was not worked out:\n%1")
                        .arg(names.join(QLatin1Char('\n')));
}
