/* Round-trip driver: initialises a generated font, then draws each character named on the
 * command line's code file through the font's operations table and prints the cell it draws,
 * one line per character:
 *   "height H" once, then "cccc W H levels" (the W x H cell as hex digits, row after row) or
 *   "cccc absent" for a character the font does not have.
 * Each character is drawn at (3, 5) into a cell as wide as its reported width and as tall as the
 * font; every DrawBitmap call is composited into the cell with level 0 transparent, so a font
 * may draw a glyph as one whole cell, as a smaller box inside it, or not at all for a blank.
 * Anything the glue does wrong is printed as a line starting with "FAULT:". */
#include "Quorva.h"
#include "stubs.h"

#include <stdio.h>
#include <string.h>

#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)

extern HFONT FONT_NAME;
void CAT(FONT_NAME, _init)(void);

#define ORIGIN_X 3
#define ORIGIN_Y 5
#define CELL_MAX 256

static const COLORREF ink = 0x00abcdefu;
static int drawn;
static int cellWidth, cellHeight;
static unsigned char cell[CELL_MAX][CELL_MAX];

static BOOL stub_bitmap(int x, int y, const BITMAP *bm)
{
    const unsigned char *bits = (const unsigned char *)bm->Bits;
    const int bpp = bm->Format;
    const int mask = (1 << bpp) - 1;
    int row, column;

    ++drawn;
    x -= ORIGIN_X;
    y -= ORIGIN_Y;
    if (bm->Width < 0 || bm->Height < 0 || x < 0 || y < 0 || x + bm->Width > cellWidth
        || y + bm->Height > cellHeight) {
        printf("FAULT: %dx%d at %d,%d outside the %dx%d cell\n", bm->Width, bm->Height, x, y,
            cellWidth, cellHeight);
        return FALSE;
    }
    if (bm->LUT == NULL || bm->LUT[0] != ink)
        printf("FAULT: colour\n");
    if (bpp != BM_AL1 && bpp != BM_AL2 && bpp != BM_AL4)
        printf("FAULT: format %d\n", bm->Format);
    if (bm->WidthBytes != (bm->Width * bpp + 7) / 8)
        printf("FAULT: bytes per line %d for width %d\n", bm->WidthBytes, bm->Width);
    for (row = 0; row < bm->Height; ++row) {
        const unsigned char *line = bits + row * bm->WidthBytes;
        for (column = 0; column < bm->Width; ++column) {
            const int bit = column * bpp;
            const int level = (line[bit / 8] >> (8 - bpp - bit % 8)) & mask;
            if (level != 0)
                cell[y + row][x + column] = (unsigned char)level;
        }
        for (column = bm->Width * bpp; column % 8 != 0; column += bpp) {
            if ((line[column / 8] >> (8 - bpp - column % 8)) & mask)
                printf("FAULT: padding\n");
        }
    }
    return TRUE;
}

int main(int argc, char **argv)
{
    FILE *codes;
    unsigned int code;
    FONT_INFO info;

    if (argc != 2 || (codes = fopen(argv[1], "r")) == NULL) {
        fprintf(stderr, "usage: driver CODE-FILE\n");
        return 2;
    }
    CAT(FONT_NAME, _init)();
    if (FONT_NAME != &font) {
        printf("FAULT: handle\n");
        return 1;
    }
    memset(&info, 0, sizeof info);
    if (!font.ops->font_info(font.handler, &info) || info.Flag != 0)
        printf("FAULT: font info\n");
    printf("height %d\n", info.Height);

    while (fscanf(codes, "%x", &code) == 1) {
        CHAR_INFO size = {-1, -1};
        CHAR_INFO out = {-1, -1};
        const BOOL known = font.ops->char_info(font.handler, &size, (int)code);
        const int before = drawn;
        BOOL drew;
        int row, column;

        cellWidth = known ? size.Width : 0;
        cellHeight = known ? size.Height : 0;
        if (cellWidth < 0 || cellWidth > CELL_MAX || cellHeight < 0 || cellHeight > CELL_MAX) {
            printf("FAULT: cell %dx%d\n", cellWidth, cellHeight);
            cellWidth = cellHeight = 0;
        }
        memset(cell, 0, sizeof cell);
        drew = font.ops->draw_char(font.handler, &screen, ORIGIN_X, ORIGIN_Y, (int)code, ink, &out);
        if (drew != known || (!known && drawn != before))
            printf("FAULT: draw result\n");
        printf("%04x ", code);
        if (!known) {
            printf("absent\n");
            continue;
        }
        if (size.Height != info.Height || out.Width != size.Width)
            printf("FAULT: size %d %d %d\n", size.Width, size.Height, out.Width);
        printf("%d %d ", size.Width, size.Height);
        for (row = 0; row < cellHeight; ++row) {
            for (column = 0; column < cellWidth; ++column)
                printf("%x", cell[row][column]);
        }
        printf("\n");
    }
    fclose(codes);
    return 0;
}
