// The banner that opens both programs' screens (banner.h): one line of
// coloured pieces through ColorWrite, so that it shows alike on the DOS
// screen, in a Windows console and on a terminal, and leaves yellow in
// force, the colour that the note of a missing configuration file is shown
// in.
#include "banner.h"

#include "board_bytes.h"
#include "color_writer.h"
#include "console.h"

namespace {

// What the programs are and where they run, the same in both: with the
// longest title and version it still leaves the banner within 79 columns, so
// that the line ends before the screen would wrap it.
const char BannerCredit[] = " in C++ for DOS, Windows and Linux";

}  // namespace

void WriteBanner(const char* title, const char* version, const char* years) {
  ColorWrite(14, Text(title));
  ColorWrite(15, Text("-"));
  ColorWrite(13, Text(version));
  if (years != nullptr) {
    ColorWrite(9, Char(BannerSquareByte));
    ColorWrite(11, Text(years));
  }
  ColorWrite(9, Char(BannerSquareByte));
  ColorWrite(14, Text(BannerCredit));
  EndLine();
  EndLine();
}
