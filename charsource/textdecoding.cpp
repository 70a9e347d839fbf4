// Encoding detection for text files: byte-order marks, strict UTF-8, then GB 18030.
#include "textdecoding.h"

#include <QTextCodec>
#include <QtEndian>

namespace {

constexpr int BinaryProbeBytes = 8 * 1024;

bool startsWith(const QByteArray &bytes, const char *prefix, int length)
{
    return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

bool hasUnpairedSurrogate(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            return true;
    }
    return false;
}

// Valid when every code unit pair decodes and no surrogate stands alone.
bool decodeUtf16(const QByteArray &bytes, int offset, bool littleEndian, QString &text)
{
    const int length = bytes.size() - offset;
    if (length % 2 != 0)
        return false;
    text.resize(length / 2);
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData()) + offset;
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = littleEndian ? qFromLittleEndian<quint16>(data + 2 * i)
                                         : qFromBigEndian<quint16>(data + 2 * i);
        text[i] = QChar(unit);
    }
    return !hasUnpairedSurrogate(text);
}

// Qt's decoder counts overlong forms, encoded surrogates, stray and missing continuation bytes.
bool decodeUtf8(const QByteArray &bytes, int offset, QString &text)
{
    QTextCodec::ConverterState state;
    text = QTextCodec::codecForMib(106)->toUnicode(
        bytes.constData() + offset, bytes.size() - offset, &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// The byte structure of GB 18030: one byte 00..7F; two bytes 81..FE then 40..7E or 80..FE; four
// bytes 81..FE, 30..39, 81..FE, 30..39.
bool isGb18030Structure(const QByteArray &bytes)
{
    const auto in = [](uchar b, uchar low, uchar high) { return b >= low && b <= high; };
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    for (int i = 0; i < size;) {
        const uchar lead = data[i];
        if (lead < 0x80) {
            i += 1;
        } else if (!in(lead, 0x81, 0xFE) || i + 1 >= size) {
            return false;
        } else if (in(data[i + 1], 0x40, 0x7E) || in(data[i + 1], 0x80, 0xFE)) {
            i += 2;
        } else if (in(data[i + 1], 0x30, 0x39) && i + 3 < size && in(data[i + 2], 0x81, 0xFE)
            && in(data[i + 3], 0x30, 0x39)) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// The system's GB 18030 decoder replaces what it cannot map instead of counting it, so the
// structure is checked first and a replacement character in the result means a code the
// standard does not assign.
bool decodeGb18030(const QByteArray &bytes, QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    if (!codec || !isGb18030Structure(bytes))
        return false;
    QTextCodec::ConverterState state;
    text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0
        && !text.contains(QChar(QChar::ReplacementCharacter)) && !hasUnpairedSurrogate(text);
}

} // namespace

QString textEncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case TextEncoding::Gb18030:
        return QStringLiteral("GB 18030");
    }
    return QString();
}

DecodedText decodeText(const QByteArray &bytes)
{
    DecodedText result;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        result.encoding = TextEncoding::Utf8;
        result.valid = decodeUtf8(bytes, 3, result.text);
    } else if (startsWith(bytes, "\xFF\xFE", 2)) {
        result.encoding = TextEncoding::Utf16LE;
        result.valid = decodeUtf16(bytes, 2, true, result.text);
    } else if (startsWith(bytes, "\xFE\xFF", 2)) {
        result.encoding = TextEncoding::Utf16BE;
        result.valid = decodeUtf16(bytes, 2, false, result.text);
    } else if (decodeUtf8(bytes, 0, result.text)) {
        result.encoding = TextEncoding::Utf8;
        result.valid = true;
    } else {
        result.encoding = TextEncoding::Gb18030;
        result.valid = decodeGb18030(bytes, result.text);
    }
    if (!result.valid)
        result.text.clear();
    return result;
}

bool looksBinary(const QByteArray &bytes)
{
    if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2))
        return false;
    return bytes.left(BinaryProbeBytes).contains('\0');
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
            ch = QLatin1Char('\n');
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
