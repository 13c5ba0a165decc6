// The board's 80-column colour text screen, as the POSIX and Windows consoles show it.
//
// The programs write bytes in an attribute (bits 0-3 foreground, 4-6
// background, 7 blink) to a DOS text screen. A ScreenModel turns that into the
// bytes to send to standard output, in one of two forms:
//   - Terminal: for a terminal on standard output. Colours become ECMA-48 SGR
//     sequences; every byte that is not one of the four console controls (7, 8,
//     10, 13) is sent as its code page 437 glyph in UTF-8, so no text can reach
//     the terminal as an escape or control sequence.
//   - Plain: for a file or a pipe (a nightly event log). Readable UTF-8 lines,
//     one per screen line as the screen would show it, without any escape
//     sequence or control byte but "\n".
// The model keeps its own column count, so a wider terminal shows the same
// layout as the 80-column screen.
//
// Pure: no I/O. Every step appends to the model's own output buffer; the caller
// empties it (writes out[0..outLen) and sets outLen to 0) whenever
// ScreenHasRoom says that the next step might not fit.
#pragma once

#include <cstdint>

struct ConsoleRun;

constexpr int ScreenWidth = 80;
constexpr uint32_t ScreenOutputSize = 65536;
/// The most bytes that one step (a byte shown, the glyphs up to a row's end,
/// a clear, the finish) appends: a terminal row of an attribute change (at
/// most 14 bytes), 80 three-byte glyphs and CR LF is the largest.
constexpr uint32_t ScreenStepMax = 3 * ScreenWidth + 24;

enum class ScreenMode : uint8_t {
  Terminal,
  Plain,
};

struct ScreenModel {
  ScreenMode mode;
  uint8_t column;            // 0-79: where the next glyph lands
  bool sgrSent;              // terminal: colours were set since the start or the finish
  bool attrKnown;            // terminal: shownAttr is the terminal's current attribute
  uint8_t shownAttr;         // terminal: the attribute of the last SGR sent
  bool lineEnded;            // terminal: a CR or LF was shown since the caller cleared this
  bool rowTouched;           // plain: a glyph was put in the current row
  bool outputMidLine;        // what reached standard output so far ends inside a line
  uint8_t row[ScreenWidth];  // plain: the bytes shown in the current row
  uint32_t outLen;           // bytes waiting in out
  uint8_t out[ScreenOutputSize];
};

/// Starts an empty screen in mode, with nothing in the output buffer.
void ScreenStart(ScreenModel& s, ScreenMode mode);

/// True when the output buffer can take one more step.
inline bool ScreenHasRoom(const ScreenModel& s) { return s.outLen <= ScreenOutputSize - ScreenStepMax; }

/// Shows one byte in attr: 7 rings, 8 moves one column left (not past the
/// first), 13 moves to the first column, 10 one line down in the same column;
/// any other byte is its glyph, and after the 80th column comes the next line.
void ScreenPut(ScreenModel& s, uint8_t byte, uint8_t attr);

/// Shows bytes[0..n) in attr as ScreenPut does one by one, as far as the
/// output buffer has room: returns how many bytes were taken (at least one
/// when ScreenHasRoom holds).
uint32_t ScreenWrite(ScreenModel& s, const uint8_t* bytes, uint32_t n, uint8_t attr);

/// Plain: puts bytes[0..n) into the row in one step when they are glyphs
/// (none below 14) ending short of the row's last column, the erased dot
/// (dot, backspace, blank, backspace) short of it, which leaves a blank, or
/// CR LF short of it when the output buffer has room for the row: true,
/// with the row as ScreenWrite would leave it. Otherwise (and on a terminal)
/// false, nothing changed: the bytes are for ScreenWrite.
bool ScreenTakeGlyphs(ScreenModel& s, const uint8_t* bytes, uint32_t n);

/// Plain, the row empty (first column, nothing put in it): takes
/// runs[0..count) in one step when they make one line of printable ASCII
/// short of the row's last column: each run but the last holds bytes 32-126
/// only, or is an erased dot, and the last is CR LF, and the output buffer
/// has room for the row. True, with the row output and the next one started
/// blank, as ScreenTakeGlyphs of the runs one by one would leave it.
/// Otherwise (and on a terminal) false, nothing changed.
bool ScreenTakePrintableLine(ScreenModel& s, const ConsoleRun* runs, uint32_t count);

/// Blanks the screen in attr, cursor top left (plain: starts a new empty row,
/// nothing is output).
void ScreenClear(ScreenModel& s, uint8_t attr);

/// Ends the output: terminal: resets the attributes when any colour was set;
/// plain: outputs the row being written when anything was put in it. Calling
/// it again adds nothing.
void ScreenFinish(ScreenModel& s);

/// The terminal's attributes were reset by someone else (the program was
/// stopped and resumed): the next glyph sets its colours again.
void ScreenForgetAttribute(ScreenModel& s);

/// The caller wrote bytes[0..written) of the output to standard output: a
/// write cut short (a full disk) can leave it ending inside a line.
void ScreenNoteWritten(ScreenModel& s, const uint8_t* bytes, uint32_t written);

/// Where the run-time error report goes, which schedules search for at the
/// start of a line: a line of its own. Terminal: a line end when the cursor
/// is not in the first column. Plain: the row being written is output first,
/// and a line end when what reached standard output ends inside a line.
void ScreenStartOwnLine(ScreenModel& s);

/// The most bytes ScreenAttributeSequence writes.
constexpr uint32_t ScreenAttributeSequenceMax = 16;
/// The terminal's sequence that sets attr whatever it showed before (the one
/// the model sends after a clear or a forgotten attribute), into out:
/// returns its length.
uint32_t ScreenAttributeSequence(uint8_t attr, uint8_t* out);

/// Plain: shows a line of text (at most 255 bytes, ending with CR LF) on a
/// line of its own (ScreenStartOwnLine), without the 80-column wrap, so that
/// a report in a log file stays one line. The buffer must be empty before
/// the call.
void ScreenPutUnwrappedLine(ScreenModel& s, const uint8_t* text, uint32_t n);
