# PUSHKEY.COM: puts one key press (Enter) into the BIOS keyboard buffer, so
# that a program run after it under DOSBox finds a key waiting.
	.code16
	.section .startup, "ax"
	.globl _start
_start:
	movb $0x05, %ah           # keyboard: store a key stroke
	movw $0x1c0d, %cx         # scan code 1Ch, character 13
	int $0x16
	movw $0x4c00, %ax
	int $0x21
	.section .note.GNU-stack, "", @progbits
