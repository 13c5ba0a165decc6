// colorizer's one program-wide state (colorizer.h), zero-filled at the
// start as every step expects it.
#include "colorizer.h"

ColorizerState g_colorizer;
