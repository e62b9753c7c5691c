#pragma once

#include <QString>
#include <QVariant>

// GST/HST and PST on a vehicle's cost, as the vehicle window's "Calculate Tax"
// proposes them: four amounts in whole dollars, as text.
struct SalesTaxInput {
    QString cost; // the cost (or lease payment) as typed
    bool leased = false;
    QString gstRate; // percent, as typed (purchased vehicles)
    QString pstRate;
    QVariant province; // the employee's province
};

struct SalesTaxResult {
    QString gst; // current year
    QString pst;
    QString gstPlan; // planning year
    QString pstPlan;
};

SalesTaxResult CalculateSalesTax(const SalesTaxInput& in);
