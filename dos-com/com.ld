/* A .COM program with its code and its data in segments of their own (the
   small model): DOS loads the file at offset 100h of the program's segment,
   right behind the program segment prefix (PSP). The code runs there, with
   CS the PSP's segment. The data (constants and initialised data) follow the
   code in the file, 256 bytes on from the code's end rounded up to a
   paragraph; the start code makes the segment that begins at that round end
   DS = ES = SS, so that the data sit at offset 100h of their segment as they
   were linked, and copies the PSP into the 256 bytes below them (the command
   tail at 80h). The BSS follows the data and the stack sits at the top of the
   data segment. The code has up to 64 KiB less the PSP; the data, BSS and at
   least STACK_SIZE bytes of stack share the other 64 KiB. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x1000;

SECTIONS
{
  . = 0x100;
  .text : { *(.startup) *(.text .text.*) }
  __code_end = .;
  ASSERT(__code_end <= 0x10000, "the code does not fit in the 64 KiB of its segment")
  /* The data segment, in paragraphs from the PSP's. */
  __data_paragraphs = ALIGN(__code_end, 16) / 16;
  .rodata 0x100 : AT(ALIGN(__code_end, 16) + 0x100) { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing here runs constructors: there must be none. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "a static object needs a constructor: the .COM start runs none")
  __data_end = .;
  /* Where the file ends, as an offset in the PSP's segment. */
  __file_end = ALIGN(__code_end, 16) + __data_end;
  /* Buffers that are never read before they are written: not zeroed. */
  .noinit (NOLOAD) : { *(.noinit .noinit.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  /* SP stays below 10000h, so that the upper half of ESP stays 0. */
  __stack_top = 0xFFF0;
  __stack_size = __stack_top - __bss_end;
  ASSERT(__bss_end + STACK_SIZE <= __stack_top,
         "data, BSS and stack do not fit in the 64 KiB of the data segment")
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
