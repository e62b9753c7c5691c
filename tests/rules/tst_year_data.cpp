/*
 * Tests YearData, the reader of the per-year ini files, and the figures in the year files shipped
 * with the program. Parse takes a year and a text and returns an empty optional with a reason
 * naming the 1-based line of the fault. Load reads the year's file from a data folder before the
 * installed folders. Shipped reads a shipped file and Year parses it or stops the run. RateFile
 * scans the edition's PROV ini files so that the 2015 year file can be compared with them key by
 * key.
 */
#include "core_state.h"
#include "currency.h"
#include "test_env.h"
#include "year_data.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The year files that come with the program, and the reader of the format.
class TstYearData : public QObject {
    Q_OBJECT
private slots:
    void faultsNameTheLine_data();
    void faultsNameTheLine();
    void changesWithinTheYear();
    void everyYearFileReads();
    void the2015FileIsTheEditions();
    void publishedFigures_data();
    void publishedFigures();
    void unpublishedFiguresAreAbsent();
    void foundInTheDataFolderFirst();
};

namespace {

// The parsed value is dereferenced unchecked, so only literal decimal text is passed.
Currency C(const char* text) {
    return *Currency::parseDecimal(QLatin1String(text));
}

// An unopenable file gives an empty text, so a missing file shows up later as a failed check
// rather than here.
QString Shipped(int year) {
    QFile f(QStringLiteral(KR_YEARS_DIR "/%1.ini").arg(year));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll());
}

// qFatal ends the whole test run, not just the current test, naming the file and Parse's reason.
YearData Year(int year) {
    QString error;
    const std::optional<YearData> d = YearData::Parse(year, Shipped(year), &error);
    if (!d) qFatal("%d.ini: %s", year, qPrintable(error));
    return *d;
}

// The value of a key in a section of one of the edition's rate files.
QString RateFile(int year, const QString& section, const QString& key) {
    QFile f(QStringLiteral(KR_RULES_DIR "/PROV%1.ini").arg(year));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString current;
    // Each line is trimmed, which also drops a carriage return, so Windows line ends and
    // indentation do not hide a match.
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The brackets are stripped by position, e.g. "[ProvON]" becomes "ProvON".
        if (line.startsWith(QLatin1Char('[')))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    // Empty when the file, the section or the key is absent.
    return {};
}

} // namespace

void TstYearData::faultsNameTheLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("no key") << "[PerKm]\nGeneral"
                            << "Line 2: not a section, a key or a comment";
    QTest::newRow("before a section") << "General=0.27"
                                      << "Line 1: a key before any section";
    QTest::newRow("unknown section") << "[Rates]"
                                     << "Line 1: unknown section [Rates]";
    QTest::newRow("unknown key") << "[PerKm]\nTrucks=0.3"
                                 << "Line 2: unknown key Trucks";
    QTest::newRow("not a number") << "[PerKm]\nGeneral=0,27"
                                  << "Line 2: General cannot be read: 0,27";
    QTest::newRow("not Y or N") << "[ProvON]\nHSTProv=yes"
                                << "Line 2: HSTProv cannot be read: yes";
    QTest::newRow("not a fraction") << "[Remittance]\nStandbyON=12"
                                    << "Line 2: StandbyON cannot be read: 12";
    QTest::newRow("bands out of order")
        << "[ProvBC]\nPSTPassengerBands=150000:20;125000:15"
        << "Line 2: PSTPassengerBands cannot be read: 150000:20;125000:15";
    QTest::newRow("written twice") << "[ProvON]\nGSTRate=13\n; again\nGSTRate=13"
                                   << "Line 4: GSTRate is written twice";
    // A day of another year and a day that does not exist, 2016-02-30, get the same message.
    QTest::newRow("date of another year")
        << "[ProvNB]\nGSTRate@2017-07-01=15"
        << "Line 2: 2017-07-01 is not a day of 2016 after 1 January";
    QTest::newRow("no such day") << "[ProvNB]\nGSTRate@2016-02-30=15"
                                 << "Line 2: 2016-02-30 is not a day of 2016 after 1 January";
    QTest::newRow("changes out of order")
        << "[ProvNB]\nGSTRate@2016-09-01=15\nGSTRate@2016-07-01=14"
        << "Line 3: GSTRate: the changes must be in date order";
    QTest::newRow("unknown rounding") << "[Year]\nMonthsRounding=Up"
                                      << "Line 2: MonthsRounding cannot be read: Up";
}

void TstYearData::faultsNameTheLine() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString why;
    // On failure Parse returns an empty optional and fills why with the message compared below.
    QVERIFY(!YearData::Parse(2016, text, &why));
    QCOMPARE(why, error);
}

void TstYearData::changesWithinTheYear() {
    QString error;
    // The dated line may come before the undated one. The undated value holds from 1 January and
    // the dated one from its day on.
    const std::optional<YearData> d = YearData::Parse(
        2016, QStringLiteral("[ProvNB]\nGSTRate@2016-07-01=15\nGSTRate=13\nPSTRate=0\n"), &error);
    QVERIFY2(d, qPrintable(error));
    // Province codes are matched regardless of case, and with no date the rate of 1 January is
    // read.
    QCOMPARE(d->gstRate(QStringLiteral("nb")), C("13")); // 1 January
    QCOMPARE(d->gstRate(QStringLiteral("NB"), QDate(2016, 6, 30)), C("13"));
    QCOMPARE(d->gstRate(QStringLiteral("NB"), QDate(2016, 7, 1)), C("15"));
    QCOMPARE(d->gstRate(QStringLiteral("NB"), QDate(2016, 12, 31)), C("15"));
    // A day of another year reads the figure of 1 January.
    QCOMPARE(d->gstRate(QStringLiteral("NB"), QDate(2017, 8, 1)), C("13"));
    // Only the dated changes are listed, not 1 January.
    QCOMPARE(d->rateChanges(QStringLiteral("NB")), QVector<QDate>{QDate(2016, 7, 1)});
    // A province absent from the text gives an empty rate rather than 0.
    QVERIFY(!d->gstRate(QStringLiteral("ON")));
}

void TstYearData::everyYearFileReads() {
    // Every shipped year from 2015 to 2026 must parse, with HalfEven month rounding only in 2015
    // and relief2019 set only for 2020 and 2021.
    for (int year = 2015; year <= 2026; ++year) {
        QString error;
        const std::optional<YearData> d = YearData::Parse(year, Shipped(year), &error);
        QVERIFY2(d, qPrintable(QStringLiteral("%1: %2").arg(year).arg(error)));
        QVERIFY(d->perKm(false) && d->perKm(true));
        QCOMPARE(d->monthsRounding(),
                 year == 2015 ? YearData::MonthsRounding::HalfEven : YearData::MonthsRounding::Law);
        QCOMPARE(d->relief2019(), year == 2020 || year == 2021);
        // Every province has its rates and the standby fraction of its own province or
        // of the GST provinces.
        QVERIFY(d->provinces().size() >= 12);
        for (const QString& p : d->provinces()) {
            QVERIFY2(d->gstRate(p) && d->pstRate(p) && d->hstProvince(p) && d->taxOnTax(p),
                     qPrintable(QStringLiteral("%1 %2").arg(year).arg(p)));
            QVERIFY2(d->operatingPercent(p), qPrintable(QStringLiteral("%1 %2").arg(year).arg(p)));
        }
        // QST is looked up like a province. Its standby fraction 9.975/109.975 and operating
        // percentage 6 are the same in every year checked.
        QCOMPARE(d->standbyFraction(QStringLiteral("QST")),
                 YearData::Fraction({C("9.975"), C("109.975")}));
        QCOMPARE(d->operatingPercent(QStringLiteral("QST")), C("6"));
    }
}

void TstYearData::the2015FileIsTheEditions() {
    const YearData d = Year(2015);
    // The edition's per-km rates, for the planning year too.
    QCOMPARE(d.perKm(false), C("0.27"));
    QCOMPARE(d.perKm(true), C("0.24"));
    QCOMPARE(d.planningPerKm(false), C("0.27"));
    QCOMPARE(d.planningPerKm(true), C("0.24"));
    // Its rate files, province by province (2016's equal 2015's).
    QCOMPARE(d.provinces().size(), 12);
    for (const QString& p : d.provinces()) {
        const QString section = QStringLiteral("Prov") + p;
        // Both rate files are read for every province, so the one 2015 year file must equal both
        // of them.
        for (int year : {2015, 2016}) {
            QCOMPARE(d.gstRate(p), Currency::parseDecimal(RateFile(year, section, "GSTRate")));
            QCOMPARE(d.pstRate(p), Currency::parseDecimal(RateFile(year, section, "PSTRate")));
            // The rate files spell true as "Y", and any other text reads as false.
            QCOMPARE(*d.hstProvince(p), RateFile(year, section, "HSTProv") == QLatin1String("Y"));
            QCOMPARE(*d.taxOnTax(p), RateFile(year, section, "TaxOnTax") == QLatin1String("Y"));
        }
        QVERIFY(d.rateChanges(p).isEmpty());
        QVERIFY(d.pstPassengerBands(p).isEmpty());
    }
    // Its remittance table: standby fraction and operating cost percentage.
    const struct {
        const char* province;
        bool large;
        const char* numerator;
        const char* denominator;
        const char* operating;
    } edition[] = {
        {"AB", false, "4", "104", "3"},          {"BC", false, "4", "104", "3"},
        {"MB", false, "4", "104", "3"},          {"QC", false, "4", "104", "3"},
        {"SK", false, "4", "104", "3"},          {"NT", false, "4", "104", "3"},
        {"YT", false, "4", "104", "3"},          {"NB", false, "12", "112", "9"},
        {"NF", false, "12", "112", "9"},         {"ON", false, "12", "112", "9"},
        {"ON", true, "4", "104", "6.6"},         {"PE", false, "13", "113", "10"},
        {"PE", true, "4", "104", "6.5"},         {"NS", false, "14", "114", "11"},
        {"QST", false, "9.975", "109.975", "6"},
    };
    for (const auto& e : edition) {
        const QString p = QLatin1String(e.province);
        QCOMPARE(d.standbyFraction(p, e.large),
                 YearData::Fraction({C(e.numerator), C(e.denominator)}));
        QCOMPARE(d.operatingPercent(p, e.large), C(e.operating));
    }
    // ON and PE have large-business rows that differ from their general ones; NS has none.
    QVERIFY(d.largeBusinessDiffers(QStringLiteral("ON")));
    QVERIFY(d.largeBusinessDiffers(QStringLiteral("PE")));
    QVERIFY(!d.largeBusinessDiffers(QStringLiteral("NS")));
}

void TstYearData::publishedFigures_data() {
    // One row per figure that changes over the years, as the published facts give it.
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("what"); // gst|pst PROV [date] | perkm general|sales | op PROV
    QTest::addColumn<QString>("expect");
    const struct {
        int year;
        const char* what;
        const char* expect;
    } rows[] = {
        {2016, "perkm general", "0.26"},
        {2016, "perkm sales", "0.23"},
        {2017, "perkm general", "0.25"},
        {2018, "perkm general", "0.26"},
        {2019, "perkm general", "0.28"},
        {2021, "perkm sales", "0.24"},
        {2022, "perkm general", "0.29"},
        {2023, "perkm sales", "0.30"},
        {2025, "perkm general", "0.34"},
        {2026, "perkm sales", "0.31"},
        // HST: NB and NL 13 % then 15 % from 2016-07-01; PE 14 % then 15 % from 2016-10-01.
        {2016, "gst NB 2016-06-30", "13"},
        {2016, "gst NB 2016-07-01", "15"},
        {2016, "gst NF 2016-07-01", "15"},
        {2017, "gst NB", "15"},
        {2016, "gst PE 2016-09-30", "14"},
        {2016, "gst PE 2016-10-01", "15"},
        // NS 15 % then 14 % from 2025-04-01.
        {2025, "gst NS 2025-03-31", "15"},
        {2025, "gst NS 2025-04-01", "14"},
        {2026, "gst NS", "14"},
        {2024, "gst NS", "15"},
        // MB RST 8 % then 7 % from 2019-07-01; SK PST 5 % then 6 % from 2017-03-23.
        {2019, "pst MB 2019-06-30", "8"},
        {2019, "pst MB 2019-07-01", "7"},
        {2020, "pst MB", "7"},
        {2017, "pst SK 2017-03-22", "5"},
        {2017, "pst SK 2017-03-23", "6"},
        {2018, "pst SK", "6"},
        {2016, "gst NU", "5"},
        {2020, "pst QC", "9.975"},
        // Operating cost percentages of the remittance.
        {2016, "op NB", "10"},
        {2016, "op PE", "10.25"},
        {2016, "op ON large", "7.2"},
        {2016, "op PE large", "6.63"},
        {2020, "op NS", "11"},
        {2025, "op NS", "10.25"},
        {2026, "op NS", "10"},
        {2026, "op AB", "3"},
    };
    // Rows are named "<year> <what>", e.g. "2016 gst NB 2016-06-30".
    for (const auto& r : rows)
        QTest::addRow("%d %s", r.year, r.what)
            << r.year << QString::fromLatin1(r.what) << QString::fromLatin1(r.expect);
}

void TstYearData::publishedFigures() {
    QFETCH(int, year);
    QFETCH(QString, what);
    QFETCH(QString, expect);
    const YearData d = Year(year);
    // w[0] picks the kind of figure and w[1] the province or the per-km kind. For gst and pst a
    // third word is a date; for op any third word selects the large-business figure.
    const QStringList w = what.split(QLatin1Char(' '));
    std::optional<Currency> got;
    if (w[0] == QLatin1String("perkm")) {
        got = d.perKm(w[1] == QLatin1String("sales"));
        QVERIFY(!d.planningPerKm(false)); // only the edition plans with its own rates
    } else if (w[0] == QLatin1String("op")) {
        got = d.operatingPercent(w[1], w.size() > 2);
    } else {
        // Without a date a null QDate is passed, as in "gst NS" for the whole of 2026.
        const QDate on = w.size() > 2 ? QDate::fromString(w[2], Qt::ISODate) : QDate();
        got = w[0] == QLatin1String("gst") ? d.gstRate(w[1], on) : d.pstRate(w[1], on);
    }
    // A missing figure fails here rather than being compared.
    QVERIFY(got);
    QCOMPARE(*got, C(qPrintable(expect)));
}

void TstYearData::unpublishedFiguresAreAbsent() {
    // 2016: the standby fractions of NB, NL, PE and of large businesses were not published.
    const YearData y2016 = Year(2016);
    // Figures that were not published read as empty, not as 0.
    for (const char* p : {"NB", "NF", "PE"})
        QVERIFY2(!y2016.standbyFraction(QLatin1String(p)), p);
    QVERIFY(!y2016.standbyFraction(QStringLiteral("ON"), true));
    QVERIFY(!y2016.standbyFraction(QStringLiteral("PE"), true));
    // ON's general standby fraction is still present in 2016; only its large-business one is
    // absent.
    QCOMPARE(y2016.standbyFraction(QStringLiteral("ON")), YearData::Fraction({C("12"), C("112")}));
    // Ontario's large businesses: figures of their own until the recapture ended in 2018.
    for (int year : {2017, 2018}) {
        const YearData d = Year(year);
        QVERIFY(d.largeBusinessDiffers(QStringLiteral("ON")));
        QVERIFY(!d.standbyFraction(QStringLiteral("ON"), true));
        QVERIFY(!d.operatingPercent(QStringLiteral("ON"), true));
    }
    QVERIFY(!Year(2019).largeBusinessDiffers(QStringLiteral("ON")));
    QVERIFY(Year(2021).largeBusinessDiffers(QStringLiteral("PE")));
    QVERIFY(!Year(2022).largeBusinessDiffers(QStringLiteral("PE")));
    QVERIFY(Year(2019).largeBusinessDiffers(QStringLiteral("QST")));
    QVERIFY(!Year(2021).largeBusinessDiffers(QStringLiteral("QST")));
    // BC: only the published passenger-vehicle bands (from 2018-04-01).
    const YearData y2018 = Year(2018);
    // The bands apply by purchase date: on 2018-03-31 there are none, and from 2018-04-01 there
    // are two, in ascending order of price.
    QVERIFY(y2018.pstPassengerBands(QStringLiteral("BC"), QDate(2018, 3, 31)).isEmpty());
    const QVector<YearData::PriceBand> bands =
        y2018.pstPassengerBands(QStringLiteral("BC"), QDate(2018, 4, 1));
    QCOMPARE(bands.size(), 2);
    QCOMPARE(bands[0].fromPrice, C("125000"));
    QCOMPARE(bands[0].ratePercent, C("15"));
    QCOMPARE(bands[1].fromPrice, C("150000"));
    QCOMPARE(bands[1].ratePercent, C("20"));
    QVERIFY(Year(2017).pstPassengerBands(QStringLiteral("BC")).isEmpty());
}

void TstYearData::foundInTheDataFolderFirst() {
    TestEnv env;
    Core().InstalledDataFolders = {QStringLiteral(KR_YEARS_DIR "/..")};
    QString error;
    std::optional<YearData> d = YearData::Load(2019, &error);
    QVERIFY2(d, qPrintable(error));
    QCOMPARE(d->perKm(false), C("0.28"));
    // An office's own file in the data folder comes first.
    QDir(env.folder()).mkpath(QStringLiteral("years"));
    QFile own(env.path(QStringLiteral("years/2019.ini")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    // A file with only a PerKm section loads successfully.
    own.write("[PerKm]\nGeneral=0.30\nSalespersons=0.27\n");
    own.close();
    d = YearData::Load(2019, &error);
    QVERIFY2(d, qPrintable(error));
    QCOMPARE(d->perKm(false), C("0.30"));
    // A year without a file, and a file that cannot be read, say so.
    QVERIFY(!YearData::Load(2031, &error));
    QCOMPARE(error, QStringLiteral("The year data of 2031 (years/2031.ini) was not found."));
    // Truncate replaces the earlier contents, so only the unreadable value remains.
    QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("[PerKm]\nGeneral=lots\n");
    own.close();
    QVERIFY(!YearData::Load(2019, &error));
    // Only the end is compared, since the message begins with a folder path that varies between
    // runs.
    QVERIFY2(error.endsWith(QStringLiteral("years/2019.ini: Line 2: General cannot be read: lots")),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(TstYearData)
#include "tst_year_data.moc"
