# DOSTIME.COM: appends the emulated time to D:\TIMES.BIN, for the benchmark
# to take the time of a command run between two calls in one DOS session.
#
# Each call appends six bytes: the BIOS tick count (0040:006C, four bytes)
# and the count latched from channel 0 of the timer (two bytes). The timer
# counts down from 65536 once per tick, so a tick and its count give the
# time to 1/1,193,182 of a second: ticks * 65536 + (65536 - count) (a count
# of 0 stands for 65536).
#
# "DOSTIME I" first puts channel 0 in mode 2 with the divisor 65536: the
# same 18.2 ticks a second as the BIOS sets up, but counting down once per
# tick (mode 3, the BIOS's own, counts down twice).
	.code16
	.section .startup, "ax"
	.globl _start
_start:
	movb 0x80, %cl            # the command tail: its length, then the text
	xorb %ch, %ch
	movw $0x81, %si
find_option:
	jcxz read_time
	lodsb
	decw %cx
	orb $0x20, %al
	cmpb $'i', %al
	jne find_option
	cli
	movb $0x34, %al           # channel 0, low then high byte, mode 2
	outb %al, $0x43
	xorb %al, %al             # divisor 0: 65536
	outb %al, $0x40
	outb %al, $0x40
	sti
read_time:
	cli
	xorb %al, %al             # latch channel 0
	outb %al, $0x43
	inb $0x40, %al
	movb %al, %bl
	inb $0x40, %al
	movb %al, %bh
	pushw %es
	movw $0x40, %ax
	movw %ax, %es
	movw %es:0x6c, %si
	movw %es:0x6e, %dx
	popw %es
	# A tick that came due while interrupts were off is not counted yet:
	# when the timer's interrupt is pending and the count has just started
	# again from the top, the count belongs to the next tick.
	movb $0x0a, %al           # read the interrupt request register
	outb %al, $0x20
	inb $0x20, %al
	sti
	testb $0x01, %al
	jz store
	testw %bx, %bx            # 0 is 65536, the top
	jz next_tick
	cmpw $0x8000, %bx
	jb store
next_tick:
	addw $1, %si
	adcw $0, %dx
store:
	movw %si, ticks
	movw %dx, ticks + 2
	movw %bx, count
	movw $0x3d01, %ax         # open the file for writing
	movw $name, %dx
	int $0x21
	jnc opened
	movb $0x3c, %ah           # or create it
	xorw %cx, %cx
	movw $name, %dx
	int $0x21
	jc failed
opened:
	movw %ax, %bx
	movw $0x4202, %ax         # to its end
	xorw %cx, %cx
	xorw %dx, %dx
	int $0x21
	movb $0x40, %ah
	movw $6, %cx
	movw $ticks, %dx
	int $0x21
	movb $0x3e, %ah
	int $0x21
	movw $0x4c00, %ax
	int $0x21
failed:
	movw $0x4c01, %ax
	int $0x21
name:
	.asciz "D:\\TIMES.BIN"
ticks:
	.long 0
count:
	.word 0
	.section .note.GNU-stack, "", @progbits
