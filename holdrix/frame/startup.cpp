#include "holdrix/frame/startup.h"

#include "holdrix/frame/file_layer.h"
#include "holdrix/frame/journal.h"
#include "holdrix/frame/settings.h"
#include "platform/ui/system_message_box.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

char WorkingDirectory[251];

namespace {
const char kIniPath[] = "..\\params\\Corventa.ini";
}

int WinMain(void*, void*, const char*, int) {
    // 1. The working directory and the start state.
    if (!getcwd(WorkingDirectory, sizeof WorkingDirectory)) WorkingDirectory[0] = 0;

    // 2. The ini file must exist.
    FileHandle ini = FileOpen(kIniPath, "rb");
    if (!ini) {
        plat::SystemMessageBox("Corventa.ini file can't loaded !", "ERROR");
        return 0;
    }
    FileClose(ini);

    // 3. The settings record, written straight back so that every start normalises the file.
    Settings = new SETTINGS_TYPE(kIniPath);
    WriteAllIniKeys(kIniPath);

    // 5. The journal and the start line.
    RotateJournal();
    char line[400];
    std::snprintf(line, sizeof line, "    | | | | | W8 start (4.57)  <%s> | | |   ", WorkingDirectory);
    WriteJournal(line);

    // Shutdown.
    WriteJournal("| | | | | | | W8 stop  | | | | | | | |");
    delete Settings;
    Settings = nullptr;
    return 0;
}
