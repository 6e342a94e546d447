#pragma once

#include <sys/stat.h>

#include <string>

// Files the tool writes whole: never left half written.
namespace tool {

// The file to work on: the path itself, or what a symbolic link leads to
// when forWriting (so that the link stays a link), in *target with its
// status in *info. Refuses what is not a regular file, since reading a FIFO
// or a device would wait or never end, and, forWriting, a file the user may
// not write. False with a one-line reason.
bool RegularFile(const std::string& file, bool forWriting, std::string* target, struct stat* info,
                 std::string* reason);

// The new text goes to a file beside the target first, synced. A target
// with one name is then replaced by renaming that file over it, so it is
// either the old text or the new one, never half of each. A target with
// further hard links is rewritten in place, so that every name keeps
// seeing the same file; the synced copy is removed only once the rewrite
// is synced too, so a failure halfway leaves the whole text beside it.
// Mode and owner (info's) are kept.
bool ReplaceFile(const std::string& target, const struct stat& info, const std::string& text,
                 std::string* error);

// Makes a file that does not exist, with the mode the umask gives: the text
// is written and synced beside it and only then given the name, which fails
// ("it exists") when a file of that name appeared meanwhile.
bool CreateWholeFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace tool
