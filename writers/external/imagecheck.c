/*
 * What the types with a flash image keep of it: a copy of the image's header, and
 * FONTNAME_check() and FONTNAME_verify(), which tell whether the flash holds that image. Each
 * type gives the buffer its reads go to and the start of a read's call. (How a template is read
 * and filled: writers/ctemplate.h.)
 */
#include "Quorva.h"
#include <string.h>

#ifndef QV_HEADER_BYTES
#define QV_HEADER_BYTES 0x51, 0x56, 0x45, 0x46 /* lines of the header's bytes */
#endif
#ifndef QV_BUF
#define QV_BUF qv_buffer /* the buffer reads go to */
#endif
#ifndef QV_READ
#define QV_READ(offset, size) qv_read(offset, size) /* a read into that buffer */
#endif

/* The image's numbers, the buffer and the read function of the type's file. */
#define FONTNAME_SIZE 25UL
#define FONTNAME_CRC 0x00000000UL
extern unsigned char qv_buffer[64];
void qv_read(unsigned long offset, unsigned long size);

/* ---- text header ---- */
/* The image header this file was made with. */
static const unsigned char FONTNAME_header[16] = {
QV_HEADER_BYTES
};

/* ---- end ---- */

/* ---- text check ---- */

/* TRUE when the flash at FONTNAME_ADDR starts with the header of the image this file was made
 * with: same format, glyph count, size and CRC-32. One read of 16 bytes. */
BOOL FONTNAME_check(void)
{
    QV_READ(0, sizeof FONTNAME_header);
    return memcmp(QV_BUF, FONTNAME_header, sizeof FONTNAME_header) == 0;
}

/* FONTNAME_check(), then the CRC-32 of every byte after the header, read a buffer at a time:
 * FALSE also for an image damaged after its header. */
BOOL FONTNAME_verify(void)
{
    static const unsigned long nibbles[16] = {
        0x00000000UL, 0x1db71064UL, 0x3b6e20c8UL, 0x26d930acUL,
        0x76dc4190UL, 0x6b6b51f4UL, 0x4db26158UL, 0x5005713cUL,
        0xedb88320UL, 0xf00f9344UL, 0xd6d6a3e8UL, 0xcb61b38cUL,
        0x9b64c2b0UL, 0x86d3d2d4UL, 0xa00ae278UL, 0xbdbdf21cUL,
    };
    unsigned long crc = 0xffffffffUL;
    unsigned long offset = sizeof FONTNAME_header;

    if (!FONTNAME_check())
        return FALSE;
    while (offset < FONTNAME_SIZE) {
        unsigned long size = FONTNAME_SIZE - offset;
        unsigned long i;
        if (size > sizeof QV_BUF)
            size = sizeof QV_BUF;
        QV_READ(offset, size);
        for (i = 0; i < size; ++i) {
            crc ^= QV_BUF[i];
            crc = (crc >> 4) ^ nibbles[crc & 15];
            crc = (crc >> 4) ^ nibbles[crc & 15];
        }
        offset += size;
    }
    return (crc ^ 0xffffffffUL) == FONTNAME_CRC;
}
/* ---- end ---- */
