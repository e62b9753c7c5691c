#pragma once

#include <QIcon>
#include <QString>

// The toolbar pictures, by button key: "New", "Save", "Print", "Delete", "First",
// "Previous", "Next", "Last", "Companies", "Employees", "Vehicles".
QIcon ToolbarIcon(const QString& key);

// The program's own picture, for its windows and the desktop.
QIcon ProgramIcon();
