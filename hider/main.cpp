// hider's entry point. The run itself is RunHider (run_hider.cpp), a step
// of the library that the fault tests start in a program of their own.
#include "hider.h"

int main() { RunHider(); }
