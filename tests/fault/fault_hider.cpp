// hider as the sysop runs it, on real files through the POSIX host, with one
// file call made to fail (or all of them counted): see fault_host.h.
#include "fault_host.h"
#include "hider.h"

int main(int argc, char** argv) {
  if (!InstallFaultHostFromArguments(argc, argv)) return 2;
  RunHider();
}
