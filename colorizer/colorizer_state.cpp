/*
 * Holds the storage through which the load steps feed the log writer.
 */
#include "colorizer.h"

ColorizerState g_colorizer;
