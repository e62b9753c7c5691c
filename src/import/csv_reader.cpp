#include "csv_reader.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five unassigned
// bytes map to the C1 controls of the same value, as Windows itself does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool Fail(CsvError* error, qint64 line, const QString& english, const QString& french) {
    if (error) {
        error->line = line;
        error->message = english;
        error->frenchMessage = french;
    }
    return false;
}

// Line breaks (CRLF, LF or lone CR) in [from, to); a CR that ends the range
// counts as a break of its own, so ranges must not split a CRLF pair.
template <typename Char> qint64 CountLineBreaks(const Char* text, qsizetype from, qsizetype to) {
    qint64 breaks = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (text[i] == Char('\n'))
            ++breaks;
        else if (text[i] == Char('\r') && (i + 1 >= to || text[i + 1] != Char('\n')))
            ++breaks;
    }
    return breaks;
}

constexpr qint64 kPiece = kCsvPieceSize;

// Reads up to size bytes, fewer only at the end of the device.
QByteArray ReadFull(QIODevice* device, qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = device->read(bytes.data() + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

// Where a piece of UTF-8 may end so that no character is cut: before the
// last byte that is not a continuation byte, looking back at most three.
qsizetype Utf8Cut(const QByteArray& piece) {
    const qsizetype n = piece.size();
    for (qsizetype i = n - 1; i >= 0 && i >= n - 4; --i)
        if ((static_cast<unsigned char>(piece[i]) & 0xC0) != 0x80) return i;
    return n; // not UTF-8 there; the decoding says so
}

bool IsUtf8(QByteArrayView piece, QString* text) {
    // A leading U+FEFF after the mark we dropped is content, not a second mark.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    QString decoded = utf8.decode(piece);
    if (utf8.hasError()) return false;
    if (text) *text = std::move(decoded);
    return true;
}

QString Cp1252(QByteArrayView piece) {
    QStringDecoder cp1252("Windows-1252", QStringConverter::Flag::Stateless);
    return cp1252.isValid() ? QString(cp1252.decode(piece)) : DecodeWindows1252Table(piece);
}

// The line a byte offset is on, counting CRLF, LF and a lone CR as one break each.
qint64 LineAt(QIODevice* device, qint64 offset) {
    device->seek(0);
    qint64 line = 1, at = 0;
    bool afterCr = false;
    while (at < offset) {
        const QByteArray piece = ReadFull(device, qMin(kPiece, offset - at));
        if (piece.isEmpty()) break;
        for (const char c : piece) {
            if (afterCr) {
                ++line;
                afterCr = false;
                if (c == '\n') continue; // CRLF is one break
            }
            if (c == '\n')
                ++line;
            else if (c == '\r')
                afterCr = true;
        }
        at += piece.size();
    }
    // A CR just before the offset ends its line.
    return afterCr ? line + 1 : line;
}

} // namespace

QString DecodeWindows1252Table(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* d = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

CsvReader::CsvReader() = default;
CsvReader::~CsvReader() = default;

bool CsvReader::open(const QString& path, CsvError* error) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return Fail(
            error, 0,
            QStringLiteral("The file '%1' cannot be opened: %2").arg(path, file_.errorString()),
            QStringLiteral("Le fichier « %1 » ne peut pas être ouvert : %2")
                .arg(path, file_.errorString()));
    const qint64 size = file_.size();
    if (size > kCsvMaxFileSize) {
        const QLocale en(QLocale::English, QLocale::Canada), fr(QLocale::French, QLocale::Canada);
        return Fail(
            error, 0,
            QStringLiteral("The file '%1' is too large to import (%2 MB; at most %3 MB).")
                .arg(path, en.toString(size >> 20), en.toString(kCsvMaxFileSize >> 20)),
            QStringLiteral(
                "Le fichier « %1 » est trop volumineux pour l'importation (%2 Mo; au plus %3 Mo).")
                .arg(path, fr.toString(size >> 20), fr.toString(kCsvMaxFileSize >> 20)));
    }
    device_ = &file_;
    if (!start(error)) return false;
    if (file_.error() != QFileDevice::NoError)
        return Fail(
            error, 0,
            QStringLiteral("The file '%1' cannot be read: %2").arg(path, file_.errorString()),
            QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2")
                .arg(path, file_.errorString()));
    return true;
}

bool CsvReader::openBytes(const QByteArray& bytes, CsvError* error) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    memory_ = std::move(buffer);
    device_ = memory_.get();
    return start(error);
}

// Passes once over the bytes: what the file is and which encoding it is in.
bool CsvReader::start(CsvError* error) {
    qint64 total = 0;
    bool bom = false, utf8 = true;
    QByteArray carry;
    for (;;) {
        QByteArray piece = ReadFull(device_, kPiece);
        if (piece.isEmpty() && carry.isEmpty()) break;
        if (total == 0) {
            if (piece.startsWith("\xFF\xFE") || piece.startsWith("\xFE\xFF"))
                // UTF-16 ("Unicode text") files are full of NUL bytes; say what they are.
                return Fail(error, 0,
                            QStringLiteral("The file is in UTF-16 (Unicode) text. Save it as CSV "
                                           "in UTF-8 and try again."),
                            QStringLiteral("Le fichier est en texte UTF-16 (Unicode). "
                                           "Enregistrez-le en CSV UTF-8 et réessayez."));
            bom = piece.startsWith("\xEF\xBB\xBF");
        }
        // A NUL never occurs in text in either encoding we read.
        if (const qsizetype nul = piece.indexOf('\0'); nul >= 0) {
            const qint64 line = LineAt(device_, total + nul);
            return Fail(
                error, line,
                QStringLiteral("The file is not a text file: line %1 holds a NUL character.")
                    .arg(QString::number(line)),
                QStringLiteral("Le fichier n'est pas un fichier texte : la ligne %1 contient un "
                               "caractère NUL.")
                    .arg(QString::number(line)));
        }
        const bool last = piece.size() < kPiece;
        const qint64 offset = total;
        total += piece.size();
        if (!utf8) {
            if (last) break;
            continue;
        }
        if (offset == 0 && bom) piece.remove(0, 3);
        piece.prepend(carry);
        const qsizetype cut = last ? piece.size() : Utf8Cut(piece);
        carry = piece.sliced(cut);
        utf8 = IsUtf8(QByteArrayView(piece).first(cut), nullptr);
        if (last) break;
    }
    if (total == 0 || (bom && total == 3))
        return Fail(error, 0, QStringLiteral("The file is empty."),
                    QStringLiteral("Le fichier est vide."));

    // Not valid UTF-8: an older spreadsheet in the Windows code page, where
    // every byte is a character. A mark in front would only turn the first
    // heading into "ï»¿NAME", so it is dropped in either encoding.
    utf8_ = utf8;
    encoding_ = utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
    device_->seek(0);
    hash_.reset();
    return true;
}

// Decodes the next piece of the file onto the text not yet taken.
bool CsvReader::fill() {
    if (eof_) return false;
    QByteArray piece = ReadFull(device_, kPiece);
    hash_.addData(piece);
    const bool last = piece.size() < kPiece;
    if (firstPiece_ && piece.startsWith("\xEF\xBB\xBF")) piece.remove(0, 3);
    firstPiece_ = false;
    piece.prepend(carry_);
    carry_.clear();
    if (pos_ > 0) {
        text_.remove(0, pos_);
        pos_ = 0;
    }
    if (utf8_) {
        const qsizetype cut = last ? piece.size() : Utf8Cut(piece);
        carry_ = piece.sliced(cut);
        QString text;
        // The file was checked whole; it can only fail here if it changed since.
        if (!IsUtf8(QByteArrayView(piece).first(cut), &text))
            text = QString::fromUtf8(QByteArrayView(piece).first(cut));
        text_ += text;
    } else {
        text_ += Cp1252(piece);
    }
    eof_ = last;
    return true;
}

CsvReader::Step CsvReader::parse(QStringList* record, qint64* recordLine, CsvError* error) {
    const auto tooLong = [&](qint64 line, bool inQuotes) {
        const QLocale en(QLocale::English, QLocale::Canada), fr(QLocale::French, QLocale::Canada);
        const QString max = en.toString(kCsvMaxRecordLength),
                      maxFr = fr.toString(kCsvMaxRecordLength);
        if (inQuotes)
            Fail(error, line,
                 QStringLiteral("The quoted item that starts on line %1 runs past %2 characters. "
                                "Is its closing quote missing?")
                     .arg(QString::number(line), max),
                 QStringLiteral(
                     "L'élément entre guillemets qui commence à la ligne %1 dépasse %2 caractères. "
                     "Manque-t-il le guillemet fermant?")
                     .arg(QString::number(line), maxFr));
        else
            Fail(error, line,
                 QStringLiteral("Line %1 is too long: a line may hold at most %2 characters.")
                     .arg(QString::number(line), max),
                 QStringLiteral(
                     "La ligne %1 est trop longue : une ligne peut contenir au plus %2 caractères.")
                     .arg(QString::number(line), maxFr));
        return Step::Fault;
    };

    // The record is read from its start each time: when the text runs out
    // before its end, more is decoded and the record is read again.
    const QChar* p = text_.constData();
    const qsizetype n = text_.size();
    const qsizetype from = pos_;
    qint64 line = line_;
    qsizetype i = from;
    QStringList items;

    // One item per turn; i is at the start of an item.
    for (;;) {
        QString item;
        if (i < n && p[i] == u'"') {
            const qint64 quoteLine = line;
            ++i;
            for (;;) {
                const qsizetype close = text_.indexOf(u'"', i);
                if (close < 0 || (close + 1 == n && !eof_)) {
                    // The close, or the quote that doubles it, may be in the next piece.
                    if (n - from > kCsvMaxRecordLength) return tooLong(quoteLine, true);
                    if (!eof_) return Step::NeedMore;
                    Fail(error, quoteLine,
                         QStringLiteral(
                             "Line %1: a quoted item starts here and its closing quote is missing.")
                             .arg(QString::number(quoteLine)),
                         QStringLiteral("Ligne %1 : un élément entre guillemets commence ici et "
                                        "son guillemet fermant manque.")
                             .arg(QString::number(quoteLine)));
                    return Step::Fault;
                }
                if (close + 1 - from > kCsvMaxRecordLength) return tooLong(quoteLine, true);
                line += CountLineBreaks(p, i, close);
                item.append(p + i, close - i);
                i = close + 1;
                if (i < n && p[i] == u'"') { // doubled quote
                    item.append(u'"');
                    ++i;
                    continue;
                }
                break;
            }
        }

        // Unquoted text, or what follows a closing quote: taken as written,
        // stray quotes included.
        qsizetype end = i;
        while (end < n && p[end] != u',' && p[end] != u'\n' && p[end] != u'\r')
            ++end;
        if (end - from > kCsvMaxRecordLength) return tooLong(line_, false);
        // A CR at the end of the text may be the first half of a CRLF.
        if (!eof_ && (end == n || (p[end] == u'\r' && end + 1 == n))) return Step::NeedMore;
        item.append(p + i, end - i);
        i = end;
        items.append(item);

        if (i < n && p[i] == u',') {
            ++i;
            continue;
        }

        // End of the record: a line break or the end of the file.
        *recordLine = line_;
        *record = std::move(items);
        if (i < n) {
            i += (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
            ++line;
        }
        pos_ = i;
        line_ = line;
        return Step::Record;
    }
}

bool CsvReader::next(QStringList* record, qint64* line, CsvError* error) {
    if (error) *error = CsvError();
    if (done_ || !device_) return false;
    for (;;) {
        // The final line end is optional: nothing after it is no record.
        if (pos_ == text_.size() && eof_ && any_) {
            done_ = true;
            return false;
        }
        if (pos_ == text_.size() && !eof_) {
            fill();
            continue;
        }
        switch (parse(record, line, error)) {
        case Step::Record:
            any_ = true;
            return true;
        case Step::Fault:
            done_ = true;
            return false;
        case Step::NeedMore:
            fill();
            break;
        }
    }
}

namespace {

bool ReadAll(CsvReader& reader, CsvFile* out, CsvError* error) {
    CsvFile result;
    result.encoding = reader.encoding();
    QStringList record;
    qint64 line = 0;
    CsvError fault;
    while (reader.next(&record, &line, &fault)) {
        result.records.append(record);
        result.lineOf.append(line);
    }
    if (!fault.message.isEmpty()) {
        if (error) *error = fault;
        return false;
    }
    *out = std::move(result);
    return true;
}

} // namespace

bool ParseCsv(const QByteArray& bytes, CsvFile* out, CsvError* error) {
    // A fault leaves no half-read file behind.
    *out = CsvFile();
    CsvReader reader;
    return reader.openBytes(bytes, error) && ReadAll(reader, out, error);
}

bool ReadCsvFile(const QString& path, CsvFile* out, CsvError* error) {
    *out = CsvFile();
    CsvReader reader;
    return reader.open(path, error) && ReadAll(reader, out, error);
}
