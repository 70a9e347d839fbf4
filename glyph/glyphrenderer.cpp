// Glyph rendering through a hidden drawing widget.
#include "glyphrenderer.h"

#include "unscaledhinting.h"

#include <QPainter>
#include <QWidget>

class GlyphCanvas : public QWidget
{
public:
    GlyphCanvas() { setAttribute(Qt::WA_OpaquePaintEvent); }

    QString text;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                         text);
    }
};

QFont drawingFont(const QFont &conversionFont, int bpp)
{
    QFont font = withUnscaledHinting(conversionFont);
    if (bpp == 1)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

GlyphRenderer::GlyphRenderer(const QFont &font) : m_canvas(std::make_unique<GlyphCanvas>())
{
    m_canvas->setFont(font);
}

GlyphRenderer::~GlyphRenderer() = default;

void GlyphRenderer::render(const QString &text, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // A copy of the image kept by a caller shares its pixels; beginning the painter anew gives
    // the image pixels of its own, so the copy keeps the glyph it showed.
    if (m_painter.isActive() && !m_image.isDetached())
        m_painter.end();
    if (m_image.width() < width || m_image.height() < height) {
        if (m_painter.isActive())
            m_painter.end();
        m_image = QImage(qMax(width, m_image.width()), qMax(height, m_image.height()),
                         QImage::Format_RGB32);
        m_image.setDevicePixelRatio(1.0);
    }
    if (!m_painter.isActive())
        m_painter.begin(&m_image);
    m_canvas->text = text;
    m_canvas->resize(width, height);
    m_canvas->render(&m_painter, QPoint(), QRegion(0, 0, width, height),
                     QWidget::RenderFlags(QWidget::DrawChildren));
}
