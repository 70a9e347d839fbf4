/* Lookup cost of a generated font file, which this program includes (FONT_FILE, FONT_NAME, and
 * COMPACT for the compact type): for every code of the code file (the glyphs of a set) it counts
 * the table entries the file's lookup touches, replaying the lookup with a counter and checking
 * that the replay finds the same entry as the file's own function, for every 16-bit code.
 *   internal: range-chain nodes walked, plus the character-information row found;
 *   compact:  ranges probed by the binary search, plus the glyph entry found.
 * Prints "glyphs N", "mean M", "worst W" (over the code file) and "worst_any A" (over every
 * 16-bit code, present or not). */
#include FONT_FILE

#include <stdio.h>

#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)
#define FONT_T CAT(FONT_NAME, _t)

struct Font
{
    int unused;
};

HFONT CreateFont(const FONT_OPS *ops, const void *pdata)
{
    (void)ops;
    (void)pdata;
    return NULL;
}

BOOL DrawBitmap(HDC hdc, int x, int y, const BITMAP *bm, const void *reserved)
{
    (void)hdc;
    (void)x;
    (void)y;
    (void)bm;
    (void)reserved;
    return TRUE;
}

#ifdef COMPACT
static int touched(int ch, const void **found)
{
    unsigned int low = 0;
    unsigned int high = FONT_T.RangeCount;
    int entries = 0;
    while (low < high) {
        const unsigned int mid = low + (high - low) / 2;
        const GUI_CRANGE *range = FONT_T.pRanges + mid;
        ++entries;
        if (ch < range->First) {
            high = mid;
        } else if (ch > range->Last) {
            low = mid + 1;
        } else {
            *found = FONT_T.pGlyphs + range->Glyph + (ch - range->First);
            return entries + 1;
        }
    }
    *found = NULL;
    return entries;
}
#define LOOKUP(ch) ((const void *)__get_glyph(ch))
#else
static int touched(int ch, const void **found)
{
    const GUI_FONT_PROP *prop = FONT_T.p.pProp;
    int entries = 0;
    for (; prop; prop = prop->pNext) {
        ++entries;
        if (ch >= prop->First && ch <= prop->Last) {
            *found = prop->paCharInfo + (ch - prop->First);
            return entries + 1;
        }
    }
    *found = NULL;
    return entries;
}
#define LOOKUP(ch) ((const void *)__get_charinfo(ch))
#endif

int main(int argc, char **argv)
{
    FILE *codes;
    unsigned int code;
    long glyphs = 0, sum = 0;
    int worst = 0, worstAny = 0;
    const void *found;
    int ch;

    (void)font_xft_ops;
    if (argc != 2 || (codes = fopen(argv[1], "r")) == NULL) {
        fprintf(stderr, "usage: lookup CODE-FILE\n");
        return 2;
    }
    for (ch = -1; ch <= 0x10000; ++ch) {
        const int entries = touched(ch, &found);
        if (found != LOOKUP(ch)) {
            printf("FAULT: the replay differs from the file's lookup at %x\n", ch);
            return 1;
        }
        if (entries > worstAny)
            worstAny = entries;
    }
    while (fscanf(codes, "%x", &code) == 1) {
        const int entries = touched((int)code, &found);
        if (found == NULL) {
            printf("FAULT: %04x not found\n", code);
            return 1;
        }
        ++glyphs;
        sum += entries;
        if (entries > worst)
            worst = entries;
    }
    fclose(codes);
    printf("glyphs %ld\nmean %.2f\nworst %d\nworst_any %d\n", glyphs,
        glyphs ? (double)sum / glyphs : 0.0, worst, worstAny);
    return 0;
}
