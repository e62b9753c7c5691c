#include "provinces.h"

#include "conversions.h"
#include "core_state.h"
#include "error_reporter.h"
#include "failure.h"
#include "prompts.h"
#include "text_forms.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

QStringList ProvinceCodes() {
    return {QStringLiteral("AB"), QStringLiteral("BC"), QStringLiteral("MB"), QStringLiteral("NB"),
            QStringLiteral("NF"), QStringLiteral("NS"), QStringLiteral("NT"), QStringLiteral("ON"),
            QStringLiteral("PE"), QStringLiteral("QC"), QStringLiteral("SK"), QStringLiteral("YT")};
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
               Core().French ? Core().AppTitle : QStringLiteral("Province code invalid"));
        return false;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.IsProv"));
        return false;
    }
}

QString GetIniSetting(const QString& path, const QString& section, const QString& key) {
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Failure(FailureNo::FileNotFound,
                          QStringLiteral("The rate file '%1' cannot be read.").arg(path));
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
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.GetIniSetting"));
        return {};
    }
}

QString RateFileCurrent() {
    return Core().programFile(QStringLiteral("PROV") + QLatin1String(CoreState::CurrentYear) +
                              QStringLiteral(".ini"));
}

QString RateFilePlanning() {
    const QString next = Core().programFile(
        QStringLiteral("PROV") + QLatin1String(CoreState::PlanningYear) + QStringLiteral(".ini"));
    return QFileInfo::exists(next) ? next : RateFileCurrent();
}

namespace {
QString Section(const QVariant& province) {
    return QStringLiteral("Prov") + CStrX(province);
}

// The percent value of a key: the file's "." is the decimal mark whatever the
// locale; a value that is no number gives 0.
Currency Percent(const QString& file, const QVariant& province, const QString& key) {
    QString text = GetIniSetting(file, Section(province), key);
    if (LocaleUsesDecimalComma()) text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!IsNumeric(text)) return Currency();
    return CCurX(text);
}

float Rate(const char* procedure, const QString& file, const QVariant& province, const char* key) {
    return Guarded(QStringLiteral("KrbW.") + QLatin1String(procedure), 0.0f, [&] {
        return static_cast<float>(Percent(file, province, QLatin1String(key)).toDouble() / 100.0);
    });
}

bool YesNo(const char* procedure, const QVariant& province, const char* key) {
    return Guarded(QStringLiteral("KrbW.") + QLatin1String(procedure), false, [&] {
        const QString v = GetIniSetting(RateFileCurrent(), Section(province), QLatin1String(key));
        return !v.isEmpty() && v.at(0).toUpper() == QLatin1Char('Y');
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
