/*
 * Puts whole texts on disk so that a failure does not cost the user the old or the new one.
 * WriteBeside is the common first step: it makes a synced temporary file in the target's folder.
 * ReplaceFile then renames it over the target or copies the text into a file with several names,
 * while CreateWholeFile links it to a name that must still be free. RegularFile comes before
 * ReplaceFile, supplying the resolved target and the status it relies on.
 */
#include "tools/quintrel/whole_file_write.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tool {

namespace {

// Writes the whole text to fd; false when any of it could not be written.
bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    // write may take less than it is offered: if 6 of 10 bytes go through, the next call starts at
    // offset 6 with 4 left. An interrupted call is repeated, and empty text succeeds without a
    // call.
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// A synced file beside path holding text, with the given mode; its name in
// *temporary. False with the reason in *error.
bool WriteBeside(const std::string& path, const std::string& text, mode_t mode, uid_t owner,
                 gid_t group, bool keepOwner, std::string* temporary, std::string* error) {
    // "dir/a.tx" gives "dir/.a.tx.quintrel-XXXXXX", where mkstemp fills in the X's in place. It
    // has to be the same folder, since neither rename nor link can cross file systems.
    const std::filesystem::path place(path);
    *temporary = (place.parent_path().empty() ? std::filesystem::path(".") : place.parent_path()) /
                 ("." + place.filename().string() + ".quintrel-XXXXXX");
    const int fd = mkstemp(temporary->data());
    if (fd < 0) {
        *error = std::string("cannot create a file beside it (") + std::strerror(errno) + ")";
        return false;
    }
    // mkstemp makes the file with mode 0600, so the wanted mode is set explicitly. The mask drops
    // the file type bits that st_mode carries.
    bool complete = fchmod(fd, mode & 07777) == 0;
    // Only root may give a file away; anyone else's files are their own.
    if (complete && keepOwner && geteuid() == 0) {
        complete = fchown(fd, owner, group) == 0;
    }
    complete = complete && WriteAll(fd, text) && fsync(fd) == 0;
    // close stands first in the test so that the descriptor is released on failure too, and
    // because a late write error may show up there.
    if (close(fd) != 0 || !complete) {
        unlink(temporary->c_str());
        *error = "cannot write the new text";
        return false;
    }
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& target, const struct stat& info, const std::string& text,
                 std::string* error) {
    std::string temporary;
    if (!WriteBeside(target, text, info.st_mode, info.st_uid, info.st_gid, true, &temporary,
                     error)) {
        return false;
    }
    // Renaming would give this one name a new inode and leave the other hard links on the old
    // text, so it is used when there are no others.
    if (info.st_nlink <= 1) {
        if (std::rename(temporary.c_str(), target.c_str()) != 0) {
            unlink(temporary.c_str());
            *error = "cannot rename the new text over it";
            return false;
        }
        return true;
    }
    // Opened without O_TRUNC, so old bytes go just as new ones replace them. ftruncate then cuts
    // the tail: 80 new bytes over 100 old ones leave 20 to drop.
    const int same = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool rewritten = same >= 0 && WriteAll(same, text) &&
                     ftruncate(same, static_cast<off_t>(text.size())) == 0 && fsync(same) == 0;
    if (same >= 0 && close(same) != 0) {
        rewritten = false;
    }
    if (!rewritten) {
        *error = same < 0 ? "cannot open it for writing"
                          : "cannot rewrite it; the whole new text is in " + temporary;
        // If the open failed, the target is unchanged and the copy is of no use. After a failed
        // rewrite the copy may be the one complete text, so it stays and the message names it.
        if (same < 0) {
            unlink(temporary.c_str());
        }
        return false;
    }
    unlink(temporary.c_str());
    return true;
}

bool RegularFile(const std::string& file, bool forWriting, std::string* target, struct stat* info,
                 std::string* reason) {
    *target = file;
    // When just reading, the path is left as given, and stat below follows a link by itself.
    if (forWriting) {
        std::error_code failed;
        const std::filesystem::path resolved = std::filesystem::canonical(file, failed);
        if (failed) {
            *reason = "cannot be found (" + failed.message() + ")";
            return false;
        }
        *target = resolved.string();
    }
    if (stat(target->c_str(), info) != 0) {
        *reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(info->st_mode)) {
        const char* what = S_ISDIR(info->st_mode)                             ? "a directory"
                           : S_ISFIFO(info->st_mode)                          ? "a FIFO"
                           : S_ISSOCK(info->st_mode)                          ? "a socket"
                           : S_ISCHR(info->st_mode) || S_ISBLK(info->st_mode) ? "a device"
                                                                              : "not a file";
        *reason = std::string("not a regular file (") + what + ")";
        return false;
    }
    if (forWriting && access(target->c_str(), W_OK) != 0) {
        *reason = "you may not write it";
        return false;
    }
    return true;
}

bool CreateWholeFile(const std::string& path, const std::string& text, std::string* error) {
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // new file gets 0666 & ~022, which is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    std::string temporary;
    if (!WriteBeside(path, text, 0666 & ~mask, 0, 0, false, &temporary, error)) {
        return false;
    }
    // A link, unlike a rename, never replaces a file made meanwhile.
    const bool linked = link(temporary.c_str(), path.c_str()) == 0;
    // Saved at once, because the unlink that follows may change errno. That unlink is right in
    // both cases: after a successful link the file lives on under its real name.
    const int reason = errno;
    unlink(temporary.c_str());
    if (!linked) {
        *error = reason == EEXIST ? "it exists"
                                  : std::string("cannot create it (") + std::strerror(reason) + ")";
        return false;
    }
    return true;
}

}  // namespace tool
