#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Field type codes, as stored files and the structure check know them.
enum class FieldType : int {
    Boolean = 1,
    Integer = 3, // 16-bit
    Long = 4,    // 32-bit
    Currency = 5,
    Date = 8,
    Text = 10,
};

struct FieldDef {
    QString name;
    FieldType type;
    int size;                // Text length; 0 for the other types
    bool autoNumber = false; // read from a stored table: the engine numbers it
};

// The required structure of one table, filled by TblStruct.
class FieldList {
public:
    static constexpr int MaxFields = 150;
    void clear() { fields_.clear(); }
    int count() const { return static_cast<int>(fields_.size()); }
    const FieldDef& operator[](int i) const { return fields_[i]; }
    const QVector<FieldDef>& fields() const { return fields_; }
    // Appends one entry. The 151st entry is a programming fault: it shows the
    // "Maximum number of fields" message and ends the program.
    void LoadFldArray(const QString& name, FieldType type, int size = 0);
    int indexOf(const QString& name) const;

private:
    QVector<FieldDef> fields_;
};

// Fills the list with the table's required fields ("Company", "Employee",
// "Vehicle", "CVehicle", "UserFigure"); any other name leaves it empty.
void TblStruct(const QString& table, FieldList& list);
FieldList TblStruct(const QString& table);

// The auto-number field of a table ("" for CVehicle and unknown tables).
QString AutoNumberField(const QString& table);

// The type of a field by name; the same name has the same type in every table.
// Returns false for names of no table.
bool FieldTypeByName(const QString& name, FieldType* type, int* size = nullptr);
// A field's name as the tables define it ("CompanyNumber" for "companynumber"); ""
// for names of no table.
QString DefinedFieldName(const QString& name);

// "Company", "Employee", "Vehicle".
QStringList TableNames();
