// Command-line front end: the same conversion as the window, without a display.
#include "cliconvert.h"
#include "climessages.h"
#include "clioptions.h"
#include "clisettings.h"
#include "clisystem.h"
#include "cliinputs.h"
#include "charsets.h"
#include "fonttype.h"

#include <QApplication>

#include <cstdio>
#include <new>

using namespace Cli;

namespace {

// Qt's own diagnostics (font and platform chatter) would drown the tool's one-line messages;
// only its critical and fatal messages get through.
void qtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printLine("", message);
}

} // namespace

int main(int argc, char *argv[])
{
    prepareStandardStreams();
    QStringList arguments;
    const QString undecodable = commandLineArguments(argc, argv, arguments);
    if (!undecodable.isEmpty())
        return fail(undecodable);
    const CliParseResult parsed = parseCliArguments(arguments);
    if (!parsed.ok())
        return fail(parsed.error + QStringLiteral(" (see --help)"), ExitUsage);
    if (parsed.options.help) {
        std::fputs(cliUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (parsed.options.charsetHelp) {
        std::fputs(builtInCharsetHelp().toUtf8().constData(), stdout);
        return 0;
    }
    if (parsed.options.typeHelp) {
        std::fputs(fontTypeHelp().toUtf8().constData(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s %s\n", programName, FONTGEN_VERSION);
        return 0;
    }

    // The settings file comes first: the DPI it holds decides how point sizes become pixels.
    SettingsRecord record = firstStartSettings();
    QStringList notices;
    if (parsed.options.configFile) {
        const QString problem = loadConfig(parsed.options, record, notices);
        if (!problem.isEmpty())
            return fail(problem);
    }
    if (parsed.options.listOutputs)
        return listOutputs(parsed.options, record);

    // Drawing needs no display (on Windows the system's own platform, which needs none either),
    // and point sizes follow the DPI asked for. A desktop's scaling of its screens (say,
    // exported for the window) would change that DPI and the hinting.
    qputenv("QT_QPA_PLATFORM", conversionPlatform());
    qputenv("QT_FONT_DPI", QByteArray::number(conversionDpi(parsed.options, record)));
    for (const char *scaling : { "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_DEVICE_PIXEL_RATIO",
             "QT_USE_PHYSICAL_DPI" })
        qunsetenv(scaling);
    qInstallMessageHandler(qtMessages);
    int qtArgc = 1;
    char *qtArgv[] = { argv[0], nullptr };
    QApplication app(qtArgc, qtArgv);
    try {
        return convert(parsed.options, record, notices);
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("not enough memory for this conversion"));
    }
}
