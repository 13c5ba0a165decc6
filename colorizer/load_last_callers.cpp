// colorizer's reading of LASTON.DAT's eight slots. CALLERS.LOG's state is
// taken first, so that a log that another program writes from then on is
// never silently put out of its place by the new one.
#include "colorizer.h"
#include "console.h"
#include "files.h"
#include "last_callers.h"
#include "system.h"
#include "text_helpers.h"

void LoadLastCallers() {
  const ColorizerConfig& c = g_colorizer.Config;
  SetColor(10);
  WriteText(Text("Reading ") + AddBackslash(c.DataDir) + Text("LASTON.DAT"));
  EndLine();
  // The log's state comes first: a log that another program writes after
  // this (hider, which cleans LASTON.DAT before it rewrites the log) is one
  // that the new log must not silently take the place of.
  g_colorizer.LogBefore = FileStateOf(CallerLogPath(c.DataDir));
  RecordFile f;
  // Read/write deny-none like every program that opens this file, although
  // only read here: a read-only file is taken as missing.
  if (OpenLastCallers(f, LastCallersPath(c.DataDir)) != 0) {
    WriteText(Text("Error: ") + AddBackslash(c.DataDir) + Text("Laston.Dat not found."));
    EndLine();
    ExitProgram(0);
  }
  ReadLastCallers(f, g_colorizer.LastCallers);
  CloseQuietly(f);
}
