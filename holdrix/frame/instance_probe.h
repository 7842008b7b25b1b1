// The single-instance probe: asks a TCP service on this machine whether the analysis
// program already runs. The program only asks; nothing in it listens on the port.
//   ProbeRunningInstance   1 when the service answered that the program runs, else 0
//   ReceiveAll             receives exactly `length` bytes; the count, or -1 on a failed receive
//   ProbePort              the port start-up asks (20001; tests point it elsewhere)
//   kProbeRequestCode      12: the request's first word and the "already runs" answer
//   TakeInstanceLock       the run's single-instance lock on a file of its runtime tree
//   ReleaseInstanceLock    gives it up (the process's end gives it up too, however it ends)
#pragma once

#include <cstddef>

constexpr int kDefaultProbePort = 20001;
constexpr unsigned kProbeRequestCode = 12;
constexpr std::size_t kProbeBlockSize = 16;

extern int ProbePort;

int ProbeRunningInstance(const char* address, int port);
int ReceiveAll(int socket, char* buffer, int length, int flags);

// The probe finds a copy only where a service answers for it; the lock finds every copy
// started on the same runtime tree. `path` (a program path) is created when missing and
// keeps no contents. 1 when this run holds the lock now (or held it already), 0 when another
// process holds it, -1 when the file can be neither created nor opened (nothing is known
// then, and the start stops), with the errno of why in *error: the creation's when the file
// is not there.
int TakeInstanceLock(const char* path, int* error = nullptr);
void ReleaseInstanceLock();
