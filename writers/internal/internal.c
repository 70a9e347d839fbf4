/*
 * The internal type's C: its types, the lookup that walks the chain of code ranges, and the
 * bodies of its two glyph operations (the frame around them: ../operations.c). Some lines keep
 * blanks at their end: the files have always had them. (How a template is read and filled:
 * writers/ctemplate.h.)
 */
#ifndef QV_FORMAT
#define QV_FORMAT BM_AL1 /* the bitmap format of the font's bits per pixel */
#endif

/* ---- text declarations ---- */
#include "Quorva.h"


typedef struct {
    u8 XSize;                          //x width
    u8 XDist;                          //x dist space between two lines of text
    u8 BytesPerLine;                   //x byte per line   
    const unsigned char * pData; 
} GUI_CHARINFO;//字体描述结构

typedef struct FGUI_FONT_PROP {
    u16 First;                         //first character
    u16 Last;                          //last character  
    const GUI_CHARINFO * paCharInfo;        //address of first character
    const struct FGUI_FONT_PROP * pNext;    //pointer to next
} GUI_FONT_PROP;//字体查询结构

typedef struct FGUI_FONT {
    u8 bpp;
    u8 YSize;                          //y height
    union {
        const void          * pFontData;
        const GUI_FONT_PROP * pProp;
    } p;
} GUI_FONT;//字体结构
/* ---- end ---- */

/* The glyph arrays, the table, the chain of ranges and the descriptor, which the writer
 * generates. */
extern const GUI_FONT FONTNAME_t;

/* ---- text lookup ---- */
static const GUI_CHARINFO * __get_charinfo(int ch)
{
    const GUI_FONT *font = &FONTNAME_t;
    const GUI_FONT_PROP * pProp = font->p.pProp;

    for(; pProp; pProp = pProp->pNext)
    {
        if((ch >= pProp->First) && (ch <= pProp->Last))
        {
            const GUI_CHARINFO * pCharInfo = pProp->paCharInfo + (ch - pProp->First);
            return pCharInfo;
        }
    }
    return NULL;
}
/* ---- end ---- */

/* The two glyph operations as ../operations.c puts their bodies; this type leaves the handler
 * unused. */
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
    (void)handler;
/* ---- text charInfo ---- */
    const GUI_CHARINFO * pCharInfo = (const GUI_CHARINFO *)__get_charinfo(chr);
    if ( pCharInfo!=NULL )
    {
        chr_info->Width  = pCharInfo->XSize;
        chr_info->Height = FONTNAME_t.YSize;
        return TRUE;
    }
    return FALSE;
/* ---- end ---- */
}

static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
    (void)handler;
/* ---- text drawChar ---- */
    BITMAP bm;
    const GUI_CHARINFO * pCharInfo = (const GUI_CHARINFO *)__get_charinfo(chr);
    if(pCharInfo == NULL)
    {
        return FALSE;
    }
    bm.Format = QV_FORMAT;
    bm.Width  = pCharInfo->XSize;
    bm.Height = FONTNAME_t.YSize;
    bm.WidthBytes = pCharInfo->BytesPerLine;
    bm.Bits = (void*)pCharInfo->pData;
    bm.LUT = &color;
    DrawBitmap(hdc,x,y,&bm,NULL);
    out_info->Width  = bm.Width;
    return TRUE;
/* ---- end ---- */
}

/* Uses of the operations, as the frame's table makes. */
const FONT_OPS FONTNAME_template_ops = { NULL, NULL, NULL, __get_char_info, __draw_char };
