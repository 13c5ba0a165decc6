#include "colorizer.h"
#include "command_line.h"
#include "console.h"
#include "system.h"

namespace {

void WritePiece(uint8_t color, const Str& text) {
  SetColor(color);
  WriteText(text);
}

}  // namespace

void RunColorizer() {
  TakeCommandLine(ColorizerUsage);
  StartConsole();
  ClearScreen();
  WritePiece(14, Text("Corvex BBS \"Caller.Log\" Colorizer "));
  WritePiece(15, Text("-"));
  WritePiece(13, Text(" v1.0 "));
  WritePiece(9, Char(254));
  WritePiece(14, Text(" a C++ rewrite, 2026"));
  EndLine();
  EndLine();
  LoadColorizerConfig();
  LoadLastCallers();
  GenerateCallerLog();
  // The colour of the last message stays in force.
  ExitProgram(0);
}
