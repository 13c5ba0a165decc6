// Software interrupts into DOS and the BIOS, for the DOS host.
//
// The program is a .COM file: code, data and stack share one 64 KiB segment
// (CS = DS = ES = SS), so a pointer's value is its offset in that segment and
// can go straight into DX, SI or DI. The compiler emits 32-bit instructions
// that run in real mode; DOS and the BIOS are 16-bit code that may change the
// upper halves of the registers, so every register an interrupt gets or gives
// back is an in/out operand of the asm statement, and EBP, which cannot be
// one, is saved around the call.
#pragma once

#include <cstdint>

struct DosRegs {
  uint32_t ax, bx, cx, dx, si, di;
};

/// The 16-bit offset of p in the program's segment.
inline uint32_t Offset(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) & 0xFFFF; }

/// INT n with r loaded into the registers and the registers stored back into
/// r (each reduced to 16 bits). Returns the carry flag, which DOS sets on
/// failure with the error number in AX.
template <int N>
inline bool Interrupt(DosRegs& r) {
  bool carry;
  asm volatile(
      "pushl %%ebp\n\t"
      "int %[n]\n\t"
      "popl %%ebp"
      : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
      : [n] "i"(N)
      : "memory", "cc");
  r.ax &= 0xFFFF;
  r.bx &= 0xFFFF;
  r.cx &= 0xFFFF;
  r.dx &= 0xFFFF;
  r.si &= 0xFFFF;
  r.di &= 0xFFFF;
  return carry;
}

inline bool Dos(DosRegs& r) { return Interrupt<0x21>(r); }
inline bool Video(DosRegs& r) { return Interrupt<0x10>(r); }
inline bool Keyboard(DosRegs& r) { return Interrupt<0x16>(r); }

/// A register set with AX = ax and the rest zero.
inline DosRegs Regs(uint32_t ax) { return DosRegs{ax, 0, 0, 0, 0, 0}; }

/// A byte of the BIOS data area (segment 0040h).
inline uint8_t BiosByte(uint16_t offset) {
  uint32_t v;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movzbl %%es:(%%bx), %%eax\n\t"
      "popw %%es"
      : "=&a"(v)
      : "b"(static_cast<uint32_t>(offset))
      : "memory");
  return static_cast<uint8_t>(v);
}

/// A word of the BIOS data area (segment 0040h).
inline uint16_t BiosWord(uint16_t offset) {
  uint32_t v;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movzwl %%es:(%%bx), %%eax\n\t"
      "popw %%es"
      : "=&a"(v)
      : "b"(static_cast<uint32_t>(offset))
      : "memory");
  return static_cast<uint16_t>(v);
}

/// The BIOS tick count at 0040:006C (about 18.2 ticks a second, back to 0
/// at midnight).
inline uint32_t BiosTicks() {
  uint32_t v;
  asm volatile(
      "pushw %%es\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%es\n\t"
      "movl %%es:0x6c, %%eax\n\t"
      "popw %%es"
      : "=a"(v)
      :
      : "memory");
  return v;
}
