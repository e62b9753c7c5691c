#include "provinces.h"

#include "conversions.h"
#include "core_state.h"
#include "error_reporter.h"

QStringList ProvinceCodes() {
    return {QStringLiteral("AB"), QStringLiteral("BC"), QStringLiteral("MB"), QStringLiteral("NB"),
            QStringLiteral("NF"), QStringLiteral("NS"), QStringLiteral("NT"), QStringLiteral("ON"),
            QStringLiteral("PE"), QStringLiteral("QC"), QStringLiteral("SK"), QStringLiteral("YT")};
}

void ProvSetup() {
    try {
        for (const QString& code : ProvinceCodes()) ListSetup(Core().ProvList, code);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.ProvSetup"));
    }
}
