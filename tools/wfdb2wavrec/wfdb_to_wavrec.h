// A WFDB record (header, format-212 signals, reference annotations) written as a record of the
// record library, through its exported calls.
//   kWavrecStartTime          the fixed creation time of every converted record
//   kReferenceStreamName      the annotation stream of the reference annotations
//   ConvertWfdbToWavrec
//
// The record holds the signal stream "default" (every signal a channel, at the record's own
// rate, 11 bits, lossless) with these "Info" entries on channel 0: "SignalCreator"
// (hx-wfdb2wavrec), "SignalCreatorSN" (the record's name), "Gain" (the given gain as "%f";
// 1.000000 by default, the nominal gain of a recording at 200 units a millivolt), "MaxEqualsPhys" and "MinEqualsPhys" (the millivolts of
// ADU 2047 and 0 from the header's gain and baseline), "SignalCreationTimeUTC" and
// "SignalCreationTimeLocal" (kWavrecStartTime). Under it the reference annotations in "atr" (code,
// subtype, chan, num and aux of each, at its sample; the subtype a signed byte, a noise
// annotation's -1 as 0xFF), and an empty "Events" stream: the record carries no patient events.
// An annotation whose fields a record cannot hold (a subtype outside -128..127, chan or num
// outside 0..255, an aux beyond 255 bytes) is refused, naming its sample and the field.
#pragma once

#include <cstdint>
#include <string>

namespace wfdb2wavrec {

inline constexpr uint32_t kWavrecStartTime = 946720800;  // 01/01/2000 10:00:00
inline constexpr char kReferenceStreamName[] = "atr";

// record: the WFDB record's path without extension; its annotations are record + ".atr".
// The output is written beside itself under a temporary name and renamed when complete, so a
// failure leaves no partial record. false and a reason in error on a failure; summary tells
// what was written.
bool ConvertWfdbToWavrec(const std::string& record, const std::string& output, std::string* summary,
                         std::string* error, double gain = 1.0);

}  // namespace wfdb2wavrec
