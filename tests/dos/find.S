# FIND.COM: what EVENT.BAT needs of DOS's FIND, for the DOSBox tests (DOSBox
# has none): FIND "text" FILE ends with ERRORLEVEL 0 when the file holds the
# text (letter case counts), 1 when it does not, and 2 when the command line
# is wrong or the file cannot be read, as MS-DOS 6's FIND does. It shows
# nothing (the batch sends FIND's lines to NUL) and reads the first 32 KiB.
	.code16
	.section .startup, "ax"
	.globl _start
	.equ buffer, 0x2000       # the file's bytes, past the program
_start:
	cld
	movw $0x81, %si           # the command tail
	call skip_blanks
	lodsb
	cmpb $'"', %al
	jne bad
	movw $text, %di
copy_text:
	lodsb
	cmpb $0x0d, %al
	je bad
	cmpb $'"', %al
	je text_done
	stosb
	jmp copy_text
text_done:
	subw $text, %di
	movw %di, text_len
	call skip_blanks
	movw $path, %di
copy_path:
	lodsb
	cmpb $' ', %al
	je path_done
	cmpb $0x0d, %al
	je path_done
	stosb
	jmp copy_path
path_done:
	cmpw $path, %di
	je bad
	movb $0, (%di)
	movw $0x3d00, %ax         # open for reading
	movw $path, %dx
	int $0x21
	jc bad
	movw %ax, %bx
	movb $0x3f, %ah           # read
	movw $0x8000, %cx
	movw $buffer, %dx
	int $0x21
	jc bad
	movw %ax, %dx
	movb $0x3e, %ah           # close
	int $0x21
	subw text_len, %dx        # DX: the last place the text may start
	jb not_found
	xorw %bx, %bx
next_start:
	cmpw %dx, %bx
	ja not_found
	leaw buffer(%bx), %si
	movw $text, %di
	movw text_len, %cx
	jcxz found
	repe cmpsb
	je found
	incw %bx
	jmp next_start
found:
	movw $0x4c00, %ax
	int $0x21
not_found:
	movw $0x4c01, %ax
	int $0x21
bad:
	movw $0x4c02, %ax
	int $0x21
skip_blanks:
	lodsb
	cmpb $' ', %al
	je skip_blanks
	decw %si
	ret
text_len:
	.word 0
text:
	.space 128
path:
	.space 128
	.section .note.GNU-stack, "", @progbits
