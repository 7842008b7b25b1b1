// Path translation: the one place where the program's Windows-style paths become Linux paths.
//   NativePath        "..\params\Corventa.ini" -> "../params/Corventa.ini", case-insensitive lookup of
//                     components that do not exist as written, drive letters through the drive map
//   SetDriveRoot      maps a drive letter ("C:") to a folder
//   NativePathsInText a message with the paths on mapped drives as this machine names them
//   SplitDirectory    drive and directory of a path (everything up to and including the last separator)
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Translates a path as the program writes it into the path to use on this machine.
// Backslashes become slashes; a drive letter "X:" is replaced by the folder mapped to it
// (by default the file system root, so "C:\cvr-work\" names "/cvr-work/"); each component
// that does not exist as written is looked up case-insensitively in its folder, and a
// component with no match is kept as written (so new files get the name the caller gave).
std::string NativePath(std::string_view path);

// Maps drive letter `drive` (either case) to `folder`; an empty folder restores the default.
void SetDriveRoot(char drive, const std::string& folder);

// A text (a message) with each path on a drive mapped to a folder ("D:\12081432.X4m" when D:
// stands for /home/me/data) written as NativePath writes it; a path runs up to a quote, a
// blank or a comma, a full stop or colon at its end not included. Other text stays as it is.
std::string NativePathsInText(std::string_view text);

// The drive and directory part of a path (up to and including the last '\' or '/'),
// or an empty string when the path names no folder.
std::string SplitDirectory(std::string_view path);

}  // namespace plat
