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

	# The interrupt handlers are in the code segment, which DS still is.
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

	calll _Z4mainv            # main's return value in AL is the exit code
	calll DosTerminate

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
	# The compiler uses BSWAP (a 486 instruction) to put bytes in the
	# other order; on a 386 it is an invalid opcode, which invalid_opcode
	# carries out. DOS does not put this vector back: DosTerminate does.
	movw $0x3506, %ax
	int $0x21
	movw %bx, %cs:old_int6
	movw %es, %cs:old_int6 + 2
	movw $0x2506, %ax
	movw $invalid_opcode, %dx
	int $0x21
	popw %bx
	ret

# Ends the program with the exit code in AL, the vector of the invalid
# opcode put back first.
	.globl DosTerminate
DosTerminate:
	movb %al, %bl
	movw $0x2506, %ax
	ldsw %cs:old_int6, %dx
	int $0x21
	movb %bl, %al
	movb $0x4c, %ah
	int $0x21

# Interrupt 6, an invalid opcode: a BSWAP (66 0F C8+r in this 16-bit code)
# is done here, with the 386's own instructions, and the program goes on
# behind it; anything else goes on to the handler there was before. BSWAP
# changes no flag, and IRET gives the program its flags back.
invalid_opcode:
	pushw %bp
	movw %sp, %bp
	pushw %ds
	pushw %si
	pushw %ax
	ldsw 2(%bp), %si          # DS:SI: the instruction
	cmpw $0x0f66, (%si)
	jne not_bswap
	movb 2(%si), %al
	subb $0xc8, %al
	cmpb $7, %al
	ja not_bswap
	cmpb $4, %al              # ESP: no
	je not_bswap
	xorb %ah, %ah
	movw %ax, %si
	addw %si, %si
	movw %cs:bswap_register(%si), %si
	movw %si, %cs:bswap_target
	addw $3, 2(%bp)           # go on behind it
	popw %ax
	popw %si
	popw %ds
	popw %bp
	jmpw *%cs:bswap_target
not_bswap:
	popw %ax
	popw %si
	popw %ds
	popw %bp
	ljmpw *%cs:old_int6

# Each register's bytes in the other order: the two low bytes swapped,
# the halves swapped, the two low bytes swapped again.
bswap_eax:
	xchgb %al, %ah
	rorl $16, %eax
	xchgb %al, %ah
	iret
bswap_ecx:
	xchgb %cl, %ch
	rorl $16, %ecx
	xchgb %cl, %ch
	iret
bswap_edx:
	xchgb %dl, %dh
	rorl $16, %edx
	xchgb %dl, %dh
	iret
bswap_ebx:
	xchgb %bl, %bh
	rorl $16, %ebx
	xchgb %bl, %bh
	iret
bswap_ebp:
	rolw $8, %bp
	rorl $16, %ebp
	rolw $8, %bp
	iret
bswap_esi:
	rolw $8, %si
	rorl $16, %esi
	rolw $8, %si
	iret
bswap_edi:
	rolw $8, %di
	rorl $16, %edi
	rolw $8, %di
	iret

bswap_register:
	.word bswap_eax, bswap_ecx, bswap_edx, bswap_ebx, 0, bswap_ebp, bswap_esi, bswap_edi
bswap_target:
	.word 0
old_int6:
	.word 0, 0

critical_error:
	movb $3, %al              # fail the DOS call
	iret

control_c:
	iret                      # go on with the DOS call

no_memory_text:
	.ascii "Not enough memory: the program needs 128 KiB.\r\n$"

	.section .note.GNU-stack, "", @progbits
