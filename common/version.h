// The release of both programs: what --version shows and what the package,
// the archives and the manual pages are named with. CMake reads the number
// from this line (cmake/version.cmake), so it is written in one place only.
#pragma once

constexpr char BoardVersion[] = "1.0.0";
