#include "selection.h"

#include "average_cost.h"
#include "conversions.h"
#include "database.h"
#include "days.h"
#include "error_reporter.h"
#include "failure.h"
#include "formulas.h"
#include "table_defs.h"

#include <QHash>

#include <algorithm>

namespace {

QVariant F(const Row& r, const char* name) {
    return r.value(QLatin1String(name));
}
bool B(const Row& r, const char* name) {
    return CIntX(F(r, name)) != 0;
}

// Whether one employee's vehicles are combined for the chosen year: two or more,
// and no vehicle with days in the year leased otherwise than the first one.
bool IsCombinedForYear(const QVector<Row>& vehicles, bool currentYear, int* mixed) {
    try {
        if (vehicles.size() < 2) return false;
        const bool firstLeased = B(vehicles.first(), "Leased");
        const char* days = currentYear ? "DaysAvailableCur" : "DaysAvailablePlan";
        const bool found = std::any_of(vehicles.begin(), vehicles.end(), [&](const Row& v) {
            return B(v, "Leased") != firstLeased && CIntX(F(v, days)) > 0;
        });
        if (!found) return true;
        ++*mixed;
        return false;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.IsCombined"));
        return false;
    }
}

// One row standing for all of an employee's vehicles that have a day in the year.
Row CombinedRow(const QVector<Row>& vehicles, const Row& employee, const Row& company,
                bool currentYear) {
    const char* daysField = currentYear ? "DaysAvailableCur" : "DaysAvailablePlan";
    const char* totalField = currentYear ? "TotalKmCur" : "TotalKmPlan";
    const char* personalField = currentYear ? "PersonalKmCur" : "PersonalKmPlan";
    const char* sbcField = currentYear ? "SBCReimbCur" : "SBCReimbPlan";
    const char* opField = currentYear ? "OpCostReimbCur" : "OpCostReimbPlan";
    const char* actualField = currentYear ? "ActualCostCur" : "ActualCostPlan";
    const char* gstField = currentYear ? "GST" : "GSTPlan";
    const char* pstField = currentYear ? "PST" : "PSTPlan";
    const int cap = YearDays(currentYear);
    const bool salesperson = B(employee, "Salesperson");

    int days = 0;
    qint64 totalKm = 0, personalKm = 0;
    Currency sbc, op, actual, costSum, gstSum, pstSum;
    int counted = 0;
    QDate earliest(1899, 12, 30), latest(1899, 12, 30);
    bool latestOpen = false;

    for (const Row& v : vehicles) {
        const QVariant available = F(v, "DateAvailable"), returned = F(v, "DateReturned");
        const int inYear =
            currentYear ? DaysAvailCur(available, returned) : DaysAvailNext(available, returned);
        if (inYear <= 0) continue;
        const QDate from = CDateX(available), to = CDateX(returned);
        if (counted == 0) {
            earliest = from;
            latest = to;
            latestOpen = IsEmptyDate(to);
        } else {
            if (from < earliest) earliest = from;
            if (!latestOpen) {
                if (IsEmptyDate(to)) {
                    latest = EmptyDate();
                    latestOpen = true;
                } else if (to > latest) {
                    latest = to;
                }
            }
        }
        const int own = CIntX(F(v, daysField));
        days = std::min(cap, days + own);
        totalKm += CLngX(F(v, totalField));
        personalKm += CLngX(F(v, personalField));
        sbc += CCurX(F(v, sbcField));
        op += CCurX(F(v, opField));
        actual += CCurX(F(v, actualField));
        const Currency cost = CCurX(F(v, "Cost")), gst = CCurX(F(v, gstField)),
                       pst = CCurX(F(v, pstField));
        const bool leased = B(v, "Leased");
        const bool monthly =
            leased && CStrX(F(v, "CostType")).compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
        if (salesperson) {
            costSum += SalespersonCombinedCost(company, currentYear);
            gstSum = pstSum = Currency();
        } else if (monthly) {
            const float months = 12.0f * static_cast<float>(own) / static_cast<float>(cap);
            costSum += RoundWhole(static_cast<double>(months) * cost.toDouble());
            gstSum += RoundWhole(static_cast<double>(months) * gst.toDouble());
            pstSum += RoundWhole(static_cast<double>(months) * pst.toDouble());
        } else if (leased) {
            costSum += cost;
            gstSum += gst;
            pstSum += pst;
        } else {
            costSum += cost * own;
            gstSum += gst * own;
            pstSum += pst * own;
        }
        ++counted;
    }

    const Row& first = vehicles.first();
    Row row;
    row.set(QStringLiteral("CompanyNumber"), F(employee, "CompanyNumber"));
    row.set(QStringLiteral("EmployeeNumber"), F(employee, "EmployeeNumber"));
    row.set(QStringLiteral("Description"),
            UpperAllTrim(F(employee, "Language")) == QLatin1String("F")
                ? QStringLiteral("VÉHICULES COMBINÉS")
                : QStringLiteral("COMBINED VEHICLES"));
    row.set(QStringLiteral("DateAvailable"), earliest);
    row.set(QStringLiteral("DateReturned"), latest);
    row.set(QStringLiteral("Leased"), B(first, "Leased"));
    row.set(QStringLiteral("CostType"), F(first, "CostType"));
    if (counted > 0) {
        const bool leased = B(first, "Leased");
        const bool monthly =
            leased &&
            CStrX(F(first, "CostType")).compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
        Currency cost = costSum, gst = gstSum, pst = pstSum;
        if (monthly) {
            const float months = 12.0f * static_cast<float>(days) / static_cast<float>(cap);
            if (months > 0) {
                cost = RoundWhole(costSum.toDouble() / static_cast<double>(months));
                gst = RoundWhole(gstSum.toDouble() / static_cast<double>(months));
                pst = RoundWhole(pstSum.toDouble() / static_cast<double>(months));
            } else {
                cost = gst = pst = Currency();
            }
        } else if (!leased) {
            if (days == 0)
                throw Failure(
                    11, QStringLiteral("Division by zero: the combined vehicles of %1 have no days "
                                       "available in the year.")
                            .arg(CStrX(F(employee, "Name"))));
            cost = RoundWhole(costSum.toDouble() / days);
            gst = RoundWhole(gstSum.toDouble() / days);
            pst = RoundWhole(pstSum.toDouble() / days);
        }
        row.set(QStringLiteral("Cost"), QVariant::fromValue(cost));
        row.set(QStringLiteral("GST"), QVariant::fromValue(gst));
        row.set(QStringLiteral("PST"), QVariant::fromValue(pst));
        row.set(QStringLiteral("GSTPlan"), QVariant::fromValue(gst));
        row.set(QStringLiteral("PSTPlan"), QVariant::fromValue(pst));
    }
    for (const char* f : {"DaysAvailableCur", "DaysAvailablePlan"})
        row.set(QLatin1String(f), days);
    for (const char* f : {"TotalKmCur", "TotalKmPlan"})
        row.set(QLatin1String(f), qlonglong(totalKm));
    for (const char* f : {"PersonalKmCur", "PersonalKmPlan"})
        row.set(QLatin1String(f), qlonglong(personalKm));
    for (const char* f : {"SBCReimbCur", "SBCReimbPlan"})
        row.set(QLatin1String(f), QVariant::fromValue(sbc));
    for (const char* f : {"OpCostReimbCur", "OpCostReimbPlan"})
        row.set(QLatin1String(f), QVariant::fromValue(op));
    for (const char* f : {"ActualCostCur", "ActualCostPlan"})
        row.set(QLatin1String(f), QVariant::fromValue(actual));
    return row;
}

QString SortColumns(ReportChoices::Sort sort) {
    const QString name = QStringLiteral("Employee.Name COLLATE KRNAME");
    switch (sort) {
    case ReportChoices::Sort::Name:
        return name;
    case ReportChoices::Sort::FileNumber:
        return QStringLiteral("Employee.FileNumber COLLATE KRNAME");
    case ReportChoices::Sort::ProvinceName:
        return QStringLiteral("Employee.Prov COLLATE KRNAME, ") + name;
    case ReportChoices::Sort::DepartmentName:
        return QStringLiteral("Employee.Department COLLATE KRNAME, ") + name;
    case ReportChoices::Sort::Cost:
        return QStringLiteral("CVehicle.CostType COLLATE KRNAME, CVehicle.Cost, ") + name;
    }
    return name;
}

} // namespace

void CreateCV(Database& db, const ReportChoices& choices, int companyNumber,
              int currentEmployeeNumber, int* mixedEmployees, bool provinceGiven) {
    *mixedEmployees = 0;
    try {
        // A table of this connection alone: workstations reporting at the same
        // moment never replace each other's rows.
        if (db.hasTable(QStringLiteral("CVehicle")))
            db.execute(QStringLiteral("DROP TABLE temp.CVehicle"));
        db.createTable(QStringLiteral("CVehicle"), TblStruct(QStringLiteral("CVehicle")), QString(),
                       true);

        const Row company = [&] {
            const QVector<Row> r = db.select(
                QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = ?"), {companyNumber});
            return r.isEmpty() ? Row() : r.first();
        }();
        const QVector<Row> employees =
            db.select(QStringLiteral("SELECT * FROM Employee WHERE CompanyNumber = ? ORDER BY Name "
                                     "COLLATE KRNAME, rowid"),
                      {companyNumber});
        // Every vehicle of the company in one pass, each employee's in the order stored.
        QHash<int, QVector<Row>> byEmployee;
        for (const Row& v :
             db.select(QStringLiteral("SELECT * FROM Vehicle WHERE CompanyNumber = ? ORDER BY "
                                      "EmployeeNumber, rowid"),
                       {companyNumber}))
            byEmployee[CLngX(F(v, "EmployeeNumber"))].append(v);

        const FieldList fields = TblStruct(QStringLiteral("CVehicle"));
        QStringList cols, marks;
        for (const FieldDef& f : fields.fields()) {
            cols << f.name;
            marks << QStringLiteral("?");
        }
        const QString insert =
            QStringLiteral("INSERT INTO temp.CVehicle (%1) VALUES (%2)")
                .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        auto add = [&](const Row& row) {
            QVariantList values;
            values.reserve(fields.count());
            for (const FieldDef& f : fields.fields())
                values << row.value(f.name);
            db.execute(insert, values);
        };

        // The run's table only: nothing of the file is locked while it fills.
        db.execute(QStringLiteral("SAVEPOINT cvehicle"));
        try {
            QStringList copied; // employees whose vehicles are copied as they are
            for (const Row& e : employees) {
                const int number = CLngX(F(e, "EmployeeNumber"));
                if (choices.currentEmployeeOnly) {
                    if (number != currentEmployeeNumber) continue;
                } else {
                    if (choices.provinceSelected && !provinceGiven &&
                        CStrX(F(e, "Prov")).compare(choices.province, Qt::CaseInsensitive) != 0)
                        continue;
                    if (choices.departmentEntered &&
                        CStrX(F(e, "Department"))
                                .trimmed()
                                .compare(choices.department.trimmed(), Qt::CaseInsensitive) != 0)
                        continue;
                }
                const QVector<Row> vehicles = byEmployee.value(number);
                const bool combine =
                    choices.combined && !vehicles.isEmpty() &&
                    IsCombinedForYear(vehicles, choices.currentYear, mixedEmployees);
                if (combine)
                    add(CombinedRow(vehicles, e, company, choices.currentYear));
                else if (!vehicles.isEmpty())
                    copied << QString::number(number);
            }
            // Exact copies in one statement, each employee's in the order stored.
            if (!copied.isEmpty())
                db.execute(QStringLiteral(
                               "INSERT INTO temp.CVehicle (%1) SELECT %1 FROM Vehicle WHERE "
                               "CompanyNumber = ? "
                               "AND EmployeeNumber IN (SELECT value FROM json_each(?)) ORDER BY "
                               "EmployeeNumber, rowid")
                               .arg(cols.join(QStringLiteral(", "))),
                           {companyNumber,
                            QLatin1Char('[') + copied.join(QLatin1Char(',')) + QLatin1Char(']')});
            db.execute(QStringLiteral("RELEASE cvehicle"));
        } catch (...) {
            // What was added so far stays; the selection goes on with it.
            db.execute(QStringLiteral("RELEASE cvehicle"));
            throw;
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.CreateCV"));
    }
}

int CountQuebecEmployees(Database& db, int companyNumber) {
    return CLngX(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE CompanyNumber = ? AND "
                                 "Prov = 'QC' COLLATE KRNAME"),
                  {companyNumber}));
}

Selection SelectRecords(Database& db, const ReportChoices& choices, int companyNumber,
                        int currentEmployeeNumber, const QString& province) {
    Selection s;
    CreateCV(db, choices, companyNumber, currentEmployeeNumber, &s.mixedEmployees,
             !province.isEmpty());
    try {
        QStringList cols;
        const FieldList employee = TblStruct(QStringLiteral("Employee"));
        const FieldList vehicle = TblStruct(QStringLiteral("CVehicle"));
        for (const FieldDef& f : employee.fields())
            cols << (f.name == QLatin1String("CompanyNumber") ||
                             f.name == QLatin1String("EmployeeNumber")
                         ? QStringLiteral("Employee.%1 AS \"Employee.%1\"").arg(f.name)
                         : QStringLiteral("Employee.") + f.name);
        for (const FieldDef& f : vehicle.fields())
            cols << (f.name == QLatin1String("CompanyNumber") ||
                             f.name == QLatin1String("EmployeeNumber")
                         ? QStringLiteral("CVehicle.%1 AS \"CVehicle.%1\"").arg(f.name)
                         : QStringLiteral("CVehicle.") + f.name);
        QString sql =
            QStringLiteral("SELECT %1 FROM Employee INNER JOIN temp.CVehicle AS CVehicle ON "
                           "Employee.EmployeeNumber = CVehicle.EmployeeNumber WHERE "
                           "Employee.CompanyNumber = ?")
                .arg(cols.join(QStringLiteral(", ")));
        QVariantList params{companyNumber};
        if (choices.currentEmployeeOnly) {
            sql += QStringLiteral(" AND Employee.EmployeeNumber = ?");
            params << currentEmployeeNumber;
        }
        sql += choices.currentYear ? QStringLiteral(" AND CVehicle.DaysAvailableCur > 0")
                                   : QStringLiteral(" AND CVehicle.DaysAvailablePlan > 0");
        if (!province.isEmpty()) {
            sql += QStringLiteral(" AND Employee.Prov = ? COLLATE KRNAME");
            params << province;
        } else if (choices.provinceSelected && !choices.currentEmployeeOnly) {
            sql += QStringLiteral(" AND Employee.Prov = ? COLLATE KRNAME");
            params << choices.province;
        }
        if (choices.departmentEntered && !choices.currentEmployeeOnly) {
            sql += QStringLiteral(" AND trim(Employee.Department) = ? COLLATE KRNAME");
            params << choices.department.trimmed();
        }
        sql += QStringLiteral(" ORDER BY ") + SortColumns(choices.sort) +
               QStringLiteral(", Employee.EmployeeNumber, CVehicle.rowid");
        s.rows = db.select(sql, params);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.SelectRecords"));
        s.ok = false;
    }
    return s;
}
