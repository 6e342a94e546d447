#pragma once

#include <string>
#include <string_view>

// Windows paths as the texture files and the front end write them, mapped
// onto the host file system. Only opening files uses the mapped path;
// messages keep the Windows text.
namespace platform {

// Every backslash becomes "/". A leading drive "X:" (either letter case) is
// replaced by the value of the environment variable QUINTREL_DRIVE_X (upper
// case letter) when it is set and not empty, else by /opt/quintrel/drive_x
// (lower case letter). Other paths keep their text apart from the separators.
std::string ToHostPath(std::string_view path);

// The path as messages show it: every backslash becomes "/", and one that
// only joins a folder already ending in "/" to a name is dropped, so the
// registry's "C:/KVE/components/windows/\\a.dll" reads
// "C:/KVE/components/windows/a.dll". The drive is kept.
std::string ShownPath(std::string_view path);

}  // namespace platform
