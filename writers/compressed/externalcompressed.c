/*
 * The external compressed type's C: the image's numbers, its buffers, the read function made of
 * the settings' read statement, the glue that reads a glyph's entries and coded box from the
 * image, and the bodies of its two glyph operations (the frame around them: ../operations.c).
 * The decoder it draws with: decoder.c; the copy of the image's header and the functions that
 * check the image: ../external/imagecheck.c. (How a template is read and filled:
 * writers/ctemplate.h.)
 */
#include "decoder.c"

#ifndef QV_INCLUDE_LINE
#define QV_INCLUDE_LINE /* the settings' header line, when it has one */
#endif
#ifndef QV_IMAGE
#define QV_IMAGE 88 /* bytes of the image */
#define QV_IMAGE_UL 88UL
#endif
#ifndef QV_CRC
#define QV_CRC 0x00000000UL /* the CRC-32 of the image after its header */
#endif
#ifndef QV_GLYPHS_UL
#define QV_GLYPHS_UL 2UL
#endif
#ifndef QV_RECORD
#define QV_RECORD 68 /* bytes of the image's record of 32 glyphs */
#endif
#ifndef QV_BUFFER
#define QV_BUFFER 68 /* bytes of the decode buffer */
#endif
#ifndef QV_ENTRY
#define QV_ENTRY 2 /* bytes of a glyph's entry */
#endif
#ifndef QV_BOXBYTES
#define QV_BOXBYTES 1 /* bytes of an entry's box index */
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
#ifndef QV_READ_STATEMENT
/* the settings' read statement, here a flash driver's read */
#define QV_READ_STATEMENT qv_flash_read(g_font_buf, offset, size);
void qv_flash_read(unsigned char *buffer, unsigned long offset, unsigned long size);
#endif

/* ---- text externalIntro ---- */
#include "Quorva.h"
QV_INCLUDE_LINE
#include <string.h>

/* FONTNAME keeps its QV_GLYPHS glyphs (QV_BPP bpp, QV_HEIGHT px high) in FONTNAME.bin, QV_IMAGE bytes, which
 * goes into the external flash at FONTNAME_ADDR. This file holds the pages of codes, the distinct
 * ink boxes, the model of the coded glyphs and the decoder, and reads the flash through
 * __read_font(), whose body is the statement set as the read function: at most two reads for
 * a drawn character (its entries, then its coded box), one for a character's size. In it,
 * g_font_buf is where the bytes go, pFontAddr + offset is where a read starts when the flash is
 * mapped into memory; a driver that takes flash addresses reads at FONTNAME_ADDR + offset.
 * Call FONTNAME_check() once at start-up: it is FALSE when the flash does not hold the image
 * this file was made with. FONTNAME_verify() also reads the whole image to find damage.
 *
 * FONTNAME.bin, numbers little-endian:
 *   0   "QVEZ", format version (u16), glyph count (u16), image size (u32), CRC-32 of every
 *       byte after the header (u32)
 *   16  one QV_RECORD-byte record per 32 glyphs in code order: the image offset of the block's
 *       first coded box (u32), then per glyph its box index in FONTNAME_Boxes and its coded
 *       bytes (QV_ENTRY bytes, low byte first)
 *   ... the coded boxes, in code order
 */
#ifndef FONTNAME_ADDR
#define FONTNAME_ADDR 0 /* where FONTNAME.bin starts: set it here or with -DFONTNAME_ADDR=... */
#endif

#define FONTNAME_HEIGHT QV_HEIGHT
#define FONTNAME_GLYPHS QV_GLYPHS_UL
#define FONTNAME_SIZE QV_IMAGE_UL
#define FONTNAME_CRC QV_CRC

/* ---- end ---- */

/* ---- text externalBuffers ---- */

/* The decode buffer, shared by every read and draw of this font. */
static u8 FONTNAME_buf[QV_BUFFER];
#if FONTNAME_CACHE > 0
/* The decoded glyphs kept, and for each entry its glyph + 1 (0 for none) and its box in
 * FONTNAME_Boxes. */
static u8 FONTNAME_cache[FONTNAME_CACHE][QV_PACKED];
static unsigned long FONTNAME_cached[FONTNAME_CACHE];
static unsigned int FONTNAME_cachedBox[FONTNAME_CACHE];
#endif

/* ---- end ---- */

/* The boxes, which the writer generates. */
extern const GUI_ZBOX FONTNAME_Boxes[QV_BOXES];

/* ---- text externalRead ---- */

/* Reads size bytes from offset in FONTNAME.bin into g_font_buf. */
static void __read_font(unsigned char *g_font_buf, unsigned long offset, unsigned long size)
{
    const unsigned char *pFontAddr = (const unsigned char *)(FONTNAME_ADDR);
    (void)g_font_buf;
    (void)pFontAddr;
    (void)offset;
    (void)size;
    QV_READ_STATEMENT
}

/* The box of glyph g from its entry in the image (one read); NULL for a damaged entry. */
static const GUI_ZBOX * __read_box(unsigned long g)
{
    unsigned int box;
    const u8 *const entry = FONTNAME_buf;
    __read_font(FONTNAME_buf, 16 + (g >> 5) * QV_RECORD + 4 + (g & 31) * QV_ENTRY, QV_BOXBYTES);
    box = QV_BOXINDEX;
    return box < QV_BOXES ? FONTNAME_Boxes + box : NULL;
}
/* ---- end ---- */

/* The two glyph operations as ../../operations.c puts their bodies. */
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
/* ---- text externalCharInfo ---- */
    const long g = __find_glyph(chr);
    const GUI_ZBOX *pBox;
    (void)handler;
    if (g < 0)
        return FALSE;
#if FONTNAME_CACHE > 0
    if (FONTNAME_cached[(unsigned long)g % FONTNAME_CACHE] == (unsigned long)g + 1)
        pBox = FONTNAME_Boxes + FONTNAME_cachedBox[(unsigned long)g % FONTNAME_CACHE];
    else
#endif
    if ((pBox = __read_box((unsigned long)g)) == NULL)
        return FALSE;
    chr_info->Width  = pBox->XSize;
    chr_info->Height = FONTNAME_HEIGHT;
    return TRUE;
/* ---- end ---- */
}

/* ---- text externalDrawCharComment ---- */
/* Reads the glyph's entries up to its own (one read), then its coded box into the end of
 * FONTNAME_buf (a second read) and decodes it in place to the start of the buffer, or with
 * FONTNAME_CACHE into its entry of FONTNAME_cache, where a later draw finds it without a read.
 * Damaged entries only give wrong pixels: nothing is read outside the image or written outside
 * the buffers. */
/* ---- end ---- */
static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
/* ---- text externalDrawChar ---- */
    BITMAP bm;
    const GUI_ZBOX *pBox;
    const u8 *entry = FONTNAME_buf + 4;
    const long g = __find_glyph(chr);
    unsigned long offset, size, k;
    unsigned int box, line;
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
    if (*cached == (unsigned long)g + 1) {
        pBox = FONTNAME_Boxes + FONTNAME_cachedBox[(unsigned long)g % FONTNAME_CACHE];
        line = (pBox->Width * QV_BPP + 7) / 8;
        out_info->Width  = pBox->XSize;
        goto draw;
    }
#endif
    __read_font(FONTNAME_buf, 16 + ((unsigned long)g >> 5) * QV_RECORD, 4 + ((unsigned long)(g & 31) + 1) * QV_ENTRY);
    offset = (unsigned long)FONTNAME_buf[0] | (unsigned long)FONTNAME_buf[1] << 8
             | (unsigned long)FONTNAME_buf[2] << 16 | (unsigned long)FONTNAME_buf[3] << 24;
    for (k = 0; k < (unsigned long)(g & 31); ++k, entry += QV_ENTRY)
        offset += QV_SIZE;
    box = QV_BOXINDEX;
    size = QV_SIZE;
    if (box >= QV_BOXES)
        return FALSE;
    pBox = FONTNAME_Boxes + box;
    out_info->Width  = pBox->XSize;
    line = (pBox->Width * QV_BPP + 7) / 8;
    /* No ink: nothing to draw; nor for a box that leaves the cell or the buffer or a damaged
     * model. */
    if (pBox->Width == 0 || !FONTNAME_sound || pBox->Left + pBox->Width > pBox->XSize
        || pBox->Top + pBox->Height > FONTNAME_HEIGHT || line * pBox->Height > sizeof FONTNAME_buf
#if FONTNAME_CACHE > 0
        || line * pBox->Height > sizeof FONTNAME_cache[0]
#endif
        )
        return TRUE;
    if (size > sizeof FONTNAME_buf || offset > FONTNAME_SIZE || size > FONTNAME_SIZE - offset)
        size = 0;
    if (size > 0)
        __read_font(FONTNAME_buf + sizeof FONTNAME_buf - size, offset, size);
    (*__decoder)(bits, FONTNAME_buf + sizeof FONTNAME_buf - size, size, pBox->Width, pBox->Height);
#if FONTNAME_CACHE > 0
    *cached = (unsigned long)g + 1;
    FONTNAME_cachedBox[(unsigned long)g % FONTNAME_CACHE] = box;
draw:
#endif
    bm.Format = QV_FORMAT;
    bm.Width  = pBox->Width;
    bm.Height = pBox->Height;
    bm.WidthBytes = (int)line;
    bm.Bits = bits;
    bm.LUT = &color;
    DrawBitmap(hdc,x + pBox->Left,y + pBox->Top,&bm,NULL);
    return TRUE;
/* ---- end ---- */
}

/* Uses of the operations, as the frame's table makes. */
const FONT_OPS FONTNAME_template_ops = { NULL, NULL, NULL, __get_char_info, __draw_char };
