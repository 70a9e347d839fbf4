/* The compressed types' decoder, as the template writers/compressed/decoder.c holds it, run on
 * glyphs that the C++ coder coded: tst_decoder builds this file once for each decoder (with the
 * decoder's placeholders set on the command line, the model's slots read at run time) and gives
 * it a file of a model and glyphs. For each glyph the decoded rows must be the expected ones,
 * and nothing may be read past the glyph's data or written past its rows (each has a buffer of
 * its own, under AddressSanitizer).
 *
 * The file, numbers little-endian: the slot count (u16), whether the model's check must find it
 * sound (u8), the model's 4096-closed table (u16 each), the slot map (256 bytes), the guesses
 * (16 a slot, for 16 symbols), the glyph count (u32); then each glyph: width and height (u8
 * each), its coded bytes (u32) and those bytes, then its expected packed rows. Prints one line
 * per fault and the number of glyphs decoded. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The model's slots (QV_SLOTS), known once the file is read. */
extern unsigned int qv_slots;

#include "decoder.c"

/* The model's tables, filled from the file. */
unsigned int qv_slots;
u16 FONTNAME_Model[256 * 16 + 1];
u8 FONTNAME_Guess[256 + 256 * 16];
u8 FONTNAME_Slot[256];
/* The lookup's tables, which the decoder does not use. */
const u8 FONTNAME_PageIndex[1];
const u8 FONTNAME_PageHigh[1];
const u16 FONTNAME_PageFirst[2];
const u16 FONTNAME_PageData[1];
const u8 FONTNAME_Lows[2];
const unsigned long FONTNAME_Bits[8];
const u8 FONTNAME_BitsBefore[8];

static FILE *in;

static unsigned long number(int bytes)
{
    unsigned long value = 0;
    int k;
    for (k = 0; k < bytes; ++k) {
        const int c = fgetc(in);
        if (c == EOF) {
            printf("FAULT: the file ends early\n");
            exit(2);
        }
        value |= (unsigned long)c << (8 * k);
    }
    return value;
}

/* count bytes in a buffer of exactly that size, so that a read past them is a fault. */
static unsigned char *bytes(unsigned long count)
{
    unsigned char *data = malloc(count);
    if ((data == NULL && count > 0) || fread(data, 1, count, in) != count) {
        printf("FAULT: cannot read %lu bytes\n", count);
        exit(2);
    }
    return data;
}

int main(int argc, char **argv)
{
    unsigned long glyphs, g, k, faults = 0;
    int sound;
    if (argc != 2 || (in = fopen(argv[1], "rb")) == NULL) {
        printf("FAULT: usage: harness FILE\n");
        return 2;
    }
    qv_slots = (unsigned int)number(2);
    sound = (int)number(1);
    if (qv_slots == 0 || qv_slots > 256) {
        printf("FAULT: %u slots\n", qv_slots);
        return 2;
    }
    for (k = 0; k < qv_slots * QV_SYMBOLS + 1; ++k)
        FONTNAME_Model[k] = (u16)number(2);
    for (k = 0; k < 256; ++k)
        FONTNAME_Guess[k] = FONTNAME_Slot[k] = (u8)number(1);
    if (QV_SYMBOLS == 16) {
        for (k = 0; k < qv_slots * 16; ++k)
            FONTNAME_Guess[256 + k] = (u8)number(1);
    }
    if (__model_sound() != sound) {
        printf("FAULT: the model check says %d\n", !sound);
        return 1;
    }
    glyphs = number(4);
    for (g = 0; g < glyphs; ++g) {
        const int width = (int)number(1);
        const int height = (int)number(1);
        const unsigned long size = number(4);
        const unsigned long line = ((unsigned long)width * QV_BPP + 7) / 8;
        unsigned char *const data = bytes(size);
        unsigned char *const expected = bytes(line * height);
        /* Exactly the rows: a write past them is a fault. */
        unsigned char *const out = malloc(line * height);
        if (out == NULL)
            return 2;
        /* The decoder reads no byte of data past size. */
        __decode(out, data, size, width, height);
        if (memcmp(out, expected, line * height) != 0) {
            printf("FAULT: glyph %lu (%dx%d, %lu bytes) decodes to other rows\n", g, width,
                height, size);
            ++faults;
        }
        free(out);
        free(expected);
        free(data);
    }
    printf("%lu glyphs decoded\n", glyphs);
    return faults == 0 ? 0 : 1;
}
