// Text and record files as the board's programs use them, and the automatic
// stop: a failing file operation ends the program with a run-time error
// report, unless the caller switched the stop off to look at the outcome
// itself with TakeIoError.
//
// Text files follow DOS rules: a line ends at CR, with one LF right after it
// belonging to the line end; a lone LF is an ordinary byte; byte 26 ends the
// file; reading past the end gives empty texts and 0. A file written on a
// Unix host has bare LF line ends and would read as one single line, so a
// file whose first line end is a lone LF is read with LF as its line end
// (a CR right before the LF then belongs to the line end too). Lines are
// always written with CR LF.
#pragma once

#include <cstdint>

#include "host.h"
#include "short_string.h"

/// Open-mode byte for record files: bits 0-2 access, 4-6 sharing, as DOS's
/// function 3Dh takes it; 2 (read/write, compatibility) at the start.
extern uint8_t RecordOpenMode;
/// Read/write, deny none: the board and its other programs may have the file
/// open at the same time (LASTON.DAT, and the mode every step goes back to).
constexpr uint8_t ReadWriteDenyNone = 0x42;
/// Read/write, deny write: while the file is open here, others may only read
/// it (STATUS.DAT, while its last caller is written).
constexpr uint8_t ReadWriteDenyWrite = 0x22;

/// Switches the automatic stop on (the default) or off.
void SetAutomaticStop(bool on);
/// The outcome of the operations run since the stop was switched off
/// (0 = success, else the first error number); clears it.
uint16_t TakeIoError();
/// Writes "Runtime error NNN at <operation> <name>." and ends the program
/// with code as its exit code.
[[noreturn]] void RuntimeError(uint16_t code, const char* operation, const Str& name);
/// The same report with detail as its text in brackets, for a stop that is
/// the program's own decision rather than a failing call's.
[[noreturn]] void RuntimeError(uint16_t code, const char* operation, const Str& name, const Str& detail);

/// The bytes a text file moves per read or write call. A bigger buffer makes
/// fewer calls for the same bytes; a build with little memory chooses a
/// smaller one (the DOS build, whose code, data and stack share 64 KiB).
#ifndef BOARD_TEXT_BUFFER_SIZE
#define BOARD_TEXT_BUFFER_SIZE 65536
#endif
constexpr int TextBufferSize = BOARD_TEXT_BUFFER_SIZE;

/// Marks a file-scope object of which no byte is ever read before it is
/// written, such as a TextFile that nothing touches before its first open
/// (every open sets each field but the buffer, and the buffer is read only
/// where a read or a write has filled it): a build whose start code zeroes
/// the uninitialised data itself, the DOS program at one step per four
/// bytes, leaves such objects out of it. Nothing elsewhere.
#ifndef BOARD_NOT_ZEROED
#define BOARD_NOT_ZEROED
#endif

struct TextFile {
  HostHandle handle;
  bool isOpen;
  bool writing;
  bool replacing;       // a new file beside the old one, put in place by CloseFile
  bool lfLines;         // lines end at LF (a file from a Unix host)
  uint16_t writeError;  // the first write that failed: a replacement is then
                        // never put in place
  int pos;              // next unread byte in buf
  int count;            // bytes held in buf
  int textEndAt;        // reading: buf[pos..textEndAt) holds no byte 26, and at
                        // textEndAt stands a 26 or the end of what buf holds;
                        // below pos when that is not known
  uint64_t filePos;     // where in the file the host's next read or write goes
  uint8_t buf[TextBufferSize];
  Str name;  // the path as given, for the report
};

/// Opens an existing text file read-only, whatever RecordOpenMode says. With
/// the automatic stop off only the open itself reports to TakeIoError: the
/// first reads, which look for the file's line ends, stop the program on
/// failure like every other read.
void OpenTextForReading(TextFile& f, const Str& path);
/// OpenTextForReading, but reading starts at byte pos of the file, under the
/// line ends given: for a caller that knows the file's bytes before pos (it
/// wrote them), so that none of them is read again. Lines are then read from
/// pos on as they would be from the start, when pos is the start of a line.
void OpenTextForReadingAt(TextFile& f, const Str& path, uint64_t pos, bool lfLines);
/// Starts reading an open text file again from its first byte, as
/// OpenTextForReading does.
void RewindText(TextFile& f);
/// Starts a new text file that replaces the one at path when CloseFile
/// succeeds; until then, and on every failure, the old file stays as it was:
/// a replacement with a failed write is never put in place. A read-only old
/// file fails with AccessDenied.
void ReplaceTextFile(TextFile& f, const Str& path);
/// Bytes up to the line end or byte 26, at most n; the rest stays unread.
Str ReadText(TextFile& f, int n);
/// ReadText into to[0..n): returns how many bytes were taken (n at most 255).
int ReadText(TextFile& f, uint8_t* to, int n);
/// Passes the rest of the line and its line end; stops before byte 26.
void SkipLine(TextFile& f);
/// ReadText into to[0..n), then SkipLine: the line's first n bytes, and the
/// read position past its end. Returns how many bytes were taken.
int ReadLine(TextFile& f, uint8_t* to, int n);
/// Skips bytes of value 32 or less but 26, then reads the following bytes
/// above 32 (at most 32) as a number: 0 when there are none, InvalidNumber
/// when they are no number.
int32_t ReadInteger(TextFile& f);
/// No byte left, or the next one is 26.
bool AtFileEnd(TextFile& f);
/// Appends s.
void WriteText(TextFile& f, const Str& s);
/// Appends the n bytes at bytes.
void WriteText(TextFile& f, const uint8_t* bytes, int n);
/// Appends CR LF.
void EndLine(TextFile& f);
/// Writes out buffered text and closes; a replacement is put in place here.
void CloseFile(TextFile& f);

/// Where f stands in its file: the byte that reading takes next (at the end
/// of the text, its end: the file's length, or the byte 26 that ends it), or
/// that writing writes next.
uint64_t TextFilePosition(const TextFile& f);
/// Moves f to byte pos of its file: reading reads on from there, writing
/// (after what is buffered has been written out) writes over what follows.
void SeekTextFile(TextFile& f, uint64_t pos);
/// The state of the file at path now, to tell later whether another program
/// has changed it (a missing file has one too: exists false).
HostFileState FileStateOf(const Str& path);
/// CloseFile of a replacement that is put in place only while the file at
/// its path is still as state describes: true when it is in place. False when
/// another program has changed that file: f is then still open for writing,
/// at its end, to be written on and closed again, or abandoned.
bool CloseFileUnchanged(TextFile& f, const HostFileState& state);
/// Throws a replacement away, the old file staying as it was (any other file
/// is closed, taking no notice of a failure).
void AbandonFile(TextFile& f);

struct RecordFile {
  HostHandle handle;
  bool isOpen;
  uint16_t size;  // bytes per record
  Str name;
};

/// Opens an existing file with RecordOpenMode.
void OpenRecordFile(RecordFile& f, const Str& path, uint16_t recordSize);
/// Creates a file that does not exist yet, for reading and writing:
/// FileExists when one of that name exists (AccessDenied when it is
/// read-only), so that a file which merely could not be opened is never
/// emptied. Until CloseFile succeeds the file is unfinished, and a stop
/// removes it again.
void CreateNewRecordFile(RecordFile& f, const Str& path, uint16_t recordSize);
/// Reads one record at the position; a short read is DiskReadError.
void ReadRecord(RecordFile& f, void* record);
/// Writes one record at the position; a short write is DiskFull.
void WriteRecord(RecordFile& f, const void* record);
/// Moves to record n.
void SeekRecord(RecordFile& f, uint32_t n);
/// Writes count bytes at offset within record n, leaving the rest of the
/// record on disk as it is, over the count bytes was that the file holds there
/// (as read). A write that fails may have been cut short, its first bytes
/// written (a file-size limit): was is then written back before the failure
/// is taken, so that the file holds the old bytes, never part of the new.
void WriteRecordPart(RecordFile& f, uint32_t n, uint16_t offset, const void* bytes, const void* was,
                     uint16_t count);
/// Closes.
void CloseFile(RecordFile& f);

// The steps that a program takes with the stop off, to look at the outcome
// itself: each switches the stop off, takes its step, switches the stop on
// again and returns TakeIoError (0, or the number of the first failure).

/// OpenTextForReading's outcome: a missing file is no stop.
uint16_t TryOpenTextForReading(TextFile& f, const Str& path);
/// TryOpenTextForReading, the file's state taken right before the open into
/// before (FileStateOf), so that a file put in its place at any moment after
/// the open is noticed; failing to take the state fails the step too.
uint16_t TryOpenTextForReading(TextFile& f, const Str& path, HostFileState& before);
/// OpenTextForReadingAt's outcome.
uint16_t TryOpenTextForReadingAt(TextFile& f, const Str& path, uint64_t pos, bool lfLines);
/// OpenRecordFile's outcome.
uint16_t TryOpenRecordFile(RecordFile& f, const Str& path, uint16_t recordSize);
/// CloseFile, taking no notice of a failure: for a file that was only read.
void CloseQuietly(TextFile& f);
void CloseQuietly(RecordFile& f);
