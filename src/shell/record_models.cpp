/*
 * Supplies the navigation tree and the pickers' lists with companies and employees read from the
 * program's database. For each company they hold an EmployeeRows, which reads the first rows in
 * one query and the rest only when a row past them is asked for. Until then, the employee rows
 * shown follow a count read beforehand. When the full read finds a different number, settle
 * inserts or removes rows and marks the kept ones changed; inside data() it is deferred by a zero
 * timer. A generation counter, raised on each reload, turns stale settles into no-ops.
 */
#include "record_models.h"

#include "error_reporter.h"
#include "failure.h"
#include "program_state.h"

#include <QTimer>

namespace {

// An employee without a name is shown as the employee window names a new one.
QString ShownName(const EmployeeEntry& e) {
    return e.name.isEmpty() ? UnnamedEmployee() : e.name;
}

// The tree's nodes: the root's id is 0, a company's 1, an employee's its
// company's row + 2.
constexpr quintptr kRootId = 0;
// All employees of one company share one id, so an employee's parent comes from its id: under
// company row 3 the id is 5, and 5 minus 2 gives row 3 back.
constexpr quintptr kCompanyId = 1;
constexpr quintptr kFirstEmployeeId = 2;

const QString kRootKey = QStringLiteral("Companies");

// A failure while rows are read for the screen is told once the screen is drawn.
void ReportLater(const QObject* context, const std::exception& e, const QString& procedure) {
    // Copies the failure, since the exception ends with the catch block. A Failure keeps its own
    // number; any other exception becomes an internal failure with its text. The timer is tied to
    // context, so nothing is reported once that object is gone.
    const auto* failure = dynamic_cast<const Failure*>(&e);
    const Failure f =
        failure ? *failure : Failure(FailureNo::Internal, QString::fromUtf8(e.what()));
    QTimer::singleShot(0, context, [f, procedure] { HandleError(f, procedure); });
}

} // namespace

// --- A company's employees ---------------------------------------------------

void EmployeeRows::readFirst() {
    // With the database closed, nothing is read and the company shows no employees. A short first
    // read proves it is the whole company: 100 rows out of at most 256 means all are read, while
    // exactly 256 may leave more.
    if (State().Db.isOpen()) entries_ = CompanyEmployees(State().Db, company_, kFirstRows);
    firstRead_ = true;
    all_ = entries_.size() < kFirstRows;
}

void EmployeeRows::readAll() {
    QVector<EmployeeEntry> all;
    // Rereads from the start and replaces what the first read held, so rows can shift if records
    // changed meanwhile.
    if (State().Db.isOpen()) all = CompanyEmployees(State().Db, company_);
    entries_ = std::move(all);
    firstRead_ = all_ = true;
}

const EmployeeEntry* EmployeeRows::at(int row) {
    if (row < 0) return nullptr;
    if (!firstRead_) readFirst();
    // Only a row past those already read triggers the full read, so a view that stays within the
    // first 256 rows never issues the second query.
    if (row >= entries_.size() && !all_) readAll();
    return row < entries_.size() ? &entries_[row] : nullptr;
}

int EmployeeRows::find(int employee) {
    if (!firstRead_) readFirst();
    // Loops at most twice: once over the first rows, and once more after readAll sets all_.
    for (;;) {
        for (int i = 0; i < entries_.size(); ++i)
            if (entries_[i].number == employee) return i;
        if (all_) return -1;
        readAll();
    }
}

// --- The tree ----------------------------------------------------------------

RecordTreeModel::RecordTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

RecordTreeModel::~RecordTreeModel() = default;

void RecordTreeModel::Load(const QString& rootCaption) {
    QVector<CompanyEntry> read;
    const bool open = State().Db.isOpen();
    // The companies are read before the reset begins, so a read that throws leaves the model as it
    // was.
    if (open) read = CompanyList(State().Db);
    beginResetModel();
    ++generation_;
    failed_ = false;
    rootCaption_ = rootCaption;
    companies_.clear();
    rowOf_.clear();
    companies_.reserve(read.size());
    for (const CompanyEntry& c : read) {
        rowOf_.insert(c.number, int(companies_.size()));
        Company company;
        company.entry = c;
        // Each company shows the employee count it was listed with until its employees are all
        // read and settled.
        company.rows = c.employees;
        companies_.push_back(std::move(company));
    }
    endResetModel();
}

QModelIndex RecordTreeModel::rootIndex() const {
    return createIndex(0, 0, kRootId);
}

QModelIndex RecordTreeModel::companyIndex(int company) const {
    const int row = rowOf_.value(company, -1);
    return row < 0 ? QModelIndex() : createIndex(row, 0, kCompanyId);
}

QModelIndex RecordTreeModel::employeeIndex(int company, int employee) {
    const int companyRow = rowOf_.value(company, -1);
    if (companyRow < 0 || employee < 0) return {};
    int row = -1;
    try {
        // find may run the full read when the employee is past the first rows; a throw stops all
        // further reads.
        row = employeesOf(companyRow).find(employee);
    } catch (const std::exception& e) {
        failed_ = true;
        ReportLater(this, e, QStringLiteral("frmLeftPanel.AlignTreeView"));
        return {};
    }
    const EmployeeRows& rows = *companies_[companyRow].employees;
    // employeeIndex is not reached from inside data(), so a count mismatch is settled at once
    // rather than by timer.
    if (rows.allRead() && rows.size() != companies_[companyRow].rows)
        settle(companyRow, generation_);
    // Checked after settling, so an employee beyond the old count gets an index only once the rows
    // include it.
    if (row < 0 || row >= companies_[companyRow].rows) return {};
    return createIndex(row, 0, kFirstEmployeeId + quintptr(companyRow));
}

EmployeeRows& RecordTreeModel::employeesOf(int companyRow) const {
    // The rows are created lazily from const data() calls, hence the const_cast.
    auto& c = const_cast<Company&>(companies_[companyRow]);
    if (!c.employees) c.employees = std::make_unique<EmployeeRows>(c.entry.number);
    return *c.employees;
}

const EmployeeEntry* RecordTreeModel::employeeAt(int companyRow, int row) const {
    EmployeeRows& rows = employeesOf(companyRow);
    // After one failure no more reads are tried: only rows already held are served, and the rest
    // show empty.
    if (failed_) return row < rows.size() ? rows.at(row) : nullptr;
    try {
        const EmployeeEntry* e = rows.at(row);
        // Row counts cannot change while a view is asking for data, so the correction is deferred.
        if (rows.allRead() && rows.size() != companies_[companyRow].rows) settleLater(companyRow);
        return e;
    } catch (const std::exception& e) {
        failed_ = true;
        ReportLater(this, e, QStringLiteral("frmLeftPanel.LoadTreeView"));
        return nullptr;
    }
}

void RecordTreeModel::settleLater(int companyRow) const {
    auto& c = const_cast<Company&>(companies_[companyRow]);
    // At most one pending timer per company; settle clears the flag.
    if (c.settling) return;
    c.settling = true;
    QTimer::singleShot(0, this,
                       [self = const_cast<RecordTreeModel*>(this), companyRow,
                        generation = generation_] { self->settle(companyRow, generation); });
}

void RecordTreeModel::settle(int companyRow, int generation) {
    // A Load since scheduling, or a company row no longer present, makes this a no-op.
    if (generation != generation_ || companyRow >= int(companies_.size())) return;
    Company& c = companies_[companyRow];
    c.settling = false;
    if (!c.employees || !c.employees->allRead()) return;
    const int now = c.employees->size();
    if (now == c.rows) return;
    const QModelIndex parent = createIndex(companyRow, 0, kCompanyId);
    // For example, 10 rows shown and 12 read inserts rows 10 and 11, while 10 shown and 8 read
    // removes rows 8 and 9.
    if (now > c.rows) {
        beginInsertRows(parent, c.rows, now - 1);
        c.rows = now;
        endInsertRows();
    } else {
        beginRemoveRows(parent, now, c.rows - 1);
        c.rows = now;
        endRemoveRows();
    }
    // The rows kept may hold other employees now.
    if (now > 0) emit dataChanged(index(0, 0, parent), index(now - 1, 0, parent));
}

QModelIndex RecordTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    // The only top-level node is the root, at row 0.
    if (!parent.isValid()) return row == 0 ? rootIndex() : QModelIndex();
    if (parent.internalId() == kRootId)
        return row < int(companies_.size()) ? createIndex(row, 0, kCompanyId) : QModelIndex();
    if (parent.internalId() == kCompanyId && parent.row() < int(companies_.size()) &&
        row < companies_[parent.row()].rows)
        return createIndex(row, 0, kFirstEmployeeId + quintptr(parent.row()));
    return {};
}

QModelIndex RecordTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kRootId) return {};
    if (child.internalId() == kCompanyId) return rootIndex();
    return createIndex(int(child.internalId() - kFirstEmployeeId), 0, kCompanyId);
}

int RecordTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return 1;
    if (parent.column() != 0) return 0;
    if (parent.internalId() == kRootId) return int(companies_.size());
    if (parent.internalId() == kCompanyId) return companies_[parent.row()].rows;
    return 0;
}

int RecordTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool RecordTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant RecordTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0) return {};
    if (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::UserRole + 1) return {};
    const quintptr id = index.internalId();
    if (id == kRootId) {
        if (role == Qt::DisplayRole) return rootCaption_;
        return role == Qt::UserRole ? QVariant(kRootKey) : QVariant();
    }
    const int companyRow = id == kCompanyId ? index.row() : int(id - kFirstEmployeeId);
    if (companyRow >= int(companies_.size())) return {};
    const CompanyEntry& company = companies_[companyRow].entry;
    // Company and employee nodes alike carry the company's number as text in this role.
    if (role == Qt::UserRole + 1) return QString::number(company.number);
    if (id == kCompanyId)
        return role == Qt::DisplayRole ? company.name
                                       : QStringLiteral("C") + QString::number(company.number);
    // This may read from the database, which is why data() can fail and report later.
    const EmployeeEntry* e = employeeAt(companyRow, index.row());
    if (!e) return {};
    if (role == Qt::UserRole) return QStringLiteral("E") + QString::number(e->number);
    return ShownName(*e);
}

Qt::ItemFlags RecordTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.internalId() >= kFirstEmployeeId) f |= Qt::ItemNeverHasChildren;
    return f;
}

// --- The pickers' lines -------------------------------------------------------

RecordListModel::RecordListModel(QObject* parent) : QAbstractListModel(parent) {}

RecordListModel::~RecordListModel() = default;

void RecordListModel::LoadCompanies() {
    // As in the tree, the read comes before the reset, so a throw leaves the old lines.
    QVector<CompanyEntry> read = CompanyList(State().Db);
    beginResetModel();
    ++generation_;
    failed_ = false;
    employees_.reset();
    companies_ = std::move(read);
    rows_ = int(companies_.size());
    endResetModel();
}

void RecordListModel::LoadEmployees(int company) {
    // Only the count is read here. Names come through EmployeeRows as lines are drawn, and settle
    // corrects the count later.
    const int count = CompanyEmployeeCount(State().Db, company);
    beginResetModel();
    ++generation_;
    failed_ = false;
    companies_.clear();
    employees_ = std::make_unique<EmployeeRows>(company);
    rows_ = count;
    endResetModel();
}

void RecordListModel::Clear() {
    beginResetModel();
    ++generation_;
    companies_.clear();
    employees_.reset();
    rows_ = 0;
    endResetModel();
}

void RecordListModel::settle(int generation) {
    // Cleared before the generation check, so even a stale timer lets a new one be scheduled.
    settling_ = false;
    if (generation != generation_ || !employees_ || !employees_->allRead()) return;
    const int now = employees_->size();
    if (now == rows_) return;
    if (now > rows_) {
        beginInsertRows({}, rows_, now - 1);
        rows_ = now;
        endInsertRows();
    } else {
        beginRemoveRows({}, now, rows_ - 1);
        rows_ = now;
        endRemoveRows();
    }
    if (now > 0) emit dataChanged(index(0), index(now - 1));
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    if (role != Qt::DisplayRole && role != Qt::UserRole) return {};
    // Without employee rows, the model serves the company list read by LoadCompanies.
    if (!employees_) {
        const CompanyEntry& c = companies_[index.row()];
        return role == Qt::DisplayRole ? QVariant(c.name) : QVariant(c.number);
    }
    const EmployeeEntry* e = nullptr;
    if (failed_) {
        e = index.row() < employees_->size() ? employees_->at(index.row()) : nullptr;
    } else {
        try {
            e = employees_->at(index.row());
            // The same deferred correction as in the tree, with settling_ keeping a single timer
            // pending.
            if (employees_->allRead() && employees_->size() != rows_ && !settling_) {
                settling_ = true;
                QTimer::singleShot(0, this,
                                   [self = const_cast<RecordListModel*>(this),
                                    generation = generation_] { self->settle(generation); });
            }
        } catch (const std::exception& ex) {
            failed_ = true;
            ReportLater(this, ex, QStringLiteral("MainScrn.LoadEmployees"));
        }
    }
    if (!e) return {};
    return role == Qt::DisplayRole ? QVariant(ShownName(*e)) : QVariant(e->number);
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
