// Architecture names and the cleaning of texts read from the system.

#include <gtest/gtest.h>

#include "feed/probe_text.h"

namespace tolvane::feed {
namespace {

TEST(ParseArch, Names) {
  const std::pair<std::string_view, Arch> cases[] = {
      {"x86_64", Arch::X64},    {" AMD64 ", Arch::X64}, {"x64", Arch::X64},      {"\tX86_64\n", Arch::X64},
      {"aarch64", Arch::Arm64}, {"ARM64", Arch::Arm64}, {"i386", Arch::X86},     {"i486", Arch::X86},
      {"i586", Arch::X86},      {"I686", Arch::X86},    {"x86", Arch::X86},      {"ARM", Arch::Other},
      {"ia64", Arch::Other},    {"", Arch::Other},      {"x86-64", Arch::Other}, {"arm64e", Arch::Other},
  };
  for (const auto& [name, arch] : cases) EXPECT_EQ(parse_arch(name), arch) << "\"" << name << "\"";
}

TEST(CleanProbeText, StripsWhiteSpaceAndNulsAtBothEnds) {
  using namespace std::string_literals;
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz   \0"s, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
      {"\0 \0  \0"s, std::nullopt},
      {"", std::nullopt},
      {"two\twords", std::nullopt},  // a control character inside
      {"line\nbreak", std::nullopt},
      {"mid\0dle"s, std::nullopt},             // a NUL inside is a control character too
      {"\u00a0\u3000Radeon\u2003", "Radeon"},  // Unicode white space: no-break, ideographic, em space
      {"\u0085next", "next"},                  // NEXT LINE is white space, stripped at the ends
      {"a\u0085b", std::nullopt},              // … and a control character inside
      {"Case Kept", "Case Kept"},
      {"\xff\xfe bad bytes", std::nullopt},
  };
  for (const auto& [text, cleaned] : cases) EXPECT_EQ(clean_probe_text(text), cleaned) << text;
}

}  // namespace
}  // namespace tolvane::feed
