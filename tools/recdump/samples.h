// hx-recdump --samples: DumpSamples prints a line per sample (position, then the value of
// each channel present); 0, or 1 after a message when the recording cannot be read.
#pragma once

int DumpSamples(const char* path);
