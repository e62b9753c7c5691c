#include "import_apply.h"

#include "core_state.h"
#include "user_figures.h"

#include "conversions.h"
#include "days.h"
#include "employee_records.h"
#include "error_reporter.h"
#include "failure.h"
#include "import_index.h"
#include "import_store.h"
#include "import_values.h"
#include "open_database.h"
#include "program_state.h"
#include "program_year.h"
#include "progress.h"
#include "prompts.h"
#include "provinces.h"
#include "sales_tax.h"
#include "vehicle_records.h"

#include <QDate>
#include <QHash>

#include <exception>
#include <functional>
#include <memory>

namespace {

const QString kNull = QStringLiteral("NULL");
const QString kName = QStringLiteral("NAME");
const QString kFileNumber = QStringLiteral("FILENUMBER");

// Field values by stored name, in the order they were first set; a later value
// of the same field replaces the earlier one. A line has a few dozen fields at
// most, so a straight search beats hashing each name.
class Values {
public:
    Values() {
        names_.reserve(32);
        values_.reserve(32);
    }
    void set(const QString& field, const QVariant& value) {
        const qsizetype at = names_.indexOf(field);
        if (at >= 0) {
            values_[at] = value;
            return;
        }
        names_ << field;
        values_ << value;
    }
    QVariant value(const QString& field) const {
        const qsizetype at = names_.indexOf(field);
        return at < 0 ? QVariant() : values_[at];
    }
    // Sets every field of the row (or of other values), in its order.
    void setAll(const Row& row) {
        for (int i = 0; i < row.count(); ++i)
            set(row.name(i), row.at(i));
    }
    void setAll(const Values& other) {
        for (qsizetype i = 0; i < other.names_.size(); ++i)
            set(other.names_[i], other.values_[i]);
    }
    bool isEmpty() const { return names_.isEmpty(); }
    const QStringList& names() const { return names_; }
    const QVariantList& values() const { return values_; }

private:
    QStringList names_;
    QVariantList values_;
};

Currency TaxOn(Currency base, float rate) {
    return RoundCur(
        QVariant::fromValue(Currency::fromDouble(base.toDouble() * static_cast<double>(rate))));
}

// A province's rates, read from the rate files once per import rather than
// once per vehicle.
struct ProvinceRates {
    QString province;
    float gst = 0, pst = 0, gstNext = 0, pstNext = 0;
    bool taxOnTax = false;
};

float Fraction(const Currency& percent) {
    return static_cast<float>(percent.toDouble() / 100.0);
}

// The steps after a vehicle line; each works on the vehicle as the previous one
// left it and adds what it changed to the changes to be saved.
class VehicleSteps {
public:
    VehicleSteps(Values vehicle, std::function<const ProvinceRates&()> rates, UserFigures* figures)
        : v_(std::move(vehicle)), rates_(std::move(rates)), figures_(figures) {}

    void CalcTaxes() {
        const ProvinceRates& r = rates_();
        const bool leased = CIntX(v_.value(QStringLiteral("Leased"))) != 0;
        const QDate available = DateOrInvalid(v_.value(QStringLiteral("DateAvailable")));
        const QDate returned = DateOrInvalid(v_.value(QStringLiteral("DateReturned")));
        float rate;
        float pstRate = r.pst;
        Values changes;
        if (!leased) {
            // After the 2015 edition, a purchase pays the rates of the day it was bought.
            const std::optional<DayRates> bought = RatesOnDay(r.province, available);
            if (bought) pstRate = Fraction(bought->pst);
            // A passenger vehicle whose price puts it in a band of higher rates.
            bool unknown = false;
            if (const std::optional<Currency> band =
                    PassengerPstRate(r.province, available, CCurX(v_.value(QStringLiteral("Cost"))),
                                     figures_ ? figures_->lookup() : FigureLookup(), &unknown))
                pstRate = Fraction(*band);
            else if (unknown)
                throw RateFileError(FailureNo::ItemNotFound, Core().prompts().asks()
                                                                 ? figures_->declined(Core().French)
                                                                 : figures_->refusal());
            Currency own = CCurX(v_.value(QStringLiteral("GSTRate")));
            if (own.raw() == 0) {
                // The province's GST or HST of the current year, as the vehicle
                // window proposes it; the GST alone (5 %) where there is none.
                const float provinceRate = bought ? Fraction(bought->gst) : r.gst;
                own = provinceRate > 0 ? Currency::fromDouble(static_cast<double>(provinceRate))
                                       : Currency::fromRaw(500);
                changes.set(QStringLiteral("GSTRate"), QVariant::fromValue(own));
            }
            rate = static_cast<float>(own.toDouble());
        } else {
            rate = r.gst;
        }
        float gstNext = r.gstNext, pstNext = r.pstNext;
        if (leased) {
            // After the 2015 edition, month by month where a rate changes within a year.
            if (const auto y = LeaseRates(r.province, CurrentYear(), available, returned))
                rate = Fraction(y->gst), pstRate = Fraction(y->pst);
            if (const auto y = LeaseRates(r.province, PlanningYear(), available, returned))
                gstNext = Fraction(y->gst), pstNext = Fraction(y->pst);
        }
        const Currency cost = CCurX(v_.value(QStringLiteral("Cost")));
        const Currency gst = TaxOn(cost, rate);
        const Currency pst = TaxOn(r.taxOnTax ? cost + gst : cost, pstRate);
        Currency gstPlan = gst, pstPlan = pst;
        if (leased) {
            gstPlan = TaxOn(cost, gstNext);
            pstPlan = TaxOn(r.taxOnTax ? cost + gstPlan : cost, pstNext);
        }
        changes.set(QStringLiteral("GST"), QVariant::fromValue(gst));
        changes.set(QStringLiteral("PST"), QVariant::fromValue(pst));
        changes.set(QStringLiteral("GSTPlan"), QVariant::fromValue(gstPlan));
        changes.set(QStringLiteral("PSTPlan"), QVariant::fromValue(pstPlan));
        keep(changes);
    }

    void CalcDays(bool current, bool planning) {
        Values changes;
        const QVariant from = v_.value(QStringLiteral("DateAvailable")),
                       to = v_.value(QStringLiteral("DateReturned"));
        if (current) changes.set(QStringLiteral("DaysAvailableCur"), int(DaysAvailCur(from, to)));
        if (planning)
            changes.set(QStringLiteral("DaysAvailablePlan"), int(DaysAvailNext(from, to)));
        keep(changes);
    }

    // copyGst/copyPst: the planning-year tax takes the current year's, where
    // nothing else supplied it. number: the vehicle's number (0 while it is not
    // stored yet: it is then named once it has one).
    void UpdateVehicleRequiredFields(bool copyGst, bool copyPst, int number) {
        Values changes;
        if (number != 0 && NeedsName())
            changes.set(QStringLiteral("Description"),
                        QStringLiteral("Vehicle ") + QString::number(number));
        if (copyGst) changes.set(QStringLiteral("GSTPlan"), v_.value(QStringLiteral("GST")));
        if (copyPst) changes.set(QStringLiteral("PSTPlan"), v_.value(QStringLiteral("PST")));
        keep(changes);
    }

    bool NeedsName() const {
        return CStrX(v_.value(QStringLiteral("Description"))).trimmed().isEmpty();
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

    Values v_;
    std::function<const ProvinceRates&()> rates_;
    UserFigures* figures_; // the figures nobody published, as the user gives them
    Values changes_;
};

// A step that fails is reported and ends only that step; a rate the taxes need
// that cannot be read ends the whole import, which then changes nothing.
template <typename F> void Step(const char* procedure, F&& body) {
    try {
        body();
    } catch (const RateFileError&) {
        throw;
    } catch (const std::exception& e) {
        HandleError(e, QLatin1String(procedure));
    }
}

class Importer {
public:
    Importer(const ImportData& data, const ImportRun& run, ImportOutcome& out)
        : data_(data), run_(run), out_(out), s_(State()), db_(s_.Db), store_(db_, run.vehicles),
          fields_(ImportableFields(run.vehicles)), key_(fields_.value(data.keyField)) {
        company_ = run.companyNumber;
        companyRow_ = store_.company(company_);
        if (companyRow_.isEmpty())
            throw Failure(FailureNo::NoCurrentRecord, QStringLiteral("No current record."));
        index_ = std::make_unique<ImportIndex>(db_, company_, run.vehicles, key_.name);
        for (const QString& heading : data_.headings)
            columnFields_ << fields_.value(heading);
    }

    // typed: the row's values as the check read them; number: the line's number
    // in the file.
    void line(const QStringList& row, const QVariantList& typed, qint64 number) {
        lineNumber_ = number;
        QString fileNumber, name, key;
        Values values;
        QStringList given; // the headings the line gave a value
        given.reserve(data_.headings.size());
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
            const FieldDef& field = columnFields_[c];
            values.set(field.name, typed[c]);
            given << heading;
        }

        const ImportIndex::Employee* employee = nullptr;
        if (run_.vehicles) {
            employee = index_->findEmployee(fileNumber, name);
            if (!employee) {
                ++out_.withoutEmployee;
                out_.unmatched += QStringLiteral("Name: ") + name +
                                  QStringLiteral(" / FileNumber: ") + fileNumber + u'\n';
                return;
            }
        }
        const int employeeNumber = employee ? employee->number : 0;

        QVector<int> records = index_->records(key, employeeNumber);
        if (records.isEmpty() && run_.addMissing) {
            const int number = add(values, key, employee, given);
            addedOnLine_.insert(number, lineNumber_);
            index_->addRecord(key, employeeNumber, number);
            ++out_.added;
            ++out_.imported;
            return;
        }
        // Every record the key names takes the line's values.
        if (!records.isEmpty() && !values.isEmpty())
            store_.update(records, values.names(), values.values());
        if (run_.vehicles && !records.isEmpty()) vehicleSteps(records.first(), *employee, given);
        ++out_.imported;
    }

    // Writes what is still waiting to be written.
    void finish() { store_.flush(); }
    // The line of the record the database refused when it was written after its
    // line was read; 0 when there is none.
    qint64 refusedLine() const { return addedOnLine_.value(store_.refusedNumber(), 0); }

private:
    // A new record with the company's defaults, the line's values written over
    // them; a vehicle's steps are worked out before it is written.
    int add(const Values& lineValues, const QString& key, const ImportIndex::Employee* employee,
            const QStringList& given) {
        Values values;
        const Row& c = companyRow_;
        if (!run_.vehicles) {
            values.setAll(NewEmployeeValues(c));
        } else {
            // What the steps read, at the values a new record starts with.
            values.set(QStringLiteral("Leased"), false);
            values.set(QStringLiteral("GSTRate"), QVariant::fromValue(Currency()));
            values.set(QStringLiteral("Cost"), QVariant::fromValue(Currency()));
            values.set(QStringLiteral("GST"), QVariant::fromValue(Currency()));
            values.set(QStringLiteral("PST"), QVariant::fromValue(Currency()));
            values.set(QStringLiteral("Description"), QVariant(QMetaType::fromType<QString>()));
            values.setAll(NewVehicleValues(c, employee->number, employee->salesperson));
        }
        values.set(QStringLiteral("CompanyNumber"), company_);
        values.set(key_.name, key);
        values.setAll(lineValues);

        std::unique_ptr<VehicleSteps> steps;
        if (run_.vehicles) {
            steps = std::make_unique<VehicleSteps>(values, ratesFor(employee->prov), &figures_);
            runSteps(*steps, given, true, 0);
            values.setAll(steps->changes());
        }
        const int number = store_.insert(values.names(), values.values());
        if (steps && steps->NeedsName())
            Step("Import.UpdateVehicleRequiredFields", [&] {
                store_.setVehicleDescription(number,
                                             QStringLiteral("Vehicle ") + QString::number(number));
            });
        return number;
    }

    std::function<const ProvinceRates&()> ratesFor(const QString& prov) {
        return [this, prov]() -> const ProvinceRates& {
            auto it = rates_.find(prov.toUpper());
            if (it == rates_.end()) {
                const QVariant p(prov);
                ProvinceRates r;
                r.province = prov.trimmed().toUpper();
                r.gst = RequiredGSTRate(p);
                r.pst = RequiredPSTRate(p);
                r.gstNext = RequiredGSTRateNextYear(p);
                r.pstNext = RequiredPSTRateNextYear(p);
                r.taxOnTax = RequiredTaxOnTax(p);
                it = rates_.insert(prov.toUpper(), r);
            }
            return it.value();
        };
    }

    // The planning-year taxes follow the current year's where the line set the
    // current-year taxes (or made the vehicle) and neither gave nor computed
    // those of the planning year.
    void runSteps(VehicleSteps& steps, const QStringList& given, bool added, int number) {
        if (run_.calc.taxes) Step("Import.CalcTaxes", [&] { steps.CalcTaxes(); });
        if (run_.calc.daysCur || run_.calc.daysPlan)
            Step("Import.CalcDays", [&] { steps.CalcDays(run_.calc.daysCur, run_.calc.daysPlan); });
        const bool currentSet =
            added || given.contains(QStringLiteral("GST")) || given.contains(QStringLiteral("PST"));
        const bool computed = run_.calc.taxes;
        Step("Import.UpdateVehicleRequiredFields", [&] {
            steps.UpdateVehicleRequiredFields(
                currentSet && !computed && !given.contains(QStringLiteral("GSTPLAN")),
                currentSet && !computed && !given.contains(QStringLiteral("PSTPLAN")), number);
        });
    }

    // A stored vehicle the line updated: the steps on it as it now stands.
    void vehicleSteps(int number, const ImportIndex::Employee& employee, const QStringList& given) {
        const Row row = store_.vehicleForSteps(number);
        if (row.isEmpty()) return;
        Values stored;
        stored.setAll(row);
        VehicleSteps steps(stored, ratesFor(employee.prov), &figures_);
        runSteps(steps, given, false, number);
        const Values& changes = steps.changes();
        if (changes.isEmpty()) return;
        store_.updateVehicle(number, changes.names(), changes.values());
    }

    const ImportData& data_;
    const ImportRun& run_;
    ImportOutcome& out_;
    ProgramState& s_;
    Database& db_;
    ImportStore store_; // the records the file goes into
    QHash<QString, FieldDef> fields_;
    QVector<FieldDef> columnFields_; // the field of each column of the file
    FieldDef key_;
    int company_ = 0;
    Row companyRow_;
    std::unique_ptr<ImportIndex> index_;
    qint64 lineNumber_ = 0;
    QHash<int, qint64> addedOnLine_; // a record added: the line it came from
    QHash<QString, ProvinceRates> rates_;
    UserFigures figures_{db_};
};

} // namespace

bool ImportFile(const ImportData& data, const ImportRun& run, ImportOutcome* outcome) {
    ProgramState& s = State();
    ImportOutcome out;
    qint64 line = 0;
    std::unique_ptr<Importer> importer;
    try {
        Progress progress(run.vehicles ? Tr(QStringLiteral("Importing vehicles..."),
                                            QStringLiteral("Importation des véhicules..."))
                                       : Tr(QStringLiteral("Importing employees..."),
                                            QStringLiteral("Importation des employés...")),
                          data.lineCount, ImportTitle());
        // All or nothing: a line the database refuses, or Cancel, leaves the company
        // as it was.
        Database::Transaction transaction(s.Db);
        importer = std::make_unique<Importer>(data, run, out);
        ImportLines lines(data, run.vehicles);
        QStringList row;
        QVariantList typed;
        qint64 done = 0;
        while (lines.next(&row, &typed, &line)) {
            importer->line(row, typed, line);
            progress.check(++done);
        }
        importer->finish();
        transaction.commit();
    } catch (const OperationCancelled&) {
        ImportCancelled();
        return false;
    } catch (const std::exception& e) {
        // A record written after its line was read is named by its own line.
        if (importer && importer->refusedLine() > 0) line = importer->refusedLine();
        const QString where =
            line > 0 ? QStringLiteral("Line ") + ImportNum(line) + QStringLiteral(". ") : QString();
        HandleError(e, QStringLiteral("Import.ImportFile"),
                    where + QStringLiteral("Nothing was imported."));
        return false;
    }
    if (outcome) *outcome = out;

    // The lists show what was imported.
    try {
        OpenEmployeeRecordset();
        emit s.recordsChanged();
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
        MsgBox(
            ImportNum(outcome.withoutEmployee) +
                QStringLiteral(
                    " vehicle(s) could not be added or updated because the associated employee") +
                QStringLiteral(
                    " could not be found using the linking field. The linking fields in the input "
                    "file are as follows:") +
                u'\n' + outcome.unmatched,
            Buttons::Ok, Icon::Warning, QStringLiteral("Unable to Add Vehicles"));
}
