#pragma once

#include <QString>

// Per-user store of text values by application name, section and key. Each
// application name has a file of its own under the user's configuration folder.
class SettingsStore {
public:
    // The folder that holds the files; empty means the user's configuration folder.
    explicit SettingsStore(QString folder = {});

    QString read(const QString& appName, const QString& section, const QString& key,
                 const QString& defaultValue = {}) const;
    void write(const QString& appName, const QString& section, const QString& key,
               const QString& value);
    void remove(const QString& appName, const QString& section, const QString& key);

    QString fileFor(const QString& appName) const;
    // The folder that holds the files (resolved).
    QString folder() const;

private:
    QString folder_;
};

// Read and write under the application title.
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = {});
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Reads a whole number; a value that is not one raises a Failure (type mismatch).
long long GetSettingNumber(const QString& section, const QString& key, long long defaultValue);
// "True"/"False" as written for Booleans.
bool GetSettingBool(const QString& section, const QString& key, bool defaultValue);
void SaveSettingBool(const QString& section, const QString& key, bool value);
