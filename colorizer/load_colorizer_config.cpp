// "zudavaz.cfg", colorizer's settings: up to ten lines, each value the text
// before the line's first ";" (what follows is the sysop's comment). A file
// that ends early leaves the lines after its end at their defaults, the
// board's name included.
#include "colorizer.h"
#include "console.h"
#include "files.h"
#include "system.h"
#include "text_helpers.h"

namespace {

BOARD_NOT_ZEROED TextFile g_configFile;

// The value of the next line (its first 255 bytes): the text before its
// first ";", or all of it. The read position goes past the line's end.
Str ReadLineValue(TextFile& f) {
  Str value;
  value.len = static_cast<uint8_t>(ReadLine(f, value.ch, 255));
  value.len = static_cast<uint8_t>(CountBefore(value.ch, value.len, ';'));
  return value;
}

}  // namespace

void LoadColorizerConfig() {
  ColorizerConfig& c = g_colorizer.Config;
  TextFile& f = g_configFile;
  if (TryOpenTextForReading(f, Text("zudavaz.cfg")) != 0) {
    WriteMessage("Config file not found, please read the docs.");
    EndLine();
    ExitProgram(0);
  }
  // The values a line takes when the file has ended before it.
  c.BoardName = Text("Some BBS that doesn't read the docs");
  int16_t* const colors[7] = {&c.TitleColor, &c.HeadingColor, &c.RuleColor,     &c.CallNumberColor,
                              &c.NameColor,  &c.NetworkColor, &c.SeparatorColor};
  for (int i = 0; i < 7; ++i) *colors[i] = static_cast<int16_t>(i + 1);
  c.DataDir.len = 0;

  for (int line = 1; line <= 10; ++line) {
    if (AtFileEnd(f)) break;
    const Str value = ReadLineValue(f);
    if (line == 1) {
      c.BoardName = value;
    } else if (line <= 8) {
      *colors[line - 2] = StrToInt(value);
    } else if (line == 9) {
      c.DataDir = value;
    }  // line 10 is reserved
  }
  CloseQuietly(f);
}
