/* The Cortex-M4 benchmark's program: initialises the font, then asks the size of the first
 * BENCH_MEASURED codes of codes.h and draws each, between two calls of bench_mark(), whose executions the instruction
 * counter looks for; with BENCH_SCREEN, as screens of that many characters, each drawn twice,
 * with a call of bench_phase() after each pass, so the counter tells first draws from redraws. In a second pass DrawBitmap composites each glyph into a cell, and the
 * program prints a hash of every cell drawn, so all types must print the same line for the same
 * characters. */
#include "Quorva.h"
#include "codes.h"

void bench_write(const char *text);
extern HFONT f;
void f_init(void);
#ifdef EXTERNAL
BOOL f_check(void);
#endif

struct DeviceContext {
    int unused;
};
struct Font {
    const FONT_OPS *ops;
};

static struct DeviceContext screen;
static struct Font font;
static unsigned char cell[64][64];
static int faults;
static int compositing; /* 0 in the measured pass: DrawBitmap returns at once */

HFONT CreateFont(const FONT_OPS *ops, const void *pdata)
{
    (void)pdata;
    font.ops = ops;
    return &font;
}

BOOL DrawBitmap(HDC hdc, int x, int y, const BITMAP *bm, const void *reserved)
{
    const unsigned char *bits = (const unsigned char *)bm->Bits;
    const int bpp = bm->Format;
    int row, column;
    (void)hdc;
    (void)reserved;
    if (!compositing)
        return TRUE;
    if (x < 0 || y < 0 || x + bm->Width > 64 || y + bm->Height > 64) {
        ++faults;
        return FALSE;
    }
    for (row = 0; row < bm->Height; ++row) {
        const unsigned char *line = bits + row * bm->WidthBytes;
        for (column = 0; column < bm->Width; ++column) {
            const int bit = column * bpp;
            const int level = (line[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
            if (level != 0)
                cell[y + row][x + column] = (unsigned char)level;
        }
    }
    return TRUE;
}

__attribute__((noinline)) void bench_mark(void)
{
    __asm__ volatile("" ::: "memory");
}

/* Between the marks, each call moves the count from first draws to redraws and back
 * (BENCH_SCREEN). */
__attribute__((noinline)) void bench_phase(void)
{
    __asm__ volatile("" ::: "memory");
}

static void writeHex(const char *label, unsigned long value)
{
    char text[32];
    int k = 0, shift;
    while (label[k] != 0) {
        text[k] = label[k];
        ++k;
    }
    for (shift = 28; shift >= 0; shift -= 4)
        text[k++] = "0123456789abcdef"[(value >> shift) & 15];
    text[k++] = '\n';
    text[k] = 0;
    bench_write(text);
}

/* The FNV-1a hash of a cell. */
static unsigned long hashCell(unsigned long hash, int width, int height)
{
    int row, column;
    for (row = 0; row < height; ++row)
        for (column = 0; column < width; ++column)
            hash = (hash ^ cell[row][column]) * 16777619UL;
    return hash;
}

int main(void)
{
    static CHAR_INFO sizes[BENCH_COUNT];
    unsigned long hash = 2166136261UL;
    int k, row, column;

    f_init();
#ifdef EXTERNAL
    writeHex("check ", (unsigned long)f_check());
#endif
    /* The measured pass: nothing but the font's operations between the marks; the cells are
     * hashed in a second pass that draws again. */
    bench_mark();
#ifdef BENCH_SCREEN
    /* Screens of BENCH_SCREEN characters, each drawn twice: the first draw, then a redraw. */
    for (k = 0; k < BENCH_MEASURED; k += BENCH_SCREEN) {
        const int end = k + BENCH_SCREEN < BENCH_MEASURED ? k + BENCH_SCREEN : BENCH_MEASURED;
        int pass, i;
        for (pass = 0; pass < 2; ++pass) {
            for (i = k; i < end; ++i) {
                CHAR_INFO out;
                font.ops->char_info(&font, &sizes[i], bench_codes[i]);
                font.ops->draw_char(&font, &screen, 0, 0, bench_codes[i], 0xffffffUL, &out);
            }
            bench_phase();
        }
    }
#else
    for (k = 0; k < BENCH_MEASURED; ++k) {
        CHAR_INFO out;
        font.ops->char_info(&font, &sizes[k], bench_codes[k]);
        font.ops->draw_char(&font, &screen, 0, 0, bench_codes[k], 0xffffffUL, &out);
    }
#endif
    bench_mark();
    compositing = 1;
    for (k = 0; k < BENCH_COUNT; ++k) {
        CHAR_INFO out;
        for (row = 0; row < 64; ++row)
            for (column = 0; column < 64; ++column)
                cell[row][column] = 0;
        font.ops->draw_char(&font, &screen, 0, 0, bench_codes[k], 0xffffffUL, &out);
        if (k >= BENCH_MEASURED)
            font.ops->char_info(&font, &sizes[k], bench_codes[k]);
        hash = hashCell(hash, sizes[k].Width, sizes[k].Height);
    }
    writeHex("characters ", BENCH_COUNT);
    writeHex("cells ", hash);
    writeHex("faults ", (unsigned long)faults);
    return 0;
}
