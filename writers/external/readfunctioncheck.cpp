// The check of the header line and the read statement of the external types: a small lexer of C
// that reads them as the compiler will.
#include "readfunctioncheck.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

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

QString readFunctionRefusal(const QString &incText, const QString &funText)
{
    if (funText.trimmed().isEmpty())
        return QStringLiteral(
            "外部字体的读取函数为空：请在“设置外部字体读取函数”中填写驱动函数"
            "（命令行用 --fun-text）/The external font's read function is empty: "
            "set it in \"设置外部字体读取函数\" (on the command line: --fun-text)");
    const QString incRefusal = headerLineRefusal(incText);
    if (!incRefusal.isEmpty())
        return incRefusal;
    const SourceProblem funProblem = sourceProblem(funText, Piece::Code);
    if (!funProblem.isEmpty())
        return QStringLiteral("驱动函数“%1”含有%2/The read function \"%1\" has %3")
            .arg(shownText(funText), funProblem.chinese, funProblem.english);
    return QString();
}
