/*
 * Fills a combo box with every code in the core state's province list, reporting any exception
 * through HandleError.
 */
#include "province_combo.h"

#include "core_state.h"
#include "error_reporter.h"

#include <QComboBox>

void LoadComboProv(QComboBox* combo) {
    try {
        for (const QString& code : Core().ProvList)
            combo->addItem(code);
    } catch (const std::exception& e) {
        HandleError(e, QStringLiteral("KrbW.LoadComboProv"));
    }
}
