// The console above the host table: the DOS text attribute that the
// programs keep (TextAttr), changed by the colour calls, and every write
// handed to the host with the attribute it is shown in. How a host shows an
// attribute (video memory, a Windows console, ECMA-48) is the host's alone.
#include "console.h"

#include "board_bytes.h"

uint8_t TextAttr = 7;

void StartConsole() { TextAttr = static_cast<uint8_t>(g_host.consoleStart() & 0x7F); }

void ClearScreen() { g_host.consoleClear(TextAttr); }

void SetForeground(uint8_t c) {
  uint8_t blink = c >= 16 ? 0x80 : 0;
  // Mask 0x70 keeps only the old background: from 0x17, colour 140 gives 0x9C.
  TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (c & 0x0F) | blink);
}

void SetBackground(uint8_t c) { TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((c & 0x07) << 4)); }

void SetColor(uint8_t c) { SetForeground(c); }

void WriteText(const Str& s) { WriteText(s.ch, Length(s)); }

void WriteText(const uint8_t* bytes, int n) { g_host.consoleWrite(bytes, static_cast<uint32_t>(n), TextAttr); }

void WriteRuns(const ConsoleRun* runs, int count) {
  g_host.consoleWriteRuns(runs, static_cast<uint32_t>(count));
}

void EndLine() {
  static const uint8_t crlf[2] = {CarriageReturn, LineFeed};
  g_host.consoleWrite(crlf, 2, TextAttr);
}

void WaitForKey() { g_host.consoleWaitForKey(); }
