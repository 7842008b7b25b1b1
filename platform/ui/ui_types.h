// The handle and parameter types of the window services.
//   HWND, HMENU, HACCEL, HCURSOR, HINSTANCE   opaque handles; a window handle is never reused,
//                                             so a stale handle is simply unknown
//   WPARAM, LPARAM, LRESULT, INT_PTR, UINT     message parameter and result types
//   WNDPROC, DLGPROC                           window and dialog procedures
//   MSG, RECT, POINT                           plain records
//   LOWORD, HIWORD, MAKEWPARAM, MAKELPARAM     packing of the 16-bit halves
#pragma once

#include <cstdint>

namespace plat {

struct WindowTag;
struct MenuTag;
struct AccelTag;
struct CursorTag;
struct ModuleResTag;
using HWND = WindowTag*;
using HMENU = MenuTag*;
using HACCEL = AccelTag*;
using HCURSOR = CursorTag*;
using HINSTANCE = ModuleResTag*;
using HMODULE = HINSTANCE;

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure returns nonzero when it handled the message.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;
};

constexpr std::uint16_t LOWORD(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HIWORD(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(std::uint16_t low, std::uint16_t high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
constexpr LPARAM MAKELPARAM(std::uint16_t low, std::uint16_t high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

}  // namespace plat
