// Sampling, laying out and painting the preview of a sample text.
#include "previewpicture.h"

#include "coderanges.h"
#include "glyphpass.h"
#include "missingreport.h"
#include "requestcheck.h"

#include <QPainter>

#include <cstring>
#include <vector>

// Turns a sample text into a picture in three stages: sampling runs the glyph pass over the
// distinct characters, layout places them in device pixels, and drawing paints any rectangle of
// the zoomed result. Whole pictures are assembled from such rectangles, and the comparison rows
// repeat all three stages for each variant of the request. A layout cell holds only a position and
// a character, so layout and drawing must be given the same sampled glyphs. A refused request
// leaves a message instead of glyphs, which leads to an empty layout and a null whole picture.
const QRgb MissingFrameColor = qRgb(255, 0, 0);
const QRgb OutsideFrameColor = qRgb(255, 160, 0);

namespace {

// Sampling leaves these characters out, so glyph() returns null for them; layOutPreview handles
// both before it looks a glyph up.
bool isLineBreak(QChar ch)
{
    return ch == QLatin1Char('\n') || ch == QLatin1Char('\r');
}

// A placeholder for the font name: the name plays no part in drawing, so a name the conversion
// would refuse must not keep the preview from drawing.
const QString PreviewFontName = QStringLiteral("preview");

} // namespace

// Both refusals return early with only the message set, and isValid() goes by that message. The
// later steps mark each glyph with what the generated font would hold, which depends on the
// request's own text, not on the sample text.
PreviewGlyphs PreviewGlyphs::sample(const ConversionRequest &request, const QString &text)
{
    PreviewGlyphs result;
    ConversionRequest checked = request;
    checked.fontName = PreviewFontName;
    if (const std::optional<ConversionResult> refused = refusedRequest(checked)) {
        result.m_message = refused->message;
        return result;
    }

    GlyphPlan plan;
    // One flag per 16-bit code unit, so any QChar can index the table. The text "ABA" plus a line
    // feed and "B" puts just "AB" into the plan.
    std::vector<bool> seen(0x10000, false);
    for (QChar ch : text) {
        if (isLineBreak(ch) || seen[ch.unicode()])
            continue;
        seen[ch.unicode()] = true;
        plan.characters.append(ch);
    }
    QString message;
    if (planDrawing(request, plan, message) != ConversionResult::Status::Done) {
        result.m_message = message;
        return result;
    }
    result.m_bpp = plan.bpp;
    result.m_lineHeight = plan.ySize;
    result.m_editsNotApplied = plan.editsNotApplied;

    // What the generated font holds: the conversion's characters that a lookup finds.
    std::vector<bool> inFont(0x10000, false);
    // This is the request's text, not the sample. Setting flags makes repeated characters
    // harmless.
    for (QChar ch : conversionCharacters(request.text, request.includeAscii)) {
        if (foundByLookup(ch.unicode(), request.includeAscii))
            inFont[ch.unicode()] = true;
    }
    // A conversion adds the characters its edits draw.
    if (plan.edits) {
        // Edited codes count as held without the lookup test applied above.
        for (const GlyphEdit &edit : plan.edits->glyphs)
            inFont[edit.code] = true;
    }
    result.m_missing = missingCharactersOf(plan, plan.characters.size());
    std::vector<bool> missing(0x10000, false);
    // The flags give the glyph callback a direct test instead of a search through the string for
    // each glyph.
    for (QChar ch : qAsConst(result.m_missing))
        missing[ch.unicode()] = true;

    for (int k = 0; k < plan.sources.size(); ++k)
        result.m_sourceNames << fontSourceName(plan.sources.at(k).source);
    result.m_glyphs.reserve(plan.characters.size());
    runGlyphPass(plan, {}, [&](const SampledGlyph &sampled) {
        PreviewGlyph glyph;
        glyph.advance = sampled.advance;
        glyph.rows = sampled.rows;
        glyph.levels = sampled.levels;
        const ushort code = sampled.character.unicode();
        glyph.missing = missing[code];
        // Anything below -1 is folded into -1, the main font, so drawing needs only the test for a
        // negative source.
        glyph.source = qMax(sampled.source, -1);
        glyph.outsideFont = !inFont[code];
        // Missing and outside are independent marks and a glyph can carry both; drawPreviewPart
        // then picks the colour for missing.
        if (glyph.outsideFont)
            result.m_outside.append(sampled.character);
        result.m_glyphs.insert(code, glyph);
    });
    return result;
}

// The pointer refers into the hash, so it must not outlive this object or a change to it.
// Characters that were not sampled give null, which the callers test for.
const PreviewGlyph *PreviewGlyphs::glyph(QChar ch) const
{
    const auto it = m_glyphs.constFind(ch.unicode());
    return it == m_glyphs.constEnd() ? nullptr : &it.value();
}

// With a line height of 16, a wrap width of 20 and three glyphs of advance 8, the cells land at
// (0,0), (8,0) and, since 16 + 8 passes 20, (0,16). The size is then 16 x 32.
PreviewLayout layOutPreview(const QString &text, const PreviewGlyphs &glyphs, int wrapWidth)
{
    PreviewLayout layout;
    if (!glyphs.isValid() || text.isEmpty())
        return layout;
    const int lineHeight = glyphs.lineHeight();
    int x = 0;
    int line = 0;
    int width = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Skipping the carriage return makes a CR LF pair count as one line break; a lone one
        // breaks nothing.
        if (ch == QLatin1Char('\r'))
            continue;
        if (ch == QLatin1Char('\n')) {
            x = 0;
            ++line;
            continue;
        }
        const PreviewGlyph *glyph = glyphs.glyph(ch);
        const int advance = glyph ? glyph->advance : 0;
        // The test x > 0 keeps a glyph wider than the wrap width at the start of its line. Without
        // it such a glyph would leave an empty line before itself; with it the layout can become
        // wider than wrapWidth.
        if (wrapWidth > 0 && x > 0 && x + advance > wrapWidth) {
            x = 0;
            ++line;
        }
        layout.cells.append({ QPoint(x, line * lineHeight), ch });
        x += advance;
        width = qMax(width, x);
    }
    // The line count includes a last empty line, so "A" followed by a line feed is two lines high.
    // Text made of line breaks alone has width 0, which makes the size empty.
    layout.size = QSize(width, (line + 1) * lineHeight);
    return layout;
}

QRgb sourceFrameColor(int source)
{
    static const QRgb colors[] = { qRgb(0, 170, 255), qRgb(60, 200, 60), qRgb(230, 80, 230),
                                   qRgb(240, 200, 0), qRgb(0, 200, 180), qRgb(150, 110, 255),
                                   qRgb(255, 140, 90), qRgb(160, 160, 160) };
    // The divisor must match the length of the table. Source 8 gets the first colour again, as
    // does a negative source.
    return colors[qMax(0, source) % 8];
}

// top must be at least 1, as it is part of the divisor. Level 0 gives exactly the background and
// level top exactly the ink.
QRgb blendedColor(int level, int top, QRgb ink, QRgb background)
{
    const auto channel = [level, top](int from, int to) {
        // Integer division drops the fraction towards zero, so half a step is added in the
        // direction of the change. From 0 to 100 at level 2 of 3 this is (400 + 3) / 6 = 67; from
        // 100 to 0 it is 100 + (-400 - 3) / 6 = 33.
        return from + ((to - from) * level * 2 + (to >= from ? top : -top)) / (2 * top);
    };
    return qRgb(channel(qRed(background), qRed(ink)), channel(qGreen(background), qGreen(ink)),
        channel(qBlue(background), qBlue(ink)));
}

namespace {

// The side of the squares drawPreview paints one at a time, well below the painter's limit of
// 32,767 pixels.
constexpr int PreviewTile = 2048;

// Sizing and drawing both take the zoom from here, so they agree on it, and a zoom of 0 cannot
// reach the divisions.
int previewZoom(const PreviewStyle &style)
{
    return qBound(MinPreviewZoom, style.zoom, MaxPreviewZoom);
}

// A frame inside a cell, so neighbouring cells keep their pixels.
void drawCellFrame(QPainter &painter, const QRect &box, QRgb color, int penWidth)
{
    QPen pen{QColor(color)};
    pen.setWidth(penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the rectangle's edge, so the rectangle shrinks by the pen width in total.
    // A box 32 wide with a pen of 2 becomes 30 wide starting at 1, and its stroke covers exactly 0
    // to 32.
    const int inset = penWidth / 2;
    painter.drawRect(box.adjusted(inset, inset, -penWidth + inset, -penWidth + inset));
}

} // namespace

QSize previewPictureSize(const PreviewLayout &layout, const PreviewStyle &style)
{
    return layout.size.isEmpty() ? QSize() : layout.size * previewZoom(style);
}

QImage drawPreviewPart(const PreviewGlyphs &glyphs, const PreviewLayout &layout,
    const PreviewStyle &style, const QRect &area)
{
    const QSize size = previewPictureSize(layout, style);
    const QRect part = area & QRect(QPoint(0, 0), size);
    if (part.isEmpty())
        return QImage();
    const int zoom = previewZoom(style);
    const int top = glyphs.topLevel();
    // Blending once per level leaves a table lookup for each pixel. The stored levels must not
    // exceed top, for instance 15 at 4 bpp.
    QVector<QRgb> palette(top + 1);
    for (int level = 0; level <= top; ++level)
        palette[level] = blendedColor(level, top, style.ink, style.background);

    // The device pixels under the part first, one per level, then every pixel made a zoom x zoom
    // square.
    const QRect devicePart(QPoint(part.left() / zoom, part.top() / zoom),
        QPoint(part.right() / zoom, part.bottom() / zoom));
    // This format stores each pixel as one QRgb, which the scan line writes below rely on.
    QImage device(devicePart.size(), QImage::Format_RGB32);
    if (device.isNull())
        return QImage();
    device.fill(style.background);
    for (const PreviewCell &cell : layout.cells) {
        const PreviewGlyph *glyph = glyphs.glyph(cell.character);
        if (!glyph)
            continue;
        // Clipping to the part skips cells outside it and keeps both the level and the scan line
        // indexes in range.
        const QRect inked
            = QRect(cell.position, QSize(glyph->advance, glyph->rows)) & devicePart;
        if (inked.isEmpty())
            continue;
        const auto *levels = reinterpret_cast<const uchar *>(glyph->levels.constData());
        for (int y = inked.top(); y <= inked.bottom(); ++y) {
            const uchar *from = levels + (y - cell.position.y()) * glyph->advance;
            auto *line = reinterpret_cast<QRgb *>(device.scanLine(y - devicePart.top()));
            for (int x = inked.left(); x <= inked.right(); ++x)
                line[x - devicePart.left()] = palette[from[x - cell.position.x()]];
        }
    }
    // Scaling works on whole device pixels, so its result may begin before the part. At zoom 8, x
    // 10 to 29 needs device pixels 1 to 3, which scale to 24 pixels from x 8; the copy starts at
    // 10 - 8 = 2 and takes 20. The fast transformation keeps the squares hard-edged.
    QImage picture = zoom == 1
        ? device
        : device.scaled(device.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)
              .copy(part.translated(-devicePart.topLeft() * zoom));
    if (picture.isNull())
        return QImage();

    // The painter works in the whole picture's coordinates, moved to the part.
    QPainter painter(&picture);
    painter.translate(-part.topLeft());
    if (style.grid && zoom >= GridFromZoom) {
        painter.setPen(QColor(128, 128, 128, 96));
        // Lines run one pixel past the part wherever the picture continues, so their ends fall
        // outside it and neighbouring parts join.
        const int lineTop = qMax(0, part.top() - 1);
        const int lineBottom = qMin(size.height() - 1, part.bottom() + 1);
        // Between the pixels: at every multiple of zoom but 0.
        const auto firstLine = [zoom](int from) { return qMax(zoom, (from + zoom - 1) / zoom * zoom); };
        // At zoom 4 a part starting at x 5 gets its first line at 8, and one starting at 0 gets it
        // at 4.
        for (int x = firstLine(part.left()); x <= part.right(); x += zoom)
            painter.drawLine(x, lineTop, x, lineBottom);
        const int lineLeft = qMax(0, part.left() - 1);
        const int lineRight = qMin(size.width() - 1, part.right() + 1);
        for (int y = firstLine(part.top()); y <= part.bottom(); y += zoom)
            painter.drawLine(lineLeft, y, lineRight, y);
    }
    // The pen is 1 pixel wide up to zoom 7 and 2 at zoom 8.
    const int penWidth = qMax(1, zoom / 4);
    // The frame spans the full line height, not the glyph's own rows. A null rectangle tells the
    // loops below that the box lies outside the part.
    const auto frameBox = [&](const PreviewCell &cell, const PreviewGlyph &glyph) {
        const QRect box(cell.position * zoom, QSize(glyph.advance, glyphs.lineHeight()) * zoom);
        return box.intersects(part) ? box : QRect();
    };
    // Source frames go first: the warning frames use the same box and pen width, so they cover
    // them where a character has both.
    if (style.sources) {
        for (const PreviewCell &cell : layout.cells) {
            const PreviewGlyph *glyph = glyphs.glyph(cell.character);
            if (!glyph || glyph->advance == 0 || glyph->source < 0)
                continue;
            const QRect box = frameBox(cell, *glyph);
            if (!box.isNull())
                drawCellFrame(painter, box, sourceFrameColor(glyph->source), penWidth);
        }
    }
    if (style.frames) {
        for (const PreviewCell &cell : layout.cells) {
            const PreviewGlyph *glyph = glyphs.glyph(cell.character);
            if (!glyph || glyph->advance == 0 || !(glyph->missing || glyph->outsideFont))
                continue;
            const QRect box = frameBox(cell, *glyph);
            if (!box.isNull())
                drawCellFrame(painter, box,
                    glyph->missing ? MissingFrameColor : OutsideFrameColor, penWidth);
        }
    }
    return picture;
}

QImage drawPreview(
    const PreviewGlyphs &glyphs, const PreviewLayout &layout, const PreviewStyle &style)
{
    const QSize size = previewPictureSize(layout, style);
    if (size.isEmpty())
        return QImage();
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return QImage(); // more than an image holds
    // Tiles at the right and bottom are cut to the picture, so a width of 5000 is drawn as 2048,
    // 2048 and 904. The copy therefore uses each tile's own width and height.
    for (int top = 0; top < size.height(); top += PreviewTile) {
        for (int left = 0; left < size.width(); left += PreviewTile) {
            const QImage tile = drawPreviewPart(
                glyphs, layout, style, QRect(left, top, PreviewTile, PreviewTile));
            // One failed tile gives up the whole picture rather than returning it with a hole.
            if (tile.isNull())
                return QImage();
            for (int y = 0; y < tile.height(); ++y)
                std::memcpy(reinterpret_cast<QRgb *>(picture.scanLine(top + y)) + left,
                    tile.constScanLine(y), size_t(tile.width()) * sizeof(QRgb));
        }
    }
    return picture;
}

// The labels count from 1 while the modes count from 0. A mode outside 1 to 3 gets the label of
// mode 0.
QString coverageModeName(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("2、中间值");
    case 2:
        return QStringLiteral("3、最大值");
    case 3:
        return QStringLiteral("4、最大2个值的平均值");
    default:
        return QStringLiteral("1、平均值（默认）");
    }
}

// The current mode and depth appear once in each group, so two rows are marked current: with mode
// 2 and bppIndex 1 these are the third and the sixth.
QVector<ComparisonRow> comparisonRows(const ConversionRequest &request, int currentMode,
    const QString &line, const PreviewStyle &style)
{
    QVector<ComparisonRow> rows;
    const int bppIndex = qBound(0, request.bppIndex, 2);
    const auto addRow = [&](int mode, int depth) {
        ConversionRequest variant = request;
        variant.coverage = coverageForMode(mode);
        variant.bppIndex = depth;
        ComparisonRow row;
        row.coverageMode = mode;
        row.bppIndex = depth;
        row.current = mode == currentMode && depth == bppIndex;
        row.name = coverageModeName(mode) + QStringLiteral(" · %1 bpp").arg(bppForIndex(depth));
        // Coverage and bit depth change the levels themselves, so each row has to sample the line
        // afresh.
        const PreviewGlyphs glyphs = PreviewGlyphs::sample(variant, line);
        PreviewStyle plain = style;
        plain.frames = false;
        plain.sources = false;
        // No wrap width is passed, so the line stays unwrapped. A refused variant still gets its
        // row, with a null picture.
        row.picture = drawPreview(glyphs, layOutPreview(line, glyphs), plain);
        rows.append(row);
    };
    for (int mode = 0; mode < CoverageModeCount; ++mode)
        addRow(mode, bppIndex);
    for (int depth = 0; depth < 3; ++depth)
        addRow(currentMode, depth);
    return rows;
}
