// The file imports that the download worker runs: the Brevel file import (roads 44 and 67),
// the sibling-monitor stream import (45) and the RK450 memory card (99).
//   BrevelSourcePath       the file the Brevel import reads (the memory download, the Import
//                          command and the folder import set it)
//   BrevelImport           1 done, -1 failure or refusal, 0 no memory
//   BrevelPartText         what the last BrevelImport said of a file imported in part (cut
//                          short: only the whole minutes before the cut; minutes that cannot
//                          be read); empty when it was imported whole
//   HEAD_DAMAGE            what a copy met of damaged blocks (a head no writer makes, a
//                          channel block that does not decode): the minutes (from 0, as the
//                          recording's clock counts them) it kept without signal, whether nothing behind the last damage could
//                          be read, and the minutes it copied from the file
//   CopyBrevelBlocks       its copy of the blocks from the source's position on, minute by
//                          minute, each head through the new record's transform
//                          (SetupHeadTransform first), past damaged heads (brevel_copy.cpp); 1
//                          with *cutMinute 0 or the minute (from 1) in which the file is cut,
//                          -1 on a failed write; `buffer` holds 200,002 bytes. Its message
//                          says the minute as from 0 (cutMinute - 1).
//   DamagedHeadsText       "2 of its 30 minutes have a damaged block (minutes 10, 11): ...",
//                          empty when the copy met none
//   ImportVentrixFile      1, or -1
//   VentrixShortStreamText what the last ImportVentrixFile said of a stream that is not
//                          whole (the minutes missing); empty when it was whole
//   VentrixDamageText      what the last ImportVentrixFile said of the minutes of its
//                          recording that cannot be read; empty when all can
//   ImportRk450Card        1 done, 0 or -1 failure; a block of the card's record that holds no
//                          signal (all zero, or values beyond its resolution) makes the
//                          minutes it reaches minutes without signal, and a signal that
//                          cannot be read to its end keeps the whole minutes before
//   Rk450DamageText        what the last ImportRk450Card said of a record cut, damaged or
//                          not readable to its end; empty when it was whole
// What the imports share:
//   ImportOutputPath       the data folder + the source's file name with 'X' as the first
//                          letter of its extension, or with `suffix` in place of the extension
//   IsOpenRecording        the path is the recording of the open document
//   ImportAsksOverwrite    true in the program: a Brevel import whose recording's name is
//                          taken asks the operator ("File already exist! Overwrite?"); false in
//                          a run without an operator (the tools): the import refuses, naming
//                          the recording there and its patient
//   TakenNameText          that refusal's text
//   FinishImportedRecording   the copy written under DownloadRecoveryPath ("i.tr") takes the output's
//                          name in one rename: with `replace` (the operator agreed) over the
//                          old record (whose 'Y' and 'Q' files then go), else only when the
//                          name is free; it is converted from the older layout when it has it
//                          and gets its first opening; 1, or -1 (also when a cancel was asked),
//                          or kNoUsableMinute when the copy holds no minute of signal that can
//                          be read (it is deleted, nothing said), or kNameTaken after the
//                          refusal when another run took the name meanwhile (the copy goes)
//   RemoveDeadImportCopy   removes the "i.tr" a killed import left (the caller holds the lock)
//   CreateImportCopy       "i.tr" in the data folder, made new (a copy a killed import left
//                          there is removed first); 0 after a message when it cannot be made.
//                          The caller holds the data folder's lock for the whole import.
#pragma once

#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/dated_name.h"

extern char BrevelSourcePath[kDownloadPathSize];

int BrevelImport();
extern std::string BrevelPartText;
struct HEAD_DAMAGE {
    std::vector<int> silent;   // minutes kept without signal, from 0
    bool restLost = false;     // nothing behind the last of them could be read
    int soundMinutes = 0;      // minutes copied from the file
};
int CopyBrevelBlocks(FileHandle from, FileHandle to, long size, std::uint8_t* buffer, int* cutMinute,
                     HEAD_DAMAGE* damage = nullptr);
std::string DamagedHeadsText(const HEAD_DAMAGE& damage, int minutes);
// The copies' shared pieces (brevel_copy.cpp): a plain head a writer could have made (type
// 1..6, parts within a block's); the stored bytes of one stream's block of a minute without
// signal; the source offset of the next minute from `from` on whose channel-1 head is
// followed by its channel-2 head of the same first sample (in step with `origin` when
// `inStep`, behind `after` when `anyKept`), -1 when none is, with its first sample.
bool PlausibleHead(const std::uint8_t* plain);
std::vector<std::uint8_t> MakeSilentBlock(std::uint8_t type, std::uint32_t firstSample);
// A minute without signal: a silent block of each of `types` (channels and pacemaker; {1, 2}
// when empty); whether every channel block of a minute's blocks, as written, decodes.
std::vector<std::uint8_t> MakeSilentMinute(const std::vector<std::uint8_t>& types, std::uint32_t firstSample);
bool MinuteChannelsDecode(const std::vector<std::uint8_t>& minute);
long FindSoundMinute(FileHandle handle, long from, long size, bool inStep, std::uint32_t origin, bool anyKept,
                     std::uint32_t after, std::uint32_t* sample);
int ImportVentrixFile();
extern std::string VentrixShortStreamText;
extern std::string VentrixDamageText;
int ImportRk450Card();
extern std::string Rk450DamageText;

std::string ImportOutputPath(const char* source, const char* suffix);
bool IsOpenRecording(const std::string& path);
extern bool ImportAsksOverwrite;
std::string TakenNameText(const std::string& output, const char* source);
constexpr int kNoUsableMinute = -2;
constexpr int kNameTaken = -3;
int FinishImportedRecording(const std::string& output, bool replace);
void RemoveDeadImportCopy();
FileHandle CreateImportCopy(const char* failure);
