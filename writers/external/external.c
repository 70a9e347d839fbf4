/*
 * The external type's C before its font operations: the image's numbers, the runs of codes, the
 * read function made of the settings' read statement, and the lookup of a code's entry; then the
 * bodies of its two glyph operations (the frame around them: ../operations.c). The copy of the
 * image's header and the functions that check the image are in imagecheck.c. (How a template
 * is read and filled: writers/ctemplate.h.)
 */
#ifndef QV_INCLUDE_LINE
#define QV_INCLUDE_LINE /* the settings' header line, when it has one */
#endif
#ifndef QV_GLYPHS
#define QV_GLYPHS 1 /* glyphs in the image */
#define QV_GLYPHS_UL 1UL
#endif
#ifndef QV_BPP
#define QV_BPP 1 /* bits per pixel */
#endif
#ifndef QV_FORMAT
#define QV_FORMAT BM_AL1 /* the bitmap format of those bits per pixel */
#endif
#ifndef QV_HEIGHT
#define QV_HEIGHT 16 /* the font's height */
#endif
#ifndef QV_SIZE
#define QV_SIZE 25 /* bytes of the image */
#define QV_SIZE_UL 25UL
#endif
#ifndef QV_CRC
#define QV_CRC 0x00000000UL /* the CRC-32 of the image after its header */
#endif
#ifndef QV_SETTINGS
#define QV_SETTINGS /* the comment lines of the font's settings */
#endif
#ifndef QV_HEADER_TABLE
#define QV_HEADER_TABLE static const unsigned char FONTNAME_header[16] = { 0x51, 0x56, 0x45, 0x46 };
#endif
#ifndef QV_RUNS
#define QV_RUNS { 0x0020, 0 }, /* a line per run of codes */
#endif
#ifndef QV_BUFFER
#define QV_BUFFER 16 /* the largest read */
#endif
#ifndef QV_READ_STATEMENT
/* the settings' read statement, here a flash driver's read */
#define QV_READ_STATEMENT qv_flash_read(g_font_buf, offset, size);
void qv_flash_read(unsigned char *buffer, unsigned long offset, unsigned long size);
#endif

/* ---- text source ---- */
#include "Quorva.h"
QV_INCLUDE_LINE
#include <string.h>

/* FONTNAME keeps its QV_GLYPHS glyphs (QV_BPP bpp, QV_HEIGHT px high) in FONTNAME.bin, QV_SIZE bytes, which
 * goes into the external flash at FONTNAME_ADDR. This file holds the runs of codes and reads a
 * glyph through __read_font(), whose body is the statement set as the read function: at most
 * two reads for a drawn character, one for a character's size. In it, pFontAddr + offset is
 * where a read starts when the flash is mapped into memory; a driver that takes flash addresses
 * reads at FONTNAME_ADDR + offset.
 * Call FONTNAME_check() once at start-up: it is FALSE when the flash does not hold the image
 * this file was made with. FONTNAME_verify() also reads the whole image to find damage.
 *
 * FONTNAME.bin, numbers little-endian:
 *   0   "QVEF", format version (u16), glyph count (u16), image size (u32), CRC-32 of every
 *       byte after the header (u32)
 *   16  one 9-byte entry per glyph in code order: bitmap offset in the image (u32), advance,
 *       ink box left, top, width and height (u8 each)
 *   ... each glyph's ink box, rows padded to whole bytes, the first pixel in the high bits
 */
#ifndef FONTNAME_ADDR
#define FONTNAME_ADDR 0 /* where FONTNAME.bin starts: set it here or with -DFONTNAME_ADDR=... */
#endif

#define FONTNAME_HEIGHT QV_HEIGHT
#define FONTNAME_GLYPHS QV_GLYPHS_UL
#define FONTNAME_ENTRY 9
#define FONTNAME_SIZE QV_SIZE_UL
#define FONTNAME_CRC QV_CRC

QV_SETTINGS
QV_HEADER_TABLE
/* Runs of consecutive codes, sorted: the first code and the entry of its glyph. A run ends
 * where the next one's entries begin. */
static const struct {
    u16 first;
    u16 entry;
} FONTNAME_runs[] = {
QV_RUNS
};

/* The largest read: the header, an entry or the biggest ink box. */
static unsigned char g_font_buf[QV_BUFFER];

/* Fills g_font_buf with size bytes from offset in FONTNAME.bin. */
static void __read_font(unsigned long offset, unsigned long size)
{
    const unsigned char *pFontAddr = (const unsigned char *)(FONTNAME_ADDR);
    (void)pFontAddr;
    (void)offset;
    (void)size;
    QV_READ_STATEMENT
}

/* The entry of a code, or -1 when the font does not have it: a binary search for the last run
 * that starts at or before the code. */
static long __find_entry(int ch)
{
    const unsigned int count = sizeof FONTNAME_runs / sizeof FONTNAME_runs[0];
    unsigned int low = 0;
    unsigned int high = count;
    unsigned long end;

    while (low < high) {
        const unsigned int mid = (low + high) / 2;
        if (ch < FONTNAME_runs[mid].first)
            high = mid;
        else
            low = mid + 1;
    }
    if (low == 0)
        return -1;
    --low;
    end = low + 1 < count ? FONTNAME_runs[low + 1].entry : FONTNAME_GLYPHS;
    if ((unsigned long)(ch - FONTNAME_runs[low].first) >= end - FONTNAME_runs[low].entry)
        return -1;
    return (long)FONTNAME_runs[low].entry + (ch - FONTNAME_runs[low].first);
}

/* Reads the entry of a code into g_font_buf; FALSE when the font does not have the code. */
static BOOL __read_entry(int ch)
{
    const long entry = __find_entry(ch);
    if (entry < 0)
        return FALSE;
    __read_font(sizeof FONTNAME_header + (unsigned long)entry * FONTNAME_ENTRY, FONTNAME_ENTRY);
    return TRUE;
}

/* ---- end ---- */

/* The two glyph operations as ../operations.c puts their bodies. */
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
/* ---- text charInfo ---- */
    (void)handler;
    if (!__read_entry(chr))
        return FALSE;
    chr_info->Width  = g_font_buf[4];
    chr_info->Height = FONTNAME_HEIGHT;
    return TRUE;
/* ---- end ---- */
}

static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
/* ---- text drawChar ---- */
    BITMAP bm;
    unsigned long offset;
    int left, top;

    (void)handler;
    if (!__read_entry(chr))
        return FALSE;
    out_info->Width  = g_font_buf[4];
    left = g_font_buf[5];
    top = g_font_buf[6];
    bm.Width = g_font_buf[7];
    bm.Height = g_font_buf[8];
    if (bm.Width == 0) /* no ink: nothing to draw */
        return TRUE;
    offset = (unsigned long)g_font_buf[0] | (unsigned long)g_font_buf[1] << 8
             | (unsigned long)g_font_buf[2] << 16 | (unsigned long)g_font_buf[3] << 24;
    bm.Format = QV_FORMAT;
    bm.WidthBytes = (bm.Width * QV_BPP + 7) / 8;
    __read_font(offset, (unsigned long)bm.WidthBytes * bm.Height);
    bm.Bits = g_font_buf;
    bm.LUT = &color;
    DrawBitmap(hdc,x + left,y + top,&bm,NULL);
    return TRUE;
/* ---- end ---- */
}

/* Uses of the operations, as the frame's table makes. */
const FONT_OPS FONTNAME_template_ops = { NULL, NULL, NULL, __get_char_info, __draw_char };
