// The shared push-button style sheet, with the button's object name in both selectors.
#include "buttonstyle.h"

// Fills one template twice, for the normal and the pressed state, so that both share their shape
// and differ only in colour and indent.
QString buttonStyleSheet(const QString &objectName, int dpi)
{
    const QString face = QStringLiteral("color: rgb(255, 255, 255);\n"
                                        "%1background-color: rgb(%2);\n"
                                        "border-style: outset;\n"
                                        "/*border-width:2px;*/\n"
                                        "border-radius:%3px;\n"
                                        "border-color: beige;\n"
                                        "font: bold %4px;\n"
                                        "\n"
                                        "padding:%5px;\n"
                                        "}");
    // The first arg() replaces %1 and %2 together; each later one takes the lowest number left, so
    // their order is radius, font size, padding: 10, 14 and 6 at 96 DPI.
    const auto wear = [&](const QString &indent, const QString &colour) {
        return face.arg(indent, colour)
            .arg(dpiScaled(10, dpi))
            .arg(dpiScaled(14, dpi))
            .arg(dpiScaled(6, dpi));
    };
    // The template ends with the closing brace, so only the opening one is written here.
    return QStringLiteral("QPushButton#") + objectName + QStringLiteral(" {\n")
           + wear(QStringLiteral("\t"), QStringLiteral("255, 110, 151"))
           + QStringLiteral("\nQPushButton#") + objectName + QStringLiteral(":pressed{\n")
           + wear(QString(), QStringLiteral("179, 179, 179"));
}
