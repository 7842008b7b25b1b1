// Test helper: a settings record built from an ini file in a scratch folder, installed as
// the program's settings for the life of the fixture.
#pragma once

#include <memory>
#include <string>

#include "holdrix/base/settings.h"
#include "scratch_dir.h"

namespace frametest {

class ScopedSettings {
public:
    explicit ScopedSettings(const std::string& iniText = "[Main]\r\nLanguage=1\r\n") {
        const std::string ini = (dir_.path() / "Corventa.ini").string();
        testsupport::WriteWholeFile(ini, iniText);
        settings_ = std::make_unique<SETTINGS_TYPE>(ini.c_str());
        previous_ = Settings;
        Settings = settings_.get();
    }
    ~ScopedSettings() { Settings = previous_; }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;
    const testsupport::ScratchDir& dir() const { return dir_; }

private:
    testsupport::ScratchDir dir_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
    SETTINGS_TYPE* previous_ = nullptr;
};

}  // namespace frametest
