// hider's one program-wide state (hider.h), zero-filled at the start as
// every step expects it.
#include "hider.h"

HiderState g_hider;
