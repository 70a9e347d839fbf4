// "外部字体": the glyphs go into a flash image of entries and ink boxes (binary()); the C file
// keeps the runs of codes, a read function made of the settings' header line and read statement,
// and the glue that finds a code in its runs and reads the glyph from the image when it is drawn.
#include "externalwriter.h"

#include "ctemplate.h"
#include "fixedtext.h"
#include "flashimage.h"
#include "fonttype.h"
#include "fontwriter.h"
#include "glyphsampler.h"
#include "readfunctioncheck.h"

#include <cstring>

namespace {

const QChar LineFeed = QLatin1Char('\n');
constexpr qint64 ImageLimit = 1024LL * 1024 * 1024; // bytes a QByteArray holds with room to spare

const QString Template = QStringLiteral("external/external.c");

QString hexCode(ushort code)
{
    QString text = QStringLiteral("0x");
    appendHex4(text, code);
    return text;
}

} // namespace

QString externalRefusal(const ConversionRequest &request, const GlyphPlan &plan)
{
    const QString readRefusal = readFunctionRefusal(request.incText, request.funText);
    if (!readRefusal.isEmpty())
        return readRefusal;

    // Entries and boxes no larger than the full cells.
    qint64 imageBound
        = ExternalImage::HeaderSize + qint64(plan.characters.size()) * ExternalImage::EntrySize;
    for (int advance : plan.advances)
        imageBound += qint64(bytesPerLine(advance, plan.bpp)) * plan.ySize;
    if (imageBound > ImageLimit)
        return QStringLiteral("外部字体映像可能超过1 GB/The external font image could exceed 1 GB "
                              "(%1 MB at most)")
            .arg(imageBound / (1000 * 1000));
    return QString();
}

namespace {

class ExternalWriter : public FontWriter
{
public:
    explicit ExternalWriter(const ConversionRequest &request)
        : m_request(request)
    { }

    QString refusal(const GlyphPlan &plan) const override;
    qint64 estimatedLength(const GlyphPlan &plan) const override;
    int modelContent() const override { return FontModel::InkBitmaps; }
    void finish(FontModel &model, TextSink &out) override;
    QByteArray binary() const override { return m_image; }

private:
    void buildImage(FontModel &model);
    QString sourceText(const FontModel &model) const;

    const ConversionRequest &m_request;
    QByteArray m_image;
};

QString ExternalWriter::refusal(const GlyphPlan &plan) const
{
    return externalRefusal(m_request, plan);
}

qint64 ExternalWriter::estimatedLength(const GlyphPlan &plan) const
{
    // The fixed text, and a line per run at most.
    return 8192 + 12 * m_request.fontName.size() + m_request.incText.size()
        + m_request.funText.size() + qint64(plan.characters.size()) * 32;
}

void ExternalWriter::finish(FontModel &model, TextSink &out)
{
    if (model.glyphs().empty())
        return;
    buildImage(model);
    if (!keepGoing())
        return;
    out.write(sourceText(model));
}

// The header, an entry per glyph in code order, then the ink boxes in that order. Every byte is
// written once: the boxes are copied in the order the model keeps them, each released as soon as
// it is in place, so the image's pages and the model's chunks are not held in memory twice.
void ExternalWriter::buildImage(FontModel &model)
{
    using namespace ExternalImage;
    const std::vector<FontModel::Glyph> &glyphs = model.glyphs();
    const int count = model.foundCount();
    const int bitmapsStart = HeaderSize + count * EntrySize;
    m_image = QByteArray(int(bitmapsStart + model.bitmapBytes()), Qt::Uninitialized);
    std::vector<int> entryOf(glyphs.size(), -1);
    for (int k = 0; k < count; ++k) {
        if (!keepGoing())
            return;
        const FontModel::Glyph &g = model.foundGlyph(k);
        entryOf[size_t(model.byCode()[size_t(k)])] = k;
        const int at = HeaderSize + k * EntrySize;
        putLittleEndian(m_image, at, g.box.isEmpty() ? 0 : quint32(bitmapsStart + model.bitmapOffset(k)), 4);
        m_image[at + 4] = char(g.advance);
        m_image[at + 5] = char(g.box.left);
        m_image[at + 6] = char(g.box.top);
        m_image[at + 7] = char(g.box.width);
        m_image[at + 8] = char(g.box.height);
    }
    char *bitmaps = m_image.data() + bitmapsStart;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (!keepGoing())
            return;
        const FontModel::Glyph &g = glyphs[k];
        if (entryOf[k] < 0 || g.box.isEmpty())
            continue;
        std::memcpy(
            bitmaps + model.bitmapOffset(entryOf[k]), model.bitmap(g), size_t(model.bitmapSize(g)));
        model.releaseBitmap(g);
    }

    writeImageHeader(m_image, Magic, FormatVersion, count);
}

QString ExternalWriter::sourceText(const FontModel &model) const
{
    using namespace ExternalImage;
    const quint32 crc = quint32(uchar(m_image.at(12))) | quint32(uchar(m_image.at(13))) << 8
        | quint32(uchar(m_image.at(14))) << 16 | quint32(uchar(m_image.at(15))) << 24;
    const int bppIndex = qBound(0, m_request.bppIndex, 2);
    const int buffer = qMax(HeaderSize, qMax(EntrySize, model.largestBitmap()));
    const QString &name = m_request.fontName;

    QString runs;
    for (const CodeRange &run : model.runs()) {
        const QString entry = QStringLiteral("    {") + hexCode(run.first) + QStringLiteral(", ")
            + QString::number(run.firstGlyph) + QStringLiteral("},");
        runs += entry.leftJustified(20) + QStringLiteral("/* ..") + hexCode(run.last)
            + QStringLiteral(" */\n");
    }

    // The user's texts are values: nothing in them is filled.
    CTemplate::Fill fill;
    fill.fontName = name;
    fill.imageFileName = imageFileNameInComments(m_request);
    const auto value = [&fill](const char *placeholder, const QString &text) {
        fill.values.insert(QLatin1String(placeholder), text);
    };
    value("QV_INCLUDE_LINE", m_request.incText.isEmpty() ? QString() : m_request.incText + LineFeed);
    value("QV_GLYPHS", QString::number(model.foundCount()));
    value("QV_GLYPHS_UL", QString::number(model.foundCount()) + QStringLiteral("UL"));
    value("QV_BPP", QString::number(model.bpp()));
    value("QV_FORMAT", FixedText::bitmapFormat(bppIndex));
    value("QV_HEIGHT", QString::number(model.ySize()));
    value("QV_SIZE", QString::number(m_image.size()));
    value("QV_SIZE_UL", QString::number(m_image.size()) + QStringLiteral("UL"));
    value("QV_CRC", QStringLiteral("0x%1UL").arg(crc, 8, 16, QLatin1Char('0')));
    value("QV_SETTINGS", FixedText::settingsLines(m_request) + LineFeed);
    value("QV_HEADER_TABLE", imageHeaderTable(m_image, name));
    value("QV_RUNS", runs);
    value("QV_BUFFER", QString::number(buffer));
    value("QV_READ_STATEMENT", m_request.funText);

    QString text = FixedText::headerComment() + LineFeed;
    text += licenceComment(m_request, model.plan());
    text += fontSourcesComment(model.plan(), m_request.font);
    text += CTemplate::filled(Template, QStringLiteral("source"), fill);
    FixedText::Operations parts;
    parts.name = name;
    parts.height = name + QStringLiteral("_HEIGHT");
    parts.charInfoBody = CTemplate::filled(Template, QStringLiteral("charInfo"), fill);
    parts.drawCharBody = CTemplate::filled(Template, QStringLiteral("drawChar"), fill);
    parts.afterInit = imageCheckFunctions(
        QStringLiteral("g_font_buf"), QStringLiteral("__read_font("), name);
    text += FixedText::operations(parts);
    return text;
}

// The image holds the header, an entry and the ink box of each glyph; the C file keeps a copy of
// the header, 4 bytes a run and a 16-entry CRC table of unsigned long (as wide as a pointer on
// the usual targets).
FlashSize externalFlashSize(const FontModel &model, int pointerSize)
{
    using namespace ExternalImage;
    constexpr int RunBytes = 4;
    constexpr int CrcEntries = 16;
    FlashSize size;
    size.image = HeaderSize + qint64(model.foundCount()) * EntrySize + model.bitmapBytes();
    size.fontData = HeaderSize + qint64(model.runs().size()) * RunBytes + CrcEntries * pointerSize;
    return size;
}

std::unique_ptr<FontWriter> makeExternalWriter(const ConversionRequest &request)
{
    return std::make_unique<ExternalWriter>(request);
}

const char *const externalNames[]
    = { "g_font_buf", "__read_font", "__find_entry", "__read_entry", nullptr };
const char *const externalHeaders[] = { "string.h", nullptr };

} // namespace

extern const FontTypeInfo externalFontType = {
    FontType::External,
    "external",
    QT_TRANSLATE_NOOP("MainWindow", "外部字体"),
    QT_TRANSLATE_NOOP("MainWindow",
        "外部字体：点阵写入 .bin 映像，放在外部（SPI）闪存，经“设置外部字体读取函数”读取；"
        "内部闪存只留编码表和函数\n"
        "External: the bitmaps go into a .bin image for an external (SPI) flash, read by the "
        "function set in 设置外部字体读取函数; internal flash keeps only the code table and the "
        "functions"),
    "the glyphs in a flash image NAME.bin for an external (SPI or QSPI) flash, read through "
    "--fun-text; the C file keeps the runs of codes and checks the image",
    true, // writes NAME.bin
    FontModel::InkBoxes, // its size needs the ink box of every glyph
    externalNames,
    externalHeaders,
    makeExternalWriter,
    externalFlashSize,
};
