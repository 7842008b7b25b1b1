// Test support: a session of its own with three drives: E a simulated mass-storage recorder
// (its file system folder and its device folder), F a recorder served by hx-zelserver, G a
// plain folder with no recorder behind it.
//   ZelDrives          the fixture: folders, drive map, session, the server of F
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "sim_server.h"

class ZelDrives : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the server of drive F with these extra options.
    void StartServer(const std::vector<std::string>& extra = {});
    // Command lines of the server's log (without its own state lines).
    std::vector<std::string> Commands() const;
    // The mass-storage recorder's request log.
    std::vector<std::string> Requests() const;
    void SetVendor(const std::string& vendor);

    testsupport::ScratchDir dir;
    std::filesystem::path mass_fs, mass_device, device, view, plain;
    std::string session;
    SimServer server;
};
