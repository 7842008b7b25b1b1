// The mass-storage device interface (see mass_device.h): both backings.
//   ReadTextFile, AppendLogLine       simulated backing: vendor text and the request log
//   FindDisk                          block backing: the whole disk holding a folder (sysfs)
//   ZelMassVendorId, ZelMassOpenDrive, ZelMassCloseDrive, ZelMassSendVerify
//   ZelMassVolumeOpen, ZelMassVolumeLock, ZelMassVolumeDismount, ZelMassVolumeUnlock,
//   ZelMassVolumeClose
#include "zeliolib/mass_device.h"

#include "zeliolib/drive_map.h"
#include "zeliolib/zel_log.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Carries out vendor, verify and volume requests for a drive letter through one of two backings.
// The choice is made afresh at each vendor query or open: a mapped device folder wins, else the
// disk under the drive's folder is looked up in sysfs. An open call records its choice in the
// caller's struct, where a non-empty log_path turns requests into log lines and an empty one sends
// them to the system. Request calls go by the struct alone and return false unless it is open, so
// a successful open must come before them and a close after them.
constexpr std::size_t kMaxVendorFileBytes = 256;

bool ReadTextFile(const std::string& path, std::size_t limit, std::string* text) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text->clear();
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text->append(buffer, static_cast<std::size_t>(got));
        // Checked after each chunk, so a large file is given up early. With a limit of 256, a
        // 300-byte file passes at 256, stops at 300 and fails below, leaving partial text behind.
        if (text->size() > limit) break;
    }
    close(fd);
    if (got < 0 || text->size() > limit) return false;
    // Drops one line feed and nothing else, because a trailing blank belongs to the vendor id:
    // "Stenvik " plus a line feed must come out as "Stenvik ".
    if (!text->empty() && text->back() == '\n') text->pop_back();
    return true;
}

// One line per request, written in one call so that lines of two processes never mix.
bool AppendLogLine(const std::string& log_path, const std::string& line) {
    int fd = open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string text = line + "\n";
    // A short write counts as failure, though the part already written stays in the log.
    bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return done;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The sysfs folder of the whole disk that holds `folder`, "" when there is none (a folder
// on a file system without a block device, or the letter unmapped).
std::string FindDisk(const std::string& folder) {
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0) return {};
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(st.st_dev), minor(st.st_dev));
    char resolved[PATH_MAX];
    // The link must be resolved, since its own name holds just the numbers (such as 8:1), while
    // the real path also shows the parent disk.
    if (!realpath(link, resolved)) return {};
    std::string disk = resolved;
    struct stat partition;
    // Only a partition's folder has a "partition" entry, and it lies inside its disk's folder: a
    // path ending in "/sda/sda1" is cut to "/sda", while a whole disk's path stays as it is.
    if (stat((disk + "/partition").c_str(), &partition) == 0) disk = disk.substr(0, disk.rfind('/'));
    return disk;
}

// Needs a non-empty sysfs path, which both callers check first: a path ending in "/block/sda"
// gives "/dev/sda".
std::string DiskNode(const std::string& disk) { return "/dev" + disk.substr(disk.rfind('/')); }

}  // namespace

bool ZelMassVendorId(char letter, std::string* vendor) {
    // A mapped device settles the answer: if its vendor file can't be read the call fails and does
    // not go on to the disk.
    if (std::string device = ZelDriveDevice(letter); !device.empty())
        return ReadTextFile(device + "/vendor", kMaxVendorFileBytes, vendor);
    std::string disk = FindDisk(ZelDriveFolder(letter));
    if (disk.empty()) return false;
    return ReadTextFile(disk + "/device/vendor", kMaxVendorFileBytes, vendor);
}

bool ZelMassOpenDrive(char letter, ZEL_MASS_DRIVE* drive) {
    *drive = ZEL_MASS_DRIVE{};
    if (std::string device = ZelDriveDevice(letter); !device.empty()) {
        if (!IsFolder(device)) {
            ZelReport("Error", "No drive!");
            return false;
        }
        drive->log_path = device + "/verify.log";
        drive->open = true;
        return true;
    }
    std::string disk = FindDisk(ZelDriveFolder(letter));
    if (disk.empty()) {
        ZelReport("Error", "IOCTL_STORAGE_GET_DEVICE_NUMBER failed!");
        return false;
    }
    std::string node = DiskNode(disk);
    int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    // The node must really be a block device. A descriptor that fails the test is closed here,
    // because the caller gets a reset struct with nothing in it to close.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode)) {
        if (fd >= 0) close(fd);
        ZelReport("Error", "No drive!");
        return false;
    }
    drive->fd = fd;
    drive->device_number = minor(st.st_rdev);
    drive->open = true;
    return true;
}

void ZelMassCloseDrive(ZEL_MASS_DRIVE* drive) {
    // The simulated backing keeps no descriptor, so fd is -1 there. The reset below makes a second
    // close do nothing.
    if (drive->fd >= 0) close(drive->fd);
    *drive = ZEL_MASS_DRIVE{};
}

bool ZelMassSendVerify(ZEL_MASS_DRIVE* drive, uint32_t start_sector, uint32_t sectors) {
    if (!drive->open) return false;
    if (!drive->log_path.empty())
        return AppendLogLine(drive->log_path,
                             "verify " + std::to_string(start_sector) + " " + std::to_string(sectors));
    // The command has 16 bits for the length, so a larger count would lose its upper part: 0x10001
    // would go out as 1. The simulated backing above has no such limit.
    if (sectors > 0xFFFF) return false;
    // VERIFY(10): operation code, flags, logical block (4 bytes, most significant first),
    // group, length in blocks (2 bytes, most significant first), control.
    unsigned char cdb[10] = {0x2F,
                             0,
                             static_cast<unsigned char>(start_sector >> 24),
                             static_cast<unsigned char>(start_sector >> 16),
                             static_cast<unsigned char>(start_sector >> 8),
                             static_cast<unsigned char>(start_sector),
                             0,
                             static_cast<unsigned char>(sectors >> 8),
                             static_cast<unsigned char>(sectors),
                             0};
    unsigned char sense[32] = {};
    sg_io_hdr_t io = {};
    io.interface_id = 'S';
    io.dxfer_direction = SG_DXFER_NONE;
    io.cmd_len = sizeof cdb;
    io.cmdp = cdb;
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    // In milliseconds, so the call may block for up to 20 seconds.
    io.timeout = 20000;
    if (ioctl(drive->fd, SG_IO, &io) != 0) return false;
    // A successful ioctl only means that the request was carried through; whether the command
    // itself succeeded stands in these status fields.
    return io.status == 0 && io.host_status == 0 && (io.driver_status & 0x0F) == 0;
}

bool ZelMassVolumeOpen(char letter, ZEL_MASS_VOLUME* volume) {
    *volume = ZEL_MASS_VOLUME{};
    if (std::string device = ZelDriveDevice(letter); !device.empty()) {
        if (!IsFolder(device)) return false;
        volume->log_path = device + "/verify.log";
        volume->open = true;
        return true;
    }
    std::string folder = ZelDriveFolder(letter);
    if (folder.empty()) return false;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    volume->fd = fd;
    // The volume opens even when no disk is found; disk_node then stays empty, so lock can still
    // work while dismount fails.
    std::string disk = FindDisk(folder);
    if (!disk.empty()) volume->disk_node = DiskNode(disk);
    volume->open = true;
    return true;
}

bool ZelMassVolumeLock(ZEL_MASS_VOLUME* volume) {
    if (!volume->open) return false;
    if (!volume->log_path.empty()) return AppendLogLine(volume->log_path, "lock");
    // syncfs accepts any descriptor on the file system, so the open folder is enough.
    return syncfs(volume->fd) == 0;
}

bool ZelMassVolumeDismount(ZEL_MASS_VOLUME* volume) {
    if (!volume->open) return false;
    if (!volume->log_path.empty()) return AppendLogLine(volume->log_path, "dismount");
    if (volume->disk_node.empty()) return false;
    // BLKFLSBUF acts on a block device, so the folder's descriptor won't do and the disk is opened
    // just for this call.
    int fd = open(volume->disk_node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool done = ioctl(fd, BLKFLSBUF, 0) == 0;
    close(fd);
    return done;
}

bool ZelMassVolumeUnlock(ZEL_MASS_VOLUME* volume) {
    if (!volume->open) return false;
    if (!volume->log_path.empty()) return AppendLogLine(volume->log_path, "unlock");
    return true;
}

void ZelMassVolumeClose(ZEL_MASS_VOLUME* volume) {
    if (volume->fd >= 0) close(volume->fd);
    *volume = ZEL_MASS_VOLUME{};
}
