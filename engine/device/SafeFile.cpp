/*
 * Writes files through POSIX calls so that a target is replaced whole or left alone. Replace joins
 * the steps: CreateFresh opens the temporary, WriteSyncClose fills it, rename puts it over the
 * target and SyncFolder follows. The descriptor passes from CreateFresh to the caller and on to
 * WriteSyncClose, which closes it on every path. error must not be null, since failures write to
 * it unchecked.
 */
#include "engine/device/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string Errno(int e) {
    return std::strerror(e);
}

}  // namespace

int SafeFile::CreateFresh(const std::filesystem::path& path, std::string* error) {
    // A temporary left by a crash, or a link planted in its place.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *error = "cannot remove " + path.string() + ": " + Errno(errno);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) *error = "cannot create " + path.string() + ": " + Errno(errno);
    return fd;
}

bool SafeFile::WriteSyncClose(int fd, std::span<const uint8_t> bytes, const std::filesystem::path& path,
                              std::string* error) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from done; a call interrupted
        // by a signal is repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so a full disk is reported for it.
        if (n <= 0) {
            *error = "cannot write " + path.string() + ": " + Errno(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the rename in Replace: otherwise the new name could reach the disk before
    // its data does.
    if (::fsync(fd) != 0) {
        *error = "cannot sync " + path.string() + ": " + Errno(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        *error = "cannot close " + path.string() + ": " + Errno(errno);
        return false;
    }
    return true;
}

bool SafeFile::Replace(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                       std::string* error) {
    std::filesystem::path temp = path;
    // Appends to the file name, so a/b becomes a/b.tmp. The temporary stays in the target's
    // folder, as rename works only within one file system.
    temp += ".tmp";
    const int fd = CreateFresh(temp, error);
    if (fd < 0) return false;
    if (!WriteSyncClose(fd, bytes, temp, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot replace " + path.string() + ": " + Errno(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is in place; a folder that cannot be synced only makes
    // the rename less durable, so it does not turn the write into a failure.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string ignored;
    SyncFolder(folder, &ignored);
    return true;
}

bool SafeFile::Replace(const std::filesystem::path& path, std::string_view text, std::string* error) {
    return Replace(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

bool SafeFile::SyncFolder(const std::filesystem::path& folder, std::string* error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open folder " + folder.string() + ": " + Errno(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    // The message is built before close, which could overwrite errno.
    if (!ok) *error = "cannot sync folder " + folder.string() + ": " + Errno(errno);
    ::close(fd);
    return ok;
}

}  // namespace engine
