/*
 * Makes a new record window of the requested kind; a value outside the three kinds gives null.
 */
#include "editor_factory.h"

#include "company_editor.h"
#include "employee_editor.h"
#include "vehicle_editor.h"

RecordEditor* CreateEditor(EditorKind kind) {
    switch (kind) {
    case EditorKind::Company:
        return new CompanyEditor;
    case EditorKind::Employee:
        return new EmployeeEditor;
    case EditorKind::Vehicle:
        return new VehicleEditor;
    }
    return nullptr;
}
