#include "km_rates.h"

#include "core_state.h"
#include "failure.h"
#include "settings_store.h"

#include <QLocale>

namespace {
float readRate(const char* key, float current) {
    const QString name = QString::fromLatin1(key);
    const QString text =
        GetSetting(QStringLiteral("Factors"), name, QString::number(current)).trimmed();
    bool ok = false;
    float value = text.toFloat(&ok);
    if (!ok) value = QLocale().toFloat(text, &ok);
    if (!ok)
        throw Failure(FailureNo::TypeMismatch,
                      QStringLiteral("Type mismatch: the setting Factors/%1 holds \"%2\", not a rate.")
                          .arg(name, text));
    return value;
}
} // namespace

void SetConstants() {
    CoreState& c = Core();
    c.KmRateThisYear = 0.27f;
    c.KmRateThisYearSman = 0.24f;
    c.KmRateNextYear = 0.27f;
    c.KmRateNextYearSman = 0.24f;
}

void LoadConstants() {
    SetConstants();
    CoreState& c = Core();
    c.KmRateThisYear = readRate("KmRateThisYear", c.KmRateThisYear);
    c.KmRateThisYearSman = readRate("KmRateThisYearSman", c.KmRateThisYearSman);
    c.KmRateNextYear = readRate("KmRateNextYear", c.KmRateNextYear);
    c.KmRateNextYearSman = readRate("KmRateNextYearSman", c.KmRateNextYearSman);
}
