# The start of a .COM program.
#
# DOS loads the file at offset 100h of one segment, right after the
# program segment prefix (PSP), with CS = DS = ES = SS = that segment. The
# code stays there; its data follow it in the file and get a segment of
# their own (com.ld), which becomes DS = ES = SS, so that a pointer's value is
# its offset in the data segment. The compiler's 32-bit instructions use
# 32-bit registers as offsets, so ESP is set with its upper half clear.

	.code16
	.section .startup, "ax"
	.globl _start
_start:
	# The whole data segment must be ours: the word at PSP:0002 is the
	# first segment past the memory DOS gave the program.
	movw %cs, %ax
	addw $__data_paragraphs, %ax
	jc no_memory
	movw %ax, %bx
	addw $0x1000, %ax
	jc no_memory
	cmpw %ax, 0x0002
	jb no_memory

	# The critical-error and Ctrl-C handlers are in the code segment, which
	# DS still is.
	call hook_handlers

	# The PSP's 256 bytes go below the data, where the command tail is
	# read from (offset 80h).
	movw %bx, %es
	xorw %si, %si
	xorw %di, %di
	movw $128, %cx
	cld
	rep movsw

	cli
	movw %bx, %ss
	movl $__stack_top, %esp
	sti
	movw %bx, %ds

	# The BSS is not in the file: zero it, four bytes at a time (the last
	# store may reach up to three bytes past it, into the stack's room,
	# which is not in use yet).
	movw $__bss_start, %di
	movw $__bss_end, %cx
	subw %di, %cx
	addw $3, %cx
	shrw $2, %cx
	xorl %eax, %eax
	rep stosl

	calll _Z4mainv
	movb $0x4c, %ah           # main's return value in AL is the exit code
	int $0x21

no_memory:
	movb $0x09, %ah
	movw $no_memory_text, %dx
	int $0x21
	movw $0x4c08, %ax         # 8: not enough memory
	int $0x21

hook_handlers:
	pushw %bx
	# A critical error (drive not ready, write protected) fails the call
	# that met it instead of asking "Abort, Retry, Fail?"; the file layer
	# reports it. Ctrl-C and Ctrl-Break are ignored, so that a run is never
	# cut off in the middle of replacing CALLERS.LOG. DOS puts both vectors
	# back when the program ends.
	movw $0x2524, %ax
	movw $critical_error, %dx
	int $0x21
	movw $0x2523, %ax
	movw $control_c, %dx
	int $0x21
	popw %bx
	ret

critical_error:
	movb $3, %al              # fail the DOS call
	iret

control_c:
	iret                      # go on with the DOS call

no_memory_text:
	.ascii "Not enough memory: the program needs 128 KiB.\r\n$"

	.section .note.GNU-stack, "", @progbits
