/*
 * Hands control to RunHider, which ends the program itself and never returns.
 */
#include "hider.h"

int main() { RunHider(); }
