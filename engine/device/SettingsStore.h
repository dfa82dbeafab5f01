// Integer settings by key, kept in one file.
//
// Invariants:
// - Every change is on disk before the call returns: the new state goes to
//   <file>.tmp, is fsynced, the current file becomes <file>.prev, the
//   temporary is renamed over <file> and the folder is fsynced. A crash at any
//   point leaves either the old or the new state readable.
// - Each file carries a magic, a format version, a generation number and a
//   CRC-32 over everything before it. Loading takes the valid file with the
//   highest generation; a damaged or unreadable one is renamed to
//   <name>.corrupt with an error line and never written over a good file.
// - A write that fails (disk full, read-only folder) logs an error and keeps
//   the value in memory; nothing is thrown.
// - The default-constructed store lives in memory only.
// Thread-safe; meant for the main thread, where writes are rare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class SettingsStore {
  public:
    // Reads the newest good generation of the file (and its .prev); creates
    // nothing until the first write.
    explicit SettingsStore(std::filesystem::path file);
    // A store that never touches the disk.
    SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Empty for an in-memory store.
    const std::filesystem::path& File() const { return _file; }
    // Generation of the state last loaded or written; 0 before any.
    uint64_t Generation() const;
    // False when the last write did not reach the disk.
    bool LastWriteSucceeded() const;

    // The on-disk form, exposed for the tools that check it.
    struct Contents {
        uint64_t generation = 0;
        std::map<std::string, int> values;
    };
    static std::vector<uint8_t> Serialize(const Contents& contents);
    // Never throws; on failure says why in *error.
    static std::optional<Contents> Parse(std::span<const uint8_t> bytes, std::string* error);

    static constexpr uint32_t kFormatVersion = 1;
    static constexpr size_t kMaxFileSize = size_t{16} * 1024 * 1024;

  private:
    void Load();
    // Writes the in-memory state as the next generation; false on failure.
    bool Save();

    std::filesystem::path _file;
    std::map<std::string, int> _values;
    uint64_t _generation = 0;
    bool _lastWriteOk = true;
    mutable std::mutex _mutex;
};

}  // namespace engine
