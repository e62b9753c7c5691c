#pragma once

#include "shell.h"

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
class MainScrn : public QMainWindow, public Shell {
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
    static int TwipsPerPixelX() { return ::TwipsPerPixelX(); }
    static int TwipsPerPixelY() { return ::TwipsPerPixelY(); }

    // The shell the other windows use.
    QWidget* mainWidget() override { return this; }
    void ShowEmployeeNameTyped(const QString& name) override;
    void activateChild(QMdiSubWindow* child) override;
    QSize clientAreaSize() const override;
    void onChildActivated(QObject* context, std::function<void(QMdiSubWindow*)> handler) override;
    void onClientAreaResized(QObject* context, std::function<void()> handler) override;
    void PopupMenu(const QString& menuName) override;
    void AlignTree() override;
    void RefreshOpenWindowsList() override;
    void RemoveFromOpenWindowsList(const QString& caption) override;
    void ShowPreviewButtons(const QList<QAction*>& buttons) override;
    void HidePreviewButtons(const QList<QAction*>& buttons) override;
    void setBusy(bool busy) override;

    // Follows the current records: the caption, the strip, the tree and the open
    // record windows change with them.
    void FollowCurrentRecords();

    // The caption: the application title, " - " and the company name (the given
    // one, or the current company's; the title alone when there is none).
    void ShowCurrentCompanyName(const QString& name = QString(), bool useName = false) override;
    // The current employee's name and the company's employee count in the strip.
    void ShowCurrentEmployeeName() override;

    // Record editors: created by the factory the editors register, kept while open.
    using EditorFactory = std::function<RecordEditor*(EditorKind)>;
    void setEditorFactory(EditorFactory factory) { factory_ = std::move(factory); }
    RecordEditor* editor(EditorKind kind) const override; // the open editor, or null
    RecordEditor* showEditor(EditorKind kind) override;   // shows (creating) and focuses it
    // Hides an editor whose record is gone and takes it off the open-windows list.
    void hideEditor(EditorKind kind) override;
    // Closes an editor (it may ask to save and refuse); true when it is closed.
    bool closeEditor(EditorKind kind) override;

    // Commands that later parts of the program fill in (import, reports, ...).
    void setCommand(const QString& actionName, std::function<void()> handler) override;
    void runCommand(const QString& actionName) override;

    // Lays the active child beside the navigation panel, the right-hand panel
    // behind it.
    void FitActiveChild() override;
    // Without an open database only what can work stays offered (Database
    // Repair, the settings, Help, Exit) and the window says why.
    void ShowDatabaseState() override;
    // An MDI child window for a widget, laid out by FitActiveChild.
    QMdiSubWindow* addChild(QWidget* widget) override;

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
    bool following_ = false;
};

// The main window while it exists.
MainScrn* MainWindow();
