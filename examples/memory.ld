/* Memory map for the examples of the README: a Cortex-M3 with 256 KB of
   flash at 0x00000000 and 64 KB of RAM at 0x20000000. Change ORIGIN and
   LENGTH to your part's; the same script links the README's SH-4,
   PowerPC and RISC-V examples. */
ENTRY(Reset_Handler)

MEMORY
{
    FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 256K
    RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 64K
}

/* The initial stack pointer: the top of RAM. */
_stack_top = ORIGIN(RAM) + LENGTH(RAM);

SECTIONS
{
    /* The vector table first (Cortex-M reads it at address 0), then code
       and constants. */
    .text :
    {
        KEEP(*(.isr_vector))
        *(.text .text.*)
        *(.rodata .rodata.*)
    } > FLASH

    /* Initialised data: run in RAM, its initial values stored in flash. */
    .data :
    {
        *(.data .data.*)
        *(.sdata .sdata.*)
    } > RAM AT > FLASH

    .bss (NOLOAD) :
    {
        *(.bss .bss.*)
        *(.sbss .sbss.*)
        *(COMMON)
    } > RAM
}
