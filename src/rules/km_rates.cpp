/*
 * Keeps the four per-km rates for the operating cost benefit (current and planning year, general
 * and salesperson) as fields of the shared CoreState, reached through KmRateOf. SetConstants puts
 * in the defaults: fixed ones in the edition year, the year data's otherwise. LoadConstants then
 * lets each Factors setting override its default, with the default as the setting's fallback.
 * GetConstants prompts for all four rates and saves them, and ResetConstants restores the defaults
 * before prompting.
 */
#include "km_rates.h"

#include "conversions.h"
#include "core_state.h"
#include "error_reporter.h"
#include "failure.h"
#include "program_year.h"
#include "prompts.h"
#include "settings_store.h"
#include "year_data.h"

#include <QLocale>

#include <cmath>

namespace {
const QString kFactors = QStringLiteral("Factors");
// This is the order in which the rates are loaded; GetConstants prompts in the same order.
const KmRate kAll[] = {KmRate::Current, KmRate::CurrentSalesperson, KmRate::Planning,
                       KmRate::PlanningSalesperson};

// The settings key of each rate, in section Factors.
const char* KeyOf(KmRate which) {
    switch (which) {
    case KmRate::Current:
        return "KmRateThisYear";
    case KmRate::CurrentSalesperson:
        return "KmRateThisYearSman";
    case KmRate::Planning:
        return "KmRateNextYear";
    case KmRate::PlanningSalesperson:
        break;
    }
    // The planning salesperson rate reaches this return after the switch.
    return "KmRateNextYearSman";
}

float readRate(const char* key, float current) {
    const QString name = QString::fromLatin1(key);
    // The rate in memory, as text, is the fallback, so a missing setting keeps it. The text is
    // read first with a "." decimal point, then in the user's locale. If neither reading works, a
    // TypeMismatch failure names the setting.
    const QString text = GetSetting(kFactors, name, RateText(current)).trimmed();
    bool ok = false;
    float value = text.toFloat(&ok); // written with "." by this program
    if (!ok) value = QLocale().toFloat(text, &ok);
    if (!ok)
        throw Failure(
            FailureNo::TypeMismatch,
            QStringLiteral("Type mismatch: the setting Factors/%1 holds \"%2\", not a rate.")
                .arg(name, text));
    return value;
}

// A typed rate: the locale's number forms, and a plain decimal point everywhere.
bool ReadTypedRate(const QString& text, float* out) {
    long double x;
    // NumericValue is tried first so that the locale's forms are read; a plain decimal point read
    // by toFloat is the fallback.
    if (NumericValue(text, &x)) {
        *out = static_cast<float>(x);
        return true;
    }
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    if (ok) *out = v;
    return ok;
}
} // namespace

QString RateText(float rate) {
    // The shortest text that reads back as the same single-precision number.
    for (int digits = 1; digits <= 9; ++digits) {
        const QString t = QString::number(static_cast<double>(rate), 'g', digits);
        if (t.toFloat() == rate) return t;
    }
    return QString::number(static_cast<double>(rate), 'g', 9);
}

namespace {
float RateOf(const Currency& rate) {
    return static_cast<float>(rate.toDouble());
}

// The default rates of a year after the 2015 edition's: its year data's, and for the
// planning year that year's data when there is, else the current year's.
void SetConstantsFromYearData() {
    QString error;
    // When the current year's data or either of its rates is missing, a warning names the year
    // file (or the load error) and the function returns, leaving the rates at the zeros
    // SetConstants set.
    const std::optional<YearData> current = YearData::Load(CurrentYear(), &error);
    const std::optional<Currency> general = current ? current->perKm(false) : std::nullopt;
    const std::optional<Currency> sales = current ? current->perKm(true) : std::nullopt;
    if (!general || !sales) {
        MsgBox(Tr(QStringLiteral("The %1 per km rates were not found: %2\nSet them with File, "
                                 "Set per km rates for operating cost benefit."),
                  QStringLiteral("Les coûts/km de %1 sont introuvables : %2\nEntrez-les avec "
                                 "Fichier, Coûts/km pour le calcul d'avantage."))
                   .arg(CurrentYearText(), current ? YearData::FileName(CurrentYear()) : error),
               Buttons::Ok, Icon::Warning);
        return;
    }
    // Both years first take the current year's rates; the planning year's data replaces the
    // planning rates only when it has both of them.
    SetKmRates(RateOf(*general), RateOf(*sales));
    const std::optional<YearData> planning = YearData::Load(PlanningYear(), nullptr);
    const std::optional<Currency> nextGeneral = planning ? planning->perKm(false) : std::nullopt;
    const std::optional<Currency> nextSales = planning ? planning->perKm(true) : std::nullopt;
    if (nextGeneral && nextSales) {
        KmRateOf(KmRate::Planning) = RateOf(*nextGeneral);
        KmRateOf(KmRate::PlanningSalesperson) = RateOf(*nextSales);
    }
}
} // namespace

void SetConstants() {
    try {
        if (!IsEditionYear()) {
            // Outside the edition year the rates are zeroed first, so a failed load leaves 0
            // rather than older values.
            SetKmRates(0.0f, 0.0f);
            SetConstantsFromYearData();
            return;
        }
        CoreState& c = Core();
        // In the edition year both years get the fixed rates: 0.27 general and 0.24 for
        // salespersons.
        c.KmRateThisYear = 0.27f;
        c.KmRateThisYearSman = 0.24f;
        c.KmRateNextYear = 0.27f;
        c.KmRateNextYearSman = 0.24f;
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.SetConstants"));
    }
}

void LoadConstants() {
    // The defaults must be set first, because each becomes the fallback text that readRate passes
    // to the settings.
    SetConstants();
    for (KmRate which : kAll)
        KmRateOf(which) = readRate(KeyOf(which), KmRateOf(which));
}

float GetPerKmRate(const QString& prompt, float currentRate) {
    try {
        const QString title =
            Tr(QStringLiteral("Enter per km rate for operating cost benefit calculation"),
               QStringLiteral("Écrivez le montant pour le calcul d'avantage relatif aux frais de "
                              "fonctionnement"));
        for (;;) {
            QString proposed = RateText(currentRate);
            // The proposal uses a comma where the locale writes decimals with one.
            if (LocaleUsesDecimalComma()) proposed.replace(QLatin1Char('.'), QLatin1Char(','));
            const QString answer = InputBox(prompt, title, proposed);
            // An empty answer keeps the current rate. Otherwise the box reappears after each
            // refusal until a rate is accepted; an exception gives 0.
            if (answer.isEmpty()) return currentRate;
            QString refusal;
            if (const std::optional<float> rate = ReadPerKmRate(answer, &refusal)) return *rate;
            MsgBox(refusal);
        }
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.GetPerKmRate"));
        return 0.0f;
    }
}

std::optional<float> ReadPerKmRate(const QString& text, QString* refusal) {
    float rate = 0;
    // Refused values are text that does not read as a number, text that reads as NaN, and rates
    // below 0 or above 0.99; both bounds are allowed. refusal must point to a string, because it
    // is written on every refusal.
    if (!ReadTypedRate(text, &rate) || std::isnan(rate)) {
        *refusal = Tr(QStringLiteral("Rate must be numeric"),
                      QStringLiteral("Le montant doit être numérique"));
        return std::nullopt;
    }
    if (rate > 0.99f || rate < 0.0f) {
        *refusal = Tr(QStringLiteral("Rate must be between 0.00 and 0.99"),
                      QStringLiteral("Le montant doit être entre 0,00 et 0,99"));
        return std::nullopt;
    }
    return rate;
}

// Returns a reference into the shared CoreState, so assigning to it changes the rate that every
// formula reads.
float& KmRateOf(KmRate which) {
    CoreState& c = Core();
    switch (which) {
    case KmRate::Current:
        return c.KmRateThisYear;
    case KmRate::CurrentSalesperson:
        return c.KmRateThisYearSman;
    case KmRate::Planning:
        return c.KmRateNextYear;
    case KmRate::PlanningSalesperson:
        break;
    }
    return c.KmRateNextYearSman;
}

void SetKmRates(float general, float salespersons) {
    KmRateOf(KmRate::Current) = KmRateOf(KmRate::Planning) = general;
    KmRateOf(KmRate::CurrentSalesperson) = KmRateOf(KmRate::PlanningSalesperson) = salespersons;
}

void SaveKmRate(KmRate which) {
    // The rate is written with RateText, so readRate reads the same float back.
    SaveSetting(kFactors, QLatin1String(KeyOf(which)), RateText(KmRateOf(which)));
}

void GetConstants() {
    try {
        CoreState& c = Core();
        const QString standard = Tr(QStringLiteral(" standard per km rate "),
                                    QStringLiteral(" - montant par kilomètre "));
        const QString sales = Tr(
            QStringLiteral(" per km rate for employees involved in selling or leasing automobiles"),
            QStringLiteral(" - montant par kilomètre pour les employés qui travaille comme "
                           "vendeur ou agent de location"));
        const QString cur = CurrentYearText();
        const QString plan = PlanningYearText();
        // Each prompt starts from the rate in memory, and all four rates are saved afterwards,
        // changed or not.
        c.KmRateThisYear = GetPerKmRate(cur + standard, c.KmRateThisYear);
        c.KmRateThisYearSman = GetPerKmRate(cur + sales, c.KmRateThisYearSman);
        c.KmRateNextYear = GetPerKmRate(plan + standard, c.KmRateNextYear);
        c.KmRateNextYearSman = GetPerKmRate(plan + sales, c.KmRateNextYearSman);
        for (KmRate which : kAll)
            SaveKmRate(which);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.GetConstants"));
    }
}

void ResetConstants() {
    try {
        const QString cur = CurrentYearText();
        const QString plan = PlanningYearText();
        const QString message =
            InFrench()
                ? QStringLiteral("Voulez vous remettre les coûts/km pour le calcul d'avantage de "
                                 "frais de fonctionnement") +
                      QStringLiteral(" pour les années ") + cur + QStringLiteral(" et ") + plan +
                      QStringLiteral(" par défaut?")
                : QStringLiteral("Click Yes to reset the ") + cur + QStringLiteral(" and ") + plan +
                      QStringLiteral(" per kilometre rates for operating cost benefit calculation "
                                     "to their") +
                      QStringLiteral(" default values. ") +
                      QStringLiteral("When prompted with the default rates, press Enter to") +
                      QStringLiteral(" leave as is, or enter a new value.");
        if (!Confirm(message, Tr(QStringLiteral("Reset Default Per Km Rates?"),
                                 QStringLiteral("Remettre les coûts/km?"))))
            return;
        // SetConstants restores the defaults without reading the settings, so the prompts offer
        // the defaults and GetConstants saves whatever is accepted over the old settings.
        SetConstants();
        GetConstants();
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("MainScrn.mnuFileResetConstants_Click"));
    }
}
