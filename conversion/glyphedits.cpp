// Reading and writing the glyph edits file.
#include "glyphedits.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cctype>

namespace {

// The largest level bpp bits can hold: 1, 3 or 15 for 1, 2 or 4 bpp.
int topLevelOf(int bpp)
{
    return (1 << bpp) - 1;
}

// Pads to at least four digits and lets longer codes grow: 0x41 gives U+0041, 0x1f600 gives
// U+1F600.
QString codeText(uint code)
{
    return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

// The value of a row character, -1 for none.
int levelOfChar(char c, int bpp)
{
    if (c == '.')
        return 0;
    if (c == '@')
        return topLevelOf(bpp);
    // Digits and letters are not held against bpp here, so the caller can tell a level that is too
    // high from a character that is no level at all. A '0' is refused, because level 0 is written
    // '.'.
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Names the character at a byte position for an error message, so that blanks and control bytes,
// which would not show between quotes, are spelled out.
QString shownChar(const QByteArray &line, int at)
{
    const uchar c = uchar(line.at(at));
    if (c >= 0x21 && c < 0x7f)
        return QStringLiteral("'%1'").arg(QLatin1Char(char(c)));
    if (c == ' ')
        return QStringLiteral("a space");
    if (c == '\t')
        return QStringLiteral("a tab");
    if (c < 0x80)
        return QStringLiteral("byte 0x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    // The whole UTF-8 character.
    int end = at + 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so the message quotes the whole
    // character and not its first byte.
    while (end < line.size() && (uchar(line.at(end)) & 0xc0) == 0x80)
        ++end;
    const QString ch = QString::fromUtf8(line.mid(at, end - at));
    if (ch.isEmpty())
        return QStringLiteral("'?'");
    return QStringLiteral("'%1' (%2)").arg(ch, codeText(ch.toUcs4().value(0)));
}

// Takes plain decimal digits only, without a sign. The limit of six digits keeps toInt far from
// overflow, and value is left alone on failure.
bool parseUInt(const QByteArray &text, int &value)
{
    if (text.isEmpty() || text.size() > 6)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    value = text.toInt();
    return true;
}

// simplified() turns each run of blanks or tabs into one space, so columns may be aligned freely
// without producing empty fields.
QList<QByteArray> fields(const QByteArray &line)
{
    return line.simplified().split(' ');
}

} // namespace

// The inverse of levelOfChar for levels within the depth; values outside are clamped to '.' or
// '@'. The top level is tested before the table, so level 3 gives '@' at 2 bpp but '3' at 4 bpp.
char glyphEditLevelChar(int level, int bpp)
{
    if (level <= 0)
        return '.';
    if (level >= topLevelOf(bpp))
        return '@';
    return "0123456789ABCDEF"[level];
}

bool parseGlyphEdits(const QByteArray &data, const QString &fileName, GlyphEdits &edits,
                     QString &error)
{
    edits = GlyphEdits();
    int lineNumber = 0;
    // Reads lineNumber by reference when called, so lineNumber must already name the offending
    // line. It returns false for the caller to pass on.
    const auto fail = [&](const QString &message) {
        error = QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNumber).arg(message);
        edits = GlyphEdits();
        return false;
    };

    // A text file: no NUL byte (the mark of a binary file) and valid UTF-8.
    const int nul = data.indexOf('\0');
    if (nul >= 0) {
        lineNumber = data.left(nul).count('\n') + 1;
        return fail(QStringLiteral("binary data (a NUL byte): the glyph edits file is text"));
    }
    {
        QTextCodec::ConverterState state;
        QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
        if (state.invalidChars > 0) {
            // The line of the first bad sequence.
            int good = 0;
            lineNumber = 1;
            // Decodes one line at a time until one has invalid characters. Splitting at the
            // newline byte is sound, as it never occurs inside a multi-byte UTF-8 sequence. If no
            // line that ends in a newline is bad, the count stops at the last line.
            for (int k = 0; k < data.size(); ++k) {
                if (data.at(k) == '\n') {
                    QTextCodec::ConverterState lineState;
                    QTextCodec::codecForName("UTF-8")->toUnicode(data.constData() + good,
                                                                 k - good, &lineState);
                    if (lineState.invalidChars > 0)
                        break;
                    good = k + 1;
                    ++lineNumber;
                }
            }
            return fail(QStringLiteral("not UTF-8 text"));
        }
    }

    QByteArray text = data;
    // A byte order mark left in place would keep the first line from being recognised as a comment
    // or as the cell line.
    if (text.startsWith("\xef\xbb\xbf"))
        text.remove(0, 3);
    const QList<QByteArray> lines = text.split('\n');

    // Points into edits.glyphs. endGlyph clears it before the next glyph is inserted, so it is not
    // held across an insertion.
    GlyphEdit *current = nullptr; // the glyph whose rows are being read
    QStringList pendingComments; // since the last glyph's rows: the next glyph's
    int currentLine = 0;
    int rowsRead = 0;
    // Closes the open glyph, if there is one, and checks that all its rows came. It has to run
    // before each new glyph and once more at the end of the file.
    const auto endGlyph = [&]() {
        if (current && rowsRead != edits.height) {
            const int at = lineNumber;
            // Too few rows are noticed only at the next glyph or the end of the file, so the error
            // is moved back to the line that opened the glyph.
            lineNumber = currentLine;
            fail(QStringLiteral("%1 has %2 rows; the cell is %3 rows high")
                     .arg(codeText(current->code))
                     .arg(rowsRead)
                     .arg(edits.height));
            lineNumber = at;
            return false;
        }
        current = nullptr;
        return true;
    };

    for (int index = 0; index < lines.size(); ++index) {
        lineNumber = index + 1;
        // Only the end of the line is stripped here. Leading blanks stay, so an indented pixel row
        // fails on its first character, while the keyword lines below use trimmed and may be
        // indented.
        QByteArray line = lines.at(index);
        // Trailing white space and a carriage return are no part of a line.
        while (!line.isEmpty()
               && (line.endsWith('\r') || line.endsWith(' ') || line.endsWith('\t')))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith('#')) {
            // The position decides the owner: before the cell line a comment belongs to the file,
            // among a glyph's unfinished rows to that glyph, and anywhere else to the glyph that
            // follows. No row can be mistaken for a comment, as '#' is no level character.
            if (edits.bpp == 0)
                edits.headerComments.append(QString::fromUtf8(trimmed));
            else if (current && rowsRead < edits.height)
                current->comments.append(QString::fromUtf8(trimmed));
            else
                pendingComments.append(QString::fromUtf8(trimmed));
            continue;
        }
        // The word must end after "cell", so "cells 16 2" is not taken for it. Lower-case letters
        // are no level characters, so no valid row starts this way.
        if (trimmed.startsWith("cell") && (trimmed.size() == 4 || trimmed.at(4) == ' '
                                           || trimmed.at(4) == '\t')) {
            // A bpp of 0 means that no cell line has been read yet. Height and bpp are stored only
            // once both are valid, so every later test of bpp also vouches for the height.
            if (edits.bpp != 0)
                return fail(QStringLiteral("a second 'cell' line; a file holds edits for one "
                                           "height and bpp"));
            const QList<QByteArray> parts = fields(trimmed);
            int height = 0;
            int bpp = 0;
            if (parts.size() != 3 || !parseUInt(parts.at(1), height) || !parseUInt(parts.at(2), bpp))
                return fail(QStringLiteral("expected 'cell HEIGHT BPP'"));
            if (height < 1 || height > GlyphEditHeightMax)
                return fail(QStringLiteral("cell height %1 is not in 1..%2")
                                .arg(height)
                                .arg(GlyphEditHeightMax));
            if (bpp != 1 && bpp != 2 && bpp != 4)
                return fail(QStringLiteral("bpp %1 is not 1, 2 or 4").arg(bpp));
            edits.height = height;
            edits.bpp = bpp;
            continue;
        }
        // Neither 'U' nor 'u' is a level character, so a glyph line is recognised even where a row
        // was expected, and endGlyph then reports the missing rows.
        if (trimmed.startsWith("U+") || trimmed.startsWith("u+")) {
            if (!endGlyph())
                return false;
            if (edits.bpp == 0)
                return fail(QStringLiteral("a glyph before the 'cell HEIGHT BPP' line"));
            const QList<QByteArray> parts = fields(trimmed);
            const QByteArray hex = parts.at(0).mid(2);
            // Eight hex digits just fill 32 bits. Accepting more than four lets U+1F600 reach the
            // message about 16-bit codes instead of the one about syntax.
            bool ok = !hex.isEmpty() && hex.size() <= 8;
            for (char c : hex)
                ok = ok && std::isxdigit(uchar(c));
            const uint code = ok ? hex.toUInt(&ok, 16) : 0;
            if (!ok || parts.size() != 2)
                return fail(QStringLiteral("expected 'U+XXXX ADVANCE'"));
            if (code > 0xffff)
                return fail(QStringLiteral("%1 is above U+FFFF; the font's codes are 16 bits")
                                .arg(codeText(code)));
            if (code >= 0xd800 && code <= 0xdfff)
                return fail(QStringLiteral("%1 is a surrogate, not a character").arg(codeText(code)));
            if (code == 0)
                return fail(QStringLiteral("U+0000 is not a character"));
            int advance = 0;
            if (!parseUInt(parts.at(1), advance))
                return fail(QStringLiteral("expected 'U+XXXX ADVANCE'"));
            if (advance < 1 || advance > GlyphEditAdvanceMax)
                return fail(QStringLiteral("advance %1 of %2 is not in 1..%3")
                                .arg(advance)
                                .arg(codeText(code))
                                .arg(GlyphEditAdvanceMax));
            // Must come before the operator[] below, which would return the existing entry and let
            // the second glyph overwrite the first.
            if (edits.glyphs.contains(ushort(code)))
                return fail(QStringLiteral("%1 is given twice").arg(codeText(code)));
            GlyphEdit &glyph = edits.glyphs[ushort(code)];
            glyph.code = ushort(code);
            glyph.advance = advance;
            glyph.levels.reserve(advance * edits.height);
            // Comments gathered since the previous glyph's last row now belong to this one;
            // clearing the list keeps them from being given to the next glyph too.
            glyph.comments = pendingComments;
            pendingComments.clear();
            current = &glyph;
            currentLine = lineNumber;
            rowsRead = 0;
            continue;
        }
        if (!current) {
            if (edits.bpp == 0)
                return fail(QStringLiteral("expected 'cell HEIGHT BPP' before the first glyph"));
            return fail(QStringLiteral("expected 'U+XXXX ADVANCE', a comment or a blank line"));
        }
        // Reached by any line that is not blank, a comment, a cell line or a glyph line once the
        // cell is full.
        if (rowsRead == edits.height)
            return fail(QStringLiteral("%1 has more than %2 rows; the cell is %2 rows high")
                            .arg(codeText(current->code))
                            .arg(edits.height));
        // A row: exactly advance level characters.
        for (int x = 0; x < line.size(); ++x) {
            // Characters are checked before the length, so a stray character is named as such and
            // not reported as a row that is too long.
            const int level = levelOfChar(line.at(x), edits.bpp);
            if (level < 0)
                return fail(QStringLiteral("unknown character %1 in row %2 of %3 (use '.', "
                                           "1-9, A-F or '@')")
                                .arg(shownChar(line, x))
                                .arg(rowsRead + 1)
                                .arg(codeText(current->code)));
            // At 2 bpp a '5' is a known character but lies above the top level 3, so it is refused
            // here.
            if (level > topLevelOf(edits.bpp))
                return fail(QStringLiteral("level '%1' in row %2 of %3 is above %4, the top at "
                                           "%5 bpp")
                                .arg(QLatin1Char(line.at(x)))
                                .arg(rowsRead + 1)
                                .arg(codeText(current->code))
                                .arg(topLevelOf(edits.bpp))
                                .arg(edits.bpp));
        }
        // Every character has passed as a level by now, hence is one byte, so the size in bytes is
        // the number of pixels.
        if (line.size() != current->advance)
            return fail(QStringLiteral("row %1 of %2 is %3 pixels %4; the advance is %5")
                            .arg(rowsRead + 1)
                            .arg(codeText(current->code))
                            .arg(line.size())
                            .arg(line.size() < current->advance ? QStringLiteral("short")
                                                                : QStringLiteral("long"))
                            .arg(current->advance));
        // Levels are appended only after the whole row has been accepted, which keeps them at
        // rowsRead * advance entries, row after row.
        for (char c : line)
            current->levels.append(char(levelOfChar(c, edits.bpp)));
        ++rowsRead;
    }
    lineNumber = lines.size();
    // The last glyph has no glyph line after it to close it, so its row count is checked here.
    if (!endGlyph())
        return false;
    // What is still pending has no glyph to go to, so it is kept as the file's closing comments.
    edits.trailingComments = pendingComments;
    // An empty file, or one of comments and blank lines only, gets this far without an error.
    if (edits.bpp == 0) {
        lineNumber = 1;
        return fail(QStringLiteral("no 'cell HEIGHT BPP' line"));
    }
    return true;
}

bool readGlyphEditsFile(const QString &path, GlyphEdits &edits, QString &error)
{
    edits = GlyphEdits();
    const QFileInfo info(path);
    // Tested before opening, so that a folder gets a message of its own and not the system's error
    // text.
    if (info.isDir()) {
        error = QStringLiteral("%1: is a folder, not a glyph edits file").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    // Refuses a large regular file by its size, before any of it is read into memory.
    if (file.size() > GlyphEditsMaxBytes) {
        error = QStringLiteral("%1:1: the file is larger than 16 MiB; glyph edits are smaller")
                    .arg(path);
        return false;
    }
    // A pipe or a device has no size: read one byte past the cap to tell.
    const QByteArray data = file.read(GlyphEditsMaxBytes + 1);
    // A file of exactly the cap passes; the extra byte arrives only when there is more.
    if (data.size() > GlyphEditsMaxBytes) {
        error = QStringLiteral("%1:1: the file is larger than 16 MiB; glyph edits are smaller")
                    .arg(path);
        return false;
    }
    return parseGlyphEdits(data, path, edits, error);
}

// Writes the parts in the order parseGlyphEdits assigns comments by: the file's before the cell
// line, each glyph's above its own line, the closing ones after the last row. A comment must still
// start with '#' to be read back. Blank lines are not kept from the source but set anew between
// glyphs.
QByteArray glyphEditsText(const GlyphEdits &edits)
{
    QByteArray text;
    for (const QString &comment : edits.headerComments)
        text += comment.toUtf8() + '\n';
    text += "cell " + QByteArray::number(edits.height) + ' ' + QByteArray::number(edits.bpp) + '\n';
    for (const GlyphEdit &glyph : edits.glyphs) {
        text += '\n';
        for (const QString &comment : glyph.comments)
            text += comment.toUtf8() + '\n';
        text += codeText(glyph.code).toLatin1() + ' ' + QByteArray::number(glyph.advance) + '\n';
        for (int y = 0; y < edits.height; ++y) {
            for (int x = 0; x < glyph.advance; ++x) {
                const int at = y * glyph.advance + x;
                // Levels missing at the end are written as '.', so each glyph gets its full number
                // of rows and pixels even when its list is short.
                text += glyphEditLevelChar(at < glyph.levels.size() ? glyph.levels.at(at) : 0,
                                           edits.bpp);
            }
            text += '\n';
        }
    }
    if (!edits.trailingComments.isEmpty()) {
        text += '\n';
        for (const QString &comment : edits.trailingComments)
            text += comment.toUtf8() + '\n';
    }
    return text;
}
