// Telling the encoding of a text file's bytes and decoding them: UTF-8, UTF-16 with a byte-order
// mark, or GB 18030 (which covers GBK and GB 2312).
#pragma once

#include <QByteArray>
#include <QString>

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Gb18030 };
constexpr int TextEncodingCount = 4;

// "UTF-8", "UTF-16 LE", "UTF-16 BE", "GB 18030".
QString textEncodingName(TextEncoding encoding);

struct DecodedText
{
    bool valid = false; // false: the bytes are none of the encodings; text is empty
    TextEncoding encoding = TextEncoding::Utf8;
    QString text; // without the byte-order mark
};

// Tries, in order: a byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE), then UTF-8, then GB 18030.
// With a byte-order mark the rest must be valid in its encoding; nothing else is tried.
DecodedText decodeText(const QByteArray &bytes);

// True when the bytes do not begin with a UTF-16 byte-order mark and hold a NUL byte in their
// first 8 KB: a program, an image or an archive rather than text.
bool looksBinary(const QByteArray &bytes);

// The text as a plain-text box holds it after pasting: CR LF and CR become LF, paragraph and
// line separators become LF, no-break spaces become spaces, a leading byte-order mark goes.
QString normalizedInputText(QString text);
