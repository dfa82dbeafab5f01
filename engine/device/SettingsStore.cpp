/*
 * Keeps integer settings in a map and writes the whole map to disk on each change, as a
 * checksummed file with a rising generation number. The constructor loads the newer good one of
 * the file and its ".prev" twin. Save writes a temporary, moves the current file to ".prev" and
 * then the temporary into place. The getters and setters hold _mutex throughout, Save included, so
 * Save must not lock it again. A store without a path lives in memory only, and its Save does
 * nothing and reports success.
 */
#include "engine/device/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/device/Crc32.h"
#include "engine/device/SafeFile.h"

namespace engine {

namespace {

// Layout, little-endian:
//   0  "SCRS"   4  version u32   8  generation u64   16 entry count u32
//   20 body length u32   24 body   24+len CRC-32 of bytes [0, 24+len)
// Body entry: key length u32, key bytes, value i32.
constexpr uint8_t kMagic[4] = {'S', 'C', 'R', 'S'};
// 4 magic + 4 version + 8 generation + 4 count + 4 body length.
constexpr size_t kHeaderSize = 24;
constexpr size_t kTrailerSize = 4;

// Goes byte by byte, lowest first, so the file does not depend on the machine's byte order:
// 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t GetU64(const uint8_t* p) {
    return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32;
}

std::string Errno(int err) {
    return std::strerror(err);
}

// Appends to the file name itself, so a/b with ".prev" becomes a/b.prev in the same folder, where
// rename can move files between the names.
std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path p = file;
    p += suffix;
    return p;
}

// Missing is kept apart from Failed because it is normal, as on a first start, and leaves nothing
// to set aside.
enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        *error = "cannot open: " + Errno(errno);
        return ReadResult::Failed;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the checks below concern the very file that
    // is read.
    if (::fstat(fd, &st) != 0) {
        *error = "cannot stat: " + Errno(errno);
        ::close(fd);
        return ReadResult::Failed;
    }
    // open succeeds on a folder when only reading is asked for, so the type is checked here.
    if (!S_ISREG(st.st_mode)) {
        *error = "not a regular file";
        ::close(fd);
        return ReadResult::Failed;
    }
    // Comes before the resize, so an oversized file costs no memory.
    if (static_cast<uint64_t>(st.st_size) > SettingsStore::kMaxFileSize) {
        *error = "file too large (" + std::to_string(st.st_size) + " bytes)";
        ::close(fd);
        return ReadResult::Failed;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = "read failed: " + Errno(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;  // shrank under us; the length check will catch it
        done += static_cast<size_t>(n);
    }
    // Cuts the buffer to the bytes that arrived, so no zero filling is taken for file content.
    bytes.resize(done);
    ::close(fd);
    return ReadResult::Ok;
}

// A new file, never through a link planted at the temporary's name.
bool WriteAllAndSync(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                     std::string* error) {
    const int fd = SafeFile::CreateFresh(path, error);
    if (fd < 0) return false;
    return SafeFile::WriteSyncClose(fd, bytes, path, error);
}

// Renames a damaged file out of the way so it is never taken for good again
// and never rotated over the last good generation.
void SetAside(const std::filesystem::path& path, const std::string& reason) {
    // The rename replaces an earlier ".corrupt" file, so only the latest damaged copy is kept for
    // each path.
    std::filesystem::path aside = WithSuffix(path, ".corrupt");
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        Log::Error("SettingsStore: " + path.string() + " is damaged (" + reason + "); set aside as " +
                   aside.string());
    } else {
        Log::Error("SettingsStore: " + path.string() + " is damaged (" + reason +
                   ") and could not be set aside: " + Errno(errno));
    }
}

// Reads one candidate file; logs and sets it aside when it is damaged.
std::optional<SettingsStore::Contents> ReadCandidate(const std::filesystem::path& path, bool* damaged) {
    std::vector<uint8_t> bytes;
    std::string error;
    // damaged is only ever raised here, never cleared, so Load can pass one flag to both of its
    // calls and learn whether either file was bad.
    switch (ReadWholeFile(path, bytes, &error)) {
        case ReadResult::Missing:
            return std::nullopt;
        case ReadResult::Failed:
            SetAside(path, error);
            *damaged = true;
            return std::nullopt;
        case ReadResult::Ok:
            break;
    }
    auto contents = SettingsStore::Parse(bytes, &error);
    if (!contents) {
        SetAside(path, error);
        *damaged = true;
    }
    return contents;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) : _file(std::move(file)) {
    if (_file.empty()) return;
    // Needs no lock, as no other thread can hold the object while it is being built.
    Load();
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    // An unchanged value costs no write, unless the last write failed: then the file lags behind
    // the map, and setting the same value again retries it.
    if (it != _values.end() && it->second == value && _lastWriteOk) return;
    // The map changes before the save, so the new value counts for this run even if the disk
    // refuses it.
    _values[key] = value;
    Save();
}

bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return _values.count(key) != 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    // erase gives 0 for an absent key, which needs no write unless an earlier one failed.
    if (_values.erase(key) == 0 && _lastWriteOk) return;
    Save();
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(_mutex);
    // A store still at generation 0, such as one that found no file, is saved even when empty, so
    // that an empty file then exists.
    if (_values.empty() && _lastWriteOk && _generation > 0) return;
    _values.clear();
    Save();
}

uint64_t SettingsStore::Generation() const {
    std::lock_guard lock(_mutex);
    return _generation;
}

bool SettingsStore::LastWriteSucceeded() const {
    std::lock_guard lock(_mutex);
    return _lastWriteOk;
}

void SettingsStore::Load() {
    const auto prevPath = WithSuffix(_file, ".prev");
    const auto tmpPath = WithSuffix(_file, ".tmp");
    // A temporary left by a crash was never committed.
    ::unlink(tmpPath.c_str());

    bool damaged = false;
    auto current = ReadCandidate(_file, &damaged);
    // Read even when the current file is good, so a damaged twin is found and set aside too.
    auto previous = ReadCandidate(prevPath, &damaged);
    const Contents* best = nullptr;
    const std::filesystem::path* from = nullptr;
    if (current) {
        best = &*current;
        from = &_file;
    }
    // On equal generations the current file wins. With 7 in the current file and 6 in ".prev", 7
    // is used; if a crash between Save's two renames left only ".prev", 6 is used.
    if (previous && (!best || previous->generation > best->generation)) {
        best = &*previous;
        from = &prevPath;
    }
    if (best) {
        _values = best->values;
        _generation = best->generation;
    }
    // Say what the store went on with whenever it did not simply read the newest file.
    if (!best && damaged) {
        Log::Error("SettingsStore: no good generation of " + _file.string() +
                   " is left; starting from defaults");
    } else if (best && (damaged || from != &_file)) {
        Log::Info("SettingsStore: continuing from generation " + std::to_string(_generation) + " in " +
                  from->string());
    }
}

// The caller holds _mutex. Each failure logs its reason, clears _lastWriteOk and leaves
// _generation alone.
bool SettingsStore::Save() {
    if (_file.empty()) return true;
    std::string error;
    const auto folder = _file.has_parent_path() ? _file.parent_path() : std::filesystem::path(".");
    const auto prevPath = WithSuffix(_file, ".prev");
    const auto tmpPath = WithSuffix(_file, ".tmp");

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::Error("SettingsStore: could not save " + _file.string() + ": cannot create folder " +
                   folder.string() + ": " + ec.message());
        _lastWriteOk = false;
        return false;
    }

    // The new number goes into this copy, and _generation follows only after the last rename. A
    // save that fails at generation 7 leaves 7, and the next attempt writes 8 again.
    Contents next{_generation + 1, _values};
    const std::vector<uint8_t> bytes = Serialize(next);
    // A file the loader would refuse must never replace a good one.
    if (bytes.size() > kMaxFileSize) {
        Log::Error("SettingsStore: could not save " + _file.string() + ": settings would take " +
                   std::to_string(bytes.size()) + " bytes, more than " + std::to_string(kMaxFileSize));
        _lastWriteOk = false;
        return false;
    }
    // The temporary is complete and synced before the current file is touched, so a crash up to
    // here loses nothing already saved.
    if (!WriteAllAndSync(tmpPath, bytes, &error)) {
        Log::Error("SettingsStore: could not save " + _file.string() + ": " + error);
        ::unlink(tmpPath.c_str());
        _lastWriteOk = false;
        return false;
    }

    // Keep the current file as the previous generation only if it is good;
    // a damaged one must not push the last good generation out.
    std::vector<uint8_t> current;
    std::string readError;
    switch (ReadWholeFile(_file, current, &readError)) {
        case ReadResult::Missing:
            break;
        case ReadResult::Failed:
            SetAside(_file, readError);
            break;
        case ReadResult::Ok:
            if (!Parse(current, &readError)) {
                SetAside(_file, readError);
            } else if (::rename(_file.c_str(), prevPath.c_str()) != 0) {
                // Not fatal: the new file then replaces the current one directly, and ".prev"
                // keeps what it held.
                Log::Error("SettingsStore: could not keep " + prevPath.string() + ": " + Errno(errno));
            }
            break;
    }

    // The current file may already have moved to ".prev", so for a moment nothing bears its name.
    // A crash or a failure here still leaves that generation for Load to find.
    if (::rename(tmpPath.c_str(), _file.c_str()) != 0) {
        Log::Error("SettingsStore: could not save " + _file.string() + ": rename failed: " + Errno(errno));
        ::unlink(tmpPath.c_str());
        _lastWriteOk = false;
        return false;
    }
    // Only logged, since the new file is already in place and readable.
    if (!SafeFile::SyncFolder(folder, &error)) Log::Error("SettingsStore: " + error);
    _generation = next.generation;
    _lastWriteOk = true;
    return true;
}

// Sizes the buffer first, then fills it in one pass. A single entry with a 3-byte key takes 4 + 3
// + 4 = 11 bytes, which makes a file of 24 + 11 + 4 = 39 bytes.
std::vector<uint8_t> SettingsStore::Serialize(const Contents& contents) {
    size_t bodyLength = 0;
    for (const auto& entry : contents.values) bodyLength += 4 + entry.first.size() + 4;
    std::vector<uint8_t> out(kHeaderSize + bodyLength + kTrailerSize);
    uint8_t* p = out.data();
    std::memcpy(p, kMagic, sizeof kMagic);
    PutU32(p + 4, kFormatVersion);
    PutU64(p + 8, contents.generation);
    PutU32(p + 16, static_cast<uint32_t>(contents.values.size()));
    PutU32(p + 20, static_cast<uint32_t>(bodyLength));
    size_t at = kHeaderSize;
    for (const auto& [key, value] : contents.values) {
        PutU32(p + at, static_cast<uint32_t>(key.size()));
        at += 4;
        // The file stores a key as its length and its bytes, no terminator.
        std::memcpy(p + at, key.data(), key.size());  // NOLINT(bugprone-not-null-terminated-result)
        at += key.size();
        // Negative values go through their two's complement form: -1 is stored as FF FF FF FF, and
        // Parse casts it back to -1.
        PutU32(p + at, static_cast<uint32_t>(value));
        at += 4;
    }
    // at now stands at the end of the body, so the checksum covers the header and all entries but
    // not itself.
    PutU32(p + at, Crc32::Compute(std::span<const uint8_t>(out.data(), at)));
    return out;
}

// Works from the outside in: size, magic, length and checksum must hold before an entry is read.
// The contents are returned only when the entries fill the body exactly, so a caller never gets
// part of a file.
std::optional<SettingsStore::Contents> SettingsStore::Parse(std::span<const uint8_t> bytes,
                                                            std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Contents> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // From here on the fixed header fields can be read without further checks.
    if (bytes.size() < kHeaderSize + kTrailerSize) {
        return fail("too short: " + std::to_string(bytes.size()) + " bytes");
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("not a settings file");
    const uint8_t* p = bytes.data();
    const uint32_t bodyLength = GetU32(p + 20);
    // Summed in 64 bits so that a huge length cannot wrap round to a match. A 39-byte file must
    // say 11.
    if (static_cast<uint64_t>(bodyLength) + kHeaderSize + kTrailerSize != bytes.size()) {
        return fail("length mismatch: header says " + std::to_string(bodyLength) + " body bytes, file has " +
                    std::to_string(bytes.size()) + " bytes");
    }
    const size_t crcAt = kHeaderSize + bodyLength;
    // Checked before the version, so a damaged version field is reported as damage and not as an
    // unsupported format.
    if (Crc32::Compute(bytes.first(crcAt)) != GetU32(p + crcAt)) return fail("checksum mismatch");
    const uint32_t version = GetU32(p + 4);
    if (version != kFormatVersion) return fail("unsupported format version " + std::to_string(version));

    Contents contents;
    contents.generation = GetU64(p + 8);
    const uint32_t count = GetU32(p + 16);
    size_t at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes crcAt, so the subtraction cannot wrap.
        if (crcAt - at < 4) return fail("entry " + std::to_string(i) + " cut short");
        const uint32_t keyLength = GetU32(p + at);
        at += 4;
        // Covers the key and its 4-byte value together. The sum is taken in 64 bits, since a key
        // length of 0xFFFFFFFF plus 4 would wrap to 3 in 32 bits and pass.
        if (crcAt - at < static_cast<uint64_t>(keyLength) + 4) {
            return fail("entry " + std::to_string(i) + " cut short");
        }
        std::string key(reinterpret_cast<const char*>(p + at), keyLength);
        at += keyLength;
        const int value = static_cast<int>(GetU32(p + at));
        at += 4;
        // emplace keeps the first value and reports false for a repeated key. Serialize writes
        // from a map, so it never produces one.
        if (!contents.values.emplace(std::move(key), value).second) {
            return fail("duplicate key in entry " + std::to_string(i));
        }
    }
    // Catches a count that is too low; one that is too high has already failed above as an entry
    // cut short.
    if (at != crcAt) return fail("trailing bytes after " + std::to_string(count) + " entries");
    return contents;
}

}  // namespace engine
