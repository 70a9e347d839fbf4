/*
 * The compressed type's C (the internal one, its coded boxes in the file): its buffers, the
 * glue that finds a glyph's box and coded data in the file's tables, and the bodies of its two
 * glyph operations (the frame around them: ../operations.c). The decoder it draws with:
 * decoder.c. (How a template is read and filled: writers/ctemplate.h.)
 */
#include "decoder.c"

#ifndef QV_BUFFER
#define QV_BUFFER 32 /* bytes of the decode buffer */
#endif
#ifndef QV_ENTRY
#define QV_ENTRY 2 /* bytes of a glyph's entry */
#endif
#ifndef QV_SIZE
#define QV_SIZE entry[1] /* a glyph's coded bytes, from its entry */
#endif
#ifndef QV_BOXINDEX
#define QV_BOXINDEX entry[0] /* a glyph's box, from its entry */
#endif
#ifndef QV_BOXES
#define QV_BOXES 1 /* distinct ink boxes */
#endif
#ifndef QV_HEIGHT
#define QV_HEIGHT 16 /* the font's height */
#endif
#ifndef QV_FORMAT
#define QV_FORMAT BM_AL1 /* the bitmap format of the font's bits per pixel */
#endif

/* ---- text internalBuffers ---- */
#if FONTNAME_CACHE > 0
/* The decoded glyphs kept, and for each entry its glyph + 1 (0 for none). */
static u8 FONTNAME_cache[FONTNAME_CACHE][QV_PACKED];
static unsigned long FONTNAME_cached[FONTNAME_CACHE];
#else
/* The decode buffer, shared by every draw of this font. */
static u8 FONTNAME_buf[QV_BUFFER];
#endif

/* ---- end ---- */

/* The coded boxes, the entries, the offsets and the boxes, which the writer generates. */
extern const u8 FONTNAME_Bitmaps[4];
extern const u8 FONTNAME_Glyphs[2 * QV_ENTRY];
extern const u16 FONTNAME_Blocks[1];
extern const u16 FONTNAME_Eighths[3];
extern const GUI_ZBOX FONTNAME_Boxes[QV_BOXES];

/* ---- text internalGlue ---- */

/* The box of glyph g; with data, also where its coded data are: the offset of its block of 32,
 * of its eighth of the block, then the sizes of the glyphs before it in the eighth. Damaged
 * tables only give wrong pixels: the data stay inside FONTNAME_Bitmaps and the box inside
 * FONTNAME_Boxes. */
static const GUI_ZBOX * __glyph_box(unsigned int g, const u8 **data, unsigned long *size)
{
    const u8 *entry = FONTNAME_Glyphs + (g & ~7u) * QV_ENTRY;
    const u8 *const last = FONTNAME_Glyphs + g * QV_ENTRY;
    unsigned long offset = FONTNAME_Blocks[g >> 5];
    unsigned int box;

    if (data != NULL) {
        if (g & 24)
            offset += FONTNAME_Eighths[(g >> 5) * 3 + ((g >> 3) & 3) - 1];
        for (; entry != last; entry += QV_ENTRY)
            offset += QV_SIZE;
        *size = QV_SIZE;
        if (offset > sizeof FONTNAME_Bitmaps)
            offset = sizeof FONTNAME_Bitmaps;
        if (*size > sizeof FONTNAME_Bitmaps - offset)
            *size = sizeof FONTNAME_Bitmaps - offset;
        *data = FONTNAME_Bitmaps + offset;
    }
    entry = last;
    box = QV_BOXINDEX;
    return FONTNAME_Boxes + (box < QV_BOXES ? box : 0);
}
/* ---- end ---- */

/* The two glyph operations as ../../operations.c puts their bodies. */
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
/* ---- text internalCharInfo ---- */
    const long g = __find_glyph(chr);
    (void)handler;
    if (g < 0)
        return FALSE;
    chr_info->Width  = __glyph_box((unsigned int)g, NULL, NULL)->XSize;
    chr_info->Height = QV_HEIGHT;
    return TRUE;
/* ---- end ---- */
}

static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
/* ---- text internalDrawChar ---- */
    BITMAP bm;
    const GUI_ZBOX *pBox;
    const u8 *data;
    unsigned long size;
    unsigned int line;
    const long g = __find_glyph(chr);
#if FONTNAME_CACHE > 0
    u8 *const bits = FONTNAME_cache[(unsigned long)g % FONTNAME_CACHE];
    unsigned long *const cached = &FONTNAME_cached[(unsigned long)g % FONTNAME_CACHE];
#else
    u8 *const bits = FONTNAME_buf;
#endif
    (void)handler;
    if (g < 0)
        return FALSE;
#if FONTNAME_CACHE > 0
    pBox = __glyph_box((unsigned int)g, NULL, NULL);
#else
    pBox = __glyph_box((unsigned int)g, &data, &size);
#endif
    line = (pBox->Width * QV_BPP + 7) / 8;
    /* No ink, and none for a box that leaves the cell or the buffer or a damaged model. */
    if (pBox->Width != 0 && FONTNAME_sound && pBox->Left + pBox->Width <= pBox->XSize
        && pBox->Top + pBox->Height <= QV_HEIGHT
#if FONTNAME_CACHE > 0
        && line * pBox->Height <= sizeof FONTNAME_cache[0])
#else
        && line * pBox->Height <= sizeof FONTNAME_buf)
#endif
    {
#if FONTNAME_CACHE > 0
        if (*cached != (unsigned long)g + 1) {
            __glyph_box((unsigned int)g, &data, &size);
            (*__decoder)(bits, data, size, pBox->Width, pBox->Height);
            *cached = (unsigned long)g + 1;
        }
#else
        (*__decoder)(bits, data, size, pBox->Width, pBox->Height);
#endif
        bm.Format = QV_FORMAT;
        bm.Width  = pBox->Width;
        bm.Height = pBox->Height;
        bm.WidthBytes = (int)line;
        bm.Bits = bits;
        bm.LUT = &color;
        DrawBitmap(hdc,x + pBox->Left,y + pBox->Top,&bm,NULL);
    }
    out_info->Width  = pBox->XSize;
    return TRUE;
/* ---- end ---- */
}

/* Uses of the operations, as the frame's table makes. */
const FONT_OPS FONTNAME_template_ops = { NULL, NULL, NULL, __get_char_info, __draw_char };
