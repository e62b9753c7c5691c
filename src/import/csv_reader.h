#pragma once

// Reader for the comma-separated files of the employee and vehicle import.
// Items follow RFC 4180 (optional double quotes; a quoted item may hold commas,
// line breaks and doubled quotes); files may be UTF-8 (with or without a
// byte-order mark) or Windows-1252, with CRLF, LF or CR line ends.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

struct CsvFile {
    QString encoding;             // "UTF-8" or "Windows-1252"
    QVector<QStringList> records; // items exactly as written, quotes removed
    QVector<qint64> lineOf;       // first physical line of each record, 1-based
};

struct CsvError {
    qint64 line = 0; // 1-based; 0 when the fault is not on a line
    QString message; // English, a whole sentence
    QString frenchMessage;
};

// One record (a line, or several when a quoted item holds line breaks) may not
// exceed this many characters: a file without a closing quote or a binary file
// must not make the reader take memory without bound.
inline constexpr qsizetype kCsvMaxRecordLength = qsizetype(1) << 20;

// Files above this size are refused before they are read.
inline constexpr qint64 kCsvMaxFileSize = qint64(256) << 20;

// Reads and decodes a whole file; false with the error filled in on a fault.
bool ReadCsvFile(const QString& path, CsvFile* out, CsvError* error);

// Decodes and splits the bytes of a file; false with the error filled in on a fault.
bool ParseCsv(const QByteArray& bytes, CsvFile* out, CsvError* error);

// The fallback decoding used when the Qt build has no Windows-1252 codec;
// exposed so that the table can be checked against a codec where there is one.
QString DecodeWindows1252Table(QByteArrayView bytes);
