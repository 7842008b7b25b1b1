// The three-drive fixture (see zel_drives.h).
#include "zel_drives.h"

#include "tools/zelmass/mass_recorder.h"
#include "zeliolib/library_setup.h"

#include "library_mutex_session.h"

#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

// Builds a separate set of folders, a drive map and a session for each test, and clears them away
// afterwards. SetUp writes the map and sets the environment variables that point to it;
// StartServer then brings up drive F in the same session, and only tests that call it have a
// server. Commands and Requests read back what the served recorder and the simulated mass-storage
// recorder logged.
void ZelDrives::SetUp() {
    mass_fs = dir.path() / "drive-e";
    mass_device = dir.path() / "mass-device";
    device = dir.path() / "device-f";
    view = dir.path() / "drive-f";
    plain = dir.path() / "drive-g";
    for (const fs::path& folder : {mass_fs, device, view, plain}) fs::create_directories(folder);
    ASSERT_TRUE(SimMassCreate(mass_device.string(), "Stenvik "));
    testsupport::WriteWholeFile(dir.path() / "drives.map", "E = " + mass_fs.string() + "\nE device = " +
                                                               mass_device.string() + "\nF = " + view.string() +
                                                               "\nG = " + plain.string() + "\n");
    setenv("ZELIOLIB_DRIVE_MAP", (dir.path() / "drives.map").c_str(), 1);
    // The process id keeps test processes running side by side apart, while tests within one
    // process share the name. The exit handler below builds the name again from the pid, so both
    // must change together.
    session = "zdc" + std::to_string(getpid());
    setenv("ZELIOLIB_SESSION", session.c_str(), 1);
    // The library makes its mutex under the session's name at the first device call and keeps
    // it for the life of the process: it goes when the test process ends, not between tests.
    static const bool unlinkedAtExit =
        std::atexit([] { RemoveLibraryMutex("zdc" + std::to_string(getpid()), geteuid()); }) == 0;
    (void)unlinkedAtExit;
    setenv("ZELIOLIB_WAIT_MS", "500", 1);
}

void ZelDrives::TearDown() {
    // The server has to end before its objects are unlinked. The unlinking covers what a killed
    // server leaves behind; names that don't exist just fail, and the results are ignored.
    server.Stop();
    // For session zdc4242 and user 1000 the first name is "/zdc4242.ZELWizardDriver_MutexF.1000".
    for (const char* word : {"Mutex", "CommandPacket"})
        shm_unlink(("/" + session + ".ZELWizardDriver_" + word + "F." + std::to_string(geteuid())).c_str());
    for (const char* word : {"CommandEvent", "PacketDataOK"})
        sem_unlink(("/" + session + ".ZELWizardDriver_" + word + "F." + std::to_string(geteuid())).c_str());
    // These two names carry no drive letter, unlike the ones above.
    for (const char* name : {"ZELOperationSuccess", "ZELOperationFailed"})
        sem_unlink(("/" + session + "." + name + "." + std::to_string(geteuid())).c_str());
    unsetenv("ZELIOLIB_DRIVE_MAP");
    unsetenv("ZELIOLIB_SESSION");
    unsetenv("ZELIOLIB_WAIT_MS");
}

void ZelDrives::StartServer(const std::vector<std::string>& extra) {
    std::vector<std::string> options = {"--session", session};
    options.insert(options.end(), extra.begin(), extra.end());
    // A failed ASSERT leaves only this helper, not the calling test, which goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(server.Start('F', device, view, dir.path() / "server.log", options)) << server.error;
}

std::vector<std::string> ZelDrives::Commands() const {
    std::vector<std::string> out;
    // rfind with position 0 matches only at the start of the line, so a command with "state"
    // further in is kept.
    for (const std::string& line : server.LogLines())
        if (line.rfind("serving", 0) != 0 && line.rfind("state", 0) != 0) out.push_back(line);
    return out;
}

std::vector<std::string> ZelDrives::Requests() const { return SimMassReadLog(mass_device.string()); }

void ZelDrives::SetVendor(const std::string& vendor) {
    testsupport::WriteWholeFile(mass_device / "vendor", vendor);
}
