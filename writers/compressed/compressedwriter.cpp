// The compressed types' files: the header comment with the sizes, the decoder's and the glue's
// parts from the templates around the arrays (compressedtables.cpp), the flash image with the
// entries and coded boxes of the external type, and the two rows of the type table.
#include "compressedwriter.h"

#include "coderanges.h"
#include "compressedlayout.h"
#include "compressedtables.h"
#include "ctemplate.h"
#include "externalwriter.h"
#include "fixedtext.h"
#include "fonttype.h"
#include "fontwriter.h"
#include "glyphcodec.h"
#include "glyphcrop.h"
#include "groupednumber.h"
#include "glyphsampler.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

using namespace Compressed;

constexpr int NarrowWidth = 28; // the widest box the 1 bpp decoder keeps a row of in a long
const QChar LineFeed = QLatin1Char('\n');

// Code bytes of the functions on a Cortex-M4 (arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -Os),
// by bit depth 1, 2, 4: decoder, lookup and glue.
constexpr int InternalCodeBytes[3] = { 1020, 1100, 1130 };
constexpr int ExternalCodeBytes[3] = { 1250, 1330, 1350 };

// The templates of the C: the decoder both types share, then each type's glue.
const QString Decoder = QStringLiteral("compressed/decoder.c");
const QString Internal = QStringLiteral("compressed/compressed.c");
const QString External = QStringLiteral("compressed/externalcompressed.c");

const QString include = QStringLiteral("#include \"Quorva.h\"\n");

// The C expression of a little-endian field of the given bytes at entry[at].
QString fieldExpression(int at, int bytes)
{
    // Takes lengths of 1 and 2 only, the values boxBytes and sizeBytes can have. The outer
    // parentheses of the longer form keep it whole inside a larger C expression.
    if (bytes == 1)
        return QStringLiteral("entry[%1]").arg(at);
    return QStringLiteral("((unsigned int)entry[%1] | (unsigned int)entry[%2] << 8)")
        .arg(at)
        .arg(at + 1);
}

// Writes over bytes that are already there, so the array must be long enough first. A value of 300
// with length 2 is stored as 0x2c, 0x01, the order that fieldExpression() reads back.
void putLe(QByteArray &bytes, int at, quint32 value, int length)
{
    for (int k = 0; k < length; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xff);
}

// The decoder's text for the layout's bit depth and widest box.
QString decoderText(const Layout &layout)
{
    // A widest box of exactly 28 still takes the narrow decoder. Only the widest box of the font
    // counts, so a single wide glyph moves the whole font to the other one.
    if (layout.bpp == 1)
        return layout.widestBox <= NarrowWidth ? QStringLiteral("nibbleDecoderNarrow")
                                               : QStringLiteral("nibbleDecoder");
    return layout.bpp == 4 ? QStringLiteral("levelDecoder4") : QStringLiteral("levelDecoder2");
}

// Writes both types; m_external picks the path. The work is in finish(): layOut() makes the
// layout, the external type turns it into m_image, and then the C text is put together from
// templates and tables. The text functions rely on m_plan, and for the external type on m_image,
// so neither may run before finish() has set them.
class CompressedWriter : public FontWriter
{
public:
    CompressedWriter(const ConversionRequest &request, bool external)
        : m_request(request)
        , m_external(external)
    { }

    QString refusal(const GlyphPlan &plan) const override;
    qint64 estimatedLength(const GlyphPlan &plan) const override;
    // layOut() reads the packed ink boxes, so the model has to be made with them.
    int modelContent() const override { return FontModel::InkBitmaps; }
    void finish(FontModel &model, TextSink &out) override;
    // Empty until finish() has built an image, and for the internal type it stays empty.
    QByteArray binary() const override { return m_image; }

private:
    QString internalText(const Layout &layout, TextSink &out) const;
    QString externalText(const Layout &layout) const;
    void buildImage(const Layout &layout);
    CTemplate::Fill fill(const Layout &layout) const;
    QString filled(const QString &path, const QString &text, const Layout &layout) const;
    QString decoderRamText(const Layout &layout, bool external) const;
    QString operations(const Layout &layout, const QString &charInfo, const QString &drawChar,
        const QString &drawCharComment, const QString &afterInit) const;

    // Held by reference, so the request has to outlive the writer.
    const ConversionRequest &m_request;
    const bool m_external;
    // Points into the model given to finish(), and is null before that call.
    const GlyphPlan *m_plan = nullptr;
    // Besides being the binary output, it supplies the sizes, the CRC and the header copy in the
    // external type's C file.
    QByteArray m_image;
};

QString CompressedWriter::refusal(const GlyphPlan &plan) const
{
    // The external type has the limits of externalRefusal(). The internal one turns nothing down,
    // which the empty string says.
    if (m_external)
        return externalRefusal(m_request, plan);
    return QString();
}

qint64 CompressedWriter::estimatedLength(const GlyphPlan &plan) const
{
    // At most the packed cell of each glyph as bytes of five characters, a comment and an entry
    // line per character, and the model and the fixed text.
    qint64 length = 0;
    // Only the internal type has the coded boxes in its C text. A byte is written as "0xNN,", five
    // characters: 16 rows of 3 bytes count as 16 * 3 * 5 = 240. The product is taken in 64 bits.
    if (!m_external) {
        for (int advance : plan.advances)
            length += qint64(plan.ySize) * bytesPerLine(advance, plan.bpp) * 5;
    }
    // Added for both types: 110 characters for each character's comment and entry, a fixed 48 KiB,
    // room for the font name to recur, and the user's own include and read texts.
    return length + qint64(plan.characters.size()) * 110 + 48 * 1024
        + 16 * m_request.fontName.size() + m_request.incText.size() + m_request.funText.size();
}

// The five operations, their table, the handle and the init function, with this type's bodies.
QString CompressedWriter::operations(const Layout &layout, const QString &charInfo,
    const QString &drawChar, const QString &drawCharComment, const QString &afterInit) const
{
    // Gathers the parts that differ between the types; the frame around them comes from FixedText.
    // The init body is the same for both: the cache's part, then the check of the model.
    FixedText::Operations parts;
    parts.name = m_request.fontName;
    parts.height = QString::number(layout.ySize);
    parts.charInfoBody = charInfo;
    parts.drawCharComment = drawCharComment;
    parts.drawCharBody = drawChar;
    parts.initBody = filled(Decoder, QStringLiteral("cacheInit"), layout)
        + filled(Decoder, QStringLiteral("modelCheckInit"), layout);
    parts.afterInit = afterInit;
    return FixedText::operations(parts);
}

// The header comment's lines on the decoder's stack and the cache of decoded glyphs.
QString CompressedWriter::decoderRamText(const Layout &layout, bool external) const
{
    const QString &name = m_request.fontName;
    // At least 1, the same floor that QV_PACKED gets, so the RAM stated here fits the array even
    // when no glyph has ink.
    const int packed = qMax(1, layout.largestBox);
    QString text;
    // The other depths have no such row of classes. The three extra bytes are on top of one per
    // pixel of the widest box.
    if (layout.bpp == 4)
        text += QStringLiteral(" * The decoder keeps the classes of a row on the stack: %1 bytes.\n")
                    .arg(qMax(1, layout.widestBox) + 3);
    // The names of cached glyphs take 8 bytes an entry for the external type and 4 for the
    // internal one. With 72 packed bytes and N = 8, the internal cache takes 8 * 72 + 8 * 4 = 608
    // bytes, and glyph 10 goes into entry 10 % 8 = 2.
    text += QStringLiteral(" * Cache of decoded glyphs, off by default: with %1_CACHE set to N "
                           "(-D%1_CACHE=N or a\n * #define before this file) each glyph g drawn "
                           "stays decoded in entry g % N of %1_cache\n * until another glyph "
                           "takes the entry, and a draw that finds it there decodes\n * "
                           "nothing%2. RAM: %1_cache, N x %3 bytes (the packed rows of the "
                           "largest glyph),\n * and N x %4 bytes naming them%5.\n")
                .arg(name,
                    external ? QStringLiteral(" and reads nothing") : QString())
                .arg(packed)
                .arg(external ? 8 : 4)
                .arg(external ? QStringLiteral(", beside %1_buf").arg(name)
                              : QStringLiteral(", in place of %1_buf").arg(name));
    return text;
}

// The values of the templates' placeholders for the layout.
CTemplate::Fill CompressedWriter::fill(const Layout &layout) const
{
    // Worked out anew for each template part. It reads m_image, so for the external type
    // buildImage() has to come first, or the image's size would be 0 and its CRC left out.
    const QString &name = m_request.fontName;
    const int bpp = layout.bpp;
    const int top = (1 << bpp) - 1;
    const int entry = layout.boxBytes + layout.sizeBytes;
    CTemplate::Fill fill;
    fill.fontName = name;
    fill.imageFileName = imageFileNameInComments(m_request);
    const auto value = [&fill](const char *placeholder, const QString &text) {
        fill.values.insert(QLatin1String(placeholder), text);
    };
    value("QV_BPP", QString::number(bpp));
    // The floor of 1 keeps the C array from being empty when no glyph has ink.
    value("QV_PACKED", QString::number(qMax(1, layout.largestBox)));
    value("QV_BUFFER", QString::number(layout.buffer));
    // The format is asked for by depth index, 0, 1 and 2 for 1, 2 and 4 bpp, the same index that
    // picks the code sizes.
    value("QV_FORMAT", FixedText::bitmapFormat(bpp == 1 ? 0 : bpp == 2 ? 1 : 2));
    value("QV_TOP", QString::number(top));
    value("QV_HEIGHT", QString::number(layout.ySize));
    const QString glyphs = QString::number(layout.glyphs.size());
    // The same number in three C spellings, plain, long and unsigned long, so a template can
    // compare it in the type it has at hand.
    value("QV_GLYPHS", glyphs);
    value("QV_GLYPHS_L", glyphs + QStringLiteral("L"));
    value("QV_GLYPHS_UL", glyphs + QStringLiteral("UL"));
    value("QV_PAGES", QString::number(layout.pages.size()));
    const bool indexed = layout.pages.size() >= std::size_t(PageIndexFrom);
    // Exactly one of the two conditions holds. The index variant needs _PageIndex, which
    // appendTables() writes from the same number of pages on.
    fill.conditions.insert(QStringLiteral("QV_PAGE_INDEX"), indexed);
    fill.conditions.insert(QStringLiteral("QV_BINARY_SEARCH"), !indexed);
    value("QV_PAGE_FOUND",
        indexed ? QStringLiteral("from ") + name + QStringLiteral("_PageIndex")
                : QStringLiteral("a binary search"));
    value("QV_BOXES", QString::number(qMax<std::size_t>(1, layout.boxes.size())));
    value("QV_LISTLIMIT", QString::number(ListLimit));
    value("QV_ENTRY", QString::number(entry));
    value("QV_BOXBYTES", QString::number(layout.boxBytes));
    // The stride of a full record: the block's 4-byte offset and 32 entries. buildImage() uses the
    // same sum, and the reading code depends on the two being equal.
    value("QV_RECORD", QString::number(4 + CompressedImage::BlockGlyphs * entry));
    // The box index comes first and the size right after it, in the array _Glyphs as in the
    // image's records. With a two-byte index the size starts at entry[2].
    value("QV_BOXINDEX", fieldExpression(0, layout.boxBytes));
    value("QV_SIZE", fieldExpression(layout.boxBytes, layout.sizeBytes));
    value("QV_IMAGE", QString::number(m_image.size()));
    value("QV_IMAGE_UL", QString::number(m_image.size()) + QStringLiteral("UL"));
    // The CRC is in bytes 12 to 15 of the image header, low byte first, so it is put together from
    // the top byte down: 78 56 34 12 gives 0x12345678UL. The internal type has no image, and
    // QV_CRC is not set for it.
    if (m_image.size() >= CompressedImage::HeaderSize) {
        quint32 crc = 0;
        for (int k = 3; k >= 0; --k)
            crc = crc << 8 | uchar(m_image.at(12 + k));
        value("QV_CRC", QStringLiteral("0x%1UL").arg(crc, 8, 16, QLatin1Char('0')));
    }
    // Without an include text the placeholder becomes nothing at all, so no blank line is left
    // behind.
    value("QV_INCLUDE_LINE",
        m_request.incText.isEmpty() ? QString() : m_request.incText + LineFeed);
    value("QV_READ_STATEMENT", m_request.funText);
    // The decoder.
    const int symbols = GlyphCodec::symbolCount(bpp);
    value("QV_SYMBOLS", QString::number(symbols));
    value("QV_START",
        symbols == 16 ? QStringLiteral("the guess of %1_Guess for the code's sixteenth of\n"
                                       " * the frequencies").arg(name)
                      : QStringLiteral("0"));
    // With 16 symbols the slots of the contexts lead the guess table, so one array serves both.
    const bool slotted = !layout.model.slotOf.empty();
    // With shared slots this is smaller than the number of contexts; it is also the row count of
    // _Model.
    value("QV_SLOTS", QString::number(layout.model.slotCount));
    value("QV_SLOTMAP", name + (symbols == 16 ? QStringLiteral("_Guess") : QStringLiteral("_Slot")));
    // The guesses start after the 256 slots when both are in one array, and at 0 otherwise.
    value("QV_GUESS_ROW", slotted ? QStringLiteral("256 + c") : QStringLiteral("c"));
    // Turns a context into its slot. When slotOf is empty, the context is the slot itself and no
    // table is read.
    value("QV_SLOT()",
        !slotted            ? QStringLiteral("(context)")
            : symbols == 16 ? name + QStringLiteral("_Guess[(context)]")
                            : name + QStringLiteral("_Slot[(context)]"));
    // Each slot has 16 guesses, one for every 256 of the 4096 frequencies. With shared slots, slot
    // 3 and value 1000 read _Guess[256 + 48 + 3], the symbol at frequency 768, from which the
    // search goes on.
    value("QV_GUESS",
        symbols != 16 ? QStringLiteral("0")
            : slotted ? name + QStringLiteral("_Guess[256 + c_ * 16 + (value_ >> 8)]")
                      : name + QStringLiteral("_Guess[c_ * 16 + (value_ >> 8)]"));
    fill.conditions.insert(QStringLiteral("QV_CHECK_CLASSES"), bpp == 4);
    fill.conditions.insert(QStringLiteral("QV_CHECK_SLOTS"), slotted);
    fill.conditions.insert(QStringLiteral("QV_CHECK_GUESSES"), symbols == 16);
    quint32 classes = 0;
    // Packs the class of each level into two bits, level 0 lowest, so a class must stay below 4.
    // At 4 bpp the 16 levels fill the 32 bits exactly, hence 8 hex digits; at 2 bpp the 4 levels
    // need 8 bits, hence 2 digits.
    for (int level = 0; level <= top; ++level)
        classes |= quint32(GlyphCodec::levelClass(level, bpp)) << (2 * level);
    QStringList classTable;
    // Always 16 values, so the C array has one size. Levels above the depth's top get 0 and
    // levelClass() is not asked about them.
    for (int level = 0; level < 16; ++level)
        classTable << QString::number(level <= top ? GlyphCodec::levelClass(level, bpp) : 0);
    value("QV_CLASSTABLE", classTable.join(QStringLiteral(", ")));
    value("QV_MAXWIDTH", QString::number(qMax(1, layout.widestBox)));
    value("QV_CLASSES",
        QStringLiteral("0x%1UL").arg(classes, bpp == 4 ? 8 : 2, 16, QLatin1Char('0')));
    return fill;
}

QString CompressedWriter::filled(const QString &path, const QString &text, const Layout &layout) const
{
    return CTemplate::filled(path, text, fill(layout));
}

QString CompressedWriter::internalText(const Layout &layout, TextSink &out) const
{
    const int bpp = layout.bpp;
    const int bppIndex = bpp == 1 ? 0 : bpp == 2 ? 1 : 2;
    const int entry = layout.entryBytes();
    // Sized for a 32-bit target, with 4 bytes to an unsigned long, as the header comment says.
    const CompressedBytes bytes = compressedBytes(layout, false);
    const qint64 bitmaps = bytes.bitmaps;
    const qint64 entries = bytes.entries;
    const qint64 boxes = bytes.boxes;
    const qint64 pages = bytes.pages;
    const qint64 model = bytes.model;
    const int code = InternalCodeBytes[bppIndex];

    QString text;
    // The room beyond FlushLength takes the text that is added between two checks, so the string
    // seldom has to grow.
    text.reserve(FlushLength + 8192);
    text += FixedText::headerComment() + LineFeed;
    text += licenceComment(m_request, *m_plan);
    text += fontSourcesComment(*m_plan, m_request.font);
    text += QStringLiteral("/*\n");
    text += QStringLiteral(" * %1: %2 glyphs, %3 distinct ink boxes, %4 pages of codes.\n")
                .arg(fontTypeText(m_request.type), groupedNumber(layout.glyphs.size()),
                    groupedNumber(layout.boxes.size()), groupedNumber(layout.pages.size()));
    text += QStringLiteral(" * Each glyph's ink box is coded alone: a range coder with one "
                           "static model for the\n * font; a glyph is found and decoded "
                           "without reading another glyph's data.\n");
    text += QStringLiteral(" * Bytes on a 32-bit target:\n");
    // The label is padded on the right to 12 characters and the number on the left to 11, which
    // lines up the columns. An empty note leaves no trailing blanks.
    const auto sizeLine = [&text](const char *what, qint64 bytes, const QString &note) {
        text += QStringLiteral(" *   %1%2").arg(QLatin1String(what), -12).arg(groupedNumber(bytes), 11);
        if (!note.isEmpty())
            text += QStringLiteral("  ") + note;
        text += LineFeed;
    };
    sizeLine("bitmaps", bitmaps, QStringLiteral("the coded ink boxes, %1 bpp").arg(bpp));
    sizeLine("glyph table", entries,
        QStringLiteral("%1 a glyph (box index, coded bytes), offsets per 32 and 8").arg(entry));
    sizeLine("boxes", boxes, QStringLiteral("5 a distinct box"));
    sizeLine("codes", pages, QStringLiteral("pages of 256 codes"));
    sizeLine("model", model, QString());
    sizeLine("decoder", code,
        QStringLiteral("about, with the lookup and glue (Cortex-M4, gcc -Os)"));
    // Adds the code estimate to the five data sizes. CompressedBytes::tables() leaves the code
    // out, and so does the flash size shown for the type.
    sizeLine("in all", bitmaps + entries + boxes + pages + model + code, QString());
    text += QStringLiteral(" * RAM: %1_buf, %2 bytes, the packed rows of the largest glyph. "
                           "It is shared:\n"
                           " * __draw_char decodes each glyph into it and draws it from there, so "
                           "two draws of\n"
                           " * this font must not run at the same time. One byte more, %1_sound, "
                           "says whether\n"
                           " * %1_init() found the model's tables sound.\n")
                .arg(m_request.fontName)
                .arg(layout.buffer);
    // Must come before the comment is closed below, as it returns bare comment lines.
    text += decoderRamText(layout, false);
    if (layout.leftOut > 0)
        text += QStringLiteral(
            " * Left out: %1 control character%2 of the text, which the ASCII block\n"
            " * (U+0020..U+007F) does not cover, so no lookup would find %3.\n")
                    .arg(layout.leftOut)
                    .arg(layout.leftOut == 1 ? QString() : QStringLiteral("s"))
                    .arg(layout.leftOut == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    text += QStringLiteral(" */\n\n");
    // The order of the parts is what C needs: types and macros first, then the buffers and arrays,
    // then the decoder that uses them, the lookup, and last the glue that calls both.
    text += include + LineFeed + LineFeed + filled(Decoder, QStringLiteral("declarations"), layout)
        + LineFeed;
    text += filled(Decoder, QStringLiteral("cacheSwitch"), layout)
        + filled(Internal, QStringLiteral("internalBuffers"), layout);
    // From here on finished stretches go straight to out, which is why the whole header comment
    // with its sizes had to be in text before. After a stop text ends inside an array; the rest is
    // still appended, and finish() then drops it.
    appendTables(
        layout, m_request.fontName, *m_plan, true, text, &out, [this] { return keepGoing(); });
    // decoderStep goes ahead of the decoder for this depth, and the pointer and the model check
    // follow it.
    text += filled(Decoder, QStringLiteral("decoderStep"), layout)
        + filled(Decoder, decoderText(layout), layout)
        + filled(Decoder, QStringLiteral("decoderPointer"), layout)
        + filled(Decoder, QStringLiteral("modelCheck"), layout);
    text += LineFeed;
    text += filled(Decoder, QStringLiteral("lookup"), layout);
    text += LineFeed + FixedText::settingsLines(m_request);
    text += filled(Internal, QStringLiteral("internalGlue"), layout) + LineFeed;
    // The two empty arguments are the comment on the draw function and the text after init, which
    // only the external type has.
    text += operations(layout, filled(Internal, QStringLiteral("internalCharInfo"), layout),
        filled(Internal, QStringLiteral("internalDrawChar"), layout), QString(), QString());
    return text;
}

void CompressedWriter::buildImage(const Layout &layout)
{
    using namespace CompressedImage;
    // The image is the header, one record per 32 glyphs, and then all the coded boxes. With 40
    // glyphs and 2-byte entries a record is 68 bytes, and the last one is cut after its 8 glyphs:
    // 16 + 2 * 68 - 24 * 2 = 104 bytes before the first coded box.
    const int entry = layout.boxBytes + layout.sizeBytes;
    const int record = 4 + BlockGlyphs * entry;
    const int count = int(layout.glyphs.size());
    const qint64 recordsEnd = layout.imageEntriesEnd();
    // Header and records are made at full length at once, so putLe() can write into them in place.
    m_image = QByteArray(int(recordsEnd), '\0');
    for (int k = 0; k < count; ++k) {
        if (!keepGoing())
            return;
        const int at = HeaderSize + (k / BlockGlyphs) * record;
        // The first glyph of a block also writes the block's start, counted from the beginning of
        // the image and not from the first coded box. It needs the end of all the records, which
        // is why that was worked out beforehand.
        if (k % BlockGlyphs == 0)
            putLe(m_image, at, quint32(recordsEnd + layout.blockOffsets[k / BlockGlyphs]), 4);
        // In the example above, glyph 39 is the eighth of the second block: 84 + 4 + 7 * 2 = 102,
        // and its two bytes end at 104, just where the coded boxes begin.
        const int e = at + 4 + (k % BlockGlyphs) * entry;
        putLe(m_image, e, quint32(layout.boxOf[k]), layout.boxBytes);
        putLe(m_image, e + layout.boxBytes, quint32(layout.sizes[k]), layout.sizeBytes);
    }
    m_image.reserve(int(recordsEnd + layout.blockOffsets.back()));
    // The boxes must follow in glyph order without gaps: an entry holds only a size, so a glyph is
    // found by adding up the sizes of those before it in its block.
    for (const CodedGlyph &g : layout.glyphs)
        m_image.append(reinterpret_cast<const char *>(layout.coded.data()) + g.coded, g.codedSize);
    // Comes last, so that it is given the image with every record and coded box in place. fill()
    // and externalText() take their header values from here.
    writeImageHeader(m_image, Magic, FormatVersion, count);
}

QString CompressedWriter::externalText(const Layout &layout) const
{
    const int bpp = layout.bpp;
    const int bppIndex = bpp == 1 ? 0 : bpp == 2 ? 1 : 2;
    // The whole text is kept in memory and returned at once; unlike the internal type it has no
    // coded boxes to write out in stretches.
    QString text = FixedText::headerComment() + LineFeed;
    text += licenceComment(m_request, *m_plan);
    text += fontSourcesComment(*m_plan, m_request.font);
    text += filled(External, QStringLiteral("externalIntro"), layout);
    text += filled(Decoder, QStringLiteral("declarations"), layout) + LineFeed;

    const CompressedBytes bytes = compressedBytes(layout, true);
    const qint64 boxes = bytes.boxes;
    const qint64 pages = bytes.pages;
    const qint64 model = bytes.model;
    const int code = ExternalCodeBytes[bppIndex];
    const int entry = layout.entryBytes();
    text += QStringLiteral("/*\n * %1: %2 glyphs, %3 distinct ink boxes, %4 pages of codes.\n")
                .arg(fontTypeText(m_request.type), groupedNumber(layout.glyphs.size()),
                    groupedNumber(layout.boxes.size()), groupedNumber(layout.pages.size()));
    // What is left of the image after the coded boxes and the 16 header bytes is the records. The
    // example of 40 glyphs leaves 104 - 16 = 88: two offsets of 4 bytes and 40 entries of 2.
    text += QStringLiteral(" * %1: %2 bytes: coded ink boxes %3, entries %4 (%5 a glyph, "
                           "an offset per 32), header 16.\n")
                .arg(imageFileNameInComments(m_request), groupedNumber(m_image.size()),
                    groupedNumber(layout.blockOffsets.back()),
                    groupedNumber(m_image.size() - layout.blockOffsets.back() - 16))
                .arg(entry);
    text += QStringLiteral(" * This file on a 32-bit target: boxes %1, codes %2, model %3, header "
                           "16, and about\n * %4 bytes of code with the decoder (Cortex-M4, "
                           "gcc -Os).\n")
                .arg(groupedNumber(boxes), groupedNumber(pages), groupedNumber(model), groupedNumber(code));
    text += QStringLiteral(" * RAM: %1_buf, %2 bytes: a glyph's entries, or its coded box read "
                           "into the end and\n * decoded in place to the packed rows of the "
                           "glyph. It is shared: every read and draw of\n * this font goes "
                           "through it, so two of them must not run at the same time. One byte "
                           "more,\n * %1_sound, says whether %1_init() found the model's tables "
                           "sound.\n")
                .arg(m_request.fontName)
                .arg(layout.buffer);
    text += decoderRamText(layout, true) + QStringLiteral(" */\n");
    text += FixedText::settingsLines(m_request) + LineFeed;

    // Taken from the finished image, so the header bytes in the C file and in the image are the
    // same.
    text += imageHeaderTable(m_image, m_request.fontName);

    text += filled(Decoder, QStringLiteral("cacheSwitch"), layout)
        + filled(External, QStringLiteral("externalBuffers"), layout);
    // The entries, block offsets and coded boxes are left out, as the image has them. With no sink
    // nothing is flushed.
    appendTables(
        layout, m_request.fontName, *m_plan, false, text, nullptr, [this] { return keepGoing(); });
    text += filled(Decoder, QStringLiteral("decoderStep"), layout)
        + filled(Decoder, decoderText(layout), layout)
        + filled(Decoder, QStringLiteral("decoderPointer"), layout)
        + filled(Decoder, QStringLiteral("modelCheck"), layout);
    text += LineFeed;
    text += filled(Decoder, QStringLiteral("lookup"), layout);
    // Follows the lookup and precedes the operations, whose bodies are made from the same
    // template.
    text += filled(External, QStringLiteral("externalRead"), layout) + LineFeed;
    const QString &name = m_request.fontName;
    // The read call is handed over open, up to the comma after the buffer, as the start of a call.
    // The image check reads through the font's shared buffer and goes after the init function.
    text += operations(layout, filled(External, QStringLiteral("externalCharInfo"), layout),
        filled(External, QStringLiteral("externalDrawChar"), layout),
        filled(External, QStringLiteral("externalDrawCharComment"), layout),
        imageCheckFunctions(name + QStringLiteral("_buf"),
            QStringLiteral("__read_font(") + name + QStringLiteral("_buf, "), name));
    return text;
}

void CompressedWriter::finish(FontModel &model, TextSink &out)
{
    // Without glyphs the external type leaves both outputs empty. The internal one goes on and
    // writes a file whose arrays hold their fillers.
    if (m_external && model.glyphs().empty())
        return;
    // Set before any text is made: the licence and font source comments and the glyph notes read
    // the plan through it.
    m_plan = &model.plan();
    // The model is passed a second time as the one to release from, so its packed boxes are given
    // back as they are coded. It cannot be laid out again after this.
    const Layout layout = layOut(model, m_external, &model, [this] { return keepGoing(); });
    // A layout that was stopped half way looks like any other, so the question is asked again
    // before it is used.
    if (!keepGoing())
        return;
    if (m_external) {
        // The image goes first, because the C text quotes its size, its CRC and its header.
        buildImage(layout);
        if (!keepGoing())
            return;
        const QString text = externalText(layout);
        if (keepGoing())
            out.write(text);
    } else {
        // Most of a large file has gone to out by the time this returns; what comes back is the
        // tail. After a stop the tail is dropped, and what out already took remains there.
        const QString text = internalText(layout, out);
        if (keepGoing())
            out.write(text);
    }
}

// Without the decoder's code, as for the other types.
FlashSize compressedFlashSize(const FontModel &model, int pointerSize)
{
    // Codes the whole font just to measure it, since the sizes are not known before. Nothing is
    // released, so the model can still be converted afterwards. The pointer size also serves as
    // the width of unsigned long.
    FlashSize size;
    // With the pointer the draw function calls the decoder through.
    size.fontData = compressedBytes(layOut(model, false, nullptr), false, pointerSize).tables()
        + pointerSize;
    return size;
}

// The image holds the header, the records and the coded boxes; the C file keeps a copy of the
// header, the boxes, the pages, the model, a 16-entry CRC table of unsigned long and the pointer
// to the decoder.
FlashSize externalCompressedFlashSize(const FontModel &model, int pointerSize)
{
    constexpr int CrcEntries = 16;
    // Laid out as external, which leaves the coded boxes and entries out of the tables' sum below;
    // they are counted in the image.
    const Layout layout = layOut(model, true, nullptr);
    FlashSize size;
    // Zero without glyphs, to agree with finish(), which then builds no image, not even a header.
    size.image = model.glyphs().empty() ? 0 : layout.imageEntriesEnd() + layout.codedBytes();
    size.fontData = CompressedImage::HeaderSize + compressedBytes(layout, true, pointerSize).tables()
        + CrcEntries * pointerSize + pointerSize;
    return size;
}

std::unique_ptr<FontWriter> makeCompressedWriter(const ConversionRequest &request)
{
    // The writer keeps a reference to the request, so the caller must keep it alive as long as the
    // writer.
    return std::make_unique<CompressedWriter>(request, false);
}

std::unique_ptr<FontWriter> makeExternalCompressedWriter(const ConversionRequest &request)
{
    return std::make_unique<CompressedWriter>(request, true);
}

// Names at file scope that the files declare (the decoder's macros are gone before the handle).
const char *const compressedNames[] = { "GUI_ZBOX", "__bit_count", "__find_glyph", "__decode",
    "__decoder", "__model_sound", "__glyph_box", nullptr };
// These lists carry no length, so the closing nullptr has to stay last. A new file-scope name in
// the external templates belongs here too.
const char *const externalCompressedNames[] = { "GUI_ZBOX", "__bit_count", "__find_glyph",
    "__decode", "__decoder", "__model_sound", "__read_font", "__read_box", nullptr };
const char *const externalCompressedHeaders[] = { "string.h", nullptr };

} // namespace

// A const object at namespace scope is local to its file unless it says extern, and the type table
// has to reach this one from outside. The values are matched to the fields by position, so their
// order is fixed.
extern const FontTypeInfo compressedFontType = {
    FontType::Compressed,
    "compressed",
    QT_TRANSLATE_NOOP("MainWindow", "压缩内部字体"),
    QT_TRANSLATE_NOOP("MainWindow",
        "压缩内部字体：每个字形单独压缩，在内部闪存；约为紧凑内部字体的一半，"
        "绘制时解码到一个共用的缓冲区\n"
        "Compressed internal: each glyph compressed on its own, in internal flash; about half "
        "the compact type, decoded into one shared buffer when drawn"),
    "the compact type with each glyph's ink box compressed on its own (a range coder with one "
    "model for the font) and decoded into one shared buffer when drawn: about half its flash",
    false, // writes no image
    FontModel::InkBitmaps, // its size needs every glyph's coded box
    compressedNames,
    nullptr, // includes no standard header
    makeCompressedWriter,
    compressedFlashSize,
};

// Differs from the internal row in writing an image and in naming a standard header that its C
// file includes. The size function fills in both the image and the C file's share.
extern const FontTypeInfo externalCompressedFontType = {
    FontType::ExternalCompressed,
    "external-compressed",
    QT_TRANSLATE_NOOP("MainWindow", "压缩外部字体"),
    QT_TRANSLATE_NOOP("MainWindow",
        "压缩外部字体：压缩的字形写入 .bin 映像，放在外部（SPI）闪存，经“设置外部字体读取函数”"
        "读取，解码到一个共用的缓冲区\n"
        "Compressed external: the compressed glyphs go into a .bin image for an external (SPI) "
        "flash, read by the function set in 设置外部字体读取函数 and decoded into one shared "
        "buffer"),
    "the external type with each glyph compressed on its own: a smaller NAME.bin, at most two "
    "reads of the flash for a drawn character",
    true, // writes NAME.bin
    FontModel::InkBitmaps, // its size needs every glyph's coded box
    externalCompressedNames,
    externalCompressedHeaders,
    makeExternalCompressedWriter,
    externalCompressedFlashSize,
};
