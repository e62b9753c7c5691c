#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

// One record's fields by name (names compared without regard to case), in the
// order the record has them. Rows read by one query share their column names, so
// a row costs little more than its values. Rules and reports read rows without
// knowing where they came from.
class Row {
public:
    Row() = default;

    int count() const { return static_cast<int>(values_.size()); }
    const QString& name(int i) const { return cols_->names[i]; }
    const QVariant& at(int i) const { return values_[i]; }
    int indexOf(const QString& name) const {
        if (!cols_) return -1;
        auto it = cols_->exact.constFind(name);
        if (it != cols_->exact.constEnd()) return it.value();
        return cols_->folded.value(name.toLower(), -1);
    }
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // A field the row lacks reads as null.
    QVariant value(const QString& name) const {
        const int i = indexOf(name);
        return i < 0 ? QVariant() : values_[i];
    }
    QVariant operator[](const QString& name) const { return value(name); }
    // Sets a field, adding it at the end when the row lacks it.
    void set(const QString& name, const QVariant& v) {
        const int i = indexOf(name);
        if (i >= 0) {
            values_[i] = v;
            return;
        }
        AddColumn(name);
        values_.append(v);
    }
    void setAt(int i, const QVariant& v) { values_[i] = v; }
    void clear() {
        cols_.reset();
        values_.clear();
    }
    bool isEmpty() const { return values_.isEmpty(); }

    // Rows of one query: the names once, then the values row by row.
    static Row WithColumns(const QVector<QString>& names) {
        Row r;
        r.cols_ = std::make_shared<Columns>();
        for (const QString& n : names)
            r.cols_->add(n);
        return r;
    }
    // A row with the same columns and the given values (in column order).
    Row Sibling(QVector<QVariant> values) const {
        Row r;
        r.cols_ = cols_;
        r.values_ = std::move(values);
        return r;
    }

private:
    struct Columns {
        QVector<QString> names;
        QHash<QString, int> exact;
        QHash<QString, int> folded;
        void add(const QString& n) {
            const int i = static_cast<int>(names.size());
            names.append(n);
            exact.insert(n, i);
            folded.insert(n.toLower(), i);
        }
    };
    void AddColumn(const QString& name) {
        if (!cols_)
            cols_ = std::make_shared<Columns>();
        else if (cols_.use_count() > 1)
            cols_ = std::make_shared<Columns>(*cols_);
        cols_->add(name);
    }

    std::shared_ptr<Columns> cols_;
    QVector<QVariant> values_;
};
