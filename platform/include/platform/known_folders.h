#pragma once
// The folders the system keeps for the user and the program. Every answer is an absolute path;
// a folder is not created here. Windows asks the shell (SHGetKnownFolderPath); Linux follows the
// XDG base-directory rules:
//
// | folder                  | Windows                   | Linux                                   |
// |-------------------------|---------------------------|-----------------------------------------|
// | local application data  | FOLDERID_LocalAppData     | $XDG_DATA_HOME, else ~/.local/share     |
// | roaming application data| FOLDERID_RoamingAppData   | $XDG_CONFIG_HOME, else ~/.config        |
// | temporary folder        | GetTempPathW              | $TMPDIR, else /tmp                      |
// | per-user programs       | FOLDERID_UserProgramFiles | {local application data}/Programs      |
// |                         | ({LocalAppData}\Programs) |                                         |
// | system fonts            | FOLDERID_Fonts            | /usr/share/fonts                        |
// | user profile            | FOLDERID_Profile          | $HOME, else the password database's home|
// | running executable      | GetModuleFileNameW        | /proc/self/exe                          |
//
// XDG variables and $TMPDIR count only when they hold an absolute path, as the XDG rules say.

#include <filesystem>

#include "base/result.h"

namespace tolvane::platform {

Result<std::filesystem::path> local_app_data_folder();
Result<std::filesystem::path> roaming_app_data_folder();
Result<std::filesystem::path> temp_folder();
// Where per-user programs are installed.
Result<std::filesystem::path> user_programs_folder();
Result<std::filesystem::path> system_fonts_folder();
Result<std::filesystem::path> user_profile_folder();
// The full path of the running program, as the system reports it (links not resolved on Windows).
Result<std::filesystem::path> executable_path();

}  // namespace tolvane::platform
