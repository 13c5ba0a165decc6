/*
 * Gives g_hider static storage, so its counts and flags start at zero.
 */
#include "hider.h"

HiderState g_hider;
