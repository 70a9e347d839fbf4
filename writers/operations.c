/*
 * The font operations every type's file ends with: __create_font, __delete_font,
 * __get_font_info, the type's __get_char_info and __draw_char, their table font_xft_ops, the
 * handle and the init function. Each type gives the bodies of its two glyph operations and the
 * lines it adds to the init function and after it. (How a template is read and filled:
 * writers/ctemplate.h.)
 */
#include "Quorva.h"

#ifndef QV_MARK_UNUSED
#define QV_MARK_UNUSED 1 /* "(void)parameter;" for the parameters the frame does not use */
#endif
#ifndef QV_HEIGHT
#define QV_HEIGHT 16 /* the font's height */
#endif
#ifndef QV_CHAR_INFO_BODY
#define QV_CHAR_INFO_BODY (void)handler; (void)chr; chr_info->Width = 0; return FALSE;
#endif
#ifndef QV_DRAW_CHAR_COMMENT
#define QV_DRAW_CHAR_COMMENT
#endif
#ifndef QV_DRAW_CHAR_BODY
#define QV_DRAW_CHAR_BODY (void)handler; (void)hdc; (void)x; (void)y; (void)chr; (void)color; \
    (void)out_info; return FALSE;
#endif
#ifndef QV_INIT_BODY
#define QV_INIT_BODY
#endif
#ifndef QV_AFTER_INIT
#define QV_AFTER_INIT
#endif

/* ---- text operations ---- */
static  BOOL __create_font(const void **handler, const void *pdata)
{
#if QV_MARK_UNUSED
    (void)handler;
    (void)pdata;
#endif
    return TRUE;
}
static  BOOL __delete_font(const void *handler)
{
#if QV_MARK_UNUSED
    (void)handler;
#endif
    return TRUE;
}
static BOOL __get_font_info(const void *handler,FONT_INFO *ft_info)
{
#if QV_MARK_UNUSED
    (void)handler;
#endif
    ft_info->Flag =0;
    ft_info->Height = QV_HEIGHT;
    return TRUE;
}
static BOOL __get_char_info(const void *handler,CHAR_INFO *chr_info,int chr)
{
QV_CHAR_INFO_BODY
}
QV_DRAW_CHAR_COMMENT
static BOOL __draw_char(const void *handler,HDC hdc,int x,int y,int chr,COLORREF color,CHAR_INFO *out_info)
{
QV_DRAW_CHAR_BODY
}

static const FONT_OPS font_xft_ops = {
    __create_font,
    __delete_font,
    __get_font_info,
    __get_char_info,
    __draw_char,
};

HFONT FONTNAME;
void FONTNAME_init(void)
{
QV_INIT_BODY
    FONTNAME = CreateFont(&font_xft_ops, NULL);
}
QV_AFTER_INIT
//end font
/* ---- end ---- */
