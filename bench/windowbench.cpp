// Times one conversion of the real main window on the offscreen platform: from the click on
// "开始转换" until the text is in the output box and the event loop is idle, the glyph pass, the
// longest pause of the event loop measured with a timer heartbeat, and when the text can be
// copied (the click has returned, the window takes input again, and the box's plain text, what
// "复制" and "保存" take, has been read once).
//
// windowbench TEXT_FILE BPP FAMILY POINT_SIZE HEARTBEAT_MS [OUTPUT_FILE]
#include "mainwindow.h"
#include "conversiondriver.h"
#include "settingsrecord.h"
#include "textdecoding.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

constexpr qint64 QuietMs = 1000; // no layout work for this long: the window is idle

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr,
            "usage: windowbench TEXT_FILE BPP FAMILY POINT_SIZE HEARTBEAT_MS "
            "[OUTPUT_FILE]\n");
        return 2;
    }
    QFile textFile(args.at(1));
    if (!textFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString text = normalizedInputText(QString::fromUtf8(textFile.readAll()));
    const int bpp = args.at(2).toInt();
    const int heartbeatMs = args.at(5).toInt();

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    SettingsRecord settings;
    setFallbackSettings(settings);
    settings.Bpp = bpp == 4 ? 2 : bpp == 2 ? 1 : 0;
    settings.FontFamily = args.at(3);
    settings.FontPoint = args.at(4).toInt();
    saveSettingsFile(settingsFileName, settings);

    MainWindow window;
    window.setMessageSink([](QMessageBox::Icon, const QString &, const QString &message) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.left(200)));
    });
    window.show();
    window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"))->setPlainText(text);
    QPlainTextEdit *output = window.findChild<QPlainTextEdit *>(QStringLiteral("tb_output"));
    const int total = conversionCharacters(text, true).size();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    qint64 lastBeat = -1;
    qint64 longestPause = 0;
    qint64 longestPauseEnd = 0;
    qint64 glyphStart = -1;
    qint64 glyphEnd = -1;
    qint64 lastLayout = -1;
    QTimer heartbeat;
    heartbeat.setInterval(heartbeatMs);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastBeat >= 0 && now - lastBeat > 50 * 1000000)
            std::fprintf(stderr, "pause %lld ms ended at %.3f s\n", (now - lastBeat) / 1000000,
                         now / 1e9);
        if (lastBeat >= 0 && now - lastBeat > longestPause) {
            longestPause = now - lastBeat;
            longestPauseEnd = now;
        }
        lastBeat = now;
        if (glyphStart >= 0)
            return;
        auto *progress = window.findChild<QProgressDialog *>();
        if (!progress || !progress->isVisible())
            return;
        glyphStart = now;
        if (auto *bar = progress->findChild<QProgressBar *>()) {
            QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
                if (glyphEnd < 0 && value >= total)
                    glyphEnd = clock.nsecsElapsed();
            });
        }
    });
    const auto layoutWorked = [&] { lastLayout = clock.nsecsElapsed(); };
    // The box may lay out the document it has or one it is given.
    const auto watchLayout = [&] {
        QAbstractTextDocumentLayout *layout = output->document()->documentLayout();
        QObject::connect(layout, &QAbstractTextDocumentLayout::update, layoutWorked);
        QObject::connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, layoutWorked);
    };
    watchLayout();

    clock.start();
    heartbeat.start();
    lastBeat = clock.nsecsElapsed();
    QTest::mouseClick(
        window.findChild<QPushButton *>(QStringLiteral("btn_convert")), Qt::LeftButton);
    const qint64 clickReturned = clock.nsecsElapsed();
    // One pass of the event loop closes the last pause of the conversion; reading the text for
    // the copy is the user's command, not a pause of the conversion.
    QCoreApplication::processEvents();
    const qint64 conversionPause = longestPause;
    const QString copied = output->toPlainText();
    const qint64 copyReady = clock.nsecsElapsed();
    lastBeat = copyReady;
    longestPause = 0;
    watchLayout();

    // Let the window finish what the conversion left to the event loop (laying out the text).
    QElapsedTimer quiet;
    quiet.start();
    qint64 seenLayout = lastLayout;
    while (quiet.elapsed() < QuietMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (lastLayout != seenLayout) {
            seenLayout = lastLayout;
            quiet.restart();
        }
    }
    heartbeat.stop();
    const qint64 done = qMax(clickReturned, lastLayout);

    const QByteArray result = copied.toUtf8();
    if (args.size() > 6) {
        QFile out(args.at(6));
        if (out.open(QIODevice::WriteOnly))
            out.write(result);
    }
    std::printf("characters %d\n", total);
    std::printf("output_bytes %d\n", int(result.size()));
    std::printf("glyph_pass_s %.3f\n",
        glyphStart >= 0 && glyphEnd >= 0 ? (glyphEnd - glyphStart) / 1e9 : -1.0);
    std::printf("click_returned_s %.3f\n", clickReturned / 1e9);
    std::printf("copy_ready_s %.3f\n", copyReady / 1e9);
    std::printf("conversion_s %.3f\n", done / 1e9);
    std::printf("longest_pause_ms %lld\n", qMax(conversionPause, longestPause) / 1000000);
    std::printf("longest_pause_ended_s %.3f\n", longestPauseEnd / 1e9);
    std::printf("glyph_pass_from_s %.3f\n", glyphStart / 1e9);
    return result.isEmpty() ? 1 : 0;
}
