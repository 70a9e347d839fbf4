/* The functions of "Quorva.h" that a generated font calls, for the test harnesses: include this
 * file in one file of a harness, which defines stub_bitmap().
 *   CreateFont keeps the font's operations and handler in font and returns &font; the init
 *   function passes no data.
 *   DrawBitmap must be called on screen, with a bitmap and without the reserved argument, and
 *   hands the bitmap to stub_bitmap(), which checks and keeps what the harness needs.
 * Anything the glue does wrong is printed as a line starting with "FAULT:". */
#ifndef QV_TEST_STUBS_H
#define QV_TEST_STUBS_H

#include "Quorva.h"

#include <stdio.h>

struct DeviceContext {
    int unused;
};

struct Font {
    const FONT_OPS *ops;
    const void *handler;
};

static struct DeviceContext screen;
static struct Font font;

/* What the harness does with a bitmap drawn at (x, y); its value is DrawBitmap's. */
static BOOL stub_bitmap(int x, int y, const BITMAP *bm);

HFONT CreateFont(const FONT_OPS *ops, const void *pdata)
{
    font.ops = ops;
    if (pdata != NULL)
        printf("FAULT: CreateFont given data\n");
    if (!ops->create(&font.handler, pdata))
        return NULL;
    return &font;
}

BOOL DrawBitmap(HDC hdc, int x, int y, const BITMAP *bm, const void *reserved)
{
    if (hdc != &screen || bm == NULL || reserved != NULL) {
        printf("FAULT: call\n");
        return FALSE;
    }
    return stub_bitmap(x, y, bm);
}

#endif
