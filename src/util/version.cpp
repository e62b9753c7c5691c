/*
 * Gives the program's version text, built once from the build's version numbers. It also gives the
 * program file's last-modified date, which is empty when there is no application instance, when
 * the file is missing, or on any exception.
 */
#include "version.h"

#include "text_forms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

QString AppVersion() {
    static const QString version = QStringLiteral("%1.%2.%3")
                                       .arg(KR_VERSION_MAJOR)
                                       .arg(KR_VERSION_MINOR)
                                       .arg(KR_VERSION_PATCH);
    return version;
}

QString AppExeDate() {
    try {
        if (!QCoreApplication::instance()) return {};
        QFileInfo exe(QCoreApplication::applicationFilePath());
        if (!exe.exists()) return {};
        return FormatDateMedium(exe.lastModified().date());
    } catch (...) {
        return {};
    }
}
