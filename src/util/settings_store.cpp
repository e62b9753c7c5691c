/*
 * Keeps settings in one INI file per application name, each value under a section/key path, in the
 * folder given at construction or else a folder under the user's configuration location. Every
 * call opens its own QSettings on the file, so nothing is held between calls. The free functions
 * work under the application title from Core(). They turn text into numbers and Booleans and throw
 * a type-mismatch Failure when the text is neither.
 */
#include "settings_store.h"

#include "core_state.h"
#include "failure.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

SettingsStore::SettingsStore(QString folder) : folder_(std::move(folder)) {}

QString SettingsStore::folder() const {
    if (!folder_.isEmpty()) return folder_;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/korimbo-ruva");
}

QString SettingsStore::fileFor(const QString& appName) const {
    const QString folder = this->folder();
    // An application name may be a path (the diagnostic switch is kept under one),
    // so it is encoded into a single file name.
    const QByteArray name = QUrl::toPercentEncoding(appName, " ()-_.");
    // Example: the application name 'Diag/Switch' becomes the file 'Diag%2FSwitch.conf', while
    // letters, digits, spaces, brackets, '-', '_' and '.' stay as written.
    return QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".conf"));
}

static QString keyPath(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

QString SettingsStore::read(const QString& appName, const QString& section, const QString& key,
                            const QString& defaultValue) const {
    QSettings s(fileFor(appName), QSettings::IniFormat);
    const QVariant v = s.value(keyPath(section, key));
    if (!v.isValid()) return defaultValue;
    // A value edited by hand into a list ("a, b") reads back as it was written.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void SettingsStore::write(const QString& appName, const QString& section, const QString& key,
                          const QString& value) {
    const QString file = fileFor(appName);
    // The folder may not exist yet, so it is created first to let QSettings create the file.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings s(file, QSettings::IniFormat);
    s.setValue(keyPath(section, key), value);
    // Writing out at once lets the status check below see a file that cannot be written.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw Failure(FailureNo::PermissionDenied,
                      QStringLiteral("The settings file %1 cannot be written.").arg(file));
}

void SettingsStore::remove(const QString& appName, const QString& section, const QString& key) {
    QSettings s(fileFor(appName), QSettings::IniFormat);
    s.remove(keyPath(section, key));
}

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue) {
    return Core().settings().read(Core().AppTitle, section, key, defaultValue);
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    Core().settings().write(Core().AppTitle, section, key, value);
}

long long GetSettingNumber(const QString& section, const QString& key, long long defaultValue) {
    const QString text = GetSetting(section, key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    double d = text.toDouble(&ok);
    // The ±9.2e18 bounds keep the rounded value inside the range of long long. The default is
    // passed as text, so a missing setting goes through the same parsing.
    if (!ok || d > 9.2e18 || d < -9.2e18)
        throw Failure(FailureNo::TypeMismatch,
                      QStringLiteral("Type mismatch: the setting %1/%2 holds \"%3\", not a number.")
                          .arg(section, key, text));
    // Rounds half away from zero: '2.5' gives 3, '-2.5' gives -3, and '1e3' gives 1000.
    return static_cast<long long>(d < 0 ? d - 0.5 : d + 0.5);
}

bool GetSettingBool(const QString& section, const QString& key, bool defaultValue) {
    const QString text =
        GetSetting(section, key, defaultValue ? QStringLiteral("True") : QStringLiteral("False"))
            .trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    // Text other than True or False, in any case, is read as a number: '0' gives false and '-1'
    // gives true.
    bool ok = false;
    double d = text.toDouble(&ok);
    if (!ok)
        throw Failure(
            FailureNo::TypeMismatch,
            QStringLiteral("Type mismatch: the setting %1/%2 holds \"%3\", not True or False.")
                .arg(section, key, text));
    return d != 0;
}

void SaveSettingBool(const QString& section, const QString& key, bool value) {
    SaveSetting(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}
