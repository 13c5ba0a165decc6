// The four routines a freestanding compiler may call by itself (block
// copies and fills of structures), and memchr, with the string
// instructions: in a .COM program ES = DS, and the addresses fit the 16-bit
// SI, DI and CX.
#include <cstddef>

extern "C" {

// Copies and fills go four bytes to a string step, then the odd bytes one
// at a time: a string instruction's repeat costs the same for a byte as for
// four.
void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  size_t words = n >> 2;
  asm volatile("rep movsl\n\tmovl %[rest], %%ecx\n\trep movsb"
               : "+D"(d), "+S"(src), "+c"(words)
               : [rest] "r"(n & 3)
               : "memory");
  return dst;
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

void* memchr(const void* s, int c, size_t n) {
  if (n == 0) return nullptr;
  const void* p = s;
  bool found;
  asm volatile("repne scasb" : "=@ccz"(found), "+D"(p), "+c"(n) : "a"(c) : "memory");
  return found ? static_cast<char*>(const_cast<void*>(p)) - 1 : nullptr;
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

}  // extern "C"
