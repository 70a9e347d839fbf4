/*
 * What both compressed types' files hold of the decoder: the ink box's type, the switch of the
 * cache of decoded glyphs, the lookup of a code in the pages of codes, the range decoder's step
 * and the decoder of each bit depth (the writer takes one), the check of the model's tables and
 * the lines it adds to the init function. (How a template is read and filled:
 * writers/ctemplate.h.)
 */
#include "Quorva.h"

#ifndef QV_BPP
#define QV_BPP 1 /* bits per pixel */
#endif
#ifndef QV_TOP
#define QV_TOP ((1 << QV_BPP) - 1) /* the top level */
#endif
#ifndef QV_MAXWIDTH
#define QV_MAXWIDTH 16 /* the widest ink box */
#endif
#ifndef QV_PACKED
#define QV_PACKED 32 /* bytes of the largest glyph's packed rows */
#endif
#ifndef QV_GLYPHS
#define QV_GLYPHS 2 /* glyphs a lookup finds */
#define QV_GLYPHS_L 2L
#endif
#ifndef QV_PAGES
#define QV_PAGES 1 /* pages of 256 codes */
#endif
#ifndef QV_LISTLIMIT
#define QV_LISTLIMIT 32 /* a page of fewer codes lists their low bytes, else a bitmap */
#endif
#ifndef QV_SLOTS
#define QV_SLOTS 1 /* slots of the model */
#endif
#ifndef QV_PAGE_INDEX
#define QV_PAGE_INDEX 0 /* the lookup finds a code's page from an index, */
#endif
#ifndef QV_BINARY_SEARCH
#define QV_BINARY_SEARCH (!QV_PAGE_INDEX) /* else by a binary search */
#endif
#ifndef QV_PAGE_FOUND
#define QV_PAGE_FOUND 0 /* in a comment: how */
#endif
/* The model: symbols a slot, a context's slot, where the search for a symbol starts, the
 * classes of the levels. */
#if QV_BPP == 2
#ifndef QV_SYMBOLS
#define QV_SYMBOLS 4
#endif
#ifndef QV_SLOT
#define QV_SLOT(context) FONTNAME_Slot[(context)]
#endif
#ifndef QV_GUESS
#define QV_GUESS 0
#endif
#ifndef QV_CLASSES
#define QV_CLASSES 0xe4UL
#endif
#else
#ifndef QV_SYMBOLS
#define QV_SYMBOLS 16
#endif
#ifndef QV_SLOT
#define QV_SLOT(context) FONTNAME_Guess[(context)]
#endif
#ifndef QV_GUESS
#define QV_GUESS FONTNAME_Guess[256 + c_ * 16 + (value_ >> 8)]
#endif
#ifndef QV_CLASSES
#define QV_CLASSES 0x00000000UL
#endif
#endif
#ifndef QV_START
#define QV_START 0 /* in a comment: where the search for a symbol starts */
#endif
#ifndef QV_CLASSTABLE
#define QV_CLASSTABLE 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3 /* 4 bpp: each level's class */
#endif
#ifndef QV_SLOTMAP
#define QV_SLOTMAP FONTNAME_Guess /* the table that maps a context to its slot */
#endif
#ifndef QV_GUESS_ROW
#define QV_GUESS_ROW 256 + c /* the row of a slot's guesses */
#endif
#ifndef QV_CHECK_CLASSES
#define QV_CHECK_CLASSES (QV_BPP == 4) /* the model check: the classes of the levels */
#endif
#ifndef QV_CHECK_SLOTS
#define QV_CHECK_SLOTS 1 /* the map of contexts to slots */
#endif
#ifndef QV_CHECK_GUESSES
#define QV_CHECK_GUESSES (QV_SYMBOLS == 16) /* the guesses */
#endif

/* ---- text declarations ---- */
typedef struct {
    u8 XSize;                          //x width
    u8 Left;                           //columns of the cell left of the ink box
    u8 Top;                            //rows of the cell above the ink box
    u8 Width;                          //ink box width, 0 for a glyph without ink
    u8 Height;                         //ink box height
} GUI_ZBOX;//字形框结构
/* ---- end ---- */

/* ---- text cacheSwitch ---- */
/* The cache of decoded glyphs, off unless FONTNAME_CACHE is set to the number of glyphs it keeps
 * (-DFONTNAME_CACHE=32, or a #define before this file): glyph g is kept in entry g % FONTNAME_CACHE
 * of FONTNAME_cache, QV_PACKED bytes each (the packed rows of the largest glyph), and a draw of a
 * glyph found there decodes nothing. */
#ifndef FONTNAME_CACHE
#define FONTNAME_CACHE 0
#endif
/* ---- end ---- */

/* The pages of codes and the model, which the writer generates; the model's tables are not
 * const here, so that the decoder's test (tests/data/decoder/harness.c) fills them. */
extern const u8 FONTNAME_PageIndex[1];
extern const u8 FONTNAME_PageHigh[1];
extern const u16 FONTNAME_PageFirst[2];
extern const u16 FONTNAME_PageData[1];
extern const u8 FONTNAME_Lows[2];
extern const unsigned long FONTNAME_Bits[8];
extern const u8 FONTNAME_BitsBefore[8];
extern u16 FONTNAME_Model[];
extern u8 FONTNAME_Guess[];
extern u8 FONTNAME_Slot[];

/* ---- text lookup ---- */
/* Bits set in v. */
static unsigned int __bit_count(unsigned long v)
{
    v = v - ((v >> 1) & 0x55555555UL);
    v = (v & 0x33333333UL) + ((v >> 2) & 0x33333333UL);
    v = (v + (v >> 4)) & 0x0f0f0f0fUL;
    return (unsigned int)(((v * 0x01010101UL) & 0xffffffffUL) >> 24);
}

/* The glyph of a code, or -1 when the font does not have it: the code's page (QV_PAGE_FOUND),
 * then its place in the page. Damaged pages give no glyph or another one, never one
 * outside the font or a read outside its lists and bitmaps. */
static long __find_glyph(int ch)
{
#if QV_PAGE_INDEX
    unsigned int low;
#endif
#if QV_BINARY_SEARCH
    unsigned int low = 0;
    unsigned int high = QV_PAGES;
#endif
    unsigned int count, at, k;
    long first;
    const unsigned int page = (unsigned int)ch >> 8;
    const unsigned int code = (unsigned int)ch & 0xff;

    if (ch < 0 || ch > 0xffff)
        return -1;
#if QV_PAGE_INDEX
    if (page >= sizeof FONTNAME_PageIndex)
        return -1;
    low = FONTNAME_PageIndex[page];
    if (low >= QV_PAGES || FONTNAME_PageHigh[low] != page)
        return -1;
#endif
#if QV_BINARY_SEARCH
    while (low < high) {
        const unsigned int mid = (low + high) / 2;
        if (FONTNAME_PageHigh[mid] < page)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == QV_PAGES || FONTNAME_PageHigh[low] != page)
        return -1;
#endif
    first = FONTNAME_PageFirst[low];
    count = (unsigned int)FONTNAME_PageFirst[low + 1] - FONTNAME_PageFirst[low];
    at = FONTNAME_PageData[low];
    if (count >= 256) {
        first += code;
    } else if (count < QV_LISTLIMIT) {
        const u8 *codes;
        if (at + count > sizeof FONTNAME_Lows)
            return -1;
        codes = FONTNAME_Lows + at;
        for (k = 0; k < count && codes[k] != code; ++k)
            ;
        if (k == count)
            return -1;
        first += k;
    } else {
        unsigned long word;
        if (at + 8 > sizeof FONTNAME_Bits / sizeof FONTNAME_Bits[0])
            return -1;
        at += code >> 5;
        word = FONTNAME_Bits[at];
        if (((word >> (code & 31)) & 1) == 0)
            return -1;
        first += FONTNAME_BitsBefore[at] + __bit_count(word & ((1UL << (code & 31)) - 1));
    }
    return first < QV_GLYPHS_L ? first : -1;
}
/* ---- end ---- */

/* ---- text decoderStep ---- */

/* One symbol of the range decoder into s, under the frequencies (of 4096) that FONTNAME_Model
 * gives for the context's slot: symbol s spans from FONTNAME_Model[at + s] modulo 4096 up to
 * FONTNAME_Model[at + s + 1]. The search starts at QV_START. The code's share is taken modulo 4096,
 * which valid data never reach, so that damaged data stay inside the slot. Uses code, range,
 * data and end of __decode. */
#define __DECODE_SYMBOL(context, s)                                              \
    do {                                                                         \
        const unsigned int c_ = QV_SLOT(context);                                          \
        const unsigned long r_ = range >> 12;                                    \
        const unsigned long value_ = (code / r_) & 4095u;                        \
        const u16 *const p_ = FONTNAME_Model + c_ * QV_SYMBOLS;                     \
        unsigned int low_, high_;                                                \
        s = QV_GUESS;                                                             \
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
/* ---- end ---- */

/* The writer takes the decoder of the font's bit depth (1 bpp: the narrow one for boxes up to
 * 28 pixels wide). */
#if QV_BPP == 1 && QV_MAXWIDTH <= 28
/* ---- text nibbleDecoderNarrow ---- */

/* Decodes one glyph: size bytes of coded data at data into the width x height pixels of its ink
 * box, packed as DrawBitmap takes them, at out. Each four pixels of a row are one symbol, whose
 * context is the six pixels above them and the two to their left; the row above is kept in
 * above, its last four pixels (some past the width) in bits 2 to 5 (boxes of this font are at
 * most QV_MAXWIDTH pixels wide). Damaged data only give wrong pixels: nothing is read past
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
/* ---- end ---- */
#elif QV_BPP == 1
/* ---- text nibbleDecoder ---- */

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
/* ---- end ---- */
#elif QV_BPP == 2
/* ---- text levelDecoder2 ---- */

/* The class (0..3) of a level in the decoder's context: 0, below half, from half on, the top. */
#define __LEVEL_CLASS(level) ((QV_CLASSES >> ((level) * 2)) & 3)

/* Decodes one glyph: size bytes of coded data at data into the width x height pixels of its ink
 * box, packed as DrawBitmap takes them, at out. Each pixel's level is one symbol, whose context
 * is the classes of its left, upper-left, upper and upper-right neighbours. Damaged data only
 * give wrong pixels: nothing is read past data + size (zeros stand in for it) and nothing
 * written past the box's rows. */
static void __decode(u8 *out, const u8 *data, unsigned long size, int width, int height)
{
    const u8 *const end = data + size;
    const int line = (width * QV_BPP + 7) >> 3;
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
        unsigned int context = __LEVEL_CLASS((window >> (8 - QV_BPP)) & QV_TOP) << 2
                               | __LEVEL_CLASS((window >> (8 - 2 * QV_BPP)) & QV_TOP);
        for (m = 0; m < line; ++m) {
            int n = width - m * 4;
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
/* ---- end ---- */
#else
/* ---- text levelDecoder4 ---- */

/* The class (0..3) of each level in the decoder's context: 0, below half, from half on, the
 * top. */
static const u8 FONTNAME_Class[16] = { QV_CLASSTABLE };

/* Decodes one glyph: size bytes of coded data at data into the width x height pixels of its ink
 * box, packed as DrawBitmap takes them, at out. Each pixel's level is one symbol, whose context
 * is the classes of its left, upper-left, upper and upper-right neighbours. above holds the
 * classes of the row above from x = -1 (QV_MAXWIDTH pixels at most, then 0 and an end mark 4),
 * each overwritten with the class of the pixel below once that is decoded. Damaged data only
 * give wrong pixels: nothing is read past data + size (zeros stand in for it) and nothing
 * written past the box's rows. */
static void __decode(u8 *out, const u8 *data, unsigned long size, int width, int height)
{
    const u8 *const end = data + size;
    u8 above[QV_MAXWIDTH + 3];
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
            level = FONTNAME_Class[s];
            a[0] = (u8)level;
            next = a[2];
            context = level << 6 | ((context << 2) & 0x3c) | next;
            first = s << 4;
            if (next == 4) {
                *out++ = (u8)first;
                break;
            }
            __DECODE_SYMBOL(context, s);
            level = FONTNAME_Class[s];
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
/* ---- end ---- */
#endif
/* ---- text decoderPointer ---- */

/* The draw function calls the decoder through this pointer, which the compiler must read, so
 * that it keeps the decoder a function of its own: inlined into the draw function, where much
 * else is live, the decoder's loop runs short of registers. */
static void (*const volatile __decoder)(u8 *, const u8 *, unsigned long, int, int) = __decode;
/* ---- end ---- */

/* ---- text modelCheck ---- */

/* 1 when the model's tables are sound, which FONTNAME_init() asks once and keeps in
 * FONTNAME_sound: every level's class is below 4 (4 bpp), every context's slot exists, every
 * slot starts with 4096 and rises from 0 to at most 4096, the last entry is 4096, and every
 * guess is at or below the symbol its sixteenth of the frequencies falls in. The decoder
 * relies on it to stay inside the model and to end; with a damaged model no glyph draws ink. */
static u8 FONTNAME_sound;

static int __model_sound(void)
{
    unsigned int c, s;

#if QV_CHECK_CLASSES
    for (c = 0; c < 16; ++c) {
        if (FONTNAME_Class[c] > 3)
            return 0;
    }
#endif
#if QV_CHECK_SLOTS
    for (c = 0; c < 256; ++c) {
        if (QV_SLOTMAP[c] >= QV_SLOTS)
            return 0;
    }
#endif
    if (FONTNAME_Model[QV_SLOTS * QV_SYMBOLS] != 4096)
        return 0;
    for (c = 0; c < QV_SLOTS; ++c) {
        const u16 *const cum = FONTNAME_Model + c * QV_SYMBOLS;
        unsigned int last = 0;
        if (cum[0] != 4096)
            return 0;
        for (s = 1; s < QV_SYMBOLS; ++s) {
            if (cum[s] < last || cum[s] > 4096)
                return 0;
            last = cum[s];
        }
#if QV_CHECK_GUESSES
        for (s = 0; s < 16; ++s) {
            const unsigned int guess = FONTNAME_Guess[QV_GUESS_ROW * 16 + s];
            if (guess > 15 || (cum[guess] & 4095u) > s * 256)
                return 0;
        }
#endif
    }
    return 1;
}
/* ---- end ---- */

/* The lines the init function starts with, in a function of their own here. */
#if FONTNAME_CACHE > 0
static unsigned long FONTNAME_cached[FONTNAME_CACHE]; /* the buffers of the type's file */
#endif
void FONTNAME_template_init(void);
void FONTNAME_template_init(void)
{
/* ---- text cacheInit ---- */
#if FONTNAME_CACHE > 0
    {
        unsigned int k_;
        for (k_ = 0; k_ < FONTNAME_CACHE; ++k_)
            FONTNAME_cached[k_] = 0;
    }
#endif
/* ---- end ---- */
/* ---- text modelCheckInit ---- */
    FONTNAME_sound = (u8)__model_sound();
/* ---- end ---- */
}

/* Uses of the decoder's functions, as the glue of each type makes them. */
long FONTNAME_template_decode(int ch, u8 *out);
long FONTNAME_template_decode(int ch, u8 *out)
{
    static const u8 data[4] = { 0 };
    __decoder(out, data, sizeof data, 1, 1);
    return __find_glyph(ch);
}
