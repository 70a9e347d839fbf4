/* mps2-an386: 4 MB of code memory at 0, 4 MB of data memory at 0x20000000. The font's own code
 * gets a section of its own, so the instruction counter can tell it from the rest. */
MEMORY
{
    CODE (rx) : ORIGIN = 0x00000000, LENGTH = 4M
    DATA (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
}
SECTIONS
{
    .vectors : { KEEP(*(.vectors)) } > CODE
    .fonttext : { __font_start = .; *font.o(.text .text.*) __font_end = .; } > CODE
    .text : { *(.text .text.*) *(.rodata .rodata.*) } > CODE
    .data : { __data_start = .; *(.data .data.*) . = ALIGN(4); __data_end = .; } > DATA AT > CODE
    __data_load = LOADADDR(.data);
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(4); __bss_end = .; } > DATA
    __stack_top = ORIGIN(DATA) + LENGTH(DATA);
    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) }
}
