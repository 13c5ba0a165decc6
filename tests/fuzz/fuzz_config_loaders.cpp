// Both configuration loaders on any file: the input is the whole of
// "vezi_zu.cfg" and, the same bytes, the whole of "zudavaz.cfg".
//
// hider: the five text lines, the eight colour lines and the two directory
// lines are what the reference reader takes from the file (texts of at most
// 255 characters, colours the low 16 bits of the number read); the program
// stops only with error 106 and only where the reference finds a colour line
// that is no number, with the fields before it set; the file is closed after
// a complete load.
// colorizer: every field is the reference's (the text before the first ";",
// colours through StrToInt, the fixed values for lines after the end); the
// load never stops; the file is closed.
// Each loader runs twice, over a record filled with different bytes and with
// the host handing over the file in different chunks: the two records are
// equal, so the result is a function of the file alone and every field is
// overwritten.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "colorizer.h"
#include "fuzz_host.h"
#include "hider.h"
#include "reference.h"

namespace {

// ---- hider

struct HiderExpected {
  std::string texts[7];  // LastonDir, HiddenNames[1..3], BoardName, StatusDir, CallersDir
  int16_t colors[8];
  int badColor;  // the colour line that is no number, -1 when none
};

HiderExpected ExpectHider(const std::string& file) {
  ref::TextReader r(file);
  HiderExpected e{};
  e.badColor = -1;
  for (int i = 0; i < 5; ++i) {
    e.texts[i] = r.ReadText(255);
    r.SkipLine();
  }
  for (int i = 0; i < 8; ++i) {
    int32_t v = 0;
    if (!r.ReadInteger(&v)) {
      e.badColor = i;
      return e;
    }
    r.SkipLine();
    e.colors[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
  }
  for (int i = 5; i < 7; ++i) {
    e.texts[i] = r.ReadText(255);
    r.SkipLine();
  }
  return e;
}

const Str* HiderText(const HiderConfig& c, int i) {
  const Str* texts[7] = {&c.LastonDir, &c.HiddenNames[0], &c.HiddenNames[1], &c.HiddenNames[2],
                         &c.BoardName, &c.StatusDir,      &c.CallersDir};
  return texts[i];
}

int16_t HiderColor(const HiderConfig& c, int i) {
  const int16_t colors[8] = {c.TitleColor, c.HeadingColor, c.RuleColor,    c.NewUserColor,
                             c.BaudColor,  c.NameColor,    c.Column7Color, c.CallNumberColor};
  return colors[i];
}

// Loads "vezi_zu.cfg" holding file; the exit code of a stop, -1 when none.
int LoadHider(const std::string& file, uint32_t chunk, uint8_t fill) {
  fuzz::InstallFuzzHost();
  MemoryFiles()["vezi_zu.cfg"] = file;
  SetMemoryReadChunk(chunk);
  std::memset(static_cast<void*>(&g_hider.Config), fill, sizeof g_hider.Config);
  if (setjmp(fuzz::g_stopped) == 0) {
    LoadHiderConfig();
    FUZZ_CHECK(MemoryOpenHandles() == 0);
    return -1;
  }
  FUZZ_CHECK(fuzz::ReportIs(fuzz::g_exitCode));
  return fuzz::g_exitCode;
}

// The fields a load sets: all of them, or those before the faulty colour.
void CheckHider(const HiderConfig& c, int stop, const HiderExpected& e) {
  FUZZ_CHECK(stop == (e.badColor < 0 ? -1 : 106));
  const int texts = e.badColor < 0 ? 7 : 5;
  const int colors = e.badColor < 0 ? 8 : e.badColor;
  for (int i = 0; i < texts; ++i) {
    FUZZ_CHECK(e.texts[i].size() <= 255);
    FUZZ_CHECK(fuzz::Bytes(*HiderText(c, i)) == e.texts[i]);
  }
  for (int i = 0; i < colors; ++i) FUZZ_CHECK(HiderColor(c, i) == e.colors[i]);
}

void FuzzHider(const std::string& file) {
  const HiderExpected e = ExpectHider(file);
  const int stop = LoadHider(file, 0, 0x00);
  CheckHider(g_hider.Config, stop, e);
  const HiderConfig first = g_hider.Config;
  const int again = LoadHider(file, 1 + static_cast<uint32_t>(file.size() % 13), 0xA5);
  CheckHider(g_hider.Config, again, e);
  FUZZ_CHECK(again == stop);
  if (stop < 0) {
    for (int i = 0; i < 7; ++i) FUZZ_CHECK(Equal(*HiderText(first, i), *HiderText(g_hider.Config, i)));
    for (int i = 0; i < 8; ++i) FUZZ_CHECK(HiderColor(first, i) == HiderColor(g_hider.Config, i));
  }
}

// ---- colorizer

struct ColorizerExpected {
  std::string boardName;
  int16_t colors[7];
  std::string dataDir;
};

ColorizerExpected ExpectColorizer(const std::string& file) {
  ColorizerExpected e{"Some BBS that doesn't read the docs", {1, 2, 3, 4, 5, 6, 7}, ""};
  ref::TextReader r(file);
  for (int line = 1; line <= 10 && !r.AtEnd(); ++line) {
    std::string value = r.ReadText(255);
    r.SkipLine();
    const size_t semicolon = value.find(';');
    if (semicolon != std::string::npos) value.resize(semicolon);
    if (line == 1) e.boardName = value;
    if (line >= 2 && line <= 8) e.colors[line - 2] = ref::StrToInt(value);
    if (line == 9) e.dataDir = value;
  }
  return e;
}

int16_t ColorizerColor(const ColorizerConfig& c, int i) {
  const int16_t colors[7] = {c.TitleColor, c.HeadingColor, c.RuleColor,     c.CallNumberColor,
                             c.NameColor,  c.NetworkColor, c.SeparatorColor};
  return colors[i];
}

void LoadColorizer(const std::string& file, uint32_t chunk, uint8_t fill) {
  fuzz::InstallFuzzHost();
  MemoryFiles()["zudavaz.cfg"] = file;
  SetMemoryReadChunk(chunk);
  std::memset(static_cast<void*>(&g_colorizer.Config), fill, sizeof g_colorizer.Config);
  if (setjmp(fuzz::g_stopped) == 0) {
    LoadColorizerConfig();
  } else {
    FUZZ_CHECK(!"the colorizer's configuration never stops the program");
  }
  FUZZ_CHECK(MemoryOpenHandles() == 0);
}

void CheckColorizer(const ColorizerConfig& c, const ColorizerExpected& e) {
  FUZZ_CHECK(e.boardName.size() <= 255 && e.dataDir.size() <= 255);
  FUZZ_CHECK(fuzz::Bytes(c.BoardName) == e.boardName);
  FUZZ_CHECK(fuzz::Bytes(c.DataDir) == e.dataDir);
  for (int i = 0; i < 7; ++i) FUZZ_CHECK(ColorizerColor(c, i) == e.colors[i]);
}

void FuzzColorizer(const std::string& file) {
  const ColorizerExpected e = ExpectColorizer(file);
  LoadColorizer(file, 0, 0x00);
  CheckColorizer(g_colorizer.Config, e);
  const ColorizerConfig first = g_colorizer.Config;
  LoadColorizer(file, 1 + static_cast<uint32_t>(file.size() % 13), 0x5A);
  CheckColorizer(g_colorizer.Config, e);
  FUZZ_CHECK(Equal(first.BoardName, g_colorizer.Config.BoardName));
  FUZZ_CHECK(Equal(first.DataDir, g_colorizer.Config.DataDir));
  for (int i = 0; i < 7; ++i) FUZZ_CHECK(ColorizerColor(first, i) == ColorizerColor(g_colorizer.Config, i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  FuzzHider(file);
  FuzzColorizer(file);
  return 0;
}
