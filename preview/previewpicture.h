// The preview of a sample text as the generated font draws it: every character sampled by the
// conversion's own glyph pass, placed at its advance in lines of the glyph height, and painted as
// ink over a background by level / top level. Also the rows that compare coverage modes and bit
// depths on one line of the sample.
#pragma once

#include "conversion.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

struct PreviewGlyph
{
    int advance = 0;
    int rows = 0;
    QByteArray levels; // rows x advance levels, row after row, as the file stores them
    bool missing = false; // the font lacks it: a conversion names it in its warning
    bool outsideFont = false; // the conversion would not write it, or no lookup finds it
    int source = -1; // the font it is drawn from: -1 the main font, k the extra source k
};

class PreviewGlyphs
{
public:
    // Samples every distinct character of text (line feeds and carriage returns aside) with the
    // request's font, bit depth, glyph height, vertical offset and coverage function, through the
    // glyph pass a conversion runs, the request's glyph edits in place of their drawn glyphs. The
    // request's text and ASCII switch, and the edits, say which characters the generated font
    // holds.
    static PreviewGlyphs sample(const ConversionRequest &request, const QString &text);

    // Why nothing can be drawn (a request a conversion would refuse); empty when it can.
    QString message() const { return m_message; }
    bool isValid() const { return m_message.isEmpty(); }
    int bpp() const { return m_bpp; }
    int topLevel() const { return (1 << m_bpp) - 1; }
    int lineHeight() const { return m_lineHeight; } // the font's height on the device
    const PreviewGlyph *glyph(QChar ch) const;
    // The sampled characters the font lacks, and those the font will not hold, in text order.
    QString missing() const { return m_missing; }
    QString outsideFont() const { return m_outside; }
    // The names of the extra source fonts (family or file name), in order; empty without them.
    QStringList sourceNames() const { return m_sourceNames; }
    // Why the request's glyph edits are not drawn (made for another height or bpp); empty when
    // they are, or without edits.
    QString editsNotApplied() const { return m_editsNotApplied; }

private:
    QString m_message;
    int m_bpp = 1;
    int m_lineHeight = 0;
    QHash<ushort, PreviewGlyph> m_glyphs;
    QString m_missing;
    QString m_outside;
    QStringList m_sourceNames;
    QString m_editsNotApplied;
};

// Where each character goes, in device pixels: left to right at its advance, a new line at a
// line feed and, when wrapWidth > 0, before a glyph that would pass it.
struct PreviewCell
{
    QPoint position;
    QChar character;
};

struct PreviewLayout
{
    QVector<PreviewCell> cells;
    QSize size; // device pixels: the widest line by the lines times the line height
};

PreviewLayout layOutPreview(const QString &text, const PreviewGlyphs &glyphs, int wrapWidth = 0);

struct PreviewStyle
{
    int zoom = 1; // 1 to 8: every device pixel becomes zoom x zoom
    bool grid = true; // lines between the pixels, drawn from 4x up
    QRgb ink = qRgb(255, 255, 255);
    QRgb background = qRgb(0, 0, 0);
    bool frames = true; // red frames round missing characters, orange round those not in the font
    bool sources = false; // a frame in its source's colour round each character of an extra source
};

constexpr int MinPreviewZoom = 1;
constexpr int MaxPreviewZoom = 8;
constexpr int GridFromZoom = 4;
extern const QRgb MissingFrameColor;
extern const QRgb OutsideFrameColor;
// The frame colour of the extra source k (0, 1, ...); the colours repeat after eight sources.
QRgb sourceFrameColor(int source);

// The colour of a pixel at level: ink over background by level / top, each channel rounded.
QRgb blendedColor(int level, int top, QRgb ink, QRgb background);

// The size of a layout's picture at the style's zoom.
QSize previewPictureSize(const PreviewLayout &layout, const PreviewStyle &style);

// The picture of a layout at the style's zoom, drawn a tile at a time so that no painting passes
// the lengths a painter takes; a null image when it has no pixels or is larger than an image can
// hold.
QImage drawPreview(
    const PreviewGlyphs &glyphs, const PreviewLayout &layout, const PreviewStyle &style);

// The part area of that picture (in its pixels; cut to the picture), the same pixels as the
// whole picture has there; a null image when the part is empty. A window draws only what it
// shows.
QImage drawPreviewPart(const PreviewGlyphs &glyphs, const PreviewLayout &layout,
    const PreviewStyle &style, const QRect &area);

// One row of the comparison strip: the line drawn with one coverage mode and bit depth.
struct ComparisonRow
{
    QString name;
    int coverageMode = 0;
    int bppIndex = 0;
    bool current = false; // the request's own mode and bit depth
    QImage picture;
};

// The four coverage modes at the request's bit depth, then 1, 2 and 4 bpp with its mode
// (currentMode, whose function the request carries).
QVector<ComparisonRow> comparisonRows(const ConversionRequest &request, int currentMode,
    const QString &line, const PreviewStyle &style);

// The short name of a coverage mode, as the comparison rows show it.
QString coverageModeName(int mode);
