#pragma once

#include <QString>

// "major.minor.revision", computed once.
QString AppVersion();
// Last-modified date of the program file in the locale's medium date form; empty
// when it cannot be read. Never reports a failure.
QString AppExeDate();
