#pragma once

#include "record_editor.h"

// Creates the record window of a kind; the main window shows and keeps it.
RecordEditor* CreateEditor(EditorKind kind);
