/*
 * Tests the CSV reader through three entry points: ParseCsv on byte arrays, ReadCsvFile on a real
 * temporary file, and a CsvReader stepped by hand. Each *_data slot fills a table of rows, and
 * QtTest runs the slot of the same name once per row, fetching the columns with QFETCH. The checks
 * cover the records, lineOf (the line each record starts on), the encoding name chosen for the
 * whole file, and the error line and message. Several inputs are sized from kCsvMaxRecordLength
 * and kCsvPieceSize, so the cases move with those limits.
 */
#include "csv_reader.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Records = QList<QStringList>;
using Lines = QList<qint64>;

// The reader reports its encoding as one of these names, and the tests compare them as exact
// strings.
const QString Utf8 = QStringLiteral("UTF-8");
const QString Cp1252 = QStringLiteral("Windows-1252");

// A line as the program's export writer produces it: every item quoted,
// quotes doubled, CRLF, UTF-8.
QByteArray ExportLine(const QStringList& items) {
    // Each item is taken by value, so replace() edits a copy; for example, say "hi" is written as
    // "say ""hi""".
    QStringList quoted;
    for (QString item : items)
        quoted << u'"' + item.replace(u'"', QLatin1String("\"\"")) + u'"';
    return quoted.join(u',').toUtf8() + "\r\n";
}

// Builds the filler and oversized inputs whose sizes follow the reader's limits.
QByteArray Repeat(char c, qsizetype count) {
    return QByteArray(count, c);
}
} // namespace

// Q_OBJECT and the private slots let QtTest find and run every test method; the moc include at the
// end is needed because the class is declared in a .cpp file.
class TestCsvReader : public QObject {
    Q_OBJECT

private slots:
    // The columns are the input bytes, the expected records, the starting line of each record, and
    // the expected encoding name.
    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Records>("records");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("encoding");

        // Line ends and the shape of records.
        QTest::newRow("LF") << QByteArray("a,b\nc,d\n") << Records{{"a", "b"}, {"c", "d"}}
                            << Lines{1, 2} << Utf8;
        QTest::newRow("CRLF") << QByteArray("a,b\r\nc,d\r\n") << Records{{"a", "b"}, {"c", "d"}}
                              << Lines{1, 2} << Utf8;
        QTest::newRow("lone CR") << QByteArray("a,b\rc,d\r") << Records{{"a", "b"}, {"c", "d"}}
                                 << Lines{1, 2} << Utf8;
        QTest::newRow("no final line end")
            << QByteArray("a,b\nc,d") << Records{{"a", "b"}, {"c", "d"}} << Lines{1, 2} << Utf8;
        QTest::newRow("mixed line ends")
            << QByteArray("a\r\nb\nc\rd") << Records{{"a"}, {"b"}, {"c"}, {"d"}}
            << Lines{1, 2, 3, 4} << Utf8;
        // The first CR ends "a", and the CRLF that follows ends a second, empty record, so three
        // records come out.
        QTest::newRow("CR then CRLF is two ends")
            << QByteArray("a\r\r\nb") << Records{{"a"}, {""}, {"b"}} << Lines{1, 2, 3} << Utf8;
        QTest::newRow("empty line is a record")
            << QByteArray("a\n\nb\n") << Records{{"a"}, {""}, {"b"}} << Lines{1, 2, 3} << Utf8;
        // A lone line end gives one record holding one empty item, whereas a truly empty file is
        // an error in faults_data.
        QTest::newRow("only a line end") << QByteArray("\r\n") << Records{{""}} << Lines{1} << Utf8;
        QTest::newRow("empty items")
            << QByteArray(",,\na,\n,b") << Records{{"", "", ""}, {"a", ""}, {"", "b"}}
            << Lines{1, 2, 3} << Utf8;
        // Spaces and tabs around unquoted items are not trimmed.
        QTest::newRow("blanks kept")
            << QByteArray(" a , b \t") << Records{{" a ", " b \t"}} << Lines{1} << Utf8;
        QTest::newRow("ragged records")
            << QByteArray("a,b,c\nd\ne,f") << Records{{"a", "b", "c"}, {"d"}, {"e", "f"}}
            << Lines{1, 2, 3} << Utf8;

        // Quoted items.
        QTest::newRow("quoted comma")
            << QByteArray("\"a,b\",c") << Records{{"a,b", "c"}} << Lines{1} << Utf8;
        // "say ""hi""" reads as say "hi", and """" (an opening quote, a doubled quote, a closing
        // quote) reads as a single quote.
        QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\",\"\"\"\"")
                                        << Records{{"say \"hi\"", "\""}} << Lines{1} << Utf8;
        QTest::newRow("empty quoted items")
            << QByteArray("\"\",\"\"\n\"\"") << Records{{"", ""}, {""}} << Lines{1, 2} << Utf8;
        QTest::newRow("quoted blanks kept")
            << QByteArray("\" a \",b") << Records{{" a ", "b"}} << Lines{1} << Utf8;
        QTest::newRow("quoted at end of file")
            << QByteArray("x,\"a\"") << Records{{"x", "a"}} << Lines{1} << Utf8;
        // Line breaks inside quotes are kept as written and still count as lines.
        QTest::newRow("line breaks in quotes")
            << QByteArray("\"a\nb\",c\r\n\"x\r\ny\rz\"\nlast")
            << Records{{"a\nb", "c"}, {"x\r\ny\rz"}, {"last"}} << Lines{1, 3, 6} << Utf8;
        QTest::newRow("quoted empty line")
            << QByteArray("\"\n\"\nb") << Records{{"\n"}, {"b"}} << Lines{1, 3} << Utf8;
        // Not strictly RFC 4180; taken as written as spreadsheets do.
        QTest::newRow("stray quote in unquoted item")
            << QByteArray("ab\"c,d\"") << Records{{"ab\"c", "d\""}} << Lines{1} << Utf8;
        // Text after a closing quote is appended to the item, giving abc.
        QTest::newRow("text after closing quote")
            << QByteArray("\"ab\"c,d") << Records{{"abc", "d"}} << Lines{1} << Utf8;

        // Encodings.
        QTest::newRow("UTF-8 BOM dropped") << QByteArray("\xEF\xBB\xBFNAME,PROV\r\n")
                                           << Records{{"NAME", "PROV"}} << Lines{1} << Utf8;
        QTest::newRow("UTF-8 accents")
            << QByteArray("\xC3\x89lise,Montr\xC3\xA9"
                          "al,\xE2\x82\xAC"
                          "5")
            << Records{{QStringLiteral("Élise"), QStringLiteral("Montréal"), QStringLiteral("€5")}}
            << Lines{1} << Utf8;
        // The string literals are split because a hex escape would otherwise go on to swallow the
        // hex digit "a" that follows it.
        QTest::newRow("Windows-1252 accents and euro")
            << QByteArray("Montr\xE9"
                          "al,\x80"
                          "5\r\n\xC9lise")
            << Records{{QStringLiteral("Montréal"), QStringLiteral("€5")},
                       {QStringLiteral("Élise")}}
            << Lines{1, 2} << Cp1252;
        QTest::newRow("Windows-1252 curly quotes")
            << QByteArray("\"\x93Hi\x94\",l\x92"
                          "an")
            << Records{{QStringLiteral("“Hi”"), QStringLiteral("l’an")}} << Lines{1} << Cp1252;
        // One bad sequence decides for the whole file, valid pairs included.
        QTest::newRow("invalid UTF-8 falls back")
            << QByteArray("caf\xC3\xA9\nna\xEFve")
            << Records{{QStringLiteral("cafÃ©")}, {QStringLiteral("naïve")}} << Lines{1, 2}
            << Cp1252;
        // The overlong pair is rejected as UTF-8, so both bytes are decoded one by one as
        // Windows-1252.
        QTest::newRow("overlong UTF-8 is not UTF-8")
            << QByteArray("\xC0\xAF") << Records{{QStringLiteral("À¯")}} << Lines{1} << Cp1252;
        // A lead byte with no continuation at the end of the file is enough to reject UTF-8.
        QTest::newRow("truncated UTF-8 at the end")
            << QByteArray("a,\xC3") << Records{{"a", QStringLiteral("Ã")}} << Lines{1} << Cp1252;
        // The BOM is removed even when the body falls back to Windows-1252, so no BOM characters
        // lead the item.
        QTest::newRow("BOM with Windows-1252 body")
            << QByteArray("\xEF\xBB\xBFMontr\xE9"
                          "al")
            << Records{{QStringLiteral("Montréal")}} << Lines{1} << Cp1252;
    }

    // QVERIFY2 prints the reader's own message if parsing fails.
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(Records, records);
        QFETCH(Lines, lines);
        QFETCH(QString, encoding);
        CsvFile file;
        CsvError error;
        QVERIFY2(ParseCsv(bytes, &file, &error), qPrintable(error.message));
        QCOMPARE(file.records, records);
        QCOMPARE(file.lineOf, lines);
        QCOMPARE(file.encoding, encoding);
    }

    // A line of 0 means the fault is not tied to a line, and words must appear somewhere in the
    // English message.
    void faults_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("words");

        const qsizetype max = kCsvMaxRecordLength;
        QTest::newRow("empty file") << QByteArray() << qint64(0) << "empty";
        QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << qint64(0) << "empty";
        QTest::newRow("unterminated quote")
            << QByteArray("\"abc") << qint64(1) << "closing quote is missing";
        QTest::newRow("unterminated quote, later line")
            << QByteArray("a,b\nc,\"d\ne,f\n") << qint64(2) << "closing quote is missing";
        QTest::newRow("unterminated after a multi-line record")
            << QByteArray("\"a\r\nb\"\r\n\"c") << qint64(3) << "closing quote is missing";
        // The trailing pair is a doubled quote inside the item, so the item is still open at the
        // end of the file.
        QTest::newRow("doubled quote is not a close")
            << QByteArray("\"ab\"\"") << qint64(1) << "closing quote is missing";
        // The explicit length keeps the NUL and the bytes after it, which the const char*
        // constructor would cut off.
        QTest::newRow("NUL byte") << QByteArray("a\r\nb\0c", 6) << qint64(2) << "not a text file";
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEN\0A\0", 6) << qint64(0) << "UTF-16";
        QTest::newRow("line over the limit")
            << "h\n" + Repeat('x', max + 1) << qint64(2) << "too long";
        // The limit counts separators too: max+1 commas is too long even though every item is
        // empty.
        QTest::newRow("items over the limit") << "h\n" + Repeat(',', max + 1) + "\n"
                                              << qint64(2) << "too long";
        QTest::newRow("quoted over the limit")
            << "h\n\n\"" + Repeat('x', max) + "\"" << qint64(3) << "closing quote missing?";
        // A quote that never closes but runs past the limit is reported as too long, with the
        // missing-quote hint, at the line where it opens.
        QTest::newRow("huge unterminated quote")
            << "h\n\"" + Repeat('x', 3 * max) << qint64(2) << "closing quote missing?";
        QTest::newRow("NUL in a later piece")
            << Repeat('x', kCsvPieceSize) + "\r\nb\r" + QByteArray(1, '\0') << qint64(3)
            << "not a text file";
    }

    // The records are filled beforehand so the test can show that a failed parse empties them
    // rather than leaving the stale contents in place.
    void faults() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, line);
        QFETCH(QString, words);
        CsvFile file;
        file.records = {{"stale"}};
        CsvError error;
        QVERIFY(!ParseCsv(bytes, &file, &error));
        QCOMPARE(error.line, line);
        QVERIFY2(error.message.contains(words), qPrintable(error.message));
        if (line > 0)
            QVERIFY2(error.message.contains(QString::number(line)), qPrintable(error.message));
        QVERIFY(!error.frenchMessage.isEmpty());
        QVERIFY(file.records.isEmpty());
    }

    // The limit is per record: records right at it pass, one after another.
    void recordAtTheLimit() {
        // The records are exactly max bytes each: max x's, max-2 q's plus two quotes, and max
        // commas, which give max+1 empty items. All three pass, so the limit is counted afresh for
        // each record.
        const qsizetype max = kCsvMaxRecordLength;
        const QByteArray quoted = '"' + Repeat('q', max - 2) + '"';
        const QByteArray bytes = Repeat('x', max) + "\r\n" + quoted + "\n" + Repeat(',', max);
        CsvFile file;
        CsvError error;
        QVERIFY2(ParseCsv(bytes, &file, &error), qPrintable(error.message));
        QCOMPARE(file.records.size(), 3);
        QCOMPARE(file.records[0].first().size(), max);
        QCOMPARE(file.records[1].first().size(), max - 2);
        QCOMPARE(file.records[2].size(), max + 1);
    }

    // The file is read in pieces: a line end, a doubled quote or a character
    // cut by the end of a piece reads as if the file were read whole.
    void pieceBoundaries_data() {
        // The filler of at-1 bytes plus its newline puts the tail at offset at. With shifts from
        // -3 to 0, the piece ends 3, 2 or 1 bytes into the tail, or exactly at its start; a shift
        // of 1 cuts between the filler and its newline.
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<int>("at");
        const struct {
            const char* name;
            QByteArray tail;
            Records records;
            QString encoding;
        } cases[] = {
            {"CRLF", "a\r\nb", {{"a"}, {"b"}}, Utf8},
            {"lone CR", "a\rb", {{"a"}, {"b"}}, Utf8},
            {"doubled quote", "\"q\"\"r\",s", {{"q\"r", "s"}}, Utf8},
            {"closing quote", "\"q\"\n\"r\"", {{"q"}, {"r"}}, Utf8},
            {"multi-byte characters",
             "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80,z",
             {{QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), "z"}},
             Utf8},
            {"Windows-1252 found late", "caf\xE9\n\x80", {{QStringLiteral("café")}, {"€"}}, Cp1252},
        };
        // The tail starts a few bytes before, at, or just after the end of the first piece.
        for (const auto& c : cases)
            for (const int shift : {-3, -2, -1, 0, 1})
                QTest::addRow("%s at %d", c.name, shift)
                    << c.tail << c.records << c.encoding << int(kCsvPieceSize + shift);
    }

    void pieceBoundaries() {
        QFETCH(QByteArray, tail);
        QFETCH(Records, records);
        QFETCH(QString, encoding);
        QFETCH(int, at);
        const QByteArray filler = Repeat('x', at - 1);
        CsvFile file;
        CsvError error;
        QVERIFY2(ParseCsv(filler + "\n" + tail, &file, &error), qPrintable(error.message));
        QCOMPARE(file.encoding, encoding);
        QCOMPARE(file.records.size(), records.size() + 1);
        // The filler record must come back whole, with no bytes lost or repeated at the cut.
        QCOMPARE(file.records.first().first().size(), filler.size());
        QCOMPARE(file.records.mid(1), records);
        QCOMPARE(file.lineOf.mid(1, 1), Lines({2}));
    }

    // The digest covers the whole file, so a file changed after it was read is noticed.
    void digestOfTheWholeFile() {
        // The file is longer than one piece (kCsvPieceSize-10 bytes, plus a newline and 20 more
        // bytes), so the digest must include bytes read after the first piece.
        const QByteArray bytes = Repeat('x', kCsvPieceSize - 10) + "\n" + Repeat('y', 20);
        CsvReader reader;
        CsvError error;
        QVERIFY(reader.openBytes(bytes, &error));
        QStringList record;
        qint64 line = 0;
        // next() returns false both at the end of the file and on a fault; the empty message that
        // follows shows it was the clean end.
        while (reader.next(&record, &line, &error)) {
        }
        QVERIFY(error.message.isEmpty());
        QCOMPARE(reader.digest(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }

    // Counts run past 16 bits.
    void manyLines() {
        const int count = 40000;
        // The header plus count-1 data rows gives count records, and the last record starts on
        // line count; the quoted "F,i" keeps its comma.
        QByteArray bytes = "NAME,FILENUMBER\r\n";
        for (int i = 1; i < count; ++i)
            bytes +=
                "Employee " + QByteArray::number(i) + ",\"F," + QByteArray::number(i) + "\"\r\n";
        CsvFile file;
        CsvError error;
        QVERIFY2(ParseCsv(bytes, &file, &error), qPrintable(error.message));
        QCOMPARE(file.records.size(), count);
        QCOMPARE(file.lineOf.last(), qint64(count));
        QCOMPARE(file.records.last(), QStringList({"Employee 39999", "F,39999"}));
    }

    // What the program exports reads back item for item, through a real file.
    void exportRoundTrip() {
        const Records written = {
            {"NAME", "FILENUMBER", "PROV", "NOTE"},
            {QStringLiteral("Côté, Zoë"), "A-104", "QC", QStringLiteral("says \"bonjour\" — €5")},
            {"", " padded ", "\"", "two\r\nlines\nand\rthree"},
            {"", "", "", ""},
        };
        QByteArray bytes;
        for (const QStringList& items : written)
            bytes += ExportLine(items);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The write must be complete, and close() flushes the file before ReadCsvFile opens it.
        QCOMPARE(out.write(bytes), bytes.size());
        out.close();

        CsvFile file;
        CsvError error;
        QVERIFY2(ReadCsvFile(path, &file, &error), qPrintable(error.message));
        QCOMPARE(file.records, written);
        QCOMPARE(file.lineOf, Lines({1, 2, 3, 7}));
        QCOMPARE(file.encoding, Utf8);
    }

    void missingFile() {
        QTemporaryDir dir;
        CsvFile file;
        CsvError error;
        // A path that does not exist inside the new temporary directory must fail, and the message
        // must name the file.
        QVERIFY(!ReadCsvFile(dir.filePath(QStringLiteral("none.csv")), &file, &error));
        QVERIFY2(error.message.contains(QLatin1String("none.csv")), qPrintable(error.message));
        QVERIFY(!error.frenchMessage.isEmpty());
    }

    // The table used where Qt has no Windows-1252 codec.
    void windows1252Table() {
        // These spot checks compare single bytes with fixed code points, such as 0x80 giving the
        // euro sign and 0x81 passing through as U+0081.
        QCOMPARE(DecodeWindows1252Table("\x80\x81\x8A\x9F\xA0\xE9\xFF"),
                 QString::fromUtf16(u"\u20AC\u0081\u0160\u0178\u00A0\u00E9\u00FF"));
        // With the Stateless flag, each decode call stands on its own, and the codec is only used
        // as a reference for comparison.
        QStringDecoder codec("Windows-1252", QStringConverter::Flag::Stateless);
        if (!codec.isValid()) QSKIP("No Windows-1252 codec in this Qt build to compare with");
        QByteArray all;
        // Every byte from 1 to 255 is decoded in one call and compared with Qt's codec, character
        // for character.
        for (int b = 1; b < 256; ++b)
            all += char(b);
        QCOMPARE(DecodeWindows1252Table(all), QString(codec.decode(all)));
    }
};

// QTEST_GUILESS_MAIN supplies main() and runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"
