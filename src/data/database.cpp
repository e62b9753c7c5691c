#include "database.h"
#include "database_internal.h"

#include "conversions.h"
#include "failure.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <future>

namespace {

constexpr int kApplicationId = 0x4B525556; // marks files written by this program
QAtomicInt g_connectionSerial;
// How long opening shared waits for another program's exclusive hold to end.
constexpr int kSharedWaitMs = 5000;

QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Collation key parts: the letters without accents and case first, then the
// accented letters without case; case alone never makes two names differ.
QString slowBaseKey(const QString& s) {
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

// The key of each Latin letter, worked out once: sorting a company's names
// compares them many times, and normalizing each time is slow.
constexpr char16_t kLatinEnd = 0x0250;
const std::array<QString, kLatinEnd>& LatinKeys() {
    static const std::array<QString, kLatinEnd> keys = [] {
        std::array<QString, kLatinEnd> k;
        for (char16_t c = 0; c < kLatinEnd; ++c)
            k[c] = slowBaseKey(QString(QChar(c)));
        return k;
    }();
    return keys;
}

// The case-folded form of each Latin letter, which breaks ties between names
// whose keys are equal.
const std::array<QString, kLatinEnd>& LatinFolds() {
    static const std::array<QString, kLatinEnd> folds = [] {
        std::array<QString, kLatinEnd> f;
        for (char16_t c = 0; c < kLatinEnd; ++c)
            f[c] = QString(QChar(c)).toCaseFolded();
        return f;
    }();
    return folds;
}

QString baseKey(const QString& s) {
    const auto& keys = LatinKeys();
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c.unicode() >= kLatinEnd) return slowBaseKey(s);
        out.append(keys[c.unicode()]);
    }
    return out;
}

// One code point of UTF-8 text; -1 when the bytes are not well formed.
int NextCodePoint(const unsigned char* p, int n, int& i) {
    const unsigned char c = p[i++];
    if (c < 0x80) return c;
    int extra, cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return -1;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= n || (p[i] & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (p[i++] & 0x3F);
    }
    return cp;
}

// Code points, one at a time, of UTF-8 bytes or of UTF-16 text (whose
// surrogates lie beyond the Latin table anyway); -1 when not well formed.
struct Utf8Text {
    const unsigned char* p;
    int n;
    int codePoint(int& i) const { return NextCodePoint(p, n, i); }
};
struct Utf16Text {
    const QChar* p;
    int n;
    int codePoint(int& i) const { return p[i++].unicode(); }
};

// The order of two names' forms under a table of Latin letters (their keys, or
// their case-folded forms), worked out letter by letter without building them:
// -1, 0 or 1, or 2 when a letter is outside the table (the caller then builds
// the forms).
template <typename Text>
int compareLatin(const std::array<QString, kLatinEnd>& table, const Text& ta, const Text& tb) {
    struct Side {
        const Text& text;
        int i = 0;
        const QString* form = nullptr;
        qsizetype at = 0;
    };
    // The next unit of a side's form: -1 at its end, -2 outside the table.
    const auto next = [&table](Side& s) -> int {
        while (!s.form || s.at >= s.form->size()) {
            if (s.i >= s.text.n) return -1;
            const int cp = s.text.codePoint(s.i);
            if (cp < 0 || cp >= kLatinEnd) return -2;
            s.form = &table[cp];
            s.at = 0;
        }
        return s.form->at(s.at++).unicode();
    };
    Side a{ta}, b{tb};
    for (;;) {
        const int ca = next(a), cb = next(b);
        if (ca == -2 || cb == -2) return 2;
        if (ca != cb) return ca < cb ? -1 : 1; // the end (-1) sorts first
        if (ca == -1) return 0;
    }
}

// Keys first; where they are equal, the case-folded names break the tie.
template <typename Text> int compareLatinNames(const Text& a, const Text& b) {
    const int c = compareLatin(LatinKeys(), a, b);
    return c == 0 ? compareLatin(LatinFolds(), a, b) : c;
}

int compareNames(const QString& a, const QString& b) {
    int c = compareLatinNames(Utf16Text{a.constData(), int(a.size())},
                              Utf16Text{b.constData(), int(b.size())});
    if (c != 2) return c;
    c = baseKey(a).compare(baseKey(b));
    if (c == 0) c = a.toCaseFolded().compare(b.toCaseFolded());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int collate(void*, int la, const void* a, int lb, const void* b) {
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    // Plain ASCII on both sides (most names): letters compare without case, and
    // names that differ in case alone are equal.
    bool ascii = true;
    for (int i = 0; i < la && ascii; ++i)
        ascii = pa[i] < 0x80;
    for (int i = 0; i < lb && ascii; ++i)
        ascii = pb[i] < 0x80;
    if (ascii) {
        const int n = la < lb ? la : lb;
        for (int i = 0; i < n; ++i) {
            const int ca = (pa[i] >= 'A' && pa[i] <= 'Z') ? pa[i] + 32 : pa[i];
            const int cb = (pb[i] >= 'A' && pb[i] <= 'Z') ? pb[i] + 32 : pb[i];
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        return la == lb ? 0 : (la < lb ? -1 : 1);
    }
    if (const int c = compareLatinNames(Utf8Text{pa, la}, Utf8Text{pb, lb}); c != 2) return c;
    return compareNames(QString::fromUtf8(static_cast<const char*>(a), la),
                        QString::fromUtf8(static_cast<const char*>(b), lb));
}

// Every page of the file read on a connection of its own, as a file's first use
// goes on: whether it is damaged. A file another program holds too long to be read
// is not called damaged.
bool CheckEveryPage(const QString& path, const char* collation) {
    bool damaged = false;
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 15000);
        rc = sqlite3_create_collation(h, collation, SQLITE_UTF8, nullptr, collate);
    }
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(h, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        damaged = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") != 0;
    else
        damaged = (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return damaged;
}

QString typeDecl(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN DEFAULT 0");
    case FieldType::Integer:
        return QStringLiteral("SMALLINT DEFAULT 0");
    case FieldType::Long:
        return QStringLiteral("INTEGER DEFAULT 0");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY DEFAULT 0");
    case FieldType::Date:
        return QStringLiteral("DATETIME");
    case FieldType::Text:
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE CHECK (length(%2) <= %1)")
            .arg(f.size)
            .arg(quoted(f.name));
    }
    return {};
}

bool typeFromDecl(const QString& declIn, FieldType* type, int* size) {
    const QString decl = declIn.trimmed().toUpper();
    *size = 0;
    if (decl.startsWith(QLatin1String("BOOLEAN")) || decl.startsWith(QLatin1String("BIT")))
        *type = FieldType::Boolean;
    else if (decl.startsWith(QLatin1String("SMALLINT")))
        *type = FieldType::Integer;
    else if (decl.startsWith(QLatin1String("INTEGER")) || decl.startsWith(QLatin1String("LONG")))
        *type = FieldType::Long;
    else if (decl.startsWith(QLatin1String("CURRENCY")))
        *type = FieldType::Currency;
    else if (decl.startsWith(QLatin1String("DATETIME")) || decl.startsWith(QLatin1String("DATE")))
        *type = FieldType::Date;
    else if (decl.startsWith(QLatin1String("VARCHAR")) || decl.startsWith(QLatin1String("TEXT"))) {
        *type = FieldType::Text;
        int open = decl.indexOf(QLatin1Char('(')), close = decl.indexOf(QLatin1Char(')'));
        if (open > 0 && close > open) *size = decl.mid(open + 1, close - open - 1).toInt();
    } else
        return false;
    return true;
}

QString isoDate(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Whole number of a value, halves to even; false when it is no number.
bool wholeNumber(const QVariant& v, long double* out) {
    long double x;
    if (!NumericValue(v, &x)) return false;
    long double r = std::nearbyint(x); // the default rounding mode rounds halves to even
    *out = r;
    return true;
}

} // namespace

int FailureNumberFor(const QString& nativeCode, const QString& text) {
    const int code = nativeCode.toInt() & 0xff;
    const QString t = text.toLower();
    if (t.contains(QLatin1String("no such table"))) return FailureNo::NoSuchTable;
    if (t.contains(QLatin1String("no such column")) || t.contains(QLatin1String("has no column")))
        return FailureNo::UnknownField;
    if (t.contains(QLatin1String("unique constraint"))) return FailureNo::DuplicateValue;
    if (t.contains(QLatin1String("check constraint"))) return FailureNo::FieldTooSmall;
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return 3260;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return FailureNo::NotADatabase;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return 3051;
    case SQLITE_FULL:
        return 3026;
    case SQLITE_IOERR:
        return 3043;
    default:
        return FailureNo::Generic;
    }
}

namespace database_detail {
QString Quoted(const QString& identifier) {
    return quoted(identifier);
}
QString IsoDate(const QDate& d) {
    return isoDate(d);
}
int FailureNumber(const QString& nativeCode, const QString& text) {
    return FailureNumberFor(nativeCode, text);
}
} // namespace database_detail

Database::Database() : conn_(std::make_unique<Connection>()) {}

Database::~Database() {
    try {
        close();
    } catch (...) {
    }
}

DbFileKind Database::Detect(const QString& path) {
    QFile f(path);
    if (!f.exists()) return DbFileKind::Missing;
    if (!f.open(QIODevice::ReadOnly)) return DbFileKind::NotADatabase;
    const QByteArray head = f.read(32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return DbFileKind::Ours;
    // Files of the older engine: page 0 carries its signature at offset 4 and the
    // format version at offset 0x14 (0 for version 3, 1 or more for version 4).
    if (head.size() >= 0x15 && head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB"))
        return head.at(0x14) == 0 ? DbFileKind::Jet3 : DbFileKind::Jet4;
    return DbFileKind::NotADatabase;
}

void Database::Create(const QString& path) {
    if (QFileInfo::exists(path))
        throw Failure(3204, QStringLiteral("Database '%1' already exists.").arg(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("The database '%1' cannot be created: the folder '%2' does "
                                     "not exist or cannot be written.")
                          .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(folder)));
    const QString name =
        QStringLiteral("kr-create-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        bool ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId)) &&
                 q.exec(QStringLiteral("PRAGMA user_version = 1"));
        }
        const QString err = db.lastError().text();
        db.close();
        if (!ok) {
            QSqlDatabase::removeDatabase(name);
            QFile::remove(path);
            throw Failure(3051, QStringLiteral("The database '%1' cannot be created: %2")
                                    .arg(QDir::toNativeSeparators(path), err));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void Database::open(const QString& path, Mode mode, bool acceptForeign, PageCheck check) {
    close();
    const QString native = QDir::toNativeSeparators(path);
    switch (Detect(path)) {
    case DbFileKind::Missing:
        throw Failure(3024, QStringLiteral("Could not find file '%1'.").arg(native));
    case DbFileKind::Jet3:
    case DbFileKind::Jet4:
        throw Failure(FailureNo::NotADatabase,
                      QStringLiteral("'%1' is a database of the older Windows format; it must be "
                                     "converted before it can be opened.")
                          .arg(native));
    case DbFileKind::NotADatabase:
        throw UnrecognizedFile(path);
    case DbFileKind::Ours:
        break;
    }
    QFileInfo info(path);
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        throw Failure(3051, QStringLiteral("The database '%1' cannot be written. Check that you "
                                           "may write to the file and to its folder.")
                                .arg(native));

    auto lock = std::make_unique<DbLock>(path);
    // A program that holds the file for itself only to make it or change its
    // structure lets go within moments; one that keeps it longer is reported.
    if (mode == Mode::Shared ? !lock->lockSharedWaiting(kSharedWaitMs) : !lock->lockExclusive()) {
        if (mode == Mode::Shared)
            throw Failure(FailureNo::OpenedExclusively,
                          QStringLiteral("Could not use '%1'; file already in use.").arg(native));
        throw Failure(FailureNo::InUse,
                      QStringLiteral("The database '%1' is already in use by another person or "
                                     "process.")
                          .arg(native));
    }

    connName_ = QStringLiteral("kr-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    conn_->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName_);
    conn_->db.setDatabaseName(path);
    conn_->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!conn_->db.open()) {
        const QString err = conn_->db.lastError().text();
        conn_->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connName_);
        throw Failure(3051,
                      QStringLiteral("The database '%1' cannot be opened: %2").arg(native, err));
    }
    path_ = path;
    mode_ = mode;
    upgradeCopyKept = false;
    lock_ = std::move(lock);
    open_ = true;
    try {
        // Before anything reads the structure: an index in the name order needs it.
        registerCollation();
        // A file the program goes on using at once is read page by page alongside.
        const bool alongside = check == PageCheck::Alongside && mode == Mode::Shared;
        checkReadable(!alongside);
        if (!acceptForeign) {
            const QStringList foreign = foreignObjects();
            if (!foreign.isEmpty())
                throw Failure(
                    FailureNo::ForeignObjects,
                    QStringLiteral("The database '%1' holds what the program never puts there "
                                   "(%2), which could change or remove records. It was not used.")
                        .arg(native, foreign.join(QStringLiteral(", "))));
        }
        execute(QStringLiteral("PRAGMA synchronous = FULL"));
        if (alongside)
            conn_->pageCheck = std::async(std::launch::async, CheckEveryPage, path, NameCollation);
    } catch (...) {
        close();
        throw;
    }
}

Failure Database::UnrecognizedFile(const QString& path) {
    return Failure(FailureNo::NotADatabase,
                   QStringLiteral("Unrecognized database format '%1'. The file is not a "
                                  "Korimbo Ruva database, or it is damaged.")
                       .arg(QDir::toNativeSeparators(path)));
}

QString Database::MayWorkInQuebec(const QString& province) {
    return QStringLiteral("instr(upper(%1), 'Q') > 0 AND instr(upper(%1), 'C') > 0").arg(province);
}

bool Database::pageCheckDone() const {
    return !conn_->pageCheck.valid() ||
           conn_->pageCheck.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool Database::foundDamaged() {
    if (conn_->pageCheck.valid()) conn_->pageDamaged = conn_->pageCheck.get();
    return conn_->pageDamaged;
}

void Database::awaitPageCheck() {
    if (!foundDamaged()) return;
    throw UnrecognizedFile(path_);
}

void Database::checkReadable(bool everyPage) {
    QVariant id, tables;
    try {
        id = scalar(QStringLiteral("PRAGMA application_id"));
        tables = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                       "name NOT LIKE 'sqlite%'"));
        // Reading every page finds most damage before anything is typed into the file.
        if (everyPage) {
            const QVariant check = scalar(QStringLiteral("PRAGMA quick_check(1)"));
            if (check.toString() != QLatin1String("ok"))
                throw Failure(FailureNo::NotADatabase, check.toString());
        }
    } catch (const Failure&) {
        throw UnrecognizedFile(path_);
    }
    const int appId = id.toInt();
    // A file of another program is never taken over, even when it is an SQLite file.
    if (appId != kApplicationId && !(appId == 0 && (tables.toInt() == 0 || hasTable("Company"))))
        throw Failure(FailureNo::NotADatabase,
                      QStringLiteral("'%1' belongs to another program; it is not a Korimbo Ruva "
                                     "database.")
                          .arg(QDir::toNativeSeparators(path_)));
    if (appId == 0 && mode_ == Mode::Exclusive)
        execute(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
}

QStringList Database::foreignObjects() {
    if (server_) return serverForeignObjects();
    // The program's own: its three tables, the figures the user gave where a year's
    // data has none, the engine's bookkeeping, the indexes ensureIndexes makes and
    // the engine's own indexes for them.
    // TEMP is the work table of a structure upgrade, which a killed upgrade may
    // leave; the upgrade removes it.
    static const QStringList tables = {QStringLiteral("Company"), QStringLiteral("Employee"),
                                       QStringLiteral("Vehicle"), QStringLiteral("UserFigure"),
                                       QStringLiteral("TEMP")};
    static const QStringList indexes = {
        QStringLiteral("EmployeeCompany"),    QStringLiteral("EmployeeName"),
        QStringLiteral("EmployeeNoLanguage"), QStringLiteral("EmployeeQuebec"),
        QStringLiteral("VehicleEmployee"),    QStringLiteral("VehicleCompany")};
    QStringList out;
    for (const Row& r : select(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master"))) {
        const QString type = r.at(0).toString(), name = r.at(1).toString(),
                      table = r.at(2).toString();
        const bool engine = name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
        bool ours = false;
        if (type == QLatin1String("table"))
            ours = engine || tables.contains(name, Qt::CaseInsensitive);
        else if (type == QLatin1String("index"))
            ours = tables.contains(table, Qt::CaseInsensitive) &&
                   (engine || indexes.contains(name, Qt::CaseInsensitive));
        if (!ours) out << type + QLatin1Char(' ') + name;
    }
    return out;
}

int Database::CompareNames(const QString& a, const QString& b) {
    return compareNames(a, b);
}

namespace {
// A text as an SQL literal.
QString SqlText(const QString& t) {
    QString q = t;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// An expression giving every letter of s its form in a table of Latin letters,
// with the server's own functions: the letters whose form is one letter through
// one translate(), those of several letters through replace() first, those with
// none dropped; marks (U+0300-U+036F) dropped too where dropMarks. Each form's
// own letters keep their form, so nothing is mapped twice.
QString MappedExpression(const std::array<QString, kLatinEnd>& table, bool dropMarks,
                         const QString& text) {
    QString expr = text;
    QString from, to, dropped;
    for (char16_t c = 1; c < kLatinEnd; ++c) {
        const QString& form = table[c];
        if (form.size() == 1) {
            if (form.at(0) != QChar(c)) from += QChar(c), to += form;
        } else if (form.isEmpty()) {
            dropped += QChar(c);
        } else {
            expr = QStringLiteral("replace(%1, %2, %3)")
                       .arg(expr, SqlText(QString(QChar(c))), SqlText(form));
        }
    }
    if (dropMarks)
        for (char16_t m = 0x0300; m <= 0x036F; ++m)
            dropped += QChar(m);
    return QStringLiteral("lower(translate(%1, %2, %3))")
        .arg(expr, SqlText(from + dropped), SqlText(to));
}
} // namespace

QString Database::ServerNameKeySql() {
    static const QString kText = QStringLiteral("(s COLLATE \"und-x-icu\")");
    static const QString kWithoutAccents = QStringLiteral(
        "regexp_replace(normalize(s, NFD) COLLATE \"und-x-icu\", '[\u0300-\u036F]', '', 'g')");
    // The program's own tables of keys and case-folded forms, letter by letter; a
    // combining mark outside a letter adds nothing to the key, as it does in the
    // program; other letters beyond the tables go by lower().
    static const QString sql =
        // Plain ASCII (most names) needs no table: its key and its folded form are
        // both the lower-case text. The text is taken under the root locale of
        // Unicode (deterministic, so its patterns work; lower() for every letter,
        // whatever the database's locale), whatever the column compares by. One
        // expression, not strict (a null gives a null all the same), so that the
        // server computes it in line.
        //
        // A name whose letters are plain letters with accents (most names that are
        // not plain ASCII) has for its key the text without its accents, and for its
        // folded form the lower-case text, unless it holds one of the few letters
        // whose folded form is not their lower case; others go letter by letter.
        QStringLiteral("CREATE OR REPLACE FUNCTION krname_key(s text) RETURNS text LANGUAGE sql "
                       "IMMUTABLE PARALLEL SAFE AS $kr$ SELECT CASE "
                       "WHEN %3 ~ '^[\\x01-\\x7f]*$' THEN lower(%3) || chr(1) || lower(%3) "
                       "WHEN %4 ~ '^[\\x01-\\x7f]*$' AND %3 !~ '[\u00B5\u00DF\u0130\u0149\u017F"
                       "\u01F0]' THEN lower(%4) || chr(1) || lower(%3) "
                       "ELSE %1 || chr(1) || %2 END $kr$")
            .arg(MappedExpression(LatinKeys(), true, kText),
                 MappedExpression(LatinFolds(), false, kText), kText, kWithoutAccents);
    return sql;
}

bool Database::AddNameCollation(const QSqlDatabase& connection) {
    const QVariant v = connection.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
        sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
        return handle && sqlite3_create_collation(handle, NameCollation, SQLITE_UTF8, nullptr,
                                                  collate) == SQLITE_OK;
    }
    return false;
}

void Database::registerCollation() {
    if (!AddNameCollation(conn_->db))
        throw Failure(FailureNo::Internal,
                      QStringLiteral("The name collation cannot be registered."));
}

void Database::close() {
    if (!open_ && !lock_ && !server_) return;
    while (depth_ > 0) {
        try {
            rollback();
        } catch (...) {
            depth_ = 0;
        }
    }
    // The server lets go of a connection's locks when it ends, but only once it has
    // seen the connection end: they are let go here first, so that another program
    // asking at once finds them free.
    if (server_ && (sharedHeld_ || exclusiveHeld_)) {
        try {
            scalar(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        } catch (...) {
            // A connection already lost holds nothing any more.
        }
    }
    // The reading alongside ends before the file is let go.
    if (conn_->pageCheck.valid()) conn_->pageCheck.wait();
    conn_->pageCheck = {};
    conn_->pageDamaged = false;
    conn_->cache.clear();
    clearStatements();
    sharedHeld_ = exclusiveHeld_ = false;
    server_ = false;
    if (conn_->db.isValid()) conn_->db.close();
    conn_->db = QSqlDatabase();
    if (!connName_.isEmpty()) QSqlDatabase::removeDatabase(connName_);
    connName_.clear();
    if (lock_) lock_->unlock();
    lock_.reset();
    open_ = false;
}

bool Database::tryExclusive() {
    if (server_) {
        if (exclusiveHeld_) return true;
        // Another program's shared hold keeps this one out; this program's own
        // shared hold is let go first and taken again when refused.
        serverUnlock(false);
        if (serverLock(true)) return true;
        serverLock(false);
        return false;
    }
    if (!lock_) return false;
    if (lock_->mode() == DbLock::Mode::Exclusive) return true;
    return lock_->lockExclusive();
}

void Database::restoreShared() {
    if (server_) {
        if (mode_ == Mode::Shared && exclusiveHeld_) {
            serverUnlock(true);
            serverLock(false);
        }
        return;
    }
    if (lock_ && mode_ == Mode::Shared && lock_->mode() == DbLock::Mode::Exclusive)
        lock_->lockShared();
}

QString Database::errorText() const {
    return conn_->db.lastError().text();
}

void Database::fail(const QSqlError& e, const QString& sql) const {
    QString text = e.databaseText();
    if (text.isEmpty()) text = e.text();
    if (server_) {
        // The server's first line, without its "ERROR:" and the condition's code.
        static const QRegularExpression severity(QStringLiteral("^\\s*(ERROR|FATAL):\\s*"));
        text = text.remove(severity).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    const int no = server_ ? ServerFailureNumber(e.nativeErrorCode(), text)
                           : FailureNumberFor(e.nativeErrorCode(), text);
    QString description;
    switch (no) {
    case FailureNo::NoSuchTable:
        description = QStringLiteral("The input table or query cannot be found (%1).").arg(text);
        break;
    case FailureNo::UnknownField:
        description = QStringLiteral("Too few parameters: a field named in the statement does not "
                                     "exist (%1).")
                          .arg(text);
        break;
    case FailureNo::DuplicateValue:
        description = QStringLiteral("The changes were not successful because they would create "
                                     "duplicate values (%1).")
                          .arg(text);
        break;
    case FailureNo::FieldTooSmall:
        description = QStringLiteral("The field is too small to accept the amount of data you "
                                     "attempted to add.");
        break;
    case 3260:
        description = QStringLiteral("Couldn't update; the database is currently locked by "
                                     "another user.");
        break;
    case FailureNo::PermissionDenied:
        description = QStringLiteral("The server lets this account only read the database: the "
                                     "change was refused and nothing of it was written (%1).")
                          .arg(text.trimmed());
        break;
    default:
        description = text;
        break;
    }
    Q_UNUSED(sql);
    throw Failure(no, description);
}

QSqlQuery& Database::prepared(const QString& sql) {
    if (!open_)
        throw Failure(3420, QStringLiteral("Object invalid or no longer set: the database "
                                           "is not open."));
    auto it = conn_->cache.find(sql);
    if (it == conn_->cache.end()) {
        QSqlQuery q(conn_->db);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) fail(q.lastError(), sql);
        if (conn_->cache.size() > 200) conn_->cache.clear();
        it = conn_->cache.insert(sql, q);
    }
    return it.value();
}

namespace {
// One value as the engine stores it: the one place that says how each of the
// program's types is bound. Booleans 0/1, money as integer ten-thousandths,
// dates as ISO text, whole numbers as integers, other numbers as reals, bytes
// as a blob, anything else as its text.
struct Bound {
    enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray blob;
};

Bound ToBound(const QVariant& v) {
    Bound b;
    if (!v.isValid() || v.isNull()) return b;
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        b.kind = Bound::Kind::Integer;
        b.integer = v.value<Currency>().raw();
        return b;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        b.kind = Bound::Kind::Integer;
        b.integer = v.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
        b.kind = Bound::Kind::Integer;
        b.integer = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.kind = Bound::Kind::Real;
        b.real = v.toDouble();
        break;
    case QMetaType::QByteArray:
        b.kind = Bound::Kind::Blob;
        b.blob = v.toByteArray();
        break;
    case QMetaType::QDate:
        b.kind = Bound::Kind::Text;
        b.text = isoDate(v.toDate());
        break;
    case QMetaType::QDateTime:
        b.kind = Bound::Kind::Text;
        b.text = isoDate(v.toDateTime().date());
        break;
    default:
        b.kind = Bound::Kind::Text;
        b.text = v.toString();
        break;
    }
    return b;
}

// The same value for the Qt driver's binding.
QVariant bindable(const QVariant& v) {
    const Bound b = ToBound(v);
    switch (b.kind) {
    case Bound::Kind::Null:
        return QVariant();
    case Bound::Kind::Integer:
        return b.integer;
    case Bound::Kind::Real:
        return b.real;
    case Bound::Kind::Text:
        return b.text;
    case Bound::Kind::Blob:
        return b.blob;
    }
    return QVariant();
}

// The same value bound to a statement of the engine.
int BindTo(sqlite3_stmt* st, int index, const QVariant& v) {
    const Bound b = ToBound(v);
    switch (b.kind) {
    case Bound::Kind::Null:
        return sqlite3_bind_null(st, index);
    case Bound::Kind::Integer:
        return sqlite3_bind_int64(st, index, b.integer);
    case Bound::Kind::Real:
        return sqlite3_bind_double(st, index, b.real);
    case Bound::Kind::Text:
        return sqlite3_bind_text16(st, index, b.text.utf16(), int(b.text.size() * sizeof(char16_t)),
                                   SQLITE_TRANSIENT);
    case Bound::Kind::Blob:
        return sqlite3_bind_blob(st, index, b.blob.constData(), int(b.blob.size()),
                                 SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}
} // namespace

QVariant database_detail::Bindable(const QVariant& v) {
    return bindable(v);
}

// Statements that change records run straight on the engine's connection: the
// Qt driver spends more on binding each value than the engine spends on the
// statement, which shows on files of many thousand lines.
int Database::execute(const QString& sql, const QVariantList& params) {
    if (!open_)
        throw Failure(3420, QStringLiteral("Object invalid or no longer set: the database "
                                           "is not open."));
    if (server_) return serverExecute(sql, params);
    sqlite3* h = rawHandle();
    sqlite3_stmt* st = nullptr;
    auto it = rawCache_.find(sql);
    if (it != rawCache_.end()) {
        st = static_cast<sqlite3_stmt*>(it.value());
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(h));
            const int code = sqlite3_extended_errcode(h);
            sqlite3_finalize(st);
            fail(QSqlError(QString(), message, QSqlError::StatementError, QString::number(code)),
                 sql);
        }
        if (rawCache_.size() > 200) clearStatements();
        rawCache_.insert(sql, st);
    }
    // Nothing is written into a file before it is known to be sound.
    if (conn_->pageCheck.valid() || conn_->pageDamaged)
        if (!sqlite3_stmt_readonly(st)) awaitPageCheck();
    for (int i = 0; i < params.size(); ++i) {
        const int rc = BindTo(st, i + 1, params[i]);
        if (rc != SQLITE_OK) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            fail(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(h)),
                           QSqlError::StatementError, QString::number(rc)),
                 sql);
        }
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        const int code = sqlite3_extended_errcode(h);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        fail(QSqlError(QString(), message, QSqlError::StatementError, QString::number(code)), sql);
    }
    const int n = sqlite3_changes(h);
    lastInsertId_ = sqlite3_last_insert_rowid(h);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return n;
}

sqlite3* Database::rawHandle() const {
    const QVariant v = conn_->db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
        sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
        if (handle) return handle;
    }
    throw Failure(FailureNo::Internal, QStringLiteral("The database connection is not available."));
}

void Database::clearStatements() {
    for (void* st : std::as_const(rawCache_))
        sqlite3_finalize(static_cast<sqlite3_stmt*>(st));
    rawCache_.clear();
}

namespace {
// Reads a result's rows into f, typed by column name where asked: next() moves
// to the next row (false after the last), value(i) reads a field of it.
template <typename Next, typename Value>
void ReadRows(Next next, Value value, const QVector<QString>& names, bool typed,
              const std::function<bool(Row&&)>& f) {
    const int n = static_cast<int>(names.size());
    QVector<FieldType> types(n);
    QVector<bool> isTyped(n);
    for (int i = 0; i < n; ++i)
        isTyped[i] = typed && FieldTypeByName(names[i], &types[i]);
    // Texts that repeat down a column (a province, a department, a cost type) are
    // kept once: the rows of a large report then cost little more than their
    // numbers. A column of distinct texts (names, serial numbers) is soon left be.
    struct Repeats {
        QHash<QString, QVariant> seen;
        bool open = true;
    };
    QVector<Repeats> repeats(n);
    const Row columns = Row::WithColumns(names);
    while (next()) {
        QVector<QVariant> values(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = value(i);
            QVariant& typedValue = values[i];
            typedValue =
                isTyped[i] ? Database::fromStored(types[i], v) : (v.isNull() ? QVariant() : v);
            Repeats& r = repeats[i];
            if (!r.open || typedValue.typeId() != QMetaType::QString) continue;
            const QString text = typedValue.toString();
            if (text.isEmpty() || text.size() > 40) continue;
            const auto found = r.seen.constFind(text);
            if (found != r.seen.constEnd())
                typedValue = found.value();
            else if (r.seen.size() < 256)
                r.seen.insert(text, typedValue);
            else
                r.open = false;
        }
        if (!f(columns.Sibling(std::move(values)))) break;
    }
}
} // namespace

QVector<Row> Database::select(const QString& sql, const QVariantList& params, bool typed) {
    QSqlQuery& q = prepared(server_ ? serverText(sql) : sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindable(params[i]));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        fail(e, sql);
    }
    QVector<Row> rows;
    const QSqlRecord rec = q.record();
    QVector<QString> names = server_ ? serverColumnNames(sql, rec) : QVector<QString>(rec.count());
    if (!server_)
        for (int i = 0; i < rec.count(); ++i)
            names[i] = rec.fieldName(i);
    ReadRows([&] { return q.next(); }, [&](int i) { return q.value(i); }, names, typed,
             [&](Row&& r) {
                 rows.append(std::move(r));
                 return true;
             });
    const QSqlError e = q.lastError();
    q.finish();
    if (e.isValid()) fail(e, sql);
    return rows;
}

void Database::each(const QString& sql, const QVariantList& params,
                    const std::function<bool(const Row&)>& f) {
    if (server_) {
        for (const Row& r : select(sql, params))
            if (!f(r)) break;
        return;
    }
    if (!open_)
        throw Failure(3420, QStringLiteral("Object invalid or no longer set: the database "
                                           "is not open."));
    // A statement of its own, read straight from the engine: f's statements may
    // fill and clear the shared ones, and a large result is read without the
    // driver's copy of each row.
    sqlite3* h = rawHandle();
    sqlite3_stmt* st = nullptr;
    const auto failure = [&](int code) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        fail(QSqlError(QString(), message, QSqlError::StatementError, QString::number(code)), sql);
    };
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        failure(sqlite3_extended_errcode(h));
    for (int i = 0; i < params.size(); ++i)
        if (const int rc = BindTo(st, i + 1, params[i]); rc != SQLITE_OK) failure(rc);
    const int n = sqlite3_column_count(st);
    QVector<QString> names(n);
    for (int i = 0; i < n; ++i)
        names[i] = QString::fromUtf8(sqlite3_column_name(st, i));
    int rc = SQLITE_ROW;
    // The values as the driver gives them: whole numbers 64-bit, texts as text.
    const auto value = [&](int i) -> QVariant {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, i);
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                              sqlite3_column_bytes(st, i));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, i)),
                           sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
        }
    };
    try {
        ReadRows([&] { return (rc = sqlite3_step(st)) == SQLITE_ROW; }, value, names, true,
                 [&](Row&& r) { return f(r); });
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) failure(sqlite3_extended_errcode(h));
    sqlite3_finalize(st);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    QVector<Row> rows = select(sql, params);
    if (rows.isEmpty() || rows.first().count() == 0) return {};
    return rows.first().at(0);
}

void Database::beginTrans() {
    if (depth_ == 0)
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        execute(QStringLiteral("SAVEPOINT kr%1").arg(depth_));
    ++depth_;
}

void Database::commitTrans() {
    if (depth_ <= 0)
        throw Failure(
            3034, QStringLiteral(
                      "You tried to commit or rollback without first beginning a transaction."));
    --depth_;
    if (depth_ == 0)
        execute(QStringLiteral("COMMIT"));
    else
        execute(QStringLiteral("RELEASE kr%1").arg(depth_));
}

void Database::rollback() {
    if (depth_ <= 0)
        throw Failure(
            3034, QStringLiteral(
                      "You tried to commit or rollback without first beginning a transaction."));
    --depth_;
    if (depth_ == 0) {
        execute(QStringLiteral("ROLLBACK"));
    } else {
        execute(QStringLiteral("ROLLBACK TO kr%1").arg(depth_));
        execute(QStringLiteral("RELEASE kr%1").arg(depth_));
    }
}

QStringList Database::tableNames() const {
    if (server_) return serverTableNames();
    QStringList out;
    QSqlQuery q(conn_->db);
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                              "LIKE 'sqlite%' ORDER BY rowid")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString Database::storedTableName(const QString& name) const {
    for (const QString& t : tableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
    if (server_) return {};
    // Tables private to the connection.
    QSqlQuery q(conn_->db);
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='table'")))
        while (q.next())
            if (q.value(0).toString().compare(name, Qt::CaseInsensitive) == 0)
                return q.value(0).toString();
    return {};
}

bool Database::hasTable(const QString& name) const {
    return !storedTableName(name).isEmpty();
}

QVector<FieldDef> Database::tableFields(const QString& name) const {
    QVector<FieldDef> out;
    const QString stored = storedTableName(name);
    if (stored.isEmpty()) return out;
    if (server_) return serverTableFields(stored);
    QSqlQuery q(conn_->db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(stored)))) return out;
    while (q.next()) {
        FieldDef f;
        f.name = q.value(1).toString();
        f.size = 0;
        // A column of a type this program never writes gets type code 0, so that
        // the structure check rebuilds the table.
        if (!typeFromDecl(q.value(2).toString(), &f.type, &f.size)) f.type = FieldType(0);
        f.autoNumber = q.value(5).toInt() > 0 && f.type == FieldType::Long;
        out.append(f);
    }
    return out;
}

void Database::createTable(const QString& name, const FieldList& fields, const QString& autoField,
                           bool temporary) {
    if (server_) return serverCreateTable(name, fields, autoField, temporary);
    QStringList cols;
    for (const FieldDef& f : fields.fields()) {
        if (!autoField.isEmpty() && f.name.compare(autoField, Qt::CaseInsensitive) == 0)
            cols << quoted(f.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        else
            cols << quoted(f.name) + QLatin1Char(' ') + typeDecl(f);
    }
    execute(QStringLiteral("CREATE %1TABLE %2 (%3)")
                .arg(temporary ? QStringLiteral("TEMP ") : QString(), quoted(name),
                     cols.join(QStringLiteral(", "))));
}

void Database::renameTable(const QString& from, const QString& to) {
    const QString stored = storedTableName(from);
    if (stored.isEmpty())
        throw Failure(FailureNo::ItemNotFound,
                      QStringLiteral("Item not found in this collection."));
    conn_->cache.clear();
    clearStatements();
    execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(stored), quoted(to)));
    // A table filled under another name (a structure change) numbers on from
    // its records, as the file's engine does.
    if (server_) serverMoveSequences(to);
}

void Database::dropTable(const QString& name) {
    const QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw Failure(FailureNo::ItemNotFound,
                      QStringLiteral("Item not found in this collection."));
    conn_->cache.clear();
    clearStatements();
    execute(QStringLiteral("DROP TABLE %1").arg(quoted(stored)));
}

void Database::ensureIndexes() {
    if (server_) {
        // Only what is missing: an account that may only read changes nothing.
        const struct {
            const char* name;
            const char* table;
            const char* field;
        } indexes[] = {{"employeecompany", "Employee", "CompanyNumber"},
                       {"vehicleemployee", "Vehicle", "EmployeeNumber"},
                       {"vehiclecompany", "Vehicle", "CompanyNumber"}};
        for (const auto& i : indexes)
            if (hasTable(QLatin1String(i.table)) &&
                scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = ? AND "
                                      "indexname = ?"),
                       {schema_, QLatin1String(i.name)})
                        .toInt() == 0)
                execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(QLatin1String(i.name), QLatin1String(i.table),
                                 QLatin1String(i.field)));
        return;
    }
    // Only what is missing: a file that has them all is not written to.
    const struct {
        const char* name;
        const char* table;
        QString columns;
    } indexes[] = {
        {"EmployeeCompany", "Employee", QStringLiteral("(CompanyNumber)")},
        // A company's employees in the name order without sorting them all: the first
        // of a large company come at once in the tree, the lists and the reports.
        {"EmployeeName", "Employee", QStringLiteral("(CompanyNumber, Name COLLATE KRNAME)")},
        // Those without a language, found without reading every employee.
        {"EmployeeNoLanguage", "Employee",
         QStringLiteral("(CompanyNumber) WHERE Language IS NULL OR Language = ''")},
        // Those who may work in Quebec, so that a report knows at once whether it
        // has a Quebec column.
        {"EmployeeQuebec", "Employee",
         QStringLiteral("(CompanyNumber) WHERE ") + MayWorkInQuebec(QStringLiteral("Prov"))},
        {"VehicleEmployee", "Vehicle", QStringLiteral("(EmployeeNumber)")},
        {"VehicleCompany", "Vehicle", QStringLiteral("(CompanyNumber)")}};
    QStringList present;
    for (const Row& r :
         select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        present << r.at(0).toString().toLower();
    for (const auto& i : indexes)
        if (!present.contains(QString::fromLatin1(i.name).toLower()) &&
            hasTable(QLatin1String(i.table)))
            execute(QStringLiteral("CREATE INDEX %1 ON %2 %3")
                        .arg(QLatin1String(i.name), QLatin1String(i.table), i.columns));
}

QVariant Database::toStored(FieldType type, int size, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    switch (type) {
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
                return 1;
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0 || t.isEmpty())
                return 0;
        }
        long double x;
        if (!NumericValue(value, &x)) break;
        return x != 0 ? 1 : 0;
    }
    case FieldType::Integer:
    case FieldType::Long: {
        long double x;
        if (!wholeNumber(value, &x)) {
            if (isText && value.toString().trimmed().isEmpty()) return QVariant();
            break;
        }
        const long double lo = type == FieldType::Integer ? -32768.0L : -2147483648.0L;
        const long double hi = type == FieldType::Integer ? 32767.0L : 2147483647.0L;
        if (x < lo || x > hi) throw Failure(FailureNo::Overflow, QStringLiteral("Overflow"));
        return qlonglong(x);
    }
    case FieldType::Currency: {
        if (value.metaType() == QMetaType::fromType<Currency>())
            return qlonglong(value.value<Currency>().raw());
        if (isText) {
            if (value.toString().trimmed().isEmpty()) return QVariant();
            if (auto c = Currency::parseDecimal(value.toString())) return qlonglong(c->raw());
        }
        long double x;
        if (!NumericValue(value, &x)) break;
        if (std::fabs(static_cast<double>(x)) > 922337203685477.0)
            throw Failure(FailureNo::Overflow, QStringLiteral("Overflow"));
        return qlonglong(Currency::fromDouble(static_cast<double>(x)).raw());
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate) {
            if (!value.toDate().isValid()) return QVariant();
            return isoDate(value.toDate());
        }
        if (value.typeId() == QMetaType::QDateTime) return isoDate(value.toDateTime().date());
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) return QVariant();
            const QDate d = ParseDateText(t);
            if (d.isValid()) return isoDate(d);
        }
        break;
    }
    case FieldType::Text: {
        const QString t = CStrX(value);
        if (size > 0 && t.size() > size)
            throw Failure(FailureNo::FieldTooSmall,
                          QStringLiteral("The field is too small to accept the amount of data you "
                                         "attempted to add."));
        return t;
    }
    }
    throw Failure(FailureNo::TypeMismatch, QStringLiteral("Data type conversion error."));
}

QVariant Database::fromStored(FieldType type, const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return QVariant();
    switch (type) {
    case FieldType::Boolean:
        return stored.toLongLong() != 0;
    case FieldType::Integer:
    case FieldType::Long:
        return stored.toInt();
    case FieldType::Currency:
        if (stored.typeId() == QMetaType::Double)
            return QVariant::fromValue(Currency::fromDouble(stored.toDouble() / Currency::Scale));
        return QVariant::fromValue(Currency::fromRaw(stored.toLongLong()));
    case FieldType::Date: {
        const QString t = stored.toString();
        QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        if (!d.isValid()) d = ParseDateText(t);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Text:
        return stored.toString();
    }
    return stored;
}

QVariant Database::asRead(const QString& column, const QVariant& value) {
    return typedByName(column, bindable(value));
}

QVariant Database::typedByName(const QString& column, const QVariant& stored) {
    FieldType t;
    if (FieldTypeByName(column, &t)) return fromStored(t, stored);
    return stored.isNull() ? QVariant() : stored;
}
