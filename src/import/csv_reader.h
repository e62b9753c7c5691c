#pragma once

// Reader for the comma-separated files of the employee and vehicle import.
// Items follow RFC 4180 (optional double quotes; a quoted item may hold commas,
// line breaks and doubled quotes); files may be UTF-8 (with or without a
// byte-order mark) or Windows-1252, with CRLF, LF or CR line ends.
//
// The file is read a piece at a time: memory holds one piece and one record,
// whatever the size of the file.

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QIODevice;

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

// The reader takes the file in pieces of this many bytes.
inline constexpr qint64 kCsvPieceSize = qint64(1) << 20;

// Files above this size are refused before they are read.
inline constexpr qint64 kCsvMaxFileSize = qint64(256) << 20;

// Reads the records of a file one at a time.
class CsvReader {
public:
    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Opens a file: its size, its bytes (empty, UTF-16, NUL) and its encoding
    // are checked before the first record is read. False with the error filled in.
    bool open(const QString& path, CsvError* error);

    // The same for bytes already in memory (kept by reference: they must outlive the reader).
    bool openBytes(const QByteArray& bytes, CsvError* error);

    // The next record and the line it starts on. False at the end of the file
    // (error->message empty) or on a fault (error filled in); nothing is read after a fault.
    bool next(QStringList* record, qint64* line, CsvError* error);

    QString encoding() const { return encoding_; }

    // How many bytes of the file have been read so far (a piece at a time), of how many.
    qint64 bytesRead() const { return device_ ? device_->pos() : 0; }
    qint64 size() const { return device_ ? device_->size() : 0; }

    // SHA-256 of every byte read so far; once next() has returned false at the
    // end, the digest of the whole file.
    QByteArray digest() const { return hash_.result(); }

private:
    enum class Step { Record, NeedMore, Fault };
    bool start(CsvError* error);
    bool fill();
    Step parse(QStringList* record, qint64* line, CsvError* error);

    QFile file_;
    std::unique_ptr<QIODevice> memory_;
    QIODevice* device_ = nullptr;
    bool utf8_ = true;
    QString encoding_;
    QByteArray carry_; // bytes of a character cut at the end of the last piece
    bool firstPiece_ = true;
    bool eof_ = false;
    bool done_ = false;
    bool any_ = false;  // a record has been returned
    QString text_;      // decoded text not yet taken
    qsizetype pos_ = 0; // start of the next record in text_
    qint64 line_ = 1;   // the line the next record starts on
    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// Reads and decodes a whole file; false with the error filled in on a fault.
bool ReadCsvFile(const QString& path, CsvFile* out, CsvError* error);

// Decodes and splits the bytes of a file; false with the error filled in on a fault.
bool ParseCsv(const QByteArray& bytes, CsvFile* out, CsvError* error);

// The fallback decoding used when the Qt build has no Windows-1252 codec;
// exposed so that the table can be checked against a codec where there is one.
QString DecodeWindows1252Table(QByteArrayView bytes);
