#pragma once

#include "record_editor.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class frmLeftPanel;
class frmRightPanel;

// The program's one top-level window: menus, the strip with the toolbar and the
// current employee, the navigation panel at the left and the child windows.
class MainScrn : public QMainWindow {
    Q_OBJECT
public:
    explicit MainScrn(QWidget* parent = nullptr);
    ~MainScrn() override;

    QMdiArea* mdiArea() const { return mdi_; }
    frmLeftPanel* leftPanel() const { return left_; }
    frmRightPanel* rightPanel() const { return right_; }
    QToolBar* toolBar() const { return tbMain_; }
    QToolBar* previewToolBar() const { return tbPreview_; }
    QLabel* employeeLabel() const { return lblEmployee_; }
    QLabel* employeeCountLabel() const { return lblNumEmployees_; }
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;

    // Window geometry in twips (1/1440 inch).
    static int TwipsPerPixelX();
    static int TwipsPerPixelY();

    // The caption: the application title, " - " and the company name (the given
    // one, or the current company's; the title alone when there is none).
    void ShowCurrentCompanyName(const QString& name = QString(), bool useName = false);
    // The current employee's name and the company's employee count in the strip.
    void ShowCurrentEmployeeName();

    // Record editors: created by the factory the editors register, kept while open.
    using EditorFactory = std::function<RecordEditor*(EditorKind)>;
    void setEditorFactory(EditorFactory factory) { factory_ = std::move(factory); }
    RecordEditor* editor(EditorKind kind) const; // the open editor, or null
    RecordEditor* showEditor(EditorKind kind);   // shows (creating) and focuses it
    // Hides an editor whose record is gone and takes it off the open-windows list.
    void hideEditor(EditorKind kind);
    // Closes an editor (it may ask to save and refuse); true when it is closed.
    bool closeEditor(EditorKind kind);

    // Commands that later parts of the program fill in (import, reports, ...).
    void setCommand(const QString& actionName, std::function<void()> handler);
    void runCommand(const QString& actionName);

    // Lays the active child beside the navigation panel, the right-hand panel
    // behind it.
    void FitActiveChild();
    // Without an open database only what can work stays offered (Database
    // Repair, the settings, Help, Exit) and the window says why.
    void ShowDatabaseState();
    // An MDI child window for a widget, laid out by FitActiveChild.
    QMdiSubWindow* addChild(QWidget* widget);

    // The commands of the menus.
    void CompanyNew();
    void CompanyEdit();
    void EmployeeNew();
    void EmployeeEdit();
    void VehicleNew();
    void VehicleEdit();
    void SwitchLanguage();
    void PrinterSetup();
    void HelpContents(bool search);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildStrip(QWidget* strip);
    void LoadGeometry();
    void SaveGeometry();
    void ActiveChildChanged(QMdiSubWindow* w);

    QMdiArea* mdi_;
    frmLeftPanel* left_ = nullptr;
    frmRightPanel* right_ = nullptr;
    QToolBar* tbMain_ = nullptr;
    QToolBar* tbPreview_ = nullptr;
    QLabel* lblEmployee_ = nullptr;
    QLabel* noDatabase_ = nullptr;
    QLabel* lblNumEmployees_ = nullptr;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, std::function<void()>> commands_;
    EditorFactory factory_;
    QHash<int, QPointer<QMdiSubWindow>> editors_;
    QHash<int, RecordEditor*> editorObjects_;
};

// The main window while it exists.
MainScrn* MainWindow();

// Reloads the open vehicle window on rsVehicle's current vehicle, or hides it
// when the employee has no vehicle.
void RefreshVehicleForm();

// Enlarges the window to the minimums (twips) and brings it back on screen.
void FixPosition(QWidget* window, int minHeight = 0, int minWidth = 0);

// Writes CurrentCompany/Number: the current company's number, 0 when there is none.
void SaveCurrentCompany();

// The save questions of the open editors; NothingToSave when the editor is closed.
int AskSaveCompany();
int AskSaveEmployee();
int AskSaveVehicle();

// True when a window of that name exists (names compared without regard to case).
bool IsLoaded(const QString& windowName);
// Shows, focuses and restores the window of that name; false when there is none.
bool SetFocusTo(const QString& windowName);
// Enter moves to the next field in tab order, except on a push button.
void EnterAsTab(QWidget* window);
