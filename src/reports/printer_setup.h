#pragma once

#include "print_target.h"

#include <optional>

class QPrinter;
class QWidget;

// The printer set-up of this session. The choices of the last accepted printer
// dialog (a printer or a PDF file, copies, paper and the like) hold until the
// program ends, and every printed run goes where they say, with them.

// Where printed runs go now: the session's choice; before any, the printer chosen
// in an earlier session, else the system's default printer, else the first
// printer there is, each report on its own paper. Empty when there is no printer.
std::optional<PrinterSettings> CurrentPrinterSettings();

// Takes the choices a printer dialog left in the printer as the session's. A
// printer's name is also stored for later sessions; a PDF file is not.
void KeepPrinterChoice(const QPrinter& printer);
// Back to no choice in this session.
void ForgetPrinterChoice();
// Puts the current settings into a printer, so that a dialog opens on them.
void ShowPrinterChoice(QPrinter& printer);

// The printer dialog, titled "Print", without page ranges: its choices are kept
// when it is accepted; a Cancel changes nothing and says nothing. Failures are
// ignored.
void PrinterSetup(QWidget* parent);

// How the report window shows where printed runs go: the printer's name and, in
// parentheses, its port; or the PDF file.
QString PrinterDescription(const std::optional<PrinterSettings>& settings);
