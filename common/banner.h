// The banner: the first line of both programs' screens, and the empty line
// after it.
#pragma once

/// Writes the program's title in yellow, "-" in white and its version in
/// light magenta; then, when years is not null, a light blue square and the
/// years in light cyan; then a light blue square and the credit that both
/// programs share, in yellow, which stays in force; the line is ended and one
/// empty line written. The pieces carry their own blanks.
void WriteBanner(const char* title, const char* version, const char* years);
