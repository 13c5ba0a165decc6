#include "board_bytes.h"
#include "color_writer.h"
#include "colorizer.h"
#include "command_line.h"
#include "console.h"
#include "system.h"

void RunColorizer() {
  TakeCommandLine(ColorizerUsage);
  StartConsole();
  ClearScreen();
  ColorWrite(14, Text("Corvex BBS \"Caller.Log\" Colorizer "));
  ColorWrite(15, Text("-"));
  ColorWrite(13, Text(" v1.0 "));
  ColorWrite(9, Char(BannerSquareByte));
  ColorWrite(14, Text(" a C++ rewrite, 2026"));
  EndLine();
  EndLine();
  LoadColorizerConfig();
  LoadLastCallers();
  GenerateCallerLog();
  // The colour of the last message stays in force.
  ExitProgram(0);
}
