#include "core_state.h"
#include "database.h"
#include "main_window.h"
#include "nav_panel.h"
#include "open_database.h"
#include "pickers.h"
#include "program_state.h"
#include "record_lookup.h"
#include "startup.h"
#include "test_env.h"

#include <QListView>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// More employees than the employee record set reads at first (its first keys and
// their count), and more than the tree and the picker read at first.
constexpr int kEmployees = 2600;

// Names in another order than their numbers, with accents and case that the name
// order does not see; a few unnamed.
QString NameOf(int i) {
    static const char* surnames[] = {"Tremblay", "côté",     "Gagnon", "O'Brien", "émond",
                                     "Roy",      "Lévesque", "ROY",    "Zhang"};
    if (i % 1000 == 0) return QString();
    return QString::fromUtf8(surnames[(i * 7) % 9]) + QStringLiteral(", ") +
           QString::number((i * 7919) % 10007);
}

// A started program whose first company by name, current at start, is large; a small
// company after it.
struct LargeCompany {
    ProgramState state;
    TestEnv env{state};
    std::unique_ptr<Program> program;
    QVector<EmployeeEntry> expected; // the large company's employees in name order
    int large = 0;

    LargeCompany() {
        Core().settings().write(QStringLiteral("Korimbo Ruva (2015)"), QStringLiteral("Settings"),
                                QStringLiteral("Language"), QStringLiteral("E"));
        OpenDatabase();
        Database& db = state.Db;
        db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Zeta Small')"));
        db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('alpha Large')"));
        large = db.scalar(QStringLiteral("SELECT CompanyNumber FROM Company WHERE Name1 = "
                                         "'alpha Large'"))
                    .toInt();
        const int small = large == 1 ? 2 : 1;
        QVector<QVariantList> rows;
        for (int i = 1; i <= kEmployees; ++i)
            rows.append({large, NameOf(i)});
        rows.append({small, QStringLiteral("Only One")});
        Database::Transaction tx(db);
        db.insertRows(QStringLiteral("Employee"),
                      {QStringLiteral("CompanyNumber"), QStringLiteral("Name")}, rows);
        tx.commit();
        Reread();
        state.closeDatabase();
        program = std::make_unique<Program>();
        if (program->Start() != -1) qFatal("start-up failed");
    }
    // The order the program keeps: names by the name comparison, then numbers.
    void Reread() {
        expected.clear();
        for (const Row& r : state.Db.select(
                 QStringLiteral(
                     "SELECT EmployeeNumber, Name FROM Employee WHERE CompanyNumber = ?"),
                 {large}))
            expected.append({r.at(0).toInt(), r.at(1).toString()});
        std::sort(expected.begin(), expected.end(),
                  [](const EmployeeEntry& a, const EmployeeEntry& b) {
                      const int c = Database::CompareNames(a.name, b.name);
                      return c != 0 ? c < 0 : a.number < b.number;
                  });
    }
    NavTree* tree() const { return program->mainWindow()->leftPanel()->tree(); }
    QModelIndex largeNode() const {
        return tree()->model()->index(0, 0, tree()->model()->index(0, 0));
    }
    QString current() const { return tree()->currentIndex().data().toString(); }
    static QString Shown(const QString& name) {
        return name.isEmpty() ? QStringLiteral("(Unnamed employee)") : name;
    }
    // Another workstation's connection to the same database.
    void Elsewhere(const std::function<void(Database&)>& change) {
        Database other;
        if (state.Db.isServer())
            other.openServer(state.Db.serverTarget(), 2015);
        else
            other.open(state.DbPath);
        change(other);
    }
};

} // namespace

class TstLargeCompany : public QObject {
    Q_OBJECT
private slots:
    void treeShowsTheWholeCompanyInNameOrder();
    void pickedEmployeeFarDownIsFoundInTheTree();
    void treeFollowsEmployeesAddedElsewhere();
    void employeeSetMovesAndFindsPastItsFirstKeys();
    void employeeSetKeepsItsPlaceWhenTheRestIsRead();
    void employeeSetAddsAndDeletes();
};

void TstLargeCompany::treeShowsTheWholeCompanyInNameOrder() {
    LargeCompany r;
    const QAbstractItemModel* m = r.tree()->model();
    const QModelIndex root = m->index(0, 0);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(root.data().toString(), QStringLiteral("Companies"));
    QCOMPARE(m->rowCount(root), 2);
    const QModelIndex large = r.largeNode(), small = m->index(1, 0, root);
    QCOMPARE(large.data().toString(), QStringLiteral("alpha Large"));
    QCOMPARE(small.data().toString(), QStringLiteral("Zeta Small"));
    // The current employee, the first by name, is selected in its opened company;
    // the other company is closed, with its mark that it has employees.
    QVERIFY(r.tree()->isExpanded(large));
    QCOMPARE(r.tree()->currentIndex(), m->index(0, 0, large));
    QVERIFY(!r.tree()->isExpanded(small));
    QVERIFY(m->hasChildren(small));
    QCOMPARE(m->rowCount(large), kEmployees);
    for (int row = 0; row < kEmployees; ++row) {
        const QModelIndex n = m->index(row, 0, large);
        const EmployeeEntry& e = r.expected[row];
        QCOMPARE(n.data().toString(), LargeCompany::Shown(e.name));
        QCOMPARE(NodeEmployee(n), e.number);
        QCOMPARE(NodeCompany(n), r.large);
    }
    QCOMPARE(m->index(0, 0, small).data().toString(), QStringLiteral("Only One"));
}

// The employee picker reads its lines as they are shown; a line far down, chosen,
// becomes the current employee, and the tree selects it.
void TstLargeCompany::pickedEmployeeFarDownIsFoundInTheTree() {
    LargeCompany r;
    RecordPicker picker(RecordPicker::Kind::Employee);
    picker.Load();
    const QAbstractItemModel* lines = picker.list()->model();
    QCOMPARE(lines->rowCount(), kEmployees);
    for (int row : {0, 255, 256, 2000, kEmployees - 1})
        QCOMPARE(lines->index(row, 0).data().toString(), LargeCompany::Shown(r.expected[row].name));
    picker.show();
    picker.list()->setCurrentIndex(lines->index(2000, 0));
    QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("cmdSelect")), Qt::LeftButton);
    QVERIFY(!picker.isVisible());
    QCOMPARE(r.state.currentEmployeeNumber(), r.expected[2000].number);
    QCOMPARE(r.current(), LargeCompany::Shown(r.expected[2000].name));
    QCOMPARE(r.tree()->currentIndex().parent(), r.largeNode());
}

// Records added and removed by another workstation after the tree was read show
// once the company's employees are read in full.
void TstLargeCompany::treeFollowsEmployeesAddedElsewhere() {
    LargeCompany r;
    r.Elsewhere([&r](Database& other) {
        other.execute(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name) VALUES (?, "
                                     "'zz last'), (?, 'zz later'), (?, 'aa first')"),
                      {r.large, r.large, r.large});
        other.execute(QStringLiteral("DELETE FROM Employee WHERE EmployeeNumber = ?"),
                      {r.expected[500].number});
    });
    r.Reread();
    const QAbstractItemModel* m = r.tree()->model();
    const QModelIndex large = r.largeNode();
    // The last row as counted, past the rows read first, reads them all.
    m->index(kEmployees - 1, 0, large).data();
    QTRY_COMPARE(m->rowCount(large), kEmployees + 2);
    QStringList shown, wanted;
    for (int row = 0; row < kEmployees + 2; ++row) {
        shown << m->index(row, 0, large).data().toString();
        wanted << LargeCompany::Shown(r.expected[row].name);
    }
    QCOMPARE(shown, wanted);
    QCOMPARE(shown.last(), QStringLiteral("zz later"));
}

void TstLargeCompany::employeeSetMovesAndFindsPastItsFirstKeys() {
    LargeCompany r;
    RecordSet& rs = *r.state.rsEmployee;
    QCOMPARE(rs.RecordCount(), kEmployees);
    QCOMPARE(rs.AbsolutePosition(), 0);
    QVector<int> walked;
    for (; !rs.isEOF(); rs.MoveNext())
        walked << rs.value(QStringLiteral("EmployeeNumber")).toInt();
    QVector<int> wanted;
    for (const EmployeeEntry& e : r.expected)
        wanted << e.number;
    QCOMPARE(walked, wanted);

    OpenEmployeeRecordset();
    RecordSet& fresh = *r.state.rsEmployee;
    QVERIFY(fresh.FindFirst(QStringLiteral("EmployeeNumber = ?"), {r.expected[1500].number}));
    QCOMPARE(fresh.AbsolutePosition(), 1500);
    QVERIFY(!fresh.FindFirst(QStringLiteral("EmployeeNumber = ?"), {-5}));
    QCOMPARE(fresh.AbsolutePosition(), 1500);
    fresh.MoveLast();
    QCOMPARE(fresh.AbsolutePosition(), kEmployees - 1);
    OpenEmployeeRecordset();
    r.state.rsEmployee->setAbsolutePosition(2100);
    QCOMPARE(r.state.rsEmployee->value(QStringLiteral("Name")).toString(), r.expected[2100].name);
}

// Records added and removed elsewhere while only the first keys are read: moving on
// goes from the current record's place, which it keeps.
void TstLargeCompany::employeeSetKeepsItsPlaceWhenTheRestIsRead() {
    LargeCompany r;
    RecordSet& rs = *r.state.rsEmployee;
    for (int i = 0; i < 99; ++i)
        rs.MoveNext();
    const int at = r.expected[99].number;
    QCOMPARE(rs.value(QStringLiteral("EmployeeNumber")).toInt(), at);
    r.Elsewhere([&r, at](Database& other) {
        other.execute(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name) VALUES (?, '')"),
                      {r.large});
        other.execute(QStringLiteral("DELETE FROM Employee WHERE EmployeeNumber IN (?, ?)"),
                      {r.expected[100].number, at});
    });
    rs.MoveNext();
    QCOMPARE(rs.value(QStringLiteral("EmployeeNumber")).toInt(), r.expected[101].number);
    // Before it: the new record, the first 99 and the deleted current one.
    QCOMPARE(rs.AbsolutePosition(), 101);
    QCOMPARE(rs.RecordCount(), kEmployees);
}

// An added record goes last, as in a set whose keys are all read; a deleted one's
// place is where moving on goes from.
void TstLargeCompany::employeeSetAddsAndDeletes() {
    LargeCompany r;
    RecordSet& rs = *r.state.rsEmployee;
    rs.AddNew();
    rs.setValue(QStringLiteral("CompanyNumber"), r.large);
    rs.setValue(QStringLiteral("Name"), QStringLiteral("aardvark"));
    rs.Update();
    QCOMPARE(rs.RecordCount(), kEmployees + 1);
    rs.MoveLast();
    QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("aardvark"));
    QCOMPARE(rs.Bookmark(), rs.LastModified());

    r.Reread();
    OpenEmployeeRecordset();
    RecordSet& fresh = *r.state.rsEmployee;
    fresh.Delete();
    fresh.MoveNext();
    QCOMPARE(fresh.value(QStringLiteral("EmployeeNumber")).toInt(), r.expected[1].number);
    QCOMPARE(fresh.RecordCount(), kEmployees);
}

QTEST_MAIN(TstLargeCompany)
#include "tst_large_company.moc"
