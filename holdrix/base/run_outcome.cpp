// NoteRunFailure, RunFailed, ResetRunOutcome
#include "holdrix/base/run_outcome.h"

#include <atomic>

namespace {
std::atomic<bool> g_failed{false};  // noted by workers and the UI thread alike
}  // namespace

void NoteRunFailure() { g_failed = true; }
bool RunFailed() { return g_failed.load(); }
void ResetRunOutcome() { g_failed = false; }
