// The path object: one path string and the parts of it the streams need.
//   ZelPath            the record (copy and assign as a value)
//   ZelPathMakeFull    the full path; a path naming an existing folder ends with a separator
//   ZelPathDrive       "X:" or "" when the path has no drive
//   ZelPathName        the file name without extension ("a" of "E:\dir\a.b")
//   ZelPathExtension   the extension with its dot (".b"), "" when there is none
//   ZelPathNameExt     name plus extension ("a.b"): how the recorder names its files
//   ZelPathNative      the path on this machine: the drive's folder from the drive map (the
//                      root folder when the map names none) and '/' separators
#pragma once

#include <string>

struct ZelPath {
    std::string text;
};

void ZelPathMakeFull(ZelPath* path);
std::string ZelPathDrive(const ZelPath& path);
std::string ZelPathName(const ZelPath& path);
std::string ZelPathExtension(const ZelPath& path);
std::string ZelPathNameExt(const ZelPath& path);
std::string ZelPathNative(const ZelPath& path);
