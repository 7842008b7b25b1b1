// The single-instance probe: asks a TCP service on this machine whether the analysis
// program already runs. The program only asks; nothing in it listens on the port.
//   ProbeRunningInstance   1 when a service of this user's answered that the program runs, else 0
//   ReceiveAll             receives exactly `length` bytes; the count, or -1 on a failed receive
//   ProbePort              the port start-up asks (20001; tests point it elsewhere)
//   kProbeRequestCode      12: the request's first word and the "already runs" answer
//   TakeInstanceLock       the run's single-instance lock on a file of its runtime tree
//   ReleaseInstanceLock    gives it up (the process's end gives it up too, however it ends)
#pragma once

#include <cstddef>
#include <string>

constexpr int kDefaultProbePort = 20001;
constexpr unsigned kProbeRequestCode = 12;
constexpr std::size_t kProbeBlockSize = 16;

extern int ProbePort;

// Only a service run by this user counts: the other end of the connection is looked up in the
// system's table of TCP sockets, and one of another account's (or one that can't be told) is
// neither sent the request nor waited for; *why, when given, then names its account.
int ProbeRunningInstance(const char* address, int port, std::string* why = nullptr);
int ReceiveAll(int socket, char* buffer, int length, int flags);

// The probe finds a copy only where a service answers for it; the lock finds every copy
// started on the same runtime tree by this user. `path` (a program path) is created 0600 when
// missing and keeps no contents; a link there is not followed, and a file of another account's
// is not used. 1 when this run holds the lock now (or held it already), 0 when another
// process of this user's holds it, -1 when the file can be neither created nor opened or is
// not this user's (nothing is known then, and the start stops), with the errno of why in
// *error and the words in *why (naming the account that owns the file).
int TakeInstanceLock(const char* path, int* error = nullptr, std::string* why = nullptr);
void ReleaseInstanceLock();
