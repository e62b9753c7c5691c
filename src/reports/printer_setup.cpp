/*
 * Keeps the printer choice of this session in a static optional that lives until the program ends.
 * CurrentPrinterSettings prefers that choice; otherwise it builds default settings from the
 * stored, default or first printer. A dialog round trip runs ShowPrinterChoice to load the
 * settings into a QPrinter, shows QPrintDialog, then runs KeepPrinterChoice to read the accepted
 * choices back. PrinterDescription turns the settings into the text the report window shows.
 */
#include "printer_setup.h"

#include "prompts.h"
#include "settings_store.h"

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kPrinterKey = QStringLiteral("Printer");

// The optional is empty until a dialog is accepted, and empty again after ForgetPrinterChoice.
std::optional<PrinterSettings>& SessionChoice() {
    static std::optional<PrinterSettings> choice;
    return choice;
}

// The printer of an earlier session, else the system's default, else the first.
QPrinterInfo StoredPrinter() {
    // A stored name for a printer that is no longer installed falls through to the system's
    // default.
    const QString chosen = GetSetting(kSettings, kPrinterKey);
    if (!chosen.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(chosen);
        if (!info.isNull()) return info;
    }
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (!system.isNull()) return system;
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    return all.isEmpty() ? QPrinterInfo() : all.first();
}

} // namespace

std::optional<PrinterSettings> CurrentPrinterSettings() {
    // The session's choice is returned as is, without checking that its printer still exists.
    if (SessionChoice()) return SessionChoice();
    const QPrinterInfo printer = StoredPrinter();
    // Without any printer the result is empty. Otherwise the settings keep their defaults: one
    // copy, collated, and an invalid paper, so each report prints on its own paper.
    if (printer.isNull()) return std::nullopt;
    PrinterSettings settings;
    settings.printerName = printer.printerName();
    return settings;
}

void KeepPrinterChoice(const QPrinter& printer) {
    PrinterSettings s;
    // A PDF counts only when the output format is PDF and a file name is set. For a PDF, duplex
    // and colour are not kept and nothing is saved for later sessions.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        s.pdfPath = printer.outputFileName();
    } else {
        s.printerName = printer.printerName();
        s.duplex = printer.duplex();
        s.colorMode = printer.colorMode();
        SaveSetting(kSettings, kPrinterKey, s.printerName);
    }
    s.copies = qMax(1, printer.copyCount());
    s.collate = printer.collateCopies();
    // The dialog's paper is kept as a valid page size, so PrinterTarget then uses it for every
    // report instead of each report's own.
    s.paper = printer.pageLayout().pageSize();
    SessionChoice() = s;
}

void ForgetPrinterChoice() {
    SessionChoice().reset();
}

void ShowPrinterChoice(QPrinter& printer) {
    const std::optional<PrinterSettings> s = CurrentPrinterSettings();
    if (!s) return;
    if (!s->pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(s->pdfPath);
    } else {
        // Switching back to the native format clears any PDF output left over from an earlier
        // choice.
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!s->printerName.isEmpty()) printer.setPrinterName(s->printerName);
        printer.setDuplex(s->duplex);
        printer.setColorMode(s->colorMode);
    }
    printer.setCopyCount(s->copies);
    printer.setCollateCopies(s->collate);
    // The reports are laid out on Letter: the dialog offers it until another
    // paper is chosen.
    printer.setPageSize(s->paper.isValid() ? s->paper : QPageSize(QPageSize::Letter));
}

void PrinterSetup(QWidget* parent) {
    try {
        QPrinter printer(QPrinter::HighResolution);
        ShowPrinterChoice(printer);
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Print"));
        // Page range, selection and current page are all switched off; the reports always print
        // whole.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        // Only an accepted dialog changes the choice; the printer object itself is thrown away
        // when the function returns.
        if (dialog.exec() == QDialog::Accepted) KeepPrinterChoice(printer);
        QApplication::processEvents();
    } catch (...) {
        // The printer set-up ignores its failures.
    }
}

QString PrinterDescription(const std::optional<PrinterSettings>& settings) {
    // With no settings there is nothing to show.
    if (!settings) return {};
    if (!settings->pdfPath.isEmpty())
        return Tr(QStringLiteral("PDF file"), QStringLiteral("Fichier PDF")) +
               QStringLiteral(" (") + QDir::toNativeSeparators(settings->pdfPath) +
               QLatin1Char(')');
    const QPrinterInfo printer = settings->printerName.isEmpty()
                                     ? QPrinterInfo::defaultPrinter()
                                     : QPrinterInfo::printerInfo(settings->printerName);
    // A named printer that cannot be found is shown by its name alone.
    if (printer.isNull()) return settings->printerName;
    // The text in parentheses is the location if set, else the make and model, else the
    // description.
    QString port = printer.location();
    if (port.isEmpty()) port = printer.makeAndModel();
    if (port.isEmpty()) port = printer.description();
    return printer.printerName() + QStringLiteral(" (") + port + QLatin1Char(')');
}
