#include "csv_reader.h"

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

void Decode(const QByteArray& bytes, QString* text, QString* encoding) {
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) body = body.sliced(3);

    // A leading U+FEFF after the mark we dropped is content, not a second mark.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    *text = utf8.decode(body);
    if (!utf8.hasError()) {
        *encoding = QStringLiteral("UTF-8");
        return;
    }

    // Not valid UTF-8: an older spreadsheet in the Windows code page, where
    // every byte is a character. A mark in front would only turn the first
    // heading into "ï»¿NAME", so it stays dropped.
    QStringDecoder cp1252("Windows-1252", QStringConverter::Flag::Stateless);
    *text = cp1252.isValid() ? QString(cp1252.decode(body)) : DecodeWindows1252Table(body);
    *encoding = QStringLiteral("Windows-1252");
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

bool ParseCsv(const QByteArray& bytes, CsvFile* out, CsvError* error) {
    // A fault leaves no half-read file behind.
    *out = CsvFile();
    CsvFile result;
    const QLocale en(QLocale::English, QLocale::Canada), fr(QLocale::French, QLocale::Canada);

    if (bytes.isEmpty() || bytes == "\xEF\xBB\xBF")
        return Fail(error, 0, QStringLiteral("The file is empty."),
                    QStringLiteral("Le fichier est vide."));

    // UTF-16 ("Unicode text") files are full of NUL bytes; say what they are.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return Fail(
            error, 0,
            QStringLiteral(
                "The file is in UTF-16 (Unicode) text. Save it as CSV in UTF-8 and try again."),
            QStringLiteral("Le fichier est en texte UTF-16 (Unicode). Enregistrez-le en CSV UTF-8 "
                           "et réessayez."));

    // A NUL never occurs in text in either encoding we read.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        const qint64 line = 1 + CountLineBreaks(bytes.constData(), 0, nul);
        return Fail(
            error, line,
            QStringLiteral("The file is not a text file: line %1 holds a NUL character.")
                .arg(QString::number(line)),
            QStringLiteral(
                "Le fichier n'est pas un fichier texte : la ligne %1 contient un caractère NUL.")
                .arg(QString::number(line)));
    }

    QString text;
    Decode(bytes, &text, &result.encoding);

    const QChar* p = text.constData();
    const qsizetype n = text.size();
    const auto tooLong = [&](qint64 line, bool inQuotes) {
        const QString max = en.toString(kCsvMaxRecordLength),
                      maxFr = fr.toString(kCsvMaxRecordLength);
        if (inQuotes)
            return Fail(
                error, line,
                QStringLiteral("The quoted item that starts on line %1 runs past %2 characters. "
                               "Is its closing quote missing?")
                    .arg(QString::number(line), max),
                QStringLiteral(
                    "L'élément entre guillemets qui commence à la ligne %1 dépasse %2 caractères. "
                    "Manque-t-il le guillemet fermant?")
                    .arg(QString::number(line), maxFr));
        return Fail(
            error, line,
            QStringLiteral("Line %1 is too long: a line may hold at most %2 characters.")
                .arg(QString::number(line), max),
            QStringLiteral(
                "La ligne %1 est trop longue : une ligne peut contenir au plus %2 caractères.")
                .arg(QString::number(line), maxFr));
    };

    qint64 line = 1;
    qsizetype i = 0;
    qsizetype recordStart = 0;
    QStringList record;
    result.lineOf.append(line);

    // One item per turn; i is at the start of an item.
    for (;;) {
        QString item;
        if (i < n && p[i] == u'"') {
            const qint64 quoteLine = line;
            ++i;
            for (;;) {
                const qsizetype close = text.indexOf(u'"', i);
                if (close < 0)
                    return Fail(
                        error, quoteLine,
                        QStringLiteral(
                            "Line %1: a quoted item starts here and its closing quote is missing.")
                            .arg(QString::number(quoteLine)),
                        QStringLiteral(
                            "Ligne %1 : un élément entre guillemets commence ici et son guillemet "
                            "fermant manque.")
                            .arg(QString::number(quoteLine)));
                if (close + 1 - recordStart > kCsvMaxRecordLength) return tooLong(quoteLine, true);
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
        if (end - recordStart > kCsvMaxRecordLength) return tooLong(result.lineOf.last(), false);
        item.append(p + i, end - i);
        i = end;
        record.append(item);

        if (i < n && p[i] == u',') {
            ++i;
            continue;
        }

        // End of the record: a line break or the end of the file.
        result.records.append(record);
        record.clear();
        if (i >= n) break;
        i += (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
        ++line;
        if (i >= n) break; // the final line end is optional
        recordStart = i;
        result.lineOf.append(line);
    }
    *out = std::move(result);
    return true;
}

bool ReadCsvFile(const QString& path, CsvFile* out, CsvError* error) {
    *out = CsvFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(
            error, 0,
            QStringLiteral("The file '%1' cannot be opened: %2").arg(path, file.errorString()),
            QStringLiteral("Le fichier « %1 » ne peut pas être ouvert : %2")
                .arg(path, file.errorString()));
    const qint64 size = file.size();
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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(
            error, 0,
            QStringLiteral("The file '%1' cannot be read: %2").arg(path, file.errorString()),
            QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2")
                .arg(path, file.errorString()));
    return ParseCsv(bytes, out, error);
}
