# SAVESCR.COM: writes the text screen (80 x 25 cells of character and
# attribute byte, from the colour text buffer at B800:0000) and the cursor
# position (row, column) to D:\SCREEN.BIN, for the tests to read back.
	.code16
	.section .startup, "ax"
	.globl _start
_start:
	movb $0x03, %ah           # video: cursor position of page 0 in DH, DL
	xorb %bh, %bh
	int $0x10
	movb %dh, cursor
	movb %dl, cursor + 1
	movb $0x3c, %ah           # create the file
	xorw %cx, %cx
	movw $name, %dx
	int $0x21
	jc failed
	movw %ax, %bx
	pushw %ds
	movw $0xb800, %ax
	movw %ax, %ds
	xorw %dx, %dx
	movw $4000, %cx
	movb $0x40, %ah           # write the screen from DS:0000
	int $0x21
	popw %ds
	movw $cursor, %dx
	movw $2, %cx
	movb $0x40, %ah
	int $0x21
	movb $0x3e, %ah
	int $0x21
	movw $0x4c00, %ax
	int $0x21
failed:
	movw $0x4c01, %ax
	int $0x21
name:
	.asciz "D:\\SCREEN.BIN"
cursor:
	.byte 0, 0
	.section .note.GNU-stack, "", @progbits
