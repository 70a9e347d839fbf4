// A small scanner for C-family sources that keeps only what the literals hold.
#include "literalscanner.h"

#include "textdecoding.h"

#include <QSet>
#include <QTextCodec>

namespace {

constexpr int MaxRawDelimiter = 16;

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || c.isDigit();
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isControl(uint code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Appends a code point unless it is a control character, a lone surrogate or out of range.
void appendCodePoint(QString &out, uint code)
{
    if (isControl(code) || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return;
    if (code > 0xFFFF) {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    } else {
        out.append(QChar(ushort(code)));
    }
}

// The characters of a run of byte escapes: UTF-8 when the bytes are UTF-8, which a sequence cut
// short at the end still is (its cut part gives nothing and is never read as GB 18030), else
// GB 18030 when they are that; otherwise nothing.
QString decodedBytes(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0) {
        const DecodedText decoded = decodeText(bytes);
        text = decoded.valid && decoded.encoding == TextEncoding::Gb18030 ? decoded.text
                                                                          : QString();
    }
    return text;
}

class LiteralScanner
{
public:
    LiteralScanner(const QString &source, QVector<int> *origins)
        : s(source)
        , n(source.size())
        , m_origins(origins)
    { }

    QString run();

private:
    // The position of the next character once line splices at p are passed over.
    int splice(int p) const;
    QChar at(int p) const { return p < n ? s.at(p) : QChar(); }

    int skipLineComment(int p) const;
    int skipBlockComment(int p) const;
    int skipToLineEnd(int p) const;
    int skipSpaces(int p) const;
    bool restIsBlank(int p) const;
    int readIdentifier(int p, QString &word) const;
    int skipNumber(int p) const;
    int directive(int p);
    int skipDisabledBlock(int p) const;
    int literal(int p, QChar quote, bool wide, bool keep);
    int adjacentNarrowLiteral(int p) const;
    int rawLiteral(int p, bool keep);

    // Gives the units appended to out since the last call the start of the latest literal.
    void noteOrigins();

    const QString &s;
    const int n;
    QString out;
    QVector<int> *m_origins;
    int m_lastLiteral = 0;
};

void LiteralScanner::noteOrigins()
{
    if (m_origins) {
        while (m_origins->size() < out.size())
            m_origins->append(m_lastLiteral);
    }
}

int LiteralScanner::splice(int p) const
{
    while (p < n && s.at(p) == QLatin1Char('\\')) {
        int q = p + 1;
        while (q < n && (s.at(q) == QLatin1Char(' ') || s.at(q) == QLatin1Char('\t')))
            ++q;
        if (q < n && s.at(q) == QLatin1Char('\r'))
            q = at(q + 1) == QLatin1Char('\n') ? q + 2 : q + 1;
        else if (q < n && s.at(q) == QLatin1Char('\n'))
            q = q + 1;
        else
            return p;
        p = q;
    }
    return p;
}

// From just after "//" to the line end, which a splice carries over to the next line.
int LiteralScanner::skipLineComment(int p) const
{
    for (p = splice(p); p < n && !isLineEnd(s.at(p)); p = splice(p + 1)) { }
    return p;
}

// From just after "/*" to just after "*/".
int LiteralScanner::skipBlockComment(int p) const
{
    for (p = splice(p); p < n; p = splice(p + 1)) {
        if (s.at(p) == QLatin1Char('*')) {
            const int q = splice(p + 1);
            if (at(q) == QLatin1Char('/'))
                return q + 1;
        }
    }
    return n;
}

// To the end of a directive's line, passing over comments (a block comment may run on).
int LiteralScanner::skipToLineEnd(int p) const
{
    for (p = splice(p); p < n && !isLineEnd(s.at(p));) {
        if (s.at(p) == QLatin1Char('/')) {
            const int q = splice(p + 1);
            if (at(q) == QLatin1Char('*')) {
                p = splice(skipBlockComment(q + 1));
                continue;
            }
            if (at(q) == QLatin1Char('/'))
                return skipLineComment(q + 1);
        }
        p = splice(p + 1);
    }
    return p;
}

int LiteralScanner::skipSpaces(int p) const
{
    for (p = splice(p); p < n && (s.at(p) == QLatin1Char(' ') || s.at(p) == QLatin1Char('\t'));)
        p = splice(p + 1);
    return p;
}

// Whether only blanks or a comment follow on the line.
bool LiteralScanner::restIsBlank(int p) const
{
    p = skipSpaces(p);
    if (p >= n || isLineEnd(s.at(p)))
        return true;
    const QChar next = at(splice(p + 1));
    return s.at(p) == QLatin1Char('/') && (next == QLatin1Char('/') || next == QLatin1Char('*'));
}

int LiteralScanner::readIdentifier(int p, QString &word) const
{
    word.clear();
    for (p = splice(p); p < n && isIdentifierPart(s.at(p)); p = splice(p + 1))
        word.append(s.at(p));
    return p;
}

// A preprocessing number: digits, letters, dots, exponent signs and digit separators.
int LiteralScanner::skipNumber(int p) const
{
    for (p = splice(p); p < n;) {
        const QChar c = s.at(p);
        const int next = splice(p + 1);
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')) {
            const QChar lower = c.toLower();
            if ((lower == QLatin1Char('e') || lower == QLatin1Char('p'))
                && (at(next) == QLatin1Char('+') || at(next) == QLatin1Char('-')))
                p = splice(next + 1);
            else
                p = next;
        } else if (c == QLatin1Char('\'') && next < n
            && (s.at(next).isLetterOrNumber() || s.at(next) == QLatin1Char('_'))) {
            p = next;
        } else {
            break;
        }
    }
    return p;
}

// From just after the '#' that begins a line. The directives whose text is never shown on a
// screen are passed over to their line end, as is the block of #if 0.
int LiteralScanner::directive(int p)
{
    QString name;
    p = readIdentifier(skipSpaces(p), name);
    static const QSet<QString> skipped = { QStringLiteral("include"),
        QStringLiteral("include_next"), QStringLiteral("import"), QStringLiteral("line"),
        QStringLiteral("error"), QStringLiteral("warning"), QStringLiteral("pragma") };
    if (skipped.contains(name))
        return skipToLineEnd(p);
    if (name == QLatin1String("if")) {
        const int q = skipSpaces(p);
        if (at(q) == QLatin1Char('0') && restIsBlank(q + 1))
            return skipDisabledBlock(skipToLineEnd(q + 1));
    }
    return p;
}

// From the line end of "#if 0" to the line of its #else, #elif or #endif, whose directive
// follows as usual (an #else or #elif opens the code after it).
int LiteralScanner::skipDisabledBlock(int p) const
{
    int depth = 0;
    while (p < n) {
        // p is at a line end: go to the first character of the next line.
        if (s.at(p) == QLatin1Char('\r') && at(p + 1) == QLatin1Char('\n'))
            ++p;
        const int lineStart = ++p;
        const int q = skipSpaces(p);
        if (at(q) == QLatin1Char('#')) {
            QString name;
            readIdentifier(skipSpaces(q + 1), name);
            if (name.startsWith(QLatin1String("if"))) {
                ++depth;
            } else if (name == QLatin1String("endif")) {
                if (depth-- == 0)
                    return lineStart;
            } else if ((name == QLatin1String("else") || name.startsWith(QLatin1String("elif")))
                && depth == 0) {
                return lineStart;
            }
        }
        p = skipToLineEnd(q);
    }
    return n;
}

// The position just after the opening quote of a narrow string literal ("..." or u8"...") that
// follows p with nothing but blanks, line ends, comments and splices between, or -1. The compiler
// joins such literals into one array before it looks at their bytes.
int LiteralScanner::adjacentNarrowLiteral(int p) const
{
    for (p = splice(p); p < n;) {
        const QChar c = s.at(p);
        if (c.isSpace()) {
            p = splice(p + 1);
            continue;
        }
        const int q = splice(p + 1);
        if (c == QLatin1Char('/') && at(q) == QLatin1Char('/')) {
            p = splice(skipLineComment(q + 1));
        } else if (c == QLatin1Char('/') && at(q) == QLatin1Char('*')) {
            p = splice(skipBlockComment(q + 1));
        } else if (c == QLatin1Char('"')) {
            return q;
        } else if (c == QLatin1Char('u')) {
            QString word;
            const int end = readIdentifier(p, word);
            return word == QLatin1String("u8") && at(end) == QLatin1Char('"') ? splice(end + 1)
                                                                             : -1;
        } else {
            return -1;
        }
    }
    return -1;
}

// From just after the opening quote. A literal that ends its line unclosed gives nothing. The
// byte escapes of a narrow string literal run on into the narrow literals joined to it, so that
// "\xE6\x96" "\x87" gives 文.
int LiteralScanner::literal(int p, QChar quote, bool wide, bool keep)
{
    QString text;
    QByteArray bytes; // escapes of a narrow literal that stand for bytes of a multi-byte text
    const auto flushBytes = [&]() {
        if (bytes.isEmpty())
            return;
        for (const QChar c : decodedBytes(bytes)) {
            if (!isControl(c.unicode()))
                text.append(c);
        }
        bytes.clear();
    };
    const auto emitCode = [&](uint code, bool byteEscape) {
        if (byteEscape && !wide && code >= 0x80 && code <= 0xFF) {
            bytes.append(char(code));
            return;
        }
        flushBytes();
        appendCodePoint(text, code);
    };
    const bool joins = quote == QLatin1Char('"') && !wide;

    for (p = splice(p); p < n; p = splice(p)) {
        const QChar c = s.at(p);
        if (c == quote) {
            const int next = joins && !bytes.isEmpty() ? adjacentNarrowLiteral(p + 1) : -1;
            if (keep)
                out += text;
            text.clear();
            if (next >= 0) {
                p = next;
                continue;
            }
            flushBytes();
            if (keep)
                out += text;
            return p + 1;
        }
        if (isLineEnd(c))
            return p;
        if (c != QLatin1Char('\\')) {
            flushBytes();
            if (!isControl(c.unicode()))
                text.append(c);
            p = p + 1;
            continue;
        }
        p = splice(p + 1);
        if (p >= n)
            break;
        const QChar e = s.at(p);
        p = splice(p + 1);
        switch (e.unicode()) {
        case 'a':
        case 'b':
        case 'e':
        case 'f':
        case 'n':
        case 'r':
        case 't':
        case 'v':
            flushBytes(); // control characters: nothing
            break;
        case 'x': {
            uint value = 0;
            int digits = 0;
            for (; p < n && hexValue(s.at(p)) >= 0; p = splice(p + 1), ++digits)
                value = value > 0x10FFFF ? value : value * 16 + uint(hexValue(s.at(p)));
            if (digits > 0)
                emitCode(value, true);
            break;
        }
        case 'u':
        case 'U': {
            const int wanted = e == QLatin1Char('u') ? 4 : 8;
            uint value = 0;
            int digits = 0;
            for (; digits < wanted && p < n && hexValue(s.at(p)) >= 0; p = splice(p + 1), ++digits)
                value = value * 16 + uint(hexValue(s.at(p)));
            if (digits == wanted)
                emitCode(value, false);
            else
                flushBytes();
            break;
        }
        default:
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                uint value = uint(e.unicode() - '0');
                for (int digits = 1; digits < 3 && p < n && s.at(p) >= QLatin1Char('0')
                     && s.at(p) <= QLatin1Char('7');
                     p = splice(p + 1), ++digits)
                    value = value * 8 + uint(s.at(p).unicode() - '0');
                emitCode(value, true);
            } else {
                emitCode(e.unicode(), false); // \" \' \\ \? and unknown escapes: the character
            }
            break;
        }
    }
    return n;
}

// From just after R". The delimiter is up to 16 characters before '('; the text runs to
// ')' delimiter '"', exactly as written, splices and all.
int LiteralScanner::rawLiteral(int p, bool keep)
{
    const int delimiterStart = p;
    while (p < n && p - delimiterStart <= MaxRawDelimiter && s.at(p) != QLatin1Char('(')) {
        const QChar c = s.at(p);
        if (c.isSpace() || c == QLatin1Char('\\') || c == QLatin1Char(')') || c == QLatin1Char('"'))
            return literal(delimiterStart, QLatin1Char('"'), false, false);
        ++p;
    }
    if (p >= n || s.at(p) != QLatin1Char('('))
        return literal(delimiterStart, QLatin1Char('"'), false, false);
    const QString closing
        = QLatin1Char(')') + s.mid(delimiterStart, p - delimiterStart) + QLatin1Char('"');
    const int end = s.indexOf(closing, p + 1);
    if (end < 0)
        return n;
    if (keep) {
        for (int k = p + 1; k < end; ++k)
            if (!isControl(s.at(k).unicode()))
                out.append(s.at(k));
    }
    return end + closing.size();
}

QString LiteralScanner::run()
{
    static const QSet<QString> prefixes
        = { QStringLiteral("L"), QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u8") };
    static const QSet<QString> rawPrefixes = { QStringLiteral("R"), QStringLiteral("LR"),
        QStringLiteral("uR"), QStringLiteral("UR"), QStringLiteral("u8R") };
    bool lineStart = true; // nothing but blanks and comments so far on this line
    bool afterExtern = false; // the last token was "extern": its "C" names a linkage
    int p = 0;
    while ((p = splice(p)) < n) {
        noteOrigins();
        const QChar c = s.at(p);
        if (isLineEnd(c)) {
            lineStart = true;
            ++p;
            continue;
        }
        if (c.isSpace()) {
            ++p;
            continue;
        }
        if (c == QLatin1Char('/')) {
            const int q = splice(p + 1);
            if (at(q) == QLatin1Char('/')) {
                p = skipLineComment(q + 1);
                continue;
            }
            if (at(q) == QLatin1Char('*')) {
                p = skipBlockComment(q + 1);
                continue;
            }
        }
        const bool wasLineStart = lineStart;
        const bool wasAfterExtern = afterExtern;
        lineStart = false;
        afterExtern = false;
        if (c == QLatin1Char('#') && wasLineStart) {
            p = directive(p + 1);
            lineStart = p > 0 && p < n && isLineEnd(s.at(p - 1)); // after a disabled block
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            m_lastLiteral = p;
            p = literal(p + 1, c, false, !(wasAfterExtern && c == QLatin1Char('"')));
        } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && isAsciiDigit(at(splice(p + 1))))) {
            p = skipNumber(p);
        } else if (isIdentifierStart(c)) {
            QString word;
            const int wordStart = p;
            p = readIdentifier(p, word);
            const QChar next = at(p);
            if ((next == QLatin1Char('"') || next == QLatin1Char('\''))
                && (rawPrefixes.contains(word) || prefixes.contains(word)))
                m_lastLiteral = wordStart;
            if (next == QLatin1Char('"') && rawPrefixes.contains(word))
                p = rawLiteral(p + 1, true);
            else if ((next == QLatin1Char('"') || next == QLatin1Char('\''))
                && prefixes.contains(word))
                p = literal(p + 1, next, word != QLatin1String("u8"), true);
            else
                afterExtern = word == QLatin1String("extern");
        } else {
            ++p;
        }
    }
    noteOrigins();
    return out;
}

} // namespace

QString cLiteralText(const QString &source, QVector<int> *origins)
{
    if (origins)
        origins->clear();
    return LiteralScanner(source, origins).run();
}
