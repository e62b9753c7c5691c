/*
 * Describes the required field layout of each stored table. Per-table builders append field
 * definitions to a FieldList in a fixed order, and TblStruct picks the builder by a
 * case-insensitive table name. AutoNumberField names the field the engine numbers. A lazily built
 * index, keyed by lowercase name, covers the Company, Employee (including Relief2019) and Vehicle
 * fields, and answers type and canonical-name lookups for any field name. UserFigure fields are
 * not in that index.
 */
#include "table_defs.h"

#include "core_state.h"
#include "program_year.h"
#include "prompts.h"

#include <QHash>

// Only Text keeps its size; every other type stores 0. For example, ("Prov", Text, 2) gives size
// 2, while ("PayPeriods", Integer, 5) would give 0. The check runs before the append, so a list
// already holding MaxFields entries never grows. Entries built here always have autoNumber false.
void FieldList::LoadFldArray(const QString& name, FieldType type, int size) {
    if (fields_.size() >= MaxFields) {
        MsgBox(QStringLiteral("Maximum number of fields in a table is exceeded."), Buttons::Ok,
               Icon::Critical, QStringLiteral("Error"));
        Core().prompts().endProgram(1);
    }
    fields_.append({name, type, type == FieldType::Text ? size : 0, false});
}

// Linear scan that returns the first case-insensitive match, or -1 when absent. Table setup uses
// it to map an old table's fields into the new structure.
int FieldList::indexOf(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {
using T = FieldType;

// Call order here is the column order: sameStructure compares stored and wanted fields position by
// position, so reordering, adding or resizing any entry forces a table rebuild.
void company(FieldList& f) {
    f.LoadFldArray("CompanyNumber", T::Long);
    f.LoadFldArray("CurrentEmployeeNumber", T::Long);
    f.LoadFldArray("FileNumber", T::Text, 15);
    f.LoadFldArray("Name1", T::Text, 40);
    f.LoadFldArray("Name2", T::Text, 40);
    f.LoadFldArray("Address1", T::Text, 30);
    f.LoadFldArray("Address2", T::Text, 30);
    f.LoadFldArray("City", T::Text, 30);
    f.LoadFldArray("Prov", T::Text, 2);
    f.LoadFldArray("Postal", T::Text, 10);
    f.LoadFldArray("Dealership", T::Boolean);
    f.LoadFldArray("AveCostCurr", T::Currency);
    f.LoadFldArray("AveCostPlan", T::Currency);
    f.LoadFldArray("PayPeriods", T::Integer);
    f.LoadFldArray("PayPeriodsToDateCur", T::Integer);
    f.LoadFldArray("PayPeriodsToDatePlan", T::Integer);
    f.LoadFldArray("Language", T::Text, 1);
    f.LoadFldArray("LargeBusiness", T::Boolean);
}

void employee(FieldList& f, bool withRelief) {
    f.LoadFldArray("CompanyNumber", T::Long);
    f.LoadFldArray("EmployeeNumber", T::Long);
    f.LoadFldArray("CurrentVehicleNumber", T::Long);
    f.LoadFldArray("Name", T::Text, 30);
    f.LoadFldArray("FileNumber", T::Text, 15);
    f.LoadFldArray("Prov", T::Text, 2);
    f.LoadFldArray("Salesperson", T::Boolean);
    f.LoadFldArray("PayPeriods", T::Integer);
    f.LoadFldArray("PayPeriodsToDateCur", T::Integer);
    f.LoadFldArray("TBIncludedCur", T::Currency);
    f.LoadFldArray("TBIncludedQCur", T::Currency);
    f.LoadFldArray("PayPeriodsToDatePlan", T::Integer);
    f.LoadFldArray("TBIncludedPlan", T::Currency);
    f.LoadFldArray("TBIncludedQPlan", T::Currency);
    f.LoadFldArray("UseOptionalCalc", T::Boolean);
    f.LoadFldArray("MultipleVehicle", T::Boolean);
    f.LoadFldArray("Department", T::Text, 6);
    f.LoadFldArray("Language", T::Text, 1);
    // Only in the runs whose years grant the 2020 and 2021 relief: a file of such a
    // year gains it (unclaimed); the first year after them leaves it behind.
    if (withRelief) f.LoadFldArray("Relief2019", T::Boolean);
}

void vehicle(FieldList& f) {
    f.LoadFldArray("CompanyNumber", T::Long);
    f.LoadFldArray("EmployeeNumber", T::Long);
    f.LoadFldArray("VehicleNumber", T::Long);
    f.LoadFldArray("Description", T::Text, 40);
    f.LoadFldArray("SerialNumber", T::Text, 20);
    f.LoadFldArray("DateAvailable", T::Date);
    f.LoadFldArray("DateReturned", T::Date);
    f.LoadFldArray("Leased", T::Boolean);
    f.LoadFldArray("CostType", T::Text, 1);
    f.LoadFldArray("Cost", T::Currency);
    f.LoadFldArray("PST", T::Currency);
    f.LoadFldArray("GST", T::Currency);
    f.LoadFldArray("DaysAvailableCur", T::Integer);
    f.LoadFldArray("DaysAvailablePlan", T::Integer);
    f.LoadFldArray("TotalKmCur", T::Long);
    f.LoadFldArray("TotalKmPlan", T::Long);
    f.LoadFldArray("PersonalKmCur", T::Long);
    f.LoadFldArray("PersonalKmPlan", T::Long);
    f.LoadFldArray("SBCReimbCur", T::Currency);
    f.LoadFldArray("SBCReimbPlan", T::Currency);
    f.LoadFldArray("OpCostReimbCur", T::Currency);
    f.LoadFldArray("OpCostReimbPlan", T::Currency);
    f.LoadFldArray("ActualCostCur", T::Currency);
    f.LoadFldArray("ActualCostPlan", T::Currency);
    f.LoadFldArray("GSTRate", T::Currency);
    f.LoadFldArray("PSTPlan", T::Currency);
    f.LoadFldArray("GSTPlan", T::Currency);
    f.LoadFldArray("PSTRate", T::Currency);
}
// The figures the user gave where a year's data has none, one per year and name.
void userFigure(FieldList& f) {
    f.LoadFldArray("FigureYear", T::Integer);
    f.LoadFldArray("FigureName", T::Text, 40);
    f.LoadFldArray("FigureValue", T::Text, 200);
}
} // namespace

// Clears first so a reused list never accumulates two structures. Vehicle and CVehicle share one
// layout. Employee's last field depends on ReliefYearsInRun() at the time of each call. An unknown
// name leaves the list empty.
void TblStruct(const QString& table, FieldList& list) {
    list.clear();
    if (table.compare(QLatin1String("Company"), Qt::CaseInsensitive) == 0)
        company(list);
    else if (table.compare(QLatin1String("Employee"), Qt::CaseInsensitive) == 0)
        employee(list, ReliefYearsInRun());
    else if (table.compare(QLatin1String("Vehicle"), Qt::CaseInsensitive) == 0 ||
             table.compare(QLatin1String("CVehicle"), Qt::CaseInsensitive) == 0)
        vehicle(list);
    else if (table.compare(QLatin1String("UserFigure"), Qt::CaseInsensitive) == 0)
        userFigure(list);
}

FieldList TblStruct(const QString& table) {
    FieldList list;
    TblStruct(table, list);
    return list;
}

// CVehicle, UserFigure and unknown tables get an empty name, which no field matches, so
// sameStructure skips the auto-number check for them.
QString AutoNumberField(const QString& table) {
    if (table.compare(QLatin1String("Company"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CompanyNumber");
    if (table.compare(QLatin1String("Employee"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("EmployeeNumber");
    if (table.compare(QLatin1String("Vehicle"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("VehicleNumber");
    return {};
}

namespace {
const QHash<QString, FieldDef>& FieldsByName() {
    // Built once on first use (a thread-safe static local). Employee is always built with the
    // relief field, so Relief2019 is known even in runs that omit it from the table. Names shared
    // by several tables are inserted again: the later list's definition replaces the earlier one,
    // with Vehicle overriding Employee and Employee overriding Company.
    static const QHash<QString, FieldDef> byName = [] {
        QHash<QString, FieldDef> h;
        FieldList lists[3];
        company(lists[0]);
        employee(lists[1], true);
        vehicle(lists[2]);
        for (const FieldList& list : lists)
            for (const FieldDef& f : list.fields())
                h.insert(f.name.toLower(), f);
        return h;
    }();
    return byName;
}
} // namespace

// Either output pointer may be null to skip it. On false, neither output is written.
bool FieldTypeByName(const QString& name, FieldType* type, int* size) {
    const auto& byName = FieldsByName();
    auto it = byName.constFind(name.toLower());
    if (it == byName.constEnd()) return false;
    if (type) *type = it->type;
    if (size) *size = it->size;
    return true;
}

// Returns the defined spelling, so both "PERSONALKMCUR" and "personalkmcur" give "PersonalKmCur".
QString DefinedFieldName(const QString& name) {
    const auto& byName = FieldsByName();
    auto it = byName.constFind(name.toLower());
    return it == byName.constEnd() ? QString() : it->name;
}

// TblSetupAll sets up these tables in this order, and TblSetup uses this list to restore a table
// name's defined spelling. CVehicle and UserFigure are not listed.
QStringList TableNames() {
    return {QStringLiteral("Company"), QStringLiteral("Employee"), QStringLiteral("Vehicle")};
}
