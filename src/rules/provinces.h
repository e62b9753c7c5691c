#pragma once

#include <QString>
#include <QStringList>

// The twelve province codes, in order.
QStringList ProvinceCodes();
// Appends the codes to the program's province list (done once at start-up).
void ProvSetup();
