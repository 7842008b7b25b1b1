// The single-instance probe: asks a TCP service on this machine whether the analysis
// program already runs. The program only asks; nothing in it listens on the port.
//   ProbeRunningInstance   1 when the service answered that the program runs, else 0
//   ReceiveAll             receives exactly `length` bytes; the count, or -1 on a failed receive
//   ProbePort              the port start-up asks (20001; tests point it elsewhere)
//   kProbeRequestCode      12: the request's first word and the "already runs" answer
#pragma once

#include <cstddef>

constexpr int kDefaultProbePort = 20001;
constexpr unsigned kProbeRequestCode = 12;
constexpr std::size_t kProbeBlockSize = 16;

extern int ProbePort;

int ProbeRunningInstance(const char* address, int port);
int ReceiveAll(int socket, char* buffer, int length, int flags);
