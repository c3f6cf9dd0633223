/* Address map of the C++ modules: that of module.ld, and the table of the
   constructors that run at start-up (boot.cpp), which a C module has no
   need of. */
ENTRY(_start)
SECTIONS
{
    . = 0x00010000;
    .text : { *(.text.startup .text.startup.*) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.* .rodata1) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(.init_array .init_array.*))
        __init_array_end = .;
    }
    . = 0x00200000;
    .data : { *(.data .data.* .data1) *(.sdata .sdata.*) }
    .bss : { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) }
}
