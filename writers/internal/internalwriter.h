// "内部字体": the fixed text of its file, for the tests that check the file line by line.
#pragma once

#include <QString>

namespace InternalType {

// The include line and the three type definitions (26 lines).
extern const QString declarations;

// Character lookup, font operations, operations table, handle and init function (73 lines),
// ending with "//end font".
QString glueBlock(const QString &name, int bppIndex);

} // namespace InternalType
