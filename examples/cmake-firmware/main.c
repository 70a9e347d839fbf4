/* A firmware's screen in miniature: initialises the generated font uiFont, draws a string through
 * the font's operations (the FONT_OPS table the font hands to CreateFont) and prints the screen as
 * a text picture, '.' for background and ':', '+', '*', '#' for rising ink.
 * Usage: firmware [TEXT]   (default "Hello, 世界"; exit status 1 when the font lacks a character)
 * CreateFont and DrawBitmap below stand in for the embedded GUI library. */
#include "Quorva.h"

#include <stdio.h>

extern HFONT uiFont;
void uiFont_init(void);

#define SCREEN_WIDTH 320
#define SCREEN_HEIGHT 64

struct DeviceContext {
    unsigned char levels[SCREEN_HEIGHT][SCREEN_WIDTH];
    int top; /* the highest level of the last bitmap drawn */
};

struct Font {
    const FONT_OPS *ops;
    const void *handler;
};

static struct DeviceContext screen;
static struct Font font;

HFONT CreateFont(const FONT_OPS *ops, const void *pdata)
{
    font.ops = ops;
    if (!ops->create(&font.handler, pdata))
        return NULL;
    return &font;
}

/* Unpacks the bitmap's levels (most significant bits first, rows padded to whole bytes) onto the
 * screen, clipped to its edges. */
BOOL DrawBitmap(HDC hdc, int x, int y, const BITMAP *bm, const void *reserved)
{
    const unsigned char *bits = (const unsigned char *)bm->Bits;
    const int bpp = bm->Format;
    const int top = (1 << bpp) - 1;
    int row, column;

    (void)reserved;
    if (bpp != BM_AL1 && bpp != BM_AL2 && bpp != BM_AL4)
        return FALSE;
    hdc->top = top;
    for (row = 0; row < bm->Height; ++row) {
        const unsigned char *line = bits + row * bm->WidthBytes;
        for (column = 0; column < bm->Width; ++column) {
            const int bit = column * bpp;
            const int level = (line[bit / 8] >> (8 - bpp - bit % 8)) & top;
            if (y + row >= 0 && y + row < SCREEN_HEIGHT && x + column >= 0
                && x + column < SCREEN_WIDTH)
                hdc->levels[y + row][x + column] = (unsigned char)level;
        }
    }
    return TRUE;
}

/* The next character of a UTF-8 string, or -1 for a byte that does not start one. */
static int nextCharacter(const unsigned char **text)
{
    const unsigned char *s = *text;
    int code, follow, i;

    if (s[0] < 0x80) {
        code = s[0];
        follow = 0;
    } else if ((s[0] & 0xe0) == 0xc0) {
        code = s[0] & 0x1f;
        follow = 1;
    } else if ((s[0] & 0xf0) == 0xe0) {
        code = s[0] & 0x0f;
        follow = 2;
    } else if ((s[0] & 0xf8) == 0xf0) {
        code = s[0] & 0x07;
        follow = 3;
    } else {
        *text = s + 1;
        return -1;
    }
    for (i = 1; i <= follow; ++i) {
        if ((s[i] & 0xc0) != 0x80) {
            *text = s + i;
            return -1;
        }
        code = (code << 6) | (s[i] & 0x3f);
    }
    *text = s + follow + 1;
    return code;
}

int main(int argc, char **argv)
{
    static const char shades[] = ".:+*#";
    const char *text = argc > 1 ? argv[1] : "Hello, 世界";
    const unsigned char *next = (const unsigned char *)text;
    const COLORREF ink = 0xffffffu;
    FONT_INFO info;
    int width = 0, missing = 0, row, column;

    uiFont_init();
    if (uiFont == NULL || !font.ops->font_info(font.handler, &info)) {
        printf("uiFont did not start\n");
        return 2;
    }
    while (*next != '\0') {
        const int code = nextCharacter(&next);
        CHAR_INFO size;
        if (code < 0) {
            printf("the text is not UTF-8\n");
            return 2;
        }
        if (!font.ops->char_info(font.handler, &size, code)) {
            printf("uiFont lacks U+%04X\n", (unsigned)code);
            ++missing;
            continue;
        }
        if (width + size.Width > SCREEN_WIDTH)
            break;
        font.ops->draw_char(font.handler, &screen, width, 0, code, ink, &size);
        width += size.Width;
    }

    printf("uiFont, %d px high: \"%s\" is %d px wide\n", info.Height, text, width);
    for (row = 0; row < info.Height && row < SCREEN_HEIGHT; ++row) {
        putchar('|');
        for (column = 0; column < width; ++column)
            putchar(shades[screen.levels[row][column] * 4 / (screen.top > 0 ? screen.top : 1)]);
        printf("|\n");
    }
    return missing > 0 ? 1 : 0;
}
