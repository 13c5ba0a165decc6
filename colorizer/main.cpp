/*
 * Enters RunColorizer, which leaves through ExitProgram, so control never returns here.
 */
#include "colorizer.h"

int main() { RunColorizer(); }
