// What an open or a replacement refuses before it touches a file
// (open_rules.h).
#include "open_rules.h"

OpenRefusal RefuseReplacement(const FoundFile& found) {
  if (!found.exists) return OpenRefusal::None;
  if (found.directory) return OpenRefusal::Directory;
  if (found.device) return OpenRefusal::Device;
  if (found.readOnly) return OpenRefusal::ReadOnly;
  return OpenRefusal::None;
}

OpenRefusal RefuseOpen(const FoundFile& found, HostCreate create, uint8_t access) {
  if (!found.exists) return OpenRefusal::None;
  if (found.directory) return OpenRefusal::Directory;
  if (found.device) return OpenRefusal::Device;
  // CreateNew counts as a write whatever access says, while OpenExisting with access 0 does not,
  // so a read-only file can still be opened for reading.
  const bool writes = create != HostCreate::OpenExisting || access == 1 || access == 2;
  // Tested before Exists, so CreateNew over an existing read-only file is refused as ReadOnly
  // (AccessDenied) and not as Exists (FileExists).
  if (writes && found.readOnly) return OpenRefusal::ReadOnly;
  if (create == HostCreate::CreateNew) return OpenRefusal::Exists;
  return OpenRefusal::None;
}
