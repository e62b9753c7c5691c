#pragma once

#include "record_editor.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMdiSubWindow;
class QObject;
class QSize;
class QWidget;

// What the windows may ask of the main window: the caption and the strip, the
// record windows, the commands, the child windows and the navigation panel. The
// main window implements it; the record windows, the preview and the report,
// import, repair and year-end windows use nothing else of it (never its child
// widgets), so they do not depend on how it is built.
class Shell {
public:
    virtual ~Shell() = default;

    // The main window itself, as the parent of dialogs and tool windows.
    virtual QWidget* mainWidget() = 0;

    // The caption: the application title, " - " and the company name (the given
    // one, or the current company's; the title alone when there is none).
    virtual void ShowCurrentCompanyName(const QString& name = QString(), bool useName = false) = 0;
    // The current employee's name and the company's employee count in the strip.
    virtual void ShowCurrentEmployeeName() = 0;
    // A name being typed for the current employee, shown in the strip as typed.
    virtual void ShowEmployeeNameTyped(const QString& name) = 0;
    // Without an open database only what can work stays offered.
    virtual void ShowDatabaseState() = 0;

    // The record windows.
    virtual RecordEditor* editor(EditorKind kind) const = 0; // the open one, or null
    virtual RecordEditor* showEditor(EditorKind kind) = 0;   // shows (creating) and focuses it
    virtual void hideEditor(EditorKind kind) = 0;
    virtual bool closeEditor(EditorKind kind) = 0; // may ask to save and refuse

    // The menu commands, by the name of their menu entry.
    virtual void setCommand(const QString& actionName, std::function<void()> handler) = 0;
    virtual void runCommand(const QString& actionName) = 0;
    // Shows the menu of that name where the mouse is.
    virtual void PopupMenu(const QString& menuName) = 0;

    // Child windows in the client area.
    virtual QMdiSubWindow* addChild(QWidget* widget) = 0;
    virtual void activateChild(QMdiSubWindow* child) = 0;
    virtual QSize clientAreaSize() const = 0;
    // Lays the active child beside the navigation panel.
    virtual void FitActiveChild() = 0;
    // Calls `handler` while `context` lives: with the newly active child when the
    // active child changes, and when the client area is resized.
    virtual void onChildActivated(QObject* context,
                                  std::function<void(QMdiSubWindow*)> handler) = 0;
    virtual void onClientAreaResized(QObject* context, std::function<void()> handler) = 0;

    // The navigation panel: selects the current company or employee in the tree,
    // and the list of open windows.
    virtual void AlignTree() = 0;
    virtual void RefreshOpenWindowsList() = 0;
    virtual void RemoveFromOpenWindowsList(const QString& caption) = 0;

    // The preview's buttons, shown in the strip in place of the employee count
    // while a preview is open.
    virtual void ShowPreviewButtons(const QList<QAction*>& buttons) = 0;
    virtual void HidePreviewButtons(const QList<QAction*>& buttons) = 0;

    // While a long operation runs the main window takes no input.
    virtual void setBusy(bool busy) = 0;
};

// The main window while it exists, else null.
Shell* TheShell();

// Window geometry in twips (1/1440 inch) per screen pixel.
int TwipsPerPixelX();
int TwipsPerPixelY();

// Reloads the open vehicle window on rsVehicle's current vehicle, or hides it
// when the employee has no vehicle.
void RefreshVehicleForm();

// Enlarges the window to the minimums (twips) and brings it back on screen.
void FixPosition(QWidget* window, int minHeight = 0, int minWidth = 0);

// Writes CurrentCompany/Number: the current company's number, 0 when there is none.
void SaveCurrentCompany();

// Closes the vehicle, employee and company windows, in that order (each may ask to
// save and refuse); false, after showing `refusal`, when one of them stays open.
bool CloseRecordWindows(const QString& refusal);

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
