#include "sales_tax.h"

#include "conversions.h"
#include "currency.h"
#include "provinces.h"
#include "text_forms.h"

namespace {
// The tax on an amount, rounded to cents, as the field shows it: whole dollars.
QString TaxText(Currency base, float rate) {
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
    } else {
        // A purchase keeps the rates in force when the vehicle was bought.
        gst = gstPlan = static_cast<float>(CCurX(in.gstRate).toDouble() / 100.0);
        pst = pstPlan = static_cast<float>(CCurX(in.pstRate).toDouble() / 100.0);
    }
    const bool taxOnTax = IsTaxOnTax(in.province);
    const Currency cost = CCurX(in.cost);

    SalesTaxResult out;
    out.gst = TaxText(cost, gst);
    out.pst = TaxText(cost + (taxOnTax ? CCurX(out.gst) : Currency()), pst);
    out.gstPlan = TaxText(cost, gstPlan);
    out.pstPlan = TaxText(cost + (taxOnTax ? CCurX(out.gstPlan) : Currency()), pstPlan);
    return out;
}
