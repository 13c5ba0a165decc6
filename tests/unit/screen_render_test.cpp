// The screen model that the POSIX console and the redirected Win32 console
// share: the exact bytes it sends to a terminal, and the plain lines it
// writes to a file or pipe.
#include "screen/screen_render.h"

#include "host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

enum class Op { Put, Clear, Finish, Forget };

struct Step {
  Op op;
  uint8_t attr;
  std::string bytes;
};

Step Put(uint8_t attr, std::string bytes) { return Step{Op::Put, attr, std::move(bytes)}; }
Step Clear(uint8_t attr) { return Step{Op::Clear, attr, ""}; }
const Step Finish{Op::Finish, 0, ""};
const Step Forget{Op::Forget, 0, ""};

// Put steps go through ScreenPut byte by byte, or whole through ScreenWrite.
std::string Render(ScreenMode mode, const std::vector<Step>& steps, bool whole = false) {
  auto s = std::make_unique<ScreenModel>();
  ScreenStart(*s, mode);
  std::string out;
  auto take = [&] {
    out.append(reinterpret_cast<const char*>(s->out), s->outLen);
    s->outLen = 0;
  };
  for (const Step& step : steps) {
    switch (step.op) {
      case Op::Put:
        if (whole) {
          const auto* bytes = reinterpret_cast<const uint8_t*>(step.bytes.data());
          for (uint32_t i = 0; i < step.bytes.size();) {
            if (!ScreenHasRoom(*s)) take();
            i += ScreenWrite(*s, bytes + i, static_cast<uint32_t>(step.bytes.size()) - i, step.attr);
          }
          break;
        }
        for (char c : step.bytes) {
          if (!ScreenHasRoom(*s)) take();
          ScreenPut(*s, static_cast<uint8_t>(c), step.attr);
        }
        break;
      case Op::Clear:
        ScreenClear(*s, step.attr);
        break;
      case Op::Finish:
        ScreenFinish(*s);
        break;
      case Op::Forget:
        ScreenForgetAttribute(*s);
        break;
    }
    take();
  }
  return out;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

const std::string Grey = "\x1b[0;37;40m";  // attribute 7, the DOS start
const std::string X80(80, 'x');

struct Case {
  const char* name;
  ScreenMode mode;
  std::vector<Step> steps;
  std::string expected;
};

constexpr ScreenMode T = ScreenMode::Terminal;
constexpr ScreenMode P = ScreenMode::Plain;

const std::vector<Case> Cases = {
    // Terminal: colours.
    {"yellow on blue", T, {Put(0x1E, "A")}, "\x1b[0;93;44mA"},
    {"blink light red", T, {Put(0x8C, "X")}, "\x1b[0;5;91;40mX"},
    {"same attr twice: one SGR", T, {Put(7, "a"), Put(7, "b")}, Grey + "ab"},
    {"attr change: only the foreground", T, {Put(7, "a"), Put(0x0C, "b")}, Grey + "a\x1b[91mb"},
    {"back to an earlier attr", T, {Put(7, "a"), Put(9, "b"), Put(7, "c")}, Grey + "a\x1b[94mb\x1b[22;37mc"},
    {"bright to dim foreground: normal intensity first",
     T,
     {Put(0x0E, "a"), Put(0x06, "b")},
     "\x1b[0;93;40ma\x1b[22;33mb"},
    {"attr change: only the background", T, {Put(7, "a"), Put(0x37, "b")}, Grey + "a\x1b[46mb"},
    {"attr change: blink on, then off",
     T,
     {Put(7, "a"), Put(0x87, "b"), Put(7, "c")},
     Grey + "a\x1b[5mb\x1b[25mc"},
    {"attr change: all three", T, {Put(0x07, "a"), Put(0x9E, "b")}, Grey + "a\x1b[5;93;44mb"},
    {"controls set no colour", T, {Put(7, "\x07\r\n\b")}, "\x07\r\n"},
    {"forgotten attr is sent again", T, {Put(7, "a"), Forget, Put(7, "b")}, Grey + "a" + Grey + "b"},
    // Terminal: glyphs.
    {"byte 196", T, {Put(7, "\xC4")}, Grey + "\xE2\x94\x80"},
    {"byte 27 and an erase text", T, {Put(7, "\x1b[2J")}, Grey + "\xE2\x86\x90[2J"},
    {"0x9B is a glyph, not a CSI", T, {Put(7, "\x9B")}, Grey + "\xC2\xA2"},
    {"byte 0 is a blank", T, {Put(7, Bytes({0}))}, Grey + " "},
    {"byte 1", T, {Put(7, "\x01")}, Grey + "\xE2\x98\xBA"},
    {"tab is a glyph", T, {Put(7, "\t")}, Grey + "\xE2\x97\x8B"},
    {"byte 127", T, {Put(7, "\x7F")}, Grey + "\xE2\x8C\x82"},
    {"byte 255", T, {Put(7, "\xFF")}, Grey + "\xC2\xA0"},
    {"byte 0xE6", T, {Put(7, "\xE6")}, Grey + "\xC2\xB5"},
    // Terminal: cursor movement.
    {"bell rings", T, {Put(7, "\x07")}, "\x07"},
    {"BS at column 0 emits nothing", T, {Put(7, "\b")}, ""},
    {"BS stops at column 0", T, {Put(7, "a\b\b")}, Grey + "a\b"},
    {"BS erases nothing", T, {Put(7, "ab\bX")}, Grey + "ab\bX"},
    {"CR", T, {Put(7, "ab\r")}, Grey + "ab\r"},
    {"LF at column 0", T, {Put(7, "\n")}, "\n"},
    {"LF at column 5 keeps the column", T, {Put(7, "abcde\n")}, Grey + "abcde\n\x1b[6G"},
    {"CR LF", T, {Put(7, "abc\r\n")}, Grey + "abc\r\n"},
    {"80th glyph wraps", T, {Put(7, X80)}, Grey + X80 + "\r\n"},
    {"81st glyph on the next line", T, {Put(7, X80 + "y")}, Grey + X80 + "\r\ny"},
    {"BS after a wrap", T, {Put(7, X80 + "\b")}, Grey + X80 + "\r\n"},
    {"CR after 80 glyphs", T, {Put(7, X80 + "\r\n")}, Grey + X80 + "\r\n\r\n"},
    // Terminal: clear and finish.
    {"clear", T, {Clear(0x1F)}, "\x1b[0;97;44m\x1b[2J\x1b[H"},
    {"clear sets the attr", T, {Clear(0x1F), Put(0x1F, "A")}, "\x1b[0;97;44m\x1b[2J\x1b[HA"},
    {"clear goes to column 0",
     T,
     {Put(7, "abc"), Clear(7), Put(7, "\n")},
     Grey + "abc" + Grey + "\x1b[2J\x1b[H\n"},
    {"finish resets colours", T, {Put(7, "a"), Finish}, Grey + "a\x1b[0m"},
    {"finish without colours", T, {Put(7, "\r\n"), Finish}, "\r\n"},
    {"finish twice", T, {Put(7, "a"), Finish, Finish}, Grey + "a\x1b[0m"},
    {"colour again after finish", T, {Put(7, "a"), Finish, Put(7, "b")}, Grey + "a\x1b[0m" + Grey + "b"},
    // Plain: lines as the screen shows them.
    {"plain line", P, {Put(0x1E, "abc\r\n")}, "abc\n"},
    {"plain trailing blanks trimmed", P, {Put(7, "abc  \r\n")}, "abc\n"},
    {"plain byte 0 is a blank", P, {Put(7, Bytes({0, 0, 'x', 0}) + "\r\n")}, "  x\n"},
    {"plain CR overwrites", P, {Put(7, "abcdef\rXY\r\n")}, "XYcdef\n"},
    {"plain BS overwrites", P, {Put(7, "ab\bX\r\n")}, "aX\n"},
    {"plain BS stops at column 0", P, {Put(7, "\b\bab\r\n")}, "ab\n"},
    {"plain LF keeps the column", P, {Put(7, "abc\nd"), Finish}, "abc\n   d\n"},
    {"plain bell ignored",
     P,
     {Put(7,
          "a\x07"
          "b\r\n")},
     "ab\n"},
    {"plain glyphs", P, {Put(7, "\x1b[2J\xC4\x9B"), Finish}, "\xE2\x86\x90[2J\xE2\x94\x80\xC2\xA2\n"},
    {"plain wrap", P, {Put(7, X80 + "y"), Finish}, X80 + "\ny\n"},
    {"plain 80 glyphs then CR LF", P, {Put(7, X80 + "\r\n")}, X80 + "\n\n"},
    {"plain colour changes nothing", P, {Put(7, "a"), Put(0x9C, "b"), Put(0x1F, "\r\n")}, "ab\n"},
    {"plain finish: nothing pending", P, {Put(7, "ab\r\n"), Finish}, "ab\n"},
    {"plain finish: blanks written", P, {Put(7, "  "), Finish}, "\n"},
    {"plain finish: only moves", P, {Put(7, "\r\b\x07"), Finish}, ""},
    {"plain finish twice", P, {Put(7, "a"), Finish, Finish}, "a\n"},
    {"plain clear drops the row", P, {Put(7, "abc"), Clear(0x1F), Put(7, "d"), Finish}, "d\n"},
    {"plain clear goes to column 0", P, {Put(7, "abc\n"), Clear(7), Put(7, "d\r\n")}, "abc\nd\n"},
};

TEST(ScreenRender, Cases) {
  for (const Case& c : Cases) {
    EXPECT_EQ(Render(c.mode, c.steps), c.expected) << c.name;
    EXPECT_EQ(Render(c.mode, c.steps, true), c.expected) << c.name << " (whole writes)";
  }
}

// What a terminal makes of the SGR sequences in out: the attribute in force
// at the end, in DOS form, starting from the one given.
int TerminalAttribute(const std::string& out, int attr) {
  const int fromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    size_t end = out.find('m', i);
    std::string params = out.substr(i + 2, end - i - 2) + ";";
    for (size_t at = 0, semi; (semi = params.find(';', at)) != std::string::npos; at = semi + 1) {
      int p = std::stoi(params.substr(at, semi - at));
      if (p == 0)
        attr = 0x07;
      else if (p == 5)
        attr |= 0x80;
      else if (p == 22)
        continue;  // normal intensity: the colours say how bright
      else if (p == 25)
        attr &= ~0x80;
      else if (p >= 30 && p <= 37)
        attr = (attr & 0xF0) | fromAnsi[p - 30];
      else if (p >= 90 && p <= 97)
        attr = (attr & 0xF0) | 8 | fromAnsi[p - 90];
      else if (p >= 40 && p <= 47)
        attr = (attr & 0x8F) | fromAnsi[p - 40] << 4;
      else
        ADD_FAILURE() << "SGR " << p;
    }
    i = end;
  }
  return attr;
}

// From every attribute to every other, the change sent takes the terminal to
// exactly the new attribute, and carries no more than what differs.
TEST(ScreenRender, EveryAttributeChangeLandsOnTheNewAttribute) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      std::string out = Render(T, {Put(static_cast<uint8_t>(a), "P"), Put(static_cast<uint8_t>(b), "Q")});
      size_t q = out.rfind('Q');
      size_t p = out.find('P');
      std::string change = out.substr(p + 1, q - p - 1);
      ASSERT_EQ(TerminalAttribute(out.substr(0, q), 0x07), b) << a << " to " << b;
      if (a == b) {
        EXPECT_EQ(change, "");
      } else {
        int parts = ((a ^ b) & 0x80 ? 1 : 0) + ((a ^ b) & 0x0F ? 1 : 0) + ((a ^ b) & 0x70 ? 1 : 0) +
                    ((a & 0x08) && !(b & 0x08) ? 1 : 0);
        EXPECT_EQ(static_cast<int>(std::count(change.begin(), change.end(), ';')), parts - 1)
            << a << " to " << b;
      }
    }
  }
}

// Every attribute: DOS colour order (blue, green, cyan, red, magenta, brown,
// grey) against the ANSI one, bright foregrounds as 90-97, blink as 5.
TEST(ScreenRender, EveryAttribute) {
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int a = 0; a < 256; ++a) {
    std::string want = std::string("\x1b[0") + ((a & 0x80) ? ";5" : "") + ";" + std::to_string(fg[a & 15]) +
                       ";" + std::to_string(bg[(a >> 4) & 7]) + "mQ";
    EXPECT_EQ(Render(T, {Put(static_cast<uint8_t>(a), "Q")}), want) << "attribute " << a;
  }
}

// Decodes UTF-8 strictly; false on any malformed sequence.
bool DecodeUtf8(const std::string& s, std::vector<unsigned>* cps) {
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0 || i + extra + 1 > s.size()) return false;
    unsigned cp = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : (b & 0x0Fu);
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800)) return false;
    cps->push_back(cp);
    i += 1 + extra;
  }
  return true;
}

bool IsConsoleControl(int b) { return b == 7 || b == 8 || b == 10 || b == 13; }

// Every byte but the four console controls is one printable glyph: nothing a
// text holds can reach the terminal as a control or escape sequence, and no two
// bytes look alike but byte 0 and the blank.
TEST(ScreenRender, EveryByteIsOnePrintableGlyph) {
  std::set<std::string> glyphs;
  for (int b = 0; b < 256; ++b) {
    if (IsConsoleControl(b)) continue;
    std::string out = Render(T, {Put(7, Bytes({b}))});
    ASSERT_EQ(out.compare(0, Grey.size(), Grey), 0) << b;
    std::string glyph = out.substr(Grey.size());
    std::vector<unsigned> cps;
    ASSERT_TRUE(DecodeUtf8(glyph, &cps)) << b;
    ASSERT_EQ(cps.size(), 1u) << b;
    EXPECT_GE(cps[0], 0x20u) << b;
    EXPECT_FALSE(cps[0] >= 0x7F && cps[0] <= 0x9F) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(cps[0], static_cast<unsigned>(b));
    }
    glyphs.insert(glyph);
  }
  EXPECT_EQ(glyphs.size(), 251u);  // 252 bytes, byte 0 shown as the blank
}

// Plain output of every byte is readable text: UTF-8, no escape, no control
// but the line ends.
TEST(ScreenRender, PlainOutputHasNoControls) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string out = Render(P, {Clear(0x1F), Put(0x8F, all + all), Finish});
  std::vector<unsigned> cps;
  ASSERT_TRUE(DecodeUtf8(out, &cps));
  size_t lines = 0;
  for (unsigned cp : cps) {
    if (cp == '\n') {
      ++lines;
      continue;
    }
    EXPECT_GE(cp, 0x20u);
    EXPECT_FALSE(cp >= 0x7F && cp <= 0x9F) << cp;
  }
  EXPECT_GT(lines, 4u);
  EXPECT_EQ(out.back(), '\n');
}

// A long write never runs the buffer over: the caller empties it whenever the
// model says the next step might not fit.
TEST(ScreenRender, BufferRoomHoldsTheLargestStep) {
  auto s = std::make_unique<ScreenModel>();
  for (ScreenMode mode : {T, P}) {
    ScreenStart(*s, mode);
    size_t total = 0;
    for (uint32_t i = 0; i < 5 * ScreenOutputSize; ++i) {
      if (!ScreenHasRoom(*s)) {
        total += s->outLen;
        s->outLen = 0;
      }
      uint32_t before = s->outLen;
      // Glyphs of three bytes in ever-changing colours, and a line end now and then.
      uint8_t byte = i % 97 == 96 ? 10 : 0xC4;
      ScreenPut(*s, byte, static_cast<uint8_t>(i));
      ASSERT_LE(s->outLen - before, ScreenStepMax);
      ASSERT_LE(s->outLen, ScreenOutputSize);
    }
    EXPECT_GT(total, ScreenOutputSize);
  }
}

// The run-time error report in a log file is one line however long it is, on
// a line of its own after what the screen was showing.
TEST(ScreenRender, WholeWritesOfMixedTextShowWhatByteByByteShows) {
  // Text, blanks, the four controls and the bytes next to them, in runs of
  // every length: rows ending at every column, backspaces and carriage
  // returns around the last column, and steps long enough that the output
  // buffer fills in the middle of one.
  const uint8_t alphabet[] = {'a', 'b', 'Z', ' ', ' ', 0, 255, 196, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14};
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (ScreenMode mode : {P, T}) {
    for (int trial = 0; trial < 60; ++trial) {
      std::vector<Step> steps;
      const int count = 1 + static_cast<int>(next() % 6);
      for (int k = 0; k < count; ++k) {
        const uint32_t length = trial % 10 == 9 ? 70000 + next() % 70000 : next() % 300;
        std::string bytes;
        while (bytes.size() < length) {
          // Mostly letters in stretches, so that whole words go into the row.
          if (next() % 3 == 0) {
            bytes += static_cast<char>(alphabet[next() % sizeof alphabet]);
          } else {
            bytes.append(next() % 20, static_cast<char>('a' + next() % 26));
          }
        }
        bytes.resize(length);
        steps.push_back(Put(static_cast<uint8_t>(next()), bytes));
      }
      steps.push_back(Finish);
      SCOPED_TRACE(::testing::Message() << "trial " << trial << (mode == P ? " plain" : " terminal"));
      ASSERT_EQ(Render(mode, steps, true), Render(mode, steps, false));
    }
  }
}

TEST(ScreenRender, ErasedDotsShowWhatByteByByteShows) {
  // A dot put and at once erased (dot, backspace, blank, backspace) at every
  // column, last column and row's end included, after a dot of its own, on a
  // row of glyphs or after a line end, whole or cut anywhere between two
  // writes, and with a byte in it changed.
  const std::string dot = Bytes({'.', 8, ' ', 8});
  const std::string near[] = {dot, Bytes({'.', 8, '.', 8}), Bytes({'.', 8, ' ', 13}), Bytes({'.', 13, ' ', 8}),
                              Bytes({',', 8, ' ', 8})};
  for (ScreenMode mode : {P, T}) {
    for (const std::string& erased : near) {
      for (int column = 0; column <= 81; ++column) {
        for (size_t cut = 0; cut <= erased.size(); ++cut) {
          for (const std::string& before : {std::string(), std::string("ab\r\n"), std::string(".")}) {
            const std::string lead = before + std::string(static_cast<size_t>(column), 'x');
            const std::vector<Step> steps = {Put(7, lead + erased.substr(0, cut)),
                                             Put(7, erased.substr(cut) + "yz"),
                                             Put(7, erased + Bytes({13, 10}) + erased), Finish};
            SCOPED_TRACE(::testing::Message() << "column " << column << " cut " << cut);
            ASSERT_EQ(Render(mode, steps, true), Render(mode, steps, false));
          }
        }
      }
    }
  }
}

// One run of a coloured line, in attribute 7: with whole, taken into the row
// by ScreenTakeGlyphs when it takes it, else through ScreenWrite; without,
// byte by byte. take empties the output buffer when a step needs its room.
template <typename Take>
void WriteRun(ScreenModel& s, const std::string& run, bool whole, Take take) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
  const auto n = static_cast<uint32_t>(run.size());
  if (whole && ScreenTakeGlyphs(s, bytes, n)) return;
  for (uint32_t i = 0; i < n;) {
    if (!ScreenHasRoom(s)) take();
    if (whole) {
      i += ScreenWrite(s, bytes + i, n - i, 7);
    } else {
      ScreenPut(s, bytes[i++], 7);
    }
  }
}

// The plain console's runs of a coloured line go into the row whole when
// ScreenTakeGlyphs takes them, the rest through ScreenWrite.
std::string RenderRuns(const std::vector<std::string>& runs, bool takeGlyphs) {
  auto s = std::make_unique<ScreenModel>();
  ScreenStart(*s, P);
  std::string out;
  auto take = [&] {
    out.append(reinterpret_cast<const char*>(s->out), s->outLen);
    s->outLen = 0;
  };
  for (const std::string& run : runs) {
    // The output is taken only when it nearly fills the buffer, so that a
    // line end often finds the buffer without room for its row.
    if (s->outLen > ScreenOutputSize - 64) take();
    WriteRun(*s, run, takeGlyphs, take);
  }
  ScreenFinish(*s);
  take();
  return out;
}

TEST(ScreenRender, RunsTakenWholeShowWhatByteByByteShows) {
  // Runs of every length up to past a row, glyphs with a control or a byte
  // below 14 anywhere, erased dots and near misses, line ends, at every
  // column: rows of three-byte glyphs so that the buffer fills.
  const std::string pieces[] = {Bytes({'.', 8, ' ', 8}),
                                Bytes({'.', 8, ' ', 13}),
                                Bytes({'.', 8, '.', 8}),
                                Bytes({13, 10}),
                                Bytes({10, 13}),
                                Bytes({13}),
                                Bytes({10}),
                                Bytes({8}),
                                Bytes({7}),
                                Bytes({9}),
                                Bytes({12}),
                                Bytes({14}),
                                Bytes({0}),
                                Bytes({0xC4})};
  uint32_t seed = 4711;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<std::string> runs;
    while (runs.size() < 2000) {
      std::string run(next() % 90, static_cast<char>(trial % 2 ? 0xC4 : 'a' + next() % 26));
      const int mixed = static_cast<int>(next() % 3);
      for (int k = 0; k < mixed; ++k) {
        const std::string& piece = pieces[next() % (sizeof pieces / sizeof pieces[0])];
        run.insert(next() % (run.size() + 1), next() % 2 ? piece : piece.substr(0, 1 + next() % piece.size()));
      }
      runs.push_back(next() % 4 == 0 ? pieces[next() % 5] : run);
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    ASSERT_EQ(RenderRuns(runs, true), RenderRuns(runs, false));
  }
}

// The plain console's coloured lines, each a list of runs: taken whole by
// ScreenTakePrintableLine when it takes them, else run by run as
// RenderRuns(..., true) does; or byte by byte.
std::string RenderLines(const std::vector<std::vector<std::string>>& lines, bool takeLines) {
  auto s = std::make_unique<ScreenModel>();
  ScreenStart(*s, P);
  std::string out;
  auto take = [&] {
    out.append(reinterpret_cast<const char*>(s->out), s->outLen);
    s->outLen = 0;
  };
  for (const std::vector<std::string>& line : lines) {
    if (s->outLen > ScreenOutputSize - 300) take();
    if (takeLines) {
      std::vector<ConsoleRun> runs;
      for (const std::string& run : line)
        runs.push_back({reinterpret_cast<const uint8_t*>(run.data()), static_cast<uint32_t>(run.size()), 7});
      if (ScreenTakePrintableLine(*s, runs.data(), static_cast<uint32_t>(runs.size()))) continue;
    }
    for (const std::string& run : line) WriteRun(*s, run, takeLines, take);
  }
  ScreenFinish(*s);
  take();
  return out;
}

TEST(ScreenRender, PrintableLinesTakenWholeShowWhatByteByByteShows) {
  // Lines of runs as the colour writer makes them (an erased dot, pieces of
  // text, an erased dot, CR LF), of every length up to past a row, with
  // blanks at their ends, a byte that is no printable ASCII anywhere, a line
  // end missing, a run that holds a control or a line end of its own.
  const std::string dot = Bytes({'.', 8, ' ', 8});
  const std::string odd[] = {Bytes({0x7F}), Bytes({0xC4}), Bytes({31}),     Bytes({0}),
                             Bytes({13}),   Bytes({10}),   Bytes({8}),      Bytes({7}),
                             Bytes({14}),   Bytes({0xFF}), Bytes({13, 10}), dot};
  uint32_t seed = 815;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int taken = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<std::vector<std::string>> lines;
    while (lines.size() < 300) {
      std::vector<std::string> line;
      if (next() % 8) line.push_back(dot);
      const int pieces = static_cast<int>(next() % 7);
      for (int k = 0; k < pieces; ++k) {
        std::string run;
        const int n = static_cast<int>(next() % (next() % 4 ? 20 : 82));
        for (int i = 0; i < n; ++i) run += static_cast<char>(next() % 3 ? ' ' + next() % 95 : ' ');
        if (next() % 3 == 0) run += std::string(next() % 12, ' ');
        if (next() % 25 == 0) run.insert(next() % (run.size() + 1), odd[next() % (sizeof odd / sizeof odd[0])]);
        line.push_back(run);
      }
      if (next() % 8) line.push_back(dot);
      if (next() % 10) line.push_back(Bytes({13, 10}));
      lines.push_back(line);
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    ASSERT_EQ(RenderLines(lines, true), RenderLines(lines, false));
    auto s = std::make_unique<ScreenModel>();
    ScreenStart(*s, P);
    for (const std::vector<std::string>& line : lines) {
      std::vector<ConsoleRun> runs;
      for (const std::string& run : line)
        runs.push_back({reinterpret_cast<const uint8_t*>(run.data()), static_cast<uint32_t>(run.size()), 7});
      if (ScreenTakePrintableLine(*s, runs.data(), static_cast<uint32_t>(runs.size()))) ++taken;
      s->outLen = 0;
      ScreenStart(*s, P);
    }
  }
  EXPECT_GT(taken, 20000);  // most lines are taken whole, so the whole path is what was compared
}

// The SGR from one attribute to another, worked out here from the rule:
// blink on (5) or off (25), normal intensity (22) when a bright foreground
// becomes a dim one, the foreground, the background, each only when it
// changes.
std::string ExpectedChange(uint8_t was, uint8_t attr) {
  if (was == attr) return "";
  auto ansi = [](int dos) { return (dos & 1) << 2 | (dos & 2) | (dos & 4) >> 2; };
  std::string parts;
  auto part = [&](int code) {
    if (!parts.empty()) parts += ';';
    parts += std::to_string(code);
  };
  if ((was ^ attr) & 0x80) part(attr & 0x80 ? 5 : 25);
  if ((was ^ attr) & 0x0F) {
    if ((was & 0x08) && !(attr & 0x08)) part(22);
    part((attr & 0x08 ? 90 : 30) + ansi(attr & 7));
  }
  if ((was ^ attr) & 0x70) part(40 + ansi((attr >> 4) & 7));
  return "\x1b[" + parts + "m";
}

// The change from one attribute to another is the same bytes whichever
// changes the terminal made before it: every pair of attributes, taken
// twice in two orders.
TEST(ScreenRender, AnAttributeChangeIsTheSameWhateverChangesCameBefore) {
  auto s = std::make_unique<ScreenModel>();
  auto change = [&](uint8_t was, uint8_t attr) {
    ScreenStart(*s, T);
    ScreenPut(*s, 'a', was);
    s->outLen = 0;
    ScreenPut(*s, 'b', attr);
    return std::string(reinterpret_cast<const char*>(s->out), s->outLen);
  };
  for (int round = 0; round < 2; ++round) {
    for (uint32_t k = 0; k < 65536; ++k) {
      const uint32_t pair = round == 0 ? k : (k * 40503u) & 0xFFFF;  // another order
      const auto was = static_cast<uint8_t>(pair >> 8);
      const auto attr = static_cast<uint8_t>(pair);
      ASSERT_EQ(change(was, attr), ExpectedChange(was, attr) + "b") << pair;
      // Right after a change to the same attribute from one that differs in
      // its blink and background.
      const auto other = static_cast<uint8_t>(was ^ 0xC0);
      ASSERT_EQ(change(other, attr), ExpectedChange(other, attr) + "b") << pair;
    }
  }
}

TEST(ScreenRender, PlainReportLineIsNotWrapped) {
  auto s = std::make_unique<ScreenModel>();
  ScreenStart(*s, P);
  ScreenPut(*s, 'a', 7);
  std::string report = "Runtime error 005 at " + std::string(100, 'x') + "\xC4.\r\n";
  ScreenPutUnwrappedLine(*s, reinterpret_cast<const uint8_t*>(report.data()),
                         static_cast<uint32_t>(report.size()));
  ScreenPut(*s, 'b', 7);
  ScreenFinish(*s);
  std::string out(reinterpret_cast<const char*>(s->out), s->outLen);
  EXPECT_EQ(out, "a\nRuntime error 005 at " + std::string(100, 'x') + "\u2500.\nb\n");
}

// The report starts a line of its own: after a line end when a write to
// standard output was cut short inside a line (a full disk), or when the
// terminal's cursor is not in the first column; after nothing otherwise.
TEST(ScreenRender, ReportStartsALineOfItsOwn) {
  const std::string report = "Runtime error 101 at WriteText x.\r\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(report.data());
  const auto n = static_cast<uint32_t>(report.size());
  const uint8_t cut[] = {'a', 'b', '\n', 'c'};
  struct Written {
    uint32_t count;
    const char* expected;
  };
  for (const Written& w : {Written{0, "Runtime error"}, Written{3, "Runtime error"},
                           Written{4, "\nRuntime error"}, Written{2, "\nRuntime error"}}) {
    SCOPED_TRACE(::testing::Message() << "written " << w.count);
    auto s = std::make_unique<ScreenModel>();
    ScreenStart(*s, P);
    ScreenNoteWritten(*s, cut, w.count);
    ScreenPutUnwrappedLine(*s, bytes, n);
    std::string out(reinterpret_cast<const char*>(s->out), s->outLen);
    EXPECT_EQ(out, std::string(w.expected) + " 101 at WriteText x.\n");
  }
  for (const std::string& before : {std::string(), std::string("ab\r\n"), std::string("ab"), X80 + "c"}) {
    SCOPED_TRACE(before);
    auto s = std::make_unique<ScreenModel>();
    ScreenStart(*s, T);
    ScreenWrite(*s, reinterpret_cast<const uint8_t*>(before.data()), static_cast<uint32_t>(before.size()), 7);
    const uint32_t shown = s->outLen;
    ScreenStartOwnLine(*s);
    std::string added(reinterpret_cast<const char*>(s->out) + shown, s->outLen - shown);
    EXPECT_EQ(added, before.empty() || before == "ab\r\n" ? "" : "\r\n");
    EXPECT_EQ(s->column, 0);
  }
}

}  // namespace
