#pragma once

#include <QDialog>

class QListView;
class QPushButton;
class RecordListModel;

// The company and employee pickers: a sorted list, Select and Cancel.
class RecordPicker : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Company, Employee };
    explicit RecordPicker(Kind kind, QWidget* parent = nullptr);

    // The lines are the rows of a RecordListModel: the name shown, the number in
    // Qt::UserRole.
    QListView* list() const { return list_; }
    // Fills the list with the companies, or the current company's employees, in the
    // order of their record set, which stays where it is. A long list is read as it
    // is shown.
    void Load();
    // The number carried by the chosen line; -1 when none is chosen.
    int chosen() const;

private:
    void Select();
    bool SelectNow();

    Kind kind_;
    RecordListModel* model_;
    QListView* list_;
    QPushButton* cmdSelect;
    QPushButton* cmdCancel;
};

// Company, Select and Employee, Select: ask the open editors to save, then pick.
void SelectCompanyDialog();
void SelectEmployeeDialog();
