#pragma once

#include "report_run.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class MainScrn;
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
    // Opens the window for a report kind (1 company summaries, 2 employee detail,
    // 3 data entry form, 4 mileage log); bIsExport: opened by "Export Data".
    static void Start(int iReport, bool bIsExport);
    // The open window, or null.
    static PrintReports* Instance();

    // Where printed runs go; empty: the default printer. Tests send them to a PDF.
    static std::function<std::unique_ptr<PrintTarget>()> printerFactory;
    static std::unique_ptr<PrintTarget> MakePrinterTarget();

    ~PrintReports() override;

    int kind() const { return kind_; }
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

    PrintReports(int iReport, bool bIsExport);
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

    int kind_;
    bool isExport_;
    bool loading_ = false;
    bool configuring_ = false;
    bool running_ = false;
    bool active_ = false;
    QString exportPath_;
    QPointer<Preview> preview_;
    QTimer* TimerPrintCalledFromPreview;

    QGroupBox *fraEmployees, *fraYear, *fraSort, *fraProv, *fraDept, *fraQue, *fraReports;
    std::array<QRadioButton*, 14> opt{};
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
void RegisterReportCommands(MainScrn* main);
