#pragma once
// Version of the program, shown in the system information and compared by the update notice.
#include <QString>
inline const QString kProgramVersion = QStringLiteral("9.4");
