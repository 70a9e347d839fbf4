/* Checks of an external-flash font beside its round trip: reads per operation and the image
 * check. Asks for every code of the code file and prints
 *   "reads size N draw M"  the most reads one size query and one drawn character made,
 *   "check C verify V"     what the image check and the full verification say of the image,
 *   "header K C"           the check after byte K of the header is inverted (once per byte),
 *   "damaged C V"          check and verification after the image's last byte is inverted.
 * Anything the glue does wrong is printed as a line starting with "FAULT:". */
#include "Quorva.h"
#include "flash.h"
#include "stubs.h"

#include <stdio.h>

#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)

extern HFONT FONT_NAME;
void CAT(FONT_NAME, _init)(void);
BOOL CAT(FONT_NAME, _check)(void);
BOOL CAT(FONT_NAME, _verify)(void);

static BOOL stub_bitmap(int x, int y, const BITMAP *bm)
{
    (void)x;
    (void)y;
    (void)bm;
    return TRUE;
}

int main(int argc, char **argv)
{
    FILE *codes;
    unsigned int code;
    unsigned long mostSize = 0, mostDraw = 0, k;
    const unsigned long last = flash_size() - 1;

    if (argc != 2 || (codes = fopen(argv[1], "r")) == NULL) {
        fprintf(stderr, "usage: flashchecks CODE-FILE\n");
        return 2;
    }
    CAT(FONT_NAME, _init)();
    if (FONT_NAME != &font) {
        printf("FAULT: handle\n");
        return 1;
    }
    while (fscanf(codes, "%x", &code) == 1) {
        CHAR_INFO size, out;
        unsigned long before = flash_reads;
        font.ops->char_info(NULL, &size, (int)code);
        if (flash_reads - before > mostSize)
            mostSize = flash_reads - before;
        before = flash_reads;
        font.ops->draw_char(NULL, &screen, 0, 0, (int)code, 0, &out);
        if (flash_reads - before > mostDraw)
            mostDraw = flash_reads - before;
    }
    fclose(codes);
    printf("reads size %lu draw %lu\n", mostSize, mostDraw);

    printf("check %d verify %d\n", CAT(FONT_NAME, _check)(), CAT(FONT_NAME, _verify)());
    for (k = 0; k < 16; ++k) {
        flash_flip(k);
        printf("header %lu %d\n", k, CAT(FONT_NAME, _check)());
        flash_flip(k);
    }
    flash_flip(last);
    printf("damaged %d %d\n", CAT(FONT_NAME, _check)(), CAT(FONT_NAME, _verify)());
    return 0;
}
