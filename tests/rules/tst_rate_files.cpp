/*
 * Tests the reading of the provincial rate files PROV2015.ini and PROV2016.ini: the line reader
 * GetIniSetting, the search through the program folder, the folder beside the executable and the
 * share folder, the rate and flag accessors, the Required variants that throw RateFileError, the
 * province code check and the sales tax calculation. Each slot writes its files under the TestEnv
 * folder with write, then calls the accessors by province code and checks both the values and the
 * prompts TestEnv recorded. init points InstalledDataFolders at test folders, so only files a row
 * writes can be found, except in shippedFiles.
 */
#include "core_state.h"
#include "provinces.h"
#include "sales_tax.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
// Creates any missing parent folders first, so paths such as 'share/korimbo-ruva/PROV2016.ini'
// work; the file is opened without the Text flag, so CRLF content reaches the reader unchanged.
void write(const QString& path, const QByteArray& content) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TstRateFiles : public QObject {
    Q_OBJECT
private slots:
    void init() {
        state = std::make_unique<CoreState>();
        env = std::make_unique<TestEnv>(*state);
        // The program's own folders are the test's, not those of the build.
        state->InstalledDataFolders = {env->path(QStringLiteral("bin")),
                                       env->path(QStringLiteral("share/korimbo-ruva"))};
    }
    void cleanup() {
        env.reset();
        state.reset();
    }

    void reader_data();
    void reader();
    void missingFileIsReportedOnce_data();
    void missingFileIsReportedOnce();
    void lookup_data();
    void lookup();
    void requiredRates_data();
    void requiredRates();
    void rates_data();
    void rates();
    void planningYearFile();
    void commaLocale();
    void provinceCodes();
    void shippedFiles();
    void salesTax_data();
    void salesTax();

private:
    std::unique_ptr<CoreState> state;
    std::unique_ptr<TestEnv> env;
};

// The reader finds a section by its bracketed name anywhere on a line, ignoring case, and takes
// only the first section of that name; any later line holding a bracket ends it, even a value such
// as '[old]'. A key matches in any case, but only when it stands right before '=' after leading
// blanks, so 'GSTRate = 13' and 'GSTRateOld' miss; the first matching line wins and its value
// comes back as it stands, spaces included. A miss gives an empty string.
void TstRateFiles::reader_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("[ProvON]\nGSTRate=13\nPSTRate=0\n") << "PSTRate"
                           << "0";
    QTest::newRow("header among other text")
        << QByteArray("; rates [ProvON] follow\nGSTRate=13\n") << "GSTRate"
        << "13";
    QTest::newRow("section name in other case")
        << QByteArray("[provon]\r\nGSTRate=13\r\n") << "GSTRate"
        << "13";
    QTest::newRow("last line without line end") << QByteArray("[ProvON]\nGSTRate=13") << "GSTRate"
                                                << "13";
    QTest::newRow("a bracket line ends the section")
        << QByteArray("[ProvON]\nNote=[old]\nGSTRate=13\n") << "GSTRate"
        << "";
    QTest::newRow("next section") << QByteArray("[ProvON]\n[ProvQC]\nGSTRate=5\n") << "GSTRate"
                                  << "";
    QTest::newRow("first line of the key wins")
        << QByteArray("[ProvON]\nGSTRate=13\nGSTRate=15\n") << "GSTRate"
        << "13";
    QTest::newRow("only the first section of a name")
        << QByteArray("[ProvON]\nPSTRate=0\n[ProvQC]\n[ProvON]\nGSTRate=15\n") << "GSTRate"
        << "";
    QTest::newRow("blank before =") << QByteArray("[ProvON]\nGSTRate = 13\n") << "GSTRate"
                                    << "";
    QTest::newRow("leading blanks, value kept as is")
        << QByteArray("[ProvON]\n   GSTRate= 13 \n") << "GSTRate"
        << " 13 ";
    QTest::newRow("key is a prefix of another")
        << QByteArray("[ProvON]\nGSTRateOld=7\n") << "GSTRate"
        << "";
    QTest::newRow("key in other case") << QByteArray("[ProvON]\ngstrate=13\n") << "GSTRate"
                                       << "13";
    QTest::newRow("no such section") << QByteArray("[ProvQC]\nGSTRate=5\n") << "GSTRate"
                                     << "";
}

void TstRateFiles::reader() {
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    write(env->path(QStringLiteral("rates.ini")), file);
    QCOMPARE(GetIniSetting(env->path(QStringLiteral("rates.ini")), QStringLiteral("ProvON"), key),
             expected);
    // Reading a file that exists shows no message, whatever the row holds.
    QVERIFY(env->prompts().shown.isEmpty());
}

void TstRateFiles::missingFileIsReportedOnce_data() {
    QTest::addColumn<bool>("folderInItsPlace"); // else the file is nowhere
    QTest::addColumn<QString>("message");       // DATA, BIN and SHARE: the folders
    QTest::newRow("nowhere") << false
                             << "The rate file PROV2015.ini is not in 'DATA', 'BIN' or 'SHARE'.";
    QTest::newRow("cannot be opened")
        << true << "The rate file 'DATA/PROV2015.ini' cannot be read.";
}

// The placeholders become the real folders, which init set under the test folder. With
// folderInItsPlace a directory stands at the file's path, so the file is found but cannot be
// opened. Two rounds of six reads give one message only, so a single Ok is queued; every rate
// reads 0, the flags false and GSTStr just '%'.
void TstRateFiles::missingFileIsReportedOnce() {
    QFETCH(bool, folderInItsPlace);
    QFETCH(QString, message);
    message.replace(QStringLiteral("DATA"), env->folder())
        .replace(QStringLiteral("BIN"), env->path(QStringLiteral("bin")))
        .replace(QStringLiteral("SHARE"), env->path(QStringLiteral("share/korimbo-ruva")));
    const QString file = env->path(QStringLiteral("PROV2015.ini"));
    if (folderInItsPlace) QVERIFY(QDir().mkdir(file));
    // Everything the vehicle window reads for one vehicle, with one message.
    env->prompts().answer(Answer::Ok);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(GSTRate(QStringLiteral("ON")), 0.0f);
        QCOMPARE(PSTRate(QStringLiteral("ON")), 0.0f);
        QCOMPARE(GSTRateNextYear(QStringLiteral("ON")), 0.0f);
        QVERIFY(!IsHSTProv(QStringLiteral("ON")));
        QVERIFY(!IsTaxOnTax(QStringLiteral("ON")));
        QCOMPARE(GSTStr(QStringLiteral("ON")), QStringLiteral("%"));
    }
    QCOMPARE(env->prompts().shown.size(), 1);
    QCOMPARE(env->prompts().last().title, QStringLiteral("KrbW.GetIniSetting"));
    // The text only has to begin with the message and ' (53)'; the whole text is printed if the
    // check fails.
    QVERIFY2(env->prompts().last().text.startsWith(message + QStringLiteral(" (53)")),
             qPrintable(env->prompts().last().text));

    // Once the file has been read, a new failure is shown again.
    if (folderInItsPlace) QVERIFY(QDir().rmdir(file));
    // A successful read lets the next failure be shown again: removing the file afterwards brings
    // a second message, two in all.
    write(file, "[ProvON]\nGSTRate=13\n");
    QCOMPARE(GSTRate(QStringLiteral("ON")), 0.13f);
    QVERIFY(QFile::remove(file));
    env->prompts().answer(Answer::Ok);
    QCOMPARE(GSTRate(QStringLiteral("ON")), 0.0f);
    QCOMPARE(env->prompts().shown.size(), 2);
}

void TstRateFiles::lookup_data() {
    // Each file gives Ontario a GST that tells where it was read: the tens are the
    // folder (1 the program folder, 2 beside the executable, 3 the share folder),
    // the units the year (5 for 2015, 6 for 2016).
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<float>("gst");
    QTest::addColumn<float>("gstNext");
    const QStringList everywhere = {"PROV2015.ini",
                                    "PROV2016.ini",
                                    "bin/PROV2015.ini",
                                    "bin/PROV2016.ini",
                                    "share/korimbo-ruva/PROV2015.ini",
                                    "share/korimbo-ruva/PROV2016.ini"};
    // With all six files the program folder's wins for each year (15, 16); without it the bin
    // files give 25 and 26, then the share files 35 and 36.
    QTest::newRow("the program folder's first") << everywhere << 0.15f << 0.16f;
    QTest::newRow("beside the executable") << everywhere.mid(2) << 0.25f << 0.26f;
    QTest::newRow("installed") << everywhere.mid(4) << 0.35f << 0.36f;
    // The folder is chosen per file: 2015 comes from the program folder, while 2016 exists only in
    // share.
    QTest::newRow("each file looked for on its own")
        << QStringList{"PROV2015.ini", "bin/PROV2015.ini", "share/korimbo-ruva/PROV2016.ini"}
        << 0.15f << 0.36f;
    // With no 2016 file anywhere the planning year reads the 2015 file, giving 25 for both.
    QTest::newRow("no planning-year file: the current year's")
        << QStringList{"bin/PROV2015.ini"} << 0.25f << 0.25f;
}

void TstRateFiles::lookup() {
    QFETCH(QStringList, files);
    QFETCH(float, gst);
    QFETCH(float, gstNext);
    // The GST written is folder x 10 + year digit, so 'bin/PROV2016.ini' holds 26, read back as
    // 0.26 since the file holds percents.
    for (const QString& name : files) {
        const int folder = name.startsWith(QLatin1String("bin/"))     ? 2
                           : name.startsWith(QLatin1String("share/")) ? 3
                                                                      : 1;
        const int year = name.contains(QLatin1String("2016")) ? 6 : 5;
        write(env->path(name),
              "[ProvON]\nGSTRate=" + QByteArray::number(folder * 10 + year) + "\nPSTRate=0\n");
    }
    QCOMPARE(GSTRate(QStringLiteral("ON")), gst);
    QCOMPARE(GSTRateNextYear(QStringLiteral("ON")), gstNext);
    // The Required accessors find the same files and agree with the plain ones when every read
    // works.
    QCOMPARE(RequiredGSTRate(QStringLiteral("ON")), gst);
    QCOMPARE(RequiredGSTRateNextYear(QStringLiteral("ON")), gstNext);
    QVERIFY(env->prompts().shown.isEmpty());
}

// RequiredPSTRate throws RateFileError with a description of the cause and never shows a prompt. A
// rate must be a number from 0 to 100 percent: '100' gives 1.0, while '1e300', '-1' and '-1e15'
// all get the same refusal.
void TstRateFiles::requiredRates_data() {
    QTest::addColumn<QByteArray>("file"); // PROV2015.ini in the program folder; null: none
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("failure"); // DATA: the program folder; empty: none
    QTest::addColumn<float>("pst");
    const QByteArray quebec = "[ProvQC]\nGSTRate=5\nPSTRate=9.975\nHSTProv=N\nTaxOnTax=N\n";
    // The province code is matched without regard to case, and 9.975 percent becomes 0.09975.
    QTest::newRow("read") << quebec << "qc"
                          << "" << 0.09975f;
    // The text lists the program folder and the two folders init set under it.
    QTest::newRow("nowhere") << QByteArray() << "QC"
                             << "The PSTRate of province QC cannot be read. The rate file "
                                "PROV2015.ini is not in 'DATA', 'DATA/bin' or "
                                "'DATA/share/korimbo-ruva'."
                             << 0.0f;
    QTest::newRow("province missing")
        << QByteArray("[ProvON]\nPSTRate=0\n") << "QC"
        << "The rate file 'DATA/PROV2015.ini' has no PSTRate for province QC." << 0.0f;
    QTest::newRow("key missing") << QByteArray("[ProvQC]\nGSTRate=5\n") << "QC"
                                 << "The rate file 'DATA/PROV2015.ini' has no PSTRate for "
                                    "province QC."
                                 << 0.0f;
    QTest::newRow("no number") << QByteArray("[ProvQC]\nPSTRate=low\n") << "QC"
                               << "The rate file 'DATA/PROV2015.ini' gives \"low\" as the "
                                  "PSTRate of province QC, which is not a rate."
                               << 0.0f;
    QTest::newRow("more than the whole")
        << QByteArray("[ProvQC]\nPSTRate=1e300\n") << "QC"
        << "The rate file 'DATA/PROV2015.ini' gives \"1e300\" as the PSTRate of province QC, "
           "which is not a rate."
        << 0.0f;
    QTest::newRow("negative") << QByteArray("[ProvQC]\nPSTRate=-1\n") << "QC"
                              << "The rate file 'DATA/PROV2015.ini' gives \"-1\" as the PSTRate "
                                 "of province QC, which is not a rate."
                              << 0.0f;
    // Too large for an amount: no rate, and no overflow message either.
    QTest::newRow("past an amount") << QByteArray("[ProvQC]\nPSTRate=-1e15\n") << "QC"
                                    << "The rate file 'DATA/PROV2015.ini' gives \"-1e15\" as the "
                                       "PSTRate of province QC, which is not a rate."
                                    << 0.0f;
    QTest::newRow("the whole") << QByteArray("[ProvQC]\nPSTRate=100\n") << "QC"
                               << "" << 1.0f;
    // An employee without a province has no provincial tax, file or not.
    QTest::newRow("no province") << QByteArray() << ""
                                 << "" << 0.0f;
}

void TstRateFiles::requiredRates() {
    QFETCH(QByteArray, file);
    QFETCH(QString, province);
    QFETCH(QString, failure);
    QFETCH(float, pst);
    failure.replace(QStringLiteral("DATA"), env->folder());
    if (!file.isNull()) write(env->path(QStringLiteral("PROV2015.ini")), file);
    try {
        // A row that expects a failure fails at QVERIFY2 if no exception is thrown.
        QCOMPARE(RequiredPSTRate(province), pst);
        QVERIFY2(failure.isEmpty(), "no failure");
    } catch (const RateFileError& e) {
        QCOMPARE(e.description(), failure);
    }
    QVERIFY(env->prompts().shown.isEmpty());
}

// Each section follows a [ProvXX] section with GSTRate=1, so a read that strayed from [ProvON]
// would show. HSTProv and TaxOnTax read true for 'Y' and 'yes' and false for 'n' and 'No'; a rate
// that is no number reads 0. The text forms drop a leading zero ('.5%') and leave just '%' for a
// missing rate.
void TstRateFiles::rates_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<float>("gst");
    QTest::addColumn<float>("pst");
    QTest::addColumn<bool>("hst");
    QTest::addColumn<bool>("taxOnTax");
    QTest::addColumn<QString>("gstText");
    QTest::addColumn<QString>("pstText");
    QTest::newRow("harmonized") << QByteArray("GSTRate=13\nPSTRate=0\nHSTProv=Y\nTaxOnTax=n\n")
                                << 0.13f << 0.0f << true << false << "13%"
                                << "%";
    QTest::newRow("QST") << QByteArray("GSTRate=5\nPSTRate=9.975\nHSTProv=No\nTaxOnTax=yes\n")
                         << 0.05f << 0.09975f << false << true << "5%"
                         << "9.975%";
    QTest::newRow("half a percent")
        << QByteArray("GSTRate=0.5\nPSTRate=abc\n") << 0.005f << 0.0f << false << false << ".5%"
        << "%";
    QTest::newRow("empty section") << QByteArray() << 0.0f << 0.0f << false << false << "%"
                                   << "%";
}

void TstRateFiles::rates() {
    QFETCH(QByteArray, section);
    QFETCH(float, gst);
    QFETCH(float, pst);
    QFETCH(bool, hst);
    QFETCH(bool, taxOnTax);
    QFETCH(QString, gstText);
    QFETCH(QString, pstText);
    write(env->path(QStringLiteral("PROV2015.ini")), "[ProvXX]\nGSTRate=1\n[ProvON]\n" + section);
    QCOMPARE(GSTRate(QStringLiteral("ON")), gst);
    // 'on' in lower case finds [ProvON] too.
    QCOMPARE(PSTRate(QStringLiteral("on")), pst);
    QCOMPARE(IsHSTProv(QStringLiteral("ON")), hst);
    QCOMPARE(IsTaxOnTax(QStringLiteral("ON")), taxOnTax);
    QCOMPARE(GSTStr(QStringLiteral("ON")), gstText);
    QCOMPARE(PSTStr(QStringLiteral("ON")), pstText);
    // Without a planning-year file the planning year reads the same.
    QCOMPARE(GSTRateNextYear(QStringLiteral("ON")), gst);
    // A null province looks for [Prov], which no file holds.
    QCOMPARE(GSTRate(QVariant()), 0.0f);
    QVERIFY(env->prompts().shown.isEmpty());
}

// Unlike lookup, where a missing 2016 file sends the planning year to the 2015 file, here the 2016
// file exists but lacks PSTRate.
void TstRateFiles::planningYearFile() {
    write(env->path(QStringLiteral("PROV2015.ini")), "[ProvON]\nGSTRate=13\nPSTRate=8\n");
    write(env->path(QStringLiteral("PROV2016.ini")), "[ProvON]\nGSTRate=15\n");
    QCOMPARE(GSTRateNextYear(QStringLiteral("ON")), 0.15f);
    QCOMPARE(PSTRateNextYear(QStringLiteral("ON")), 0.0f); // no fall-back to the other file
    QCOMPARE(GSTRate(QStringLiteral("ON")), 0.13f);
    // Files are read anew at each call.
    write(env->path(QStringLiteral("PROV2015.ini")), "[ProvON]\nGSTRate=14\n");
    QCOMPARE(GSTRate(QStringLiteral("ON")), 0.14f);
}

// With LocaleGuard set to French Canada, the file's '9.975' is still read with a point, while
// PSTStr shows the decimal comma; a whole rate shows no separator.
void TstRateFiles::commaLocale() {
    LocaleGuard french(QLocale(QLocale::French, QLocale::Canada));
    write(env->path(QStringLiteral("PROV2015.ini")), "[ProvQC]\nGSTRate=5\nPSTRate=9.975\n");
    QCOMPARE(PSTRate(QStringLiteral("QC")), 0.09975f);
    QCOMPARE(PSTStr(QStringLiteral("QC")), QStringLiteral("9,975%"));
    QCOMPARE(GSTStr(QStringLiteral("QC")), QStringLiteral("5%"));
}

// ProvSetup fills ProvList with twelve codes in alphabetical order. IsProv ignores case, and each
// refused code, the empty one included, shows a warning that needs its own queued Ok. In French
// the text changes and the title becomes AppTitle.
void TstRateFiles::provinceCodes() {
    ProvSetup();
    QCOMPARE(state->ProvList.join(QLatin1Char(',')),
             QStringLiteral("AB,BC,MB,NB,NF,NS,NT,ON,PE,QC,SK,YT"));
    QVERIFY(IsProv(QStringLiteral("on")));
    QVERIFY(IsProv(QStringLiteral("On")));
    for (const char* bad : {"NU", "N", "ONT", ""}) {
        env->prompts().answer(Answer::Ok);
        QVERIFY(!IsProv(QString::fromLatin1(bad)));
        QCOMPARE(env->prompts().last().text, QStringLiteral("Please enter a valid province code."));
        QCOMPARE(env->prompts().last().title, QStringLiteral("Province code invalid"));
        QCOMPARE(env->prompts().last().icon, Icon::Warning);
    }
    state->French = true;
    env->prompts().answer(Answer::Ok);
    QVERIFY(!IsProv(QStringLiteral("NU")));
    QCOMPARE(env->prompts().last().text,
             QStringLiteral("Veuillez écrire un code valide de province."));
    QCOMPARE(env->prompts().last().title, state->AppTitle);
}

void TstRateFiles::shippedFiles() {
    // The files installed beside the program hold every province with its four keys.
    state->ProgramFolder = QStringLiteral(KR_PROGRAM_FOLDER);
    // Every code from ProvinceCodes must have all four keys in both years' files; the failure
    // message names the file, code and key that came up empty.
    for (const QString& code : ProvinceCodes())
        for (const char* key : {"GSTRate", "PSTRate", "HSTProv", "TaxOnTax"})
            for (const QString& file :
                 {QStringLiteral("PROV2015.ini"), QStringLiteral("PROV2016.ini")})
                QVERIFY2(!GetIniSetting(state->programFile(file), QStringLiteral("Prov") + code,
                                        QLatin1String(key))
                              .isEmpty(),
                         qPrintable(file + QLatin1Char(' ') + code + QLatin1Char(' ') +
                                    QLatin1String(key)));
    QCOMPARE(GSTRate(QStringLiteral("ON")), 0.13f);
    QVERIFY(IsHSTProv(QStringLiteral("NS")));
    QCOMPARE(GSTRate(QStringLiteral("NS")), 0.15f);
    QCOMPARE(GSTRate(QStringLiteral("PE")), 0.14f);
    QCOMPARE(PSTRate(QStringLiteral("QC")), 0.09975f);
    QCOMPARE(PSTRateNextYear(QStringLiteral("MB")), 0.08f);
    QVERIFY(!IsHSTProv(QStringLiteral("AB")));
}

// Amounts come back as text with thousands separators. 25000 at 5% gives 1,250 and at 8% 2,000;
// with tax on tax the PST is taken on cost plus GST, (25000 + 1250) x 8% = 2,100. 25050 x 5% =
// 1,252.50 goes to the even 1,252.
void TstRateFiles::salesTax_data() {
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("leased");
    QTest::addColumn<QString>("gstRate");
    QTest::addColumn<QString>("pstRate");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QStringList>("expected"); // GST, PST, planning GST, planning PST
    QTest::newRow("purchased") << "25000" << false << "5"
                               << "8"
                               << "MB" << QStringList{"1,250", "2,000", "1,250", "2,000"};
    QTest::newRow("tax on tax") << "25000" << false << "5"
                                << "8"
                                << "TT" << QStringList{"1,250", "2,100", "1,250", "2,100"};
    QTest::newRow("half a dollar to even") << "25050" << false << "5"
                                           << "0"
                                           << "MB" << QStringList{"1,252", "0", "1,252", "0"};
    // For a lease with no rates given, GST comes from each year's file for Ontario: 500 x 13% = 65
    // now and 500 x 15% = 75 in 2016, whereas a purchase repeats the current year's amounts for
    // the planning year.
    QTest::newRow("lease pays each year's rates") << "500" << true << ""
                                                  << ""
                                                  << "ON" << QStringList{"65", "0", "75", "0"};
    // Cost text that is no number gives 0 for every amount.
    QTest::newRow("letters for a cost") << "abc" << false << "5"
                                        << "8"
                                        << "MB" << QStringList{"0", "0", "0", "0"};
}

void TstRateFiles::salesTax() {
    QFETCH(QString, cost);
    QFETCH(bool, leased);
    QFETCH(QString, gstRate);
    QFETCH(QString, pstRate);
    QFETCH(QString, province);
    QFETCH(QStringList, expected);
    // [ProvTT] holds only TaxOnTax=Y, so the tax on tax row takes its rates from the row's own 5
    // and 8.
    write(env->path(QStringLiteral("PROV2015.ini")),
          "[ProvON]\nGSTRate=13\nPSTRate=0\nHSTProv=Y\n[ProvMB]\nGSTRate=5\nPSTRate=8\n"
          "[ProvTT]\nTaxOnTax=Y\n");
    write(env->path(QStringLiteral("PROV2016.ini")), "[ProvON]\nGSTRate=15\nPSTRate=0\n");
    const SalesTaxResult r = CalculateSalesTax({cost, leased, gstRate, pstRate, province});
    QCOMPARE((QStringList{r.gst, r.pst, r.gstPlan, r.pstPlan}), expected);
}

QTEST_GUILESS_MAIN(TstRateFiles)
#include "tst_rate_files.moc"
