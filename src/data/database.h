#pragma once

#include "db_lock.h"
#include "failure.h"
#include "row.h"
#include "table_defs.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

#include <memory>

struct sqlite3;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QSqlRecord;

// Where a PostgreSQL server's database is: postgresql://[user@]host[:port]/dbname
// (?host=/socket/folder for a Unix socket, ?sslmode=...), service=NAME (the
// client's service file), or the client's own key=value form. A password is never
// part of it: the client's password file serves, or the user types it.
struct ServerTarget {
    bool valid = false;
    QString host, user, database, service, sslMode;
    int port = -1;

    // Nothing valid, with *error set, for a text that is no address or carries a
    // password.
    static ServerTarget Parse(const QString& text, QString* error = nullptr);
    // The address as shown to the user (never a password).
    QString display() const;
    // The postgresql:// address of a host (or a Unix socket folder, "/..."), port
    // (-1 for the default), database, user and TLS mode ("" for the client's default).
    static QString Address(const QString& host, int port, const QString& database,
                           const QString& user, const QString& sslMode);
};

// What a file on disk is, told by its first bytes.
enum class DbFileKind { Missing, Ours, Jet3, Jet4, NotADatabase };

// One open database file. The one place that speaks SQL: every value typed by a
// user or read from a file reaches the engine as a bound parameter.
//
// Stored forms: Booleans 0/1, Integer and Long as integers, Currency as integer
// ten-thousandths, dates as ISO text ("0100-01-01" for the empty date), Text as
// text. Values come back typed (bool, int, Currency, QDate, QString) for every
// column whose name is a field of the tables; a null stays a null QVariant.
class Database {
public:
    enum class Mode { Shared, Exclusive };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static DbFileKind Detect(const QString& path);
    // Creates a new, empty database file; fails when the path exists.
    static void Create(const QString& path);

    // Throws Failure: 3024 missing file, 3049 not a database of ours, 3045 opened
    // exclusively elsewhere (shared open), 3196 in use (exclusive open), 3051 the
    // file or its folder cannot be written.
    // Refuses (ForeignObjects) a file holding tables, views, triggers or indexes
    // that are not the program's, unless acceptForeign: only the repair, which
    // rebuilds the file without them, opens such a file.
    // Whether every page is read at open (AtOpen), or on a connection of its own
    // while the file is used (Alongside: a file shared for use; one opened alone for
    // a change of structure is read at open). Until that reading ends, nothing is
    // written: a write waits for it, and fails (3049) when the file is damaged.
    enum class PageCheck { AtOpen, Alongside };
    void open(const QString& path, Mode mode = Mode::Shared, bool acceptForeign = false,
              PageCheck check = PageCheck::AtOpen);
    // The name order on another connection to a file of the program's: its index in
    // that order needs it to be read whole or written. False when it cannot be added.
    static bool AddNameCollation(const QSqlDatabase& connection);
    // Whether the reading alongside has ended (or there was none).
    bool pageCheckDone() const;
    // Whether it found the file damaged, waiting for it to end.
    bool foundDamaged();
    // Opens a year's database on a PostgreSQL server: the schema krb<year>, made
    // when the server has none. The same failures as open(); PasswordNeeded when
    // the server wants a password the client's files do not give.
    void openServer(const ServerTarget& target, int year, Mode mode = Mode::Shared,
                    bool acceptForeign = false, const QString& password = {});
    bool isServer() const { return server_; }
    // The password the user typed for the server in this run, used where the
    // server wants one and the client's files give none. Kept in memory only, for
    // this run; never written or shown.
    static void SetSessionPassword(const QString& password);
    // The years whose tables the server holds, oldest first.
    static QVector<int> ServerYears(const ServerTarget& target, const QString& password = {});
    // Adds the records of another year's schema on the same server to this one's
    // tables (fields both have), record numbers kept; for bringing a year forward.
    void copyServerYear(int fromYear);
    // Copies this year's tables into a new schema named after this one's with the
    // suffix ("krb2015_before_upgrade_20160104_093000"), beside it on the server;
    // returns its name. Years never include such a schema.
    QString keepServerCopy(const QString& suffix);
    const ServerTarget& serverTarget() const { return target_; }
    const QString& schema() const { return schema_; }
    // The objects of the file that are not the program's ("trigger X", ...).
    QStringList foreignObjects();
    void close();
    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }
    Mode mode() const { return mode_; }

    // Takes the file for this connection alone for a structure change; false when
    // another program has it open. restoreShared() gives it back.
    bool tryExclusive();
    void restoreShared();

    // Tables: names compared without regard to case.
    QStringList tableNames() const;
    bool hasTable(const QString& name) const;
    QString storedTableName(const QString& name) const; // "" when absent
    QVector<FieldDef> tableFields(const QString& name) const;
    void createTable(const QString& name, const FieldList& fields, const QString& autoField,
                     bool temporary = false);
    void renameTable(const QString& from, const QString& to);
    void dropTable(const QString& name);
    // Indexes on the parent numbers, the name order and missing languages; they keep
    // large files fast and change no field.
    void ensureIndexes();

    // Statements. execute returns the number of records affected.
    int execute(const QString& sql, const QVariantList& params = {});
    // typed: values typed by their column names; otherwise as stored.
    QVector<Row> select(const QString& sql, const QVariantList& params = {}, bool typed = true);
    // The rows one at a time, for results too large to hold: on a file only the
    // current row is in memory (a server's result is read whole first, as its
    // connection runs one statement at a time). f may run other statements; it
    // returns false to stop early. Values typed as by select.
    void each(const QString& sql, const QVariantList& params,
              const std::function<bool(const Row&)>& f);
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const { return lastInsertId_; }
    // Numbers for records about to be added to a table, taken in one go where the
    // engine can give them ahead (a server's sequence); empty where it numbers each
    // record only as it is added (a file). Numbers taken and not used are skipped.
    QVector<qint64> reserveNumbers(const QString& table, int count);
    // Adds records to a table (values in the order of fields), on a server all in
    // one statement; their numbers, where given, from reserveNumbers.
    void insertRows(const QString& table, const QStringList& fields,
                    const QVector<QVariantList>& rows);
    // Whether adding records many per statement pays: on a server each statement
    // is a round trip, on a file it is not.
    bool writesManyAtOnce() const { return server_; }

    // Transactions; nested ones are savepoints.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const { return depth_; }

    // RAII: rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(Database& db) : db_(db) { db_.beginTrans(); }
        ~Transaction() {
            if (!done_) try {
                    db_.rollback();
                } catch (...) {
                }
        }
        void commit() {
            db_.commitTrans();
            done_ = true;
        }

    private:
        Database& db_;
        bool done_ = false;
    };

    // Value conversions between the program's typed values and stored values.
    // toStored throws Failure: 3163 text too long, 6 overflow, 13 type mismatch.
    static QVariant toStored(FieldType type, int size, const QVariant& value);
    static QVariant fromStored(FieldType type, const QVariant& stored);
    // A stored value typed by its column name (raw when the name is no field).
    static QVariant typedByName(const QString& column, const QVariant& stored);
    // A value as reading it back from a column of that name gives it, once the
    // file has stored it.
    static QVariant asRead(const QString& column, const QVariant& value);

    // The collation that sorts names without regard to case, accents after the
    // plain letter: "ORDER BY Name1 COLLATE KRNAME".
    static constexpr const char* NameCollation = "KRNAME";
    // The collation's order of two names: -1, 0 or 1.
    static int CompareNames(const QString& a, const QString& b);
    // The failure of a file that is not one of the program's, or is damaged.
    static Failure UnrecognizedFile(const QString& path);
    // The employees who may work in Quebec (a Q and a C in the province, whatever
    // its case): the file's partial index EmployeeQuebec holds them, and a statement
    // whose condition is this one (on Prov, or Employee.Prov) is answered from it.
    static QString MayWorkInQuebec(const QString& province);
    // The statement that makes the collation on a PostgreSQL server: the function
    // krname_key(text), whose results sort under COLLATE "C" as the names sort here
    // (and are equal where the names are), for the Latin letters the program's
    // tables cover.
    static QString ServerNameKeySql();
    // A statement as the server reads it: the name collation through krname_key,
    // quoted names in lower case, the engine's few words of its own.
    static QString ServerSql(const QString& sql);

    // Set once a copy of the file was kept before a structure change.
    bool upgradeCopyKept = false;
    QString errorText() const;

private:
    QSqlQuery& prepared(const QString& sql);
    [[noreturn]] void fail(const QSqlError& e, const QString& sql) const;
    void checkReadable(bool everyPage);
    void awaitPageCheck();
    void registerCollation();

    QString path_;
    QString connName_;
    // The engine's connection and its prepared statements, kept out of this
    // header so that only the data layer sees the SQL library.
    struct Connection;
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<DbLock> lock_;
    Mode mode_ = Mode::Shared;
    bool open_ = false;
    int depth_ = 0;
    qint64 lastInsertId_ = 0;
    // Set while insertRows adds records numbered from the sequence itself.
    bool numbersReserved_ = false;
    QHash<QString, void*> rawCache_; // sqlite3_stmt* by statement text
    sqlite3* rawHandle() const;
    void clearStatements();

    // The server's side (server_engine.cpp).
    int serverExecute(const QString& sql, const QVariantList& params);
    QStringList serverTableNames() const;
    // Records given their own numbers: the table's next number (of one identity
    // column, or of each) follows the highest stored.
    void serverMoveSequence(const QString& table, const QString& column);
    void serverMoveSequences(const QString& table);
    QVector<FieldDef> serverTableFields(const QString& stored) const;
    void serverCreateTable(const QString& name, const FieldList& fields, const QString& autoField,
                           bool temporary);
    QStringList serverForeignObjects();
    bool serverLock(bool exclusive);
    void serverUnlock(bool exclusive);
    bool serverLockWaiting(bool exclusive, int timeoutMs);
    static QVariant ServerBindable(const QVariant& v);
    // A statement's server text, translated once per connection.
    const QString& serverText(const QString& sql);
    // The names of a result's columns as the statement (or the tables) spells
    // them, as the file's engine returns them: the server folds them to lower case.
    QVector<QString> serverColumnNames(const QString& sql, const QSqlRecord& record);

    bool server_ = false;
    ServerTarget target_;
    QString schema_;
    qint64 lockKey_ = 0;
    bool sharedHeld_ = false, exclusiveHeld_ = false;
};

// The failure a server's condition (its SQLSTATE) stands for.
int ServerFailureNumber(const QString& sqlState, const QString& text);

// The failure the engine condition stands for, from an SQLite error.
int FailureNumberFor(const QString& nativeCode, const QString& text);
