#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// The company and employee pickers: a sorted list, Select and Cancel.
class RecordPicker : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Company, Employee };
    explicit RecordPicker(Kind kind, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    // Fills the list from a copy of the record set, so the current record stays.
    void Load();
    // The number carried by the chosen line; -1 when none is chosen.
    int chosen() const;

private:
    void Select();
    bool SelectNow();

    Kind kind_;
    QListWidget* list_;
    QPushButton* cmdSelect;
    QPushButton* cmdCancel;
};

// Company, Select and Employee, Select: ask the open editors to save, then pick.
void SelectCompanyDialog();
void SelectEmployeeDialog();
