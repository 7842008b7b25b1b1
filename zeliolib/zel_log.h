// Messages of the library. Where the program would show a message box, the library hands
// the caption and text to the caller's log callback and writes them to stderr; it never
// waits for anyone to read them.
//   ZelReport        one message (caption, text)
//   ZelDebugOutput   a progress line for whoever debugs the library: written to stderr when
//                    the environment variable ZELIOLIB_DEBUG is set, else dropped
#pragma once

void ZelReport(const char* caption, const char* text);
void ZelDebugOutput(const char* text);
