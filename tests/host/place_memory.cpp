// The host contract on the in-memory files of the unit tests
// (tests/support/memory_files.h), which stand in for a host wherever a test
// walks the board's files through their failures: they must keep the same
// contract as the real hosts, or such a test proves nothing about them.
//
//   host_contract_memory [CASE]
#include <string>

#include "contract.h"
#include "memory_files.h"

void PlaceEmpty() { InstallMemoryFiles(); }

void PlacePut(const char* name, const uint8_t* bytes, uint32_t n, bool readOnly) {
  MemoryFiles()[name] = std::string(reinterpret_cast<const char*>(bytes), n);
  SetMemoryReadOnly(name, readOnly);
}

void PlaceMakeDirectory(const char*) {}  // never called: there are no directories

uint32_t PlaceCount() { return static_cast<uint32_t>(MemoryFiles().size()); }
bool PlaceHas(const char* name) { return MemoryFiles().count(name) != 0; }

const ContractHost g_contractHost = {
    .name = "in-memory",
    .directories = false,
    .foldsCase = false,
    .readOnlyFiles = true,
    .fileIdentity = true,
    .dosAnswersOddNames = false,
    .writeTimeMs = 0,
};

int main(int argc, char** argv) {
  InstallMemoryFiles();
  return RunContract(argc > 1 ? argv[1] : nullptr) == 0 ? 0 : 1;
}
