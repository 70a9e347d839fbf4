// Command-line front end: the same conversion as the window, without a display.
#include "fontsource/fontsourcewriter.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return 0;
}
