// The reader of import files (ParseCsv) on any bytes. Besides not failing, what
// the check and the import rely on must hold: a file read has at least one record
// and one line number per record, from line 1 and rising; each record starts on
// the line after the previous one's last line (its items hold its inner line
// breaks), and the last one ends on the file's last line; no character of the
// file but quotes, line breaks and separating commas is lost or added; a refused
// file leaves nothing behind and says why in both languages; and the records
// written back out, every item quoted, read as the same records on the same lines.

#include "csv_reader.h"
#include "fuzz_support.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace {

// Physical lines of the bytes: CRLF, LF or a lone CR ends one. These bytes stand
// for themselves in UTF-8 and in Windows-1252 alike.
qint64 LineCount(const QByteArray& bytes) {
    qint64 lines = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            ++lines;
        else if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            ++lines;
    }
    return lines;
}

// Line breaks in a text: CRLF, LF or a lone CR.
qint64 Breaks(const QString& text) {
    qint64 breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            ++breaks;
        else if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))
            ++breaks;
    }
    return breaks;
}

// Characters that are not part of the layout: neither quotes, commas nor line breaks.
qint64 Content(QStringView text) {
    qint64 n = 0;
    for (const QChar c : text)
        if (c != u'"' && c != u',' && c != u'\r' && c != u'\n') ++n;
    return n;
}

QByteArray AllQuoted(const QVector<QStringList>& records) {
    QByteArray out;
    for (const QStringList& record : records) {
        for (qsizetype j = 0; j < record.size(); ++j) {
            if (j > 0) out += ',';
            QString item = record[j];
            item.replace(u'"', QStringLiteral("\"\""));
            out += '"' + item.toUtf8() + '"';
        }
        out += '\n';
    }
    return out;
}

QString Show(const CsvFile& file) {
    QString s;
    for (qsizetype r = 0; r < file.records.size(); ++r)
        s += QStringLiteral("\n  line %1: [%2]")
                 .arg(r < file.lineOf.size() ? file.lineOf[r] : -1)
                 .arg(file.records[r].join(QStringLiteral("|")));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qint64 lines = LineCount(bytes);

    // Left over from an earlier file: a refused file must not leave it there.
    CsvFile file;
    file.encoding = QStringLiteral("stale");
    file.records = {{QStringLiteral("stale")}};
    file.lineOf = {7};
    CsvError error;
    const bool ok = ParseCsv(bytes, &file, &error);

    if (!ok) {
        KR_FUZZ_CHECK(file.records.isEmpty() && file.lineOf.isEmpty() && file.encoding.isEmpty(),
                      QStringLiteral("a refused file left %1 records").arg(file.records.size()));
        KR_FUZZ_CHECK(!error.message.isEmpty() && !error.frenchMessage.isEmpty(),
                      QStringLiteral("refused without a message: \"%1\" / \"%2\"")
                          .arg(error.message, error.frenchMessage));
        KR_FUZZ_CHECK(error.line >= 0 && error.line <= lines,
                      QStringLiteral("fault on line %1 of a file of %2 lines: %3")
                          .arg(error.line)
                          .arg(lines)
                          .arg(error.message));
        return 0;
    }

    KR_FUZZ_CHECK(file.encoding == u"UTF-8" || file.encoding == u"Windows-1252", file.encoding);
    KR_FUZZ_CHECK(!file.records.isEmpty(), QStringLiteral("read without a record"));
    KR_FUZZ_CHECK(file.lineOf.size() == file.records.size(),
                  QStringLiteral("%1 line numbers for %2 records")
                      .arg(file.lineOf.size())
                      .arg(file.records.size()));
    KR_FUZZ_CHECK(file.lineOf.first() == 1,
                  QStringLiteral("first record on line %1").arg(file.lineOf.first()));
    for (qsizetype r = 0; r < file.records.size(); ++r) {
        KR_FUZZ_CHECK(!file.records[r].isEmpty(),
                      QStringLiteral("record %1 has no item").arg(r + 1));
        if (r > 0)
            KR_FUZZ_CHECK(file.lineOf[r] > file.lineOf[r - 1],
                          QStringLiteral("record %1 on line %2 after line %3")
                              .arg(r + 1)
                              .arg(file.lineOf[r])
                              .arg(file.lineOf[r - 1]));
    }
    // Where each record starts follows from the line breaks its items hold.
    qint64 commas = 0, content = 0;
    for (qsizetype r = 0; r < file.records.size(); ++r) {
        const qint64 lastLine = file.lineOf[r] + Breaks(file.records[r].join(u','));
        const qint64 next = r + 1 < file.records.size()
                                ? file.lineOf[r + 1]
                                : lines + 1 - (bytes.endsWith('\n') || bytes.endsWith('\r'));
        KR_FUZZ_CHECK(next == lastLine + 1, QStringLiteral("record %1 on line %2 ends on line %3, "
                                                           "the next starts on line %4 (of %5)")
                                                .arg(r + 1)
                                                .arg(file.lineOf[r])
                                                .arg(lastLine)
                                                .arg(next)
                                                .arg(lines));
        for (const QString& item : file.records[r]) {
            commas += item.count(u',');
            content += Content(item);
        }
        commas += file.records[r].size() - 1;
    }

    // Nothing but the layout is lost or added. Each byte is a character in Windows-1252.
    const QByteArrayView body = QByteArrayView(bytes).startsWith("\xEF\xBB\xBF")
                                    ? QByteArrayView(bytes).sliced(3)
                                    : QByteArrayView(bytes);
    QString text;
    if (file.encoding == u"UTF-8") {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                        QStringConverter::Flag::ConvertInitialBom);
        text = utf8.decode(body);
    } else {
        text = QString::fromLatin1(body); // the same count of each kind of character
    }
    KR_FUZZ_CHECK(Content(text) == content && text.count(u',') == commas,
                  QStringLiteral("the file has %1 characters and %2 commas, the records %3 and %4")
                      .arg(Content(text))
                      .arg(text.count(u','))
                      .arg(content)
                      .arg(commas));

    // Written back with every item quoted, the file reads the same. (Quoting makes a
    // record longer; one near the length limit may then be refused.)
    const QByteArray again = AllQuoted(file.records);
    if (again.size() >= kCsvMaxRecordLength) return 0;
    CsvFile reread;
    CsvError rereadError;
    KR_FUZZ_CHECK(ParseCsv(again, &reread, &rereadError),
                  QStringLiteral("the records written back are refused: ") + rereadError.message);
    KR_FUZZ_CHECK(reread.records == file.records && reread.lineOf == file.lineOf,
                  QStringLiteral("written back and read again, the records differ:") + Show(file) +
                      QStringLiteral("\nagain:") + Show(reread));
    return 0;
}
