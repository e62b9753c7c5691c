#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure raised by the database layer, the file system or the program itself.
// The numbers of database conditions keep the engine numbers the rest of the
// program reacts to (3045 opened exclusively elsewhere, 3212 table locked, ...).
class Failure : public std::exception {
public:
    Failure(int number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toUtf8()) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray what_;
};

// Failure numbers of the program's own conditions.
namespace FailureNo {
constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;
constexpr int Internal = 51;
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;
constexpr int PathAccess = 75;
// Database conditions.
constexpr int DuplicateValue = 3022;
constexpr int OpenedExclusively = 3045;
constexpr int NotADatabase = 3049;
constexpr int CannotRepair = 3056;
constexpr int UnknownField = 3061;
constexpr int NoSuchTable = 3078;
constexpr int NotUpdatable = 3113;
constexpr int FieldTooSmall = 3163;
constexpr int InUse = 3196;
constexpr int RecordChanged = 3197;
constexpr int TableLocked = 3212;
constexpr int NoCurrentRecord = 3021;
constexpr int ItemNotFound = 3265;
constexpr int OpenedExclusivelyByUser = 3356;
constexpr int Generic = 3000;
// The file holds tables, views, triggers or indexes that are not the program's.
constexpr int ForeignObjects = 3900;
constexpr int PasswordNeeded = 3029;
} // namespace FailureNo
