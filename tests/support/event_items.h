// Test support: the entries of a record document's event index made in memory.
//   AppendEventItem   an event of a kind at a recording position, appended to the index
#pragma once

#include <cstdint>

#include "holdrix/recordings/record_doc.h"

namespace testsupport {

// The event's copied bytes hold its position (16-bit low part, 8-bit high part) and its kind,
// as the stored index does.
inline void AppendEventItem(RECORD_DOC_TYPE* doc, int kind, std::uint32_t position) {
    EVENT_ITEM e{};
    e.copied[0] = static_cast<std::uint8_t>(position);
    e.copied[1] = static_cast<std::uint8_t>(position >> 8);
    e.copied[2] = static_cast<std::uint8_t>(position >> 16);
    e.copied[3] = static_cast<std::uint8_t>(kind);
    e.kind = 2;
    e.position = position;
    doc->events.push_back(e);
    doc->eventCount = static_cast<std::uint32_t>(doc->events.size());
}

}  // namespace testsupport
