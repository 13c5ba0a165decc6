# PROFILE.COM: runs a program and samples where it is, for tools/perf/profile-dos.
#
#   PROFILE.COM D:\HIDER.COM [its arguments]
#
# The timer's channel 0 ticks 32 times as fast as the BIOS has it (mode 2,
# divisor 2048: about 583 times an emulated second); each tick stores the
# interrupted CS:IP and the two words 4 and 0 bytes above the interrupted
# stack pointer (the return address of a routine that has pushed one
# register, memcpy, or none, memchr), and every 32nd goes on to the BIOS's handler,
# so that the BIOS clock keeps its pace. The program is run with DOS's EXEC
# (function 4Bh); afterwards the samples, eight bytes each, go to
# D:\PROFILE.BIN.
	.code16
	.section .startup, "ax"
	.globl _start
_start:
	movw $0x0ffe, %sp
	movw $0x4a00, %ax          # keep 4 KiB
	movw $0x100, %bx
	int $0x21
	movb $0x48, %ah            # 64 KiB for the samples
	movw $0x1000, %bx
	int $0x21
	jc fail
	movw %ax, bufseg
	# the command tail: program name, then its own tail
	movb 0x80, %cl
	xorb %ch, %ch
	movw $0x81, %si
	addw %si, %cx              # cx = end
skip:
	cmpw %cx, %si
	jae fail
	cmpb $' ', (%si)
	jne name_start
	incw %si
	jmp skip
name_start:
	movw %si, nameptr
find_end:
	cmpw %cx, %si
	jae name_end
	cmpb $' ', (%si)
	je name_end
	cmpb $0x0d, (%si)
	je name_end
	incw %si
	jmp find_end
name_end:
	movb $0, (%si)
	# child tail: the rest, up to cx
	movw $tail+1, %di
	xorb %dl, %dl
	incw %si
copy_tail:
	cmpw %cx, %si
	jae tail_done
	movb (%si), %al
	movb %al, (%di)
	incw %si
	incw %di
	incb %dl
	jmp copy_tail
tail_done:
	movb $0x0d, (%di)
	movb %dl, tail
	# hook int 8
	movw $0x3508, %ax
	int $0x21
	movw %bx, old8
	movw %es, old8+2
	pushw %ds
	popw %es
	movw $0x2508, %ax
	movw $handler, %dx
	int $0x21
	cli
	movb $0x34, %al
	outb %al, $0x43
	xorb %al, %al
	outb %al, $0x40
	movb $0x08, %al            # divisor 2048
	outb %al, $0x40
	sti
	movw %cs, pb_seg1
	movw %cs, pb_seg2
	movw %cs, pb_seg3
	movw %sp, savesp
	movw $0x4b00, %ax
	movw nameptr, %dx
	movw $pblock, %bx
	int $0x21
	cli
	movw %cs, %bx
	movw %bx, %ss
	movw %cs:savesp, %sp
	movw %bx, %ds
	movw %bx, %es
	movb $0x34, %al
	outb %al, $0x43
	xorb %al, %al
	outb %al, $0x40
	outb %al, $0x40
	sti
	pushw %ds
	lds old8, %dx
	movw $0x2508, %ax
	int $0x21
	popw %ds
	movb $0x3c, %ah
	xorw %cx, %cx
	movw $outname, %dx
	int $0x21
	jc fail
	movw %ax, %bx
	movw count, %cx
	pushw %ds
	movw bufseg, %ds
	xorw %dx, %dx
	movb $0x40, %ah
	int $0x21
	popw %ds
	movb $0x3e, %ah
	int $0x21
	movw $0x4c00, %ax
	int $0x21
fail:
	movw $0x4c01, %ax
	int $0x21

handler:
	pushw %bp
	movw %sp, %bp
	pushw %ax
	pushw %bx
	pushw %es
	movw %cs:bufseg, %es
	movw %cs:count, %bx
	cmpw $0xfff8, %bx
	jae skip_store
	movw 2(%bp), %ax
	movw %ax, %es:(%bx)
	movw 4(%bp), %ax
	movw %ax, %es:2(%bx)
	movw 12(%bp), %ax          # above IP, CS and the flags: SP+4
	movw %ax, %es:4(%bx)
	movw 8(%bp), %ax           # SP+0
	movw %ax, %es:6(%bx)
	addw $8, %bx
	movw %bx, %cs:count
skip_store:
	popw %es
	popw %bx
	decb %cs:divcount
	jnz eoi
	movb $32, %cs:divcount
	popw %ax
	popw %bp
	ljmp *%cs:old8
eoi:
	movb $0x20, %al
	outb %al, $0x20
	popw %ax
	popw %bp
	iret

bufseg: .word 0
count: .word 0
divcount: .byte 32
old8: .word 0, 0
nameptr: .word 0
savesp: .word 0
pblock: .word 0
	.word tail
pb_seg1: .word 0
	.word 0x5c
pb_seg2: .word 0
	.word 0x6c
pb_seg3: .word 0
outname: .asciz "D:\\PROFILE.BIN"
tail: .space 130
	.section .note.GNU-stack, "", @progbits
