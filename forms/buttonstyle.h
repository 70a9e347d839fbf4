// The style sheet every push button of the tool wears: pink face, grey while pressed.
#pragma once

#include <QString>

QString buttonStyleSheet(const QString &objectName);
