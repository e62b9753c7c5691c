/*
 * Reads and writes an import's employee or vehicle records, with the table and number field chosen
 * once at construction. Inserts take numbers reserved from the database in blocks of kAhead and
 * queue each row, grouped by its exact field list. A group is written when it reaches kAhead rows
 * or when flush runs, and pendingAt_ maps each queued number to its group and row. Methods that
 * read or update the employee or vehicle table flush first. The exception is
 * setVehicleDescription, which edits a queued row in place when it can. When the engine reserves
 * no numbers, each insert is a single INSERT numbered by the last insert id, and the statement
 * text is reused while the field list stays the same.
 */
#include "import_store.h"

#include "database.h"

namespace {

// Builds n comma-separated question marks, e.g. ?,?,? for n = 3; n = 0 gives an empty text.
QString Placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

// The vehicles flag picks the table and its number field together, and later statements use these
// two names.
ImportStore::ImportStore(Database& db, bool vehicles)
    : db_(db), vehicles_(vehicles),
      table_(vehicles ? QStringLiteral("Vehicle") : QStringLiteral("Employee")),
      numberField_(vehicles ? QStringLiteral("VehicleNumber") : QStringLiteral("EmployeeNumber")) {}

template <typename Build>
const QString& ImportStore::statement(LastStatement& last, const QStringList& names,
                                      Build&& build) {
    // The text is rebuilt only on the first call or when the field list differs from the last one.
    // The lists are compared name by name in order, so a reordered list counts as different.
    if (last.sql.isEmpty() || last.names != names) {
        last.names = names;
        last.sql = build();
    }
    return last.sql;
}

namespace {
// Numbers taken ahead at a time, and records written per flush at most.
constexpr int kAhead = 500;
} // namespace

Row ImportStore::company(int companyNumber) const {
    const QVector<Row> rows = db_.select(
        QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = ?"), {companyNumber});
    // A missing company gives an empty Row instead of a throw.
    return rows.isEmpty() ? Row() : rows.first();
}

QVector<Row> ImportStore::employees(int companyNumber) {
    // Queued inserts are written first, so the list includes employees added earlier in the same
    // import.
    flush();
    return db_.select(
        QStringLiteral("SELECT EmployeeNumber, FileNumber, Name, Prov, Salesperson FROM Employee "
                       "WHERE CompanyNumber = ? ORDER BY EmployeeNumber"),
        {companyNumber}, false);
}

QVector<Row> ImportStore::keys(int companyNumber, const QString& keyField) {
    flush();
    // keyField is one of the table's own field names, never text from the file.
    const QString sql =
        vehicles_
            ? QStringLiteral(
                  "SELECT VehicleNumber, %1, EmployeeNumber FROM Vehicle WHERE CompanyNumber = ? "
                  "ORDER BY VehicleNumber")
                  .arg(keyField)
            : QStringLiteral("SELECT EmployeeNumber, %1, 0 FROM Employee WHERE CompanyNumber = ? "
                             "ORDER BY EmployeeNumber")
                  .arg(keyField);
    return db_.select(sql, {companyNumber}, false);
}

void ImportStore::update(const QVector<int>& numbers, const QStringList& fields,
                         const QVariantList& values) {
    flush();
    // The update text is cached apart from the insert text. For example, fields Name, Prov give
    // "UPDATE Employee SET Name = ?, Prov = ? WHERE EmployeeNumber = ?".
    const QString& sql = statement(update_, fields, [&] {
        return QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") +
               fields.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ") +
               numberField_ + QStringLiteral(" = ?");
    });
    for (const int number : numbers) {
        // The same values go with each number, the number appended for the WHERE placeholder. An
        // empty numbers list runs no statement but still flushes.
        QVariantList params = values;
        params << number;
        db_.execute(sql, params);
    }
}

int ImportStore::insert(const QStringList& fields, const QVariantList& values) {
    // A new block of kAhead numbers is reserved once the last one is used up. An empty answer
    // turns ahead_ off, and from then on every insert goes in one by one.
    if (ahead_ && nextNumber_ >= numbers_.size()) {
        numbers_ = db_.reserveNumbers(table_, kAhead);
        nextNumber_ = 0;
        ahead_ = !numbers_.isEmpty();
    }
    if (ahead_) {
        const int number = static_cast<int>(numbers_[nextNumber_++]);
        // The number is the last field of every queued row; write and the refusal handling read it
        // back with row.last().
        const QStringList withNumber = QStringList(fields) << numberField_;
        qsizetype set = 0;
        // Groups are matched by their exact field list in a linear search; a list not seen before
        // starts a new group at the end.
        while (set < pending_.size() && pending_[set].fields != withNumber)
            ++set;
        if (set == pending_.size()) pending_.append({withNumber, {}});
        Pending& p = pending_[set];
        // The recorded position is the index the row takes in its group, which
        // setVehicleDescription uses to reach it.
        pendingAt_.insert(number, {set, p.rows.size()});
        p.rows.append(QVariantList(values) << number);
        // A group that reaches kAhead rows is written at once and its numbers leave pendingAt_;
        // other groups stay queued. The emptied group keeps its slot, so the group indexes stored
        // for other numbers remain valid.
        if (p.rows.size() >= kAhead) {
            // Written whole; the set starts again empty.
            write(p);
            for (const QVariantList& row : std::as_const(p.rows))
                pendingAt_.remove(row.last().toInt());
            p.rows.clear();
        }
        return number;
    }
    db_.execute(statement(insert_, fields,
                          [&] {
                              return QStringLiteral("INSERT INTO ") + table_ +
                                     QStringLiteral(" (") + fields.join(QStringLiteral(", ")) +
                                     QStringLiteral(") VALUES (") + Placeholders(fields.size()) +
                                     u')';
                          }),
                values);
    // Without numbers reserved ahead, the record's number is whatever the database reports as its
    // last insert id.
    return static_cast<int>(db_.lastInsertId());
}

Row ImportStore::vehicleForSteps(int vehicleNumber) {
    flush();
    const QVector<Row> rows =
        db_.select(QStringLiteral("SELECT VehicleNumber, Leased, GSTRate, Cost, GST, PST, "
                                  "DateAvailable, DateReturned, "
                                  "Description FROM Vehicle WHERE VehicleNumber = ?"),
                   {vehicleNumber});
    return rows.isEmpty() ? Row() : rows.first();
}

void ImportStore::updateVehicle(int vehicleNumber, const QStringList& fields,
                                const QVariantList& values) {
    flush();
    QVariantList params = values;
    params << vehicleNumber;
    db_.execute(QStringLiteral("UPDATE Vehicle SET ") + fields.join(QStringLiteral(" = ?, ")) +
                    QStringLiteral(" = ? WHERE VehicleNumber = ?"),
                params);
}

void ImportStore::setVehicleDescription(int vehicleNumber, const QString& description) {
    // A record not written yet is named before it is.
    if (const auto at = pendingAt_.constFind(vehicleNumber); at != pendingAt_.constEnd()) {
        Pending& p = pending_[at->first];
        if (const qsizetype column = p.fields.indexOf(QStringLiteral("Description")); column >= 0) {
            p.rows[at->second][column] = description;
            return;
        }
    }
    flush();
    db_.execute(QStringLiteral("UPDATE Vehicle SET Description = ? WHERE VehicleNumber = ?"),
                {description, vehicleNumber});
}

void ImportStore::flush() {
    // Nothing is written when no number is queued.
    if (pendingAt_.isEmpty()) return;
    for (const Pending& p : std::as_const(pending_))
        write(p);
    // The groups are cleared only after every one was written, so a throw from write leaves them
    // all still queued.
    pending_.clear();
    pendingAt_.clear();
}

void ImportStore::write(const Pending& p) {
    try {
        // All rows of a group first go in together, in one transaction.
        Database::Transaction batch(db_);
        db_.insertRows(table_, p.fields, p.rows);
        batch.commit();
    } catch (const std::exception&) {
        // Which record was refused: each written on its own, the first refused named.
        for (const QVariantList& row : p.rows) {
            // After a failed batch, rows are retried one per transaction, in order. At the first
            // that fails, its number (the row's last value) is kept for refusedNumber and that
            // exception is rethrown.
            try {
                Database::Transaction one(db_);
                db_.insertRows(table_, p.fields, {row});
                one.commit();
            } catch (const std::exception&) {
                refused_ = row.last().toInt();
                throw;
            }
        }
        // If every row goes in alone, the batch's own exception is still rethrown.
        throw;
    }
}
