// The program's entry point: takes an optional automation script that drives a headless
// run ("holdrix --script FILE"), then hands over to WinMain.
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/frame/startup.h"
#include "platform/ui/automation.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            std::string error;
            if (!plat::LoadAutomationScriptFile(argv[++i], &error)) {
                std::fprintf(stderr, "holdrix: automation script %s: %s\n", argv[i], error.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: holdrix [--script FILE]\n");
            return 2;
        }
    }
    return WinMain(nullptr, nullptr, "", 0);
}
