// The service information record SERVICE_INFO_TYPE: the station's import and exchange folders
// and the printer grid's dot size, "ih_codes\srvinf.v01" under the base folder (CorventaPath).
//
//   offset  width      content                                              default
//   0       u8         record marker                                        1
//   1       u8         not interpreted by the program                       0
//   2       u8         import-path flag: 1 when the next path is set        0
//   3       82 bytes   Brevel import path, ends in "\" when set             empty
//   85      u8         Ventrix-path flag                                    0
//   86      102 bytes  Ventrix exchange path, ends in "\" when set          empty
//   188     u8         memory-card-path flag                                0
//   189     82 bytes   memory card path, ends in "\" when set               empty
//   271     u8         printer grid dot size, 2-10                          2
//   272     416 bytes  not interpreted by the program                       0
//
//   SERVICE_INFO_TYPE, DefaultServiceInfo, ServiceInfoPath
//   ServiceInfo / LoadServiceInfo / SaveServiceInfo / FreeServiceInfo   the loaded record
//   ReadServiceInfoRecord   a copy of the stored record, read only
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kServiceInfoSize = 688;
constexpr int kMinDotSize = 2;
constexpr int kMaxDotSize = 10;

struct SERVICE_INFO_TYPE {
    std::uint8_t marker;
    std::uint8_t spare1;
    std::uint8_t importFlag;
    char importPath[82];
    std::uint8_t ventrixFlag;
    char ventrixPath[102];
    std::uint8_t cardFlag;
    char cardPath[82];
    std::uint8_t dotSize;
    std::uint8_t spare272[416];
};
// Every field is a byte or a run of bytes: the record is its own byte layout.
static_assert(sizeof(SERVICE_INFO_TYPE) == kServiceInfoSize);
static_assert(offsetof(SERVICE_INFO_TYPE, ventrixFlag) == 85 && offsetof(SERVICE_INFO_TYPE, cardFlag) == 188 &&
              offsetof(SERVICE_INFO_TYPE, dotSize) == 271);

SERVICE_INFO_TYPE DefaultServiceInfo();
std::string ServiceInfoPath();

// LoadServiceInfo creates a missing file with the default record through a temporary file
// ("srvinf file can't create!" under "ERROR", -1), then reads it into a fresh record
// ("[SERVICE_INFO_TYPE] malloc error!"; a file shorter than 688 bytes is named and not used,
// -1); 1. SaveServiceInfo rewrites the file through a temporary file renamed over it
// ("srvinf file can't open!", -1) and frees the record; 1. FreeServiceInfo frees and clears.
extern SERVICE_INFO_TYPE* ServiceInfo;
int LoadServiceInfo();
int SaveServiceInfo();
void FreeServiceInfo();
// The record as the file holds it, for the imports and the export that only read it:
// "srvinf file can't read!" under "ERROR" and 0 when it can't be read; 1.
int ReadServiceInfoRecord(SERVICE_INFO_TYPE* info);
