// The database on a PostgreSQL server: each year's tables in a schema of their own
// ("krb2016"), made and upgraded by the same structure rules as a file. The
// program's statements are written once, for the file's engine; the few places
// where the server speaks otherwise are translated here (ServerSql), so the rest of
// the program does not know which engine it talks to.

#include "currency.h"
#include "database.h"
#include "database_internal.h"
#include "failure.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

using database_detail::Quoted;

namespace {

// How long openServer keeps retrying the shared year lock before giving up. serverLockWaiting
// polls every 100 ms, so 5000 ms means about 50 tries.
constexpr int kSharedWaitMs = 5000;
// Marks the name order's function as this program makes it.
constexpr const char* kNameKeyVersion = "korimbo-ruva name key 5";

// Identifiers the server folds to lower case when unquoted; quoted ones are made
// lower case too, so that "CompanyNumber" and CompanyNumber name one column as they
// do in a file. Texts in single quotes are left as they are.
QString LowerQuotedIdentifiers(const QString& sql) {
    // Walks the statement once, keeping two flags. A single quote outside a name opens or closes a
    // text, and a double quote outside a text opens or closes a name. Only characters inside a
    // name are lowered. For example, SELECT "CompanyNumber" FROM t WHERE x = 'AbC' becomes SELECT
    // "companynumber" FROM t WHERE x = 'AbC'.
    QString out;
    out.reserve(sql.size());
    bool inText = false, inName = false;
    for (const QChar c : sql) {
        // A quote written twice inside a text ('it''s') toggles the flag off and on again, so the
        // rest stays a text.
        if (!inName && c == QLatin1Char('\'')) inText = !inText;
        if (!inText && c == QLatin1Char('"')) inName = !inName;
        // The quote characters themselves go out unchanged, since lowering a quote leaves it as it
        // is.
        out.append(inName ? c.toLower() : c);
    }
    return out;
}

// The table an INSERT statement writes to, and whether it names the column given.
QString InsertTable(const QString& sql) {
    // Captures the first name after INSERT INTO, optionally in double quotes and with dots. A
    // statement that is not an insert gives an empty string, which serverExecute takes to mean "no
    // insert".
    static const QRegularExpression insert(QStringLiteral(R"(^\s*INSERT\s+INTO\s+("?[\w.]+"?))"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = insert.match(sql);
    if (!m.hasMatch()) return {};
    QString t = m.captured(1);
    // Quotes are dropped and only the part after the last dot is kept. INSERT INTO pg_temp.scratch
    // (...) gives scratch, and INSERT INTO krb2016.employee gives employee.
    t.remove(QLatin1Char('"'));
    const int dot = t.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? t.mid(dot + 1) : t;
}

// Each field type maps to one of the schema's domains from kDomains, so serverTableFields can read
// the type back by the domain's name. Numbers default to 0, so a column an INSERT leaves out reads
// 0; IsColumnDefault relies on this. A text of size 40 gives varchar(40) COLLATE kr_nocase, and a
// text of size 0 gives varchar(255).
QString TypeDecl(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Boolean:
        return QStringLiteral("kr_boolean DEFAULT 0");
    case FieldType::Integer:
        return QStringLiteral("kr_integer DEFAULT 0");
    case FieldType::Long:
        return QStringLiteral("kr_long DEFAULT 0");
    case FieldType::Currency:
        return QStringLiteral("kr_currency DEFAULT 0");
    case FieldType::Date:
        return QStringLiteral("kr_date");
    case FieldType::Text:
        // Texts compare without regard to case, as in a file.
        return QStringLiteral("varchar(%1) COLLATE kr_nocase").arg(f.size > 0 ? f.size : 255);
    }
    // A type outside the switch gets a plain text column.
    return QStringLiteral("text");
}

// The program's field types as domains of the schema, so that a column's type
// reads back exactly (a Yes/No field and a 16-bit number are both small integers).
const char* const kDomains[] = {
    "kr_boolean AS smallint CHECK (VALUE IN (0, 1))",
    "kr_integer AS smallint",
    "kr_long AS integer",
    "kr_currency AS bigint",
    "kr_date AS varchar(10)",
};

} // namespace

// The rewrites run in a fixed order. Identifiers are lowered first, so the later patterns see the
// final spelling. The comparison form must come before the bare COLLATE KRNAME form: the bare
// pattern alone would wrap only the operand next to COLLATE and leave the other side compared raw.
QString Database::ServerSql(const QString& sql) {
    QString s = LowerQuotedIdentifiers(sql);
    // A comparison under the name order compares both sides' keys.
    static const QRegularExpression comparedByName(
        QStringLiteral(R"((\S+)\s*(=|<>|<=|>=|<|>)\s*(\S+)\s+COLLATE\s+KRNAME\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Surname = ? COLLATE KRNAME becomes krname_key(Surname) = krname_key(?) COLLATE "C". Both
    // sides are turned into keys and compared byte by byte.
    s.replace(comparedByName, QStringLiteral("krname_key(\\1) \\2 krname_key(\\3) COLLATE \"C\""));
    static const QRegularExpression byName(QStringLiteral(R"((\S+)\s+COLLATE\s+KRNAME\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // ORDER BY Surname COLLATE KRNAME becomes ORDER BY krname_key(Surname) COLLATE "C", so the
    // order follows the keys.
    s.replace(byName, QStringLiteral("krname_key(\\1) COLLATE \"C\""));
    static const QRegularExpression begin(QStringLiteral(R"(^\s*BEGIN\s+IMMEDIATE\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only a statement consisting of BEGIN IMMEDIATE alone is changed. The server has no immediate
    // form, and plain BEGIN starts its transaction.
    s.replace(begin, QStringLiteral("BEGIN"));
    static const QRegularExpression temp(QStringLiteral(R"(\btemp\.)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // temp.x becomes pg_temp.x, the connection's own schema for temporary tables.
    s.replace(temp, QStringLiteral("pg_temp."));
    // A list of record numbers given as one JSON array.
    static const QRegularExpression jsonList(
        QStringLiteral(R"(SELECT\s+value\s+FROM\s+json_each\(\?\))"),
        QRegularExpression::CaseInsensitiveOption);
    // With the parameter [3,7], the rewritten statement yields the rows 3 and 7 as integers, as
    // json_each yields them in a file.
    s.replace(
        jsonList,
        QStringLiteral("SELECT value::integer FROM json_array_elements_text(CAST(? AS json))"));
    return s;
}

// Caches translations per connection, keyed by the statement as written. Past 400 entries the
// whole cache is emptied, which keeps it bounded without tracking use. The returned reference
// points into the cache, which a later call may clear; serverExecute copies it at once into its
// own string.
const QString& Database::serverText(const QString& sql) {
    auto it = conn_->serverText.constFind(sql);
    if (it == conn_->serverText.constEnd()) {
        if (conn_->serverText.size() > 400) conn_->serverText.clear();
        it = conn_->serverText.insert(sql, ServerSql(sql));
    }
    return it.value();
}

// The server returns column names folded to lower case, while the rest of the program reads them
// in the spelling it wrote. A cached list is reused only when its length matches the record's
// column count, so a statement whose columns changed is worked out again.
QVector<QString> Database::serverColumnNames(const QString& sql, const QSqlRecord& record) {
    auto it = conn_->columnNames.constFind(sql);
    if (it != conn_->columnNames.constEnd() && it->size() == record.count()) return it.value();
    QVector<QString> names(record.count());
    for (int i = 0; i < record.count(); ++i) {
        // Each folded name is searched for as a whole word in the statement, ignoring case. In
        // SELECT CompanyNumber FROM company, the server's companynumber is found as CompanyNumber.
        // For SELECT * the table's defined spelling is used, and the server's name only when
        // neither is known.
        const QString folded = record.fieldName(i);
        // The spelling the statement gives the column (a field or an alias), else
        // the tables' own ("SELECT *"), else the server's.
        const QRegularExpression word(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(folded)),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = word.match(sql);
        const QString defined = DefinedFieldName(folded);
        names[i] = m.hasMatch() ? m.captured(0) : !defined.isEmpty() ? defined : folded;
    }
    // Bounded like serverText: above 400 entries the whole cache is dropped.
    if (conn_->columnNames.size() > 400) conn_->columnNames.clear();
    conn_->columnNames.insert(sql, names);
    return names;
}

// Maps well-known PostgreSQL SQLSTATE codes to the program's failure numbers. Undefined table and
// undefined column map to their own numbers, as do unique violation, numeric out of range and
// insufficient privilege. A string too long and a check violation (such as a Yes/No column given
// 2, which the kr_boolean domain's check refuses) both become FieldTooSmall. A serialization
// failure, a deadlock and an unavailable lock share one number. Anything else is Generic, and the
// text is never consulted.
int ServerFailureNumber(const QString& sqlState, const QString& text) {
    if (sqlState == QLatin1String("42P01")) return FailureNo::NoSuchTable;
    if (sqlState == QLatin1String("42703")) return FailureNo::UnknownField;
    if (sqlState == QLatin1String("23505")) return FailureNo::DuplicateValue;
    if (sqlState == QLatin1String("22001") || sqlState == QLatin1String("23514"))
        return FailureNo::FieldTooSmall;
    if (sqlState == QLatin1String("22003")) return FailureNo::Overflow;
    if (sqlState == QLatin1String("42501")) return FailureNo::PermissionDenied;
    if (sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01") ||
        sqlState == QLatin1String("55P03"))
        return 3260;
    Q_UNUSED(text);
    return FailureNo::Generic;
}

ServerTarget ServerTarget::Parse(const QString& text, QString* error) {
    ServerTarget t;
    const QString s = text.trimmed();
    const auto bad = [&](const QString& why) {
        if (error) *error = why;
        return ServerTarget();
    };
    if (s.startsWith(QLatin1String("postgresql://")) ||
        s.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(s, QUrl::StrictMode);
        if (!url.isValid() || url.path().size() < 2)
            return bad(QStringLiteral("'%1' is not a server address: write "
                                      "postgresql://[user@]host[:port]/database.")
                           .arg(s));
        if (!url.password().isEmpty())
            return bad(QStringLiteral("The server address carries a password; the program never "
                                      "takes one there. Keep it in the password file of the "
                                      "server's client (~/.pgpass) or type it when asked."));
        t.host = url.host();
        // The port is -1 when the URL gives none. Address and display treat any port not above 0
        // as "none".
        t.port = url.port(-1);
        t.user = url.userName();
        t.database = url.path().mid(1);
        // Only sslmode and host are accepted as query items. A host item, such as
        // ?host=/run/postgresql, replaces the URL's host with a socket folder.
        for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            if (item.first == QLatin1String("sslmode"))
                t.sslMode = item.second;
            else if (item.first == QLatin1String("host"))
                t.host = item.second; // a Unix socket folder
            else
                return bad(QStringLiteral("The server address has an option the program does not "
                                          "take: %1.")
                               .arg(item.first));
        }
        t.valid = true;
        return t;
    }
    // "service=NAME" or key=value pairs as the server's client writes them.
    for (const QString& part : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        // A part without '=' or starting with it, such as dbname or =x, is refused.
        if (eq <= 0)
            return bad(QStringLiteral("'%1' is not a server address: write "
                                      "postgresql://[user@]host[:port]/database or service=NAME.")
                           .arg(s));
        const QString key = part.left(eq), value = part.mid(eq + 1);
        if (key == QLatin1String("service"))
            t.service = value;
        else if (key == QLatin1String("host"))
            t.host = value;
        else if (key == QLatin1String("port"))
            t.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            t.database = value;
        else if (key == QLatin1String("user"))
            t.user = value;
        else if (key == QLatin1String("sslmode"))
            t.sslMode = value;
        else if (key == QLatin1String("password"))
            return bad(QStringLiteral("The server address carries a password; the program never "
                                      "takes one there. Keep it in the password file of the "
                                      "server's client (~/.pgpass) or type it when asked."));
        else
            return bad(QStringLiteral("The server address has an option the program does not "
                                      "take: %1.")
                           .arg(key));
    }
    // The URL form needs a database already. Here a service alone is also enough, since it can
    // supply the database.
    if (t.service.isEmpty() && t.database.isEmpty())
        return bad(QStringLiteral("The server address names no database."));
    t.valid = true;
    return t;
}

QString ServerTarget::Address(const QString& host, int port, const QString& database,
                              const QString& user, const QString& sslMode) {
    // Builds the text Parse reads back. A host starting with '/' is a socket folder, so it goes
    // into ?host= instead of the URL's host, and the port is left out.
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    const bool socket = host.startsWith(QLatin1Char('/'));
    if (!socket) url.setHost(host.trimmed());
    if (!user.trimmed().isEmpty()) url.setUserName(user.trimmed());
    if (port > 0 && !socket) url.setPort(port);
    url.setPath(QLatin1Char('/') + database.trimmed());
    QUrlQuery query;
    if (socket) query.addQueryItem(QStringLiteral("host"), host.trimmed());
    if (!sslMode.isEmpty()) query.addQueryItem(QStringLiteral("sslmode"), sslMode);
    url.setQuery(query);
    QString text = url.toString(QUrl::FullyEncoded);
    // An address without a host keeps its empty authority: postgresql:///payroll.
    if (socket && !text.startsWith(QLatin1String("postgresql:///")) && user.trimmed().isEmpty())
        text.replace(QLatin1String("postgresql:/"), QLatin1String("postgresql:///"));
    return text;
}

QString ServerTarget::display() const {
    if (!service.isEmpty()) return QStringLiteral("service=") + service;
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty()) s += user + QLatin1Char('@');
    s += host.startsWith(QLatin1Char('/')) ? QString() : host;
    if (port > 0) s += QLatin1Char(':') + QString::number(port);
    s += QLatin1Char('/') + database;
    if (host.startsWith(QLatin1Char('/'))) s += QStringLiteral("?host=") + host;
    return s;
}

namespace {
// Qt keeps connections in a registry by name. This counter gives each one a new name (kr-server-0,
// kr-server-1, …), and fetchAndAddRelaxed is atomic, so two opens at once never get the same name.
QAtomicInt g_serverSerial;
// Holds the password SetSessionPassword stored, for the rest of the process. Address uses it only
// when a call passes none of its own.
QString& SessionPassword() {
    static QString password;
    return password;
}

// Sets a connection to the server's address; a password only as given for this
// connection, never kept.
void Address(QSqlDatabase& db, const ServerTarget& target, const QString& password) {
    // Service and sslmode go to the QPSQL driver as connect options separated by ';'. Target
    // fields that are empty or 0 are left unset, so the driver's own defaults apply to them.
    QStringList options;
    if (!target.service.isEmpty()) options << QStringLiteral("service=") + target.service;
    if (!target.sslMode.isEmpty()) options << QStringLiteral("sslmode=") + target.sslMode;
    options << QStringLiteral("application_name=korimbo-ruva");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!target.host.isEmpty()) db.setHostName(target.host);
    if (target.port > 0) db.setPort(target.port);
    if (!target.database.isEmpty()) db.setDatabaseName(target.database);
    if (!target.user.isEmpty()) db.setUserName(target.user);
    // A password passed to this call wins over the session's one. When both are empty, none is
    // set.
    const QString& typed = password.isEmpty() ? SessionPassword() : password;
    if (!typed.isEmpty()) db.setPassword(typed);
}

// Always throws. An error text mentioning a password gives PasswordNeeded, which lets a caller
// tell "ask for a password and retry" apart from 3051 for every other failure to connect.
[[noreturn]] void Unreachable(const ServerTarget& target, const QString& error) {
    const bool needsPassword = error.contains(QLatin1String("password"), Qt::CaseInsensitive);
    throw Failure(needsPassword ? FailureNo::PasswordNeeded : 3051,
                  QStringLiteral("The server %1 cannot be reached: %2")
                      .arg(target.display(), error.trimmed()));
}

void RequireDriver(const ServerTarget& target) {
    // Both checks run before any connection is registered, so a failure here leaves nothing to
    // remove.
    if (!target.valid) throw Failure(3051, QStringLiteral("No server address was given."));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw Failure(3051, QStringLiteral("The program's PostgreSQL driver is not installed "
                                           "(the package libqt6sql6-psql)."));
}
} // namespace

void Database::SetSessionPassword(const QString& password) {
    // Replaces the stored password. An empty one makes Address send none unless a call gives its
    // own.
    SessionPassword() = password;
}

// Uses a throwaway connection under a new name. A year counts only when a schema named krb plus
// four digits holds a company table: krb2016 gives 2016, since substr from the fourth character
// leaves the digits. A failing query gives an empty list; only a failed connection throws.
QVector<int> Database::ServerYears(const ServerTarget& target, const QString& password) {
    RequireDriver(target);
    const QString name = QStringLiteral("kr-server-%1").arg(g_serverSerial.fetchAndAddRelaxed(1));
    QVector<int> years;
    QString error;
    {
        // The QSqlDatabase handle lives only inside this block, because Qt wants no handle to a
        // connection alive when removeDatabase drops it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        Address(db, target, password);
        if (db.open()) {
            QSqlQuery q(db);
            // A year's schema counts once the program's tables are in it.
            if (q.exec(QStringLiteral("SELECT substr(table_schema, 4)::int FROM "
                                      "information_schema.tables WHERE table_schema ~ "
                                      "'^krb[0-9]{4}$' AND table_name = 'company' ORDER BY 1")))
                while (q.next())
                    years << q.value(0).toInt();
            db.close();
        } else {
            error = db.lastError().text();
        }
    }
    // The connection is removed before Unreachable throws, so a failed attempt never leaves a name
    // registered.
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty()) Unreachable(target, error);
    return years;
}

void Database::copyServerYear(int fromYear) {
    // Copies every program table, plus UserFigure, from another year's schema into the tables
    // found through the current search_path. A table missing from the source is skipped. Only
    // columns both in the current definition and in the source are copied, so a column added since
    // keeps its default, and rowid, being generated, is left to the server.
    const QString from = QStringLiteral("krb%1").arg(fromYear);
    QStringList tables = TableNames();
    tables << QStringLiteral("UserFigure");
    for (const QString& table : std::as_const(tables)) {
        const QString t = table.toLower();
        if (scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                  "table_schema = ? AND table_name = ?"),
                   {from, t})
                .toInt() == 0)
            continue;
        QStringList have;
        for (const Row& r : select(QStringLiteral("SELECT column_name FROM "
                                                  "information_schema.columns WHERE table_schema "
                                                  "= ? AND table_name = ? AND column_name <> "
                                                  "'rowid'"),
                                   {from, t}, false))
            have << r.at(0).toString();
        QStringList cols;
        for (const FieldDef& f : tableFields(table))
            if (have.contains(f.name.toLower())) cols << f.name.toLower();
        if (cols.isEmpty()) continue;
        // If the source has companynumber and name while the current table also has phone, the
        // statement reads INSERT INTO company (companynumber, name) SELECT companynumber, name
        // FROM krb2015.company.
        const QString list = cols.join(QStringLiteral(", "));
        // The record numbers come along; execute moves the sequence past them.
        execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3.%1").arg(t, list, from));
    }
}

void Database::openServer(const ServerTarget& target, int year, Mode mode, bool acceptForeign,
                          const QString& password) {
    // Any database already open is closed first. Every failure from here on closes again, so no
    // half-open connection remains.
    close();
    RequireDriver(target);
    connName_ = QStringLiteral("kr-server-%1").arg(g_serverSerial.fetchAndAddRelaxed(1));
    conn_->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName_);
    QSqlDatabase& db = conn_->db;
    Address(db, target, password);
    // On a failed open, the handle is dropped before removeDatabase, as in ServerYears, and
    // Unreachable then throws.
    if (!db.open()) {
        const QString err = db.lastError().text();
        conn_->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connName_);
        Unreachable(target, err);
    }
    server_ = true;
    target_ = target;
    schema_ = QStringLiteral("krb%1").arg(year);
    path_ = target.display() + QStringLiteral(" (") + schema_ + QLatin1Char(')');
    mode_ = mode;
    open_ = true;
    try {
        // Everyone working in a year holds its lock shared; a structure change, a
        // repair or a bringing forward holds it alone.
        lockKey_ = scalar(QStringLiteral("SELECT hashtext(?)"), {schema_}).toLongLong();
        // Shared mode waits up to kSharedWaitMs for someone's exclusive hold to end. An exclusive
        // open tries once and fails at once if anyone holds the lock in either way.
        const bool locked =
            mode == Mode::Shared ? serverLockWaiting(false, kSharedWaitMs) : serverLock(true);
        if (!locked) {
            // A failed shared lock means someone holds the year alone, hence OpenedExclusively. A
            // failed exclusive lock means others are working in it, hence InUse.
            if (mode == Mode::Shared)
                throw Failure(
                    FailureNo::OpenedExclusively,
                    QStringLiteral("Could not use '%1'; it is already in use.").arg(path_));
            throw Failure(FailureNo::InUse,
                          QStringLiteral("The database '%1' is already in use by another person "
                                         "or process.")
                              .arg(path_));
        }
        const bool exists =
            scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"), {schema_})
                .toInt() > 0;
        // Creating the schema needs the right to do so. A refusal goes through the catch below and
        // closes the connection.
        if (!exists) execute(QStringLiteral("CREATE SCHEMA ") + schema_);
        // After this, the program's unqualified table names resolve in the year's schema, so
        // statements written for a file need no schema prefix.
        execute(QStringLiteral("SET search_path TO ") + schema_);
        // Notices below warning level are not sent to the client.
        execute(QStringLiteral("SET client_min_messages TO warning"));
        // Equality of texts without regard to case, as the file's engine compares
        // them (orders go by the name order's keys, never by this).
        if (scalar(QStringLiteral("SELECT count(*) FROM pg_collation c JOIN pg_namespace n ON "
                                  "n.oid = c.collnamespace WHERE n.nspname = ? AND c.collname = "
                                  "'kr_nocase'"),
                   {schema_})
                .toInt() == 0)
            execute(QStringLiteral("CREATE COLLATION kr_nocase (provider = icu, locale = "
                                   "'und-u-ks-level2', deterministic = false)"));
        // Each domain is created only when its name, the first word of its definition (such as
        // kr_boolean), is missing from the schema. A domain already there is kept as it is, even
        // with another definition.
        for (const char* domain : kDomains) {
            const QString name = QString::fromLatin1(domain).section(QLatin1Char(' '), 0, 0);
            if (scalar(
                    QStringLiteral("SELECT count(*) FROM pg_type t JOIN pg_namespace n ON "
                                   "n.oid = t.typnamespace WHERE n.nspname = ? AND t.typname = ?"),
                    {schema_, name})
                    .toInt() == 0)
                execute(QStringLiteral("CREATE DOMAIN ") + QLatin1String(domain));
        }
        // The name order's function, made again when this program makes it otherwise
        // (an account that may only read keeps the one there is).
        const QVector<Row> key = select(
            QStringLiteral("SELECT coalesce(obj_description(p.oid, 'pg_proc'), '') FROM pg_proc p "
                           "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ? AND "
                           "p.proname = 'krname_key'"),
            {schema_}, false);
        // The function is made again when it is missing or its comment differs from
        // kNameKeyVersion. Function and comment change in one transaction, so the mark always
        // matches the body.
        if (key.isEmpty() || key.first().at(0).toString() != QLatin1String(kNameKeyVersion)) {
            try {
                Transaction tx(*this);
                execute(ServerNameKeySql());
                execute(QStringLiteral("COMMENT ON FUNCTION krname_key(text) IS '%1'")
                            .arg(QLatin1String(kNameKeyVersion)));
                tx.commit();
            } catch (const Failure&) {
                // The failure is swallowed only when an older function exists, for example on an
                // account that may only read, and that older one stays in use. Without any
                // function, the KRNAME rewrites in ServerSql could not run, so the failure goes
                // on.
                if (key.isEmpty()) throw;
            }
        }
        if (!acceptForeign) {
            // A table outside the expected five, a view or a trigger in the schema stops the open
            // unless the caller accepts it.
            const QStringList foreign = foreignObjects();
            if (!foreign.isEmpty())
                throw Failure(
                    FailureNo::ForeignObjects,
                    QStringLiteral("The database '%1' holds what the program never puts there "
                                   "(%2), which could change or remove records. It was not used.")
                        .arg(path_, foreign.join(QStringLiteral(", "))));
        }
    } catch (...) {
        // close also undoes the registration and any lock taken above before the failure goes on
        // to the caller.
        close();
        throw;
    }
}

// pg_try_advisory_lock and its shared form return at once with true or false. The flags record
// which kind this connection holds, so serverUnlock releases only what was taken. The server also
// drops these locks when the connection ends.
bool Database::serverLock(bool exclusive) {
    const QString fn = exclusive ? QStringLiteral("pg_try_advisory_lock")
                                 : QStringLiteral("pg_try_advisory_lock_shared");
    if (!scalar(QStringLiteral("SELECT %1(?)").arg(fn), {lockKey_}).toBool()) return false;
    (exclusive ? exclusiveHeld_ : sharedHeld_) = true;
    return true;
}

void Database::serverUnlock(bool exclusive) {
    // Unlocking a kind not held does nothing, so a second call, or one with no lock held, sends no
    // statement.
    bool& held = exclusive ? exclusiveHeld_ : sharedHeld_;
    if (!held) return;
    scalar(QStringLiteral("SELECT %1(?)")
               .arg(exclusive ? QStringLiteral("pg_advisory_unlock")
                              : QStringLiteral("pg_advisory_unlock_shared")),
           {lockKey_});
    held = false;
}

// Polls every 100 ms and blocks the calling thread meanwhile. A timeout of 0 still makes one try,
// and 5000 ms allows about 50 tries.
bool Database::serverLockWaiting(bool exclusive, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (serverLock(exclusive)) return true;
        if (t.elapsed() >= timeoutMs) return false;
        QThread::msleep(100);
    }
}

int Database::serverExecute(const QString& sql, const QVariantList& params) {
    // A savepoint outside any transaction only groups a connection's own work on
    // its own tables; the server needs none for that.
    static const QRegularExpression savepoint(
        QStringLiteral(R"(^\s*(SAVEPOINT|RELEASE)\s+\w+\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Outside a transaction (depth_ 0), a SAVEPOINT or RELEASE on its own is answered with 0
    // without reaching the server. Inside one it goes through, where the server needs it.
    if (depth_ == 0 && savepoint.match(sql).hasMatch()) return 0;
    QString text = serverText(sql);
    const QString table = InsertTable(text);
    QString autoField;
    // Every table has a rowid, so each INSERT is asked to return it. insertRows sets
    // numbersReserved_, and then neither RETURNING nor the sequence move below happens for its
    // statement.
    if (!table.isEmpty() && !numbersReserved_) {
        autoField = AutoNumberField(table);
        // The record's number, as the file's engine gives it: every table has a
        // rowid, its record number where it has one.
        text += QStringLiteral(" RETURNING rowid");
    }
    // Statements without values run as they are: the server prepares only
    // statements that read or change records.
    const bool plain = params.isEmpty();
    std::optional<QSqlQuery> direct;
    // A statement without values runs on a fresh unprepared query. A statement with values uses
    // the query prepared(text) gives.
    if (plain) direct.emplace(conn_->db);
    QSqlQuery& q = plain ? *direct : prepared(text);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, ServerBindable(params[i]));
    if (!(plain ? q.exec(text) : q.exec())) {
        const QSqlError e = q.lastError();
        // finish releases the query's result before fail reports the error against the statement
        // as the program wrote it, not the translation.
        q.finish();
        fail(e, sql);
    }
    // The affected count is read before the returned rowid row is stepped to. lastInsertId_
    // changes only for an INSERT that returned a row.
    const int n = q.numRowsAffected();
    if (!table.isEmpty() && q.next()) lastInsertId_ = q.value(0).toLongLong();
    q.finish();
    // A record given its own number: later numbers follow it (numbers the
    // sequence gave ahead are behind it already).
    if (!autoField.isEmpty() && !numbersReserved_) {
        // Looks for the auto field in the column list, between the first '(' and the first VALUES,
        // SELECT or DEFAULT. INSERT INTO employee (EmployeeNumber, Name) VALUES (?, ?) carries its
        // own number and moves the sequence; INSERT INTO employee (Name) VALUES (?) leaves it
        // alone.
        const int open = text.indexOf(QLatin1Char('('));
        static const QRegularExpression body(QStringLiteral(R"(\b(VALUES|SELECT|DEFAULT)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const int end = text.indexOf(body);
        const QRegularExpression field(QStringLiteral("\\b%1\\b").arg(autoField),
                                       QRegularExpression::CaseInsensitiveOption);
        if (open >= 0 && end > open && text.mid(open, end - open).contains(field))
            serverMoveSequence(table.toLower(), autoField.toLower());
    }
    return n;
}

// Draws count numbers from the auto field's identity sequence in one statement, one row per
// number. With the sequence last at 10 and count 3, this gives 11, 12 and 13. A file, a table
// without an auto field, or a count of 0 or less gives an empty list. Numbers drawn are used up
// even if no record takes them.
QVector<qint64> Database::reserveNumbers(const QString& table, int count) {
    QVector<qint64> out;
    const QString field = AutoNumberField(table);
    if (!server_ || field.isEmpty() || count <= 0) return out;
    out.reserve(count);
    for (const Row& r : select(QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, ?)) FROM "
                                              "generate_series(1, ?)"),
                               {table.toLower(), field.toLower(), count}, false))
        out << r.at(0).toLongLong();
    return out;
}

namespace {
// Whether a value is what the server's column takes when the statement leaves it
// out: 0 for the program's numbers, Yes/No fields and amounts, null for the others.
bool IsColumnDefault(const QString& field, const QVariant& v) {
    // The type is found from the field's name alone. A name FieldTypeByName does not know counts
    // as not default, so its column is always sent.
    FieldType type;
    if (!FieldTypeByName(field, &type)) return false;
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Integer:
    case FieldType::Long:
        // False, or any number equal to 0, matches the column's DEFAULT 0. A null does not, since
        // leaving it out would store 0 instead of null.
        return !v.isNull() && (v.typeId() == QMetaType::Bool ? !v.toBool() : v.toLongLong() == 0);
    case FieldType::Currency:
        // Only a Currency value with raw 0 counts. A plain integer 0 in an amount field is still
        // sent.
        return !v.isNull() && v.metaType() == QMetaType::fromType<Currency>() &&
               v.value<Currency>().raw() == 0;
    case FieldType::Date:
    case FieldType::Text:
        return v.isNull();
    }
    return false;
}
} // namespace

void Database::insertRows(const QString& table, const QStringList& allFields,
                          const QVector<QVariantList>& allRows) {
    if (allRows.isEmpty()) return;
    // Both paths insert the same rows in the same order; only the number of statements differs.
    if (!server_) {
        // A file takes records one by one as cheaply as many at once.
        QStringList marks;
        // One ? per field. With three fields: INSERT INTO t (A, B, C) VALUES (?, ?, ?), run once
        // per row.
        for (qsizetype i = 0; i < allFields.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, allFields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        for (const QVariantList& row : allRows)
            execute(sql, row);
        return;
    }
    // A field every record leaves at the server's default is left out: fewer values
    // to send and to read.
    QList<qsizetype> kept;
    for (qsizetype f = 0; f < allFields.size(); ++f) {
        // The auto field starts as not default, so it is always sent. For any other field a single
        // non-default row keeps it. With 1000 rows all holding Bonus 0, Bonus is left out and the
        // server fills in its default of 0.
        bool allDefault = allFields[f].compare(AutoNumberField(table), Qt::CaseInsensitive) != 0;
        for (qsizetype r = 0; allDefault && r < allRows.size(); ++r)
            allDefault = IsColumnDefault(allFields[f], allRows[r][f]);
        if (!allDefault) kept << f;
    }
    // The scope guard sets numbersReserved_ back on every way out, including a throw from execute.
    numbersReserved_ = true;
    const auto reset = qScopeGuard([this] { numbersReserved_ = false; });
    // Each field's values as one array: a few long values to send and read rather
    // than thousands of short ones.
    QStringList fields, arrays, names;
    QVariantList params;
    // Each kept field becomes one array parameter and one alias c0, c1, …. For Name and Wage the
    // statement reads INSERT INTO employee (Name, Wage) SELECT c0, c1 FROM unnest(CAST(? AS
    // text[]), CAST(? AS bigint[])) WITH ORDINALITY AS u(c0, c1, n) ORDER BY n.
    for (const qsizetype f : std::as_const(kept)) {
        fields << allFields[f];
        names << QStringLiteral("c%1").arg(names.size());
        // The type stays Long when FieldTypeByName does not set it, so such a field's array is
        // cast to integer[].
        FieldType type = FieldType::Long;
        FieldTypeByName(allFields[f], &type);
        switch (type) {
        case FieldType::Boolean:
        case FieldType::Integer:
            arrays << QStringLiteral("CAST(? AS smallint[])");
            break;
        case FieldType::Long:
            arrays << QStringLiteral("CAST(? AS integer[])");
            break;
        case FieldType::Currency:
            arrays << QStringLiteral("CAST(? AS bigint[])");
            break;
        case FieldType::Date:
        case FieldType::Text:
            arrays << QStringLiteral("CAST(? AS text[])");
            break;
        }
        // Builds an array literal. Every value is double-quoted, with backslashes and double
        // quotes escaped by a backslash. A null is a bare NULL, since a quoted "NULL" would be the
        // text NULL. The values 5, null and He said "hi" give {"5",NULL,"He said \"hi\""}.
        QString literal = QStringLiteral("{");
        for (qsizetype r = 0; r < allRows.size(); ++r) {
            if (r > 0) literal += u',';
            const QVariant v = ServerBindable(allRows[r][f]);
            if (v.isNull()) {
                literal += QStringLiteral("NULL");
                continue;
            }
            QString text = v.toString();
            text.replace(u'\\', QStringLiteral("\\\\"));
            text.replace(u'"', QStringLiteral("\\\""));
            literal += u'"' + text + u'"';
        }
        params << literal + u'}';
    }
    // The records go in in their order (a table without numbers keeps it).
    execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM unnest(%4) WITH ORDINALITY AS "
                           "u(%3, n) ORDER BY n")
                .arg(table, fields.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")),
                     arrays.join(QStringLiteral(", "))),
            params);
}

QString Database::keepServerCopy(const QString& suffix) {
    // Everything but a-z, 0-9 and _ is dropped. Schema krb2016 with suffix -Repair gives
    // krb2016repair, then krb2016repair_2, _3 and so on while that name is taken.
    QString name = (schema_ + suffix).toLower();
    name.remove(QRegularExpression(QStringLiteral("[^a-z0-9_]")));
    const QString base = name;
    for (int n = 2; scalar(QStringLiteral("SELECT count(*) FROM information_schema.schemata WHERE "
                                          "schema_name = ?"),
                           {name})
                        .toInt() > 0;
         ++n)
        name = base + QStringLiteral("_%1").arg(n);
    execute(QStringLiteral("CREATE SCHEMA ") + Quoted(name));
    // CREATE TABLE … AS TABLE copies each base table's rows and column types into the new schema.
    // Temporary tables are not included, since only schema_ is listed. The new schema's name is
    // returned.
    for (const Row& r :
         select(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                               "table_schema = ? AND table_type = 'BASE TABLE'"),
                {schema_}, false))
        execute(QStringLiteral("CREATE TABLE %1.%2 AS TABLE %3.%2")
                    .arg(Quoted(name), Quoted(r.at(0).toString()), Quoted(schema_)));
    return name;
}

void Database::serverMoveSequence(const QString& table, const QString& column) {
    // The next number is one past the highest stored, 1 for an empty table.
    scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), greatest(m, 1), m > 0) "
                          "FROM (SELECT coalesce(max(%1), 0) AS m FROM %2) x")
               .arg(Quoted(column), Quoted(table)),
           {table, column});
}

// Covers every identity column of the table in the year's schema. That includes the rowid of a
// table without an auto field, which is an identity column of its own.
void Database::serverMoveSequences(const QString& table) {
    for (const Row& r :
         select(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                               "table_schema = ? AND table_name = ? AND is_identity = 'YES'"),
                {schema_, table.toLower()}, false))
        serverMoveSequence(table.toLower(), r.at(0).toString());
}

// The year's base tables come sorted, and the connection's own temporary tables follow unsorted.
// Names are lower case as created. A failing query only gives fewer names.
QStringList Database::serverTableNames() const {
    QStringList out;
    QSqlQuery q(conn_->db);
    q.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema "
                             "= ? AND table_type = 'BASE TABLE' ORDER BY table_name"));
    q.bindValue(0, schema_);
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    // Tables private to the connection.
    QSqlQuery t(conn_->db);
    if (t.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                              "c.relnamespace WHERE n.oid = pg_my_temp_schema() AND c.relkind = "
                              "'r'")))
        while (t.next())
            out << t.value(0).toString();
    return out;
}

// Reads the columns of the table named stored in the year's schema or the connection's temporary
// schema, in column order, leaving out rowid. Joining pg_type on atttypid shows the domain's own
// name, not its base type, so each kr_ domain reads back as its field type.
QVector<FieldDef> Database::serverTableFields(const QString& stored) const {
    QVector<FieldDef> out;
    QSqlQuery q(conn_->db);
    q.prepare(QStringLiteral(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), t.typname, a.attidentity "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = "
        "(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
        "c.relname = ? AND (n.nspname = ? OR n.oid = pg_my_temp_schema()) LIMIT 1) AND a.attnum > "
        "0 AND NOT a.attisdropped AND a.attname <> 'rowid' ORDER BY a.attnum"));
    q.bindValue(0, stored);
    q.bindValue(1, schema_);
    if (!q.exec()) return out;
    while (q.next()) {
        FieldDef f;
        f.name = q.value(0).toString();
        f.size = 0;
        const QString type = q.value(2).toString();
        const QString format = q.value(1).toString();
        if (type == QLatin1String("kr_boolean"))
            f.type = FieldType::Boolean;
        else if (type == QLatin1String("kr_integer"))
            f.type = FieldType::Integer;
        else if (type == QLatin1String("kr_long") || type == QLatin1String("int4"))
            f.type = FieldType::Long;
        else if (type == QLatin1String("kr_currency"))
            f.type = FieldType::Currency;
        else if (type == QLatin1String("kr_date"))
            f.type = FieldType::Date;
        else if (type == QLatin1String("varchar")) {
            f.type = FieldType::Text;
            // format_type gives a text such as character varying(40), and the number between the
            // parentheses becomes the size 40. A varchar without a length keeps size 0.
            const int open = format.indexOf(QLatin1Char('(')),
                      close = format.indexOf(QLatin1Char(')'));
            if (open > 0 && close > open) f.size = format.mid(open + 1, close - open - 1).toInt();
        } else {
            // A type the program does not make reads as FieldType(0).
            f.type = FieldType(0);
        }
        // Only a Long identity column counts as an auto number.
        f.autoNumber = !q.value(3).toString().isEmpty() && f.type == FieldType::Long;
        out.append(f);
    }
    return out;
}

void Database::serverCreateTable(const QString& name, const FieldList& fields,
                                 const QString& autoField, bool temporary) {
    // Column names are lowered and quoted. The auto field becomes an integer identity primary key,
    // which serverTableFields reads back as a Long auto number.
    QStringList cols;
    QString autoName;
    for (const FieldDef& f : fields.fields()) {
        if (!autoField.isEmpty() && f.name.compare(autoField, Qt::CaseInsensitive) == 0) {
            autoName = f.name.toLower();
            cols << Quoted(autoName) +
                        QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        } else {
            cols << Quoted(f.name.toLower()) + QLatin1Char(' ') + TypeDecl(f);
        }
    }
    // Every table has the record key the file's engine gives each row: the
    // record's number where it has one.
    cols << (autoName.isEmpty()
                 ? QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY")
                 : QStringLiteral("rowid bigint GENERATED ALWAYS AS (%1) STORED").arg(autoName));
    // A temporary table goes to the connection's own schema and disappears with the connection.
    execute(QStringLiteral("CREATE %1TABLE %2 (%3)")
                .arg(temporary ? QStringLiteral("TEMP ") : QString(), Quoted(name.toLower()),
                     cols.join(QStringLiteral(", "))));
}

// Reports anything in the schema other than the five expected base tables, compared ignoring case.
// A view is labelled as a view, and any other kind as a table. Every trigger not made by the
// server itself is reported too. Functions, domains and collations are not inspected, so the
// program's own krname_key and kr_ domains are never reported.
QStringList Database::serverForeignObjects() {
    static const QStringList tables = {QStringLiteral("company"), QStringLiteral("employee"),
                                       QStringLiteral("vehicle"), QStringLiteral("userfigure"),
                                       QStringLiteral("temp")};
    QStringList out;
    for (const Row& r :
         select(QStringLiteral("SELECT table_type, table_name FROM information_schema.tables "
                               "WHERE table_schema = ?"),
                {schema_}, false)) {
        const QString name = r.at(1).toString();
        if (r.at(0).toString() != QLatin1String("BASE TABLE") ||
            !tables.contains(name, Qt::CaseInsensitive))
            out << (r.at(0).toString() == QLatin1String("VIEW") ? QStringLiteral("view ")
                                                                : QStringLiteral("table ")) +
                       name;
    }
    for (const Row& r : select(QStringLiteral("SELECT t.tgname FROM pg_trigger t JOIN pg_class c "
                                              "ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = "
                                              "c.relnamespace WHERE n.nspname = ? AND NOT "
                                              "t.tgisinternal"),
                               {schema_}, false))
        out << QStringLiteral("trigger ") + r.at(0).toString();
    return out;
}

// Converts each value with database_detail::Bindable. serverExecute uses this for each bound
// value, and insertRows for each element of its array literals.
QVariant Database::ServerBindable(const QVariant& v) {
    return database_detail::Bindable(v);
}
