// UnsetAllocator: a vector allocator that leaves the elements of a resize unset, for large
// tables whose users set only the parts they reach (a shape tree, the pair table), so that a
// run touches only the memory it uses.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// The construction an allocator takes to leave a resize's elements unset (LeaveUnset is
// mixed into UnsetAllocator and LargePageUnsetAllocator).
struct LeaveUnset {
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

template <class T>
struct UnsetAllocator : LeaveUnset {
    using value_type = T;
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    friend bool operator==(const UnsetAllocator&, const UnsetAllocator&) { return true; }
};
