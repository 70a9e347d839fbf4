/*
 * The compact type's C: its types, the lookup of a glyph by a binary search over the ranges of
 * consecutive codes, and the bodies of its two glyph operations (the frame around them:
 * ../operations.c). (How a template is read and filled: writers/ctemplate.h.)
 */
#ifndef QV_OFFSET_BYTES
#define QV_OFFSET_BYTES 1 /* bytes of a glyph's offset in the bitmap array */
#endif
#ifndef QV_OFFSET
#define QV_OFFSET (unsigned long)pGlyph->Offset[0] /* the offset from those bytes */
#endif
#ifndef QV_FORMAT
#define QV_FORMAT BM_AL1 /* the bitmap format of the font's bits per pixel */
#endif
#ifndef QV_BPP
#define QV_BPP 1 /* bits per pixel */
#endif

/* ---- text declarations ---- */
#include "Quorva.h"


typedef struct {
    u8 XSize;                          //x width
    u8 Left;                           //columns of the cell left of the ink box
    u8 Top;                            //rows of the cell above the ink box
    u8 Width;                          //ink box width, 0 for a glyph without ink
    u8 Height;                         //ink box height
    u8 Offset[QV_OFFSET_BYTES];        //first byte in FONTNAME_Bitmaps, low byte first
} GUI_CGLYPH;//字形描述结构

typedef struct {
    u16 First;                         //first character
    u16 Last;                          //last character
    u16 Glyph;                         //glyph of First in the glyph table
} GUI_CRANGE;//字符范围结构

typedef struct {
    u8 bpp;
    u8 YSize;                          //y height
    u16 RangeCount;                    //ranges, sorted by code
    const GUI_CRANGE * pRanges;
    const GUI_CGLYPH * pGlyphs;
    const u8 * pBitmaps;
} GUI_CFONT;//字体结构
/* ---- end ---- */

/* The bitmap array, the glyph table, the ranges and the descriptor, which the writer
 * generates. */
extern const GUI_CFONT FONTNAME_t;

/* ---- text lookup ---- */
static const GUI_CGLYPH * __get_glyph(int ch)
{
    const GUI_CRANGE * pRanges = FONTNAME_t.pRanges;
    unsigned int low = 0;
    unsigned int high = FONTNAME_t.RangeCount;

    while(low < high)
    {
        const unsigned int mid = low + (high - low) / 2;
        const GUI_CRANGE * pRange = pRanges + mid;
        if(ch < pRange->First)
        {
            high = mid;
        }
        else if(ch > pRange->Last)
        {
            low = mid + 1;
        }
        else
        {
            return FONTNAME_t.pGlyphs + pRange->Glyph + (ch - pRange->First);
        }
    }
    return NULL;
}
/* ---- end ---- */

/* The two glyph operations as ../operations.c puts their bodies. */
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
/* ---- text charInfo ---- */
    const GUI_CGLYPH * pGlyph = __get_glyph(chr);
    (void)handler;
    if ( pGlyph!=NULL )
    {
        chr_info->Width  = pGlyph->XSize;
        chr_info->Height = FONTNAME_t.YSize;
        return TRUE;
    }
    return FALSE;
/* ---- end ---- */
}

static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
/* ---- text drawChar ---- */
    BITMAP bm;
    const GUI_CGLYPH * pGlyph = __get_glyph(chr);
    (void)handler;
    if(pGlyph == NULL)
    {
        return FALSE;
    }
    if(pGlyph->Width != 0)
    {
        bm.Format = QV_FORMAT;
        bm.Width  = pGlyph->Width;
        bm.Height = pGlyph->Height;
        bm.WidthBytes = (pGlyph->Width * QV_BPP + 7) / 8;
        bm.Bits = (void*)(FONTNAME_t.pBitmaps + QV_OFFSET);
        bm.LUT = &color;
        DrawBitmap(hdc,x + pGlyph->Left,y + pGlyph->Top,&bm,NULL);
    }
    out_info->Width  = pGlyph->XSize;
    return TRUE;
/* ---- end ---- */
}

/* Uses of the operations, as the frame's table makes. */
const FONT_OPS FONTNAME_template_ops = { NULL, NULL, NULL, __get_char_info, __draw_char };
