// The table of a host's open files, for every host whose handles are its
// own numbers rather than the system's: Count slots, each free or taken, a
// HostHandle being First plus the slot's index. What a slot holds (a file
// descriptor, a Windows handle, a dry run's file) is the host's Entry; a
// free slot's entry is Entry{}.
#pragma once

#include <cstdint>

#include "../host.h"

template <typename Entry, int Count, HostHandle First = 0>
class HandleTable {
 public:
  /// How many handles may be open at once; one more open fails with
  /// TooManyOpenFiles.
  static constexpr int MaxHandles = Count;

  /// The entry of handle h while it is open; nullptr for every other number
  /// (InvalidHandle).
  Entry* Lookup(HostHandle h) {
    const int64_t slot = int64_t{h} - First;
    if (slot < 0 || slot >= Count || !taken_[slot]) return nullptr;
    return &entries_[slot];
  }

  /// The first free slot; -1 when every slot is taken.
  int FreeSlot() const {
    for (int i = 0; i < Count; ++i)
      if (!taken_[i]) return i;
    return -1;
  }

  /// The entry of slot, taken or free: a host may fill a free slot's entry
  /// before it takes the slot.
  Entry& operator[](int slot) { return entries_[slot]; }
  bool Taken(int slot) const { return taken_[slot]; }

  /// Takes slot: its handle (returned) is open from now on.
  HostHandle Take(int slot) {
    taken_[slot] = true;
    return HandleOf(slot);
  }
  /// Frees slot: its handle is no longer open and its entry is Entry{}.
  void Release(int slot) {
    taken_[slot] = false;
    entries_[slot] = Entry{};
  }
  /// Frees every slot.
  void ReleaseAll() {
    for (int i = 0; i < Count; ++i) Release(i);
  }

  static constexpr HostHandle HandleOf(int slot) { return First + slot; }
  /// The slot of handle h, which Lookup found open.
  static constexpr int SlotOf(HostHandle h) { return static_cast<int>(h - First); }

 private:
  Entry entries_[Count];
  bool taken_[Count];
};
