// The conversion: collect characters, measure, draw and sample each glyph, then assemble the file.
#include "fontsourcewriter.h"

#include "fixedtext.h"
#include "requestcheck.h"
#include "glyph/glyphrenderer.h"
#include "glyph/glyphsampler.h"

#include <QFontMetrics>
#include <QRawFont>

#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr int U8Max = 255;
constexpr qint64 ReserveLimit = 1 << 28; // characters reserved for the file text at most
// Largest file text the writer builds: a QString holds at most about 2^30 characters, so a
// larger font is refused before drawing instead of failing half way.
constexpr qint64 MaxTextLength = 1000 * 1000 * 1000;
const QChar LineFeed = QLatin1Char('\n');

void appendHex4(QString &out, ushort code)
{
    static const char digits[] = "0123456789abcdef";
    out.append(QLatin1Char(digits[(code >> 12) & 0xf]));
    out.append(QLatin1Char(digits[(code >> 8) & 0xf]));
    out.append(QLatin1Char(digits[(code >> 4) & 0xf]));
    out.append(QLatin1Char(digits[code & 0xf]));
}

// A character as the "%s" of a printf-style format prints it: through its UTF-8 bytes, so an
// unpaired surrogate comes out as the encoder's replacement.
QString printedCharacter(QChar ch)
{
    if (ch.isSurrogate())
        return QString::fromUtf8(QString(ch).toUtf8());
    return QString(ch);
}

// The lines of one range entry for a single code.
void appendRangeEntry(QString &chain, const QString &name, int entry, ushort code, int row,
                      const QString &link)
{
    QString codeText = QStringLiteral("0x");
    appendHex4(codeText, code);
    chain += QStringLiteral("static const GUI_FONT_PROP ") + name + QStringLiteral("_Prop")
             + QString::number(entry) + QStringLiteral(" = {\n");
    chain += codeText + QStringLiteral(", /* start */\n");
    chain += codeText + QStringLiteral(", /* end */\n");
    chain += QLatin1Char('&') + name + QStringLiteral("_CharInfo[") + QString::number(row)
             + QStringLiteral("],\n");
    chain += link + LineFeed;
    chain += QStringLiteral("};\n\n");
}

QString widthTooLargeMessage(QChar ch, int width)
{
    const QString code = QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("字符“%1”(%2)的宽度%3超过255/The width of %2 is %3, above 255")
        .arg(printedCharacter(ch), code, QString::number(width));
}

bool isControl(QChar ch)
{
    return ch.category() == QChar::Other_Control;
}

// The characters the face the font resolves to cannot draw itself; the substitute faces Qt
// draws them from otherwise are not asked. Surrogate halves are no characters of their own: the
// characters above U+FFFF they stand for are reported apart.
QString missingFrom(const QFont &font, const QString &characters)
{
    const QRawFont raw = QRawFont::fromFont(font);
    QString missing;
    for (QChar ch : characters) {
        if (!isControl(ch) && !ch.isSurrogate() && !raw.supportsCharacter(ch))
            missing.append(ch);
    }
    return missing;
}

// The file text of a large font runs to tens of megabytes, written front to back; on Linux, huge
// pages spare most of the page faults of touching it the first time.
void adviseHugePages(QString &text)
{
#ifdef Q_OS_LINUX
    constexpr quintptr HugePage = 2 * 1024 * 1024;
    const quintptr begin = (quintptr(text.data()) + HugePage - 1) & ~(HugePage - 1);
    const quintptr end = (quintptr(text.data() + text.capacity())) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(text);
#endif
}

} // namespace

int bppForIndex(int bppIndex)
{
    switch (bppIndex) {
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 1;
    }
}

QString conversionCharacters(const QString &text, bool includeAscii)
{
    std::vector<bool> seen(0x10000, false);
    seen[0] = true;
    QString characters;
    characters.reserve(text.size() + 96);
    if (includeAscii) {
        for (ushort code = 0x20; code <= 0x7f; ++code) {
            characters.append(QChar(code));
            seen[code] = true;
        }
    }
    for (QChar ch : text) {
        if (seen[ch.unicode()])
            continue;
        seen[ch.unicode()] = true;
        characters.append(ch);
    }
    return characters;
}

QString normalizedInputText(QString text)
{
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &ch : text) {
        switch (ch.unicode()) {
        case '\r':
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0: // the document's frame markers read as line ends too
        case 0xfdd1:
            ch = LineFeed;
            break;
        case QChar::Nbsp:
            ch = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return text;
}

ConversionResult writeFontSource(const ConversionRequest &request,
                                 const ConversionProgress &progress)
{
    using Status = ConversionResult::Status;
    ConversionResult result;

    const QString characters = conversionCharacters(request.text, request.includeAscii);
    if (characters.isEmpty())
        return result;
    if (request.fontName.isEmpty()) {
        result.status = Status::MissingFontName;
        return result;
    }
    if (std::optional<ConversionResult> refused = refusedRequest(request))
        return *refused;

    const QString &name = request.fontName;
    const int bpp = bppForIndex(request.bppIndex);
    const QFontMetrics metrics(request.font);
    const int fontHeight = metrics.height();
    const int ySize = qMin(request.glyphHeight, fontHeight);
    result.drawFont = drawingFont(request.font, bpp);
    result.fontHeight = fontHeight;

    if (ySize > U8Max) {
        result.status = Status::TooLarge;
        result.message = QStringLiteral("字模高度%1超过255/The glyph height %1 is above 255")
                             .arg(ySize);
        return result;
    }

    // Measure everything first, so a glyph too wide for the tables is refused before drawing.
    // The length of every glyph's rows follows from its advance.
    const int total = characters.size();
    const int rows = verticalWindow(fontHeight, request.glyphHeight, request.vOffset).rows;
    std::vector<int> advances(total);
    qint64 glyphRowsLength = 0;
    for (int k = 0; k < total; ++k) {
        const QChar ch = characters.at(k);
        const int advance = metrics.horizontalAdvance(QString(ch));
        if (advance > U8Max) {
            result.status = Status::TooLarge;
            result.message = widthTooLargeMessage(ch, advance);
            return result;
        }
        advances[k] = advance;
        if (advance > 0)
            glyphRowsLength += qint64(rows) * (bytesPerLine(advance, bpp) * 5 + 5 + advance);
    }
    // The name is written five times for each character, in its array head, table row and range
    // entry; around it these take up to about 210 characters.
    const qint64 perCharacter = 5 * name.size() + 256;
    const qint64 estimate = glyphRowsLength + total * perCharacter + 8192;
    if (estimate > MaxTextLength) {
        result.status = Status::TooLarge;
        result.message =
            QStringLiteral("生成的文件过大（约%1 MB）/The generated file would be too large "
                           "(about %1 MB)")
                .arg(estimate / (1000 * 1000));
        return result;
    }

    // Range chain, from the last character to the first: each entry points to the one after it.
    QString chain;
    QString link = QStringLiteral("(void*)0,");
    for (int k = total - 1; k >= 0; --k) {
        const ushort code = characters.at(k).unicode();
        if (request.includeAscii && code <= 0x7f)
            continue;
        appendRangeEntry(chain, name, k + 1, code, k, link);
        link = QLatin1Char('&') + name + QStringLiteral("_Prop") + QString::number(k + 1)
               + QLatin1Char(',');
    }
    if (request.includeAscii) {
        chain += QStringLiteral("static const GUI_FONT_PROP ") + name + QStringLiteral("_Prop1 = {\n");
        chain += QStringLiteral("0x0020, /* start */\n0x007F, /* end */\n");
        chain += QLatin1Char('&') + name + QStringLiteral("_CharInfo[0],\n");
        chain += link + LineFeed;
        chain += QStringLiteral("};\n\n");
    }

    // Glyph pass: draw, sample and describe every character in table order.
    GlyphRenderer renderer(result.drawFont);
    SampleParams params;
    params.bpp = bpp;
    params.glyphHeight = request.glyphHeight;
    params.vOffset = request.vOffset;
    params.coverage = request.coverage ? request.coverage : coverageAverage;

    // The glyph arrays go straight into the file text, after its fixed opening; the table rows
    // and the range chain follow them.
    QString &out = result.text;
    const QString opening =
        FixedText::headerComment() + LineFeed + FixedText::declarations + LineFeed;
    out.reserve(int(qMin<qint64>(estimate + opening.size() + chain.size(), ReserveLimit)));
    adviseHugePages(out);
    out += opening;

    QString charInfo = QStringLiteral("static const GUI_CHARINFO ") + name
                       + QStringLiteral("_CharInfo[] = {\n");
    charInfo.reserve(total * (2 * name.size() + 48) + charInfo.size());
    QString arrayName;
    for (int k = 0; k < total; ++k) {
        if (progress && !progress(k, total)) {
            out = QString();
            result.status = Status::Cancelled;
            return result;
        }
        const QChar ch = characters.at(k);
        const int advance = advances[k];
        renderer.render(QString(ch), advance, fontHeight);
        const int lineBytes = bytesPerLine(advance, bpp);
        arrayName.resize(0);
        arrayName += name;
        arrayName += QLatin1Char('_');
        appendHex4(arrayName, ch.unicode());

        out += QLatin1String("/* ");
        out += ch;
        out += QLatin1String(" */\nstatic const unsigned char ");
        out += arrayName;
        out += QLatin1String("[] = {\n");
        appendGlyphRows(out, renderer.image(), advance, advance > 0 ? fontHeight : 0, params);
        out += QLatin1String("\n};\n\n");

        charInfo += QLatin1Char('{');
        charInfo += QString::number(advance);
        charInfo += QLatin1Char(',');
        charInfo += QString::number(advance);
        charInfo += QLatin1Char(',');
        charInfo += QString::number(lineBytes);
        charInfo += QLatin1Char(',');
        charInfo += arrayName;
        charInfo += QLatin1String(" },  /* ");
        charInfo += QString::number(k);
        charInfo += QLatin1Char(':');
        charInfo += printedCharacter(ch);
        charInfo += QLatin1String(" */\n");

        result.lastCharacter = QString(ch);
        result.lastAdvance = advance;
    }
    charInfo += QStringLiteral("};");

    // The rest of the file: each piece becomes its own lines, lines end with a line feed, and the
    // file has none after its last line.
    const QString bppText = QString::number(bpp);
    out += QStringLiteral("\n\n");
    out += charInfo + LineFeed;
    out += QStringLiteral("\n\n");
    out += chain;                       // every entry ends with its empty line
    out += QStringLiteral("\n\n");
    out += QStringLiteral("//字体类型：") + request.typeText + LineFeed;
    out += QStringLiteral("//") + request.font.family() + QLatin1Char(',')
           + request.font.styleName() + QLatin1Char(',')
           + QString::number(request.font.pointSize()) + LineFeed;
    out += QStringLiteral("//字模高度：%1,垂直偏移：%2\n").arg(request.glyphHeight).arg(request.vOffset);
    out += QStringLiteral("const GUI_FONT ") + name + QStringLiteral("_t = {\n");
    out += bppText + QStringLiteral(", /* bpp */\n");
    out += QString::number(ySize) + QStringLiteral(", /* height of font  */\n");
    out += QLatin1Char('&') + name + QStringLiteral("_Prop1,\n");
    out += QStringLiteral("};\n\n");
    out += FixedText::glueBlock(name, qBound(0, request.bppIndex, 2));

    result.missingCharacters = missingFrom(result.drawFont, characters);
    result.status = Status::Done;
    return result;
}
