// Writing files in the data folder so that neither a crash nor a planted link
// can do harm: a new file is created only where nothing is (an existing file
// or symbolic link is never opened, let alone followed), and a file is
// replaced by writing a temporary beside it, syncing it, renaming it into
// place and syncing the folder, so a reader sees the old file or the new
// one, whole, also after a power cut.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class SafeFile {
  public:
    // Opens path for writing as a new file (mode 0644). Whatever is already
    // at path, a link included, is removed first (the entry itself, never
    // what a link names); if something appears there again before the
    // open, the open fails. -1 with the reason on failure.
    static int CreateFresh(const std::filesystem::path& path, std::string* error);
    // Writes all of bytes, then fsyncs and closes fd (closed on failure too).
    static bool WriteSyncClose(int fd, std::span<const uint8_t> bytes, const std::filesystem::path& path,
                               std::string* error);
    // Replaces path with bytes through path + ".tmp" (see above). The
    // folder must exist. False with the reason (the system's, such as "No
    // space left on device") on failure; path is then left as it was.
    static bool Replace(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        std::string* error);
    static bool Replace(const std::filesystem::path& path, std::string_view text, std::string* error);
    // fsync of a folder, so a rename in it survives a power cut.
    static bool SyncFolder(const std::filesystem::path& folder, std::string* error);
};

}  // namespace engine
