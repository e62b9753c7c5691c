#include "selection.h"

#include "average_cost.h"
#include "conversions.h"
#include "database.h"
#include "days.h"
#include "error_reporter.h"
#include "failure.h"
#include "formulas.h"
#include "progress.h"
#include "report_records.h"

#include <algorithm>
#include <optional>

namespace {

// Progress is told every so many steps, and at none in a small company.
constexpr qint64 kProgressEvery = 64;

// A pass over the company's employees with vehicles, told to progress (done of
// total) every so many of them; step() throws OperationCancelled once it says stop.
class EmployeeSteps {
public:
    EmployeeSteps(Database& db, int companyNumber, const SelectionProgress& progress)
        : progress_(progress),
          total_(progress ? CountEmployeesWithVehicles(db, companyNumber) : 0) {}
    void step() {
        if (progress_ && ++done_ % kProgressEvery == 0 && !progress_(done_, total_))
            throw OperationCancelled();
    }

private:
    const SelectionProgress& progress_;
    const qint64 total_;
    qint64 done_ = 0;
};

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

// Whether the run's table takes an employee (e: a row with the employee's fields):
// only the current one, or those of the chosen province and department, compared
// without regard to case.
bool TableTakes(const Row& e, int number, const ReportChoices& choices, int currentEmployeeNumber,
                bool provinceGiven) {
    if (choices.currentEmployeeOnly) return number == currentEmployeeNumber;
    if (choices.provinceSelected && !provinceGiven &&
        CStrX(F(e, "Prov")).compare(choices.province, Qt::CaseInsensitive) != 0)
        return false;
    return !choices.departmentEntered ||
           CStrX(F(e, "Department"))
                   .trimmed()
                   .compare(choices.department.trimmed(), Qt::CaseInsensitive) == 0;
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

} // namespace

void CreateCV(Database& db, const ReportChoices& choices, int companyNumber,
              int currentEmployeeNumber, int* mixedEmployees, bool provinceGiven,
              const SelectionProgress& progress) {
    *mixedEmployees = 0;
    try {
        ReportTable table(db);
        const Row company = ReadCompany(db, companyNumber);
        EmployeeSteps steps(db, companyNumber, progress);
        // The run's table only: nothing of the file is locked while it fills;
        // what was added before a failure stays and the selection goes on with it.
        table.fill([&] {
            QVector<int> copied; // employees whose vehicles are copied as they are
            ForEachEmployeeVehicles(
                db, companyNumber, [&](const Row& e, const QVector<Row>& vehicles) {
                    steps.step();
                    const int number = CLngX(F(e, "EmployeeNumber"));
                    if (!TableTakes(e, number, choices, currentEmployeeNumber, provinceGiven))
                        return;
                    const bool combine =
                        choices.combined &&
                        IsCombinedForYear(vehicles, choices.currentYear, mixedEmployees);
                    if (combine)
                        table.add(CombinedRow(vehicles, e, company, choices.currentYear));
                    else
                        copied << number;
                });
            // Exact copies in one statement, each employee's in the order stored.
            table.copyVehicles(companyNumber, copied);
        });
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.CreateCV"));
    }
}

Selection SelectRecordsThroughTable(Database& db, const ReportChoices& choices, int companyNumber,
                                    int currentEmployeeNumber, const QString& province,
                                    const SelectionProgress& progress) {
    Selection s;
    // The vehicles' copy is the first half of the work, reading the rows the second.
    const auto half = [&](qint64 from) -> SelectionProgress {
        if (!progress) return {};
        return [&progress, from](qint64 done, qint64 total) {
            return progress(from + (total > 0 ? done * 500 / total : 0), 1000);
        };
    };
    try {
        CreateCV(db, choices, companyNumber, currentEmployeeNumber, &s.mixedEmployees,
                 !province.isEmpty(), half(0));
    } catch (const OperationCancelled&) {
        s.ok = false;
        s.cancelled = true;
        return s;
    }
    try {
        ReportRowFilter filter;
        filter.companyNumber = companyNumber;
        filter.currentYear = choices.currentYear;
        filter.oneEmployee = choices.currentEmployeeOnly;
        filter.employeeNumber = currentEmployeeNumber;
        if (!province.isEmpty()) {
            filter.byProvince = true;
            filter.province = province;
        } else if (choices.provinceSelected && !choices.currentEmployeeOnly) {
            filter.byProvince = true;
            filter.province = choices.province;
        }
        filter.byDepartment = choices.departmentEntered && !choices.currentEmployeeOnly;
        filter.department = choices.department;
        filter.sort = choices.sort;
        const SelectionProgress reading = half(500);
        const qint64 total = reading ? CountReportTableRows(db) : 0;
        bool stopped = false;
        SelectReportRows(db, filter, [&](const Row& r) {
            s.rows.append(r);
            const qint64 done = s.rows.size();
            stopped = reading && done % kProgressEvery == 0 && !reading(done, total);
            return !stopped;
        });
        if (stopped) {
            s.rows.clear();
            s.ok = false;
            s.cancelled = true;
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.SelectRecords"));
        s.ok = false;
    }
    return s;
}

namespace {

// "= ? COLLATE KRNAME": the same name as the name order compares; a missing
// value is no name.
bool SameName(const QVariant& stored, const QString& wanted) {
    return !stored.isNull() && Database::CompareNames(stored.toString(), wanted) == 0;
}

// trim() of SQL: spaces only.
QString TrimSpaces(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == QLatin1Char(' '))
        ++from;
    while (to > from && s[to - 1] == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

// One employee's rows as the run's table would hold them, chosen as its selection
// chooses them. Throws where the table's filling would fail (a combined vehicle
// without days), so that the table says it.
class EmployeeChooser {
public:
    EmployeeChooser(Database& db, const ReportChoices& choices, int companyNumber,
                    int currentEmployeeNumber, const QString& province)
        : choices_(choices), currentEmployee_(currentEmployeeNumber),
          provinceGiven_(!province.isEmpty()),
          byProvince_(provinceGiven_ || (choices.provinceSelected && !choices.currentEmployeeOnly)),
          wantedProvince_(provinceGiven_ ? province : choices.province),
          byDepartment_(choices.departmentEntered && !choices.currentEmployeeOnly),
          daysField_(choices.currentYear ? "DaysAvailableCur" : "DaysAvailablePlan"),
          company_(ReadCompany(db, companyNumber)),
          vehicleFields_(TblStruct(QStringLiteral("CVehicle"))) {}

    // Adds the employee's rows (all of one employee's stored vehicles, in the
    // order stored) that the selection shows to out; counts an employee whose
    // vehicles cannot combine in mixed.
    void choose(const QVector<Row>& rows, QVector<Row>& out, int* mixed) const {
        const Row& first = rows.first();
        const int number = CLngX(first.value(QStringLiteral("Employee.EmployeeNumber")));
        // Which employees the run's table takes.
        if (!TableTakes(first, number, choices_, currentEmployee_, provinceGiven_)) return;
        const bool combine =
            choices_.combined && IsCombinedForYear(rows, choices_.currentYear, mixed);
        // The combined row is made for every employee the table takes, shown or not.
        Row one;
        if (combine) {
            const Row combined =
                CombinedRow(rows, CombiningEmployee(first), company_, choices_.currentYear);
            one = first;
            for (const FieldDef& f : vehicleFields_.fields()) {
                // The numbers both tables have are the employee's, as the first row has them.
                if (f.name == QLatin1String("CompanyNumber") ||
                    f.name == QLatin1String("EmployeeNumber"))
                    continue;
                one.set(f.name, Database::asRead(f.name, combined.value(f.name)));
            }
        }
        // Which of them the selection shows.
        if (byProvince_ && !SameName(F(first, "Prov"), wantedProvince_)) return;
        if (byDepartment_) {
            const QVariant department = F(first, "Department");
            if (department.isNull() || Database::CompareNames(TrimSpaces(department.toString()),
                                                              choices_.department.trimmed()) != 0)
                return;
        }
        if (!combine) {
            for (const Row& r : rows)
                if (CIntX(F(r, daysField_)) > 0) out.append(r);
        } else if (CIntX(F(one, daysField_)) > 0) {
            out.append(one);
        }
    }

    // Counts the employee in mixed when the table takes it and its vehicles cannot
    // combine; throws where combining them fails. rows need only the employee's
    // number, Prov, Department, Salesperson, Name and Language, and each vehicle's
    // Leased, CostType, DateAvailable, DateReturned and days.
    void tally(const QVector<Row>& rows, int* mixed) const {
        const Row& first = rows.first();
        const int number = CLngX(first.value(QStringLiteral("Employee.EmployeeNumber")));
        if (!TableTakes(first, number, choices_, currentEmployee_, provinceGiven_)) return;
        if (!choices_.combined || !IsCombinedForYear(rows, choices_.currentYear, mixed)) return;
        // Combining fails only for purchased vehicles whose days add up to none: the
        // combined row is made where a vehicle has no days.
        if (B(first, "Leased") || std::none_of(rows.begin(), rows.end(), [&](const Row& v) {
                return CIntX(F(v, daysField_)) <= 0;
            }))
            return;
        CombinedRow(rows, CombiningEmployee(first), company_, choices_.currentYear);
    }

private:
    // The employee's fields a combined row takes, from a row of the employee.
    static Row CombiningEmployee(const Row& first) {
        static const QVector<QString> employeeFields{
            QStringLiteral("CompanyNumber"), QStringLiteral("EmployeeNumber"),
            QStringLiteral("Language"), QStringLiteral("Salesperson"), QStringLiteral("Name")};
        return Row::WithColumns(employeeFields)
            .Sibling({F(first, "Employee.CompanyNumber"), F(first, "Employee.EmployeeNumber"),
                      F(first, "Language"), F(first, "Salesperson"), F(first, "Name")});
    }

    const ReportChoices choices_;
    const int currentEmployee_;
    const bool provinceGiven_, byProvince_;
    const QString wantedProvince_;
    const bool byDepartment_;
    const char* const daysField_;
    const Row company_;
    const FieldList vehicleFields_;
};

// The rows read in one ordered pass over the stored vehicles.
Selection SelectInOnePass(Database& db, const ReportChoices& choices, int companyNumber,
                          int currentEmployeeNumber, const QString& province,
                          const SelectionProgress& progress) {
    Selection s;
    const EmployeeChooser chooser(db, choices, companyNumber, currentEmployeeNumber, province);
    EmployeeSteps steps(db, companyNumber, progress);
    ForEachEmployeeStoredRows(db, companyNumber, choices.sort, [&](const QVector<Row>& rows) {
        steps.step();
        chooser.choose(rows, s.rows, &s.mixedEmployees);
        return true;
    });
    return s;
}

} // namespace

Selection SelectRecords(Database& db, const ReportChoices& choices, int companyNumber,
                        int currentEmployeeNumber, const QString& province,
                        const SelectionProgress& progress) {
    // In any order but cost, the rows come straight from the stored vehicles in
    // their order: the run's table and a second sort are left out.
    if (choices.sort != ReportSort::Cost) {
        try {
            return SelectInOnePass(db, choices, companyNumber, currentEmployeeNumber, province,
                                   progress);
        } catch (const OperationCancelled&) {
            Selection s;
            s.ok = false;
            s.cancelled = true;
            return s;
        } catch (const std::exception&) {
            // The run's table says what went wrong, as it always has.
        }
    }
    return SelectRecordsThroughTable(db, choices, companyNumber, currentEmployeeNumber, province,
                                     progress);
}

// The rows of a selection in the name order, read a few employees at a time.
class SelectionStream {
public:
    SelectionStream(Database& db, const ReportChoices& choices, int companyNumber,
                    int currentEmployeeNumber, int employeesAtATime, bool stopShortOfFailure)
        : db_(db), company_(companyNumber), atATime_(employeesAtATime), kind_(choices.kind),
          stopShortOfFailure_(stopShortOfFailure),
          chooser_(db, choices, companyNumber, currentEmployeeNumber, QString()) {}

    // Adds the next employees' rows to out until one is added; false once none is
    // left. (Those whose vehicles cannot combine are counted apart.) The first
    // steps are short, so that the first page waits for few employees; they grow to
    // the size asked for. An employee whose vehicles fail to combine ends the rows
    // where the stream was made to stop short of it, and throws otherwise.
    bool more(QVector<Row>& out) {
        int mixed = 0;
        while (!done_) {
            const qsizetype before = out.size();
            done_ = !ForNextEmployeesStoredRows(db_, company_, place_, step_,
                                                [&](const QVector<Row>& rows) {
                                                    if (failed_) return;
                                                    try {
                                                        chooser_.choose(rows, out, &mixed);
                                                    } catch (const std::exception&) {
                                                        if (!stopShortOfFailure_) throw;
                                                        failed_ = true;
                                                    }
                                                });
            done_ = done_ || failed_;
            step_ = std::min(step_ * 2, atATime_);
            if (out.size() > before) return true;
        }
        return false;
    }
    bool done() const { return done_; }
    // Whether the rows stopped short of an employee whose vehicles fail to combine.
    bool failed() const { return failed_; }

    // The employees whose vehicles cannot be combined, counted from the few fields
    // that decide it, whatever rows were read. Throws where combining fails, and
    // OperationCancelled when progress says stop.
    int countMixed(const SelectionProgress& progress) {
        int mixed = 0;
        EmployeeSteps steps(db_, company_, progress);
        ForEachEmployeeCombiningFields(db_, company_, [&](const QVector<Row>& rows) {
            steps.step();
            chooser_.tally(rows, &mixed);
            return true;
        });
        return mixed;
    }

    // Whether any row of the whole selection is in Quebec, from the employees who
    // may work there alone.
    bool anyQuebec() {
        if (!quebec_) {
            quebec_ = false;
            QVector<Row> some;
            int mixed = 0;
            ForEachQuebecEmployeeStoredRows(db_, company_, [&](const QVector<Row>& rows) {
                chooser_.choose(rows, some, &mixed);
                for (const Row& r : std::as_const(some))
                    if (IsQuebec(r)) quebec_ = true;
                some.clear();
                return !*quebec_;
            });
        }
        return *quebec_;
    }

private:
    Database& db_;
    const int company_;
    const int atATime_;
    const ReportKind kind_;
    const bool stopShortOfFailure_;
    // A summary's first page wants a few dozen rows; an employee report's, one.
    int step_ = std::min(atATime_, kind_ == ReportKind::CompanySummaries ? 8 : 1);
    const EmployeeChooser chooser_;
    NameOrderPlace place_;
    bool done_ = false, failed_ = false;
    std::optional<bool> quebec_;
};

int CountMixed(const Selection& selection, const SelectionProgress& progress) {
    if (!selection.mixedLater || !selection.stream) return selection.mixedEmployees;
    return selection.stream->countMixed(progress);
}

bool Selection::Reach(int i) const {
    while (i >= rows.size() && Streaming())
        if (!stream->more(rows)) break;
    return i >= 0 && i < rows.size();
}

void Selection::Complete() const {
    while (Streaming())
        if (!stream->more(rows)) break;
}

bool Selection::Streaming() const {
    return stream && !stream->done();
}

bool IsQuebec(const Row& row) {
    return UpperAllTrim(row.value(QStringLiteral("Prov"))) == QLatin1String("QC");
}

bool HasQuebec(const Selection& selection) {
    if (selection.Streaming()) return selection.stream->anyQuebec();
    for (const Row& r : selection.rows)
        if (IsQuebec(r)) return true;
    return false;
}

bool CanStream(const Database& db, const ReportChoices& choices) {
    return !db.isServer() && choices.sort == ReportSort::Name && !choices.currentEmployeeOnly;
}

Selection StreamRecords(Database& db, const ReportChoices& choices, int companyNumber,
                        int currentEmployeeNumber, const SelectionProgress& progress,
                        int employeesAtATime, MixedCount mixed) {
    if (!CanStream(db, choices))
        return SelectRecords(db, choices, companyNumber, currentEmployeeNumber, {}, progress);
    Selection s;
    try {
        s.mixedLater = choices.combined && mixed == MixedCount::Later;
        auto stream = std::make_shared<SelectionStream>(db, choices, companyNumber,
                                                        currentEmployeeNumber, employeesAtATime,
                                                        /*stopShortOfFailure=*/s.mixedLater);
        // Combined vehicles: those that cannot be are counted first, unless that is
        // left for later. Where combining fails (in the count, or already in the
        // first rows), the whole selection says so as it always has.
        const auto whole = [&] {
            return SelectRecords(db, choices, companyNumber, currentEmployeeNumber, {}, progress);
        };
        if (choices.combined && !s.mixedLater) {
            try {
                s.mixedEmployees = stream->countMixed(progress);
            } catch (const OperationCancelled&) {
                throw;
            } catch (const std::exception&) {
                return whole();
            }
        }
        s.stream = std::move(stream);
        s.Reach(0);
        if (s.stream->failed()) return whole();
    } catch (const OperationCancelled&) {
        s = Selection();
        s.ok = false;
        s.cancelled = true;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("PrintReports.SelectRecords"));
        s = Selection();
        s.ok = false;
    }
    return s;
}
