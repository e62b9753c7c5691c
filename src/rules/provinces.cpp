#include "provinces.h"

#include "conversions.h"
#include "core_state.h"
#include "currency.h"
#include "error_reporter.h"
#include "program_year.h"
#include "prompts.h"
#include "text_forms.h"
#include "year_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <optional>

QStringList ProvinceCodes() {
    QStringList codes{QStringLiteral("AB"), QStringLiteral("BC"), QStringLiteral("MB"),
                      QStringLiteral("NB"), QStringLiteral("NF"), QStringLiteral("NS"),
                      QStringLiteral("NT"), QStringLiteral("ON"), QStringLiteral("PE"),
                      QStringLiteral("QC"), QStringLiteral("SK"), QStringLiteral("YT")};
    // The 2015 edition has no Nunavut; the later years' data have.
    if (!IsEditionYear()) codes.insert(codes.indexOf(QStringLiteral("ON")), QStringLiteral("NU"));
    return codes;
}

void ProvSetup() {
    try {
        for (const QString& code : ProvinceCodes())
            ListSetup(Core().ProvList, code);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.ProvSetup"));
    }
}

bool IsProv(const QString& text) {
    try {
        for (const QString& code : ProvinceCodes())
            if (code.compare(text, Qt::CaseInsensitive) == 0) return true;
        MsgBox(Tr(QStringLiteral("Please enter a valid province code."),
                  QStringLiteral("Veuillez écrire un code valide de province.")),
               Buttons::Ok, Icon::Warning,
               InFrench() ? Core().AppTitle : QStringLiteral("Province code invalid"));
        return false;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.IsProv"));
        return false;
    }
}

namespace {
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why a rate file cannot be read. One that is nowhere names the folders it was
// looked for in, where it was looked for there.
QString Unreadable(const QString& path) {
    if (!QFileInfo::exists(path)) {
        const QStringList folders = Core().dataFolders();
        const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
        if (!folders.isEmpty() && folders.first() == folder) {
            QStringList quoted;
            for (const QString& f : folders)
                quoted << QLatin1Char('\'') + Native(f) + QLatin1Char('\'');
            const QString last = quoted.takeLast();
            return QStringLiteral("The rate file %1 is not in %2.")
                .arg(QFileInfo(path).fileName(),
                     quoted.isEmpty()
                         ? last
                         : quoted.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last);
        }
    }
    return QStringLiteral("The rate file '%1' cannot be read.").arg(Native(path));
}

// The text after "key=" in the first section of that name; none when the section
// or the key is missing. A file that cannot be opened throws RateFileError.
std::optional<QString> ReadIni(const QString& path, const QString& section, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw RateFileError(FailureNo::FileNotFound, Unreadable(path));
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    bool inSection = false;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!inSection) {
            inSection = line.contains(header, Qt::CaseInsensitive);
            continue;
        }
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) return {};
        qsizetype i = 0;
        while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
            ++i;
        const QString rest = line.mid(i);
        if (rest.size() > key.size() && rest.at(key.size()) == QLatin1Char('=') &&
            rest.left(key.size()).compare(key, Qt::CaseInsensitive) == 0)
            return rest.mid(key.size() + 1);
    }
    return {};
}

// The files whose failure was shown in this session: a window that reads a dozen
// rates shows one message, not a dozen.
QSet<QString>& Reported() {
    static QSet<QString> files;
    return files;
}
} // namespace

QString GetIniSetting(const QString& path, const QString& section, const QString& key) {
    try {
        const std::optional<QString> value = ReadIni(path, section, key);
        Reported().remove(path);
        return value.value_or(QString());
    } catch (const RateFileError& e) {
        if (!Reported().contains(path)) {
            Reported().insert(path);
            HandleError(e, QStringLiteral("KrbW.GetIniSetting"));
        }
        return {};
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.GetIniSetting"));
        return {};
    }
}

namespace {
// A year's rate file: PROV<year>.ini, the data folder's or the program's own. After
// the 2015 edition's year the program's own rate files (the edition's) do not serve:
// a year takes its rates from the data folder's rate file when an office keeps one,
// else from its year data, whose province sections have the same keys (the rates
// in force on 1 January). Empty when the year has neither.
QString FoundRateFile(int year) {
    const QString name = QStringLiteral("PROV%1.ini").arg(year);
    if (IsEditionYear()) return Core().dataFile(name);
    const QString own = Core().programFile(name);
    if (QFileInfo::exists(own)) return own;
    return Core().dataFile(YearData::FileName(year));
}
} // namespace

QString RateFileCurrent() {
    const QString found = FoundRateFile(CurrentYear());
    return found.isEmpty() ? Core().programFile(QStringLiteral("PROV%1.ini").arg(CurrentYear()))
                           : found;
}

QString RateFilePlanning() {
    const QString next = FoundRateFile(PlanningYear());
    return !next.isEmpty() && QFileInfo::exists(next) ? next : RateFileCurrent();
}

namespace {
QString Section(const QVariant& province) {
    return QStringLiteral("Prov") + CStrX(province);
}

// The percent value of a key's text: the file's "." is the decimal mark whatever
// the locale. None for a text that is no number.
std::optional<Currency> PercentValue(QString text) {
    if (LocaleUsesDecimalComma()) text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!IsNumeric(text)) return std::nullopt;
    return CCurX(text);
}

// The percent value of a key; a value that is no number gives 0.
Currency Percent(const QString& file, const QVariant& province, const QString& key) {
    return PercentValue(GetIniSetting(file, Section(province), key)).value_or(Currency());
}

float Rate(const char* procedure, const QString& file, const QVariant& province, const char* key) {
    return Guarded(QStringLiteral("KrbW.") + QLatin1String(procedure), 0.0f, [&] {
        return static_cast<float>(Percent(file, province, QLatin1String(key)).toDouble() / 100.0);
    });
}

bool IsYes(const QString& value) {
    return !value.isEmpty() && value.at(0).toUpper() == QLatin1Char('Y');
}

bool YesNo(const char* procedure, const QVariant& province, const char* key) {
    return Guarded(QStringLiteral("KrbW.") + QLatin1String(procedure), false, [&] {
        return IsYes(GetIniSetting(RateFileCurrent(), Section(province), QLatin1String(key)));
    });
}

QString PercentText(const char* procedure, const QVariant& province, const char* key) {
    return Guarded(QStringLiteral("KrbW.") + QLatin1String(procedure), QString(), [&] {
        const Currency p = Percent(RateFileCurrent(), province, QLatin1String(key));
        QString text = FormatNumber(static_cast<long double>(p.raw()) / Currency::Scale,
                                    QStringLiteral("##.####"));
        const QString mark = QLocale().decimalPoint();
        if (text.endsWith(mark) || text.endsWith(QLatin1Char('.')) ||
            text.endsWith(QLatin1Char(',')))
            text.chop(1);
        return text + QLatin1Char('%');
    });
}
} // namespace

float GSTRate(const QVariant& p) {
    return Rate("GSTRate", RateFileCurrent(), p, "GSTRate");
}
float PSTRate(const QVariant& p) {
    return Rate("PSTRate", RateFileCurrent(), p, "PSTRate");
}
float GSTRateNextYear(const QVariant& p) {
    return Rate("GSTRateNextYear", RateFilePlanning(), p, "GSTRate");
}
float PSTRateNextYear(const QVariant& p) {
    return Rate("PSTRateNextYear", RateFilePlanning(), p, "PSTRate");
}
bool IsHSTProv(const QVariant& p) {
    return YesNo("IsHSTProv", p, "HSTProv");
}
bool IsTaxOnTax(const QVariant& p) {
    return YesNo("IsTaxOnTax", p, "TaxOnTax");
}
QString GSTStr(const QVariant& p) {
    return PercentText("GSTStr", p, "GSTRate");
}
QString PSTStr(const QVariant& p) {
    return PercentText("PSTStr", p, "PSTRate");
}

namespace {
// A province code's value of a key, which must be there: the calculation does not
// go on without it. None for anything else than a province code.
std::optional<QString> Required(const QString& file, const QVariant& province, const char* key) {
    const QString code = CStrX(province).toUpper();
    if (!ProvinceCodes().contains(code)) return std::nullopt;
    const QString name = QLatin1String(key);
    std::optional<QString> value;
    try {
        value = ReadIni(file, Section(province), name);
    } catch (const RateFileError& e) {
        throw RateFileError(
            e.number(), QStringLiteral("The %1 of province %2 cannot be read. ").arg(name, code) +
                            e.description());
    }
    if (!value)
        throw RateFileError(FailureNo::ItemNotFound,
                            QStringLiteral("The rate file '%1' has no %2 for province %3.")
                                .arg(Native(file), name, code));
    return value;
}

float RequiredRate(const QString& file, const QVariant& province, const char* key) {
    const std::optional<QString> text = Required(file, province, key);
    if (!text) return 0.0f;
    // Read exactly, without the amount conversion's own overflow message: a
    // number too large for an amount is no rate either.
    QString number = *text;
    if (LocaleUsesDecimalComma()) number.replace(QLatin1Char('.'), QLatin1Char(','));
    std::optional<Currency> percent;
    if (const std::optional<DecimalNumber> exact = ExactNumber(number)) {
        const __int128 scaled = exact->roundedScaled(4);
        if (scaled >= 0 && scaled <= __int128(100) * 10000)
            percent = Currency::fromRaw(static_cast<int64_t>(scaled));
    }
    if (!percent)
        throw RateFileError(
            FailureNo::TypeMismatch,
            QStringLiteral("The rate file '%1' gives \"%2\" as the %3 of province %4, which is not "
                           "a rate.")
                .arg(Native(file), *text, QLatin1String(key), CStrX(province).toUpper()));
    return static_cast<float>(percent->toDouble() / 100.0);
}
} // namespace

float RequiredGSTRate(const QVariant& p) {
    return RequiredRate(RateFileCurrent(), p, "GSTRate");
}
float RequiredPSTRate(const QVariant& p) {
    return RequiredRate(RateFileCurrent(), p, "PSTRate");
}
float RequiredGSTRateNextYear(const QVariant& p) {
    return RequiredRate(RateFilePlanning(), p, "GSTRate");
}
float RequiredPSTRateNextYear(const QVariant& p) {
    return RequiredRate(RateFilePlanning(), p, "PSTRate");
}
bool RequiredTaxOnTax(const QVariant& p) {
    return IsYes(Required(RateFileCurrent(), p, "TaxOnTax").value_or(QString()));
}
