// Times the preview window on the offscreen platform: from a change of one of the main window's
// controls until the preview has drawn its picture and comparison strip anew and repainted, for a
// sample of 300 characters; also the longest slice of the size pass that follows.
//
// previewbench FAMILY POINT_SIZE REPEATS [cjk]
// With "cjk" the input box holds U+4E00..U+9FA5 (20,902 characters) instead of the sample, so the
// size pass covers a whole large font.
#include "mainwindow.h"
#include "previewwin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 300 characters: 240 hanzi in lines of 30 and 60 ASCII.
QString sample300()
{
    QString text;
    int hanzi = 0;
    for (ushort code = 0x4e00; hanzi < 240; code += 83, ++hanzi) {
        text.append(QChar(code));
        if (hanzi % 30 == 29)
            text.append(QLatin1Char('\n'));
    }
    const QString ascii
        = QStringLiteral("The quick brown fox jumps over the lazy dog, 0123456789.");
    while (text.size() < 300)
        text.append(ascii.at((text.size()) % ascii.size()));
    return text.left(300);
}

struct Figures
{
    double median = 0;
    double worst = 0;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: previewbench FAMILY POINT_SIZE REPEATS\n");
        return 2;
    }
    const int repeats = qMax(1, args.at(3).toInt());
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    MainWindow window;
    window.setMessageSink([](QMessageBox::Icon, const QString &, const QString &) {});
    window.show();
    auto *input = window.findChild<QPlainTextEdit *>(QStringLiteral("pte_input"));
    QFont font = input->font();
    font.setFamily(args.at(1));
    font.setPointSize(args.at(2).toInt());
    input->setFont(font);
    const QString sample = sample300();
    QString inputText = sample;
    if (args.size() > 4 && args.at(4) == QLatin1String("cjk")) {
        inputText.clear();
        for (ushort code = 0x4e00; code <= 0x9fa5; ++code)
            inputText.append(QChar(code));
    }
    input->setPlainText(inputText);
    std::printf("input_characters %d\n", int(inputText.size()));
    window.findChild<QAction *>(QStringLiteral("action_preview"))->trigger();
    auto *preview = window.findChild<PreviewWin *>();
    preview->resize(900, 720);
    preview->setSampleText(sample);

    bool updated = false;
    QObject::connect(preview, &PreviewWin::pictureUpdated, [&] { updated = true; });
    const auto settle = [&] {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 300 || !preview->sizesComplete())
            QApplication::processEvents();
    };

    // The longest turn of the event loop while the size pass runs after a change.
    qint64 longestTurn = 0;
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestTurn = qMax(longestTurn, sinceBeat.nsecsElapsed());
        sinceBeat.restart();
    });

    auto *height = window.findChild<QSpinBox *>(QStringLiteral("spin_fontH"));
    auto *offset = window.findChild<QSpinBox *>(QStringLiteral("spin_vh"));
    auto *bpp = window.findChild<QComboBox *>(QStringLiteral("combo_bpp"));
    auto *type = window.findChild<QComboBox *>(QStringLiteral("combo_type"));
    auto *ascii = window.findChild<QCheckBox *>(QStringLiteral("check_ascii"));

    struct Change
    {
        const char *name;
        std::function<void()> apply; // changes the control to another value
    };
    const std::vector<Change> changes {
        { "glyph height", [&] { height->setValue(height->value() == 999 ? 18 : 999); } },
        { "vertical offset", [&] { offset->setValue(offset->value() == 0 ? 2 : 0); } },
        { "bits per pixel", [&] { bpp->setCurrentIndex((bpp->currentIndex() + 1) % 3); } },
        { "type", [&] { type->setCurrentIndex((type->currentIndex() + 1) % 3); } },
        { "ASCII switch", [&] { ascii->setChecked(!ascii->isChecked()); } },
        { "conversion font size",
            [&] {
                const int base = args.at(2).toInt();
                QFont f = input->font();
                f.setPointSize(f.pointSize() == base ? base + 1 : base);
                input->setFont(f);
            } },
    };

    std::printf("sample_characters %d\n", int(sample.size()));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int zoom : { 1, 4, 8 }) {
        preview->setZoom(zoom);
        settle();
        for (const Change &change : changes) {
            std::vector<double> ms;
            for (int k = 0; k < repeats; ++k) {
                updated = false;
                QElapsedTimer clock;
                clock.start();
                change.apply();
                while (!updated && clock.elapsed() < 5000)
                    QApplication::processEvents();
                if (!updated) {
                    std::fprintf(stderr, "previewbench: no update after %s\n", change.name);
                    return 1;
                }
                preview->repaint(); // the picture and the strip on the screen
                ms.push_back(clock.nsecsElapsed() / 1e6);
                longestTurn = 0;
                sinceBeat.start();
                beat.start();
                settle();
                beat.stop();
            }
            const Figures f = figures(ms);
            std::printf(
                "zoom %d, %-22s median %6.1f ms  worst %6.1f ms  longest turn after %5.1f ms\n",
                zoom, change.name, f.median, f.worst, longestTurn / 1e6);
        }
    }
    return 0;
}
