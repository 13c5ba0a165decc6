// The host kit (common/host_kit/), which every host builds on: the handle
// table, the replacement's guard, the rules an open or a replacement checks
// first, and the new file's name.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "host_kit/handle_table.h"
#include "host_kit/open_rules.h"
#include "host_kit/replace_guard.h"
#include "host_kit/replacement_name.h"

namespace {

struct Entry {
  int value = -1;
  bool replacing = false;
  ReplaceGuard guard{};
};

TEST(HandleTable, OnlyAnOpenHandleIsFound) {
  HandleTable<Entry, 3, 0x100> table{};
  EXPECT_EQ(table.FreeSlot(), 0);
  const HostHandle first = table.Take(0);
  EXPECT_EQ(first, 0x100);
  table[1].value = 7;
  const HostHandle second = table.Take(1);
  table.Take(2);
  EXPECT_EQ(table.FreeSlot(), -1);  // full: TooManyOpenFiles
  ASSERT_NE(table.Lookup(second), nullptr);
  EXPECT_EQ(table.Lookup(second)->value, 7);
  for (HostHandle h : {HostHandle{0}, HostHandle{1}, HostHandle{0xFF}, HostHandle{0x103}, NoHostHandle,
                       HostHandle{INT32_MIN}, HostHandle{INT32_MAX}})
    EXPECT_EQ(table.Lookup(h), nullptr) << h;
  table.Release(table.SlotOf(second));
  EXPECT_EQ(table.Lookup(second), nullptr);
  EXPECT_EQ(table.FreeSlot(), 1);
  EXPECT_NE(table.Lookup(first), nullptr);
}

// A slot taken again starts as a new entry: a guard or state of the handle
// that had it before is gone.
TEST(HandleTable, AReleasedSlotStartsAfresh) {
  HandleTable<Entry, 2> table{};
  const HostHandle h = table.Take(table.FreeSlot());
  table[table.SlotOf(h)].replacing = true;
  ASSERT_TRUE(GuardReplacement(table, h, HostFileState{true, 1, 2, 3, 4}));
  table.Release(table.SlotOf(h));
  EXPECT_FALSE(GuardReplacement(table, h, HostFileState{}));  // no longer open
  const HostHandle again = table.Take(table.FreeSlot());
  ASSERT_EQ(again, h);
  EXPECT_EQ(table.Lookup(again)->value, -1);
  EXPECT_FALSE(table.Lookup(again)->guard.on);
  EXPECT_FALSE(GuardReplacement(table, again, HostFileState{}));  // no replacement
}

TEST(ReplaceGuard, OnlyTheGuardedStateLetsTheCommitGo) {
  const HostFileState guarded{true, 1, 2, 3, 4};
  int asked = 0;
  auto now = [&asked](HostFileState state, uint16_t error) {
    return [&asked, state, error](HostFileState* out) {
      ++asked;
      *out = state;
      return error;
    };
  };
  ReplaceGuard off{};
  EXPECT_FALSE(off.TargetChanged(now(HostFileState{}, 0)));
  EXPECT_EQ(asked, 0);  // an unguarded commit does not look at the file

  ReplaceGuard guard{};
  guard.Set(guarded);
  EXPECT_FALSE(guard.TargetChanged(now(guarded, 0)));
  EXPECT_TRUE(guard.TargetChanged(now(guarded, 5)));  // the state cannot be learnt
  const HostFileState changed[] = {
      {false, 0, 0, 0, 0}, {true, 9, 2, 3, 4}, {true, 1, 9, 3, 4}, {true, 1, 2, 9, 4}, {true, 1, 2, 3, 9},
  };
  for (const HostFileState& c : changed) EXPECT_TRUE(guard.TargetChanged(now(c, 0)));
  EXPECT_EQ(asked, 7);
}

TEST(OpenRules, WhatIsRefusedBeforeAnyFileIsTouched) {
  constexpr HostCreate Existing = HostCreate::OpenExisting;
  constexpr HostCreate New = HostCreate::CreateNew;
  const FoundFile missing{false, false, false, false};
  const FoundFile file{true, false, false, false};
  const FoundFile readOnly{true, false, false, true};
  const FoundFile directory{true, true, false, true};
  const FoundFile device{true, false, true, false};
  struct Case {
    FoundFile found;
    HostCreate create;
    uint8_t access;
    OpenRefusal open;
  };
  const Case cases[] = {
      {missing, Existing, 0, OpenRefusal::None},  // the system's open answers FileNotFound
      {missing, New, 2, OpenRefusal::None},
      {file, Existing, 2, OpenRefusal::None},
      {file, New, 0, OpenRefusal::Exists},
      {readOnly, Existing, 0, OpenRefusal::None},
      {readOnly, Existing, 1, OpenRefusal::ReadOnly},
      {readOnly, Existing, 2, OpenRefusal::ReadOnly},
      {readOnly, New, 0, OpenRefusal::ReadOnly},  // read-only before "exists"
      {directory, Existing, 0, OpenRefusal::Directory},
      {directory, New, 2, OpenRefusal::Directory},
      {device, Existing, 0, OpenRefusal::Device},
  };
  for (const Case& c : cases) EXPECT_EQ(RefuseOpen(c.found, c.create, c.access), c.open) << &c - cases;

  EXPECT_EQ(RefuseReplacement(missing), OpenRefusal::None);
  EXPECT_EQ(RefuseReplacement(file), OpenRefusal::None);
  EXPECT_EQ(RefuseReplacement(readOnly), OpenRefusal::ReadOnly);
  EXPECT_EQ(RefuseReplacement(directory), OpenRefusal::Directory);
  EXPECT_EQ(RefuseReplacement(device), OpenRefusal::Device);
}

TEST(ReplacementName, TheSuffixFollowsThePathWhenItFits) {
  const std::string target = "C:\\BBS\\CALLERS.LOG";
  const std::string name = target + ".~rewrite-4711-2~.tmp";
  char out[64];
  ASSERT_TRUE(ReplacementName(target.c_str(), 4711, 2, out, name.size() + 1));
  EXPECT_EQ(std::string(out), name);
  EXPECT_FALSE(ReplacementName(target.c_str(), 4711, 2, out, name.size()));  // no room for the NUL

  wchar_t wide[64];
  ASSERT_TRUE(ReplacementName(L"CALLERS.LOG", 1, 0, wide, 64));
  EXPECT_EQ(std::wstring(wide), L"CALLERS.LOG.~rewrite-1~.tmp");
}

TEST(ReplacementName, TheShortFormKeepsTheDirectoryAndEightLetters) {
  struct Case {
    const char* target;
    const char* name;  // nullptr: no name
  };
  const Case cases[] = {
      {"C:\\BBS\\CALLERS.LOG", "C:\\BBS\\CALLERS.$$$"},
      {"CALLERS", "CALLERS.$$$"},
      {"A:LONGFILENAME.TXT", "A:LONGFILE.$$$"},
      {"C:\\BBS.DIR\\LOG", "C:\\BBS.DIR\\LOG.$$$"},
      {"C:\\BBS\\", nullptr},
      {"C:\\BBS\\.LOG", nullptr},
  };
  for (const Case& c : cases) {
    char out[128];
    const bool made = ShortReplacementName(c.target, out, sizeof out);
    EXPECT_EQ(made, c.name != nullptr) << c.target;
    if (made && c.name != nullptr) {
      EXPECT_EQ(std::string(out), c.name) << c.target;
    }
  }
  char small[12];
  EXPECT_TRUE(ShortReplacementName("CALLERS.LOG", small, 12));  // "CALLERS.$$$" and its NUL
  EXPECT_FALSE(ShortReplacementName("CALLERS.LOG", small, 11));
}

}  // namespace
