#pragma once

#include "editor_base.h"
#include "row.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The employee window: the current employee of the current company, the list of
// the employee's vehicles (it owns rsVehicle's list and keeps the vehicle window
// in step), and the employee's taxable benefit for both years, per vehicle,
// combined, for the year and per remaining pay period.
class EmployeeEditor : public EditorBase {
    Q_OBJECT
public:
    explicit EmployeeEditor(QWidget* parent = nullptr);

    // RecordEditor
    bool LoadFields() override;
    void NewRecord() override; // NewEmployee
    void ConfigureForm() override { ConfigureForm(0); }
    void FormatData() override;
    void VehicleListChanged() override;
    void MoveInVehicleList() override;

    // EditorBase
    bool EditsOK() override;
    bool Update() override; // UpdateEmployee

    // mode other than 0: only the single-vehicle figures are recomputed.
    void ConfigureForm(int mode);
    // The benefit display: the figures, and which of them apply to this employee.
    void ShowTB(int mode = 0);
    // Rebuilds the vehicle list and selects the employee's current vehicle,
    // moving rsVehicle to it (the first vehicle when that one is gone).
    void ShowVehicleList();

protected:
    QString SaveQuestion() const override;
    RecordSet* Records() const override;
    void AfterMove() override;
    void SaveDeclined() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    QLabel* Figure(const QString& name);
    int FigureWidth() const;
    void AlignFrames();
    void SetFieldText(QLineEdit* field, const QString& text);
    void CheckBoxChanged();
    void VehicleSelected(int row);
    // The pay-period and amount fields, whose values count in the figures.
    bool IsFigureField(const QObject* field) const;
    // Leaving a pay-period or amount field: its range checked, an amount rewritten
    // in whole dollars, the figures redone; false (focus kept) when out of range.
    bool LeaveField(QLineEdit* field);
    // The field being edited when the record is saved is left first, so that what
    // is saved is what leaving it would show.
    bool FinishEdit();
    void ProvinceLeft();
    void RefreshClicked();
    // Whether to turn the vehicles into average-cost vehicles for a new salesperson;
    // asked before the save's transaction starts, so no lock is held meanwhile.
    bool AskFixVehicleRecords();
    // Inside the save's transaction: the vehicles available in either year
    // become the company's average-cost vehicle.
    // The window's pay periods and amounts included over the stored employee.
    Row EmployeeForFigures() const;
    QVector<Row> VehicleRows() const;
    QString LanguageLetter() const;
    void SelectLanguage(const QString& letter);

    QLineEdit* txt[10] = {};
    QComboBox* comProv = nullptr;
    QComboBox* comLanguage = nullptr;
    QCheckBox* chkSalesperson = nullptr;
    QCheckBox* chkUseOptionalCalc = nullptr;
    QCheckBox* chkRelief2019 = nullptr;
    QCheckBox* chkMultipleVehicle = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QLabel* lblVehicleHeading = nullptr;
    QListWidget* lstVehicles = nullptr;
    QLabel* lblTB[9] = {}; // 1 to 8
    QLabel* lblSingle = nullptr;
    QLabel* lblCombined = nullptr;
    QLabel* lblSingleFed = nullptr;
    QLabel* lblSingleQue = nullptr;
    QLabel* lblCombinedFed = nullptr;
    QLabel* lblCombinedQue = nullptr;
    QLabel* lblPerPdFed[2] = {};
    QLabel* lblPerPdQue[2] = {};
    QLabel* lblTBTotalCur = nullptr;
    QLabel* lblTBTotalQCur = nullptr;
    QLabel* lblTBTotalPlan = nullptr;
    QLabel* lblTBTotalQPlan = nullptr;
    QLabel* lblTBPerPdCur = nullptr;
    QLabel* lblTBPerPdQCur = nullptr;
    QLabel* lblTBPerPdPlan = nullptr;
    QLabel* lblTBPerPdQPlan = nullptr;
    QGridLayout* tbGrid_ = nullptr;
    QGridLayout* ppGrid_ = nullptr;

    bool configuring_ = false; // a check box unticked by ConfigureForm does not reconfigure
    bool leaving_ = false;     // set while a field is left: its own focus moves leave nothing
    bool fillingList_ = false; // selecting a line while the list is built is no click
};
