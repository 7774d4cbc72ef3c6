#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "platform/system_fonts.h"
#include "test_fonts.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wine.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/font_coverage.h"
#include "ui/text/script_fonts.h"

namespace tolvane::ui {
namespace {

using namespace test;
using std::filesystem::path;

constexpr const char* kTarget = "tolvane::system_fonts";

const LanguageCatalog& language(std::string_view code) {
  const LanguageCatalog* catalog = language_by_code(code);
  EXPECT_NE(catalog, nullptr) << code;
  return *catalog;
}

// A face named by its family and subfamily, with the given metrics.
Face named(std::string_view family, std::string_view subfamily, std::uint16_t family_id = 1) {
  return Face().names({win_name(family_id, family), win_name(family_id == 16 ? 17 : 2, subfamily)});
}

// Files kept in memory, with a count of every look at them.
struct FakeDisk {
  std::map<path, Bytes> files;
  std::map<path, std::uintmax_t> claimed_sizes;  // sizes told instead of the real one
  std::map<path, std::string> read_errors;
  std::vector<path> folders;
  std::map<std::string, std::vector<path>> fontconfig;
  std::optional<path> folder = path("C:\\Windows") / "Fonts";
  Bytes reference = font_file(Face().with("hhea", hhea_table(900, -300, 0)));
  int looks = 0;
  int reads = 0;
  int folder_reads = 0;

  CjkFontSources sources() {
    CjkFontSources s;
    s.fonts_folder = [this] {
      ++folder_reads;
      return folder;
    };
    s.system_font_files = [this](std::string_view family) {
      ++looks;
      const auto found = fontconfig.find(std::string(family));
      return found == fontconfig.end() ? std::vector<path>{} : found->second;
    };
    s.status = [this](const path& p) -> std::optional<FontFileStatus> {
      ++looks;
      if (std::find(folders.begin(), folders.end(), p) != folders.end()) return FontFileStatus{false, 0};
      const auto file = files.find(p);
      if (file == files.end()) return std::nullopt;
      const auto claimed = claimed_sizes.find(p);
      return FontFileStatus{true, claimed != claimed_sizes.end() ? claimed->second : file->second.size()};
    };
    s.read = [this](const path& p) -> Result<std::vector<std::uint8_t>> {
      ++reads;
      if (const auto error = read_errors.find(p); error != read_errors.end()) return make_error(error->second);
      const auto file = files.find(p);
      if (file == files.end()) return make_error("No such file or directory");
      return file->second;
    };
    s.reference_font = reference;
    return s;
  }
};

path fonts_folder(std::string_view root, std::string_view file) { return path(std::string(root)) / "Fonts" / file; }

std::string text(const path& p) {
  const std::u8string t = p.u8string();
  return std::string(t.begin(), t.end());
}

TEST(CjkCandidates, WindowsFontsFolderThenFontconfigFamilies) {
  FakeDisk disk;
  disk.fontconfig["Noto Sans CJK SC"] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};
  disk.fontconfig["Noto Sans CJK JP"] = {"/a/NotoSansCJK-Regular.ttc", "/a/NotoSansCJK-Bold.ttc"};
  disk.fontconfig["IPAGothic"] = {"/b/ipag.ttf"};
  struct Case {
    CjkFontNeed need;
    std::optional<path> folder;
    std::vector<std::pair<path, std::string>> expected;
  };
  const std::vector<Case> cases = {
      {CjkFontNeed::Chinese,
       path("C:\\Windows") / "Fonts",
       {{fonts_folder("C:\\Windows", "msyh.ttc"), "Microsoft YaHei"},
        {fonts_folder("C:\\Windows", "simsun.ttc"), "SimSun"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"}}},
      {CjkFontNeed::Chinese,
       std::nullopt,
       {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"}}},
      {CjkFontNeed::Japanese,
       path("D:\\WINNT") / "Fonts",
       {{fonts_folder("D:\\WINNT", "YuGothR.ttc"), "Yu Gothic"},
        {fonts_folder("D:\\WINNT", "meiryo.ttc"), "Meiryo"},
        {fonts_folder("D:\\WINNT", "msgothic.ttc"), "MS Gothic"},
        {"/a/NotoSansCJK-Regular.ttc", "Noto Sans CJK JP"},
        {"/a/NotoSansCJK-Bold.ttc", "Noto Sans CJK JP"},
        {"/b/ipag.ttf", "IPAGothic"}}},
      {CjkFontNeed::None, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    disk.folder = c.folder;
    std::vector<std::pair<path, std::string>> got;
    for (const CjkCandidate& candidate : cjk_font_candidates(c.need, disk.sources())) {
      got.emplace_back(candidate.path, candidate.family);
    }
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.need);
  }
  EXPECT_EQ(fonts_folder("C:\\Windows", "msyh.ttc"), path("C:\\Windows") / "Fonts" / "msyh.ttc");
}

TEST(CjkFaceSearch, RegularFaceOfTheWantedFamily) {
  std::vector<Face> many(70, named("Yu Gothic", "Bold"));
  std::vector<Face> regular_at_63 = many;
  regular_at_63[63] = named("Yu Gothic", "Regular");
  std::vector<Face> regular_at_64 = many;
  regular_at_64[0] = named("Other", "Regular");
  regular_at_64[64] = named("Yu Gothic", "Regular");
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<std::uint32_t> face;
  };
  const std::vector<Case> cases = {
      {"Light, Bold, Regular",
       collection({named("Yu Gothic", "Light"), named("Yu Gothic", "Bold"), named("Yu Gothic", "Regular")}), 2},
      {"no regular: the first face of the family",
       collection({named("Meiryo", "Regular"), named("Yu Gothic", "Light"), named("Yu Gothic", "Bold")}), 1},
      {"the family in lower case", collection({named("Other", "Regular"), named("yu gothic", "REGULAR")}), 1},
      {"a non-ASCII letter is not folded", font_file(named(u8(u8"Yu Gothİc"), "Regular")), std::nullopt},
      {"the typographic family", font_file(named("Yu Gothic", "Regular", 16)), 0},
      {"the typographic family beside another legacy family",
       font_file(Face().names(
           {win_name(1, "Yu Gothic UI"), win_name(2, "Bold"), win_name(16, "Yu Gothic"), win_name(17, "Regular")})),
       0},
      {"a Macintosh record counts",
       font_file(Face().names({Name{1, 0, 0, 1, Bytes{'Y', 'u', ' ', 'G', 'o', 't', 'h', 'i', 'c'}}})), 0},
      {"a plain font of another family", font_file(named("Tahoma", "Regular")), std::nullopt},
      {"a broken face ends the scan",
       collection({named("Other", "Regular"), Face().without("head"), named("Yu Gothic", "Regular")}), std::nullopt},
      {"faces past 63 are not scanned (regular at 63)", collection(regular_at_63), 63},
      {"faces past 63 are not scanned (regular at 64)", collection(regular_at_64), 1},
      {"not a font", Bytes{1, 2, 3}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(find_cjk_face(c.bytes, "Yu Gothic"), c.face) << c.name;
}

TEST(CjkFontCache, FindsTheFontOnceAndBuildsTheRegistration) {
  FakeDisk disk;
  const path simsun = fonts_folder("C:\\Windows", "simsun.ttc");
  const path yahei = fonts_folder("C:\\Windows", "msyh.ttc");
  disk.files[yahei] = font_file(named("Arial", "Regular"));
  const Face chosen = named("SimSun", "Regular").with("hhea", hhea_table(880, -120, 100));
  disk.files[simsun] = collection({named("NSimSun", "Regular"), chosen});
  testsupport::LogCapture log;
  CjkFontCache cache;

  const SharedRegisteredFont font = cache.load(language("zh-CN"), disk.sources());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->face_index, 1u);
  EXPECT_TRUE(font->bytes.is_owned());
  EXPECT_TRUE(std::equal(font->bytes.view().begin(), font->bytes.view().end(), disk.files[simsun].begin(),
                         disk.files[simsun].end()));
  EXPECT_EQ(font->tweak.scale, 1.0f);
  EXPECT_EQ(font->tweak.y_offset, 0.0f);
  // Reference: ascent 0.9, line height 1.2; chosen: ascent 0.88, line height 1.1.
  EXPECT_NEAR(font->tweak.y_offset_factor, (0.9f - 0.88f) + 0.5f * (1.1f - 1.2f), 1e-6);
  ASSERT_EQ(font->variations.size(), 1u);
  EXPECT_EQ(std::string(font->variations[0].tag.begin(), font->variations[0].tag.end()), "wght");
  EXPECT_EQ(font->variations[0].value, 400.0f);
  EXPECT_EQ(log.messages(kTarget),
            (std::vector<std::string>{"no Microsoft YaHei face in " + text(yahei),
                                      "Chinese text uses SimSun from " + text(simsun) + " (face 1)"}));

  const int looks = disk.looks, reads = disk.reads, folder_reads = disk.folder_reads;
  EXPECT_EQ(cache.load(language("zh-CN"), disk.sources()), font);
  EXPECT_EQ(disk.looks, looks);
  EXPECT_EQ(disk.reads, reads);
  EXPECT_EQ(disk.folder_reads, folder_reads);
  EXPECT_EQ(log.messages(kTarget).size(), 2u);
}

TEST(CjkFontCache, AbsenceIsCachedToo) {
  FakeDisk disk;
  testsupport::LogCapture log;
  CjkFontCache cache;
  EXPECT_EQ(cache.load(language("ja"), disk.sources()), nullptr);
  EXPECT_EQ(
      log.messages(kTarget),
      (std::vector<std::string>{"no Japanese font found on this system (looked for Hiragino Sans, Yu Gothic, "
                                "Meiryo, MS Gothic, Noto Sans CJK JP, Noto Sans JP, IPAGothic and TakaoGothic)"}));
  const int looks = disk.looks;
  disk.files[fonts_folder("C:\\Windows", "YuGothR.ttc")] = font_file(named("Yu Gothic", "Regular"));
  EXPECT_EQ(cache.load(language("ja"), disk.sources()), nullptr);
  EXPECT_EQ(disk.looks, looks);
  EXPECT_EQ(disk.reads, 0);
  EXPECT_EQ(log.messages(kTarget).size(), 1u);
}

TEST(CjkFontCache, LanguageWithoutNeedBuildsNoPath) {
  FakeDisk disk;
  testsupport::LogCapture log;
  CjkFontCache cache;
  for (const char* code : {"en", "de", "ar", "en"}) EXPECT_EQ(cache.load(language(code), disk.sources()), nullptr);
  EXPECT_EQ(disk.looks + disk.reads + disk.folder_reads, 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST(CjkFontCache, ConcurrentCallersShareOneSearch) {
  FakeDisk disk;
  disk.files[fonts_folder("C:\\Windows", "msyh.ttc")] = font_file(named("Microsoft YaHei", "Regular"));
  CjkFontSources sources = disk.sources();
  std::atomic<int> reads{0};
  const FontFileReader slow_read = sources.read;
  sources.read = [&](const path& p) {
    ++reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return slow_read(p);
  };
  testsupport::LogCapture log;
  CjkFontCache cache;
  std::vector<SharedRegisteredFont> fonts(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    threads.emplace_back([&, i] { fonts[i] = cache.load(language("zh-CN"), sources); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(reads.load(), 1);
  ASSERT_NE(fonts[0], nullptr);
  for (const SharedRegisteredFont& font : fonts) EXPECT_EQ(font, fonts[0]);
}

TEST(CjkFontCache, ProcessWideCacheKeepsItsAnswer) {
  EXPECT_EQ(load_cjk_fonts(language("de"), {}), nullptr);
  const SharedRegisteredFont first = load_cjk_fonts(language("zh-CN"), {});
  EXPECT_EQ(load_cjk_fonts(language("zh-CN"), {}), first);
}

TEST(CjkFontCache, FileSizeLimitAndUnreadableCandidates) {
  const path yahei = fonts_folder("C:\\Windows", "msyh.ttc");
  const path simsun = fonts_folder("C:\\Windows", "simsun.ttc");
  const path noto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  struct Case {
    const char* name;
    std::function<void(FakeDisk&)> prepare;
    std::optional<std::uint32_t> face;  // of the one good file, simsun.ttc (face 0) or noto (face 1)
    std::vector<std::string> messages;
    int reads;
  };
  const std::vector<Case> cases = {
      {"exactly 100 MiB is read",
       [&](FakeDisk& d) { d.claimed_sizes[yahei] = 104'857'600; },
       0,
       {"Chinese text uses Microsoft YaHei from " + text(yahei) + " (face 0)"},
       1},
      {"one byte more is refused",
       [&](FakeDisk& d) { d.claimed_sizes[yahei] = 104'857'601; },
       0,
       {text(yahei) + " is too large to load as a font (104857601 bytes)",
        "Chinese text uses SimSun from " + text(simsun) + " (face 0)"},
       1},
      {"a read error",
       [&](FakeDisk& d) { d.read_errors[yahei] = "Permission denied"; },
       0,
       {"couldn't read " + text(yahei) + ": Permission denied",
        "Chinese text uses SimSun from " + text(simsun) + " (face 0)"},
       2},
      {"a folder and a missing file are passed over silently",
       [&](FakeDisk& d) {
         d.files.erase(yahei);
         d.folders.push_back(simsun);
         d.fontconfig["Noto Sans CJK SC"] = {noto};
       },
       1,
       {"Chinese text uses Noto Sans CJK SC from " + text(noto) + " (face 1)"},
       1},
  };
  for (const Case& c : cases) {
    FakeDisk disk;
    disk.files[yahei] = font_file(named("Microsoft YaHei", "Regular"));
    disk.files[simsun] = font_file(named("SimSun", "Regular"));
    disk.files[noto] = collection({named("Noto Sans CJK JP", "Regular"), named("Noto Sans CJK SC", "Regular")});
    c.prepare(disk);
    testsupport::LogCapture log;
    CjkFontCache cache;
    const SharedRegisteredFont font = cache.load(language("zh-CN"), disk.sources());
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_EQ(font->face_index, c.face) << c.name;
    EXPECT_EQ(log.messages(kTarget), c.messages) << c.name;
    EXPECT_EQ(disk.reads, c.reads) << c.name;
  }
}

TEST(CjkFontCache, LogLevels) {
  FakeDisk disk;
  disk.files[fonts_folder("C:\\Windows", "msyh.ttc")] = font_file(named("Arial", "Regular"));
  disk.files[fonts_folder("C:\\Windows", "simsun.ttc")] = font_file(named("SimSun", "Bold"));
  testsupport::LogCapture log;
  CjkFontCache cache;
  ASSERT_NE(cache.load(language("zh-CN"), disk.sources()), nullptr);
  CjkFontCache empty;
  FakeDisk nothing;
  ASSERT_EQ(empty.load(language("zh-CN"), nothing.sources()), nullptr);
  std::vector<platform::LogLevel> levels;
  for (const testsupport::LoggedLine& line : log.lines()) {
    EXPECT_EQ(line.target, kTarget);
    levels.push_back(line.level);
  }
  EXPECT_EQ(levels, (std::vector<platform::LogLevel>{platform::LogLevel::Debug, platform::LogLevel::Info,
                                                     platform::LogLevel::Warn}));
}

TEST(CjkFontCache, DiskStatusOfTheSystem) {
  testsupport::TempDir dir;
  const CjkFontSources sources = system_cjk_font_sources({});
  const path large = dir / "large.ttc";
  { std::ofstream out(large, std::ios::binary); }
  std::filesystem::resize_file(large, 104'857'601);  // sparse where the file system allows
  const std::optional<FontFileStatus> large_status = sources.status(large);
  ASSERT_TRUE(large_status.has_value());
  EXPECT_TRUE(large_status->regular_file);
  EXPECT_EQ(large_status->size, 104'857'601u);
  const std::optional<FontFileStatus> folder = sources.status(dir.path());
  ASSERT_TRUE(folder.has_value());
  EXPECT_FALSE(folder->regular_file);
  EXPECT_EQ(sources.status(dir / "missing.ttc"), std::nullopt);

  std::error_code error;
  std::filesystem::create_symlink(large, dir / "link.ttc", error);
  if (!error) {
    const std::optional<FontFileStatus> link = sources.status(dir / "link.ttc");
    ASSERT_TRUE(link.has_value());
    EXPECT_FALSE(link->regular_file);
  }

  const Result<std::vector<std::uint8_t>> missing = read_font_file(dir / "missing.ttc");
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
  const Bytes font = font_file(named("SimSun", "Regular"));
  {
    std::ofstream out(dir / "simsun.ttc", std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
  }
  const Result<std::vector<std::uint8_t>> read = read_font_file(dir / "simsun.ttc");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, font);
}

TEST(VerticalMetrics, FromHheaOrOs2) {
  struct Case {
    const char* name;
    Face face;
    float ascent, line_height;
  };
  const std::vector<Case> cases = {
      {"hhea", Face().with("hhea", hhea_table(800, -200, 100)), 0.8f, 1.1f},
      {"OS/2 typographic values with USE_TYPO_METRICS",
       Face()
           .with("hhea", hhea_table(800, -200, 100))
           .with("OS/2", os2_table({.size = 78,
                                    .selection = 0x0080,
                                    .typo_ascender = 750,
                                    .typo_descender = -250,
                                    .typo_line_gap = 0})),
       0.75f, 1.0f},
      {"USE_TYPO_METRICS in a short OS/2",
       Face()
           .with("hhea", hhea_table(800, -200, 100))
           .with("OS/2", os2_table({.size = 77, .selection = 0x0080, .typo_ascender = 750, .typo_descender = -250})),
       0.8f, 1.1f},
      {"hhea all zero: the typographic values",
       Face()
           .with("hhea", hhea_table(0, 0, 50))
           .with("OS/2", os2_table({.size = 78, .typo_ascender = 700, .typo_descender = -300, .typo_line_gap = 200})),
       0.7f, 1.2f},
      {"hhea and typographic values zero: the Windows values",
       Face()
           .with("hhea", hhea_table(0, 0, 50))
           .with("OS/2", os2_table({.size = 78, .typo_line_gap = 100, .win_ascent = 1100, .win_descent = 400})),
       1.1f, 1.6f},
      {"hhea zero and no OS/2", Face().with("hhea", hhea_table(0, 0, 0)), 0.0f, 0.0f},
      {"units per em 0", Face().with("head", head_table(0)), 0.0f, 0.0f},
      {"2048 units", Face().with("head", head_table(2048)).with("hhea", hhea_table(2048, -512, 0)), 1.0f, 1.25f},
  };
  for (const Case& c : cases) {
    const Bytes bytes = font_file(c.face);
    const FontVerticalMetrics metrics = font_vertical_metrics(bytes, 0);
    EXPECT_NEAR(metrics.ascent, c.ascent, 1e-6) << c.name;
    EXPECT_NEAR(metrics.line_height, c.line_height, 1e-6) << c.name;
  }
  const FontVerticalMetrics broken = font_vertical_metrics(font_file(Face().without("maxp")), 0);
  EXPECT_EQ(broken.ascent, 0.0f);
  EXPECT_EQ(broken.line_height, 0.0f);
  const FontVerticalMetrics second =
      font_vertical_metrics(collection({Face(), Face().with("hhea", hhea_table(500, -500, 0))}), 1);
  EXPECT_NEAR(second.ascent, 0.5f, 1e-6);
}

Face arabic_face(std::string_view family, bool complete) {
  std::vector<char32_t> letters = code_points({{0x0621, 0x063A}, {0x0641, 0x064A}});
  if (!complete) letters.pop_back();
  return named(family, "Regular").cmap({{3, 1, cmap_format4(letters)}});
}

TEST(ArabicFont, FirstCandidateWithAFaceCoveringArabic) {
  const std::vector<path> candidates = {"C:/Windows/Fonts/tahoma.ttf", "C:/Windows/Fonts/segoeui.ttf", "/x/arabic.ttf"};
  struct Case {
    const char* name;
    std::map<path, Bytes> files;
    std::optional<std::pair<path, std::uint32_t>> expected;
    std::vector<path> reads;
  };
  const std::vector<Case> cases = {
      {"tahoma lacks a sample letter: segoeui is next",
       {{candidates[0], font_file(arabic_face("Tahoma", false))},
        {candidates[1], collection({named("Segoe UI", "Bold"), arabic_face("Segoe UI", true)})},
        {candidates[2], font_file(arabic_face("Other", true))}},
       std::pair{candidates[1], 1u},
       {candidates[0], candidates[1]}},
      {"unreadable and unparsable files are passed over",
       {{candidates[1], Bytes{'n', 'o', 'p', 'e'}}, {candidates[2], font_file(arabic_face("Noto Sans Arabic", true))}},
       std::pair{candidates[2], 0u},
       candidates},
      {"none covers Arabic", {{candidates[0], font_file(arabic_face("Tahoma", false))}}, std::nullopt, candidates},
  };
  for (const Case& c : cases) {
    std::vector<path> reads;
    const FontFileReader read = [&](const path& p) -> Result<std::vector<std::uint8_t>> {
      reads.push_back(p);
      const auto file = c.files.find(p);
      if (file == c.files.end()) return make_error("missing");
      return file->second;
    };
    const SharedRegisteredFont font = find_arabic_font(candidates, read);
    EXPECT_EQ(reads, c.reads) << c.name;
    if (!c.expected) {
      EXPECT_EQ(font, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_EQ(font->face_index, c.expected->second) << c.name;
    const Bytes& file = c.files.at(c.expected->first);
    EXPECT_TRUE(std::equal(font->bytes.view().begin(), font->bytes.view().end(), file.begin(), file.end())) << c.name;
    EXPECT_TRUE(font->bytes.is_owned());
    EXPECT_EQ(font->tweak.scale, 1.0f);
    EXPECT_EQ(font->tweak.y_offset_factor, 0.0f);
    EXPECT_EQ(font->tweak.y_offset, 0.0f);
    EXPECT_TRUE(font->variations.empty());
  }
}

TEST(ArabicFont, CandidatesThenFontconfigsNotoSansArabic) {
  const path folder = "/usr/share/fonts";
  const std::vector<path> fixed = {
      folder / "tahoma.ttf",
      folder / "segoeui.ttf",
      "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
      "/usr/share/fonts/opentype/noto/NotoSansArabic-Regular.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  EXPECT_EQ(arabic_font_candidates(folder, nullptr), fixed);
  EXPECT_EQ(arabic_font_candidates(std::nullopt, nullptr), std::vector<path>{});
  std::vector<std::string> asked;
  const std::vector<path> with_extra = arabic_font_candidates(folder, [&](std::string_view family) {
    asked.emplace_back(family);
    return std::vector<path>{fixed[2], "/opt/fonts/NotoSansArabic-Regular.ttf"};
  });
  std::vector<path> expected = fixed;
  expected.push_back("/opt/fonts/NotoSansArabic-Regular.ttf");
  EXPECT_EQ(with_extra, expected);
  EXPECT_EQ(asked, std::vector<std::string>{"Noto Sans Arabic"});
}

// The fonts of this system, where fontconfig knows the Noto families (Debian with fonts-noto-cjk
// and fonts-noto-core).
TEST(InstalledSystemFonts, ChineseJapaneseAndArabic) {
  if (platform::font_files_for_family("Noto Sans CJK SC").empty()) {
    GTEST_SKIP() << "no Noto Sans CJK through the system's font configuration (Windows, or fonts-noto-cjk missing)";
  }
  const std::span<const std::uint8_t> reference = inter_font_data();
  const FontVerticalMetrics inter = font_vertical_metrics(reference, 0);
  EXPECT_GT(inter.ascent, 0.8f);
  EXPECT_GT(inter.line_height, 1.0f);
  testsupport::LogCapture log;
  CjkFontCache cache;
  for (const auto& [code, family] : {std::pair{"zh-CN", "Noto Sans CJK SC"}, std::pair{"ja", "Noto Sans CJK JP"}}) {
    CjkFontSources sources = system_cjk_font_sources(reference);
    sources.fonts_folder = [] { return std::optional<path>(); };
    const SharedRegisteredFont font = cache.load(language(code), sources);
    ASSERT_NE(font, nullptr) << code;
    const Result<FontFaceReport> report = inspect_font_face(font->bytes.view(), font->face_index);
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report->family, family);
    EXPECT_EQ(report->subfamily, "Regular");
    EXPECT_NE(std::find(report->scripts.begin(), report->scripts.end(), FontScript::Han), report->scripts.end());
    // Noto Sans CJK sits higher in its em than Inter does; the offset stays a fraction of an em.
    EXPECT_LT(std::abs(font->tweak.y_offset_factor), 0.5f);
  }
  const std::vector<std::string> messages = log.messages(kTarget);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("Chinese text uses Noto Sans CJK SC from ", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1].rfind("Japanese text uses Noto Sans CJK JP from ", 0), 0u) << messages[1];

  const SharedRegisteredFont arabic = load_arabic_font();
  ASSERT_NE(arabic, nullptr);
  const Result<FontFaceReport> report = inspect_font_face(arabic->bytes.view(), arabic->face_index);
  ASSERT_TRUE(report.ok());
  EXPECT_NE(std::find(report->scripts.begin(), report->scripts.end(), FontScript::Arabic), report->scripts.end());
  EXPECT_EQ(arabic_font(), arabic_font());
}

}  // namespace
}  // namespace tolvane::ui
