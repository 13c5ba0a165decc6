#include "board_bytes.h"
#include "color_writer.h"
#include "command_line.h"
#include "console.h"
#include "hider.h"
#include "system.h"

void RunHider() {
  TakeCommandLine(HiderUsage);
  StartConsole();
  ClearScreen();
  g_hider.StartDir = CurrentDirectory();
  ColorWrite(14, Text("Corvex BBS Sysop Hider "));
  ColorWrite(15, Text("-"));
  ColorWrite(13, Text(" v8.00 "));
  ColorWrite(9, Char(BannerSquareByte));
  ColorWrite(11, Text(" 2026 "));
  ColorWrite(9, Char(BannerSquareByte));
  ColorWrite(14, Text(" a C++ rewrite for DOS and Linux"));
  EndLine();
  EndLine();
  CleanLastCallers();
  RewriteCallerLog();
  UpdateStatusLastCaller();
  SetColor(7);
  EndLine();
  ExitProgram(0);
}
