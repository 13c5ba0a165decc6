// "vezi_zu.cfg", hider's settings: 15 lines in a fixed order (LASTON.DAT's
// directory, the three names, the board's name, eight colour numbers and the
// directories of STATUS.DAT and CALLERS.LOG), a text line cut at 255
// characters and a colour line read by the board's number rules. It is read
// from the directory hider was started in, twice in every run (hider.h).
#include "console.h"
#include "files.h"
#include "hider.h"
#include "system.h"
#include "text_helpers.h"

namespace {

TextFile g_configFile;

// A text line: at most 255 characters, the rest of the line passed over.
Str ReadConfigText(TextFile& f) {
  Str t = ReadText(f, 255);
  SkipLine(f);
  return t;
}

// A colour line: the number's low 16 bits, the rest of the line passed over.
int16_t ReadConfigColor(TextFile& f) {
  int32_t v = ReadInteger(f);
  SkipLine(f);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

}  // namespace

void LoadHiderConfig() {
  HiderConfig& c = g_hider.Config;
  TextFile& f = g_configFile;
  RecordOpenMode = ReadWriteDenyNone;
  // The name alone: the program never changes its directory, and a start
  // directory as long as a text holds would leave no room for the name.
  if (TryOpenTextForReading(f, Text("vezi_zu.cfg")) != 0) {
    WriteText(Text("Config file not found, please read the docs."));
    EndLine();
    ExitProgram(0);
  }
  c.LastonDir = ReadConfigText(f);
  for (Str& name : c.HiddenNames) name = ReadConfigText(f);
  c.BoardName = ReadConfigText(f);
  c.TitleColor = ReadConfigColor(f);
  c.HeadingColor = ReadConfigColor(f);
  c.RuleColor = ReadConfigColor(f);
  c.NewUserColor = ReadConfigColor(f);
  c.BaudColor = ReadConfigColor(f);
  c.NameColor = ReadConfigColor(f);
  c.Column7Color = ReadConfigColor(f);
  c.CallNumberColor = ReadConfigColor(f);
  c.StatusDir = ReadConfigText(f);
  c.CallersDir = ReadConfigText(f);
  CloseFile(f);
}
