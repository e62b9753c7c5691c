#include "core_state.h"
#include "provinces.h"
#include "sales_tax.h"
#include "test_env.h"

#include <QFile>
#include <QTest>

namespace {
void write(const QString& path, const QByteArray& content) {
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
    }
    void cleanup() {
        env.reset();
        state.reset();
    }

    void reader_data();
    void reader();
    void missingFileIsReported();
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
    QVERIFY(env->prompts().shown.isEmpty());
}

void TstRateFiles::missingFileIsReported() {
    env->prompts().answer(Answer::Ok);
    QCOMPARE(GSTRate(QStringLiteral("ON")), 0.0f);
    QCOMPARE(env->prompts().last().title, QStringLiteral("KrbW.GetIniSetting"));
    env->prompts().answer(Answer::Ok);
    QVERIFY(!IsHSTProv(QStringLiteral("ON")));
}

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

void TstRateFiles::commaLocale() {
    LocaleGuard french(QLocale(QLocale::French, QLocale::Canada));
    write(env->path(QStringLiteral("PROV2015.ini")), "[ProvQC]\nGSTRate=5\nPSTRate=9.975\n");
    QCOMPARE(PSTRate(QStringLiteral("QC")), 0.09975f);
    QCOMPARE(PSTStr(QStringLiteral("QC")), QStringLiteral("9,975%"));
    QCOMPARE(GSTStr(QStringLiteral("QC")), QStringLiteral("5%"));
}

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
    QTest::newRow("lease pays each year's rates") << "500" << true << ""
                                                  << ""
                                                  << "ON" << QStringList{"65", "0", "75", "0"};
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
    write(env->path(QStringLiteral("PROV2015.ini")),
          "[ProvON]\nGSTRate=13\nPSTRate=0\nHSTProv=Y\n[ProvMB]\nGSTRate=5\nPSTRate=8\n"
          "[ProvTT]\nTaxOnTax=Y\n");
    write(env->path(QStringLiteral("PROV2016.ini")), "[ProvON]\nGSTRate=15\nPSTRate=0\n");
    const SalesTaxResult r = CalculateSalesTax({cost, leased, gstRate, pstRate, province});
    QCOMPARE((QStringList{r.gst, r.pst, r.gstPlan, r.pstPlan}), expected);
}

QTEST_GUILESS_MAIN(TstRateFiles)
#include "tst_rate_files.moc"
