// PainterLock
#include "holdrix/review/painter_lock.h"

// Returns one shared recursive lock, built on the first call.
std::recursive_mutex& PainterLock() {
    static std::recursive_mutex lock;
    return lock;
}
