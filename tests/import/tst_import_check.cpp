/*
 * Tests the import file check and the heading test through data-driven Qt Test rows. Each row of
 * check_data gives a file body, whether it is a vehicle or an employee import, the chosen key
 * field and the expected outcome with its message text and title. RunCheck writes the bytes to
 * x.csv in a TestEnv and queues an Ok answer when a fault is expected. It then calls
 * CheckImportFile and checks that either no prompt or exactly one prompt was shown. valuesByLocale
 * reuses RunCheck under other locales, filledOnSuccess re-reads the accepted lines through
 * ImportLines, and the last tests cover the chosen link field and TestHeading alone.
 */
#include "import_check.h"

#include "program_state.h"
#include "test_env.h"

#include <QFile>
#include <QTest>

namespace {
// Pass means CheckImportFile returns true and shows no prompt; Message compares the whole prompt
// text; Failure, for files the reader refuses, only requires the prompt to contain the given text.
enum class Outcome { Pass, Message, Failure };

// Expected prompt texts shared by many rows; kNullHint is appended to every heading refusal.
const QString kStopped = QStringLiteral("Import Stopped");
const QString kHeading = QStringLiteral("Invalid Heading");
const QString kNullHint =
    QStringLiteral("  (To ignore a column in the file, change the heading to the word 'NULL'.)");
const QString kRagged =
    QStringLiteral("The number of comma-separated values in each line must be the same as the "
                   "number of header values in row 1. (The file is 'ragged'.)");

// WriteOnly truncates an existing file. A failed QVERIFY returns from this helper only, so the
// calling test carries on with the failure already recorded.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// Lets addColumn<Outcome> and QFETCH carry the enum through the test data.
Q_DECLARE_METATYPE(Outcome)

class TestImportCheck : public QObject {
    Q_OBJECT

private slots:
    // Every row runs through check() under English (Canada), so the grouped and dated values here
    // are read in that locale.
    void check_data() {
        QTest::addColumn<bool>("vehicles");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("text"); // the exact message, or a part of a failure report
        QTest::addColumn<QString>("title");

        const QByteArray emp = "NAME,FILENUMBER,PROV,PAYPERIODS,SALESPERSON\n";
        const QByteArray veh =
            "SerialNumber,FileNumber,Leased,CostType,Cost,DateAvailable,TotalKmCur\n";
        const QString fn = QStringLiteral("FILENUMBER"), sn = QStringLiteral("SERIALNUMBER");

        // Files that pass.
        QTest::newRow("employees")
            << false << fn
            << emp + "Sample Employee A,A-104,ON,26,Yes\r\nSample Employee B,A-107,QC,26,N\r\n"
            << Outcome::Pass << QString() << QString();
        // A quoted "1,250.50" stays one value, an empty DateAvailable is accepted, and Y/M, N/C
        // and a blank Leased with M all pass the lease and cost type rule.
        QTest::newRow("vehicles")
            << true << sn
            << veh + "S1,A-104,Y,M,\"1,250.50\",2015-03-15,20000\nS2,A-107,N,C,30000,,0\n"
                     "S3,A-107,,M,0,,0\n"
            << Outcome::Pass << QString() << QString();
        // Headings are trimmed and matched in any case. The NULL column's values are not checked,
        // and a file need not carry every field.
        QTest::newRow("headings in any case, blanks and NULL")
            << false << fn << QByteArray(" name , Prov ,null,FileNumber\nA,ON,whatever,1\n")
            << Outcome::Pass << QString() << QString();
        QTest::newRow("quoted comma") << false << fn << emp + "\"Smith, Jo\",A-1,ON,26,Y\n"
                                      << Outcome::Pass << QString() << QString();
        // NAME is present, so the vehicle file has its employee link column even with every value
        // empty.
        QTest::newRow("empty text, date and boolean values")
            << true << sn
            << QByteArray("SERIALNUMBER,NAME,DESCRIPTION,DATERETURNED,LEASED\nS1,,,,\n")
            << Outcome::Pass << QString() << QString();
        QTest::newRow("blank lines passed over") << false << fn << emp + "A,A-1,ON,26,Y\n\n\n"
                                                 << Outcome::Pass << QString() << QString();
        // ",,,\n" has fewer values than the heading yet passes, so comma-only and whitespace-only
        // lines are skipped before the value count is checked.
        QTest::newRow("lines of commas passed over")
            << false << fn << emp + "A,A-1,ON,26,Y\n,,,,\n,,,\n , \t,,\n,\n"
            << Outcome::Pass << QString() << QString();
        QTest::newRow("line of commas between records passed over")
            << false << fn << emp + "A,A-1,ON,26,Y\n,,,,\nB,A-2,ON,26,Y\n"
            << Outcome::Pass << QString() << QString();
        // A quoted run of spaces still counts as blank, so the line is skipped.
        QTest::newRow("line of commas with a quoted blank passed over")
            << false << fn << emp + "A,A-1,ON,26,Y\n,\"  \",,,\n"
            << Outcome::Pass << QString() << QString();
        // One non-blank value is enough to make the line a record, which then fails on its empty
        // key. Numbers in messages carry a leading space, hence "line  3".
        QTest::newRow("line of commas with one value is a record")
            << false << fn << emp + "A,A-1,ON,26,Y\n,,,,N\n"
            << Outcome::Message
            << QStringLiteral("The key field (FILENUMBER) is missing on line  3. It is required "
                              "and must be unique.")
            << QStringLiteral("Key Field Missing--Import Stopped");
        // A file with only its heading line is accepted.
        QTest::newRow("heading line only")
            << false << fn << emp << Outcome::Pass << QString() << QString();

        // Headings.
        QTest::newRow("unknown heading")
            << false << fn << QByteArray("NAME,FILENUMBER,Salary\nA,1,2\n") << Outcome::Message
            << QStringLiteral("The heading SALARY is not valid for a EMPLOYEE import file . You "
                              "must modify the "
                              "heading on line 1 of the file.") +
                   kNullHint
            << kHeading;
        // VEHICLENUMBER is refused as a heading in a vehicle file.
        QTest::newRow("number field refused")
            << true << sn << QByteArray("SERIALNUMBER,NAME,VEHICLENUMBER\nS,A,1\n")
            << Outcome::Message
            << QStringLiteral("The heading VEHICLENUMBER is not valid for a VEHICLE import file . "
                              "You must modify the "
                              "heading on line 1 of the file.") +
                   kNullHint
            << kHeading;
        // The link column SERIALNUMBER belongs to vehicle files only, so an employee file refuses
        // it as an unknown heading.
        QTest::newRow("employee file has no link column")
            << false << fn << QByteArray("FILENUMBER,SERIALNUMBER\n1,2\n") << Outcome::Message
            << QStringLiteral("The heading SERIALNUMBER is not valid for a EMPLOYEE import file . "
                              "You must modify "
                              "the heading on line 1 of the file.") +
                   kNullHint
            << kHeading;
        // A trailing comma makes an empty last heading, which is refused with its own text.
        QTest::newRow("trailing comma")
            << false << fn << QByteArray("NAME,FILENUMBER,\nA,1,\n") << Outcome::Message
            << QStringLiteral("There is a blank heading in the header line.  You must modify the "
                              "heading in the "
                              "import file.") +
                   kNullHint
            << kHeading;

        // Key and link columns.
        QTest::newRow("missing employee key")
            << false << fn << QByteArray("NAME,PROV\nA,ON\n") << Outcome::Message
            << QStringLiteral(
                   "The import file requires a key field--either 'NAME' or 'FILENUMBER'.")
            << QStringLiteral("Key Field Is Missing - Import Stopped");
        // SERIALNUMBER is in the file, but the chosen key is DESCRIPTION, so the check looks for
        // the chosen key column rather than any key column.
        QTest::newRow("missing vehicle key")
            << true << QStringLiteral("DESCRIPTION") << QByteArray("SERIALNUMBER,NAME\nS,A\n")
            << Outcome::Message
            << QStringLiteral("The import file requires a key field--either 'SERIALNUMBER' or "
                              "'DESCRIPTION'. You can "
                              "choose which key field to use in the 'Update vehicles with "
                              "matching' selection list.")
            << QStringLiteral("Key Field Is Missing - Import Stopped");
        // A vehicle file with a key but neither NAME nor FILENUMBER has nothing to link it to an
        // employee.
        QTest::newRow("missing link")
            << true << sn << QByteArray("SERIALNUMBER,COST\nS,1\n") << Outcome::Message
            << QStringLiteral(
                   "The Vehicle import file requires a field to link to the related employee "
                   "record--either 'NAME' or 'FILENUMBER'.")
            << QStringLiteral("Employee Linking Field is Missing - Import Stopped");
        QTest::newRow("empty key value")
            << false << fn << emp + "A,A-1,ON,26,Y\nB,,ON,26,Y\n"
            << Outcome::Message
            << QStringLiteral("The key field (FILENUMBER) is missing on line  3. It is required "
                              "and must be unique.")
            << QStringLiteral("Key Field Missing--Import Stopped");

        // Shape.
        QTest::newRow("short line")
            << false << fn << emp + "A,A-1,ON,26\n"
            << Outcome::Message << kRagged << QStringLiteral("Fields per Row Error");
        // The lines hold 4 and 6 values, 10 in all, which equals two lines of 5. Each line is held
        // to the heading count, so a check on the total would miss this.
        QTest::newRow("short and long lines do not balance")
            << false << fn << emp + "A,A-1,ON,26\nB,A-2,ON,26,Y,X\n"
            << Outcome::Message << kRagged << QStringLiteral("Fields per Row Error");

        // Values by field type.
        QTest::newRow("integer not numeric")
            << false << fn << emp + "A,A-1,ON,twenty,Y\n"
            << Outcome::Message
            << QStringLiteral("Line  2, column  4 (PAYPERIODS) must be numeric.") << kStopped;
        // Unlike text and date fields, an empty integer field is not accepted as blank.
        QTest::newRow("empty integer")
            << false << fn << emp + "A,A-1,ON,,Y\n"
            << Outcome::Message
            << QStringLiteral("Line  2, column  4 (PAYPERIODS) must be numeric.") << kStopped;
        // An empty currency field is refused in the same way, with COST as column 5.
        QTest::newRow("empty currency")
            << true << sn << veh + "S1,A-1,Y,M,,,\n"
            << Outcome::Message << QStringLiteral("Line  2, column  5 (COST) must be numeric.")
            << kStopped;
        QTest::newRow("long not numeric")
            << true << sn << veh + "S1,A-1,Y,M,1,,12km\n"
            << Outcome::Message
            << QStringLiteral("Line  2, column  7 (TOTALKMCUR) must be numeric.") << kStopped;
        // 2015-02-30 has the right form but no such day, and is still refused.
        QTest::newRow("bad date") << true << sn << veh + "S1,A-1,Y,M,1,2015-02-30,\n"
                                  << Outcome::Message
                                  << QStringLiteral(
                                         "Line  2, column  6 (DATEAVAILABLE) is not a valid date.")
                                  << kStopped;
        // PROV takes at most 2 characters, so ONT is refused.
        QTest::newRow("text too long")
            << false << fn << emp + "A,A-1,ONT,26,Y\n"
            << Outcome::Message
            << QStringLiteral(
                   "Line  2, column  3 (PROV) is too long. Maximum length is  2 characters.")
            << kStopped;
        // "  ON  " is trimmed to ON before its length is checked, so it fits.
        QTest::newRow("text at its length after trimming")
            << false << fn << emp + "A,A-1,  ON  ,26,Y\n"
            << Outcome::Pass << QString() << QString();
        QTest::newRow("line number follows the file past a quoted line break")
            << false << fn << emp + "\"A\nB\",A-1,ON,26,Y\nC,A-2,ON,x,Y\n"
            << Outcome::Message
            << QStringLiteral("Line  4, column  4 (PAYPERIODS) must be numeric.") << kStopped;
        // Every number within what the windows take, so that no figure can overflow.
        QTest::newRow("integer too large")
            << false << fn << emp + "A,A-1,ON,40000,Y\n"
            << Outcome::Message
            << QStringLiteral(
                   "Line  2, column  4 (PAYPERIODS) is too large. The largest value is  99.")
            << kStopped;
        // 3000000000 is also past the range of a 32-bit signed integer; the range message comes
        // first.
        QTest::newRow("long too large")
            << true << sn << veh + "S1,A-1,Y,M,1,,3000000000\n"
            << Outcome::Message
            << QStringLiteral(
                   "Line  2, column  7 (TOTALKMCUR) is too large. The largest value is  999999.")
            << kStopped;
        // 10000000000 is well past the currency limit of 999999999.99.
        QTest::newRow("amount too large")
            << true << sn << veh + "S1,A-1,Y,M,10000000000,,0\n"
            << Outcome::Message
            << QStringLiteral(
                   "Line  2, column  5 (COST) is too large. The largest value is  999999999.99.")
            << kStopped;
        // 1000000000 is exactly one cent above 999999999.99.
        QTest::newRow("amount a cent too large")
            << true << sn << veh + "S1,A-1,Y,M,1000000000,,0\n"
            << Outcome::Message
            << QStringLiteral(
                   "Line  2, column  5 (COST) is too large. The largest value is  999999999.99.")
            << kStopped;
        // 1000000 is one kilometre above the limit of 999999.
        QTest::newRow("a kilometre too many")
            << true << sn << veh + "S1,A-1,Y,M,1,,1000000\n"
            << Outcome::Message
            << QStringLiteral(
                   "Line  2, column  7 (TOTALKMCUR) is too large. The largest value is  999999.")
            << kStopped;
        // (12) is read as -12 and refused as negative, not as a non-numeric value.
        QTest::newRow("negative in parentheses")
            << false << fn << emp + "A,A-1,ON,(12),Y\n"
            << Outcome::Message
            << QStringLiteral("Line  2, column  4 (PAYPERIODS) must not be negative.") << kStopped;
        QTest::newRow("negative kilometres")
            << true << sn << veh + "S1,A-1,Y,M,1,,-5\n"
            << Outcome::Message
            << QStringLiteral("Line  2, column  7 (TOTALKMCUR) must not be negative.") << kStopped;
        // Values exactly at their limits pass.
        QTest::newRow("largest values") << true << sn << veh + "S1,A-1,Y,M,999999999.99,,999999\n"
                                        << Outcome::Pass << QString() << QString();
        // Years 15 and 99 and a negative year are all refused; each row name carries its date.
        for (const char* date : {"0015-03-01", "0099-12-31", "-2015-01-01"})
            QTest::newRow(
                qPrintable(QStringLiteral("date in the year of %1").arg(QLatin1String(date))))
                << true << sn << veh + "S1,A-1,Y,M,1," + date + ",0\n"
                << Outcome::Message
                << QStringLiteral("Line  2, column  6 (DATEAVAILABLE) is not a valid date.")
                << kStopped;

        // Lease and cost type.
        QTest::newRow("leased with cost type C")
            << true << sn << veh + "S1,A-1,Yes,C,1,,0\n"
            << Outcome::Message
            << QStringLiteral("Error on line  2: For leased vehicles, the COSTTYPE must be 'M' "
                              "(monthly) or 'P' "
                              "(period).")
            << kStopped;
        // "oui" is taken as leased, since the leased rule fires, and a lower-case m does not meet
        // that rule.
        QTest::newRow("leased with lower-case m")
            << true << sn << veh + "S1,A-1,oui,m,1,,0\n"
            << Outcome::Message
            << QStringLiteral("Error on line  2: For leased vehicles, the COSTTYPE must be 'M' "
                              "(monthly) or 'P' "
                              "(period).")
            << kStopped;
        // "No" marks a purchased vehicle, which needs cost type C.
        QTest::newRow("purchased with cost type M")
            << true << sn << veh + "S1,A-1,No,M,1,,0\n"
            << Outcome::Message
            << QStringLiteral("Error on line  2: For purchased vehicles (Leased is 'No'), the "
                              "COSTTYPE must be 'C'.")
            << kStopped;

        // Files the reader refuses.
        QTest::newRow("empty file")
            << false << fn << QByteArray() << Outcome::Failure
            << QStringLiteral("The file is empty.") << QStringLiteral("Import.ValidateImportFile");
        QTest::newRow("unterminated quote")
            << false << fn << emp + "\"A,A-1,ON,26,Y\n"
            << Outcome::Failure
            << QStringLiteral("Line 2: a quoted item starts here and its closing quote is missing.")
            << QStringLiteral("Import.ValidateImportFile");
    }

    // Every row runs under English (Canada), so "1,250.50" is read with a comma grouping
    // thousands.
    void check() {
        QFETCH(bool, vehicles);
        QFETCH(QString, key);
        QFETCH(QByteArray, bytes);
        QFETCH(Outcome, outcome);
        QFETCH(QString, text);
        QFETCH(QString, title);
        RunCheck(QLocale(QLocale::English, QLocale::Canada), vehicles, key, bytes, outcome, text,
                 title);
    }

    // Numbers and dates as each locale writes them: a group mark before anything
    // but a group of three figures is no number, and dates in figures read in the
    // locale's order.
    void valuesByLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("line"); // Cost,DateAvailable after S1,A-1,Y,M
        QTest::addColumn<QString>("text");    // the message; empty when the file passes

        const QString notNumeric = QStringLiteral("Line  2, column  5 (COST) must be numeric.");
        const QString notDate =
            QStringLiteral("Line  2, column  6 (DATEAVAILABLE) is not a valid date.");
        // Both English locales share these rows. A decimal comma and a two-figure group are
        // refused, month-first dates pass, day-first ones fail, and named months pass.
        for (const char* l : {"en_CA", "en_US"}) {
            // Row names are prefixed with the locale so the rows stay distinct across the loop.
            const QByteArray at = QByteArray(l) + ' ';
            QTest::newRow(at + "decimal comma") << l << QByteArray("\"12345,67\",") << notNumeric;
            QTest::newRow(at + "short group") << l << QByteArray("\"1,23\",") << notNumeric;
            QTest::newRow(at + "grouped") << l << QByteArray("\"1,234,567.89\",") << QString();
            QTest::newRow(at + "month first") << l << QByteArray("1,5-31-15") << QString();
            QTest::newRow(at + "day first refused") << l << QByteArray("1,31-5-15") << notDate;
            QTest::newRow(at + "July 1, 2015")
                << l << QByteArray("1,\"July 1, 2015\"") << QString();
            QTest::newRow(at + "31/may/15") << l << QByteArray("1,31/may/15") << QString();
        }
        // French Canada groups with a space or a no-break space and uses a decimal comma.
        QTest::newRow("fr_CA grouped with a space")
            << "fr_CA" << QByteArray("\"1 234,56\",") << QString();
        QTest::newRow("fr_CA grouped with a no-break space") << "fr_CA"
                                                             << QByteArray("\"1\xc2\xa0"
                                                                           "234,56\",")
                                                             << QString();
        QTest::newRow("fr_CA short group") << "fr_CA" << QByteArray("\"12 34,5\",") << notNumeric;
        QTest::newRow("fr_CA day first") << "fr_CA" << QByteArray("1,15/03/2015") << QString();
        // French Canada reads figure dates day first, so 03/15/2015 is refused while ISO dates
        // still pass.
        QTest::newRow("fr_CA month first refused")
            << "fr_CA" << QByteArray("1,03/15/2015") << notDate;
        QTest::newRow("fr_CA 15 mars 2015") << "fr_CA" << QByteArray("1,15 mars 2015") << QString();
        QTest::newRow("fr_CA ISO") << "fr_CA" << QByteArray("1,2015-03-15") << QString();
    }
    // The six-column vehicle file ends at DateAvailable. An empty text means Pass with no title;
    // otherwise it is a Message titled kStopped.
    void valuesByLocale() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        const QByteArray bytes =
            "SerialNumber,FileNumber,Leased,CostType,Cost,DateAvailable\nS1,A-1,Y,M," + line + "\n";
        RunCheck(QLocale(locale), true, QStringLiteral("SERIALNUMBER"), bytes,
                 text.isEmpty() ? Outcome::Pass : Outcome::Message, text,
                 text.isEmpty() ? QString() : kStopped);
    }

private:
    // valuesByLocale depends on the given locale reaching the check through LocaleGuard.
    static void RunCheck(const QLocale& in, bool vehicles, const QString& key,
                         const QByteArray& bytes, Outcome outcome, const QString& text,
                         const QString& title) {
        ProgramState state;
        TestEnv env(state);
        LocaleGuard locale(in);
        const QString path = env.path(QStringLiteral("x.csv"));
        Write(path, bytes);
        // The Ok answer is queued before the call, because a fault shows one prompt. On a pass
        // nothing is queued, and the check below confirms no prompt appeared.
        if (outcome != Outcome::Pass) env.prompts().answer(Answer::Ok);

        ImportOptions options;
        options.vehicles = vehicles;
        options.keyField = key;
        ImportData file;
        // A sentinel heading shows whether CheckImportFile wrote into file when it failed.
        file.headings << QStringLiteral("untouched");
        // The return value is true exactly when a pass is expected.
        QCOMPARE(CheckImportFile(path, options, &file), outcome == Outcome::Pass);

        if (outcome == Outcome::Pass) {
            QVERIFY(env.prompts().shown.isEmpty());
            return;
        }
        QCOMPARE(env.prompts().shown.size(), 1);
        QCOMPARE(file.headings,
                 QStringList{QStringLiteral("untouched")}); // nothing handed back on a fault
        // Failure texts are compared as a substring, and the whole text is printed when it is
        // missing.
        if (outcome == Outcome::Message) {
            QCOMPARE(env.prompts().last().text, text);
        } else {
            QVERIFY2(env.prompts().last().text.contains(text),
                     qPrintable(env.prompts().last().text));
        }
        QCOMPARE(env.prompts().last().title, title);
    }

private slots:
    // The key is given in lower case, values and headings are trimmed, headings come back in upper
    // case, and the blank line is skipped. lineCount counts records (2), not the 5 physical lines.
    void filledOnSuccess() {
        ProgramState state;
        TestEnv env(state);
        const QString path = env.path(QStringLiteral("x.csv"));
        Write(path, "SerialNumber, name ,NULL\r\n S1 ,\"Smith, Jo\",x\r\n\r\n\"S\n2\",B,y\r\n");
        ImportOptions options;
        options.vehicles = true;
        options.keyField = QStringLiteral("serialnumber");
        ImportData file;
        QVERIFY(CheckImportFile(path, options, &file));
        QCOMPARE(file.headings, (QStringList{"SERIALNUMBER", "NAME", "NULL"}));
        QCOMPARE(file.lineCount, 2);

        // The import reads the same lines again, one at a time.
        ImportLines lines(file, true);
        QVector<QStringList> rows;
        QVector<qint64> at;
        QStringList row;
        QVariantList typed;
        qint64 line = 0;
        while (lines.next(&row, &typed, &line)) {
            rows << row;
            at << line;
            // There is one typed value per heading, including the NULL column, and the text key
            // comes back unchanged.
            QCOMPARE(typed.size(), 3);
            QCOMPARE(typed[0].toString(), row[0]);
        }
        QCOMPARE(rows, (QVector<QStringList>{{"S1", "Smith, Jo", "x"}, {"S\n2", "B", "y"}}));
        QCOMPARE(at, (QVector<qint64>{2, 4}));
    }

    // With linkField NAME the file passes. With FILENUMBER, which the file lacks, it fails, and
    // the message names only the chosen field. A null ImportData pointer is accepted.
    void chosenLinkMustBePresent() {
        ProgramState state;
        TestEnv env(state);
        const QString path = env.path(QStringLiteral("x.csv"));
        Write(path, "SERIALNUMBER,NAME\nS1,A\n");
        ImportOptions options;
        options.vehicles = true;
        options.keyField = QStringLiteral("SERIALNUMBER");
        options.linkField = QStringLiteral("NAME");
        QVERIFY(CheckImportFile(path, options, nullptr));
        options.linkField = QStringLiteral("FILENUMBER");
        env.prompts().answer(Answer::Ok);
        QVERIFY(!CheckImportFile(path, options, nullptr));
        QCOMPARE(env.prompts().last().text,
                 QStringLiteral(
                     "The Vehicle import file requires a field to link to the related employee "
                     "record--either 'FILENUMBER'."));
    }

    // Headings are trimmed and matched in any case. Vehicle-only fields and record numbers are
    // refused for employees, FileNumber is allowed as a link in vehicle files, and a blank heading
    // is refused.
    void testHeading_data() {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("vehicles");
        QTest::addColumn<bool>("valid");
        QTest::newRow("null") << " null " << false << true;
        QTest::newRow("employee field") << "usEoptionalcalc" << false << true;
        QTest::newRow("vehicle field to employees") << "GSTRATE" << false << false;
        QTest::newRow("link in vehicles") << "FileNumber" << true << true;
        QTest::newRow("company number") << "COMPANYNUMBER" << false << false;
        QTest::newRow("current vehicle number") << "CurrentVehicleNumber" << false << false;
        QTest::newRow("employee number in vehicles") << "EMPLOYEENUMBER" << true << false;
        QTest::newRow("blank") << "  " << true << false;
    }

    // An invalid heading shows exactly one prompt titled kHeading with no icon; a valid one shows
    // none.
    void testHeading() {
        QFETCH(QString, heading);
        QFETCH(bool, vehicles);
        QFETCH(bool, valid);
        ProgramState state;
        TestEnv env(state);
        if (!valid) env.prompts().answer(Answer::Ok);
        QCOMPARE(TestHeading(heading, vehicles), valid);
        QCOMPARE(env.prompts().shown.size(), valid ? 0 : 1);
        if (!valid) {
            QCOMPARE(env.prompts().last().title, kHeading);
            QCOMPARE(env.prompts().last().icon, Icon::None);
        }
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestImportCheck)
#include "tst_import_check.moc"
