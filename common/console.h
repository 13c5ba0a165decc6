// The console services both programs write through: the DOS text attribute
// and the console operations, on top of the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host.h"
#include "short_string.h"

/// The attribute in force: bits 0-3 foreground, 4-6 background, 7 blink.
extern uint8_t TextAttr;

/// Starts the console; the attribute in force becomes the host's, blink cleared.
void StartConsole();
/// All cells blank in the current attribute; cursor top left.
void ClearScreen();
/// Below 16: foreground c, blink off; else foreground c mod 16, blink on.
/// The background is kept.
void SetForeground(uint8_t c);
/// Background c mod 8; foreground and blink kept.
void SetBackground(uint8_t c);
/// Sets the colour of the plain console output that follows (the steps'
/// messages; the banner and texts with colour codes go through
/// color_writer.h): it is SetForeground(c), so only the foreground and the
/// blink change and the background in force stays.
void SetColor(uint8_t c);
/// Shows s at once in the current attribute.
void WriteText(const Str& s);
/// Shows the n bytes at bytes at once in the current attribute.
void WriteText(const uint8_t* bytes, int n);
/// Shows a message at once in the current attribute, as WriteText(Text(text))
/// does, but straight from the literal's bytes.
template <size_t N>
void WriteMessage(const char (&text)[N]) {
  WriteText(reinterpret_cast<const uint8_t*>(text), static_cast<int>(N - 1));
}
/// Shows the count runs one after the other, each in its own attribute.
void WriteRuns(const ConsoleRun* runs, int count);
/// CR LF on the console.
void EndLine();
/// Waits for one key press, not echoed.
void WaitForKey();
