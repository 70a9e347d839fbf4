/* Damage harness of the compressed types. Includes "font.c", a generated file whose arrays the
 * test made writable, and "tables.h", one T(array) line for each of the file's arrays. Then for
 * every byte of every array, and of the flash image ("font.bin", external type), and for every
 * damage of that byte (each of its bits flipped, 0x00, 0xFF), it calls the font's init again,
 * asks the size of and draws every code of the code file through the operations table, and
 * puts the byte back.
 *
 * Then it makes each box as large as its cell.
 *
 * A bitmap drawn outside the character's cell, a read of the flash outside the image, a
 * sanitizer's report or a pass that does not end within the alarm prints "FAULT:" with the
 * damage and ends the run. At the end it prints "passes N changed M": the damaged passes, and
 * how many of them drew something else than the sound font. */
#define _POSIX_C_SOURCE 200112L

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "font.c"
#include "stubs.h"

#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)

#define PASS_SECONDS 30 /* far more than a pass takes: only a decoder that never ends hits it */
#define MAX_CODES 512

struct Table {
    const char *name;
    unsigned char *bytes;
    unsigned long size;
};

static struct Table tables[] = {
#define T(array) { #array, (unsigned char *)array, sizeof array },
#include "tables.h"
#undef T
    { "font.bin", NULL, 0 },
};

static const COLORREF ink = 0x00abcdefu;

/* The damage in force, for the reports. */
static const char *damagedTable = "none";
static const char *damagedUnit = "byte";
static unsigned long damagedByte;
static unsigned int damagedValue;

/* The flash image and the test's read function (flash.h). */
unsigned long flash_reads;
static unsigned char *image;
static unsigned long imageSize;

/* What the current pass drew: a hash of every call and pixel, and the bitmaps' places. */
static unsigned long passHash;
static int drawnCount;
static int drawnLeft, drawnTop, drawnRight, drawnBottom;

static void fault(const char *what)
{
    printf("FAULT: %s; damage: %s %s %lu = 0x%02x\n", what, damagedTable, damagedUnit,
        damagedByte, damagedValue);
    fflush(stdout);
    exit(1);
}

/* A sanitizer's report ends in abort(), whose signal names the damage as the alarm's does. */
const char *__asan_default_options(void);
const char *__ubsan_default_options(void);
const char *__asan_default_options(void)
{
    return "abort_on_error=1:detect_leaks=0";
}
const char *__ubsan_default_options(void)
{
    return "abort_on_error=1:print_stacktrace=1";
}

static void onSignal(int signal)
{
    char line[200];
    int length = snprintf(line, sizeof line, "FAULT: %s; damage: %s %s %lu = 0x%02x\n",
        signal == SIGALRM ? "a pass did not end" : "a sanitizer's report", damagedTable,
        damagedUnit, damagedByte, damagedValue);
    fflush(stdout);
    if (length > 0 && write(STDOUT_FILENO, line, (size_t)length) < 0)
        _exit(4);
    _exit(3);
}

static void load(void)
{
    FILE *file = fopen("font.bin", "rb");
    long length;
    if (file == NULL)
        return; /* the internal type has no image */
    if (fseek(file, 0, SEEK_END) != 0 || (length = ftell(file)) <= 0
        || fseek(file, 0, SEEK_SET) != 0) {
        fprintf(stderr, "cannot read font.bin\n");
        exit(2);
    }
    imageSize = (unsigned long)length;
    image = (unsigned char *)malloc(imageSize);
    if (image == NULL || fread(image, 1, imageSize, file) != imageSize) {
        fprintf(stderr, "cannot read font.bin\n");
        exit(2);
    }
    fclose(file);
}

const unsigned char *flash_image(void)
{
    return image;
}

unsigned long flash_size(void)
{
    return imageSize;
}

void flash_read(unsigned char *buffer, unsigned long offset, unsigned long length)
{
    ++flash_reads;
    if (image == NULL || offset > imageSize || length > imageSize - offset)
        fault("a read of the flash outside the image");
    memcpy(buffer, image + offset, length);
}

void flash_flip(unsigned long offset)
{
    image[offset] ^= 0xff;
}

static void mix(unsigned long value)
{
    passHash = (passHash ^ value) * 1099511628211UL;
}

/* Reads every byte of the bitmap's rows (so a bitmap outside its buffer is a sanitizer's
 * report) and notes where it goes. */
static BOOL stub_bitmap(int x, int y, const BITMAP *bm)
{
    const unsigned char *bits = (const unsigned char *)bm->Bits;
    int row, k;

    if (bm->LUT == NULL || bm->LUT[0] != ink)
        fault("the colours of a bitmap");
    if (bm->Width < 0 || bm->Height < 0 || bm->WidthBytes != (bm->Width * bm->Format + 7) / 8)
        fault("a bitmap's size");
    for (row = 0; row < bm->Height; ++row) {
        for (k = 0; k < bm->WidthBytes; ++k)
            mix(bits[row * bm->WidthBytes + k]);
    }
    mix((unsigned long)(x * 4096 + y * 64 + bm->Width * 8 + bm->Height));
    if (drawnCount++ == 0) {
        drawnLeft = x;
        drawnTop = y;
        drawnRight = x + bm->Width;
        drawnBottom = y + bm->Height;
    } else {
        drawnLeft = x < drawnLeft ? x : drawnLeft;
        drawnTop = y < drawnTop ? y : drawnTop;
        drawnRight = x + bm->Width > drawnRight ? x + bm->Width : drawnRight;
        drawnBottom = y + bm->Height > drawnBottom ? y + bm->Height : drawnBottom;
    }
    return TRUE;
}

/* Asks the size of and draws each code; the bitmaps must stay inside the cell the drawing
 * reports (its width, the font's height) at (3, 5). */
static void pass(const int *codes, int count)
{
    FONT_INFO info;
    int i;

    passHash = 14695981039346656037UL;
    CAT(FONT_NAME, _init)();
    if (FONT_NAME != &font)
        fault("the handle");
    memset(&info, 0, sizeof info);
    font.ops->font_info(font.handler, &info);
    for (i = 0; i < count; ++i) {
        CHAR_INFO size = { -1, -1 };
        CHAR_INFO out = { -1, -1 };
        const BOOL known = font.ops->char_info(font.handler, &size, codes[i]);
        BOOL drew;
        drawnCount = 0;
        drew = font.ops->draw_char(font.handler, &screen, 3, 5, codes[i], ink, &out);
        mix((unsigned long)(known * 2 + drew));
        if (known)
            mix((unsigned long)(size.Width * 256 + size.Height));
        if (drew)
            mix((unsigned long)out.Width);
        if (drawnCount > 0
            && (!drew || drawnLeft < 3 || drawnTop < 5 || drawnRight > 3 + out.Width
                || drawnBottom > 5 + info.Height))
            fault("a bitmap outside the character's cell");
    }
}

int main(int argc, char **argv)
{
    static int codes[MAX_CODES];
    const int tableCount = (int)(sizeof tables / sizeof tables[0]);
    FILE *codeFile;
    unsigned int code;
    int count = 0, t;
    unsigned long passes = 0, changed = 0, soundHash;

    if (argc != 2 || (codeFile = fopen(argv[1], "r")) == NULL) {
        fprintf(stderr, "usage: tabledamage CODE-FILE\n");
        return 2;
    }
    while (count < MAX_CODES && fscanf(codeFile, "%x", &code) == 1)
        codes[count++] = (int)code;
    fclose(codeFile);
    load();
    tables[tableCount - 1].bytes = image;
    tables[tableCount - 1].size = imageSize;
    signal(SIGALRM, onSignal);
    signal(SIGABRT, onSignal);

    alarm(PASS_SECONDS);
    pass(codes, count);
    soundHash = passHash;
    for (t = 0; t < tableCount; ++t) {
        struct Table *table = &tables[t];
        unsigned long at;
        damagedTable = table->name;
        for (at = 0; at < table->size; ++at) {
            const unsigned int original = table->bytes[at];
            int d;
            damagedByte = at;
            for (d = 0; d < 10; ++d) {
                const unsigned int value = d < 8 ? original ^ (1u << d) : d == 8 ? 0x00 : 0xff;
                if (value == original)
                    continue;
                damagedValue = value;
                table->bytes[at] = (unsigned char)value;
                alarm(PASS_SECONDS);
                pass(codes, count);
                ++passes;
                changed += passHash != soundHash;
            }
            table->bytes[at] = (unsigned char)original;
        }
    }
    /* Each box made as large as its cell: inside the cell, but not always inside the buffer. */
    damagedTable = "as large as its cell:";
    damagedUnit = "box";
    for (damagedByte = 0; damagedByte < sizeof CAT(FONT_NAME, _Boxes) / sizeof(GUI_ZBOX);
         ++damagedByte) {
        GUI_ZBOX *const box = &CAT(FONT_NAME, _Boxes)[damagedByte];
        const GUI_ZBOX original = *box;
        FONT_INFO info;
        font.ops->font_info(font.handler, &info);
        damagedValue = 0;
        box->Left = 0;
        box->Top = 0;
        box->Width = box->XSize;
        box->Height = (u8)info.Height;
        alarm(PASS_SECONDS);
        pass(codes, count);
        ++passes;
        changed += passHash != soundHash;
        *box = original;
    }
    alarm(0);
    damagedTable = "none";
    pass(codes, count);
    if (passHash != soundHash)
        fault("the sound font draws otherwise after the damages");
    printf("passes %lu changed %lu\n", passes, changed);
    return 0;
}
