// What makes a file that should hold an admission hold none: the checks of an admission
// file's head and of the identity in its table, for the tools that show, change or send one.
//   HeadDamage / ZeroDamage / IdentityDamage   the reason, or an empty text
#pragma once

#include <cstring>
#include <string>

#include "holdrix/patients/admission_files.h"

// What makes an admission file's head no head: a creation or first-use date after 2099 or
// past the year's last day (first use may be "never": both words all ones).
inline std::string HeadDamage(const std::uint8_t* bytes) {
    ADMISS_FILE_HEAD head;
    DecodeAdmissionHead(bytes, &head);
    auto date = [](std::uint32_t year, std::uint32_t day) { return year <= 199 && day <= 365; };
    if (!date(head.createdYear, head.createdDay)) return "its creation date is no date";
    const bool never = head.firstUseYear == kNeverUsed && head.firstUseDay == kNeverUsed;
    if (!never && !date(head.firstUseYear, head.firstUseDay)) return "its first-use date is no date";
    return {};
}

// A file of zero bytes only holds no admission, whatever its name and size: "it is all
// zeros", or an empty text.
inline std::string ZeroDamage(const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return {};
    return "it is all zeros";
}

// What makes an identity block no patient's: a text without its terminator or with a control
// character, or a birth date field that holds anything but digits.
inline std::string IdentityDamage(const PATIENT_IDENTITY& p) {
    const struct {
        const char* name;
        const char* text;
        std::size_t size;
        bool digits;
    } fields[] = {
        {"name", p.name, sizeof p.name, false},
        {"second ID", p.secondId, sizeof p.secondId, false},
        {"address", p.address, sizeof p.address, false},
        {"phone", p.phone, sizeof p.phone, false},
        {"place of birth", p.birthPlace, sizeof p.birthPlace, false},
        {"birth year", p.birthYear, sizeof p.birthYear, true},
        {"birth month", p.birthMonth, sizeof p.birthMonth, true},
        {"birth day", p.birthDay, sizeof p.birthDay, true},
    };
    for (const auto& f : fields) {
        const std::size_t n = strnlen(f.text, f.size);
        if (n == f.size) return std::string("the ") + f.name + " has no end";
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(f.text[i]);
            if (c < 0x20 || c == 0x7F || (f.digits && (c < '0' || c > '9')))
                return std::string("the ") + f.name + (f.digits ? " holds more than digits" : " holds control characters");
        }
    }
    return {};
}
