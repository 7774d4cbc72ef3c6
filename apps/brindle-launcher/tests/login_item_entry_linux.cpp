#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "login_item_entry.h"
#include "platform/login_item.h"
#include "testsupport/temp_dir.h"

namespace tolvane::launcher::testing {

namespace {

// The configuration folder the entry goes to while a test runs, and the value it replaced.
std::unique_ptr<testsupport::TempDir> config_home;
std::optional<std::string> earlier_config_home;

}  // namespace

SystemLoginEntry::SystemLoginEntry() {
  config_home = std::make_unique<testsupport::TempDir>();
  if (const char* earlier = getenv("XDG_CONFIG_HOME")) earlier_config_home = earlier;
  setenv("XDG_CONFIG_HOME", config_home->path().c_str(), 1);
}

SystemLoginEntry::~SystemLoginEntry() {
  if (earlier_config_home) {
    setenv("XDG_CONFIG_HOME", earlier_config_home->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  earlier_config_home.reset();
  config_home.reset();
}

std::optional<std::string> SystemLoginEntry::command() const {
  std::ifstream file(config_home->path() / "autostart" / std::string(platform::kAutostartFileName));
  if (!file) return std::nullopt;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("Exec=")) return line.substr(5);
  }
  return std::string();
}

}  // namespace tolvane::launcher::testing
