#pragma once

#include <QStringList>

// The program's commands without windows (company, export, print). args are the
// words after the program name and --folder. Returns the exit status.
bool IsCommand(const QStringList& args);
int RunCommand(const QStringList& args);
