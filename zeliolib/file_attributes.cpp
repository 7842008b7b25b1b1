// Setting file attributes (see file_attributes.h).
#include "zeliolib/file_attributes.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

// Offers the masked bits to the FAT driver first; where that ioctl fails, a regular file gets them
// as write permission plus one extended-attribute byte.
bool ZelSetFileAttributes(const std::string& native_path, uint32_t attributes) {
    attributes &= kAttributeMask;
    int fd = open(native_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    __u32 fat = attributes;
    if (ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0) {
        close(fd);
        return true;
    }
    bool done = false;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        // Setting read-only takes write permission from everyone, clearing it gives it back to the
        // owner alone: 0666 becomes 0444, then 0644.
        mode = (attributes & kAttributeReadOnly) ? (mode & ~0222) : (mode | S_IWUSR);
        uint8_t kept = static_cast<uint8_t>(attributes & ~kAttributeReadOnly);
        done = fchmod(fd, mode) == 0 && fsetxattr(fd, "user.zeliolib.attributes", &kept, 1, 0) == 0;
    } else if (errno == 0) {
        errno = EISDIR;
    }
    // close may change errno, so the reason is carried across it.
    int error = errno;
    close(fd);
    errno = error;
    return done;
}
