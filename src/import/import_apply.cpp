#include "import_apply.h"

#include "conversions.h"
#include "days.h"
#include "error_reporter.h"
#include "failure.h"
#include "import_index.h"
#include "import_values.h"
#include "open_database.h"
#include "program_state.h"
#include "prompts.h"
#include "provinces.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <exception>

namespace {

const QString kNull = QStringLiteral("NULL");
const QString kName = QStringLiteral("NAME");
const QString kFileNumber = QStringLiteral("FILENUMBER");

// Field values by stored name, in the order they were first set; a later value
// of the same field replaces the earlier one.
class Values {
public:
    void set(const QString& field, const QVariant& value) {
        const auto it = at_.constFind(field);
        if (it != at_.constEnd()) {
            values_[it.value()] = value;
            return;
        }
        at_.insert(field, static_cast<int>(names_.size()));
        names_ << field;
        values_ << value;
    }
    bool isEmpty() const { return names_.isEmpty(); }
    const QStringList& names() const { return names_; }
    const QVariantList& values() const { return values_; }

private:
    QHash<QString, int> at_;
    QStringList names_;
    QVariantList values_;
};

Currency TaxOn(Currency base, float rate) {
    return RoundCur(QVariant::fromValue(Currency::fromDouble(base.toDouble() * static_cast<double>(rate))));
}

// The steps after a vehicle line; each works on the vehicle as the previous one
// left it and adds what it changed to the changes to be saved.
class VehicleSteps {
public:
    VehicleSteps(Row vehicle, const QString& prov) : v_(std::move(vehicle)), prov_(prov) {}

    void CalcTaxes() {
        const bool leased = CIntX(v_[QStringLiteral("Leased")]) != 0;
        float rate;
        Values changes;
        if (!leased) {
            Currency own = CCurX(v_[QStringLiteral("GSTRate")]);
            if (own.raw() == 0) {
                own = Currency::fromRaw(500); // 0.05: the GST in force
                changes.set(QStringLiteral("GSTRate"), QVariant::fromValue(own));
            }
            rate = static_cast<float>(own.toDouble());
        } else {
            rate = GSTRate(prov_);
        }
        const bool taxOnTax = IsTaxOnTax(prov_);
        const Currency cost = CCurX(v_[QStringLiteral("Cost")]);
        const Currency gst = TaxOn(cost, rate);
        const Currency pst = TaxOn(taxOnTax ? cost + gst : cost, PSTRate(prov_));
        Currency gstPlan = gst, pstPlan = pst;
        if (leased) {
            gstPlan = TaxOn(cost, GSTRateNextYear(prov_));
            pstPlan = TaxOn(taxOnTax ? cost + gstPlan : cost, PSTRateNextYear(prov_));
        }
        changes.set(QStringLiteral("GST"), QVariant::fromValue(gst));
        changes.set(QStringLiteral("PST"), QVariant::fromValue(pst));
        changes.set(QStringLiteral("GSTPlan"), QVariant::fromValue(gstPlan));
        changes.set(QStringLiteral("PSTPlan"), QVariant::fromValue(pstPlan));
        keep(changes);
    }

    void CalcDays(bool current, bool planning) {
        Values changes;
        const QVariant from = v_[QStringLiteral("DateAvailable")], to = v_[QStringLiteral("DateReturned")];
        if (current) changes.set(QStringLiteral("DaysAvailableCur"), int(DaysAvailCur(from, to)));
        if (planning) changes.set(QStringLiteral("DaysAvailablePlan"), int(DaysAvailNext(from, to)));
        keep(changes);
    }

    // copyGst/copyPst: the planning-year tax takes the current year's, where
    // nothing else supplied it.
    void UpdateVehicleRequiredFields(bool copyGst, bool copyPst) {
        Values changes;
        if (CStrX(v_[QStringLiteral("Description")]).trimmed().isEmpty())
            changes.set(QStringLiteral("Description"),
                        QStringLiteral("Vehicle ") + QString::number(CLngX(v_[QStringLiteral("VehicleNumber")])));
        if (copyGst) changes.set(QStringLiteral("GSTPlan"), v_[QStringLiteral("GST")]);
        if (copyPst) changes.set(QStringLiteral("PSTPlan"), v_[QStringLiteral("PST")]);
        keep(changes);
    }

    const Values& changes() const { return changes_; }

private:
    // A step's changes count only once the whole step has worked.
    void keep(const Values& step) {
        for (qsizetype i = 0; i < step.names().size(); ++i) {
            v_.set(step.names()[i], step.values()[i]);
            changes_.set(step.names()[i], step.values()[i]);
        }
    }

    Row v_;
    QVariant prov_;
    Values changes_;
};

// A step that fails is reported and ends only that step.
template <typename F>
void Step(const char* procedure, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        HandleError(e, QLatin1String(procedure));
    }
}

QString Placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(u',');
}

class Importer {
public:
    Importer(const ImportData& data, const ImportRun& run, ImportOutcome& out)
        : data_(data), run_(run), out_(out), s_(State()), db_(s_.Db),
          fields_(ImportableFields(run.vehicles)), key_(fields_.value(data.keyField)),
          table_(run.vehicles ? QStringLiteral("Vehicle") : QStringLiteral("Employee")),
          numberField_(run.vehicles ? QStringLiteral("VehicleNumber") : QStringLiteral("EmployeeNumber")) {
        company_ = run.companyNumber;
        const QVector<Row> rows =
            db_.select(QStringLiteral("SELECT * FROM Company WHERE CompanyNumber = ?"), {company_});
        if (rows.isEmpty())
            throw Failure(FailureNo::NoCurrentRecord, QStringLiteral("No current record."));
        companyRow_ = rows.first();
        index_ = std::make_unique<ImportIndex>(db_, company_, run.vehicles, key_.name);
    }

    void line(const QStringList& row) {
        QString fileNumber, name, key;
        Values values;
        QSet<QString> given;
        for (qsizetype c = 0; c < data_.headings.size(); ++c) {
            const QString& heading = data_.headings[c];
            const QString& value = row[c];
            if (heading == kNull || value.isEmpty()) continue;
            if (run_.vehicles && heading == kName) {
                name = value;
                continue;
            }
            if (run_.vehicles && heading == kFileNumber) {
                fileNumber = value;
                continue;
            }
            if (heading == data_.keyField) key = value;
            const FieldDef field = fields_.value(heading);
            values.set(field.name, ImportValue(field, value));
            given.insert(heading);
        }

        const ImportIndex::Employee* employee = nullptr;
        if (run_.vehicles) {
            employee = index_->findEmployee(fileNumber, name);
            if (!employee) {
                ++out_.withoutEmployee;
                out_.unmatched += QStringLiteral("Name: ") + name + QStringLiteral(" / FileNumber: ") + fileNumber +
                                  u'\n';
                return;
            }
        }
        const int employeeNumber = employee ? employee->number : 0;

        QVector<int> records = index_->records(key, employeeNumber);
        bool added = false;
        if (records.isEmpty() && run_.addMissing) {
            records << add(values, key, employee);
            index_->addRecord(key, employeeNumber, records.first());
            ++out_.added;
            added = true;
        } else if (!values.isEmpty()) {
            // Every record the key names takes the line's values.
            const QString sql = QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") +
                                values.names().join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ") +
                                numberField_ + QStringLiteral(" = ?");
            for (const int number : records) {
                QVariantList params = values.values();
                params << number;
                db_.execute(sql, params);
            }
        }
        if (run_.vehicles && !records.isEmpty()) vehicleSteps(records.first(), *employee, given, added);
        ++out_.imported;
    }

private:
    // A new record with the company's defaults, the line's values written over them.
    int add(const Values& lineValues, const QString& key, const ImportIndex::Employee* employee) {
        Values values;
        const Row& c = companyRow_;
        if (!run_.vehicles) {
            values.set(key_.name, key);
            values.set(QStringLiteral("CompanyNumber"), company_);
            values.set(QStringLiteral("Prov"), c[QStringLiteral("Prov")]);
            values.set(QStringLiteral("PayPeriods"), c[QStringLiteral("PayPeriods")]);
            values.set(QStringLiteral("PayPeriodsToDateCur"), c[QStringLiteral("PayPeriodsToDateCur")]);
            values.set(QStringLiteral("PayPeriodsToDatePlan"), c[QStringLiteral("PayPeriodsToDatePlan")]);
            values.set(QStringLiteral("Salesperson"), CIntX(c[QStringLiteral("Dealership")]) != 0);
            values.set(QStringLiteral("UseOptionalCalc"), true);
            values.set(QStringLiteral("MultipleVehicle"), false);
            values.set(QStringLiteral("Language"), CStrX(c[QStringLiteral("Language")]));
        } else {
            if (employee->salesperson) {
                values.set(QStringLiteral("Description"), Tr(QStringLiteral("Vehicle at average cost"),
                                                             QStringLiteral("Véhicule au coût moyen")));
                values.set(QStringLiteral("Cost"), c[QStringLiteral("AveCostCurr")]);
            }
            values.set(key_.name, key);
            values.set(QStringLiteral("CompanyNumber"), company_);
            values.set(QStringLiteral("EmployeeNumber"), employee->number);
            values.set(QStringLiteral("CostType"), QStringLiteral("C"));
            values.set(QStringLiteral("DateAvailable"), QDate(2015, 1, 1));
            values.set(QStringLiteral("DateReturned"), EmptyDate());
            values.set(QStringLiteral("DaysAvailableCur"), 365);
            values.set(QStringLiteral("DaysAvailablePlan"), 366);
        }
        for (qsizetype i = 0; i < lineValues.names().size(); ++i)
            values.set(lineValues.names()[i], lineValues.values()[i]);
        db_.execute(QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") +
                        values.names().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        Placeholders(values.names().size()) + u')',
                    values.values());
        return static_cast<int>(db_.lastInsertId());
    }

    void vehicleSteps(int number, const ImportIndex::Employee& employee, const QSet<QString>& given, bool added) {
        const QVector<Row> rows =
            db_.select(QStringLiteral("SELECT * FROM Vehicle WHERE VehicleNumber = ?"), {number});
        if (rows.isEmpty()) return;
        VehicleSteps steps(rows.first(), employee.prov);
        if (run_.calc.taxes) Step("Import.CalcTaxes", [&] { steps.CalcTaxes(); });
        if (run_.calc.daysCur || run_.calc.daysPlan)
            Step("Import.CalcDays", [&] { steps.CalcDays(run_.calc.daysCur, run_.calc.daysPlan); });
        // The planning-year taxes follow the current year's where the line set the
        // current-year taxes (or made the vehicle) and neither gave nor computed
        // those of the planning year.
        const bool currentSet = added || given.contains(QStringLiteral("GST")) || given.contains(QStringLiteral("PST"));
        const bool computed = run_.calc.taxes;
        Step("Import.UpdateVehicleRequiredFields", [&] {
            steps.UpdateVehicleRequiredFields(currentSet && !computed && !given.contains(QStringLiteral("GSTPLAN")),
                                              currentSet && !computed && !given.contains(QStringLiteral("PSTPLAN")));
        });
        const Values& changes = steps.changes();
        if (changes.isEmpty()) return;
        QVariantList params = changes.values();
        params << number;
        db_.execute(QStringLiteral("UPDATE Vehicle SET ") + changes.names().join(QStringLiteral(" = ?, ")) +
                        QStringLiteral(" = ? WHERE VehicleNumber = ?"),
                    params);
    }

    const ImportData& data_;
    const ImportRun& run_;
    ImportOutcome& out_;
    ProgramState& s_;
    Database& db_;
    QHash<QString, FieldDef> fields_;
    FieldDef key_;
    QString table_;
    QString numberField_;
    int company_ = 0;
    Row companyRow_;
    std::unique_ptr<ImportIndex> index_;
};

} // namespace

bool ImportFile(const ImportData& data, const ImportRun& run, ImportOutcome* outcome) {
    ProgramState& s = State();
    ImportOutcome out;
    qsizetype at = 0;
    try {
        // All or nothing: a line the database refuses leaves the company as it was.
        Database::Transaction transaction(s.Db);
        Importer importer(data, run, out);
        for (at = 0; at < data.rows.size(); ++at) importer.line(data.rows[at]);
        transaction.commit();
    } catch (const std::exception& e) {
        const QString where = at < data.lines.size()
                                  ? QStringLiteral("Line ") + ImportNum(data.lines[at]) + QStringLiteral(". ")
                                  : QString();
        HandleError(e, QStringLiteral("Import.ImportFile"), where + QStringLiteral("Nothing was imported."));
        return false;
    }
    if (outcome) *outcome = out;

    // The lists show what was imported.
    try {
        OpenEmployeeRecordset();
        if (s.hooks.loadTree) s.hooks.loadTree();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("Import.ImportFile"));
    }
    return true;
}

void ShowImportOutcome(const ImportOutcome& outcome) {
    MsgBox(QStringLiteral("Procedure complete.\nRecords imported: ") + ImportNum(outcome.imported) +
               QStringLiteral("\nRecords added: ") + ImportNum(outcome.added),
           Buttons::Ok, Icon::Information,
           Tr(QStringLiteral("Import Data"), QStringLiteral("Importer les données")));
    if (!outcome.unmatched.isEmpty())
        MsgBox(ImportNum(outcome.withoutEmployee) +
                   QStringLiteral(" vehicle(s) could not be added or updated because the associated employee") +
                   QStringLiteral(" could not be found using the linking field. The linking fields in the input "
                                  "file are as follows:") +
                   u'\n' + outcome.unmatched,
               Buttons::Ok, Icon::Warning, QStringLiteral("Unable to Add Vehicles"));
}
