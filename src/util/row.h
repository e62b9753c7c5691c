#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// One record's fields by name (names compared without regard to case), in the
// order the record has them. Rules and reports read rows without knowing where
// they came from.
class Row {
public:
    Row() = default;

    int count() const { return static_cast<int>(names_.size()); }
    const QString& name(int i) const { return names_[i]; }
    const QVariant& at(int i) const { return values_[i]; }
    int indexOf(const QString& name) const {
        for (int i = 0; i < count(); ++i)
            if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // A field the row lacks reads as null.
    QVariant value(const QString& name) const {
        int i = indexOf(name);
        return i < 0 ? QVariant() : values_[i];
    }
    QVariant operator[](const QString& name) const { return value(name); }
    // Sets a field, adding it at the end when the row lacks it.
    void set(const QString& name, const QVariant& v) {
        int i = indexOf(name);
        if (i < 0) {
            names_.append(name);
            values_.append(v);
        } else {
            values_[i] = v;
        }
    }
    void setAt(int i, const QVariant& v) { values_[i] = v; }
    void clear() { names_.clear(), values_.clear(); }
    bool isEmpty() const { return names_.isEmpty(); }

private:
    QVector<QString> names_;
    QVector<QVariant> values_;
};
