// colorizer's entry point. The run itself is RunColorizer
// (run_colorizer.cpp), a step of the library that the fault tests start in
// a program of their own.
#include "colorizer.h"

int main() { RunColorizer(); }
