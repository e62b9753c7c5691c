#include "import_store.h"

#include "database.h"

namespace {

QString Placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

ImportStore::ImportStore(Database& db, bool vehicles)
    : db_(db), vehicles_(vehicles),
      table_(vehicles ? QStringLiteral("Vehicle") : QStringLiteral("Employee")),
      numberField_(vehicles ? QStringLiteral("VehicleNumber") : QStringLiteral("EmployeeNumber")) {}

template <typename Build>
const QString& ImportStore::statement(LastStatement& last, const QStringList& names,
                                      Build&& build) {
    if (last.sql.isEmpty() || last.names != names) {
        last.names = names;
        last.sql = build();
    }
    return last.sql;
}

Row ImportStore::company(int companyNumber) const {
    const QVector<Row> rows = db_.select(
        QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = ?"), {companyNumber});
    return rows.isEmpty() ? Row() : rows.first();
}

QVector<Row> ImportStore::employees(int companyNumber) const {
    return db_.select(
        QStringLiteral("SELECT EmployeeNumber, FileNumber, Name, Prov, Salesperson FROM Employee "
                       "WHERE CompanyNumber = ? ORDER BY EmployeeNumber"),
        {companyNumber}, false);
}

QVector<Row> ImportStore::keys(int companyNumber, const QString& keyField) const {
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
    const QString& sql = statement(update_, fields, [&] {
        return QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") +
               fields.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ") +
               numberField_ + QStringLiteral(" = ?");
    });
    for (const int number : numbers) {
        QVariantList params = values;
        params << number;
        db_.execute(sql, params);
    }
}

int ImportStore::insert(const QStringList& fields, const QVariantList& values) {
    db_.execute(statement(insert_, fields,
                          [&] {
                              return QStringLiteral("INSERT INTO ") + table_ +
                                     QStringLiteral(" (") + fields.join(QStringLiteral(", ")) +
                                     QStringLiteral(") VALUES (") + Placeholders(fields.size()) +
                                     u')';
                          }),
                values);
    return static_cast<int>(db_.lastInsertId());
}

Row ImportStore::vehicleForSteps(int vehicleNumber) const {
    const QVector<Row> rows =
        db_.select(QStringLiteral("SELECT VehicleNumber, Leased, GSTRate, Cost, GST, PST, "
                                  "DateAvailable, DateReturned, "
                                  "Description FROM Vehicle WHERE VehicleNumber = ?"),
                   {vehicleNumber});
    return rows.isEmpty() ? Row() : rows.first();
}

void ImportStore::updateVehicle(int vehicleNumber, const QStringList& fields,
                                const QVariantList& values) {
    QVariantList params = values;
    params << vehicleNumber;
    db_.execute(QStringLiteral("UPDATE Vehicle SET ") + fields.join(QStringLiteral(" = ?, ")) +
                    QStringLiteral(" = ? WHERE VehicleNumber = ?"),
                params);
}

void ImportStore::setVehicleDescription(int vehicleNumber, const QString& description) {
    db_.execute(QStringLiteral("UPDATE Vehicle SET Description = ? WHERE VehicleNumber = ?"),
                {description, vehicleNumber});
}
