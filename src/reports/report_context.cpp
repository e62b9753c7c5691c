/*
 * Holds the language rule of company reports and the two parts of exporting. ExportWriter appends
 * quoted lines to the run's export path. ExportFile makes that path a work file and moves it onto
 * the user's file only when Commit is called.
 */
#include "report_context.h"

#include "conversions.h"
#include "failure.h"

#include "work_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool ReportContext::French() const {
    // The Language value is upper-cased and trimmed, so " f " reads as French; any other value
    // reads as English.
    return UpperAllTrim(company.value(QStringLiteral("Language"))) == QLatin1String("F");
}

// For example, He said "hi" becomes "He said ""hi""", quotes included.
QString ExportItem(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The file is opened to append, so each report's writer adds to the lines of earlier reports in
// the run. On failure the file is freed here because a throwing constructor never runs its
// destructor.
ExportWriter::ExportWriter(ReportContext& ctx) : file_(new QFile(ctx.exportPath)), ctx_(&ctx) {
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString error = file_->errorString();
        delete file_;
        file_ = nullptr;
        ctx.failed = true;
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("The export file '%1' cannot be written: %2")
                          .arg(QDir::toNativeSeparators(ctx.exportPath), error));
    }
}

ExportWriter::~ExportWriter() {
    delete file_;
}

void ExportWriter::Line(const QStringList& items) {
    QStringList quoted;
    for (const QString& i : items)
        quoted << ExportItem(i);
    // Every item is quoted, numbers included.
    const QByteArray line = quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    // Written through at once, so that a full disk is found on the line that meets it.
    if (file_->write(line) != line.size() || !file_->flush()) {
        ctx_->failed = true;
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("The export file '%1' cannot be written: %2")
                          .arg(QDir::toNativeSeparators(ctx_->exportPath), file_->errorString()));
    }
}

void CheckOutputPath(const QString& path) {
    const QFileInfo info(path);
    // A path that does not exist yet passes.
    if (info.exists() && !info.isFile())
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("'%1' is not a file that can be written.")
                          .arg(QDir::toNativeSeparators(path)));
}

ExportFile::ExportFile(QString path, bool append) : path_(std::move(path)) {
    CheckOutputPath(path_);
    work_ = FreshWorkPath(path_, QStringLiteral("part"));
    // Appending starts from a whole copy of the user's file. Otherwise an empty work file is
    // created, and the run replaces the file.
    if (append && QFileInfo::exists(path_)) {
        CopyFileWhole(path_, work_);
    } else {
        QFile file(work_);
        if (!file.open(QIODevice::WriteOnly))
            throw Failure(FailureNo::PathAccess,
                          QStringLiteral("The export file '%1' cannot be written: %2")
                              .arg(QDir::toNativeSeparators(path_), file.errorString()));
    }
    // The user's file keeps the access it had.
    if (QFileInfo::exists(path_)) QFile::setPermissions(work_, QFile::permissions(path_));
}

ExportFile::~ExportFile() {
    if (!committed_) QFile::remove(work_);
}

// Calling Commit again does nothing. committed_ is set only after the move succeeds, so if
// SyncFile or MoveIntoPlace throws, the destructor still removes the work file.
void ExportFile::Commit() {
    if (committed_) return;
    SyncFile(work_);
    MoveIntoPlace(work_, path_);
    committed_ = true;
}
