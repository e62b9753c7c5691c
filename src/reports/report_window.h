#pragma once

#include "report_run.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class Shell;
class Preview;
class PrintTarget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QTimer;

// The report window: the user's choices of employees, year, sort order, filters
// and reports, and the run that sends them to the printer, the preview or an
// export file. It exists at most once; the choices are kept in the settings store.
class PrintReports : public QWidget {
    Q_OBJECT
public:
    // Opens the window for a report kind; bIsExport: opened by "Export Data".
    static void Start(ReportKind kind, bool bIsExport);
    // The open window, or null.
    static PrintReports* Instance();

    // Where printed runs go; empty: the default printer. Tests send them to a PDF.
    static std::function<std::unique_ptr<PrintTarget>()> printerFactory;
    static std::unique_ptr<PrintTarget> MakePrinterTarget();

    ~PrintReports() override;

    ReportKind kind() const { return kind_; }
    bool isExport() const { return isExport_; }
    bool running() const { return running_; }
    Preview* preview() const { return preview_; }
    QMdiSubWindow* subWindow() const;

    // The controls' states as a run reads them.
    RunOptions Options() const;
    void ConfigureForm();
    // The chosen export file, or empty (the dialog was cancelled).
    QString GetExportFileName();

    // The buttons.
    void PrintClicked();
    void PreviewClicked();
    void ExportClicked();
    void PrinterSetupClicked();
    void CloseClicked();
    // The printer line shows where printed runs go now.
    void ShowCurrentPrinter();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Output { Printer, Preview, Export };
    // The option buttons; each one's object name is "opt" and its number.
    enum class Option {
        CurrentEmployee = 0, // captioned with the current employee's name
        EntireCompany = 1,
        SortName = 2,
        SortFileNumber = 3,
        SortProvince = 4,
        SortDepartment = 5,
        AllProvinces = 6,
        ProvinceSelect = 7, // "Select:" the province in the list
        AllDepartments = 8,
        DepartmentEnter = 9, // "Enter:" the department in the field
        QuebecBoth = 10,
        QuebecFederalOnly = 11,
        QuebecOnly = 12,
        SortCost = 13,
        Count
    };
    static const std::pair<Option, const char*> kSortSettings[5];

    PrintReports(ReportKind kind, bool bIsExport);
    QRadioButton* opt(Option o) const { return optionButtons_[static_cast<size_t>(o)]; }
    void BuildControls();
    void Load();
    void SaveChoices();
    void Activated();
    void YearClicked(int index);
    void EscapePressed();
    void Run(Output output);
    void PrintFromPreviewTick();
    Preview* OpenPreview();
    void ClosePreview();
    void ClearPageMarker();

    ReportKind kind_;
    bool isExport_;
    bool loading_ = false;
    bool configuring_ = false;
    bool running_ = false;
    bool active_ = false;
    QString exportPath_;
    QPointer<Preview> preview_;
    QTimer* TimerPrintCalledFromPreview;

    QGroupBox *fraEmployees, *fraYear, *fraSort, *fraProv, *fraDept, *fraQue, *fraReports;
    std::array<QRadioButton*, static_cast<size_t>(Option::Count)> optionButtons_{};
    std::array<QCheckBox*, 2> chkYear{};
    std::array<QCheckBox*, 7> chkReports{};
    QLabel* lblCompanyName;
    QComboBox* comProv;
    QLineEdit* txt0;
    QCheckBox *chkCombined, *chkBlankForm;
    QLineEdit* txtCurrentPrinter;
    QPushButton *cmdPrint, *cmdPreview, *cmdExport, *cmdPrinterSetup, *cmdClose;
    QWidget* printerRow;
};

// Sets the main window's report and export commands.
void RegisterReportCommands(Shell* main);
