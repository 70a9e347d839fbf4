// The flash image of the external types.
#include "flashimage.h"

#include "conversion.h"
#include "ctemplate.h"
#include "printabletext.h"

#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Both generated pieces come from this template: its "header" section takes the image's header
// bytes, its "check" section the buffer and the read call.
const QString CheckTemplate = QStringLiteral("external/imagecheck.c");

QString hexByte(uchar value)
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

void putLittleEndian(QByteArray &bytes, int at, quint32 value, int length)
{
    // Bits above the given length are dropped: 0x1234 in 2 bytes gives 34 12. The bytes must
    // already exist, as nothing here grows the array.
    for (int k = 0; k < length; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xff);
}

quint32 crc32Of(const char *data, qint64 size)
{
    // zlib takes at most an uInt at a time.
    constexpr qint64 Piece = std::numeric_limits<uInt>::max();
    // This call yields zlib's starting value, which is also the result when size is 0.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    for (qint64 done = 0; done < size;) {
        const uInt length = uInt(std::min(Piece, size - done));
        // Passing the previous crc back in makes the pieces count as one run of bytes.
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(data + done), length);
        done += length;
    }
    return quint32(crc);
}

void writeImageHeader(QByteArray &image, const char (&magic)[4], int format, int glyphCount)
{
    using ExternalImage::HeaderSize;
    Q_ASSERT(image.size() >= HeaderSize);
    for (int k = 0; k < 4; ++k)
        image[k] = magic[k];
    putLittleEndian(image, 4, quint32(format), 2);
    putLittleEndian(image, 6, quint32(glyphCount), 2);
    putLittleEndian(image, 8, quint32(image.size()), 4);
    // The CRC leaves out the header it is stored in, but the entries and ink boxes must be final
    // before this call; a later change to them would make NAME_verify() fail.
    putLittleEndian(image, 12, crc32Of(image.constData() + HeaderSize, image.size() - HeaderSize), 4);
}

QString imageHeaderTable(const QByteArray &image, const QString &fontName)
{
    using namespace ExternalImage;
    // Reads a number back from the image, highest byte first: 34 12 becomes 0x12, then 0x1234. The
    // comments thus show what the header really holds.
    const auto le = [&image](int at, int length) {
        quint32 value = 0;
        for (int k = length - 1; k >= 0; --k)
            value = value << 8 | uchar(image.at(at + k));
        return value;
    };
    QString bytes;
    const auto byteLine = [&](int from, int length, const QString &comment) {
        QStringList values;
        for (int k = from; k < from + length; ++k)
            values << hexByte(uchar(image.at(k)));
        // The last field ends at byte 16, so its line gets no comma. A line of four bytes with its
        // comma takes 27 columns, and padding to 29 lines up the comments.
        const QString line = QStringLiteral("    ") + values.join(QStringLiteral(", "))
            + (from + length < HeaderSize ? QStringLiteral(",") : QString());
        bytes += line.leftJustified(29) + QStringLiteral("/* ") + comment + QStringLiteral(" */\n");
    };
    byteLine(0, 4, QLatin1Char('"') + QString::fromLatin1(image.left(4)) + QLatin1Char('"'));
    byteLine(4, 2, QStringLiteral("format %1").arg(le(4, 2)));
    byteLine(6, 2, QStringLiteral("%1 glyphs").arg(le(6, 2)));
    byteLine(8, 4, QStringLiteral("%1 bytes").arg(le(8, 4)));
    byteLine(12, 4, QStringLiteral("CRC-32 of the rest"));
    CTemplate::Fill fill;
    fill.fontName = fontName;
    fill.values.insert(QStringLiteral("QV_HEADER_BYTES"), bytes);
    return CTemplate::filled(CheckTemplate, QStringLiteral("header"), fill);
}

QString imageCheckFunctions(const QString &buffer, const QString &readCall, const QString &fontName)
{
    CTemplate::Fill fill;
    fill.fontName = fontName;
    fill.values.insert(QStringLiteral("QV_BUF"), buffer);
    // The key includes the opening bracket, so only the start of the call is replaced and the
    // template's offset and size stay as its arguments.
    fill.values.insert(QStringLiteral("QV_READ("), readCall);
    return CTemplate::filled(CheckTemplate, QStringLiteral("check"), fill);
}

QString imageFileNameInComments(const ConversionRequest &request)
{
    const QString name = request.imageFileName.isEmpty()
        ? request.fontName + QStringLiteral(".bin")
        : request.imageFileName;
    QString safe = printableText(name, 4096);
    safe.replace(QLatin1String("*/"), QLatin1String("* /"));
    return safe;
}

QString withImageFileName(const QString &text, const QString &fontName, const QString &fileName)
{
    const QString old = fontName + QStringLiteral(".bin");
    if (fileName == old || fontName.isEmpty())
        return text;
    QString safe = printableText(fileName, 4096);
    safe.replace(QLatin1String("*/"), QLatin1String("* /"));
    const auto partOfName = [](QChar ch) {
        return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('-');
    };
    QString out;
    out.reserve(text.size());
    int from = 0;
    for (int at = text.indexOf(old); at >= 0; at = text.indexOf(old, at + old.size())) {
        const int end = at + old.size();
        // For "Font.bin", the matches in "MyFont.bin", "a.Font.bin" and "Font.bin_old" are left
        // alone. A dot counts only in front, so a name that ends a sentence is still replaced.
        const bool alone = (at == 0 || !(partOfName(text.at(at - 1)) || text.at(at - 1) == QLatin1Char('.')))
            && (end == text.size() || !partOfName(text.at(end)));
        // from stays put, so the skipped match is copied with the next stretch of text.
        if (!alone)
            continue;
        out += text.midRef(from, at - from);
        out += safe;
        from = end;
    }
    out += text.midRef(from);
    return out;
}
