// Whether a recording holds a minute of signal that can be read: a copy whose blocks all fail
// to decode (a random file, a header that points nowhere, a signal damaged throughout) is no
// recording, however many block heads it walks through.
//   HoldsUsableMinute   true when a whole minute's channel-1 block decodes into a minute of
//                       samples ('Z' form: when it indexes a whole minute); quiet, so that
//                       the caller says why it refuses, once. The form flags of the current
//                       recording are kept.
#pragma once

bool HoldsUsableMinute(const char* path);
