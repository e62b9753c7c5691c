#pragma once

#include "editor_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The company window: the current company of rsCompany.
class CompanyEditor : public EditorBase {
    Q_OBJECT
public:
    explicit CompanyEditor(QWidget* parent = nullptr);

    bool LoadFields() override;
    void NewRecord() override;
    void ConfigureForm() override;
    void FormatData() override;
    bool EditsOK() override;
    bool Update() override;

    QLineEdit* txt(int i) const { return txt_[i]; }

protected:
    QString SaveQuestion() const override;
    RecordSet* Records() const override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Leaving a field; false (focus kept) when a pay-period field or an average
    // cost holds a value out of its range.
    bool FieldLeft(QObject* field);
    // The field being edited when the record is saved is left first.
    bool FinishEdit();
    // Asks whether the salespersons stop being salespersons when the company is no
    // longer a dealership; No ticks the box again.
    void FixEmployeeRecords();
    QString LanguageLetter() const;

    QLineEdit* txt_[12] = {};
    QComboBox* comProv;
    QComboBox* comLanguage;
    QCheckBox* chkDealership;
    QCheckBox* chkLargeBusiness;
    QLabel* lblAveCost[2];
    QLabel* lblToDate[2];
    bool leaving_ = false; // set while a field is left: its own focus moves leave nothing
};
