/* The test's external flash: "font.bin" read whole into memory on first use. */
#include "flash.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Goes up once per flash_read call, even one that is then refused, so callers compare the value
   before and after an operation. */
unsigned long flash_reads;

static unsigned char *image;
static unsigned long size;

static void load(void)
{
    FILE *file;
    long length;

    if (image != NULL)
        return;
    file = fopen("font.bin", "rb");
    if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (length = ftell(file)) <= 0
        || fseek(file, 0, SEEK_SET) != 0) {
        fprintf(stderr, "cannot read font.bin\n");
        exit(2);
    }
    size = (unsigned long)length;
    image = (unsigned char *)malloc(size);
    if (image == NULL || fread(image, 1, size, file) != size) {
        fprintf(stderr, "cannot read font.bin\n");
        exit(2);
    }
    fclose(file);
}

const unsigned char *flash_image(void)
{
    load();
    return image;
}

unsigned long flash_size(void)
{
    load();
    return size;
}

void flash_read(unsigned char *buffer, unsigned long offset, unsigned long length)
{
    load();
    ++flash_reads;
    /* Comparing with size - offset, after offset is known to fit, keeps the sum from wrapping. In
       an image of 100 bytes, offset 90 with length 10 passes and with length 11 is refused. */
    if (offset > size || length > size - offset) {
        printf("FAULT: read of %lu bytes at %lu, outside the image of %lu\n", length, offset, size);
        return;
    }
    memcpy(buffer, image + offset, length);
}

void flash_flip(unsigned long offset)
{
    load();
    /* XOR with 0xff undoes itself, so a second call with the same offset restores the byte. The
       offset must be below flash_size(). */
    image[offset] ^= 0xff;
}
