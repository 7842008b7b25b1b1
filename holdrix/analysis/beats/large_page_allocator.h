// LargePageAllocator: a vector allocator for a long list filled from its start and reserved
// for its most (the QRS-mix items): the room is mapped in large pages (plat::
// AllocLargePageBuffer), so that filling it costs a page fault every 2 MB rather than every
// 4 KB; the room not reached is never touched and takes no memory.
// LargePageUnsetAllocator: the same room with the elements of a resize left unset, as by
// UnsetAllocator, for large tables whose users set only the parts they reach (a shape tree).
#pragma once

#include <cstddef>
#include <new>

#include "holdrix/analysis/beats/unset_allocator.h"
#include "platform/kernel/memory.h"

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_alloc();
        void* room = plat::AllocLargePageBuffer(n * sizeof(T));
        if (!room) throw std::bad_alloc();
        return static_cast<T*>(room);
    }
    void deallocate(T* p, std::size_t n) noexcept { plat::FreeLargeBuffer(p, plat::LargePageRound(n * sizeof(T))); }
    friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }
};

template <class T>
struct LargePageUnsetAllocator : LargePageAllocator<T>, LeaveUnset {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = LargePageUnsetAllocator<U>;
    };
    LargePageUnsetAllocator() = default;
    template <class U>
    LargePageUnsetAllocator(const LargePageUnsetAllocator<U>&) noexcept {}
    friend bool operator==(const LargePageUnsetAllocator&, const LargePageUnsetAllocator&) { return true; }
};
