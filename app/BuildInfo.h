// The version and the commit the binary was built from. The commit is
// written at every build (cmake/BuildInfo.cmake), not at configure time, so a
// rebuilt binary never reports an older commit.
#pragma once

namespace BuildInfo {

inline constexpr const char* kVersion = SCRUB_VERSION;
// The short commit id, with "-dirty" for a tree with uncommitted changes;
// "unknown" outside a git checkout.
const char* Commit();

}  // namespace BuildInfo
