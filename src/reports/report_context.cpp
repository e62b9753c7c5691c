#include "report_context.h"

#include "conversions.h"
#include "failure.h"

#include <QFile>

bool ReportContext::French() const {
    return UpperAllTrim(company.value(QStringLiteral("Language"))) == QLatin1String("F");
}

QString ExportItem(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

ExportWriter::ExportWriter(const QString& path) : file_(new QFile(path)) {
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString error = file_->errorString();
        delete file_;
        file_ = nullptr;
        throw Failure(
            FailureNo::PathAccess,
            QStringLiteral("The export file '%1' cannot be written: %2").arg(path, error));
    }
}

ExportWriter::~ExportWriter() {
    delete file_;
}

void ExportWriter::Line(const QStringList& items) {
    QStringList quoted;
    for (const QString& i : items)
        quoted << ExportItem(i);
    const QByteArray line = quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    if (file_->write(line) != line.size())
        throw Failure(FailureNo::PathAccess,
                      QStringLiteral("The export file '%1' cannot be written: %2")
                          .arg(file_->fileName(), file_->errorString()));
}
