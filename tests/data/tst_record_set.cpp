/*
 * Exercises RecordSet on a database opened by a DbFixture. It covers name ordering through
 * NameOrder and the KRNAME collation, and movement with BOF/EOF, bookmarks, FindFirst and Clone.
 * It also covers the AddNew/Edit/Update/CancelUpdate/Delete cycle, refusal to overwrite another
 * connection's change, checks at setValue, and bound parameters. NameRule is a slow reference rule
 * for name comparison, checked pairwise against both the engine and Database::CompareNames.
 */
#include "db_fixture.h"

#include "currency.h"
#include "failure.h"

#include "failure.h"
#include "open_database.h"

#include <QTest>

namespace {
// An empty set returns at once without moving. Otherwise the walk runs from the first record to
// EOF and leaves rs at EOF.
QStringList namesInOrder(RecordSet& rs, const QString& field) {
    QStringList out;
    if (rs.isEmpty()) return out;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
        out << rs.value(field).toString();
    return out;
}
} // namespace

class TstRecordSet : public QObject {
    Q_OBJECT
private slots:
    void namesSortWithoutRegardToCaseOrAccents();
    void databaseOrderAgreesWithNameComparison();
    void movesBookmarksAndFind();
    void addEditDelete();
    void seesOtherConnectionsChanges();
    void refusesValuesBeforeWriting();
    void quoteInAValueIsJustACharacter();
};

// Ignoring accents and case, the keys sort as alpha, ebert, elan, emile, eric, zed, zeta, which
// gives the expected order.
void TstRecordSet::namesSortWithoutRegardToCaseOrAccents() {
    DbFixture fx;
    OpenDatabase();
    for (const char* n : {"zeta", "Émile", "eric", "Ebert", "alpha", "Zed", "élan"})
        fx.state.Db.execute(
            QStringLiteral("INSERT INTO Employee (CompanyNumber, Name) VALUES (1, ?)"),
            {QString::fromUtf8(n)});
    RecordSet rs(fx.state.Db, QStringLiteral("Employee"), QStringLiteral("CompanyNumber = ?"), {1},
                 NameOrder(QStringLiteral("Name")));
    QCOMPARE(namesInOrder(rs, QStringLiteral("Name")),
             QStringList({QStringLiteral("alpha"), QStringLiteral("Ebert"), QStringLiteral("élan"),
                          QStringLiteral("Émile"), QStringLiteral("eric"), QStringLiteral("Zed"),
                          QStringLiteral("zeta")}));
}

// Names order by their letters without accents and case, then by their
// case-folded text; accents and case alone never tell two names apart. The
// program compares them through quicker paths (plain ASCII, a table of Latin
// letters, text built in full for the rest); each must agree with this rule,
// in the engine's order and in Database::CompareNames alike.
int NameRule(const QString& a, const QString& b) {
    const auto key = [](const QString& s) {
        QString out;
        // Decomposition splits é into e plus a combining accent, and the accent is then dropped as
        // a non-spacing mark.
        for (const QChar c : s.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing) out += c;
        return out.toCaseFolded();
    };
    int c = key(a).compare(key(b));
    if (c == 0) c = a.toCaseFolded().compare(b.toCaseFolded());
    // The result is clamped to -1, 0 or 1, the only values the engine's CASE expression gives.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TstRecordSet::databaseOrderAgreesWithNameComparison() {
    DbFixture fx;
    OpenDatabase();
    const QStringList names = {
        QStringLiteral("abc"),
        QStringLiteral("ABC"),
        QStringLiteral("Abd"),
        QStringLiteral("ab"),
        QStringLiteral("élan"),
        QStringLiteral("Elan"),
        QStringLiteral("ÉLAN"),
        QStringLiteral("e\u0301lan"),
        QStringLiteral("Straße"),
        QStringLiteral("strasse"),
        QStringLiteral("Strase"),
        QStringLiteral("Æther"),
        QStringLiteral("aether"),
        QStringLiteral("Øre"),
        QStringLiteral("ore"),
        QStringLiteral("Łukasz"),
        QStringLiteral("lukasz"),
        QStringLiteral("Ǆemal"),
        QStringLiteral("O'Neil"),
        QStringLiteral("o neil"),
        QStringLiteral("Ωmega"),
        QStringLiteral("ωmega"),
        QStringLiteral("名前"),
        QStringLiteral(""),
        QStringLiteral("zoë"),
        QStringLiteral("zoe"),
        QStringLiteral("Zoé"),
        QStringLiteral("ça"),
        QStringLiteral("Ca"),
        QStringLiteral("cz"),
        QStringLiteral("\u00A0x"),
        QStringLiteral("Ĳssel"),
        QStringLiteral("Côté\U0001F697"),
        QStringLiteral("cote"),
        QStringLiteral("Ǻ"),
        QStringLiteral("å"),
        // Accents beyond the Latin table, and letters whose folded form is not
        // their lower case.
        QStringLiteral("Nguyễn"),
        QStringLiteral("nguyen"),
        QStringLiteral("İlkay"),
        QStringLiteral("ilkay"),
        QStringLiteral("ǰan"),
        QStringLiteral("Jan"),
        QStringLiteral("µ-Tech"),
        QStringLiteral("Mu-Tech"),
    };
    // The SQL gives 0 if the two names are equal, -1 if the first is less and 1 otherwise, all
    // under KRNAME; each pair is therefore bound twice.
    const QString sql = QStringLiteral("SELECT CASE WHEN ? = ? COLLATE KRNAME THEN 0 "
                                       "WHEN ? < ? COLLATE KRNAME THEN -1 ELSE 1 END");
    // Every ordered pair is checked, including each name against itself, so both symmetry and
    // self-equality are tested.
    for (const QString& a : names)
        for (const QString& b : names) {
            const int rule = NameRule(a, b);
            const int engine = fx.state.Db.scalar(sql, {a, b, a, b}).toInt();
            const int direct = Database::CompareNames(a, b);
            if (engine != rule || direct != rule)
                QFAIL(qPrintable(
                    QStringLiteral(
                        "\"%1\" against \"%2\": %3 by the rule, %4 in the engine, %5 directly")
                        .arg(a, b)
                        .arg(rule)
                        .arg(engine)
                        .arg(direct)));
        }
}

// The companies are inserted as C, A, B but ordered by name, so the set reads A, B, C.
void TstRecordSet::movesBookmarksAndFind() {
    DbFixture fx;
    OpenDatabase();
    for (const char* n : {"C", "A", "B"})
        fx.state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES (?)"),
                            {QString::fromLatin1(n)});
    RecordSet rs(fx.state.Db, QStringLiteral("Company"), {}, {},
                 NameOrder(QStringLiteral("Name1")));
    QCOMPARE(rs.RecordCount(), 3);
    // A new set stands on its first record.
    QVERIFY(!rs.isBOF());
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("A"));
    rs.MovePrevious();
    QVERIFY(rs.isBOF());
    // Reading a field at BOF throws.
    QVERIFY_THROWS_EXCEPTION(Failure, rs.value(QStringLiteral("Name1")));
    rs.MoveLast();
    // AbsolutePosition counts from zero, so the third record is 2.
    QCOMPARE(rs.AbsolutePosition(), 2);
    const qint64 mark = rs.Bookmark();
    rs.MoveNext();
    QVERIFY(rs.isEOF());
    rs.setBookmark(mark);
    // Field names match regardless of case.
    QCOMPARE(rs.value(QStringLiteral("name1")).toString(), QStringLiteral("C"));

    // The condition matches "b" to "B", and the set moves there.
    QVERIFY(rs.FindFirst(QStringLiteral("Name1 = ?"), {QStringLiteral("b")}));
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("B"));
    QVERIFY(!rs.FindFirst(QStringLiteral("Name1 = ?"), {QStringLiteral("nobody")}));
    QVERIFY(rs.NoMatch());
    // A failed find sets NoMatch and leaves the position unchanged.
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("B")); // unmoved

    // The clone moves independently of the set it came from.
    auto copy = rs.Clone();
    copy->MoveFirst();
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("B"));
    QCOMPARE(copy->value(QStringLiteral("Name1")).toString(), QStringLiteral("A"));
    QVERIFY_THROWS_EXCEPTION(Failure, rs.value(QStringLiteral("NoSuchField")));
}

void TstRecordSet::addEditDelete() {
    DbFixture fx;
    OpenDatabase();
    RecordSet rs(fx.state.Db, QStringLiteral("Company"), {}, {},
                 NameOrder(QStringLiteral("Name1")));
    rs.AddNew();
    rs.setValue(QStringLiteral("Name1"), QStringLiteral("First"));
    rs.setValue(QStringLiteral("AveCostCurr"), QStringLiteral("31250.5"));
    rs.Update();
    rs.setBookmark(rs.LastModified());
    // The first company in an empty table gets number 1.
    QCOMPARE(rs.value(QStringLiteral("CompanyNumber")).toInt(), 1);
    // The text "31250.5" is stored as Currency: 31250.5 times 10000 is 312505000 ten-thousandths.
    QCOMPARE(rs.value(QStringLiteral("AveCostCurr")).value<Currency>().raw(), 312505000);
    // A field that was not set takes its default, false.
    QCOMPARE(rs.value(QStringLiteral("Dealership")), QVariant(false));

    rs.Edit();
    rs.setValue(QStringLiteral("Name1"), QStringLiteral("Renamed"));
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("Renamed"));
    // CancelUpdate drops the pending edit, so the stored name returns.
    rs.CancelUpdate();
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("First"));
    rs.Edit();
    rs.setValue(QStringLiteral("Name1"), QStringLiteral("Renamed"));
    rs.Update();
    QCOMPARE(fx.state.Db.scalar(QStringLiteral("SELECT Name1 FROM Company")).toString(),
             QStringLiteral("Renamed"));

    rs.AddNew();
    rs.setValue(QStringLiteral("Name1"), QStringLiteral("Second"));
    rs.Update();
    rs.MoveFirst();
    // "Renamed" sorts before "Second", so the first record is the one deleted. MoveNext then
    // reaches "Second".
    rs.Delete();
    QCOMPARE(rs.RecordCount(), 1);
    rs.MoveNext();
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("Second"));
    QCOMPARE(fx.state.Db.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt(), 1);
}

void TstRecordSet::seesOtherConnectionsChanges() {
    DbFixture fx;
    OpenDatabase();
    fx.state.Db.execute(QStringLiteral("INSERT INTO Company (Name1) VALUES ('Mine')"));
    RecordSet rs(fx.state.Db, QStringLiteral("Company"));
    Database other;
    fx.open(other, fx.dbPath());
    other.execute(QStringLiteral("UPDATE Company SET Name1 = 'Theirs'"));
    // MoveFirst reads the record again and sees the other connection's update.
    rs.MoveFirst();
    QCOMPARE(rs.value(QStringLiteral("Name1")).toString(), QStringLiteral("Theirs"));

    // A record another workstation changed while this one edits it is not overwritten.
    rs.Edit();
    rs.setValue(QStringLiteral("City"), QStringLiteral("Here"));
    other.execute(QStringLiteral("UPDATE Company SET City = 'There'"));
    try {
        // Update finds that the record changed since Edit began and throws RecordChanged instead
        // of writing.
        rs.Update();
        QFAIL("the other user's change was overwritten");
    } catch (const Failure& f) {
        QCOMPARE(f.number(), int(FailureNo::RecordChanged));
    }
    // The edit stays in progress after the refusal, and the other connection's City is kept.
    QCOMPARE(rs.EditMode(), int(RecordSet::EditInProgress));
    QCOMPARE(other.scalar(QStringLiteral("SELECT City FROM Company")).toString(),
             QStringLiteral("There"));
}

void TstRecordSet::refusesValuesBeforeWriting() {
    DbFixture fx;
    OpenDatabase();
    RecordSet rs(fx.state.Db, QStringLiteral("Employee"));
    rs.AddNew();
    rs.setValue(QStringLiteral("Name"), QStringLiteral("Kept"));
    // Each refused setValue throws at once and leaves the field untouched, so Update writes only
    // Name; Prov stays NULL and PayPeriods stays 0.
    QVERIFY_THROWS_EXCEPTION(Failure, rs.setValue(QStringLiteral("Prov"), QStringLiteral("ONT")));
    QVERIFY_THROWS_EXCEPTION(Failure, rs.setValue(QStringLiteral("PayPeriods"), 40000));
    QVERIFY_THROWS_EXCEPTION(Failure, rs.setValue(QStringLiteral("Nickname"), QStringLiteral("x")));
    rs.Update();
    const Row r = fx.state.Db.select(QStringLiteral("SELECT * FROM Employee")).first();
    QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Kept"));
    QVERIFY(r.value(QStringLiteral("Prov")).isNull());
    QCOMPARE(r.value(QStringLiteral("PayPeriods")).toInt(), 0);
}

void TstRecordSet::quoteInAValueIsJustACharacter() {
    DbFixture fx;
    OpenDatabase();
    // The value is bound as a parameter, so its quote, semicolon and dashes are stored as plain
    // text.
    const QString name = QStringLiteral("O'N'); DROP TABLE Employee;--");
    fx.state.Db.execute(QStringLiteral("INSERT INTO Employee (CompanyNumber, Name) VALUES (1, ?)"),
                        {name});
    RecordSet rs(fx.state.Db, QStringLiteral("Employee"), QStringLiteral("Name = ?"), {name});
    QCOMPARE(rs.RecordCount(), 1);
    // The find matches the lower-case form of the name, and the Employee table still exists
    // afterwards.
    QVERIFY(rs.FindFirst(QStringLiteral("Name = ?"),
                         {QStringLiteral("o'n'); drop table employee;--")}));
    QVERIFY(fx.state.Db.hasTable(QStringLiteral("Employee")));
}

QTEST_GUILESS_MAIN(TstRecordSet)
#include "tst_record_set.moc"
