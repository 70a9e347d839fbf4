// Draws one character white on black, pixel for pixel as the preview label would show it.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>

class GlyphCanvas;

// The font a conversion draws with: a copy of the conversion font, without anti-aliasing at
// 1 bpp so that every pixel is pure black or white, and hinted as on an unscaled screen.
QFont drawingFont(const QFont &conversionFont, int bpp);

// Renders characters through a hidden widget into one reused image. The widget paints exactly
// what a style-sheeted label (white on black, left and vertically centred) paints, and the image
// always has a device pixel ratio of 1, so a glyph is its advance by the font height in pixels
// whatever the screen's scaling. One painter serves every character, which spares setting up a
// paint engine per glyph. Needs a QApplication.
class GlyphRenderer
{
public:
    explicit GlyphRenderer(const QFont &font);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer &) = delete;
    GlyphRenderer &operator=(const GlyphRenderer &) = delete;

    // Draws text into the top-left width x height pixels of image().
    void render(const QString &text, int width, int height);
    const QImage &image() const { return m_image; }

private:
    std::unique_ptr<GlyphCanvas> m_canvas;
    QImage m_image;
    QPainter m_painter; // stays active on m_image from one character to the next
};
