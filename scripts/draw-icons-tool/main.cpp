// Draws the action icons and the logo of resources/pic/ as 8-bit RGBA PNG files.
//
// Each icon is drawn on a 100 x 100 design grid scaled to the file's pixel size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor Ink(0x33, 0x3a, 0x46);
const QColor DiskBlue(0x2f, 0x5d, 0x9e);
const QColor Pink(255, 110, 151);

using Drawing = std::function<void(QPainter &)>;

// Runs the drawing on a transparent image of the given size, scaled from the design grid.
QImage render(int width, int height, const Drawing &draw)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(width / 100.0, height / 100.0);
    draw(painter);
    return image;
}

QPen pen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The outline of a text, scaled and centred into a box of the design grid.
QPainterPath textIn(const QString &text, const QFont &font, const QRectF &box)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

// A floppy disk: body with a cut corner, metal shutter and a paper label.
void drawSave(QPainter &p)
{
    QPainterPath body;
    body.moveTo(8, 8);
    body.lineTo(78, 8);
    body.lineTo(92, 22);
    body.lineTo(92, 92);
    body.lineTo(8, 92);
    body.closeSubpath();
    p.setPen(pen(DiskBlue.darker(150), 3));
    p.setBrush(DiskBlue);
    p.drawPath(body);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd8, 0xdd, 0xe6));
    p.drawRect(QRectF(26, 9.5, 46, 28));
    p.setBrush(DiskBlue);
    p.drawRect(QRectF(56, 14, 10, 19));

    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(18, 50, 64, 38), 4, 4);
    p.setPen(pen(QColor(0x9a, 0xa6, 0xb8), 3.5));
    for (qreal y : { 61.0, 70.0, 79.0 })
        p.drawLine(QPointF(27, y), QPointF(73, y));
}

// An open door with a red arrow leaving through it.
void drawExit(QPainter &p)
{
    const QColor wood(0x8a, 0x5a, 0x2b);
    p.setPen(pen(wood.darker(140), 4));
    p.setBrush(QColor(0xf6, 0xea, 0xd8));
    p.drawRect(QRectF(10, 8, 50, 86));

    QPolygonF door;
    door << QPointF(10, 8) << QPointF(40, 18) << QPointF(40, 100) << QPointF(10, 94);
    p.setBrush(wood);
    p.drawPolygon(door);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xd3, 0x6b));
    p.drawEllipse(QPointF(33, 58), 3.5, 3.5);

    const QColor red(0xe0, 0x46, 0x3c);
    p.setBrush(red);
    p.setPen(pen(red.darker(130), 2));
    QPolygonF arrow;
    arrow << QPointF(46, 42) << QPointF(74, 42) << QPointF(74, 28) << QPointF(97, 50)
          << QPointF(74, 72) << QPointF(74, 58) << QPointF(46, 58);
    p.drawPolygon(arrow);
}

// A blue disc with a white "i".
void drawAbout(QPainter &p)
{
    QRadialGradient face(QPointF(38, 32), 70);
    face.setColorAt(0, QColor(0x5a, 0x9c, 0xf0));
    face.setColorAt(1, QColor(0x1f, 0x5f, 0xc4));
    p.setPen(pen(QColor(0x18, 0x4a, 0x99), 3));
    p.setBrush(face);
    p.drawEllipse(QPointF(50, 50), 45, 45);

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 27), 8, 8);
    p.drawRoundedRect(QRectF(42, 41, 16, 38), 4, 4);
    p.drawRoundedRect(QRectF(35, 73, 30, 8), 3, 3);
    p.drawRoundedRect(QRectF(37, 41, 14, 8), 3, 3);
}

// A page of notes with a folded corner, a coloured heading and numbered lines.
void drawNote(QPainter &p)
{
    QPainterPath page;
    page.moveTo(16, 5);
    page.lineTo(66, 5);
    page.lineTo(86, 25);
    page.lineTo(86, 95);
    page.lineTo(16, 95);
    page.closeSubpath();
    p.setPen(pen(QColor(0x5b, 0x6b, 0x80), 3));
    p.setBrush(Qt::white);
    p.drawPath(page);

    QPolygonF fold;
    fold << QPointF(66, 5) << QPointF(66, 25) << QPointF(86, 25);
    p.setBrush(QColor(0xd9, 0xe1, 0xec));
    p.drawPolygon(fold);

    p.setPen(pen(QColor(0xaa, 0x00, 0x7f), 6));
    p.drawLine(QPointF(26, 20), QPointF(54, 20));
    for (int row = 0; row < 4; ++row) {
        const qreal y = 38 + row * 15;
        p.setPen(Qt::NoPen);
        p.setBrush(Pink);
        p.drawEllipse(QPointF(28, y), 3.5, 3.5);
        p.setPen(pen(QColor(0x7e, 0x8d, 0xa3), 4.5));
        p.drawLine(QPointF(37, y), QPointF(row % 2 ? 66 : 76, y));
    }
}

// A large "A" on a tile, underlined like the cursor of a text box.
void drawOutFont(QPainter &p)
{
    p.setPen(pen(QColor(0xc0, 0x7a, 0x1e), 3));
    p.setBrush(QColor(0xff, 0xf4, 0xe0));
    p.drawRoundedRect(QRectF(5, 5, 90, 90), 14, 14);

    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setBold(true);
    serif.setPixelSize(80);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawPath(textIn(QStringLiteral("A"), serif, QRectF(18, 12, 64, 62)));
    p.setBrush(Pink);
    p.drawRoundedRect(QRectF(18, 79, 64, 8), 3, 3);
}

// A chip with pins on four sides and "f(x)" on its top.
void drawSetFun(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xbe, 0xc8));
    for (int i = 0; i < 5; ++i) {
        const qreal at = 24 + i * 12;
        p.drawRoundedRect(QRectF(at, 5, 6, 16), 1.5, 1.5);
        p.drawRoundedRect(QRectF(at, 79, 6, 16), 1.5, 1.5);
        p.drawRoundedRect(QRectF(5, at, 16, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(79, at, 16, 6), 1.5, 1.5);
    }
    p.setPen(pen(QColor(0x14, 0x17, 0x1c), 2.5));
    p.setBrush(QColor(0x2b, 0x2f, 0x36));
    p.drawRoundedRect(QRectF(17, 17, 66, 66), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x5c, 0x68));
    p.drawEllipse(QPointF(26, 26), 3, 3);

    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setBold(true);
    serif.setItalic(true);
    serif.setPixelSize(40);
    p.setBrush(QColor(0x7f, 0xe0, 0xa0));
    p.drawPath(textIn(QStringLiteral("f(x)"), serif, QRectF(24, 32, 52, 36)));
}

// One disc: its left half built from square pixels, its right half with a smooth edge.
void drawAnti(QPainter &p)
{
    p.setPen(pen(QColor(0x80, 0x90, 0xa8), 3));
    p.setBrush(QColor(0xee, 0xf2, 0xf7));
    p.drawRoundedRect(QRectF(4, 4, 92, 92), 12, 12);

    const QPointF centre(50, 50);
    const qreal radius = 38;
    const qreal cell = 12.5; // large enough for the steps to show at menu size
    QPainterPath pixels; // one path, so that neighbouring squares show no seam
    pixels.setFillRule(Qt::WindingFill);
    for (qreal x = centre.x() - 4 * cell; x < centre.x(); x += cell) {
        for (qreal y = centre.y() - 4 * cell; y < centre.y() + 4 * cell; y += cell) {
            const QPointF d = QPointF(x + cell / 2, y + cell / 2) - centre;
            if (d.x() * d.x() + d.y() * d.y() <= radius * radius)
                pixels.addRect(QRectF(x, y, cell, cell));
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(DiskBlue);
    p.drawPath(pixels.simplified());
    p.drawPie(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -90 * 16,
        180 * 16);

    QPen divider(Pink, 2.5, Qt::DashLine);
    p.setPen(divider);
    p.drawLine(QPointF(50, 8), QPointF(50, 92));
}

// The logo: the character "字" as a grid of white pixels on a pink tile, the way the tool
// turns characters into bitmaps.
QImage drawLogo()
{
    static const char *const Glyph[] = {
        ".......##.......",
        ".......##.......",
        ".##############.",
        ".##..........##.",
        ".##..........##.",
        "...##########...",
        "...........##...",
        "..........##....",
        "........###.....",
        ".......##.......",
        "################",
        ".......##.......",
        ".......##.......",
        ".......##.......",
        ".....####.......",
        "....###.........",
    };
    constexpr int Size = 128;
    constexpr int Cells = 16;
    const qreal pitch = 6.5;
    const qreal origin = (Size - Cells * pitch) / 2;

    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, Size);
    tile.setColorAt(0, Pink.lighter(112));
    tile.setColorAt(1, QColor(0xd9, 0x46, 0x7a));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, Size - 4, Size - 4), 24, 24);

    for (int y = 0; y < Cells; ++y) {
        for (int x = 0; x < Cells; ++x) {
            const QPointF corner(origin + x * pitch, origin + y * pitch);
            if (Glyph[y][x] == '#') {
                p.setBrush(Qt::white);
                p.drawRoundedRect(
                    QRectF(corner + QPointF(0.4, 0.4), QSizeF(pitch - 0.8, pitch - 0.8)), 1.2, 1.2);
            } else {
                p.setBrush(QColor(255, 255, 255, 60));
                p.drawEllipse(corner + QPointF(pitch / 2, pitch / 2), 0.9, 0.9);
            }
        }
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-icons <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    struct Icon
    {
        const char *file;
        int width;
        int height;
        void (*draw)(QPainter &);
    };
    const Icon icons[] = {
        { "note.png", 72, 72, drawNote },
        { "save.png", 128, 128, drawSave },
        { "exit.png", 70, 71, drawExit },
        { "about.png", 128, 128, drawAbout },
        { "out_font.png", 72, 72, drawOutFont },
        { "set_fun.png", 128, 128, drawSetFun },
        { "anti.png", 72, 72, drawAnti },
    };

    bool ok = true;
    for (const Icon &icon : icons)
        ok &= render(icon.width, icon.height, icon.draw)
                  .save(out.filePath(QString::fromLatin1(icon.file)), "PNG");
    ok &= drawLogo().save(out.filePath(QStringLiteral("logo.png")), "PNG");
    if (!ok)
        std::fprintf(stderr, "draw-icons: could not write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
