// Asking the driver servers through the request message (sync and identify).
//   kRequestSync, kRequestIdentify   wParam of the request message (lParam: the drive letter)
//   ZelOpenAnswerEvents              opens both answer events; false when either is missing
//   ZelAskDriverServers              resets both events, posts the request and waits up to
//                                    the channel's wait for either event
#pragma once

#include "zeliolib/named_objects.h"

#include <cstdint>

constexpr uint32_t kRequestSync = 1;
constexpr uint32_t kRequestIdentify = 2;

// kAskNobody: no driver server took the request (the events are a crashed server's leftovers).
enum { kAskSucceeded = 0, kAskFailed = 1, kAskNoAnswer = 2, kAskNobody = 3 };

bool ZelOpenAnswerEvents(ZEL_NAMED_EVENT* success, ZEL_NAMED_EVENT* failed);
int ZelAskDriverServers(uint32_t request, char letter, ZEL_NAMED_EVENT* success, ZEL_NAMED_EVENT* failed);
