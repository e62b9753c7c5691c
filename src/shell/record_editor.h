#pragma once

#include <QString>

class QWidget;

// The three record windows as the rest of the program sees them. The editors
// implement this and the main window keeps the open ones.
enum class EditorKind { Company, Employee, Vehicle };

class RecordEditor {
public:
    virtual ~RecordEditor() = default;

    // Asks whether to save the changes: Answer::Yes (saved), Answer::No,
    // Answer::Cancel, or NothingToSave when there are no unsaved changes.
    virtual int AskSave() = 0;
    // Loads the current record into the window; false when there is none.
    virtual bool LoadFields() = 0;
    // Starts a new record.
    virtual void NewRecord() = 0;
    // The window holds unsaved changes.
    virtual bool Dirty() const = 0;
    // Lays the window out again for the current record (vehicle list, totals).
    virtual void ConfigureForm() {}
    // Reformats the fields (amounts in whole dollars and so on).
    virtual void FormatData() {}
    // The employee window: rsVehicle was reopened, so its vehicle list is rebuilt
    // (selecting the employee's current vehicle) and the vehicle window refreshed.
    virtual void VehicleListChanged() {}
    // The employee window: selects the line of rsVehicle's current vehicle.
    virtual void MoveInVehicleList() {}
    // The window (inside its MDI frame).
    virtual QWidget* window() = 0;
};

// The save question's answer when there was nothing to save.
inline constexpr int NothingToSave = -99;
