#include "command_line.h"
#include "console.h"
#include "hider.h"
#include "system.h"

namespace {

void WritePiece(uint8_t color, const Str& text) {
  SetColor(color);
  WriteText(text);
}

}  // namespace

void RunHider() {
  TakeCommandLine(HiderUsage);
  StartConsole();
  ClearScreen();
  g_hider.StartDir = CurrentDirectory();
  WritePiece(14, Text("Corvex BBS Sysop Hider "));
  WritePiece(15, Text("-"));
  WritePiece(13, Text(" v8.00 "));
  WritePiece(9, Char(254));
  WritePiece(11, Text(" 2026 "));
  WritePiece(9, Char(254));
  WritePiece(14, Text(" a C++ rewrite for DOS and Linux"));
  EndLine();
  EndLine();
  CleanLastCallers();
  RewriteCallerLog();
  UpdateStatusLastCaller();
  SetColor(7);
  EndLine();
  ExitProgram(0);
}
