// libmdb's header wraps glib in extern "C", so glib must come first in C++.
#include <glib.h>
#include <mdbtools.h>

#include "jet_reader.h"

#include "currency.h"
#include "failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

// Flags in the high bits of a row's offset on its data page.
constexpr int kRowOffsetMask = 0x1fff;
// 1 January 100 and 31 December 9999, the first and last dates the engine stores.
constexpr double kFirstSerial = -657434.0;
constexpr double kLastSerial = 2958465.0;

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void Unreadable(const QString& path, const QString& what) {
    throw Failure(
        FailureNo::NotADatabase,
        QStringLiteral("'%1' cannot be read as a database of the older Windows format: %2. "
                       "The file may be damaged or incomplete.")
            .arg(Native(path), what));
}

// A string libmdb allocated.
class GText {
public:
    explicit GText(char* p) : p_(p) {}
    ~GText() { g_free(p_); }
    GText(const GText&) = delete;
    GText& operator=(const GText&) = delete;
    QString text() const { return p_ ? QString::fromUtf8(p_) : QString(); }

private:
    char* p_;
};

class TableDef {
public:
    explicit TableDef(MdbTableDef* t) : t_(t) {}
    ~TableDef() {
        if (t_) mdb_free_tabledef(t_);
    }
    TableDef(const TableDef&) = delete;
    TableDef& operator=(const TableDef&) = delete;
    MdbTableDef* operator->() const { return t_; }
    MdbTableDef* get() const { return t_; }

private:
    MdbTableDef* t_;
};

MdbColumn* ColumnAt(MdbTableDef* t, unsigned i) {
    return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
}

// The bytes a fixed-size value takes; 0 for the variable-size types.
int FixedSize(int type) {
    switch (type) {
    case JetType::Byte:
        return 1;
    case JetType::Integer:
        return 2;
    case JetType::Long:
    case JetType::Single:
        return 4;
    case JetType::Currency:
    case JetType::Double:
    case JetType::Date:
        return 8;
    default:
        return 0;
    }
}

} // namespace

struct JetReader::Impl {
    MdbHandle* mdb = nullptr;
    ~Impl() {
        if (mdb) mdb_close(mdb);
    }
    bool jet3() const { return mdb->f->jet_version == MDB_VER_JET3; }
    MdbCatalogEntry* entry(const QString& name) const {
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e) &&
                QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return e;
        }
        return nullptr;
    }
};

int JetTable::columnIndex(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QDate JetReader::DateFromSerial(double serial) {
    if (!std::isfinite(serial) || serial < kFirstSerial || serial >= kLastSerial + 1.0) return {};
    // Before 30 December 1899 the whole part counts days back while the fraction
    // still counts the time forward, so the day is the whole part towards zero.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(serial)));
}

JetReader::JetReader(const QString& path) : path_(path), d_(std::make_unique<Impl>()) {
    d_->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!d_->mdb) Unreadable(path, QStringLiteral("the file cannot be opened"));
    // The engine writes whole pages: a file that ends inside one was cut short,
    // and a reader would silently stop at the missing pages.
    const qint64 page = d_->mdb->fmt->pg_size;
    const qint64 size = QFileInfo(path).size();
    if (page <= 0 || size < 2 * page || size % page != 0)
        Unreadable(path, QStringLiteral("its size is not a whole number of pages"));
    if (!mdb_read_catalog(d_->mdb, MDB_TABLE))
        Unreadable(path, QStringLiteral("its list of tables cannot be read"));
}

JetReader::~JetReader() = default;

QStringList JetReader::tableNames() const {
    QStringList out;
    for (unsigned i = 0; i < d_->mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(d_->mdb->catalog, i));
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e))
            out << QString::fromUtf8(e->object_name);
    }
    return out;
}

QString JetReader::findTable(const QString& name) const {
    MdbCatalogEntry* e = d_->entry(name);
    return e ? QString::fromUtf8(e->object_name) : QString();
}

JetTable JetReader::readTable(const QString& name) const {
    MdbHandle* mdb = d_->mdb;
    MdbCatalogEntry* entry = d_->entry(name);
    if (!entry)
        throw Failure(FailureNo::NoSuchTable,
                      QStringLiteral("'%1' has no table %2.").arg(Native(path_), name));
    JetTable table;
    table.name = QString::fromUtf8(entry->object_name);
    TableDef t(mdb_read_table(entry));
    if (!t.get() || !mdb_read_columns(t.get()))
        Unreadable(path_,
                   QStringLiteral("the definition of the table %1 cannot be read").arg(table.name));

    const unsigned count = t->num_cols;
    for (unsigned i = 0; i < count; ++i) {
        const MdbColumn* col = ColumnAt(t.get(), i);
        JetColumn c;
        c.name = QString::fromUtf8(col->name);
        c.type = col->col_type;
        // Version 4 keeps text as UTF-16: the stored size is in bytes.
        c.size = c.type == JetType::Text ? (d_->jet3() ? col->col_size : col->col_size / 2) : 0;
        c.autoNumber = col->is_long_auto != 0;
        table.columns << c;
    }

    const int pageSize = static_cast<int>(mdb->fmt->pg_size);
    std::vector<MdbField> fields(count > 0 ? count : 1);
    mdb_rewind_table(t.get());
    // mdb_fetch_row skips deleted rows and leaves the row's page in pg_buf; the
    // row is cracked again here because the bound text cannot tell a null from
    // an empty text, nor read a date before 1900.
    while (count > 0 && mdb_fetch_row(t.get())) {
        const int recordNo = static_cast<int>(table.rows.size()) + 1;
        auto fault = [&](const QString& what) {
            Unreadable(
                path_,
                QStringLiteral("record %1 of the table %2 %3").arg(recordNo).arg(table.name, what));
        };
        int start = 0;
        size_t length = 0;
        if (mdb_find_row(mdb, static_cast<int>(t->cur_row) - 1, &start, &length) != 0)
            fault(QStringLiteral("cannot be found on its page"));
        start &= kRowOffsetMask;
        if (mdb_crack_row(t.get(), start, length, fields.data()) < 0)
            fault(QStringLiteral("cannot be taken apart"));

        QVector<QVariant> row(static_cast<int>(count));
        for (unsigned i = 0; i < count; ++i) {
            const MdbField& f = fields[i];
            const int index = f.colnum;
            if (index < 0 || index >= static_cast<int>(count))
                fault(QStringLiteral("has a field out of place"));
            const JetColumn& c = table.columns[index];
            auto fieldFault = [&](const QString& what) {
                fault(QStringLiteral("has a field %1 that %2").arg(c.name, what));
            };
            // Booleans live in the null mask: a set bit (not null) is True.
            if (c.type == JetType::Boolean) {
                row[index] = f.is_null == 0;
                continue;
            }
            if (f.is_null) continue; // stays a null QVariant
            const int fixed = FixedSize(c.type);
            if (f.start < 0 || f.siz < 0 || f.start + f.siz > pageSize || f.siz < fixed)
                fieldFault(QStringLiteral("lies outside its page"));
            const auto* p = mdb->pg_buf + f.start;
            switch (c.type) {
            case JetType::Byte:
                row[index] = int(*p);
                break;
            case JetType::Integer:
                row[index] = int(qFromLittleEndian<qint16>(p));
                break;
            case JetType::Long:
                row[index] = int(qFromLittleEndian<qint32>(p));
                break;
            case JetType::Single:
                row[index] = mdb_get_single(mdb->pg_buf, f.start);
                break;
            case JetType::Double:
                row[index] = mdb_get_double(mdb->pg_buf, f.start);
                break;
            case JetType::Currency: {
                // libmdb writes the 64-bit amount out with four decimals; read
                // that text exactly, never through a binary fraction.
                const GText text(mdb_money_to_string(mdb, f.start));
                const std::optional<Currency> amount = Currency::parseDecimal(text.text());
                if (!amount) fieldFault(QStringLiteral("is no amount"));
                row[index] = QVariant::fromValue(*amount);
                break;
            }
            case JetType::Date: {
                // Read from the stored number: libmdb cannot format dates before
                // 1900, and the empty date is in year 100.
                const QDate date = DateFromSerial(mdb_get_double(mdb->pg_buf, f.start));
                if (!date.isValid()) fieldFault(QStringLiteral("is no date"));
                row[index] = date;
                break;
            }
            case JetType::Text:
            case JetType::Memo:
                if (f.siz == 0) {
                    row[index] = QStringLiteral(""); // empty, not null
                } else {
                    const GText text(mdb_col_to_string(mdb, mdb->pg_buf, f.start, c.type, f.siz));
                    row[index] = text.text();
                }
                break;
            default:
                break; // a type the program never used reads as null
            }
        }
        table.rows << row;
    }
    // Pages missing from a damaged file make libmdb stop early without a word.
    if (static_cast<qint64>(table.rows.size()) != static_cast<qint64>(t->num_rows))
        Unreadable(path_, QStringLiteral("the table %1 holds %2 records, of which %3 could be read")
                              .arg(table.name)
                              .arg(t->num_rows)
                              .arg(table.rows.size()));
    return table;
}
