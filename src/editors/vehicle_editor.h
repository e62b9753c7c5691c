#pragma once

#include "editor_base.h"

#include <optional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The vehicle window: the current vehicle of rsVehicle, for the current employee.
class VehicleEditor : public EditorBase {
    Q_OBJECT
public:
    explicit VehicleEditor(QWidget* parent = nullptr);

    bool LoadFields() override;
    void NewRecord() override;
    void ConfigureForm() override;
    void FormatData() override;
    bool EditsOK() override;
    bool Update() override;

    // "Calculate Tax": proposes the four tax amounts from the cost and the rates.
    void CalcTax();

    QLineEdit* txt(int i) const { return txt_[i]; }

protected:
    QString SaveQuestion() const override;
    RecordSet* Records() const override;
    void AfterMove() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Text, Date, Money, Rate, Km, Days, Display };
    struct Field {
        const char* name; // null: a box that shows a value and stores none
        Kind kind;
        int length;
    };
    static const Field kFields[24];

    void BuildForm();
    QLineEdit* AddField(int index, Kind kind, int maxLength);
    int IndexOf(const QObject* field) const;
    // Shows a text without the field's length limit cutting it.
    void SetText(int index, const QString& text);

    // Reformats a field being left and checks its range; false (focus kept) when
    // the value is out of range.
    bool LeaveField(QLineEdit* field);
    // The field being edited when the record is saved is left first, so that what
    // is saved is what leaving it would show.
    bool FinishEdit();
    void RefillDays();
    // Fits the caption columns of the frames to their texts, so the year columns line up.
    void AlignColumns();
    // Puts a warning up and the focus on a field; returns false.
    bool Refuse(const QString& text, const std::optional<QString>& title, int focusIndex);
    void FocusField(int index);

    bool Salesperson() const;
    QVariant Province() const;
    QString EmployeeName() const;

    QLineEdit* txt_[24] = {};
    Kind kinds_[24] = {};
    int limits_[24] = {};
    QCheckBox* chkLeased = nullptr;
    QRadioButton* optCostType[2] = {};
    QPushButton* cmdCalcTax = nullptr;
    QGroupBox* fraCost = nullptr;
    QGroupBox* fraUsage = nullptr;
    QGridLayout* costGrid_ = nullptr;
    QGridLayout* usageGrid_ = nullptr;
    QGridLayout* topGrid_ = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblSerial = nullptr;
    QLabel* lblCost = nullptr;
    QLabel* lblGST = nullptr;
    QLabel* lblPST = nullptr;
    QLabel* lblGSTPercent = nullptr;
    QLabel* lblPSTPercent = nullptr;
    QLabel* lblCostYear[2] = {};
    QLabel* lblUsageYear[2] = {};
    QLabel* lblDateAvailable = nullptr;
    QLabel* lblDateReturned = nullptr;
    QLabel* lblUsage[6] = {};

    bool datePending_ = false;
    bool configuring_ = false;
    bool leaving_ = false;
    QLineEdit* entered_ = nullptr;
    int loadedNumber_ = 0;
};
