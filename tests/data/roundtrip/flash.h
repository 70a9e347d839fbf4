/* The external flash of the round-trip test: the font's image file loaded into memory, and a
 * read function that counts its calls. Included by the generated file through its header line. */
#ifndef FLASH_H
#define FLASH_H

/* The image ("font.bin" in the working directory), loaded on first use. */
const unsigned char *flash_image(void);
unsigned long flash_size(void);

/* Copies size bytes from offset of the image; a read outside the image prints a fault. */
void flash_read(unsigned char *buffer, unsigned long offset, unsigned long size);
extern unsigned long flash_reads;

/* Inverts the bits of one byte of the loaded image. */
void flash_flip(unsigned long offset);

#endif
