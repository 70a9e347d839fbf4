// The compressed types' files: the model, the distinct boxes, the pages of codes and the
// decoder in C, and the coded boxes with their entries either in the C file or in the image.
#include "compressedwriter.h"

#include "coderanges.h"
#include "compressedlayout.h"
#include "externalwriter.h"
#include "fixedtext.h"
#include "fonttype.h"
#include "fontwriter.h"
#include "glyphcodec.h"
#include "glyphcrop.h"
#include "groupednumber.h"
#include "glyphsampler.h"

#include <QStringList>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

using namespace Compressed;
using FixedText::appendHexByte;
using FixedText::codeName;
using FixedText::glyphName;

constexpr int FlushLength = 1 << 16; // characters gathered before a write
constexpr int NarrowWidth = 28; // the widest box the 1 bpp decoder keeps a row of in a long
const QChar LineFeed = QLatin1Char('\n');

// Code bytes of the functions on a Cortex-M4 (arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -Os),
// by bit depth 1, 2, 4: decoder, lookup and glue.
constexpr int InternalCodeBytes[3] = { 1020, 1100, 1130 };
constexpr int ExternalCodeBytes[3] = { 1250, 1330, 1350 };

// Substitution points of the fixed pieces (filled()): @NAME@ (the font name, replaced last),
// @BPP@, @FORMAT@, @TOP@, @HEIGHT@, @GLYPHS@, @PAGES@, @BOXES@, @LISTLIMIT@, the entries'
// @ENTRY@, @BOXBYTES@, @BOXINDEX@ and @SIZE@, the image's @RECORD@, @IMAGE@ and @CRC@, and the
// decoder's @SYMBOLS@, @START@, @GUESS@ and @CLASSES@.

const QString include = QStringLiteral("#include \"Quorva.h\"\n");

const QString declarations = QStringLiteral(R"(
typedef struct {
    u8 XSize;                          //x width
    u8 Left;                           //columns of the cell left of the ink box
    u8 Top;                            //rows of the cell above the ink box
    u8 Width;                          //ink box width, 0 for a glyph without ink
    u8 Height;                         //ink box height
} GUI_ZBOX;//字形框结构
)");

// The search for a code's page: a binary search over the pages, or with PageIndexFrom pages
// or more the page's index from NAME_PageIndex.
const QString binaryPageSearch = QStringLiteral(R"(    while (low < high) {
        const unsigned int mid = (low + high) / 2;
        if (@NAME@_PageHigh[mid] < page)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == @PAGES@ || @NAME@_PageHigh[low] != page)
        return -1;
)");
const QString indexedPageSearch = QStringLiteral(R"(    if (page >= sizeof @NAME@_PageIndex)
        return -1;
    low = @NAME@_PageIndex[page];
    if (low >= @PAGES@ || @NAME@_PageHigh[low] != page)
        return -1;
)");

// The code lookup: pages of 256 codes, each a full page, a list of low bytes or a bitmap.
const QString lookup = QStringLiteral(R"(/* Bits set in v. */
static unsigned int __bit_count(unsigned long v)
{
    v = v - ((v >> 1) & 0x55555555UL);
    v = (v & 0x33333333UL) + ((v >> 2) & 0x33333333UL);
    v = (v + (v >> 4)) & 0x0f0f0f0fUL;
    return (unsigned int)(((v * 0x01010101UL) & 0xffffffffUL) >> 24);
}

/* The glyph of a code, or -1 when the font does not have it: the code's page (@PAGEFOUND@),
 * then its place in the page. Damaged pages give no glyph or another one, never one
 * outside the font or a read outside its lists and bitmaps. */
static long __find_glyph(int ch)
{
@PAGEVARIABLES@    unsigned int count, at, k;
    long first;
    const unsigned int page = (unsigned int)ch >> 8;
    const unsigned int code = (unsigned int)ch & 0xff;

    if (ch < 0 || ch > 0xffff)
        return -1;
@PAGESEARCH@    first = @NAME@_PageFirst[low];
    count = (unsigned int)@NAME@_PageFirst[low + 1] - @NAME@_PageFirst[low];
    at = @NAME@_PageData[low];
    if (count >= 256) {
        first += code;
    } else if (count < @LISTLIMIT@) {
        const u8 *codes;
        if (at + count > sizeof @NAME@_Lows)
            return -1;
        codes = @NAME@_Lows + at;
        for (k = 0; k < count && codes[k] != code; ++k)
            ;
        if (k == count)
            return -1;
        first += k;
    } else {
        unsigned long word;
        if (at + 8 > sizeof @NAME@_Bits / sizeof @NAME@_Bits[0])
            return -1;
        at += code >> 5;
        word = @NAME@_Bits[at];
        if (((word >> (code & 31)) & 1) == 0)
            return -1;
        first += @NAME@_BitsBefore[at] + __bit_count(word & ((1UL << (code & 31)) - 1));
    }
    return first < @GLYPHS@L ? first : -1;
}
)");

// The range decoder's step, shared by both decoders.
const QString decoderStep = QStringLiteral(R"(
/* One symbol of the range decoder into s, under the frequencies (of 4096) that @NAME@_Model
 * gives for the context's slot: symbol s spans from @NAME@_Model[at + s] modulo 4096 up to
 * @NAME@_Model[at + s + 1]. The search starts at @START@. The code's share is taken modulo 4096,
 * which valid data never reach, so that damaged data stay inside the slot. Uses code, range,
 * data and end of __decode. */
#define __DECODE_SYMBOL(context, s)                                              \
    do {                                                                         \
        const unsigned int c_ = @SLOT@;                                          \
        const unsigned long r_ = range >> 12;                                    \
        const unsigned long value_ = (code / r_) & 4095u;                        \
        const u16 *const p_ = @NAME@_Model + c_ * @SYMBOLS@;                     \
        unsigned int low_, high_;                                                \
        s = @GUESS@;                                                             \
        while ((high_ = p_[s + 1]) <= value_)                                    \
            ++s;                                                                 \
        low_ = p_[s] & 4095u;                                                    \
        code -= low_ * r_;                                                       \
        range = (high_ - low_) * r_;                                             \
        while (range < 0x1000000UL) {                                            \
            range <<= 8;                                                         \
            code = ((code << 8) | (data < end ? *data++ : 0)) & 0xffffffffUL;    \
        }                                                                        \
    } while (0)
)");

// 1 bpp for boxes up to 28 pixels wide: the row above is kept in one unsigned long.
const QString nibbleDecoderNarrow = QStringLiteral(R"(
/* Decodes one glyph: size bytes of coded data at data into the width x height pixels of its ink
 * box, packed as DrawBitmap takes them, at out. Each four pixels of a row are one symbol, whose
 * context is the six pixels above them and the two to their left; the row above is kept in
 * above, its last four pixels (some past the width) in bits 2 to 5 (boxes of this font are at
 * most @MAXWIDTH@ pixels wide). Damaged data only give wrong pixels: nothing is read past
 * data + size (zeros stand in for it) and nothing written past the box's rows. */
static void __decode(u8 *out, const u8 *data, unsigned long size, int width, int height)
{
    const u8 *const end = data + size;
    const int line = (width + 7) >> 3;
    const int first = ((width - 1) & ~3) + 2;
    const unsigned long inside = ((1UL << width) - 1) << (first + 5 - width);
    unsigned long code = 0;
    unsigned long range = 0xffffffffUL;
    unsigned long above = 0;
    int y, k;

    for (k = 0; k < 4; ++k)
        code = (code << 8) | (data < end ? *data++ : 0);
    for (y = 0; y < height; ++y) {
        unsigned long bits = 0;
        unsigned int nibble = 0;
        int shift;
        for (shift = first; shift >= 2; shift -= 4) {
            __DECODE_SYMBOL((((above >> shift) & 0x3f) << 2) | (nibble & 3), nibble);
            bits |= (unsigned long)nibble << shift;
        }
        above = (bits << 1) & inside;
        bits = above << (27 - first);
        out[0] = (u8)((bits >> 24) & 0xff);
        if (line > 1) {
            out[1] = (u8)((bits >> 16) & 0xff);
            if (line > 2) {
                out[2] = (u8)((bits >> 8) & 0xff);
                if (line > 3)
                    out[3] = (u8)(bits & 0xff);
            }
        }
        out += line;
    }
}
#undef __DECODE_SYMBOL
)");

// 1 bpp for wider boxes: the row above is read from the rows written.
const QString nibbleDecoder = QStringLiteral(R"(
/* Decodes one glyph: size bytes of coded data at data into the width x height pixels of its ink
 * box, packed as DrawBitmap takes them, at out. Each four pixels of a row are one symbol, whose
 * context is the six pixels above them and the two to their left. Damaged data only give wrong
 * pixels: nothing is read past data + size (zeros stand in for it) and nothing written past the
 * box's rows. */
static void __decode(u8 *out, const u8 *data, unsigned long size, int width, int height)
{
    const u8 *const end = data + size;
    const int line = (width + 7) >> 3;
    const int nibbles = (width + 3) >> 2;
    const unsigned int lastMask = (0xffu << ((8 - (width & 7)) & 7)) & 0xff;
    unsigned long code = 0;
    unsigned long range = 0xffffffffUL;
    int y, m;

    for (m = 0; m < 4; ++m)
        code = (code << 8) | (data < end ? *data++ : 0);
    for (y = 0; y < height; ++y) {
        u8 *const row = out + y * line;
        const u8 *const up = y >= 1 ? row - line : row;
        const int upLine = y >= 1 ? line : 0;
        unsigned long window = upLine > 0 ? up[0] : 0;
        unsigned int nibble = 0;
        for (m = 0; m < line; ++m) {
            unsigned int byte;
            window = (window << 8) | (m + 1 < upLine ? up[m + 1] : 0);
            __DECODE_SYMBOL((((window >> 11) & 0x3f) << 2) | (nibble & 3), nibble);
            byte = nibble << 4;
            if (2 * m + 1 < nibbles) {
                __DECODE_SYMBOL((((window >> 7) & 0x3f) << 2) | (nibble & 3), nibble);
                byte |= nibble;
            }
            row[m] = (u8)(m + 1 == line ? byte & lastMask : byte);
        }
    }
}
#undef __DECODE_SYMBOL
)");

// Four bits a pixel, with a row of the classes of the row above.
const QString levelDecoder4 = QStringLiteral(R"(
/* The class (0..3) of each level in the decoder's context: 0, below half, from half on, the
 * top. */
static const u8 @NAME@_Class[16] = { @CLASSTABLE@ };

/* Decodes one glyph: size bytes of coded data at data into the width x height pixels of its ink
 * box, packed as DrawBitmap takes them, at out. Each pixel's level is one symbol, whose context
 * is the classes of its left, upper-left, upper and upper-right neighbours. above holds the
 * classes of the row above from x = -1 (@MAXWIDTH@ pixels at most, then 0 and an end mark 4),
 * each overwritten with the class of the pixel below once that is decoded. Damaged data only
 * give wrong pixels: nothing is read past data + size (zeros stand in for it) and nothing
 * written past the box's rows. */
static void __decode(u8 *out, const u8 *data, unsigned long size, int width, int height)
{
    const u8 *const end = data + size;
    u8 above[@MAXWIDTH@ + 3];
    unsigned long code = 0;
    unsigned long range = 0xffffffffUL;
    int x, y;

    for (x = 0; x < 4; ++x)
        code = (code << 8) | (data < end ? *data++ : 0);
    for (x = 0; x < width + 2; ++x)
        above[x] = 0;
    above[width + 2] = 4;
    for (y = 0; y < height; ++y) {
        unsigned int context = (unsigned int)above[1] << 2 | above[2];
        u8 *a = above + 1;
        for (;;) {
            unsigned int s, first, level, next;
            __DECODE_SYMBOL(context, s);
            level = @NAME@_Class[s];
            a[0] = (u8)level;
            next = a[2];
            context = level << 6 | ((context << 2) & 0x3c) | next;
            first = s << 4;
            if (next == 4) {
                *out++ = (u8)first;
                break;
            }
            __DECODE_SYMBOL(context, s);
            level = @NAME@_Class[s];
            a[1] = (u8)level;
            next = a[3];
            context = level << 6 | ((context << 2) & 0x3c) | next;
            *out++ = (u8)(first | s);
            a += 2;
            if (next == 4)
                break;
        }
    }
}
#undef __DECODE_SYMBOL
)");

// @CLASSES@: the classes of the levels, two bits each from the lowest.
const QString levelDecoderHead = QStringLiteral(R"(
/* The class (0..3) of a level in the decoder's context: 0, below half, from half on, the top. */
#define __LEVEL_CLASS(level) ((@CLASSES@ >> ((level) * 2)) & 3)

/* Decodes one glyph: size bytes of coded data at data into the width x height pixels of its ink
 * box, packed as DrawBitmap takes them, at out. Each pixel's level is one symbol, whose context
 * is the classes of its left, upper-left, upper and upper-right neighbours. Damaged data only
 * give wrong pixels: nothing is read past data + size (zeros stand in for it) and nothing
 * written past the box's rows. */
static void __decode(u8 *out, const u8 *data, unsigned long size, int width, int height)
{
    const u8 *const end = data + size;
    const int line = (width * @BPP@ + 7) >> 3;
    unsigned long code = 0;
    unsigned long range = 0xffffffffUL;
    int y, m;

    for (m = 0; m < 4; ++m)
        code = (code << 8) | (data < end ? *data++ : 0);
    for (y = 0; y < height; ++y) {
        u8 *const row = out + y * line;
        const u8 *const up = y >= 1 ? row - line : row;
        const int upLine = y >= 1 ? line : 0;
        unsigned long window = upLine > 0 ? up[0] : 0;
        unsigned int context = __LEVEL_CLASS((window >> (8 - @BPP@)) & @TOP@) << 2
                               | __LEVEL_CLASS((window >> (8 - 2 * @BPP@)) & @TOP@);
        for (m = 0; m < line; ++m) {
)");

// Two bits a pixel: the four pixels of each byte, fewer at the end of a row.
const QString levelDecoder2 = QStringLiteral(R"(            int n = width - m * 4;
            int shift = 10;
            unsigned int acc = 0, s;
            if (n > 4)
                n = 4;
            window = (window << 8) | (m + 1 < upLine ? up[m + 1] : 0);
            for (; shift > 10 - 2 * n; shift -= 2) {
                __DECODE_SYMBOL(context, s);
                acc = (acc << 2) | s;
                context = __LEVEL_CLASS(s) << 6 | ((context << 2) & 0x3c)
                          | __LEVEL_CLASS((window >> shift) & 3);
            }
            row[m] = (u8)(acc << (2 * (4 - n)));
        }
    }
}
#undef __DECODE_SYMBOL
#undef __LEVEL_CLASS
)");

const QString decoderPointer = QStringLiteral(R"(
/* The draw function calls the decoder through this pointer, which the compiler must read, so
 * that it keeps the decoder a function of its own: inlined into the draw function, where much
 * else is live, the decoder's loop runs short of registers. */
static void (*const volatile __decoder)(u8 *, const u8 *, unsigned long, int, int) = __decode;
)");

// The check of the model's tables that the init function makes, and its answer; @SLOTMAP@ and
// @GUESSAT@ are where the slot map and the guesses are, filled by modelCheck().
const QString modelCheckHead = QStringLiteral(R"(
/* 1 when the model's tables are sound, which @NAME@_init() asks once and keeps in
 * @NAME@_sound: every level's class is below 4 (4 bpp), every context's slot exists, every
 * slot starts with 4096 and rises from 0 to at most 4096, the last entry is 4096, and every
 * guess is at or below the symbol its sixteenth of the frequencies falls in. The decoder
 * relies on it to stay inside the model and to end; with a damaged model no glyph draws ink. */
static u8 @NAME@_sound;

static int __model_sound(void)
{
    unsigned int c, s;

)");
const QString modelCheckClasses = QStringLiteral(R"(    for (c = 0; c < 16; ++c) {
        if (@NAME@_Class[c] > 3)
            return 0;
    }
)");
const QString modelCheckSlots = QStringLiteral(R"(    for (c = 0; c < 256; ++c) {
        if (@SLOTMAP@[c] >= @SLOTS@)
            return 0;
    }
)");
const QString modelCheckFrequencies = QStringLiteral(R"(    if (@NAME@_Model[@SLOTS@ * @SYMBOLS@] != 4096)
        return 0;
    for (c = 0; c < @SLOTS@; ++c) {
        const u16 *const cum = @NAME@_Model + c * @SYMBOLS@;
        unsigned int last = 0;
        if (cum[0] != 4096)
            return 0;
        for (s = 1; s < @SYMBOLS@; ++s) {
            if (cum[s] < last || cum[s] > 4096)
                return 0;
            last = cum[s];
        }
)");
const QString modelCheckGuesses = QStringLiteral(R"(        for (s = 0; s < 16; ++s) {
            const unsigned int guess = @NAME@_Guess[@GUESSAT@c * 16 + s];
            if (guess > 15 || (cum[guess] & 4095u) > s * 256)
                return 0;
        }
)");
const QString modelCheckInit = QStringLiteral("    @NAME@_sound = (u8)__model_sound();\n");

// The model check for the layout's model, not yet filled.
QString modelCheck(bool slotted, int symbols, int bpp)
{
    QString text = modelCheckHead;
    if (bpp == 4)
        text += modelCheckClasses;
    if (slotted)
        text += modelCheckSlots;
    text += modelCheckFrequencies;
    if (symbols == 16)
        text += modelCheckGuesses;
    text += QStringLiteral("    }\n    return 1;\n}\n");
    return text;
}

// The buffers: the decode buffer and, with NAME_CACHE, the cache of decoded glyphs.
const QString cacheSwitch = QStringLiteral(R"(/* The cache of decoded glyphs, off unless @NAME@_CACHE is set to the number of glyphs it keeps
 * (-D@NAME@_CACHE=32, or a #define before this file): glyph g is kept in entry g % @NAME@_CACHE
 * of @NAME@_cache, @PACKED@ bytes each (the packed rows of the largest glyph), and a draw of a
 * glyph found there decodes nothing. */
#ifndef @NAME@_CACHE
#define @NAME@_CACHE 0
#endif
)");

const QString internalBuffers = cacheSwitch + QStringLiteral(R"(#if @NAME@_CACHE > 0
/* The decoded glyphs kept, and for each entry its glyph + 1 (0 for none). */
static u8 @NAME@_cache[@NAME@_CACHE][@PACKED@];
static unsigned long @NAME@_cached[@NAME@_CACHE];
#else
/* The decode buffer, shared by every draw of this font. */
static u8 @NAME@_buf[@BUFFER@];
#endif

)");

const QString externalBuffers = cacheSwitch + QStringLiteral(R"(
/* The decode buffer, shared by every read and draw of this font. */
static u8 @NAME@_buf[@BUFFER@];
#if @NAME@_CACHE > 0
/* The decoded glyphs kept, and for each entry its glyph + 1 (0 for none) and its box in
 * @NAME@_Boxes. */
static u8 @NAME@_cache[@NAME@_CACHE][@PACKED@];
static unsigned long @NAME@_cached[@NAME@_CACHE];
static unsigned int @NAME@_cachedBox[@NAME@_CACHE];
#endif

)");

const QString cacheInit = QStringLiteral(R"(#if @NAME@_CACHE > 0
    {
        unsigned int k_;
        for (k_ = 0; k_ < @NAME@_CACHE; ++k_)
            @NAME@_cached[k_] = 0;
    }
#endif
)");

const QString internalGlue = QStringLiteral(R"(
/* The box of glyph g; with data, also where its coded data are: the offset of its block of 32,
 * of its eighth of the block, then the sizes of the glyphs before it in the eighth. Damaged
 * tables only give wrong pixels: the data stay inside @NAME@_Bitmaps and the box inside
 * @NAME@_Boxes. */
static const GUI_ZBOX * __glyph_box(unsigned int g, const u8 **data, unsigned long *size)
{
    const u8 *entry = @NAME@_Glyphs + (g & ~7u) * @ENTRY@;
    const u8 *const last = @NAME@_Glyphs + g * @ENTRY@;
    unsigned long offset = @NAME@_Blocks[g >> 5];
    unsigned int box;

    if (data != NULL) {
        if (g & 24)
            offset += @NAME@_Eighths[(g >> 5) * 3 + ((g >> 3) & 3) - 1];
        for (; entry != last; entry += @ENTRY@)
            offset += @SIZE@;
        *size = @SIZE@;
        if (offset > sizeof @NAME@_Bitmaps)
            offset = sizeof @NAME@_Bitmaps;
        if (*size > sizeof @NAME@_Bitmaps - offset)
            *size = sizeof @NAME@_Bitmaps - offset;
        *data = @NAME@_Bitmaps + offset;
    }
    entry = last;
    box = @BOXINDEX@;
    return @NAME@_Boxes + (box < @BOXES@ ? box : 0);
}
)");

const QString internalCharInfo = QStringLiteral(R"(    const long g = __find_glyph(chr);
    (void)handler;
    if (g < 0)
        return FALSE;
    chr_info->Width  = __glyph_box((unsigned int)g, NULL, NULL)->XSize;
    chr_info->Height = @HEIGHT@;
    return TRUE;
)");

const QString internalDrawChar = QStringLiteral(R"(    BITMAP bm;
    const GUI_ZBOX *pBox;
    const u8 *data;
    unsigned long size;
    unsigned int line;
    const long g = __find_glyph(chr);
#if @NAME@_CACHE > 0
    u8 *const bits = @NAME@_cache[(unsigned long)g % @NAME@_CACHE];
    unsigned long *const cached = &@NAME@_cached[(unsigned long)g % @NAME@_CACHE];
#else
    u8 *const bits = @NAME@_buf;
#endif
    (void)handler;
    if (g < 0)
        return FALSE;
#if @NAME@_CACHE > 0
    pBox = __glyph_box((unsigned int)g, NULL, NULL);
#else
    pBox = __glyph_box((unsigned int)g, &data, &size);
#endif
    line = (pBox->Width * @BPP@ + 7) / 8;
    /* No ink, and none for a box that leaves the cell or the buffer or a damaged model. */
    if (pBox->Width != 0 && @NAME@_sound && pBox->Left + pBox->Width <= pBox->XSize
        && pBox->Top + pBox->Height <= @HEIGHT@
#if @NAME@_CACHE > 0
        && line * pBox->Height <= sizeof @NAME@_cache[0])
#else
        && line * pBox->Height <= sizeof @NAME@_buf)
#endif
    {
#if @NAME@_CACHE > 0
        if (*cached != (unsigned long)g + 1) {
            __glyph_box((unsigned int)g, &data, &size);
            (*__decoder)(bits, data, size, pBox->Width, pBox->Height);
            *cached = (unsigned long)g + 1;
        }
#else
        (*__decoder)(bits, data, size, pBox->Width, pBox->Height);
#endif
        bm.Format = @FORMAT@;
        bm.Width  = pBox->Width;
        bm.Height = pBox->Height;
        bm.WidthBytes = (int)line;
        bm.Bits = bits;
        bm.LUT = &color;
        DrawBitmap(hdc,x + pBox->Left,y + pBox->Top,&bm,NULL);
    }
    out_info->Width  = pBox->XSize;
    return TRUE;
)");

const QString externalIntro = QStringLiteral(R"(#include <string.h>

/* @NAME@ keeps its @GLYPHS@ glyphs (@BPP@ bpp, @HEIGHT@ px high) in @NAME@.bin, @IMAGE@ bytes, which
 * goes into the external flash at @NAME@_ADDR. This file holds the pages of codes, the distinct
 * ink boxes, the model of the coded glyphs and the decoder, and reads the flash through
 * __read_font(), whose body is the statement set as the read function: at most two reads for
 * a drawn character (its entries, then its coded box), one for a character's size. In it,
 * g_font_buf is where the bytes go, pFontAddr + offset is where a read starts when the flash is
 * mapped into memory; a driver that takes flash addresses reads at @NAME@_ADDR + offset.
 * Call @NAME@_check() once at start-up: it is FALSE when the flash does not hold the image
 * this file was made with. @NAME@_verify() also reads the whole image to find damage.
 *
 * @NAME@.bin, numbers little-endian:
 *   0   "QVEZ", format version (u16), glyph count (u16), image size (u32), CRC-32 of every
 *       byte after the header (u32)
 *   16  one @RECORD@-byte record per 32 glyphs in code order: the image offset of the block's
 *       first coded box (u32), then per glyph its box index in @NAME@_Boxes and its coded
 *       bytes (@ENTRY@ bytes, low byte first)
 *   ... the coded boxes, in code order
 */
#ifndef @NAME@_ADDR
#define @NAME@_ADDR 0 /* where @NAME@.bin starts: set it here or with -D@NAME@_ADDR=... */
#endif

#define @NAME@_HEIGHT @HEIGHT@
#define @NAME@_GLYPHS @GLYPHS@UL
#define @NAME@_SIZE @IMAGE@UL
#define @NAME@_CRC 0x@CRC@UL

)");


const QString externalReadHead = QStringLiteral(R"(
/* Reads size bytes from offset in @NAME@.bin into g_font_buf. */
static void __read_font(unsigned char *g_font_buf, unsigned long offset, unsigned long size)
{
    const unsigned char *pFontAddr = (const unsigned char *)(@NAME@_ADDR);
    (void)g_font_buf;
    (void)pFontAddr;
    (void)offset;
    (void)size;
)");

const QString externalGlue = QStringLiteral(R"(}

/* The box of glyph g from its entry in the image (one read); NULL for a damaged entry. */
static const GUI_ZBOX * __read_box(unsigned long g)
{
    unsigned int box;
    const u8 *const entry = @NAME@_buf;
    __read_font(@NAME@_buf, 16 + (g >> 5) * @RECORD@ + 4 + (g & 31) * @ENTRY@, @BOXBYTES@);
    box = @BOXINDEX@;
    return box < @BOXES@ ? @NAME@_Boxes + box : NULL;
}
)");

const QString externalCharInfo = QStringLiteral(R"(    const long g = __find_glyph(chr);
    const GUI_ZBOX *pBox;
    (void)handler;
    if (g < 0)
        return FALSE;
#if @NAME@_CACHE > 0
    if (@NAME@_cached[(unsigned long)g % @NAME@_CACHE] == (unsigned long)g + 1)
        pBox = @NAME@_Boxes + @NAME@_cachedBox[(unsigned long)g % @NAME@_CACHE];
    else
#endif
    if ((pBox = __read_box((unsigned long)g)) == NULL)
        return FALSE;
    chr_info->Width  = pBox->XSize;
    chr_info->Height = @NAME@_HEIGHT;
    return TRUE;
)");

const QString externalDrawCharComment = QStringLiteral(
    R"(/* Reads the glyph's entries up to its own (one read), then its coded box into the end of
 * @NAME@_buf (a second read) and decodes it in place to the start of the buffer, or with
 * @NAME@_CACHE into its entry of @NAME@_cache, where a later draw finds it without a read.
 * Damaged entries only give wrong pixels: nothing is read outside the image or written outside
 * the buffers. */
)");

const QString externalDrawChar = QStringLiteral(R"(    BITMAP bm;
    const GUI_ZBOX *pBox;
    const u8 *entry = @NAME@_buf + 4;
    const long g = __find_glyph(chr);
    unsigned long offset, size, k;
    unsigned int box, line;
#if @NAME@_CACHE > 0
    u8 *const bits = @NAME@_cache[(unsigned long)g % @NAME@_CACHE];
    unsigned long *const cached = &@NAME@_cached[(unsigned long)g % @NAME@_CACHE];
#else
    u8 *const bits = @NAME@_buf;
#endif
    (void)handler;
    if (g < 0)
        return FALSE;
#if @NAME@_CACHE > 0
    if (*cached == (unsigned long)g + 1) {
        pBox = @NAME@_Boxes + @NAME@_cachedBox[(unsigned long)g % @NAME@_CACHE];
        line = (pBox->Width * @BPP@ + 7) / 8;
        out_info->Width  = pBox->XSize;
        goto draw;
    }
#endif
    __read_font(@NAME@_buf, 16 + ((unsigned long)g >> 5) * @RECORD@, 4 + ((unsigned long)(g & 31) + 1) * @ENTRY@);
    offset = (unsigned long)@NAME@_buf[0] | (unsigned long)@NAME@_buf[1] << 8
             | (unsigned long)@NAME@_buf[2] << 16 | (unsigned long)@NAME@_buf[3] << 24;
    for (k = 0; k < (unsigned long)(g & 31); ++k, entry += @ENTRY@)
        offset += @SIZE@;
    box = @BOXINDEX@;
    size = @SIZE@;
    if (box >= @BOXES@)
        return FALSE;
    pBox = @NAME@_Boxes + box;
    out_info->Width  = pBox->XSize;
    line = (pBox->Width * @BPP@ + 7) / 8;
    /* No ink: nothing to draw; nor for a box that leaves the cell or the buffer or a damaged
     * model. */
    if (pBox->Width == 0 || !@NAME@_sound || pBox->Left + pBox->Width > pBox->XSize
        || pBox->Top + pBox->Height > @NAME@_HEIGHT || line * pBox->Height > sizeof @NAME@_buf
#if @NAME@_CACHE > 0
        || line * pBox->Height > sizeof @NAME@_cache[0]
#endif
        )
        return TRUE;
    if (size > sizeof @NAME@_buf || offset > @NAME@_SIZE || size > @NAME@_SIZE - offset)
        size = 0;
    if (size > 0)
        __read_font(@NAME@_buf + sizeof @NAME@_buf - size, offset, size);
    (*__decoder)(bits, @NAME@_buf + sizeof @NAME@_buf - size, size, pBox->Width, pBox->Height);
#if @NAME@_CACHE > 0
    *cached = (unsigned long)g + 1;
    @NAME@_cachedBox[(unsigned long)g % @NAME@_CACHE] = box;
draw:
#endif
    bm.Format = @FORMAT@;
    bm.Width  = pBox->Width;
    bm.Height = pBox->Height;
    bm.WidthBytes = (int)line;
    bm.Bits = bits;
    bm.LUT = &color;
    DrawBitmap(hdc,x + pBox->Left,y + pBox->Top,&bm,NULL);
    return TRUE;
)");



// The C expression of a little-endian field of the given bytes at entry[at].
QString fieldExpression(int at, int bytes)
{
    if (bytes == 1)
        return QStringLiteral("entry[%1]").arg(at);
    return QStringLiteral("((unsigned int)entry[%1] | (unsigned int)entry[%2] << 8)")
        .arg(at)
        .arg(at + 1);
}

void flushIfLong(QString &text, TextSink *out)
{
    if (out != nullptr && text.size() >= FlushLength) {
        out->write(text);
        text.resize(0);
    }
}

void putLe(QByteArray &bytes, int at, quint32 value, int length)
{
    for (int k = 0; k < length; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xff);
}

// The decoder for the layout's bit depth and widest box, not yet filled.
QString decoderText(const Layout &layout)
{
    QString text;
    if (layout.bpp == 1)
        text = layout.widestBox <= NarrowWidth ? nibbleDecoderNarrow : nibbleDecoder;
    else
        text = layout.bpp == 4 ? levelDecoder4 : levelDecoderHead + levelDecoder2;
    return text + decoderPointer;
}

class CompressedWriter : public FontWriter
{
public:
    CompressedWriter(const ConversionRequest &request, bool external)
        : m_request(request)
        , m_external(external)
    { }

    QString refusal(const GlyphPlan &plan) const override;
    qint64 estimatedLength(const GlyphPlan &plan) const override;
    int modelContent() const override { return FontModel::InkBitmaps; }
    void finish(FontModel &model, TextSink &out) override;
    QByteArray binary() const override { return m_image; }

private:
    QString internalText(const Layout &layout, TextSink &out) const;
    QString externalText(const Layout &layout) const;
    void buildImage(const Layout &layout);
    QString commonTables(const Layout &layout, bool withEntries, QString &text,
        TextSink *out) const;
    QString filled(QString piece, const Layout &layout) const;
    QString decoderRamText(const Layout &layout, bool external) const;
    QString operations(const Layout &layout, const QString &charInfo, const QString &drawChar,
        const QString &drawCharComment, const QString &afterInit) const;

    const ConversionRequest &m_request;
    const bool m_external;
    const GlyphPlan *m_plan = nullptr;
    QByteArray m_image;
};

QString CompressedWriter::refusal(const GlyphPlan &plan) const
{
    if (m_external)
        return externalRefusal(m_request, plan);
    return QString();
}

qint64 CompressedWriter::estimatedLength(const GlyphPlan &plan) const
{
    // At most the packed cell of each glyph as bytes of five characters, a comment and an entry
    // line per character, and the model and the fixed text.
    qint64 length = 0;
    if (!m_external) {
        for (int advance : plan.advances)
            length += qint64(plan.ySize) * bytesPerLine(advance, plan.bpp) * 5;
    }
    return length + qint64(plan.characters.size()) * 110 + 48 * 1024
        + 16 * m_request.fontName.size() + m_request.incText.size() + m_request.funText.size();
}

// The five operations, their table, the handle and the init function, with this type's bodies.
QString CompressedWriter::operations(const Layout &layout, const QString &charInfo,
    const QString &drawChar, const QString &drawCharComment, const QString &afterInit) const
{
    FixedText::Operations parts;
    parts.name = m_request.fontName;
    parts.height = QString::number(layout.ySize);
    parts.charInfoBody = filled(charInfo, layout);
    parts.drawCharComment = filled(drawCharComment, layout);
    parts.drawCharBody = filled(drawChar, layout);
    parts.initBody = filled(cacheInit + modelCheckInit, layout);
    parts.afterInit = filled(afterInit, layout);
    return FixedText::operations(parts);
}

// The header comment's lines on the decoder's stack and the cache of decoded glyphs.
QString CompressedWriter::decoderRamText(const Layout &layout, bool external) const
{
    const QString &name = m_request.fontName;
    const int packed = qMax(1, layout.largestBox);
    QString text;
    if (layout.bpp == 4)
        text += QStringLiteral(" * The decoder keeps the classes of a row on the stack: %1 bytes.\n")
                    .arg(qMax(1, layout.widestBox) + 3);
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

QString CompressedWriter::filled(QString piece, const Layout &layout) const
{
    const int bpp = layout.bpp;
    const int top = (1 << bpp) - 1;
    const int entry = layout.boxBytes + layout.sizeBytes;
    piece.replace(QStringLiteral("@BPP@"), QString::number(bpp));
    piece.replace(QStringLiteral("@PACKED@"), QString::number(qMax(1, layout.largestBox)));
    piece.replace(QStringLiteral("@BUFFER@"), QString::number(layout.buffer));
    piece.replace(QStringLiteral("@FORMAT@"),
        FixedText::bitmapFormat(bpp == 1 ? 0 : bpp == 2 ? 1 : 2));
    piece.replace(QStringLiteral("@TOP@"), QString::number(top));
    piece.replace(QStringLiteral("@HEIGHT@"), QString::number(layout.ySize));
    piece.replace(QStringLiteral("@GLYPHS@"), QString::number(layout.glyphs.size()));
    const bool indexed = layout.pages.size() >= std::size_t(PageIndexFrom);
    piece.replace(QStringLiteral("@PAGESEARCH@"), indexed ? indexedPageSearch : binaryPageSearch);
    piece.replace(QStringLiteral("@PAGEVARIABLES@"),
        indexed ? QStringLiteral("    unsigned int low;\n")
                : QStringLiteral("    unsigned int low = 0;\n    unsigned int high = @PAGES@;\n"));
    piece.replace(QStringLiteral("@PAGEFOUND@"),
        indexed ? QStringLiteral("from @NAME@_PageIndex") : QStringLiteral("a binary search"));
    piece.replace(QStringLiteral("@PAGES@"), QString::number(layout.pages.size()));
    piece.replace(QStringLiteral("@BOXES@"), QString::number(qMax<std::size_t>(1, layout.boxes.size())));
    piece.replace(QStringLiteral("@LISTLIMIT@"), QString::number(ListLimit));
    piece.replace(QStringLiteral("@ENTRY@"), QString::number(entry));
    piece.replace(QStringLiteral("@BOXBYTES@"), QString::number(layout.boxBytes));
    piece.replace(QStringLiteral("@RECORD@"),
        QString::number(4 + CompressedImage::BlockGlyphs * entry));
    piece.replace(QStringLiteral("@BOXINDEX@"), fieldExpression(0, layout.boxBytes));
    piece.replace(QStringLiteral("@SIZE@"), fieldExpression(layout.boxBytes, layout.sizeBytes));
    piece.replace(QStringLiteral("@IMAGE@"), QString::number(m_image.size()));
    if (m_image.size() >= CompressedImage::HeaderSize) {
        quint32 crc = 0;
        for (int k = 3; k >= 0; --k)
            crc = crc << 8 | uchar(m_image.at(12 + k));
        piece.replace(
            QStringLiteral("@CRC@"), QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')));
    }
    // The decoder.
    const int symbols = GlyphCodec::symbolCount(bpp);
    piece.replace(QStringLiteral("@SYMBOLS@"), QString::number(symbols));
    piece.replace(QStringLiteral("@START@"),
        symbols == 16 ? QStringLiteral("the guess of @NAME@_Guess for the code's sixteenth of\n"
                                       " * the frequencies")
                      : QStringLiteral("0"));
    // With 16 symbols the slots of the contexts lead the guess table, so one array serves both.
    const bool slotted = !layout.model.slotOf.empty();
    piece.replace(QStringLiteral("@SLOTS@"), QString::number(layout.model.slotCount));
    piece.replace(QStringLiteral("@SLOTMAP@"),
        symbols == 16 ? QStringLiteral("@NAME@_Guess") : QStringLiteral("@NAME@_Slot"));
    piece.replace(QStringLiteral("@GUESSAT@"), slotted ? QStringLiteral("256 + ") : QString());
    piece.replace(QStringLiteral("@SLOT@"),
        !slotted         ? QStringLiteral("(context)")
            : symbols == 16 ? QStringLiteral("@NAME@_Guess[(context)]")
                            : QStringLiteral("@NAME@_Slot[(context)]"));
    piece.replace(QStringLiteral("@GUESS@"),
        symbols != 16 ? QStringLiteral("0")
            : slotted ? QStringLiteral("@NAME@_Guess[256 + c_ * 16 + (value_ >> 8)]")
                      : QStringLiteral("@NAME@_Guess[c_ * 16 + (value_ >> 8)]"));
    quint32 classes = 0;
    for (int level = 0; level <= top; ++level)
        classes |= quint32(GlyphCodec::levelClass(level, bpp)) << (2 * level);
    QStringList classTable;
    for (int level = 0; level < 16; ++level)
        classTable << QString::number(level <= top ? GlyphCodec::levelClass(level, bpp) : 0);
    piece.replace(QStringLiteral("@CLASSTABLE@"), classTable.join(QStringLiteral(", ")));
    piece.replace(QStringLiteral("@MAXWIDTH@"), QString::number(qMax(1, layout.widestBox)));
    piece.replace(QStringLiteral("@CLASSES@"),
        QStringLiteral("0x%1UL").arg(classes, bpp == 4 ? 8 : 2, 16, QLatin1Char('0')));
    piece.replace(QStringLiteral("@NAME@.bin"), imageFileNameInComments(m_request));
    piece.replace(QStringLiteral("@NAME@"), m_request.fontName);
    return piece;
}

// The boxes, the pages of codes and the model (both types), and for the internal type the
// entries, block offsets and coded boxes, appended to text (written out when long).
QString CompressedWriter::commonTables(
    const Layout &layout, bool withEntries, QString &text, TextSink *out) const
{
    const QString &name = m_request.fontName;
    const int bpp = layout.bpp;

    if (withEntries) {
        // Coded boxes, one line of bytes per glyph after its comment.
        text += QStringLiteral("static const u8 ") + name + QStringLiteral("_Bitmaps[] = {\n");
        qint64 offset = 0;
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
            if (!keepGoing())
                return text;
            const CodedGlyph &g = layout.glyphs[i];
            text += QStringLiteral("/* ") + glyphName(g.code) + glyphEditNote(*m_plan, g.code);
            if (g.box.isEmpty()) {
                text += QStringLiteral(": no ink */\n");
                continue;
            }
            text += QStringLiteral(": %1x%2 at %3,%4, %5 bytes at %6 */\n")
                        .arg(g.box.width)
                        .arg(g.box.height)
                        .arg(g.box.left)
                        .arg(g.box.top)
                        .arg(layout.sizes[i])
                        .arg(offset);
            for (int k = 0; k < layout.sizes[i]; ++k) {
                appendHexByte(text, layout.coded[std::size_t(g.coded + k)]);
                text += (k % 16 == 15 || k + 1 == layout.sizes[i]) ? QStringLiteral(",\n")
                                                                     : QStringLiteral(",");
            }
            offset += layout.sizes[i];
            flushIfLong(text, out);
        }
        if (layout.blockOffsets.back() == 0)
            text += QStringLiteral("0x00,  /* no glyph has ink; C has no empty arrays */\n");
        text += QStringLiteral("};\n\n");

        // Entries: box index and coded size, low byte first.
        text += QStringLiteral("static const u8 ") + name
            + QStringLiteral("_Glyphs[] = {  /* box index, coded bytes */\n");
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
            if (!keepGoing())
                return text;
            QString line;
            for (int b = 0; b < layout.boxBytes; ++b)
                line += QString::number((layout.boxOf[i] >> (8 * b)) & 0xff) + QLatin1Char(',');
            for (int b = 0; b < layout.sizeBytes; ++b)
                line += QString::number((layout.sizes[i] >> (8 * b)) & 0xff) + QLatin1Char(',');
            text += line.leftJustified(10) + QStringLiteral("/* %1: %2 */\n")
                                                 .arg(i)
                                                 .arg(glyphName(layout.glyphs[i].code));
            flushIfLong(text, out);
        }
        if (layout.glyphs.empty())
            text += QStringLiteral("0,  /* no glyphs; C has no empty arrays */\n");
        text += QStringLiteral("};\n\n");

        const bool wide = layout.blockOffsets.back() > 0xffff;
        text += QStringLiteral("/* Where the coded boxes of glyphs 0, 32, 64, ... start. */\n");
        text += (wide ? QStringLiteral("static const unsigned long ")
                      : QStringLiteral("static const u16 "))
            + name + QStringLiteral("_Blocks[] = {\n");
        for (std::size_t k = 0; k < layout.blockOffsets.size(); ++k) {
            text += QString::number(layout.blockOffsets[k]) + (wide ? QStringLiteral("UL,") : QStringLiteral(","));
            text += (k % 8 == 7 || k + 1 == layout.blockOffsets.size()) ? LineFeed
                                                                         : QLatin1Char(' ');
        }
        text += QStringLiteral("};\n\n");

        const bool wideEighths = layout.eighthsWide();
        text += QStringLiteral("/* For each block of 32 glyphs, where the coded boxes of its glyphs "
                               "8, 16 and 24 start\n * from the block's first. */\n");
        text += (wideEighths ? QStringLiteral("static const unsigned long ")
                             : QStringLiteral("static const u16 "))
            + name + QStringLiteral("_Eighths[] = {\n");
        for (std::size_t k = 0; k < layout.eighths.size(); ++k) {
            text += QString::number(layout.eighths[k])
                + (wideEighths ? QStringLiteral("UL,") : QStringLiteral(","));
            text += (k % 12 == 11 || k + 1 == layout.eighths.size()) ? LineFeed
                                                                      : QLatin1Char(' ');
        }
        if (layout.eighths.empty())
            text += QStringLiteral("0,  /* no glyphs; C has no empty arrays */\n");
        text += QStringLiteral("};\n\n");
    }

    text += QStringLiteral("/* The distinct ink boxes: advance, left, top, width, height. */\n");
    text += QStringLiteral("static const GUI_ZBOX ") + name + QStringLiteral("_Boxes[] = {\n");
    for (std::size_t k = 0; k < layout.boxes.size(); ++k) {
        const auto &b = layout.boxes[k];
        text += QStringLiteral("{%1,%2,%3,%4,%5},  /* %6 */\n")
                    .arg(b[0])
                    .arg(b[1])
                    .arg(b[2])
                    .arg(b[3])
                    .arg(b[4])
                    .arg(k);
    }
    if (layout.boxes.empty())
        text += QStringLiteral("{0,0,0,0,0},  /* no glyphs; C has no empty arrays */\n");
    text += QStringLiteral("};\n\n");

    // Pages.
    text += QStringLiteral(
        "/* Pages of 256 codes that hold glyphs, sorted: the high byte, the glyph of the page's\n"
        " * first code (the last entry is the glyph count), and where its codes are: a page of\n"
        " * all 256 codes needs nothing, fewer than %1 are listed by their low bytes in\n"
        " * %2_Lows, more are a bitmap of 256 bits in %2_Bits. */\n")
                .arg(ListLimit)
                .arg(name);
    QStringList highs, firsts, datas;
    for (const Page &p : layout.pages) {
        highs << QStringLiteral("0x%1").arg(p.high, 2, 16, QLatin1Char('0'));
        firsts << QString::number(p.first);
        datas << QString::number(p.data);
    }
    firsts << QString::number(layout.glyphs.size());
    if (layout.pages.empty()) {
        highs << QStringLiteral("0");
        datas << QStringLiteral("0");
    }
    const auto table = [&](const char *type, const char *suffix, const QStringList &values) {
        text += QStringLiteral("static const %1 %2%3[] = {\n").arg(QLatin1String(type), name,
            QLatin1String(suffix));
        for (int k = 0; k < values.size(); ++k) {
            text += values[k] + QLatin1Char(',');
            text += (k % 16 == 15 || k + 1 == values.size()) ? LineFeed : QLatin1Char(' ');
        }
        text += QStringLiteral("};\n");
    };
    table("u8", "_PageHigh", highs);
    if (layout.pages.size() >= std::size_t(PageIndexFrom)) {
        QStringList index;
        for (int high = 0; high <= layout.pages.back().high; ++high)
            index << QStringLiteral("0");
        for (std::size_t k = 0; k < layout.pages.size(); ++k)
            index[layout.pages[k].high] = QString::number(k);
        text += QStringLiteral("/* For each high byte up to the last page's, the index of its page "
                               "(any other for a\n * high byte without one). */\n");
        table("u8", "_PageIndex", index);
    }
    table("u16", "_PageFirst", firsts);
    table("u16", "_PageData", datas);
    QStringList lows;
    for (uchar low : layout.lows)
        lows << QStringLiteral("0x%1").arg(low, 2, 16, QLatin1Char('0'));
    if (lows.isEmpty())
        lows << QStringLiteral("0");
    table("u8", "_Lows", lows);
    QStringList words;
    for (quint32 word : layout.bitWords)
        words << QStringLiteral("0x%1UL").arg(word, 8, 16, QLatin1Char('0'));
    if (words.isEmpty())
        words << QStringLiteral("0UL");
    table("unsigned long", "_Bits", words);
    QStringList before;
    for (std::size_t k = 0; k < layout.bitWords.size(); ++k) {
        int count = 0;
        for (std::size_t w = k & ~std::size_t(7); w < k; ++w)
            count += qPopulationCount(layout.bitWords[w]);
        before << QString::number(count);
    }
    if (before.isEmpty())
        before << QStringLiteral("0");
    text += QStringLiteral("/* For each word of %1_Bits, the codes of its page in the words "
                           "before it. */\n").arg(name);
    table("u8", "_BitsBefore", before);
    text += LineFeed;

    // Model.
    const int symbols = GlyphCodec::symbolCount(bpp);
    const GlyphCodec::Model &model = layout.model;
    const auto byteTable = [&](const QString &head, const std::vector<uint8_t> &first,
                               const std::vector<uint8_t> &second) {
        text += head;
        std::size_t k = 0;
        for (const std::vector<uint8_t> *part : { &first, &second }) {
            for (uint8_t value : *part) {
                text += QString::number(value) + QLatin1Char(',');
                text += k++ % 16 == 15 ? LineFeed : QLatin1Char(' ');
            }
        }
        text += QStringLiteral("};\n");
    };
    if (symbols == 16) {
        const QString size = QString::number(model.slotOf.size() + model.guess.size());
        byteTable(model.slotOf.empty()
                ? QStringLiteral("/* For each context, the symbol at frequency 0, 256, 512, ... "
                                 "3840. */\nstatic const u8 %1_Guess[%2] = {\n")
                      .arg(name, size)
                : QStringLiteral("/* The slot of frequencies of each context (contexts with few "
                                 "symbols share one),\n * then for each slot the symbol at "
                                 "frequency 0, 256, 512, ... 3840. */\n"
                                 "static const u8 %1_Guess[%2] = {\n")
                      .arg(name, size),
            model.slotOf, model.guess);
    } else if (!model.slotOf.empty()) {
        byteTable(QStringLiteral("/* The slot of frequencies of each context: contexts with few "
                                 "symbols share one. */\nstatic const u8 %1_Slot[256] = {\n")
                      .arg(name),
            model.slotOf, {});
    }
    text += bpp == 1
        ? QStringLiteral("/* For each slot of contexts (six pixels above, two to the left): 4096, "
                         "then the\n * cumulative frequency (of 4096) below each nibble of four "
                         "pixels but the first.\n * The 4096 of the next slot (or the last entry) "
                         "ends the slot's last nibble; a low end\n * is an entry's value modulo "
                         "4096. */\n")
        : QStringLiteral("/* For each slot of contexts (the classes of four neighbours): 4096, "
                         "then the\n * cumulative frequency (of 4096) below each level but the "
                         "first. The 4096 of the next\n * slot (or the last entry) ends the "
                         "slot's top level; a low end is an entry's value\n * modulo 4096. */\n");
    text += QStringLiteral("static const u16 ") + name
        + QStringLiteral("_Model[%1] = {\n").arg(model.slotCount * symbols + 1);
    for (int c = 0; c < model.slotCount; ++c) {
        text += QStringLiteral("4096,");
        for (int k = 0; k + 1 < symbols; ++k)
            text += QString::number(model.cumulative[std::size_t(c) * symbols + k])
                + QLatin1Char(',');
        text += LineFeed;
    }
    text += QStringLiteral("4096,\n};\n");
    flushIfLong(text, out);
    return text;
}

QString CompressedWriter::internalText(const Layout &layout, TextSink &out) const
{
    const int bpp = layout.bpp;
    const int bppIndex = bpp == 1 ? 0 : bpp == 2 ? 1 : 2;
    const int entry = layout.entryBytes();
    const CompressedBytes bytes = compressedBytes(layout, false);
    const qint64 bitmaps = bytes.bitmaps;
    const qint64 entries = bytes.entries;
    const qint64 boxes = bytes.boxes;
    const qint64 pages = bytes.pages;
    const qint64 model = bytes.model;
    const int code = InternalCodeBytes[bppIndex];

    QString text;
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
    text += decoderRamText(layout, false);
    if (layout.leftOut > 0)
        text += QStringLiteral(
            " * Left out: %1 control character%2 of the text, which the ASCII block\n"
            " * (U+0020..U+007F) does not cover, so no lookup would find %3.\n")
                    .arg(layout.leftOut)
                    .arg(layout.leftOut == 1 ? QString() : QStringLiteral("s"))
                    .arg(layout.leftOut == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    text += QStringLiteral(" */\n\n");
    text += include + LineFeed + declarations + LineFeed;
    text += filled(internalBuffers, layout);
    commonTables(layout, true, text, &out);
    text += filled(decoderStep
        + decoderText(layout)
        + modelCheck(!layout.model.slotOf.empty(), GlyphCodec::symbolCount(bpp), bpp),
        layout);
    text += LineFeed;
    text += filled(lookup, layout);
    text += LineFeed + FixedText::settingsLines(m_request);
    text += filled(internalGlue, layout) + LineFeed;
    text += operations(layout, internalCharInfo, internalDrawChar, QString(), QString());
    return text;
}

void CompressedWriter::buildImage(const Layout &layout)
{
    using namespace CompressedImage;
    const int entry = layout.boxBytes + layout.sizeBytes;
    const int record = 4 + BlockGlyphs * entry;
    const int count = int(layout.glyphs.size());
    const qint64 recordsEnd = layout.imageEntriesEnd();
    m_image = QByteArray(int(recordsEnd), '\0');
    for (int k = 0; k < count; ++k) {
        if (!keepGoing())
            return;
        const int at = HeaderSize + (k / BlockGlyphs) * record;
        if (k % BlockGlyphs == 0)
            putLe(m_image, at, quint32(recordsEnd + layout.blockOffsets[k / BlockGlyphs]), 4);
        const int e = at + 4 + (k % BlockGlyphs) * entry;
        putLe(m_image, e, quint32(layout.boxOf[k]), layout.boxBytes);
        putLe(m_image, e + layout.boxBytes, quint32(layout.sizes[k]), layout.sizeBytes);
    }
    m_image.reserve(int(recordsEnd + layout.blockOffsets.back()));
    for (const CodedGlyph &g : layout.glyphs)
        m_image.append(reinterpret_cast<const char *>(layout.coded.data()) + g.coded, g.codedSize);
    writeImageHeader(m_image, Magic, FormatVersion, count);
}

QString CompressedWriter::externalText(const Layout &layout) const
{
    const int bpp = layout.bpp;
    const int bppIndex = bpp == 1 ? 0 : bpp == 2 ? 1 : 2;
    QString text = FixedText::headerComment() + LineFeed;
    text += licenceComment(m_request, *m_plan);
    text += fontSourcesComment(*m_plan, m_request.font);
    text += include;
    if (!m_request.incText.isEmpty())
        text += m_request.incText + LineFeed;
    text += filled(externalIntro, layout);
    text += declarations.mid(1) + LineFeed;

    const CompressedBytes bytes = compressedBytes(layout, true);
    const qint64 boxes = bytes.boxes;
    const qint64 pages = bytes.pages;
    const qint64 model = bytes.model;
    const int code = ExternalCodeBytes[bppIndex];
    const int entry = layout.entryBytes();
    text += QStringLiteral("/*\n * %1: %2 glyphs, %3 distinct ink boxes, %4 pages of codes.\n")
                .arg(fontTypeText(m_request.type), groupedNumber(layout.glyphs.size()),
                    groupedNumber(layout.boxes.size()), groupedNumber(layout.pages.size()));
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

    text += filled(imageHeaderTable(m_image), layout);

    text += filled(externalBuffers, layout);
    commonTables(layout, false, text, nullptr);
    text += filled(decoderStep
        + decoderText(layout)
        + modelCheck(!layout.model.slotOf.empty(), GlyphCodec::symbolCount(bpp), bpp),
        layout);
    text += LineFeed;
    text += filled(lookup, layout);
    text += filled(externalReadHead, layout);
    text += QStringLiteral("    ") + m_request.funText + LineFeed;
    text += filled(externalGlue, layout) + LineFeed;
    text += operations(
        layout, externalCharInfo, externalDrawChar, externalDrawCharComment,
        imageCheckFunctions(QStringLiteral("@NAME@_buf"), QStringLiteral("__read_font(@NAME@_buf, ")));
    return text;
}

void CompressedWriter::finish(FontModel &model, TextSink &out)
{
    if (m_external && model.glyphs().empty())
        return;
    m_plan = &model.plan();
    const Layout layout = layOut(model, m_external, &model, [this] { return keepGoing(); });
    if (!keepGoing())
        return;
    if (m_external) {
        buildImage(layout);
        if (!keepGoing())
            return;
        const QString text = externalText(layout);
        if (keepGoing())
            out.write(text);
    } else {
        const QString text = internalText(layout, out);
        if (keepGoing())
            out.write(text);
    }
}

// Without the decoder's code, as for the other types.
FlashSize compressedFlashSize(const FontModel &model, int pointerSize)
{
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
    const Layout layout = layOut(model, true, nullptr);
    FlashSize size;
    size.image = model.glyphs().empty() ? 0 : layout.imageEntriesEnd() + layout.codedBytes();
    size.fontData = CompressedImage::HeaderSize + compressedBytes(layout, true, pointerSize).tables()
        + CrcEntries * pointerSize + pointerSize;
    return size;
}

std::unique_ptr<FontWriter> makeCompressedWriter(const ConversionRequest &request)
{
    return std::make_unique<CompressedWriter>(request, false);
}

std::unique_ptr<FontWriter> makeExternalCompressedWriter(const ConversionRequest &request)
{
    return std::make_unique<CompressedWriter>(request, true);
}

// Names at file scope that the files declare (the decoder's macros are gone before the handle).
const char *const compressedNames[] = { "GUI_ZBOX", "__bit_count", "__find_glyph", "__decode",
    "__decoder", "__model_sound", "__glyph_box", nullptr };
const char *const externalCompressedNames[] = { "GUI_ZBOX", "__bit_count", "__find_glyph",
    "__decode", "__decoder", "__model_sound", "__read_font", "__read_box", nullptr };
const char *const externalCompressedHeaders[] = { "string.h", nullptr };

} // namespace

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
