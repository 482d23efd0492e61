#pragma once

#include <QString>

// The program title every message box carries.
inline QString titoloProgramma() { return QStringLiteral("Ordivo"); }
