// Start-up and shutdown of the program (WinMain) and the program-wide start state.
#pragma once

// The working directory stored at start-up (up to 250 characters).
extern char WorkingDirectory[251];

// Brings the program up, runs it and takes it down; returns the exit code.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showFlag);
