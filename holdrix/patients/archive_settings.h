// The archive database's settings: "..\params\archive.ini", section [ArchiveDB], kept apart
// from the program's ini file because it holds passwords (written with mode 0600).
//   Station        the installation's station number (differs between the stations of one archive)
//   PrivateHost, PublicHost, Port
//   UserBase, PasswordBase, AdminUser, AdminPassword, PrivateDB, PublicDB   the FirstOfAll texts
//   ChunkSize      bytes per recording chunk of an upload
// The two passwords are stored scrambled (ScrambleText / UnscrambleText, one reversible pair).
//   ARCHIVE_SETTINGS, ReadArchiveSettings, WriteArchiveSettings, SetArchiveSetting
//   ArchiveSettingsDamage   what makes the file unusable, said for the operator
//   ArchiveFirstOfAll   FirstOfAll with the settings (and their port)
#pragma once

#include <string>

struct ARCHIVE_SETTINGS {
    long station = 1;
    std::string privateHost = "127.0.0.1";
    std::string publicHost = "127.0.0.1";
    int port = 3306;
    std::string userBase = "hxuser";
    std::string passwordBase;
    std::string adminUser = "hxadmin";
    std::string adminPassword;
    std::string privateDB = "hx_private";
    std::string publicDB = "hx_public";
    int chunkSize = 100000;
};

std::string ScrambleText(const std::string& plain);
// The plain text, or an empty one for a text that was not made by ScrambleText.
std::string UnscrambleText(const std::string& scrambled);

// A missing file or key keeps the default.
ARCHIVE_SETTINGS ReadArchiveSettings(const std::string& iniPath);
// What is wrong with the file, naming it and the fault (empty, not text, no setting of the
// section, a line that is no setting, a number out of its range, a password that was not
// stored by WriteArchiveSettings); empty when it reads as settings.
std::string ArchiveSettingsDamage(const std::string& iniPath);
// Every key, through a temporary file of mode 0600 renamed over the old one.
bool WriteArchiveSettings(const std::string& iniPath, const ARCHIVE_SETTINGS& settings);
// Sets one key by name (ignoring case; passwords given plain); false for an unknown key, a
// value that is not a number where one is needed, or a value with a control character.
bool SetArchiveSetting(ARCHIVE_SETTINGS* settings, const std::string& key, const std::string& value);

// Every value of the settings in one text, to tell whether two readings differ.
std::string ArchiveSettingsKey(const ARCHIVE_SETTINGS& settings);
// The connection values of these settings without a connect (TakeConnSettings).
void ArchiveTakeSettings(const ARCHIVE_SETTINGS& settings, const std::string& workingDir);
// FirstOfAll with these settings; `workingDir` is the program's working directory.
int ArchiveFirstOfAll(const ARCHIVE_SETTINGS& settings, const std::string& workingDir, int setupFlag);
