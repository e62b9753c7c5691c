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
    // Exporting: called once every report of the run is written and before the run
    // says so; puts the export file in its place (throws Failure when it cannot).
    std::function<void()> exportDone;
    // Set when an export line could not be written: the run is then not complete.
    bool failed = false;

    // Company reports follow the company's language, not the interface's.
    bool French() const;
};

// Appends lines of quoted items to an export file: items separated by commas,
// each in double quotes with any double quote inside doubled, lines ended by CR LF,
// text in UTF-8. Throws Failure when the file cannot be written.
class ExportWriter {
public:
    // Appends to ctx.exportPath; a failure also marks ctx as failed.
    explicit ExportWriter(ReportContext& ctx);
    ~ExportWriter();
    void Line(const QStringList& items);

private:
    class QFile* file_;
    ReportContext* ctx_;
};

// The file an export run writes, named by the user. The lines go to a work file
// beside it, which starts empty, or as a copy of the file when the run adds to
// it, and takes the file's place only when the run completes: a failed or
// cancelled run leaves the file as it was, never half written. Throws Failure
// when the file is not a plain file or cannot be written.
class ExportFile {
public:
    ExportFile(QString path, bool append);
    ~ExportFile(); // removes the work file unless committed
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    const QString& workPath() const { return work_; }
    void Commit();

private:
    QString path_, work_;
    bool committed_ = false;
};

// Refuses (throws Failure) an output path that names something other than a
// plain file, such as a folder or a device: it would never be replaced whole.
void CheckOutputPath(const QString& path);

// One item as the export line writes it.
QString ExportItem(const QString& value);
