/* Address map of every real-compiler module: code and constants from
   0x10000, data from 0x200000. Debugging sections follow as orphans. */
ENTRY(_start)
SECTIONS
{
    . = 0x00010000;
    .text : { *(.text.startup .text.startup.*) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.* .rodata1) }
    . = 0x00200000;
    .data : { *(.data .data.* .data1) *(.sdata .sdata.*) }
    .bss : { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) }
}
