// Opening a document with the desktop's default viewer ("open" of the shell).
//   ShellOpen          starts the viewer on the file (a Linux path) without waiting; false when
//                      no viewer program can be found or started
//   SetShellViewer     the viewer program (default "xdg-open"); tests name their own
//   ShellViewerPresent whether the viewer program is found in PATH (or as given with a '/')
#pragma once

#include <string>

namespace plat {

bool ShellOpen(const std::string& file);
void SetShellViewer(const std::string& program);
bool ShellViewerPresent();

}  // namespace plat
