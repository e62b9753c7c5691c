/*
 * Works out the GST and PST amounts of a vehicle for the current and the planning year as
 * whole-dollar texts. A leased vehicle takes the province rates from the rate files, replaced by
 * month averages from the year data when LeaseRates finds them. A purchased vehicle uses the rates
 * given in the input for both years. Where the province taxes tax, the PST base includes the GST
 * amount as shown. RatesOnDay and PassengerPstRate read the day's rates and the PST price bands
 * from cached YearData, and they give none in the edition year.
 */
#include "sales_tax.h"

#include "conversions.h"
#include "currency.h"
#include "program_year.h"
#include "provinces.h"
#include "text_forms.h"
#include "year_data.h"

namespace {
// The tax on an amount, rounded to cents, as the field shows it: whole dollars.
QString TaxText(Currency base, float rate) {
    // The tax is base times rate, rounded by RoundCur and formatted by FormatCur0. For example,
    // 25000 × 0.13 = 3250.
    return FormatCur0(QVariant::fromValue(RoundCur(
        QVariant::fromValue(Currency::fromDouble(base.toDouble() * static_cast<double>(rate))))));
}
} // namespace

SalesTaxResult CalculateSalesTax(const SalesTaxInput& in) {
    float gst, pst, gstPlan, pstPlan;
    if (in.leased) {
        // A lease pays the rates of each year.
        gst = GSTRate(in.province);
        pst = PSTRate(in.province);
        gstPlan = GSTRateNextYear(in.province);
        pstPlan = PSTRateNextYear(in.province);
        // After the 2015 edition, month by month where a rate changes within a year.
        const QString prov = CStrX(in.province).trimmed().toUpper();
        // LeaseRates gives none in the edition year or when any month lacks rates; the rate-file
        // values then stay.
        if (const auto r = LeaseRates(prov, CurrentYear(), in.available, in.returned)) {
            gst = static_cast<float>(r->gst.toDouble() / 100.0);
            pst = static_cast<float>(r->pst.toDouble() / 100.0);
        }
        if (const auto r = LeaseRates(prov, PlanningYear(), in.available, in.returned)) {
            gstPlan = static_cast<float>(r->gst.toDouble() / 100.0);
            pstPlan = static_cast<float>(r->pst.toDouble() / 100.0);
        }
    } else {
        // A purchase keeps the rates in force when the vehicle was bought.
        gst = gstPlan = static_cast<float>(CCurX(in.gstRate).toDouble() / 100.0);
        pst = pstPlan = static_cast<float>(CCurX(in.pstRate).toDouble() / 100.0);
    }
    const bool taxOnTax = IsTaxOnTax(in.province);
    const Currency cost = CCurX(in.cost);

    SalesTaxResult out;
    out.gst = TaxText(cost, gst);
    // The GST is read back from its shown text. For a cost of 20000 at 5% GST, the GST is 1000;
    // PST at 9.5% is then taken on 21000, giving 1995. Both years use IsTaxOnTax from the current
    // rate file.
    out.pst = TaxText(cost + (taxOnTax ? CCurX(out.gst) : Currency()), pst);
    out.gstPlan = TaxText(cost, gstPlan);
    out.pstPlan = TaxText(cost + (taxOnTax ? CCurX(out.gstPlan) : Currency()), pstPlan);
    return out;
}

std::optional<DayRates> RatesOnDay(const QString& province, const QDate& day) {
    // Gives none for an invalid day, for a year with no cached data, or when either rate is
    // missing for the province on that day.
    if (IsEditionYear() || !day.isValid()) return std::nullopt;
    const YearData* data = YearData::Cached(day.year());
    if (!data) return std::nullopt;
    const std::optional<Currency> gst = data->gstRate(province, day);
    const std::optional<Currency> pst = data->pstRate(province, day);
    if (!gst || !pst) return std::nullopt;
    return DayRates{*gst, *pst};
}

namespace {
// The rate of the highest band the price reaches; nothing below the first.
std::optional<Currency> BandRate(const QVector<YearData::PriceBand>& bands, Currency price) {
    // Walks from the last band to the first, so the bands must ascend by fromPrice. With bands
    // from 0 at 7 and from 55000 at 10, a price of 60000 gives 10 and a price of 40000 gives 7.
    for (auto band = bands.crbegin(); band != bands.crend(); ++band)
        if (price >= band->fromPrice) return band->ratePercent;
    return std::nullopt;
}
} // namespace

std::optional<Currency> PassengerPstRate(const QString& province, const QDate& day, Currency price,
                                         const FigureLookup& lookup, bool* unknown) {
    *unknown = false;
    if (IsEditionYear() || !day.isValid()) return std::nullopt;
    const YearData* data = YearData::Cached(day.year());
    if (!data) return std::nullopt;
    // The published band the price falls in.
    if (const auto rate = BandRate(data->pstPassengerBands(province, day), price)) return rate;
    // Below them: the bands nobody published, from the price where they start.
    const std::optional<Currency> from = data->pstPassengerFrom(province, day);
    if (!from || price < *from) return std::nullopt;
    // An empty lookup, no answer, or a text that FigureBands cannot parse marks the bands unknown.
    const std::optional<QString> given =
        lookup ? lookup(FigureNeed::PassengerBands(day.year(), province)) : std::nullopt;
    const std::optional<QVector<YearData::PriceBand>> user =
        given ? FigureBands(*given) : std::nullopt;
    if (!user) {
        *unknown = true;
        return std::nullopt;
    }
    // Still none when the price lies below the first band the user gave.
    return BandRate(*user, price);
}

std::optional<DayRates> LeaseRates(const QString& province, int year, const QDate& available,
                                   const QDate& returned) {
    if (IsEditionYear()) return std::nullopt;
    const QDate first(year, 1, 1), last(year, 12, 31);
    // The period is clamped to the year: an empty or earlier available date means 1 January, and
    // an empty or later returned date means 31 December.
    const QDate from = IsEmptyDate(available) || available < first ? first : available;
    const QDate to = IsEmptyDate(returned) || returned > last ? last : returned;
    if (from > to) return RatesOnDay(province, first);
    Currency gst, pst;
    int months = 0;
    // Each month from the start month to the end month counts once, whatever its days. From 15
    // March to 10 June gives 4 months: PST 8, 8, 10 and 10 averages to 9. One missing month voids
    // the whole result.
    for (int m = from.month(); m <= to.month(); ++m) {
        const std::optional<DayRates> r = RatesOnDay(province, QDate(year, m, 1));
        if (!r) return std::nullopt;
        gst += r->gst;
        pst += r->pst;
        ++months;
    }
    // Here from ≤ to within one year, so months is at least 1.
    return DayRates{Currency::fromDouble(gst.toDouble() / months),
                    Currency::fromDouble(pst.toDouble() / months)};
}
