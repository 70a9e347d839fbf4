// The glyph renderer gives exactly the pixels of a grabbed preview label, under grey and
// sub-pixel anti-aliasing, and glyphs of their own size on a scaled screen.
#include "mainwindowform.h"
#include "glyphrenderer.h"
#include "glyphsampler.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QtTest>

namespace {

// Set in the child processes the test starts: "grey" or "subpixel" (a font set-up with that
// anti-aliasing) or "scaled" (a screen scaled by 2). All must be in place before the
// application starts. Without it the test runs on the machine's own font set-up.
const QByteArray modeVariable = "FONTGEN_RENDERER_MODE";

QByteArray mode()
{
    return qgetenv(modeVariable.constData());
}

QFont conversionFont()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(12);
    return font;
}

// ASCII (DEL included, as the ASCII block has it), common CJK punctuation, a few odd characters
// and a few hundred ideographs spread over the whole block.
QString characters()
{
    QString text;
    for (ushort code = 0x20; code <= 0x7f; ++code)
        text.append(QChar(code));
    text += QStringLiteral("，。、；：？！“”‘’（）《》【】…—");
    // Characters a text may hold that draw oddly: controls, spaces, a soft hyphen, a lone
    // surrogate, Thai and Devanagari (not in the font, drawn by a fallback or as a box).
    text += QStringLiteral("\t\n\r\u00a0\u3000\u00ad\u0e01\u0915") + QChar(0xd800);
    for (ushort code = 0x4e00; code <= 0x9fa5; code += 70)
        text.append(QChar(code));
    return text;
}

// The preview label: either the main window form's own label_img, or a stand-alone child label
// set up the same way (the window's style sheet, Qt's default alignment, no layout).
class PreviewLabel
{
public:
    PreviewLabel(const QFont &font, bool inWindowForm)
    {
        if (inWindowForm) {
            m_form.setupUi(&m_window);
            m_label = m_form.label_img;
            m_window.show();
        } else {
            m_host.resize(400, 300);
            m_label = new QLabel(&m_host);
            m_label->setObjectName(QStringLiteral("label_img"));
            m_label->setGeometry(10, 10, 101, 101);
            m_label->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\n"
                                                  "background-color: rgb(0, 0, 0);"));
            m_host.show();
        }
        m_label->setFont(font);
    }

    QImage grab(const QString &text, int width, int height)
    {
        m_label->resize(width, height);
        m_label->setText(text);
        return m_label->grab().toImage();
    }

private:
    QMainWindow m_window;
    Ui::MainWindow m_form;
    QWidget m_host;
    QLabel *m_label = nullptr;
};

// The first pixel where the top-left width x height pixels of two images differ, as text.
QString firstDifference(const QImage &rendered, const QImage &grabbed, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb a = rendered.pixel(x, y) & RGB_MASK;
            const QRgb b = grabbed.pixel(x, y) & RGB_MASK;
            if (a != b)
                return QStringLiteral("(%1,%2) rendered %3, grabbed %4")
                    .arg(x)
                    .arg(y)
                    .arg(a, 6, 16, QLatin1Char('0'))
                    .arg(b, 6, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

bool isColoured(QRgb pixel)
{
    return qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
}

bool isPartial(QRgb pixel)
{
    return qGray(pixel) > 0 && qGray(pixel) < 255;
}

// Runs this test binary again with the given functions and extra environment; returns its
// exit code and leaves its output in *output.
int runChild(
    const QStringList &functions, const QMap<QString, QString> &environment, QByteArray *output)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), functions);
    if (!child.waitForFinished(600000))
        return -1;
    *output = child.readAll();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

} // namespace

class TestRenderer : public QObject
{
    Q_OBJECT

private slots:
    void matchesGrab_data();
    void matchesGrab();
    void antialiasing();
    void matchesGrabUnderFontSetUp_data();
    void matchesGrabUnderFontSetUp();
    void glyphSizeOnScaledScreen();
    void scaledScreenChild();
};

void TestRenderer::matchesGrab_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<bool>("inWindowForm");

    QTest::newRow("1 bpp, no anti-aliasing") << 1 << false;
    QTest::newRow("4 bpp, anti-aliased") << 4 << false;
    QTest::newRow("1 bpp, window's label") << 1 << true;
    QTest::newRow("4 bpp, window's label") << 4 << true;
}

void TestRenderer::matchesGrab()
{
    QFETCH(int, bpp);
    QFETCH(bool, inWindowForm);

    const QFont font = drawingFont(conversionFont(), bpp);
    const QFontMetrics metrics(conversionFont());
    const int height = metrics.height();
    PreviewLabel label(font, inWindowForm);
    GlyphRenderer renderer(font);
    QStringList differences;
    for (QChar ch : characters()) {
        const int advance = metrics.horizontalAdvance(QString(ch));
        if (advance == 0)
            continue;
        const QImage grabbed = label.grab(QString(ch), advance, height);
        QCOMPARE(grabbed.size(), QSize(advance, height));
        renderer.render(QString(ch), advance, height);
        const QString difference = firstDifference(renderer.image(), grabbed, advance, height);
        if (!difference.isEmpty())
            differences.append(QStringLiteral("U+%1 %2")
                                   .arg(ch.unicode(), 4, 16, QLatin1Char('0'))
                                   .arg(difference));
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

// The comparison above only means something when the set-up really produces the pixels it is
// meant to: grey levels with ordinary anti-aliasing, coloured fringes with sub-pixel rendering,
// pure black and white without anti-aliasing.
void TestRenderer::antialiasing()
{
    const QFontMetrics metrics(conversionFont());
    for (int bpp : { 1, 4 }) {
        GlyphRenderer renderer(drawingFont(conversionFont(), bpp));
        int coloured = 0;
        int partial = 0;
        for (QChar ch : characters()) {
            const int advance = metrics.horizontalAdvance(QString(ch));
            renderer.render(QString(ch), advance, metrics.height());
            for (int y = 0; y < metrics.height() && advance > 0; ++y) {
                for (int x = 0; x < advance; ++x) {
                    const QRgb pixel = renderer.image().pixel(x, y);
                    coloured += isColoured(pixel);
                    partial += isPartial(pixel);
                }
            }
        }
        if (bpp == 1) {
            QCOMPARE(coloured, 0);
            QCOMPARE(partial, 0);
        } else {
            QVERIFY(partial > 0);
            if (mode() == "grey")
                QCOMPARE(coloured, 0);
            if (mode() == "subpixel")
                QVERIFY(coloured > 0);
        }
    }
}

void TestRenderer::matchesGrabUnderFontSetUp_data()
{
    QTest::addColumn<QString>("setUp");

    QTest::newRow("grey anti-aliasing") << "grey";
    QTest::newRow("sub-pixel anti-aliasing (rgba=rgb)") << "subpixel";
}

void TestRenderer::matchesGrabUnderFontSetUp()
{
    QFETCH(QString, setUp);
    if (!mode().isEmpty())
        QSKIP("runs in the parent process only");
    QByteArray output;
    const int code = runChild({ QStringLiteral("antialiasing"), QStringLiteral("matchesGrab") },
        { { QString::fromLatin1(modeVariable), setUp },
            { QStringLiteral("FONTCONFIG_FILE"),
                QStringLiteral(FONTGEN_TEST_DATA "/fontconfig/%1.conf").arg(setUp) } },
        &output);
    QVERIFY2(code == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestRenderer::antialiasing()"), output.constData());
    QVERIFY2(output.contains("PASS   : TestRenderer::matchesGrab(4 bpp, anti-aliased)"),
        output.constData());
    QVERIFY2(output.contains("PASS   : TestRenderer::matchesGrab(4 bpp, window's label)"),
        output.constData());
}

// On a screen scaled by 2 a grab of the label is twice as large, and a sampler reading its
// top-left corner would store a cropped, enlarged glyph. The renderer draws at a ratio of 1, so
// a glyph is its advance by the font height and the whole character is in it. Qt turns the
// default hinting off while the screen is scaled; the drawing font asks for the hinting the font
// has on an unscaled screen, so the pixels are the ones this unscaled process draws.
void TestRenderer::glyphSizeOnScaledScreen()
{
    if (!mode().isEmpty())
        QSKIP("runs in the parent process only");
    QByteArray output;
    const int code = runChild({ QStringLiteral("scaledScreenChild"), QStringLiteral("-silent") },
        { { QString::fromLatin1(modeVariable), QStringLiteral("scaled") },
            { QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2") } },
        &output);
    QVERIFY2(code == 0, output.constData());

    const QFontMetrics metrics(conversionFont());
    for (int bpp : { 1, 4 }) {
        GlyphRenderer renderer(drawingFont(conversionFont(), bpp));
        SampleParams params;
        params.bpp = bpp;
        for (QChar ch : QStringLiteral("Ag中文龍")) {
            const int advance = metrics.horizontalAdvance(QString(ch));
            renderer.render(QString(ch), advance, metrics.height());
            const QByteArray rows
                = sampleGlyph(renderer.image(), advance, metrics.height(), params).toUtf8();
            const QByteArray block = "glyph " + QByteArray::number(bpp) + ' ' + QString(ch).toUtf8()
                + '\n' + rows + "\nend\n";
            QVERIFY2(output.contains(block), block.constData());
        }
    }
}

void TestRenderer::scaledScreenChild()
{
    if (mode() != "scaled")
        QSKIP("runs in the scaled child process only");
    QCOMPARE(qApp->devicePixelRatio(), 2.0);

    const QFontMetrics metrics(conversionFont());
    const int height = metrics.height();
    for (int bpp : { 1, 4 }) {
        const QFont font = drawingFont(conversionFont(), bpp);
        PreviewLabel label(font, false);
        GlyphRenderer renderer(font);
        SampleParams params;
        params.bpp = bpp;
        for (QChar ch : QStringLiteral("Ag中文龍")) {
            const int advance = metrics.horizontalAdvance(QString(ch));
            QCOMPARE(label.grab(QString(ch), advance, height).size(), QSize(advance, height) * 2);
            renderer.render(QString(ch), advance, height);
            QCOMPARE(renderer.image().devicePixelRatio(), 1.0);
            const QString rows = sampleGlyph(renderer.image(), advance, height, params);
            printf("glyph %d %s\n%s\nend\n", bpp, QString(ch).toUtf8().constData(),
                rows.toUtf8().constData());
        }
    }
    fflush(stdout);
}

QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
