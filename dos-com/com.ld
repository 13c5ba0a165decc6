/* A flat .COM program: one segment, loaded at offset 100h behind the
   program segment prefix. The file holds code and initialised data; the
   BSS follows them in memory and the stack sits at the top of the segment.
   All of it, with at least STACK_SIZE bytes of stack, must fit in 64 KiB. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x1000;

SECTIONS
{
  . = 0x100;
  .text : { *(.startup) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing here runs constructors: there must be none. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "a static object needs a constructor: the .COM start runs none")
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  /* SP stays below 10000h, so that the upper half of ESP stays 0. */
  __stack_top = 0xFFF0;
  __stack_size = __stack_top - __bss_end;
  ASSERT(__bss_end + STACK_SIZE <= __stack_top,
         "code, data and stack do not fit in the 64 KiB of a .COM program")
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
