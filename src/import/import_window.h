#pragma once

#include "import_check.h"

#include <QDialog>

class Shell;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The import window: the user picks a comma-separated file, what it holds and
// how its lines find their records, then starts the check and the import.
class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);
    ~frmImport() override;

    // Shows (creating) the one window; an open one is brought to the front.
    static frmImport* Start();
    static frmImport* Instance();

    // The file the window will import ("" before one is chosen).
    QString sourceFile() const;
    void setSourceFile(const QString& path);

    void ConfigureControls(bool busy);

public slots:
    void done(int result) override;

private:
    void Form_Load();
    void cboDataType_Change();
    void cmdSelectImportFile_Click();
    void cmdStart_Click();
    void SetBusy(bool busy);
    ImportOptions Options() const;

    QLabel* lblInstructions;
    QGroupBox* fraImportFile;
    QPushButton* cmdSelectImportFile;
    QLabel* lblSourceFile;
    QLabel* lblDataType;
    QComboBox* cboDataType;
    QLabel* lblLink;
    QComboBox* cboLinkOn;
    QLabel* lblActionType;
    QComboBox* cboAction;
    QPushButton* cmdStart;
    QPushButton* cmdClose;
};

// File, Import Data: closes the editors (each may refuse), then opens the window.
void ImportCommand();

// Connects the import menu entry of the main window.
void RegisterImportCommands(Shell* main);
