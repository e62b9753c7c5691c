/*
 * Reads a company's employees and vehicles for reports. Rows come either grouped by employee
 * straight from the stored tables, or through the per-connection table CVehicle that ReportTable
 * fills. Queries join Employee to Vehicle through EmployeesThenVehicles and take their columns
 * from ReportColumns, which gives the two shared number fields distinct names. EachEmployeeGroup
 * then cuts the ordered rows into one group per employee. ReportTable's begin and end wrap its
 * filling in a savepoint, and rows are buffered for engines that write many at once.
 * SelectReportRows reads CVehicle back, filtered and sorted. ForNextEmployeesStoredRows pages
 * through employees in name order, keeping its place in a NameOrderPlace between calls.
 */
#include "report_records.h"

#include "conversions.h"
#include "database.h"
#include "table_defs.h"

namespace {
// A company's employees joined to their vehicles, the employees read first: in
// the name order they come straight from the name index, each one's vehicles from
// the employee index in the order stored, and nothing is sorted. The vehicle's
// CompanyNumber and EmployeeNumber are the employee's. byNumber: the statement
// names its employees by number, and they are found by it (not by walking the
// company in the name index).
QString EmployeesThenVehicles(bool byNumber = false) {
    // A unary + on a column keeps SQLite from using an index for that term. Vehicle's company term
    // never gets one. With byNumber the employee's company term loses its index too, so the IN
    // list of employee numbers drives the lookup.
    return QStringLiteral("Employee CROSS JOIN Vehicle WHERE Vehicle.EmployeeNumber = "
                          "Employee.EmployeeNumber AND +Vehicle.CompanyNumber = "
                          "Employee.CompanyNumber AND %1Employee.CompanyNumber = ?")
        .arg(byNumber ? QStringLiteral("+") : QString());
}
} // namespace

Row ReadCompany(Database& db, int companyNumber) {
    const QVector<Row> company =
        db.select(QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = ?"), {companyNumber});
    return company.isEmpty() ? Row() : company.first();
}

void ForEachEmployeeVehicles(
    Database& db, int companyNumber,
    const std::function<void(const Row& employee, const QVector<Row>& vehicles)>& f) {
    // One ordered pass over the employees and their vehicles.
    QVector<Row> vehicles;
    // The vehicles.isEmpty test starts a new group on the first row even when its number equals
    // current's starting 0.
    int current = 0;
    const auto flush = [&] {
        // f is given the group's first row as the employee, since every row carries the employee's
        // columns along with the vehicle's.
        if (!vehicles.isEmpty()) f(vehicles.first(), vehicles);
        vehicles.clear();
    };
    // The join is on vehicles, so an employee without one yields no row and never reaches f. Rows
    // come by name, ties by row id, which keeps each employee's rows together.
    db.each(QStringLiteral("SELECT Employee.Name, Employee.Prov, Employee.Department, "
                           "Employee.Salesperson, Employee.Language, Vehicle.* FROM ") +
                EmployeesThenVehicles() +
                QStringLiteral(" ORDER BY Employee.Name COLLATE KRNAME, Employee.rowid, "
                               "Vehicle.rowid"),
            {companyNumber}, [&](const Row& r) {
                const int number = CLngX(r.value(QStringLiteral("EmployeeNumber")));
                if (number != current || vehicles.isEmpty()) {
                    flush();
                    current = number;
                }
                vehicles.append(r);
                return true;
            });
    flush();
}

ReportTable::ReportTable(Database& db) : db_(db) {
    // A table of this connection alone: workstations reporting at the same
    // moment never replace each other's rows.
    if (db_.hasTable(QStringLiteral("CVehicle")))
        db_.execute(QStringLiteral("DROP TABLE temp.CVehicle"));
    const FieldList fields = TblStruct(QStringLiteral("CVehicle"));
    db_.createTable(QStringLiteral("CVehicle"), fields, QString(), true);
    QStringList marks;
    // The definition's field order fixes both the INSERT text and the order in which add reads
    // values from a row.
    for (const FieldDef& f : fields.fields()) {
        columns_ << f.name;
        marks << QStringLiteral("?");
    }
    insert_ = QStringLiteral("INSERT INTO temp.CVehicle (%1) VALUES (%2)")
                  .arg(columns_.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void ReportTable::add(const Row& row) {
    QVariantList values;
    values.reserve(columns_.size());
    for (const QString& c : columns_)
        values << row.value(c);
    // Engines that do not write many at once get one INSERT per row. Others queue rows and write
    // each 500 in one insertRows call.
    if (!db_.writesManyAtOnce()) {
        db_.execute(insert_, values);
        return;
    }
    pending_ << values;
    if (pending_.size() >= 500) flush();
}

void ReportTable::flush() {
    if (pending_.isEmpty()) return;
    db_.insertRows(QStringLiteral("temp.CVehicle"), columns_, pending_);
    pending_.clear();
}

void ReportTable::copyVehicles(int companyNumber, const QVector<int>& employees) {
    if (employees.isEmpty()) return;
    // Queued rows are written first, so the copied vehicles come after them in the table.
    flush();
    QStringList numbers;
    for (int e : employees)
        numbers << QString::number(e);
    // The employee numbers go as one JSON array parameter, e.g. [12,40], read back with json_each,
    // so any number of employees needs a single placeholder.
    db_.execute(
        QStringLiteral("INSERT INTO temp.CVehicle (%1) SELECT %1 FROM Vehicle WHERE "
                       "CompanyNumber = ? AND EmployeeNumber IN (SELECT value FROM "
                       "json_each(?)) ORDER BY EmployeeNumber, rowid")
            .arg(columns_.join(QStringLiteral(", "))),
        {companyNumber, QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')});
}

void ReportTable::begin() {
    // begin and end pair up: this opens the savepoint cvehicle, which end releases.
    db_.execute(QStringLiteral("SAVEPOINT cvehicle"));
}

void ReportTable::end(bool filled) {
    // Rows not written yet are written, unless the filling failed.
    if (filled)
        flush();
    else
        pending_.clear();
    // The savepoint is released either way. On failure end drops the unwritten rows but does not
    // undo rows already inserted.
    db_.execute(QStringLiteral("RELEASE cvehicle"));
}

namespace {

// Every sort ends in the employee name except FileNumber. Callers add employee number and row id
// as the final tie-breakers.
QString SortColumns(ReportSort sort) {
    const QString name = QStringLiteral("Employee.Name COLLATE KRNAME");
    switch (sort) {
    case ReportSort::Name:
        return name;
    case ReportSort::FileNumber:
        return QStringLiteral("Employee.FileNumber COLLATE KRNAME");
    case ReportSort::ProvinceName:
        return QStringLiteral("Employee.Prov COLLATE KRNAME, ") + name;
    case ReportSort::DepartmentName:
        return QStringLiteral("Employee.Department COLLATE KRNAME, ") + name;
    case ReportSort::Cost:
        return QStringLiteral("CVehicle.CostType COLLATE KRNAME, CVehicle.Cost, ") + name;
    }
    // Reached only for a value outside the listed cases, which falls back to name order.
    return name;
}

} // namespace

namespace {
// The columns of a report's rows: every employee field, then every field of the
// run's table read from vehicles (the run's table itself, or the stored vehicles);
// the fields both have are named "Employee.<field>" and "CVehicle.<field>".
QString ReportColumns(Database& db, const QString& vehicles) {
    QStringList cols;
    const FieldList employee = TblStruct(QStringLiteral("Employee"));
    const FieldList vehicle = TblStruct(QStringLiteral("CVehicle"));
    // The relief's field, where the stored table lacks it (a file whose upgrade was
    // abandoned, a year switched without one), reads as unclaimed.
    bool reliefStored = false;
    // The stored field list is searched for Relief2019 without regard to case; the definition's
    // list is compared exactly.
    for (const FieldDef& f : db.tableFields(QStringLiteral("Employee")))
        reliefStored |= f.name.compare(QLatin1String("Relief2019"), Qt::CaseInsensitive) == 0;
    for (const FieldDef& f : employee.fields()) {
        if (f.name == QLatin1String("Relief2019") && !reliefStored) continue;
        // The two number fields get quoted aliases such as "Employee.EmployeeNumber", which
        // EachEmployeeGroup reads; other employee fields keep their plain column names.
        cols << (f.name == QLatin1String("CompanyNumber") ||
                         f.name == QLatin1String("EmployeeNumber")
                     ? QStringLiteral("Employee.%1 AS \"Employee.%1\"").arg(f.name)
                     : QStringLiteral("Employee.") + f.name);
    }
    for (const FieldDef& f : vehicle.fields())
        cols << (f.name == QLatin1String("CompanyNumber") ||
                         f.name == QLatin1String("EmployeeNumber")
                     ? QStringLiteral("%1.%2 AS \"CVehicle.%2\"").arg(vehicles, f.name)
                     : vehicles + QLatin1Char('.') + f.name);
    return cols.join(QStringLiteral(", "));
}
} // namespace

namespace {
// Groups the rows of a statement by employee (rows of one employee together).
void EachEmployeeGroup(Database& db, const QString& sql, const QVariantList& params,
                       const std::function<bool(const QVector<Row>&)>& f) {
    QVector<Row> rows;
    int current = 0;
    bool going = true;
    db.each(sql, params, [&](const Row& r) {
        // The employee's number comes through the alias ReportColumns gives. The statement must
        // keep one employee's rows consecutive, or that employee is split into several groups.
        const int number = CLngX(r.value(QStringLiteral("Employee.EmployeeNumber")));
        if (!rows.isEmpty() && number != current) {
            // When f returns false, each is told to stop and the last group is not delivered.
            going = f(rows);
            rows.clear();
        }
        current = number;
        rows.append(r);
        return going;
    });
    if (going && !rows.isEmpty()) f(rows);
}
} // namespace

void ForEachEmployeeStoredRows(Database& db, int companyNumber, ReportSort sort,
                               const std::function<bool(const QVector<Row>&)>& f) {
    // Ordered by the chosen sort, then by employee number, so employees that tie on the sort are
    // not interleaved.
    EachEmployeeGroup(
        db,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, Employee.EmployeeNumber, Vehicle.rowid")
            .arg(ReportColumns(db, QStringLiteral("Vehicle")), EmployeesThenVehicles(),
                 SortColumns(sort)),
        {companyNumber}, f);
}

bool ForNextEmployeesStoredRows(Database& db, int companyNumber, NameOrderPlace& place,
                                int employees, const std::function<void(const QVector<Row>&)>& f) {
    // The next numbers, from the name index: the unnamed first (by number), then
    // the names, equal names by number.
    QVariantList numbers;
    const auto take = [&](const QString& where, QVariantList params) {
        // take does nothing once employees numbers are gathered, and otherwise asks only for the
        // shortfall. For example, with employees 20 and 3 unnamed already found, it asks for LIMIT
        // 17 among the named.
        if (numbers.size() >= employees) return;
        params.prepend(companyNumber);
        params << employees - numbers.size();
        for (const Row& r : db.select(QStringLiteral("SELECT EmployeeNumber, Name FROM Employee "
                                                     "WHERE CompanyNumber = ? AND ") +
                                          where +
                                          QStringLiteral(" ORDER BY Name COLLATE KRNAME, "
                                                         "EmployeeNumber LIMIT ?"),
                                      params)) {
            numbers << r.at(0);
            // place follows the last employee taken, so the next call resumes right after it.
            place.started = true;
            place.unnamed = r.at(1).isNull();
            place.name = r.at(1).toString();
            place.number = r.at(0).toLongLong();
        }
    };
    // Not yet started: the unnamed, then the named. After an unnamed employee: the unnamed with
    // higher numbers, then all the named. After a named one: equal names with higher numbers, then
    // greater names under KRNAME.
    if (!place.started) {
        take(QStringLiteral("Name IS NULL"), {});
        take(QStringLiteral("Name IS NOT NULL"), {});
    } else if (place.unnamed) {
        const qint64 after = place.number;
        take(QStringLiteral("Name IS NULL AND EmployeeNumber > ?"), {after});
        take(QStringLiteral("Name IS NOT NULL"), {});
    } else {
        const QString name = place.name;
        const qint64 after = place.number;
        take(QStringLiteral("Name = ? COLLATE KRNAME AND EmployeeNumber > ?"), {name, after});
        take(QStringLiteral("Name > ? COLLATE KRNAME"), {name});
    }
    // False means no employee is left; place is then unchanged.
    if (numbers.isEmpty()) return false;
    // The column text is built once per place and reused by later calls.
    if (place.columns.isEmpty()) place.columns = ReportColumns(db, QStringLiteral("Vehicle"));
    QStringList marks;
    for (int i = 0; i < numbers.size(); ++i)
        marks << QStringLiteral("?");
    QVariantList params{companyNumber};
    params << numbers;
    // An employee among the numbers who has no vehicle yields no joined row, so f can be called
    // fewer times than there are numbers.
    EachEmployeeGroup(db,
                      QStringLiteral("SELECT %1 FROM %2 AND Employee.EmployeeNumber IN (%3) ORDER "
                                     "BY %4, Employee.EmployeeNumber, Vehicle.rowid")
                          .arg(place.columns, EmployeesThenVehicles(true),
                               marks.join(QStringLiteral(", ")), SortColumns(ReportSort::Name)),
                      params, [&](const QVector<Row>& rows) {
                          f(rows);
                          return true;
                      });
    return true;
}

void ForEachEmployeeCombiningFields(Database& db, int companyNumber,
                                    const std::function<bool(const QVector<Row>&)>& f) {
    // Only the fields needed for combining are read, ordered by employee number.
    EachEmployeeGroup(
        db,
        QStringLiteral("SELECT Employee.EmployeeNumber AS \"Employee.EmployeeNumber\", "
                       "Employee.Name, Employee.Prov, Employee.Department, Employee.Salesperson, "
                       "Employee.Language, Vehicle.Leased, Vehicle.CostType, "
                       "Vehicle.DateAvailable, Vehicle.DateReturned, Vehicle.DaysAvailableCur, "
                       "Vehicle.DaysAvailablePlan FROM %1 ORDER BY Employee.EmployeeNumber, "
                       "Vehicle.rowid")
            .arg(EmployeesThenVehicles()),
        {companyNumber}, f);
}

void ForEachQuebecEmployeeStoredRows(Database& db, int companyNumber,
                                     const std::function<bool(const QVector<Row>&)>& f) {
    // Every text that reads "QC" in capitals has a Q and a C; the index of those
    // employees finds them without reading the others.
    EachEmployeeGroup(db,
                      QStringLiteral("SELECT %1 FROM %2 AND %3 ORDER BY Employee.EmployeeNumber, "
                                     "Vehicle.rowid")
                          .arg(ReportColumns(db, QStringLiteral("Vehicle")),
                               EmployeesThenVehicles(),
                               Database::MayWorkInQuebec(QStringLiteral("Employee.Prov"))),
                      {companyNumber}, f);
}

void SelectReportRows(Database& db, const ReportRowFilter& filter,
                      const std::function<bool(const Row&)>& f) {
    QString sql = QStringLiteral("SELECT %1 FROM Employee INNER JOIN temp.CVehicle AS CVehicle ON "
                                 "Employee.EmployeeNumber = CVehicle.EmployeeNumber WHERE "
                                 "Employee.CompanyNumber = ?")
                      .arg(ReportColumns(db, QStringLiteral("CVehicle")));
    QVariantList params{filter.companyNumber};
    if (filter.oneEmployee) {
        sql += QStringLiteral(" AND Employee.EmployeeNumber = ?");
        params << filter.employeeNumber;
    }
    // Only vehicles with days available in the chosen year appear: DaysAvailableCur for the
    // current year, DaysAvailablePlan otherwise.
    sql += filter.currentYear ? QStringLiteral(" AND CVehicle.DaysAvailableCur > 0")
                              : QStringLiteral(" AND CVehicle.DaysAvailablePlan > 0");
    if (filter.byProvince) {
        sql += QStringLiteral(" AND Employee.Prov = ? COLLATE KRNAME");
        params << filter.province;
    }
    if (filter.byDepartment) {
        // Both the stored department and the filter value are trimmed, so " Sales " matches
        // "Sales", and the comparison is under KRNAME.
        sql += QStringLiteral(" AND trim(Employee.Department) = ? COLLATE KRNAME");
        params << filter.department.trimmed();
    }
    sql += QStringLiteral(" ORDER BY ") + SortColumns(filter.sort) +
           QStringLiteral(", Employee.EmployeeNumber, CVehicle.rowid");
    db.each(sql, params, f);
}

int CountEmployeesWithVehicles(Database& db, int companyNumber) {
    // Counts distinct employee numbers among the company's vehicles, so an employee with three
    // vehicles counts once.
    return CLngX(db.scalar(QStringLiteral("SELECT count(DISTINCT EmployeeNumber) FROM Vehicle "
                                          "WHERE CompanyNumber = ?"),
                           {companyNumber}));
}

int CountReportTableRows(Database& db) {
    return CLngX(db.scalar(QStringLiteral("SELECT count(*) FROM temp.CVehicle")));
}

int CountQuebecEmployees(Database& db, int companyNumber) {
    // Compares Prov with QC under KRNAME, unlike ForEachQuebecEmployeeStoredRows, which uses
    // MayWorkInQuebec's condition.
    return CLngX(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE CompanyNumber = ? AND "
                                 "Prov = 'QC' COLLATE KRNAME"),
                  {companyNumber}));
}
