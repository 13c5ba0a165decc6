// The four routines a freestanding compiler may call by itself (block
// copies and fills of structures), and memchr, with the string
// instructions: in a .COM program ES = DS, and the addresses fit the 16-bit
// SI, DI and CX.
#include <cstddef>

extern "C" {

// A copy goes four bytes to a string step, after the odd byte and the odd
// pair that the count's two low bits ask for: a string step costs the same
// for four bytes as for one, and each instruction around it about as much
// as a step (DOSBox counts both as one cycle). These run for every few bytes
// the programs move, so each is a handful of instructions (arguments in EAX,
// EDX and ECX: -mregparm=3); the caller's ESI waits in EDX, which the
// routine's arguments no longer need once they are in place.
[[gnu::naked]] void* memcpy(void*, const void*, size_t) {
  asm("pushl %edi\n\t"
      "movl %eax, %edi\n\t"
      "xchgl %edx, %esi\n\t"
      "shrl $1, %ecx\n\t"
      "jnc 1f\n\t"
      "movsb\n"
      "1:\n\t"
      "shrl $1, %ecx\n\t"
      "jnc 2f\n\t"
      "movsw\n"
      "2:\n\t"
      "rep movsl\n\t"
      "movl %edx, %esi\n\t"
      "popl %edi\n\t"
      "retl");
}

void* memmove(void* dst, const void* src, size_t n) {
  if (n == 0) return dst;
  if (dst <= src) return memcpy(dst, src, n);
  // Overlapping with dst above src: copy from the last byte down.
  char* d = static_cast<char*>(dst) + n - 1;
  const char* s = static_cast<const char*>(src) + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory", "cc");
  return dst;
}

void* memset(void* dst, int c, size_t n) {
  void* d = dst;
  size_t words = n >> 2;
  asm volatile("rep stosl\n\tmovl %[rest], %%ecx\n\trep stosb"
               : "+D"(d), "+c"(words)
               : "a"((c & 0xFF) * 0x01010101u), [rest] "r"(n & 3)
               : "memory");
  return dst;
}

// A scan of CX bytes (jcxz: none at all finds nothing); the caller's EDI
// waits in EDX.
[[gnu::naked]] void* memchr(const void*, int, size_t) {
  asm("jcxz 1f\n\t"
      "xchgl %eax, %edi\n\t"
      "xchgl %eax, %edx\n\t"
      "repne scasb\n\t"
      "leal -1(%edi), %eax\n\t"
      "movl %edx, %edi\n\t"
      "jne 1f\n\t"
      "retl\n"
      "1:\n\t"
      "xorl %eax, %eax\n\t"
      "retl");
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

}  // extern "C"
