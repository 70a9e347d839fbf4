// The shared push-button style sheet, with the button's object name in both selectors.
#include "buttonstyle.h"

QString buttonStyleSheet(const QString &objectName)
{
    const QString face = QStringLiteral("color: rgb(255, 255, 255);\n"
                                        "%1background-color: rgb(%2);\n"
                                        "border-style: outset;\n"
                                        "/*border-width:2px;*/\n"
                                        "border-radius:10px;\n"
                                        "border-color: beige;\n"
                                        "font: bold 14px;\n"
                                        "\n"
                                        "padding:6px;\n"
                                        "}");
    return QStringLiteral("QPushButton#") + objectName + QStringLiteral(" {\n")
           + face.arg(QStringLiteral("\t"), QStringLiteral("255, 110, 151"))
           + QStringLiteral("\nQPushButton#") + objectName + QStringLiteral(":pressed{\n")
           + face.arg(QString(), QStringLiteral("179, 179, 179"));
}
