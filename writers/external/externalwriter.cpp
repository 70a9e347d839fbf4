// "外部字体": the glyphs go into a flash image of entries and ink boxes (binary()); the C file
// keeps the runs of codes, a read function made of the settings' header line and read statement,
// and the glue that finds a code in its runs and reads the glyph from the image when it is drawn.
#include "externalwriter.h"

#include "ctemplate.h"
#include "fixedtext.h"
#include "fonttype.h"
#include "fontwriter.h"
#include "glyphsampler.h"
#include "printabletext.h"

#include <QRegularExpression>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const QChar LineFeed = QLatin1Char('\n');
constexpr qint64 ImageLimit = 1024LL * 1024 * 1024; // bytes a QByteArray holds with room to spare

const QString Template = QStringLiteral("external/external.c");
const QString CheckTemplate = QStringLiteral("external/imagecheck.c");

void putLe(QByteArray &bytes, int at, quint32 value, int length)
{
    for (int k = 0; k < length; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xff);
}

QString hexByte(uchar value)
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

QString hexCode(ushort code)
{
    QString text = QStringLiteral("0x");
    appendHex4(text, code);
    return text;
}

// The text as one line of a message: line breaks shown as \n and \r.
QString shownText(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// The text after the first two phases of translating C: trigraphs replaced, backslash-newline
// pairs removed.
QString translatedText(const QString &text)
{
    static const char trigraphs[][2] = { { '=', '#' }, { '(', '[' }, { '/', '\\' }, { ')', ']' },
        { '\'', '^' }, { '<', '{' }, { '!', '|' }, { '>', '}' }, { '-', '~' } };
    QString out;
    out.reserve(text.size());
    for (int k = 0; k < text.size(); ++k) {
        QChar ch = text.at(k);
        if (ch == QLatin1Char('?') && k + 2 < text.size() && text.at(k + 1) == QLatin1Char('?')) {
            for (const auto &pair : trigraphs) {
                if (text.at(k + 2) == QLatin1Char(pair[0])) {
                    ch = QLatin1Char(pair[1]);
                    k += 2;
                    break;
                }
            }
        }
        out.append(ch);
    }
    // GCC takes blanks between the backslash and the line end as a splice too.
    static const QRegularExpression splice(QStringLiteral("\\\\[ \t\f\v]*(\r\n|\n|\r)"));
    out.replace(splice, QString());
    return out;
}

// What in a piece of C would reach past its own text once placed in the file: a bracket left
// open or closed without its opening, an unterminated literal or comment, a line continuation
// at its end, a preprocessor line among statements; or what compilers read in different ways,
// so that the text could mean one thing to this check and another to the compiler: trigraphs
// (replaced in the ISO modes, left in the GNU ones), raw strings (a GNU extension), blanks
// between a backslash and its line break (a splice for GCC only), digit separators (C23).
// Returns the Chinese and the English description, or empty strings.
struct SourceProblem
{
    QString chinese;
    QString english;
    bool isEmpty() const { return english.isEmpty(); }
};

// How a piece of the user's C stands in the file: one preprocessor line (its brackets are its
// own business), or declarations or statements (brackets balanced, no preprocessor line).
enum class Piece { Directive, Code };

bool isBlank(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\f')
        || ch == QLatin1Char('\v');
}

bool isDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Letters, digits, '_', '$' and whatever is not ASCII: what GCC may take into an identifier or
// a number.
bool isIdentifierChar(QChar ch)
{
    const ushort c = ch.unicode();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(ch) || c == '_' || c == '$'
        || c >= 0x80;
}

SourceProblem differentReading(const QString &what, const QString &whatEnglish)
{
    return { what + QStringLiteral("（各编译器的读法不同）"),
        whatEnglish + QStringLiteral(", which compilers read in different ways") };
}

// text as a piece of the given kind; code, when given, receives the text as the compiler sees
// it before the preprocessor: trigraphs replaced, lines spliced, each comment a blank.
SourceProblem sourceProblem(const QString &text, Piece piece, QString *code = nullptr)
{
    const QString source = translatedText(text);
    static const QRegularExpression continuedEnd(QStringLiteral("\\\\[ \t\f\v]*$"));
    if (source.contains(continuedEnd))
        return { QStringLiteral("以续行符“\\”结尾"),
            QStringLiteral("a line continuation \"\\\" at its end") };

    enum class State { Code, String, Character, BlockComment, LineComment };
    State state = State::Code;
    bool lineStart = true; // only blanks and comments since the text's or a line's start
    QString open; // the brackets not yet closed
    const auto opening = [](QChar closer) {
        return closer == QLatin1Char('}') ? QLatin1Char('{')
            : closer == QLatin1Char(')')  ? QLatin1Char('(')
                                          : QLatin1Char('[');
    };
    if (code)
        code->clear();
    for (int k = 0; k < source.size(); ++k) {
        QChar ch = source.at(k);
        const QChar next = k + 1 < source.size() ? source.at(k + 1) : QChar();
        const bool lineEnd = ch == QLatin1Char('\n') || ch == QLatin1Char('\r');
        switch (state) {
        case State::String:
        case State::Character:
            if (code)
                code->append(ch);
            if (ch == QLatin1Char('\\')) {
                if (code && k + 1 < source.size())
                    code->append(next);
                ++k;
            } else if (ch == QLatin1Char(state == State::String ? '"' : '\'')) {
                state = State::Code;
            } else if (lineEnd) {
                k = source.size(); // unterminated at the end of its line
            }
            continue;
        case State::BlockComment:
            lineStart = lineStart || lineEnd;
            if (ch == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = State::Code;
                ++k;
            }
            continue;
        case State::LineComment:
            if (lineEnd) {
                state = State::Code;
                break; // the line end itself is code
            }
            continue;
        case State::Code:
            break;
        }
        if (ch == QLatin1Char('/') && (next == QLatin1Char('*') || next == QLatin1Char('/'))) {
            state = next == QLatin1Char('*') ? State::BlockComment : State::LineComment;
            ++k;
            if (code)
                code->append(QLatin1Char(' '));
            continue;
        }
        if (code)
            code->append(ch);
        if (lineEnd) {
            lineStart = true;
            continue;
        }
        if (isBlank(ch))
            continue;
        const bool firstOnLine = lineStart;
        lineStart = false;

        if (firstOnLine && piece == Piece::Code
            && (ch == QLatin1Char('#') || (ch == QLatin1Char('%') && next == QLatin1Char(':')))) {
            int at = k + (ch == QLatin1Char('#') ? 1 : 2);
            const QString marker = source.mid(k, at - k);
            while (at < source.size() && isBlank(source.at(at)))
                ++at;
            int end = at;
            while (end < source.size() && isIdentifierChar(source.at(end)))
                ++end;
            const QString directive = marker + source.mid(at, end - at);
            return { QStringLiteral("预处理指令“%1”").arg(directive),
                QStringLiteral("a preprocessor directive \"%1\"").arg(directive) };
        }
        if (ch == QLatin1Char('"')) {
            state = State::String;
            continue;
        }
        if (ch == QLatin1Char('\'')) {
            state = State::Character;
            continue;
        }
        if (isDigit(ch) || (ch == QLatin1Char('.') && isDigit(next))) {
            // A preprocessing number: digits, letters, '.', and a sign after an exponent's letter.
            int end = k + 1;
            while (end < source.size()) {
                const QChar c = source.at(end);
                if (isIdentifierChar(c) || c == QLatin1Char('.')) {
                    ++end;
                } else if ((c == QLatin1Char('+') || c == QLatin1Char('-'))
                    && QStringLiteral("eEpP").contains(source.at(end - 1))) {
                    ++end;
                } else if (c == QLatin1Char('\'') && end + 1 < source.size()
                    && isIdentifierChar(source.at(end + 1))) {
                    const QString number = source.mid(k, end + 2 - k);
                    return differentReading(QStringLiteral("数字“%1”中的“'”").arg(number),
                        QStringLiteral("a \"'\" inside the number \"%1\"").arg(number));
                } else {
                    break;
                }
            }
            if (code)
                code->append(source.mid(k + 1, end - k - 1));
            k = end - 1;
            continue;
        }
        if (isIdentifierChar(ch)) {
            int end = k + 1;
            while (end < source.size() && isIdentifierChar(source.at(end)))
                ++end;
            const QString word = source.mid(k, end - k);
            static const QStringList rawPrefixes { QStringLiteral("R"), QStringLiteral("u8R"),
                QStringLiteral("LR"), QStringLiteral("uR"), QStringLiteral("UR") };
            if (end < source.size() && source.at(end) == QLatin1Char('"')
                && rawPrefixes.contains(word)) {
                const QString prefix = word + QLatin1Char('"');
                return differentReading(QStringLiteral("原始字符串前缀“%1”").arg(prefix),
                    QStringLiteral("the raw string prefix \"%1\"").arg(prefix));
            }
            if (piece == Piece::Code && word == QLatin1String("_Pragma"))
                return { QStringLiteral("预处理运算符“_Pragma”"),
                    QStringLiteral("the preprocessor operator \"_Pragma\"") };
            if (code)
                code->append(source.mid(k + 1, end - k - 1));
            k = end - 1;
            continue;
        }
        if (piece == Piece::Code) {
            // Digraphs are brackets too.
            const bool digraph
                = (ch == QLatin1Char('<') && (next == QLatin1Char('%') || next == QLatin1Char(':')))
                || ((ch == QLatin1Char('%') || ch == QLatin1Char(':')) && next == QLatin1Char('>'));
            if (digraph) {
                ch = ch == QLatin1Char('<')
                    ? (next == QLatin1Char('%') ? QLatin1Char('{') : QLatin1Char('['))
                    : ch == QLatin1Char('%') ? QLatin1Char('}')
                                             : QLatin1Char(']');
                if (code)
                    code->append(next);
                ++k;
            }
            if (ch == QLatin1Char('{') || ch == QLatin1Char('(') || ch == QLatin1Char('[')) {
                open.append(ch);
            } else if (ch == QLatin1Char('}') || ch == QLatin1Char(')') || ch == QLatin1Char(']')) {
                if (open.isEmpty())
                    return { QStringLiteral("多余的“%1”").arg(ch),
                        QStringLiteral("a \"%1\" without its opening").arg(ch) };
                const QChar last = open.back();
                if (last != opening(ch))
                    return { QStringLiteral("与“%1”不配对的“%2”").arg(last).arg(ch),
                        QStringLiteral("a \"%1\" closing \"%2\"").arg(ch).arg(last) };
                open.chop(1);
            }
        }
    }
    switch (state) {
    case State::String:
        return { QStringLiteral("未结束的字符串"),
            QStringLiteral("an unterminated string literal") };
    case State::Character:
        return { QStringLiteral("未结束的字符常量"),
            QStringLiteral("an unterminated character constant") };
    case State::BlockComment:
        return { QStringLiteral("未结束的注释"), QStringLiteral("an unterminated comment") };
    case State::Code:
    case State::LineComment:
        break;
    }
    if (!open.isEmpty()) {
        const QChar last = open.back();
        return { QStringLiteral("未闭合的“%1”").arg(last),
            QStringLiteral("an unclosed \"%1\"").arg(last) };
    }

    static const QRegularExpression trigraph(QStringLiteral("\\?\\?[=/'()!<>-]"));
    const QRegularExpressionMatch trigraphMatch = trigraph.match(text);
    if (trigraphMatch.hasMatch())
        return differentReading(QStringLiteral("三字符组“%1”").arg(trigraphMatch.captured()),
            QStringLiteral("the trigraph \"%1\"").arg(trigraphMatch.captured()));
    static const QRegularExpression blankSplice(QStringLiteral("\\\\[ \t\f\v]+(\r\n|\n|\r)"));
    if (text.contains(blankSplice))
        return differentReading(QStringLiteral("反斜杠与换行之间的空白"),
            QStringLiteral("blanks between a backslash and its line break"));
    return {};
}

// Why a header line cannot stand after the library's include, or an empty string. It is one
// line: empty or comments only, a preprocessor directive that is not a conditional (a
// conditional needs its other lines), or declarations that close on it.
QString headerLineRefusal(const QString &inc)
{
    if (inc.contains(QLatin1Char('\n')) || inc.contains(QLatin1Char('\r')))
        return QStringLiteral("头文件“%1”含有换行/The header line \"%1\" holds a line break")
            .arg(shownText(inc));
    const auto problemText = [&](const SourceProblem &problem) {
        return QStringLiteral("头文件“%1”含有%2/The header line \"%1\" has %3")
            .arg(inc, problem.chinese, problem.english);
    };
    QString code;
    SourceProblem problem = sourceProblem(inc, Piece::Directive, &code);
    if (!problem.isEmpty())
        return problemText(problem);
    code = code.trimmed();
    if (code.isEmpty())
        return QString();

    static const QRegularExpression directiveLine(
        QStringLiteral("^(#|%:)[ \t\f\v]*([A-Za-z0-9_$]*)(.*)$"));
    const QRegularExpressionMatch directive = directiveLine.match(code);
    if (directive.hasMatch()) {
        static const QStringList conditionals { QStringLiteral("if"), QStringLiteral("ifdef"),
            QStringLiteral("ifndef"), QStringLiteral("elif"), QStringLiteral("elifdef"),
            QStringLiteral("elifndef"), QStringLiteral("else"), QStringLiteral("endif") };
        static const QStringList others { QStringLiteral("include"), QStringLiteral("define"),
            QStringLiteral("undef"), QStringLiteral("pragma"), QStringLiteral("include_next"),
            QStringLiteral("embed"), QStringLiteral("line"), QStringLiteral("error"),
            QStringLiteral("warning"), QStringLiteral("ident"), QStringLiteral("sccs") };
        const QString name = directive.captured(2);
        const QString shown = directive.captured(1) + name;
        if (conditionals.contains(name))
            return problemText({ QStringLiteral("条件编译指令“%1”（它不能单独成行）").arg(shown),
                QStringLiteral("the conditional directive \"%1\", which cannot stand alone")
                    .arg(shown) });
        if (name.isEmpty() ? !directive.captured(3).trimmed().isEmpty() : !others.contains(name)) {
            const QString unknown = name.isEmpty() ? code : shown;
            return problemText({ QStringLiteral("未知的预处理指令“%1”").arg(unknown),
                QStringLiteral("an unknown directive \"%1\"").arg(unknown) });
        }
        return QString();
    }

    problem = sourceProblem(inc, Piece::Code);
    if (!problem.isEmpty())
        return problemText(problem);
    if (!code.endsWith(QLatin1Char(';')) || code.size() < 2)
        return QStringLiteral("头文件“%1”既不是预处理指令，也不是在本行以“;”结束的声明/The "
                              "header line \"%1\" is neither a preprocessor directive nor a "
                              "declaration that ends with \";\" on its line")
            .arg(inc);
    return QString();
}

} // namespace

quint32 crc32Of(const char *data, qint64 size)
{
    // zlib takes at most an uInt at a time.
    constexpr qint64 Piece = std::numeric_limits<uInt>::max();
    uLong crc = ::crc32(0L, Z_NULL, 0);
    for (qint64 done = 0; done < size;) {
        const uInt length = uInt(std::min(Piece, size - done));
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
    putLe(image, 4, quint32(format), 2);
    putLe(image, 6, quint32(glyphCount), 2);
    putLe(image, 8, quint32(image.size()), 4);
    putLe(image, 12, crc32Of(image.constData() + HeaderSize, image.size() - HeaderSize), 4);
}

QString imageHeaderTable(const QByteArray &image, const QString &fontName)
{
    using namespace ExternalImage;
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
    fill.values.insert(QStringLiteral("QV_READ("), readCall);
    return CTemplate::filled(CheckTemplate, QStringLiteral("check"), fill);
}

QString externalRefusal(const ConversionRequest &request, const GlyphPlan &plan)
{
    if (request.funText.trimmed().isEmpty())
        return QStringLiteral(
            "外部字体的读取函数为空：请在“设置外部字体读取函数”中填写驱动函数"
            "（命令行用 --fun-text）/The external font's read function is empty: "
            "set it in \"设置外部字体读取函数\" (on the command line: --fun-text)");
    const QString incRefusal = headerLineRefusal(request.incText);
    if (!incRefusal.isEmpty())
        return incRefusal;
    const SourceProblem funProblem = sourceProblem(request.funText, Piece::Code);
    if (!funProblem.isEmpty())
        return QStringLiteral("驱动函数“%1”含有%2/The read function \"%1\" has %3")
            .arg(shownText(request.funText), funProblem.chinese, funProblem.english);

    // Entries and boxes no larger than the full cells.
    qint64 imageBound
        = ExternalImage::HeaderSize + qint64(plan.characters.size()) * ExternalImage::EntrySize;
    for (int advance : plan.advances)
        imageBound += qint64(bytesPerLine(advance, plan.bpp)) * plan.ySize;
    if (imageBound > ImageLimit)
        return QStringLiteral("外部字体映像可能超过1 GB/The external font image could exceed 1 GB "
                              "(%1 MB at most)")
            .arg(imageBound / (1000 * 1000));
    return QString();
}

namespace {

class ExternalWriter : public FontWriter
{
public:
    explicit ExternalWriter(const ConversionRequest &request)
        : m_request(request)
    { }

    QString refusal(const GlyphPlan &plan) const override;
    qint64 estimatedLength(const GlyphPlan &plan) const override;
    int modelContent() const override { return FontModel::InkBitmaps; }
    void finish(FontModel &model, TextSink &out) override;
    QByteArray binary() const override { return m_image; }

private:
    void buildImage(FontModel &model);
    QString sourceText(const FontModel &model) const;

    const ConversionRequest &m_request;
    QByteArray m_image;
};

QString ExternalWriter::refusal(const GlyphPlan &plan) const
{
    return externalRefusal(m_request, plan);
}

qint64 ExternalWriter::estimatedLength(const GlyphPlan &plan) const
{
    // The fixed text, and a line per run at most.
    return 8192 + 12 * m_request.fontName.size() + m_request.incText.size()
        + m_request.funText.size() + qint64(plan.characters.size()) * 32;
}

void ExternalWriter::finish(FontModel &model, TextSink &out)
{
    if (model.glyphs().empty())
        return;
    buildImage(model);
    if (!keepGoing())
        return;
    out.write(sourceText(model));
}

// The header, an entry per glyph in code order, then the ink boxes in that order. Every byte is
// written once: the boxes are copied in the order the model keeps them, each released as soon as
// it is in place, so the image's pages and the model's chunks are not held in memory twice.
void ExternalWriter::buildImage(FontModel &model)
{
    using namespace ExternalImage;
    const std::vector<FontModel::Glyph> &glyphs = model.glyphs();
    const int count = model.foundCount();
    const int bitmapsStart = HeaderSize + count * EntrySize;
    m_image = QByteArray(int(bitmapsStart + model.bitmapBytes()), Qt::Uninitialized);
    std::vector<int> entryOf(glyphs.size(), -1);
    for (int k = 0; k < count; ++k) {
        if (!keepGoing())
            return;
        const FontModel::Glyph &g = model.foundGlyph(k);
        entryOf[size_t(model.byCode()[size_t(k)])] = k;
        const int at = HeaderSize + k * EntrySize;
        putLe(m_image, at, g.box.isEmpty() ? 0 : quint32(bitmapsStart + model.bitmapOffset(k)), 4);
        m_image[at + 4] = char(g.advance);
        m_image[at + 5] = char(g.box.left);
        m_image[at + 6] = char(g.box.top);
        m_image[at + 7] = char(g.box.width);
        m_image[at + 8] = char(g.box.height);
    }
    char *bitmaps = m_image.data() + bitmapsStart;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (!keepGoing())
            return;
        const FontModel::Glyph &g = glyphs[k];
        if (entryOf[k] < 0 || g.box.isEmpty())
            continue;
        std::memcpy(
            bitmaps + model.bitmapOffset(entryOf[k]), model.bitmap(g), size_t(model.bitmapSize(g)));
        model.releaseBitmap(g);
    }

    writeImageHeader(m_image, Magic, FormatVersion, count);
}

QString ExternalWriter::sourceText(const FontModel &model) const
{
    using namespace ExternalImage;
    const quint32 crc = quint32(uchar(m_image.at(12))) | quint32(uchar(m_image.at(13))) << 8
        | quint32(uchar(m_image.at(14))) << 16 | quint32(uchar(m_image.at(15))) << 24;
    const int bppIndex = qBound(0, m_request.bppIndex, 2);
    const int buffer = qMax(HeaderSize, qMax(EntrySize, model.largestBitmap()));
    const QString &name = m_request.fontName;

    QString runs;
    for (const CodeRange &run : model.runs()) {
        const QString entry = QStringLiteral("    {") + hexCode(run.first) + QStringLiteral(", ")
            + QString::number(run.firstGlyph) + QStringLiteral("},");
        runs += entry.leftJustified(20) + QStringLiteral("/* ..") + hexCode(run.last)
            + QStringLiteral(" */\n");
    }

    // The user's texts are values: nothing in them is filled.
    CTemplate::Fill fill;
    fill.fontName = name;
    fill.imageFileName = imageFileNameInComments(m_request);
    const auto value = [&fill](const char *placeholder, const QString &text) {
        fill.values.insert(QLatin1String(placeholder), text);
    };
    value("QV_INCLUDE_LINE", m_request.incText.isEmpty() ? QString() : m_request.incText + LineFeed);
    value("QV_GLYPHS", QString::number(model.foundCount()));
    value("QV_GLYPHS_UL", QString::number(model.foundCount()) + QStringLiteral("UL"));
    value("QV_BPP", QString::number(model.bpp()));
    value("QV_FORMAT", FixedText::bitmapFormat(bppIndex));
    value("QV_HEIGHT", QString::number(model.ySize()));
    value("QV_SIZE", QString::number(m_image.size()));
    value("QV_SIZE_UL", QString::number(m_image.size()) + QStringLiteral("UL"));
    value("QV_CRC", QStringLiteral("0x%1UL").arg(crc, 8, 16, QLatin1Char('0')));
    value("QV_SETTINGS", FixedText::settingsLines(m_request) + LineFeed);
    value("QV_HEADER_TABLE", imageHeaderTable(m_image, name));
    value("QV_RUNS", runs);
    value("QV_BUFFER", QString::number(buffer));
    value("QV_READ_STATEMENT", m_request.funText);

    QString text = FixedText::headerComment() + LineFeed;
    text += licenceComment(m_request, model.plan());
    text += fontSourcesComment(model.plan(), m_request.font);
    text += CTemplate::filled(Template, QStringLiteral("source"), fill);
    FixedText::Operations parts;
    parts.name = name;
    parts.height = name + QStringLiteral("_HEIGHT");
    parts.charInfoBody = CTemplate::filled(Template, QStringLiteral("charInfo"), fill);
    parts.drawCharBody = CTemplate::filled(Template, QStringLiteral("drawChar"), fill);
    parts.afterInit = imageCheckFunctions(
        QStringLiteral("g_font_buf"), QStringLiteral("__read_font("), name);
    text += FixedText::operations(parts);
    return text;
}

// The image holds the header, an entry and the ink box of each glyph; the C file keeps a copy of
// the header, 4 bytes a run and a 16-entry CRC table of unsigned long (as wide as a pointer on
// the usual targets).
FlashSize externalFlashSize(const FontModel &model, int pointerSize)
{
    using namespace ExternalImage;
    constexpr int RunBytes = 4;
    constexpr int CrcEntries = 16;
    FlashSize size;
    size.image = HeaderSize + qint64(model.foundCount()) * EntrySize + model.bitmapBytes();
    size.fontData = HeaderSize + qint64(model.runs().size()) * RunBytes + CrcEntries * pointerSize;
    return size;
}

std::unique_ptr<FontWriter> makeExternalWriter(const ConversionRequest &request)
{
    return std::make_unique<ExternalWriter>(request);
}

const char *const externalNames[]
    = { "g_font_buf", "__read_font", "__find_entry", "__read_entry", nullptr };
const char *const externalHeaders[] = { "string.h", nullptr };

} // namespace

extern const FontTypeInfo externalFontType = {
    FontType::External,
    "external",
    QT_TRANSLATE_NOOP("MainWindow", "外部字体"),
    QT_TRANSLATE_NOOP("MainWindow",
        "外部字体：点阵写入 .bin 映像，放在外部（SPI）闪存，经“设置外部字体读取函数”读取；"
        "内部闪存只留编码表和函数\n"
        "External: the bitmaps go into a .bin image for an external (SPI) flash, read by the "
        "function set in 设置外部字体读取函数; internal flash keeps only the code table and the "
        "functions"),
    "the glyphs in a flash image NAME.bin for an external (SPI or QSPI) flash, read through "
    "--fun-text; the C file keeps the runs of codes and checks the image",
    true, // writes NAME.bin
    FontModel::InkBoxes, // its size needs the ink box of every glyph
    externalNames,
    externalHeaders,
    makeExternalWriter,
    externalFlashSize,
};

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
        const bool alone = (at == 0 || !(partOfName(text.at(at - 1)) || text.at(at - 1) == QLatin1Char('.')))
            && (end == text.size() || !partOfName(text.at(end)));
        if (!alone)
            continue;
        out += text.midRef(from, at - from);
        out += safe;
        from = end;
    }
    out += text.midRef(from);
    return out;
}
