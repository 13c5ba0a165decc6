// The four routines a freestanding compiler may call by itself (block
// copies and fills of structures), and memchr, with the string
// instructions: in a .COM program ES = DS, and the addresses fit the 16-bit
// SI, DI and CX.
#include <cstddef>

extern "C" {

// Copies and fills go four bytes to a string step, then the odd bytes one
// at a time: a string instruction's repeat costs the same for a byte as for
// four. A short copy goes a byte to a step, which saves the splitting. These
// run for every few bytes the programs move, so each is a handful of
// instructions (arguments in EAX, EDX and ECX: -mregparm=3).
[[gnu::naked]] void* memcpy(void*, const void*, size_t) {
  asm("pushl %edi\n\t"
      "pushl %esi\n\t"
      "movl %eax, %edi\n\t"
      "movl %edx, %esi\n\t"
      "cmpl $16, %ecx\n\t"
      "jb 1f\n\t"
      "movl %ecx, %edx\n\t"
      "shrl $2, %ecx\n\t"
      "rep movsl\n\t"
      "movl %edx, %ecx\n\t"
      "andl $3, %ecx\n"
      "1:\n\t"
      "rep movsb\n\t"
      "popl %esi\n\t"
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

[[gnu::naked]] void* memchr(const void*, int, size_t) {
  asm("testl %ecx, %ecx\n\t"
      "jz 1f\n\t"
      "pushl %edi\n\t"
      "movl %eax, %edi\n\t"
      "movl %edx, %eax\n\t"
      "repne scasb\n\t"
      "jne 2f\n\t"
      "leal -1(%edi), %eax\n\t"
      "popl %edi\n\t"
      "retl\n"
      "2:\n\t"
      "popl %edi\n"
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
