#pragma once

#include "print_target.h"
#include "row.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// What a report run hands each report: where it draws or writes, the company it
// reports on, and how to learn that the user asked to stop.
struct ReportContext {
    PrintTarget* target = nullptr; // printing and previewing
    QString exportPath;            // exporting: lines are appended to this file
    Row company;                   // the current company
    std::function<bool()> cancelled = [] { return false; };
    QDateTime printedAt = QDateTime::currentDateTime();

    // Company reports follow the company's language, not the interface's.
    bool French() const;
};

// Appends lines of quoted items to an export file: items separated by commas,
// each in double quotes with any double quote inside doubled, lines ended by CR LF,
// text in UTF-8. Throws Failure when the file cannot be written.
class ExportWriter {
public:
    explicit ExportWriter(const QString& path);
    ~ExportWriter();
    void Line(const QStringList& items);

private:
    class QFile* file_;
};

// One item as the export line writes it.
QString ExportItem(const QString& value);
