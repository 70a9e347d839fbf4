// The preview: laying out and painting sampled levels, the flash each output type takes, and the
// window following the main window's controls, choosing a row, exporting and keeping its state.
#include "programrun.h"
#include "testsupport.h"

#include "conversiondriver.h"
#include "fixedtext.h"
#include "flashsizepass.h"
#include "fontmodel.h"
#include "fonttype.h"
#include "glyphpass.h"
#include "previewpicture.h"
#include "previewwin.h"
#include "settingsrecord.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

const QString Wqy = QStringLiteral("WenQuanYi Micro Hei");

ConversionRequest wqyRequest(const QString &text, int bppIndex = 2)
{
    ConversionRequest request;
    request.text = text;
    request.font = QFont(Wqy);
    request.font.setPointSize(12);
    request.bppIndex = bppIndex;
    return request;
}

QSet<QRgb> colorsOf(const QImage &image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    return colors;
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void blending_data();
    void blending();
    void layout_data();
    void layout();
    void zoomGridAndFrames();
    void longPictureIsWholePastThePainterLimit();
    void partsAreThePicturesPixels_data();
    void partsAreThePicturesPixels();
    void flashSizesMatchTheCompiledFiles_data();
    void flashSizesMatchTheCompiledFiles();
    void previewKeysInTheSettingsFile();

    void init();
    void cleanup();
    void sampleStartsFromTheInput_data();
    void sampleStartsFromTheInput();
    void followsTheMainWindowControls();
    void rowsChooseModeAndDepth();
    void sizeLineAndExport();
    void longSampleAtEightTimesShowsEveryLine();
    void shortWindowKeepsTheStripRowsWhole_data();
    void shortWindowKeepsTheStripRowsWhole();
    void stateSurvivesASave();
    void placement_data();
    void placement();
    void opensClearOfTheControls();
    void longSampleAndHugeGeometryFromTheSettings();
    void keptGeometryFollowsTheDpi_data();
    void keptGeometryFollowsTheDpi();
    void sampleBoxKeepsToTheLimit();

private:
    PreviewWin *openPreview();

    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    QVector<CapturedMessage> m_messages;
};

void TestPreview::blending_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("top");
    QTest::addColumn<QRgb>("ink");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<QRgb>("expected");

    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    QTest::newRow("1 bpp off") << 0 << 1 << white << black << black;
    QTest::newRow("1 bpp on") << 1 << 1 << white << black << white;
    QTest::newRow("2 bpp 1 of 3") << 1 << 3 << white << black << qRgb(85, 85, 85);
    QTest::newRow("4 bpp 8 of 15, rounded") << 8 << 15 << white << black << qRgb(136, 136, 136);
    QTest::newRow("black on white, 4 of 15") << 4 << 15 << black << white << qRgb(187, 187, 187);
    QTest::newRow("colours, 2 of 3")
        << 2 << 3 << qRgb(255, 128, 0) << qRgb(0, 0, 90) << qRgb(170, 85, 30);
}

void TestPreview::blending()
{
    QFETCH(int, level);
    QFETCH(int, top);
    QFETCH(QRgb, ink);
    QFETCH(QRgb, background);
    QFETCH(QRgb, expected);
    QCOMPARE(blendedColor(level, top, ink, background), expected);
}

// Characters follow each other at their advance; a line feed or a glyph passing the wrap width
// starts a line one glyph height further down.
void TestPreview::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wrapWidth");
    QTest::addColumn<QVector<QPoint>>("positions"); // in units of (16 px, line height)
    QTest::addColumn<int>("lines");

    QTest::newRow("one line") << QStringLiteral("中文字") << 0
                              << QVector<QPoint> { { 0, 0 }, { 1, 0 }, { 2, 0 } } << 1;
    QTest::newRow("line feed, carriage return dropped")
        << QStringLiteral("中\r\n文\n\n字") << 0 << QVector<QPoint> { { 0, 0 }, { 0, 1 }, { 0, 3 } }
        << 4;
    QTest::newRow("wrapped at two glyphs")
        << QStringLiteral("中文字体") << 40
        << QVector<QPoint> { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } } << 2;
    QTest::newRow("a glyph wider than the wrap stays on its line")
        << QStringLiteral("中文") << 10 << QVector<QPoint> { { 0, 0 }, { 0, 1 } } << 2;
}

void TestPreview::layout()
{
    QFETCH(QString, text);
    QFETCH(int, wrapWidth);
    QFETCH(QVector<QPoint>, positions);
    QFETCH(int, lines);

    ConversionRequest request = wqyRequest(text);
    request.glyphHeight = 18;
    const PreviewGlyphs glyphs = PreviewGlyphs::sample(request, text);
    QVERIFY(glyphs.isValid());
    QCOMPARE(glyphs.lineHeight(), 18);
    QCOMPARE(glyphs.glyph(QChar(0x4e2d))->advance, 16);
    const PreviewLayout layout = layOutPreview(text, glyphs, wrapWidth);
    QCOMPARE(layout.cells.size(), positions.size());
    int widest = 0;
    for (int i = 0; i < positions.size(); ++i) {
        QCOMPARE(layout.cells[i].position, QPoint(positions[i].x() * 16, positions[i].y() * 18));
        widest = qMax(widest, positions[i].x() * 16 + 16);
    }
    QCOMPARE(layout.size, QSize(widest, lines * 18));
}

// Zoom makes every pixel a square, the grid comes from 4x, and the frames mark what the font
// lacks (red, as the conversion's warning names it) and what the font will not hold (orange).
void TestPreview::zoomGridAndFrames()
{
    // DejaVu Sans has no ideographs; "A" is not among the characters converted.
    ConversionRequest request = wqyRequest(QStringLiteral("中"));
    request.font.setFamily(QStringLiteral("DejaVu Sans"));
    request.includeAscii = false;
    const QString text = QStringLiteral("中A");
    const PreviewGlyphs glyphs = PreviewGlyphs::sample(request, text);
    QVERIFY(glyphs.isValid());
    QCOMPARE(glyphs.missing(), QStringLiteral("中"));
    QCOMPARE(glyphs.outsideFont(), QStringLiteral("A"));
    QVERIFY(glyphs.glyph(QChar(0x4e2d))->missing);
    QVERIFY(!glyphs.glyph(QLatin1Char('A'))->missing);
    const PreviewLayout layout = layOutPreview(text, glyphs);

    PreviewStyle style;
    style.frames = false;
    style.grid = false;
    const QImage plain = drawPreview(glyphs, layout, style);
    QCOMPARE(plain.size(), layout.size);
    for (int zoom : { 2, 3, 4, 8 }) {
        style.zoom = zoom;
        const QImage zoomed = drawPreview(glyphs, layout, style);
        QCOMPARE(zoomed.size(), layout.size * zoom);
        QCOMPARE(zoomed.scaled(layout.size, Qt::IgnoreAspectRatio, Qt::FastTransformation), plain);
    }

    style.grid = true;
    style.zoom = 3;
    QCOMPARE(colorsOf(drawPreview(glyphs, layout, style)), colorsOf(plain));
    style.zoom = 4;
    const QImage grid = drawPreview(glyphs, layout, style);
    // The lines are the first row and column of each square; the rest shows the pixel.
    QVERIFY(!colorsOf(grid).subtract(colorsOf(plain)).isEmpty());
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            QCOMPARE(grid.pixel(4 * x + 1, 4 * y + 1), plain.pixel(x, y));
            if (x > 0 && plain.pixel(x, y) == qRgb(0, 0, 0))
                QVERIFY(grid.pixel(4 * x, 4 * y + 1) != plain.pixel(x, y));
        }
    }

    style.grid = false;
    style.frames = true;
    const QImage framed = drawPreview(glyphs, layout, style);
    const int aLeft = glyphs.glyph(QChar(0x4e2d))->advance * 4;
    QCOMPARE(framed.pixel(0, 0), MissingFrameColor);
    QCOMPARE(framed.pixel(aLeft, framed.height() - 1), OutsideFrameColor);
    QCOMPARE(
        framed.pixel(aLeft / 2, framed.height() / 2), plain.pixel(aLeft / 8, plain.height() / 2));

    style.ink = qRgb(0, 0, 0);
    style.background = qRgb(255, 255, 255);
    style.frames = false;
    const QImage inverted = drawPreview(glyphs, layout, style);
    const QImage normal = drawPreview(
        glyphs, layout, PreviewStyle { 4, false, qRgb(255, 255, 255), qRgb(0, 0, 0), false });
    QImage expected = normal;
    expected.invertPixels();
    QCOMPARE(inverted, expected);
}

// A sample of many lines at 8x, its picture far taller than a painter draws in one piece (32,767
// pixels): "A" is framed in orange, the grid is on.
struct LongPicture
{
    static constexpr int Lines = 300;
    PreviewGlyphs glyphs;
    PreviewLayout layout;
    PreviewStyle style;
    int lineHeight = 0; // in the picture

    LongPicture()
    {
        QString text = QStringLiteral("中A");
        for (int line = 1; line < Lines; ++line)
            text += QStringLiteral("\n中A");
        ConversionRequest request = wqyRequest(QStringLiteral("中"));
        request.includeAscii = false;
        glyphs = PreviewGlyphs::sample(request, text);
        layout = layOutPreview(text, glyphs);
        style.zoom = 8;
        lineHeight = glyphs.lineHeight() * style.zoom;
    }
};

// Every line of the long picture has the pixels of the second, the last one too.
void TestPreview::longPictureIsWholePastThePainterLimit()
{
    const LongPicture sample;
    QVERIFY(sample.glyphs.isValid());
    const QImage picture = drawPreview(sample.glyphs, sample.layout, sample.style);
    QCOMPARE(picture.size(), sample.layout.size * 8);
    QVERIFY(picture.height() > 40000);
    // The second line: the first has no grid line above it.
    const QImage second = picture.copy(0, sample.lineHeight, picture.width(), sample.lineHeight);
    QVERIFY(colorsOf(second).contains(OutsideFrameColor));
    for (const int line : { 100, 250, LongPicture::Lines - 1 })
        QVERIFY2(picture.copy(0, line * sample.lineHeight, picture.width(), sample.lineHeight)
                == second,
            qPrintable(QStringLiteral("line %1").arg(line)));
}

// A part of the picture, as a window draws what it shows, has the whole picture's pixels there,
// whatever the zoom, and across the tiles the whole one is drawn in.
void TestPreview::partsAreThePicturesPixels_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("area");

    QTest::newRow("1x, the top left corner") << 1 << QRect(0, 0, 20, 9);
    QTest::newRow("3x, off the pixel squares") << 3 << QRect(7, 101, 13, 37);
    QTest::newRow("4x, across the first tile's edge") << 4 << QRect(3, 2040, 70, 20);
    QTest::newRow("8x, past the painter's limit") << 8 << QRect(11, 40003, 50, 301);
    QTest::newRow("8x, the last rows and beyond") << 8 << QRect(0, 45000, 4000, 4000);
}

void TestPreview::partsAreThePicturesPixels()
{
    QFETCH(int, zoom);
    QFETCH(QRect, area);
    LongPicture sample;
    sample.style.zoom = zoom;
    const QImage picture = drawPreview(sample.glyphs, sample.layout, sample.style);
    const QRect inside = area & picture.rect();
    QVERIFY(!inside.isEmpty());
    const QImage part = drawPreviewPart(sample.glyphs, sample.layout, sample.style, area);
    QCOMPARE(part.size(), inside.size());
    QCOMPARE(part, picture.copy(inside));

    // A picture larger than an image holds (here 76 GB) is not made; its parts still are.
    sample.layout.size = QSize(60000, 5000);
    sample.style.zoom = 8;
    QVERIFY(drawPreview(sample.glyphs, sample.layout, sample.style).isNull());
    QCOMPARE(drawPreviewPart(sample.glyphs, sample.layout, sample.style, QRect(0, 39000, 50, 60))
                 .size(),
        QSize(50, 60));
}

// The sizes the preview shows are the bytes a compiler lays out for the bitmaps, tables and
// descriptor of each type's file, all of its data but the operations table (on a 32-bit target
// when gcc can build one, else on this machine), and the external image's exact size; the
// compact file's summary comment states the same count.
void TestPreview::flashSizesMatchTheCompiledFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<int>("bppIndex");
    QTest::addColumn<int>("glyphHeight");
    QTest::addColumn<QStringList>("sources"); // in the command line's form

    QString cjk;
    for (ushort code = 0x4e00; code < 0x4e00 + 300; code += 3)
        cjk.append(QChar(code));
    cjk += QStringLiteral("一丁七万丈三上下"); // some in runs with the spread ones
    QTest::newRow("ASCII and hanzi, 4 bpp") << cjk << true << 2 << 999 << QStringList();
    QTest::newRow("hanzi without ASCII, 1 bpp") << cjk << false << 0 << 999 << QStringList();
    QTest::newRow("control characters and blanks, 2 bpp, cropped")
        << QStringLiteral("\t中\n文 \u3000") + cjk << true << 1 << 12 << QStringList();
    QTest::newRow("no ASCII block, control characters")
        << QStringLiteral("文A\n\tz") + cjk << false << 2 << 999 << QStringList();
    // Extra sources: the characters of each slice of the size pass come from their own fonts,
    // wherever the slice begins.
    const QString digits = QStringLiteral("family=DejaVu Sans,size=14,chars=0123456789,rule=override");
    const QString icons = QStringLiteral(
        "file=/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf,chars=U+F000-U+F0FF");
    QString withIcons = cjk;
    for (ushort code = 0xf000; code < 0xf100; code += 5)
        withIcons.append(QChar(code));
    QTest::newRow("a digits font over hanzi and ASCII, 4 bpp")
        << cjk << true << 2 << 999 << QStringList { digits };
    QTest::newRow("digits and icons, 2 bpp, cropped")
        << withIcons << true << 1 << 14 << QStringList { digits, icons };
    QTest::newRow("icons without ASCII, 1 bpp")
        << QStringLiteral("0123") + withIcons << false << 0 << 999 << QStringList { icons };
}

void TestPreview::flashSizesMatchTheCompiledFiles()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    QFETCH(int, bppIndex);
    QFETCH(int, glyphHeight);
    QFETCH(QStringList, sources);

    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (gcc.isEmpty() || nm.isEmpty())
        QSKIP("gcc and nm are needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    ConversionRequest request = wqyRequest(text, bppIndex);
    request.includeAscii = ascii;
    request.glyphHeight = glyphHeight;
    request.fontName = QStringLiteral("sz");
    request.funText = QStringLiteral("memcpy(g_font_buf,pFontAddr+offset,size);");
    for (const QString &text : qAsConst(sources)) {
        FontSource source;
        QVERIFY(parseFontSourceText(text, source));
        request.sources.append(source);
    }
    GlyphPlan plan;
    QString message;
    QCOMPARE(planGlyphs(request, plan, message), ConversionResult::Status::Done);
    // In slices, as the window runs it.
    FontModel model(plan, ascii, flashSizeContent());
    for (int at = 0; at < plan.characters.size();)
        at = addGlyphs(model, plan, at, 37);
    QVERIFY(model.complete());
    model.finish(model.added());
    // The preview's pass gives every type the flash of that model.
    FlashSizePass pass;
    QCOMPARE(pass.start(request, message), ConversionResult::Status::Done);
    QCOMPARE(pass.characters(), plan.characters.size());
    while (!pass.complete())
        pass.step(53);
    for (size_t k = 0; k < fontTypes().size(); ++k) {
        QVERIFY(pass.knows(k));
        const FlashSize expected = fontTypes()[k]->flashSize(model, FlashSizePass::PointerBytes);
        QCOMPARE(pass.size(k).fontData, expected.fontData);
        QCOMPARE(pass.size(k).image, expected.image);
    }

    for (const FontTypeInfo *type : fontTypes()) {
        request.type = type->type;
        const ConversionResult result = writeFontSource(request);
        QVERIFY2(result.status == ConversionResult::Status::Done, qPrintable(result.message));
        const QString source = dir.filePath(QStringLiteral("sz%1.c").arg(int(type->type)));
        QVERIFY(writeAll(source, result.text.toUtf8()));
        const QString object = source + QStringLiteral(".o");
        const QStringList compile { QStringLiteral("-std=c99"), QStringLiteral("-Os"),
            QStringLiteral("-w"),
            QStringLiteral("-I") + QStringLiteral(FONTGEN_TEST_DATA "/roundtrip"),
            QStringLiteral("-Dsz_ADDR=0x90000000"), QStringLiteral("-c"), source,
            QStringLiteral("-o"), object }; // the external image mapped where a firmware might
        // A 32-bit build where the compiler has a 32-bit C library (the external type includes
        // <string.h>), else one for this machine.
        const bool m32 = runProgram(gcc, QStringList { QStringLiteral("-m32") } + compile,
            QString(), 120000, Channels::Merged).ok();
        if (!m32) {
            const ProgramRun built = runProgram(gcc, compile, QString(), 120000, Channels::Merged);
            QVERIFY2(built.ok(), built.output.constData());
        }
        const int pointerSize = m32 ? 4 : int(sizeof(void *));
        const FlashSize size = type->flashSize(model, pointerSize);
        const ProgramRun symbols = runProgram(nm,
            { QStringLiteral("-S"), QStringLiteral("-t"), QStringLiteral("d"),
                QStringLiteral("--defined-only"), object },
            QString(), 120000, Channels::Merged);
        QVERIFY(symbols.ok());
        qint64 data = 0; // read-only data and data: the bitmaps and tables
        for (const QByteArray &line : symbols.output.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 4 && QByteArray("rRdD").contains(fields[2]))
                data += fields[1].toLongLong();
        }
        // The count leaves out the operations table, the same in every file.
        QCOMPARE(size.fontData + FixedText::operationsTableBytes(pointerSize), data);
        QCOMPARE(size.image, qint64(result.binary.size()));
        if (type->writesImage)
            QCOMPARE(int(model.byCode().size()),
                int(quint8(result.binary.at(6)) | quint8(result.binary.at(7)) << 8));
        // The compact file's own summary gives the same count for a 32-bit target.
        const QRegularExpressionMatch inAll
            = QRegularExpression(QStringLiteral("\\n \\*   in all +([0-9,]+)  "))
                  .match(result.text);
        QCOMPARE(inAll.hasMatch(), type->type == FontType::Compact);
        if (inAll.hasMatch())
            QCOMPARE(inAll.captured(1).remove(QLatin1Char(',')).toLongLong(),
                type->flashSize(model, 4).fontData);
    }
}

// The preview's keys are read like the others (a wrong type is ignored) and written only once
// the preview has been opened, so a file of a user who never opened it keeps its bytes.
void TestPreview::previewKeysInTheSettingsFile()
{
    SettingsRecord record;
    QVERIFY(!serializeSettings(record).contains("Preview"));
    QCOMPARE(parseSettings("{\"PreviewOpen\": true, \"PreviewZoom\": 5.5, \"PreviewText\": "
                           "\"字\\n体\", \"PreviewColors\": \"1\", \"PreviewGeometry\": 3}",
                 record),
        SettingsParse::Object);
    QCOMPARE(record.PreviewOpen, true);
    QCOMPARE(record.PreviewZoom, 6);
    QCOMPARE(record.PreviewText, QStringLiteral("字\n体"));
    QCOMPARE(record.PreviewColors, 0);
    QVERIFY(record.PreviewGeometry.isEmpty());
    SettingsRecord again;
    QCOMPARE(parseSettings(serializeSettings(record), again), SettingsParse::Object);
    QCOMPARE(again.PreviewOpen, true);
    QCOMPARE(again.PreviewZoom, 6);
    QCOMPARE(again.PreviewText, record.PreviewText);
    QCOMPARE(serializeSettings(again), serializeSettings(record));
}

void TestPreview::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void TestPreview::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

// A window with WenQuanYi Micro Hei as the conversion font and its preview open.
PreviewWin *TestPreview::openPreview()
{
    if (!m_window) {
        m_window = std::make_unique<MainWindow>();
        captureMessages(*m_window, m_messages);
        auto *input = child<QPlainTextEdit>(m_window.get(), "pte_input");
        QFont font = input->font();
        font.setFamily(Wqy);
        font.setPointSize(12);
        input->setFont(font);
        input->setPlainText(QStringLiteral("你好，世界！预览"));
        m_window->show();
    }
    child<QAction>(m_window.get(), "action_preview")->trigger();
    auto *preview = m_window->findChild<PreviewWin *>();
    if (preview)
        preview->setZoom(1);
    return preview;
}

// A first preview takes the first 200 characters of the input box, or a Chinese and ASCII
// sample when the box holds nothing but blanks.
void TestPreview::sampleStartsFromTheInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("sample");

    QString long250;
    for (int k = 0; k < 250; ++k)
        long250.append(QChar(0x4e00 + k));
    QTest::newRow("empty") << QString() << PreviewWin::pangram();
    QTest::newRow("blanks") << QStringLiteral(" \n ") << PreviewWin::pangram();
    QTest::newRow("250 characters") << long250 << long250.left(200);
    QTest::newRow("short, with a line break") << QStringLiteral("中\nA") << QStringLiteral("中\nA");
}

void TestPreview::sampleStartsFromTheInput()
{
    QFETCH(QString, input);
    QFETCH(QString, sample);

    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    child<QPlainTextEdit>(m_window.get(), "pte_input")->setPlainText(input);
    child<QAction>(m_window.get(), "action_preview")->trigger();
    auto *preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview);
    QCOMPARE(preview->sampleText(), sample);
    QVERIFY(PreviewWin::pangram().contains(QStringLiteral("天")));
    QVERIFY(PreviewWin::pangram().contains(QStringLiteral("fox")));
}

// Each conversion control reaches the picture: through the controls themselves, with the event
// loop running as it does for a user.
void TestPreview::followsTheMainWindowControls()
{
    PreviewWin *preview = openPreview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QCOMPARE(preview->windowTitle(), QStringLiteral("预览"));
    QCOMPARE(preview->sampleText(), QStringLiteral("你好，世界！预览")); // from the input box
    QSignalSpy updated(preview, &PreviewWin::pictureUpdated);
    // The picture after the update a change brings; a null picture when none comes.
    const auto settle = [&]() -> QImage {
        updated.clear();
        return QTest::qWaitFor([&] { return updated.count() > 0; }, 5000) ? preview->picture()
                                                                          : QImage();
    };
    auto *input = child<QPlainTextEdit>(m_window.get(), "pte_input");
    const QImage start = settle();
    QCOMPARE(start.height(), QFontMetrics(input->font()).height()); // glyph height 999

    child<QSpinBox>(m_window.get(), "spin_fontH")->setValue(14);
    QCOMPARE(settle().height(), 14);
    child<QSpinBox>(m_window.get(), "spin_vh")->setValue(3);
    const QImage moved = settle();
    QCOMPARE(moved.height(), 14);
    child<QSpinBox>(m_window.get(), "spin_vh")->setValue(0);
    const QImage back = settle();
    QVERIFY(!back.isNull() && back != moved);

    child<QComboBox>(m_window.get(), "combo_bpp")->setCurrentIndex(2);
    QVERIFY(colorsOf(settle()).size() > 4);
    child<QComboBox>(m_window.get(), "combo_bpp")->setCurrentIndex(0);
    QCOMPARE(colorsOf(settle()).size(), 2);
    child<QComboBox>(m_window.get(), "combo_bpp")->setCurrentIndex(2);
    QVERIFY(colorsOf(settle()).size() > 4);

    QFont font = input->font();
    font.setPointSize(24);
    input->setFont(font);
    child<QSpinBox>(m_window.get(), "spin_fontH")->setValue(999);
    QCOMPARE(settle().height(), QFontMetrics(font).height());

    // Characters the conversion will not hold are framed: ASCII off, then a sample character
    // that is not in the input box.
    child<QCheckBox>(m_window.get(), "check_ascii")->setChecked(false);
    preview->setSampleText(QStringLiteral("你好A"));
    QVERIFY(!settle().isNull());
    QCOMPARE(preview->glyphs().outsideFont(), QStringLiteral("A"));
    QVERIFY(preview->missingLine().contains(QStringLiteral("A U+0041")));
    input->setPlainText(QStringLiteral("你好A"));
    QVERIFY(!settle().isNull());
    QVERIFY(preview->glyphs().outsideFont().isEmpty());
    QVERIFY(preview->missingLine().isEmpty());

    // A font that lacks the ideographs: framed in red and named, as the conversion names them.
    font.setFamily(QStringLiteral("DejaVu Sans"));
    input->setFont(font);
    QVERIFY(!settle().isNull());
    QCOMPARE(preview->glyphs().missing(), QStringLiteral("你好"));
    QVERIFY(preview->missingLine().contains(QStringLiteral("你 U+4F60, 好 U+597D")));
    QCOMPARE(preview->picture().pixel(0, 0), MissingFrameColor);
}

// Clicking a comparison row chooses its coverage mode, as the coverage-mode dialog does, and its
// bit depth in the main window's selector.
void TestPreview::rowsChooseModeAndDepth()
{
    PreviewWin *preview = openPreview();
    QVERIFY(preview);
    preview->picture();
    const auto shownRow = [preview](const char *name) {
        auto *row = preview->findChild<QWidget *>(QString::fromLatin1(name));
        return row && row->isVisible() ? row : nullptr;
    };
    QTRY_VERIFY(shownRow("row_compare_6"));
    QCOMPARE(m_window->coverageMode(), 0);
    QWidget *row = shownRow("row_compare_2"); // mode 2
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(m_window->coverageMode(), 2);
    QVERIFY(m_window->conversionRequest().coverage == coverageForMode(2));
    // The strip is drawn anew: its bit-depth rows now use mode 2.
    const auto depthRowOfMode2 = [&]() -> QWidget * {
        QWidget *shown = shownRow("row_compare_6"); // 4 bpp
        if (!shown)
            return nullptr;
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            if (label->text().startsWith(coverageModeName(2)))
                return shown;
        }
        return nullptr;
    };
    QTRY_VERIFY(depthRowOfMode2());
    row = depthRowOfMode2();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(child<QComboBox>(m_window.get(), "combo_bpp")->currentIndex(), 2);
    QCOMPARE(m_window->coverageMode(), 2);
}

// The size line names every type's flash, the chosen type in bold; the picture goes into a PNG
// at the current zoom.
void TestPreview::sizeLineAndExport()
{
    PreviewWin *preview = openPreview();
    QVERIFY(preview);
    QTRY_VERIFY_WITH_TIMEOUT(preview->sizesComplete(), 20000);
    QVERIFY(preview->sizeLine().contains(QStringLiteral("104个字符"))); // 96 ASCII and 8
    QVERIFY(preview->sizeLine().contains(QStringLiteral("<b>内部字体 ")));
    for (const FontTypeInfo *type : fontTypes())
        QVERIFY2(preview->sizeLine().contains(type->fileText() + QLatin1Char(' ')),
            qPrintable(preview->sizeLine()));
    child<QComboBox>(m_window.get(), "combo_type")->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(preview->sizesComplete()
            && preview->sizeLine().contains(QStringLiteral("<b>外部字体 .bin ")),
        20000);
    child<QComboBox>(m_window.get(), "combo_type")->setCurrentIndex(4);
    QTRY_VERIFY_WITH_TIMEOUT(preview->sizesComplete()
            && preview->sizeLine().contains(QStringLiteral("<b>压缩外部字体 .bin ")),
        20000);

    preview->setZoom(3);
    const QString path = m_folder->filePath(QStringLiteral("shot.png"));
    QString proposed;
    preview->setExportNameProvider([&](const QString &name) {
        proposed = name;
        return path;
    });
    QTest::mouseClick(child<QPushButton>(preview, "btn_export"), Qt::LeftButton);
    QVERIFY(proposed.endsWith(QStringLiteral(".png")));
    const QImage saved(path);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), preview->picture());
    QCOMPARE(saved.height(),
        QFontMetrics(child<QPlainTextEdit>(m_window.get(), "pte_input")->font()).height() * 3);
}

// The window shows the end of a long sample at 8x as the picture has it, not a blank past the
// painter's limit.
void TestPreview::longSampleAtEightTimesShowsEveryLine()
{
    PreviewWin *preview = openPreview();
    QVERIFY(preview);
    QString text = QStringLiteral("你好");
    for (int line = 1; line < LongPicture::Lines; ++line)
        text += QStringLiteral("\n你好");
    preview->setSampleText(text);
    preview->setZoom(8);
    const QImage picture = preview->picture();
    QVERIFY(picture.height() > 40000);
    auto *scroll = child<QScrollArea>(preview, "scroll_picture");
    auto *label = child<QLabel>(preview, "label_picture");
    QCOMPARE(label->size(), picture.size());
    for (const int fraction : { 0, 2, 3, 4 }) {
        QScrollBar *bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum() * fraction / 4);
        QCoreApplication::processEvents();
        const QRect shown
            = QRect(-label->pos(), scroll->viewport()->size()) & QRect(QPoint(0, 0), picture.size());
        QVERIFY(!shown.isEmpty());
        const QImage grabbed = label->grab(shown).toImage().convertToFormat(QImage::Format_RGB32);
        const QByteArray where = QByteArray("at ") + QByteArray::number(fraction) + "/4";
        QVERIFY2(colorsOf(grabbed).contains(qRgb(255, 255, 255)), where.constData()); // ink
        QVERIFY2(grabbed == picture.copy(shown), where.constData());
    }

    // The export writes the whole picture.
    const QString path = m_folder->filePath(QStringLiteral("long.png"));
    preview->setExportNameProvider([&](const QString &) { return path; });
    QTest::mouseClick(child<QPushButton>(preview, "btn_export"), Qt::LeftButton);
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), picture);
}

// However short the window, each row of the comparison strip keeps its whole height, none lies
// over another, and the strip scrolls to the rows it cannot show.
void TestPreview::shortWindowKeepsTheStripRowsWhole_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("zoom");

    QTest::newRow("as opened, 2x") << 0 << 2;
    QTest::newRow("short, 3x") << 420 << 3;
    QTest::newRow("the smallest, 1x") << 1 << 1;
}

void TestPreview::shortWindowKeepsTheStripRowsWhole()
{
    QFETCH(int, height);
    QFETCH(int, zoom);
    PreviewWin *preview = openPreview();
    QVERIFY(preview);
    if (height > 0)
        preview->resize(preview->width(), height);
    preview->setSampleText(QStringLiteral("你好，世界！Sources 0123\n字体来源"));
    preview->setZoom(zoom);
    preview->setShowsSources(true);
    preview->picture(); // as the pictures of the documentation are taken: then a grab
    const QImage grabbed = preview->grab().toImage();
    QVERIFY(!grabbed.isNull());

    auto *strip = child<QScrollArea>(preview, "scroll_compare");
    QWidget *rows = strip->widget();
    QVector<QRect> places;
    for (QWidget *row : rows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!row->objectName().startsWith(QLatin1String("row_compare_")))
            continue;
        QVERIFY2(row->height() >= row->minimumSizeHint().height(),
            qPrintable(QStringLiteral("%1 is %2 high of %3")
                           .arg(row->objectName())
                           .arg(row->height())
                           .arg(row->minimumSizeHint().height())));
        for (const QRect &other : qAsConst(places))
            QVERIFY2(!other.intersects(row->geometry()), qPrintable(row->objectName()));
        places << row->geometry();
    }
    QCOMPARE(places.size(), 7);
    const int bottom = places.last().bottom() + 1;
    if (bottom > strip->viewport()->height())
        QVERIFY(strip->verticalScrollBar()->maximum() >= bottom - strip->viewport()->height());
}

// Open, sample, zoom and colours go into the settings file with the next save, and the next
// start opens the preview as it was.
void TestPreview::stateSurvivesASave()
{
    PreviewWin *preview = openPreview();
    QVERIFY(preview);
    preview->setSampleText(QStringLiteral("样本 text"));
    preview->setZoom(5);
    preview->setColors(1);
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_convert"), Qt::LeftButton);
    SettingsRecord stored;
    QCOMPARE(loadSettingsFile(settingsFileName, stored), SettingsParse::Object);
    QCOMPARE(stored.PreviewOpen, true);
    QCOMPARE(stored.PreviewText, QStringLiteral("样本 text"));
    QCOMPARE(stored.PreviewZoom, 5);
    QCOMPARE(stored.PreviewColors, 1);
    QVERIFY(!stored.PreviewGeometry.isEmpty());

    m_window.reset();
    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    m_window->show();
    QTRY_VERIFY(m_window->findChild<PreviewWin *>());
    preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->sampleText(), QStringLiteral("样本 text"));
    QCOMPARE(preview->zoom(), 5);
    QCOMPARE(preview->colors(), 1);

    // Closed before the next save: the next start leaves it closed.
    preview->close();
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_convert"), Qt::LeftButton);
    QCOMPARE(loadSettingsFile(settingsFileName, stored), SettingsParse::Object);
    QCOMPARE(stored.PreviewOpen, false);
    QCOMPARE(stored.PreviewZoom, 5);
}

// Where the preview's frame goes: beside the main window when the screen has room, narrowed
// when only part of its width fits beside it, over the main window's text boxes but clear of its
// controls when nothing fits beside it; and a restored frame moved and shrunk into the screen.
void TestPreview::placement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("mainFrame"); // empty: the row places a restored frame
    QTest::addColumn<int>("controlsTop");
    QTest::addColumn<QRect>("frame"); // restored frame; for a placement, its size
    QTest::addColumn<QRect>("expected");

    const QRect wide(0, 0, 2560, 1440), laptop(0, 0, 1600, 900);
    const QRect size(0, 0, 900, 700);
    QTest::newRow("room on the right")
        << wide << QRect(100, 100, 1101, 760) << 660 << size << QRect(1201, 100, 900, 700);
    QTest::newRow("room on the left only")
        << wide << QRect(1400, 100, 1101, 760) << 660 << size << QRect(500, 100, 900, 700);
    QTest::newRow("1600x900, main window at the left: narrowed beside it")
        << laptop << QRect(0, 0, 1101, 760) << 560 << size << QRect(1101, 0, 499, 700);
    QTest::newRow("below a top panel") << QRect(0, 30, 1600, 870) << QRect(0, 30, 1101, 760) << 590
                                       << size << QRect(1101, 30, 499, 700);
    QTest::newRow("1600x900, main window centred: above its controls")
        << laptop << QRect(249, 70, 1101, 760) << 630 << size << QRect(249, 0, 900, 630);
    QTest::newRow("main window filling a small screen: fitted into it")
        << QRect(0, 0, 800, 600) << QRect(0, 0, 1101, 760) << 250 << size << QRect(0, 0, 800, 600);

    QTest::newRow("restored 10^6 x 10^6")
        << laptop << QRect() << 0 << QRect(0, 0, 1000000, 1000000) << laptop;
    QTest::newRow("restored off the screen")
        << laptop << QRect() << 0 << QRect(5000, -3000, 900, 700) << QRect(700, 0, 900, 700);
    QTest::newRow("restored on the screen stays")
        << laptop << QRect() << 0 << QRect(300, 100, 900, 700) << QRect(300, 100, 900, 700);
}

void TestPreview::placement()
{
    QFETCH(QRect, available);
    QFETCH(QRect, mainFrame);
    QFETCH(int, controlsTop);
    QFETCH(QRect, frame);
    QFETCH(QRect, expected);

    const QRect placed = mainFrame.isEmpty()
        ? PreviewWin::fittedInto(frame, available)
        : PreviewWin::placedBeside(mainFrame, controlsTop, frame.size(), available);
    QCOMPARE(placed, expected);
    QVERIFY(available.contains(placed));
}

// Opened for the first time with no room beside the main window (the test screen is 800 x 600),
// the preview covers no control of the main window and lies on the screen.
void TestPreview::opensClearOfTheControls()
{
    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    m_window->move(0, 0);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    child<QAction>(m_window.get(), "action_preview")->trigger();
    auto *preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview && preview->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    const QRect frame = preview->frameGeometry();
    QVERIFY(m_window->screen()->availableGeometry().contains(frame));
    for (const char *name : { "btn_font", "btn_clrText", "btn_delRepeat", "btn_delAscii",
             "btn_comHz", "btn_allHz", "widget_img", "btn_save", "btn_copy", "btn_convert" }) {
        auto *control = child<QWidget>(m_window.get(), QString::fromLatin1(name));
        const QRect global(control->mapToGlobal(QPoint()), control->size());
        QVERIFY2(!frame.intersects(global), name);
    }
}

namespace {

// The bytes QWidget::saveGeometry() writes (format 3.0) for a window of the given geometry.
QByteArray savedGeometry(const QRect &geometry)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << geometry << geometry << qint32(0)
           << quint8(0) << quint8(0) << qint32(800) << geometry;
    return bytes;
}

} // namespace

// A settings file with a sample of half a million characters in one line and a geometry of
// 10^6 x 10^6: the preview opens with the sample cut to what it draws, on the screen.
void TestPreview::longSampleAndHugeGeometryFromTheSettings()
{
    const QString longLine = hanziRange().repeated(24); // 501,648 characters
    SettingsRecord record;
    record.PreviewOpen = true;
    record.PreviewZoom = 8;
    record.PreviewText = longLine;
    record.PreviewGeometry
        = QString::fromLatin1(savedGeometry(QRect(10, 10, 1000000, 1000000)).toBase64());
    QVERIFY(saveSettingsFile(settingsFileName, record));

    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    m_window->show();
    QTRY_VERIFY(m_window->findChild<PreviewWin *>());
    auto *preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->sampleText(), longLine.left(PreviewWin::MaxSampleLength));
    QVERIFY(m_window->screen()->availableGeometry().contains(preview->frameGeometry()));
    QVERIFY(!preview->picture().isNull());

    // What is written back is the sample as cut.
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_convert"), Qt::LeftButton);
    SettingsRecord stored;
    QCOMPARE(loadSettingsFile(settingsFileName, stored), SettingsParse::Object);
    QCOMPARE(stored.PreviewText.size(), PreviewWin::MaxSampleLength);
}

// A geometry kept at another DPI comes back at the size its texts take at this one (the test
// runs at 96); a file without the DPI, as older ones, gives the size as kept. The next save
// records this run's DPI.
void TestPreview::keptGeometryFollowsTheDpi_data()
{
    QTest::addColumn<QString>("dpiKey"); // the key as the file holds it, or nothing
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<QSize>("opened");

    const QSize size(660, 400); // the preview's smallest is about 640 wide
    QTest::newRow("kept at 80 DPI") << QStringLiteral("\"PreviewDpi\": 80,") << size
                                    << QSize(792, 480);
    QTest::newRow("kept at 192 DPI") << QStringLiteral("\"PreviewDpi\": 192,") << size * 2
                                     << size;
    QTest::newRow("kept at this DPI") << QStringLiteral("\"PreviewDpi\": 96,") << size << size;
    QTest::newRow("an older file") << QString() << size << size;
    QTest::newRow("not a number") << QStringLiteral("\"PreviewDpi\": \"80\",") << size << size;
}

void TestPreview::keptGeometryFollowsTheDpi()
{
    QFETCH(QString, dpiKey);
    QFETCH(QSize, kept);
    QFETCH(QSize, opened);

    const QString geometry
        = QString::fromLatin1(savedGeometry(QRect(QPoint(20, 30), kept)).toBase64());
    const QString file = QStringLiteral("{\"PreviewOpen\": true, \"PreviewZoom\": 2, %1"
                                        "\"PreviewGeometry\": \"%2\"}")
                             .arg(dpiKey, geometry);
    QVERIFY(writeAll(settingsFileName, file.toUtf8()));
    m_window = std::make_unique<MainWindow>();
    captureMessages(*m_window, m_messages);
    m_window->show();
    QTRY_VERIFY(m_window->findChild<PreviewWin *>());
    auto *preview = m_window->findChild<PreviewWin *>();
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->size(), opened);

    QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_convert"), Qt::LeftButton);
    SettingsRecord stored;
    QCOMPARE(loadSettingsFile(settingsFileName, stored), SettingsParse::Object);
    QCOMPARE(stored.PreviewDpi, 96);
}

// Pasting, typing and setting the sample never take it past the limit, which the box's tooltip
// names; a pair of surrogates is not split.
void TestPreview::sampleBoxKeepsToTheLimit()
{
    PreviewWin *preview = openPreview();
    QVERIFY(preview);
    auto *box = child<QPlainTextEdit>(preview, "pte_sample");
    QVERIFY(box->toolTip().contains(QStringLiteral("2000")));
    QVERIFY(box->toolTip().contains(QStringLiteral("2,000")));
    const int limit = PreviewWin::MaxSampleLength;

    box->setPlainText(QStringLiteral("前后"));
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(1);
    box->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(hanziRange().repeated(5));
    box->paste();
    QCOMPARE(preview->sampleText(),
        QStringLiteral("前") + hanziRange().left(limit - 2) + QStringLiteral("后"));

    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("abc"));
    QCOMPARE(preview->sampleText().size(), limit);
    QVERIFY(!preview->sampleText().contains(QLatin1Char('a')));

    // A selection replaced by a paste makes room for as much as it held.
    box->selectAll();
    box->paste();
    QCOMPARE(preview->sampleText(), hanziRange().left(limit));

    // Typed at the limit, a character of two halves goes whole or not at all.
    const QString emoji = QStringLiteral("\U0001F600");
    preview->setSampleText(QString(limit - 1, QLatin1Char('x')));
    box->moveCursor(QTextCursor::End);
    QInputMethodEvent typed;
    typed.setCommitString(emoji);
    QApplication::sendEvent(box, &typed);
    QCOMPARE(preview->sampleText(), QString(limit - 1, QLatin1Char('x')));

    preview->setSampleText(QString(limit - 1, QLatin1Char('x')) + emoji);
    QCOMPARE(preview->sampleText(), QString(limit - 1, QLatin1Char('x')));
    preview->setSampleText(QStringLiteral("短"));
    QCOMPARE(preview->sampleText(), QStringLiteral("短"));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
