// The guard of a replacement (Host::replaceGuard): the state the file to be
// replaced must still be in when the replacement is committed, so that a
// file another program changed meanwhile is not lost under the new one. The
// bookkeeping is every host's; each learns the file's state in its own way.
#pragma once

#include "../host.h"

struct ReplaceGuard {
  bool on;                  // false: the replacement is committed whatever the file's state
  HostFileState unchanged;  // the state the file must still be in

  void Set(const HostFileState& state) {
    on = true;
    unchanged = state;
  }

  /// Whether a guarded replacement must not be put in place: the file is no
  /// longer as unchanged says, or its state cannot be learnt. stateOf(&now)
  /// gives the file's state now and answers 0, or an error of the host's;
  /// it is asked only when the guard is on.
  template <typename StateOf>
  bool TargetChanged(StateOf stateOf) const {
    if (!on) return false;
    HostFileState now;
    return stateOf(&now) != 0 || !SameFileState(now, unchanged);
  }
};

/// Host::replaceGuard for a host whose table entries (Table::Lookup) have
/// replacing (from replaceBegin, not committed yet) and guard: false when h
/// is no pending replacement (InvalidHandle).
template <typename Table>
bool GuardReplacement(Table& files, HostHandle h, const HostFileState& unchanged) {
  auto* f = files.Lookup(h);
  if (f == nullptr || !f->replacing) return false;
  f->guard.Set(unchanged);
  return true;
}
