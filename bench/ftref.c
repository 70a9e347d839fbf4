/* Reference for the command line's speed: renders the same characters with FreeType alone,
 * packs each glyph's cell (advance x font height) at 1 or 4 bits per pixel and writes every row
 * as hex bytes, the least a converter must do. No layout, no Qt.
 *   ftref FONT-FILE PIXEL-SIZE BPP CODES-FILE(UTF-8) OUTPUT */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char hex[] = "0123456789abcdef";

/* Writes five characters without a terminating NUL, so 0x3f becomes "0x3f,"; the returned 5 moves
   the caller's write position on. */
static int put_byte(char *at, int byte)
{
    at[0] = '0';
    at[1] = 'x';
    at[2] = hex[(byte >> 4) & 0xf];
    at[3] = hex[byte & 0xf];
    at[4] = ',';
    return 5;
}

/* Decodes the sequence at *p and moves *p past it, giving -1 at the end: E4 B8 AD yields 0x4e2d.
   Sequences of up to three bytes are decoded; a lead byte of a four-byte one, like a stray
   continuation byte, yields 0xfffd and uses up one byte, so the loop in main still advances. */
static int next_code(const unsigned char **p, const unsigned char *end)
{
    const unsigned char *s = *p;
    int c;
    if (s >= end)
        return -1;
    if (s[0] < 0x80) {
        c = s[0];
        *p = s + 1;
    } else if ((s[0] & 0xe0) == 0xc0 && s + 1 < end) {
        c = ((s[0] & 0x1f) << 6) | (s[1] & 0x3f);
        *p = s + 2;
    } else if ((s[0] & 0xf0) == 0xe0 && s + 2 < end) {
        c = ((s[0] & 0x0f) << 12) | ((s[1] & 0x3f) << 6) | (s[2] & 0x3f);
        *p = s + 3;
    } else {
        c = 0xfffd;
        *p = s + 1;
    }
    return c;
}

int main(int argc, char **argv)
{
    FT_Library library;
    FT_Face face;
    FILE *in, *out;
    long length;
    unsigned char *text;
    const unsigned char *p;
    int pixels, bpp, code, height, ascent;
    static char line[4096];

    if (argc != 6) {
        fprintf(stderr, "usage: ftref FONT PIXEL-SIZE BPP CODES OUTPUT\n");
        return 2;
    }
    pixels = atoi(argv[2]);
    bpp = atoi(argv[3]);
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)
        || FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels))
        return 1;
    in = fopen(argv[4], "rb");
    out = fopen(argv[5], "wb");
    if (!in || !out)
        return 1;
    fseek(in, 0, SEEK_END);
    length = ftell(in);
    rewind(in);
    text = malloc((size_t)length);
    if (fread(text, 1, (size_t)length, in) != (size_t)length)
        return 1;
    /* Metrics are in 1/64 pixel; adding 63 rounds up, so 1185 (18.5 pixels) gives 19 rows. */
    height = (int)((face->size->metrics.height + 63) >> 6);
    ascent = (int)((face->size->metrics.ascender + 63) >> 6);

    for (p = text; (code = next_code(&p, text + length)) >= 0;) {
        const FT_Int32 flags = FT_LOAD_RENDER
            | (bpp == 1 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
        FT_Bitmap *bm;
        int advance, row, x, n;
        /* A character that fails to load gets no array, and the loop goes on. */
        if (FT_Load_Char(face, (FT_ULong)code, flags))
            continue;
        bm = &face->glyph->bitmap;
        /* Rounded to the nearest pixel here: 600/64 gives 9. */
        advance = (int)((face->glyph->advance.x + 32) >> 6);
        fprintf(out, "/* %04x */\nstatic const unsigned char f_%04x[] = {\n", code, code);
        for (row = 0; row < height; ++row) {
            /* bitmap_top counts up from the baseline: with ascent 15 and bitmap_top 11, cell row 4
               is bitmap row 0. */
            const int y = row - (ascent - face->glyph->bitmap_top);
            int acc = 0, bits = 0;
            n = 0;
            for (x = 0; x < advance; ++x) {
                const int bx = x - face->glyph->bitmap_left;
                int level = 0;
                /* Cell pixels outside the bitmap stay 0, and bitmap pixels outside the cell are
                   dropped. */
                if (y >= 0 && y < (int)bm->rows && bx >= 0 && bx < (int)bm->width) {
                    const unsigned char *src = bm->buffer + y * bm->pitch;
                    /* Mono rows hold eight pixels a byte, leftmost in the top bit: bx 10 is bit 5
                       of byte 1. */
                    level = bm->pixel_mode == FT_PIXEL_MODE_MONO
                        ? ((src[bx >> 3] >> (7 - (bx & 7))) & 1) * 255 : src[bx];
                }
                /* Scales 0..255 to the depth, rounding down: at 4 bpp, 128 becomes 7. */
                level = level * ((1 << bpp) - 1) / 255;
                acc = (acc << bpp) | level;
                bits += bpp;
                if (bits == 8) {
                    n += put_byte(line + n, acc & 0xff);
                    acc = bits = 0;
                }
            }
            /* Left-aligns a partial last byte, so every row starts on a new byte: ten pixels at 1
               bpp leave two, shifted by 6. */
            if (bits)
                n += put_byte(line + n, (acc << (8 - bits)) & 0xff);
            line[n++] = '\n';
            fwrite(line, 1, (size_t)n, out);
        }
        fputs("};\n\n", out);
    }
    fclose(out);
    free(text);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
