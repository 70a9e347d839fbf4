/* The part of the embedded GUI library's interface that a generated font file uses, declared
 * just far enough for the round-trip test to compile and run such a file on the desktop. */
#ifndef QUORVA_H
#define QUORVA_H

#include <stddef.h>

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;
typedef int BOOL;
#define TRUE 1
#define FALSE 0

typedef unsigned int COLORREF;
typedef struct DeviceContext *HDC;

typedef struct {
    int Flag;
    int Height;
} FONT_INFO;

typedef struct {
    int Width;
    int Height;
} CHAR_INFO;

/* Bitmap formats: anti-aliased, 1, 2 or 4 bits per pixel, first pixel in the high bits. */
#define BM_AL1 1
#define BM_AL2 2
#define BM_AL4 4

typedef struct {
    int Format;
    int Width;
    int Height;
    int WidthBytes;
    void *Bits;
    const COLORREF *LUT;
} BITMAP;

BOOL DrawBitmap(HDC hdc, int x, int y, const BITMAP *bm, const void *reserved);

typedef struct {
    BOOL (*create)(const void **handler, const void *pdata);
    BOOL (*destroy)(const void *handler);
    BOOL (*font_info)(const void *handler, FONT_INFO *info);
    BOOL (*char_info)(const void *handler, CHAR_INFO *info, int chr);
    BOOL (*draw_char)(const void *handler, HDC hdc, int x, int y, int chr, COLORREF color,
                      CHAR_INFO *out_info);
} FONT_OPS;

typedef struct Font *HFONT;

HFONT CreateFont(const FONT_OPS *ops, const void *pdata);

#endif
