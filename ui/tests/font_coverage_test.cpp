/*
 * Tests how font files are read: script samples, character maps, names, style fields and errors.
 * Most tests describe a font with Face, turn it into bytes with font_file, and read it back
 * through inspect_font_face for a report or OpenTypeFace for single tables. Expected values sit in
 * case tables whose name is printed on failure. The last tests read installed fonts and are
 * skipped where those are absent.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "test_fonts.h"
#include "ui/text/font_coverage.h"
#include "ui/text/opentype_face.h"
#include "ui/text/script_fonts.h"

namespace tolvane::ui {
namespace {

using namespace test;

// The ranges hold 26 and 10 letters, which makes the 36 Arabic samples counted below.
std::vector<char32_t> arabic_samples() { return code_points({{0x0621, 0x063A}, {0x0641, 0x064A}}); }

// Builds the face and reads it back as face 0. ASSERT macros need a function that returns void, so
// a failure is noted with EXPECT and an empty report lets the caller go on.
FontFaceReport inspect(const Face& face) {
  const Bytes bytes = font_file(face);
  Result<FontFaceReport> report = inspect_font_face(bytes, 0);
  EXPECT_TRUE(report.ok()) << report.error();
  return report.ok() ? *report : FontFaceReport{};
}

TEST(FontScripts, SampleLettersOfEveryScript) {
  // Latin's 52 are the two cases of A to Z, and Cyrillic's 64 are U+0410 to U+044F. A changed
  // sample set changes which fonts count as covering a script, so the sizes are pinned.
  const std::vector<std::pair<FontScript, std::size_t>> counts = {
      {FontScript::Latin, 52},    {FontScript::Arabic, 36},   {FontScript::Hebrew, 27},   {FontScript::Greek, 49},
      {FontScript::Cyrillic, 64}, {FontScript::Armenian, 38}, {FontScript::Georgian, 33}, {FontScript::Devanagari, 53},
      {FontScript::Bengali, 32},  {FontScript::Tamil, 30},    {FontScript::Thai, 46},     {FontScript::Han, 16},
      {FontScript::Kana, 56},     {FontScript::Hangul, 17}};
  for (const auto& [script, count] : counts) {
    EXPECT_EQ(script_sample_chars(script).size(), count) << static_cast<int>(script);
  }
  const std::vector<char32_t> greek = script_sample_chars(FontScript::Greek);
  // U+03A2 is unassigned in Unicode, between the capital rho and sigma. If it were a sample, no
  // proper Greek font would pass.
  EXPECT_EQ(std::count(greek.begin(), greek.end(), U'\u03A2'), 0);
  const std::vector<char32_t> bengali = script_sample_chars(FontScript::Bengali);
  // These are unassigned positions inside the Bengali block, left out for the same reason.
  for (char32_t gap : {0x09A9, 0x09B1, 0x09B3, 0x09B4, 0x09B5})
    EXPECT_EQ(std::count(bengali.begin(), bengali.end(), gap), 0);
  // From here on positions are checked, so the order of the samples counts as well as their
  // number.
  EXPECT_EQ(script_sample_chars(FontScript::Tamil).front(), U'\u0B85');
  EXPECT_EQ(script_sample_chars(FontScript::Tamil).back(), U'\u0BA9');
  EXPECT_EQ(script_sample_chars(FontScript::Kana)[46], U'\u30A2');  // the katakana follow the 46 hiragana
  EXPECT_EQ(script_sample_chars(FontScript::Hangul).back(), U'\uC5B4');
}

// One character map subtable with the lookups to try on it. The builders hand out glyph numbers
// from 1 in the order the codes are given, so the expected numbers can be read off the call.
struct LookupCase {
  const char* name;
  Bytes subtable;
  // std::nullopt means that the code is not mapped at all.
  std::vector<std::pair<char32_t, std::optional<std::uint16_t>>> lookups;
};

// Each subtable is wrapped in a complete font and looked up through the opened face, so finding
// the subtable in the file is tested too.
TEST(CmapSubtables, EveryFormatMapsItsCodesAndNothingElse) {
  // Some misses guard against cutting a code short: 0x141 in format 0 and 0x10041 in format 2 both
  // end in the byte of "A" and must not find its glyph. In format 2, 0x81 is a lead byte and maps
  // nothing alone. Formats 12 and 13 differ in numbering: in 12 the group A to C takes glyphs 1 to
  // 3, so U+4E01 gets 5, while in 13 a whole group shares one glyph, so "C" gets 1 and U+4E01 gets
  // 2.
  const std::vector<LookupCase> cases = {
      {"format 0", cmap_format0({U'A', U'B'}), {{U'A', 1}, {U'B', 2}, {U'C', std::nullopt}, {0x141, std::nullopt}}},
      {"format 2",
       cmap_format2(),
       {{0x41, 1},
        {0x42, 2},
        {0x43, std::nullopt},
        {0x8140, 3},
        {0x8142, 5},
        {0x8143, std::nullopt},
        {0x81, std::nullopt},
        {0x8241, std::nullopt},
        {0x10041, std::nullopt}}},
      {"format 4 with deltas",
       cmap_format4({U'A', U'B', U'C', 0x0416, 0xFFFD}),
       {{U'A', 1},
        {U'C', 3},
        {0x0416, 4},
        {0xFFFD, 5},
        {U'@', std::nullopt},
        {U'D', std::nullopt},
        {0xFFFF, std::nullopt},
        {0x1F600, std::nullopt}}},
      {"format 4 with the glyph array",
       cmap_format4({U'A', U'B', 0x0627, 0x0628}, true),
       {{U'A', 1}, {U'B', 2}, {0x0627, 3}, {0x0628, 4}, {0x0629, std::nullopt}}},
      {"format 6",
       cmap_trimmed(6, 0x0410, 3),
       {{0x0410, 1}, {0x0412, 3}, {0x0413, std::nullopt}, {0x040F, std::nullopt}}},
      {"format 10",
       cmap_trimmed(10, 0x1F600, 2),
       {{0x1F600, 1}, {0x1F601, 2}, {0x1F602, std::nullopt}, {U'A', std::nullopt}}},
      {"format 12",
       cmap_groups(12, {{U'A', U'C'}, {0x4E00, 0x4E01}, {0x20000, 0x20000}}),
       {{U'A', 1}, {U'C', 3}, {0x4E01, 5}, {0x20000, 6}, {U'D', std::nullopt}, {0x4DFF, std::nullopt}}},
      {"format 13",
       cmap_groups(13, {{U'A', U'C'}, {0x4E00, 0x4E01}}),
       {{U'A', 1}, {U'C', 1}, {0x4E01, 2}, {U'D', std::nullopt}}},
  };
  for (const LookupCase& c : cases) {
    const Bytes bytes = font_file(Face().cmap({{3, 1, c.subtable}}));
    const Result<OpenTypeFace> face = OpenTypeFace::open(bytes, 0);
    // The face is dereferenced next, so a failure has to end the test here. The size check below
    // protects the index in the same way.
    ASSERT_TRUE(face.ok()) << c.name;
    const std::vector<CmapSubtable> subtables = face->cmap_subtables();
    ASSERT_EQ(subtables.size(), 1u) << c.name;
    for (const auto& [code_point, glyph] : c.lookups) {
      // The code point is converted to an integer because C++20 has no stream output for char32_t
      // on narrow streams.
      EXPECT_EQ(subtables[0].glyph(code_point), glyph) << c.name << " U+" << std::hex << std::uint32_t{code_point};
    }
  }
}

// A subtable that ends early must give no glyph for codes whose data is gone, and must not be read
// past its end.
TEST(CmapSubtables, TruncatedSubtablesFindNothing) {
  const std::vector<Bytes> broken = {
      [] {
        Bytes b = cmap_format4({U'A'});
        // The fixed header takes 14 bytes, so just the first end code is left of the segment data.
        b.resize(16);
        return b;
      }(),
      [] {
        Bytes b = cmap_groups(12, {{U'A', U'Z'}});
        // The header takes 16 bytes and a group 12, so the cut falls inside the one group.
        b.resize(20);
        return b;
      }(),
      [] {
        Bytes b = cmap_trimmed(6, U'A', 26);
        // After the 10-byte header there is room for one glyph number, that of "A"; the entry for
        // "Z" is 25 places further on.
        b.resize(12);
        return b;
      }(),
      [] {
        Bytes b = cmap_format0({U'A'});
        // With a 6-byte header, 34 of the 256 entries remain, for codes 0 to 33, and "Z" is code
        // 90.
        b.resize(40);
        return b;
      }(),
  };
  for (const Bytes& subtable : broken) {
    const Bytes bytes = font_file(Face().cmap({{3, 1, subtable}}));
    const Result<OpenTypeFace> face = OpenTypeFace::open(bytes, 0);
    ASSERT_TRUE(face.ok());
    // The loop accepts a reader that drops the broken subtable as well as one that keeps it and
    // finds nothing.
    for (const CmapSubtable& s : face->cmap_subtables()) EXPECT_EQ(s.glyph(U'Z'), std::nullopt) << s.format;
  }
}

// A set of character maps and the exact list of scripts the report should name.
struct CoverageCase {
  const char* name;
  std::vector<Subtable> cmap;
  std::vector<FontScript> scripts;
};

// A script counts when all its samples are mapped, and the samples may be spread over several
// Unicode subtables.
TEST(ScriptCoverage, CoveredWhenEveryUnicodeSampleIsMapped) {
  std::vector<char32_t> arabic_and_more = arabic_samples();
  // One missing letter, U+0416, is enough to lose the script.
  std::vector<char32_t> cyrillic_without_zhe = code_points({{0x0410, 0x0415}, {0x0417, 0x044F}});
  std::vector<char32_t> latin = code_points({{U'A', U'Z'}, {U'a', U'z'}});
  std::vector<char32_t> latin_upper = code_points({{U'A', U'Z'}});
  // The records start with platform and encoding. Windows Symbol (3, 0) and Macintosh (1, 0) do
  // not count as Unicode, even with all Latin letters mapped. Under (3, 10) a format 4 subtable is
  // ignored while formats 12 and 13 are read, so the same letters give no script in one case and
  // Latin in another.
  const std::vector<CoverageCase> cases = {
      {"the Arabic samples without U+063B-U+0640", {{3, 1, cmap_format4(arabic_and_more)}}, {FontScript::Arabic}},
      {"Cyrillic without U+0416", {{3, 1, cmap_format4(cyrillic_without_zhe)}}, {}},
      {"only a Windows Symbol subtable", {{3, 0, cmap_format4(latin)}}, {}},
      {"a Macintosh subtable", {{1, 0, cmap_format0(latin)}}, {}},
      {"Latin on the Unicode platform", {{0, 3, cmap_format4(latin)}}, {FontScript::Latin}},
      {"Latin split over two Unicode subtables",
       {{3, 1, cmap_format4(latin_upper)}, {3, 10, cmap_groups(12, {{U'a', U'z'}})}},
       {FontScript::Latin}},
      {"the full repertoire only in format 12 or 13", {{3, 10, cmap_format4(latin)}}, {}},
      {"the full repertoire in format 13",
       {{3, 10, cmap_groups(13, {{U'A', U'Z'}, {U'a', U'z'}})}},
       {FontScript::Latin}},
      {"an unknown format",
       {{3, 1,
         [] {
           Bytes b = cmap_format0({});
           // The format number is the first field of a subtable, so this turns a format 0 table
           // into one marked 8.
           set16(b, 0, 8);
           return b;
         }()}},
       {}},
      {"Han, Kana and Hangul",
       {{0, 4, cmap_groups(12, {{0x3042, 0x3093}, {0x30A2, 0x30B3}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}})}},
       {FontScript::Han, FontScript::Kana, FontScript::Hangul}},
  };
  for (const CoverageCase& c : cases) {
    // Whole lists are compared, so an extra script or a different order fails too.
    EXPECT_EQ(inspect(Face().cmap(c.cmap)).scripts, c.scripts) << c.name;
  }
  EXPECT_TRUE(inspect(Face()).scripts.empty()) << "no cmap";
}

// Name ids 1 and 2 are the legacy family and subfamily, 16 and 17 the typographic ones that win
// over them, and 4 the full name. Without id 4 the full name is family, space, subfamily.
TEST(FontNames, PickedTrimmedAndDeduplicated) {
  // The ideographic space is three bytes in UTF-8, so trimming has to know more than ASCII blanks.
  const std::string ideographic_space = u8(u8"\u3000");
  struct NamesCase {
    const char* name;
    std::vector<Name> names;
    std::string family, subfamily, full_name;
    // Family names that were found but not chosen, without repeats.
    std::vector<std::string> other_families;
  };
  // The order of the records matters in several cases. An English name wins although another
  // language stands before it, and the other becomes an alternative. Texts with an odd number of
  // bytes or a lone surrogate (0xD800 followed by "A") are passed over and the walk goes on, but a
  // record of platform 5 stops it, so "Hidden" is not reached and the family stays "Unknown".
  const std::vector<NamesCase> cases = {
      {"no names", {}, "Unknown", "Regular", "Unknown Regular", {}},
      {"legacy names", {win_name(1, "Noto Sans"), win_name(2, "Bold")}, "Noto Sans", "Bold", "Noto Sans Bold", {}},
      {"typographic names first",
       {win_name(1, "Inter Medium"), win_name(2, "Regular"), win_name(16, "Inter"), win_name(17, "Medium"),
        win_name(4, "Inter Medium Upright")},
       "Inter",
       "Medium",
       "Inter Medium Upright",
       {"Inter Medium"}},
      {"trimmed, blank names ignored",
       {win_name(1, "   "), win_name(1, "  Tahoma " + ideographic_space), win_name(2, "\tRegular\n")},
       "Tahoma",
       "Regular",
       "Tahoma Regular",
       {}},
      {"the same name for two Windows languages is listed once",
       {win_name(1, "Meiryo"), win_name(1, "Meiryo", 0x0411), win_name(1, u8(u8"メイリオ"), 0x0411)},
       "Meiryo",
       "Regular",
       "Meiryo Regular",
       {u8(u8"メイリオ")}},
      {"English records come first",
       {win_name(1, u8(u8"微软雅黑"), 0x0804), win_name(1, "Microsoft YaHei")},
       "Microsoft YaHei",
       "Regular",
       "Microsoft YaHei Regular",
       {u8(u8"微软雅黑")}},
      {"the Unicode platform counts as English",
       {win_name(1, "Fremd", 0x0407), Name{0, 3, 0, 1, utf16be("Universal")}},
       "Universal",
       "Regular",
       "Universal Regular",
       {"Fremd"}},
      {"Macintosh names are not seen",
       {Name{1, 0, 0, 1, Bytes{'G', 'e', 'n', 'e', 'v', 'a'}}},
       "Unknown",
       "Regular",
       "Unknown Regular",
       {}},
      {"other Windows encodings are not read",
       {Name{3, 10, 0x0409, 1, utf16be("Wide")}, win_name(1, "Narrow")},
       "Narrow",
       "Regular",
       "Narrow Regular",
       {}},
      {"texts that are not UTF-16 are skipped",
       {Name{3, 1, 0x0409, 1, Bytes{0, 'A', 0}}, Name{3, 1, 0x0409, 1, Bytes{0xD8, 0x00, 0, 'A'}},
        win_name(1, "Valid")},
       "Valid",
       "Regular",
       "Valid Regular",
       {}},
      {"a record past platform 4 ends the walk",
       {win_name(2, "Italic"), Name{5, 0, 0, 1, utf16be("X")}, win_name(1, "Hidden")},
       "Unknown",
       "Italic",
       "Unknown Italic",
       {}},
  };
  for (const NamesCase& c : cases) {
    const FontFaceReport report = inspect(Face().names(c.names));
    EXPECT_EQ(report.family, c.family) << c.name;
    EXPECT_EQ(report.subfamily, c.subfamily) << c.name;
    EXPECT_EQ(report.full_name, c.full_name) << c.name;
    EXPECT_EQ(report.other_families, c.other_families) << c.name;
  }
}

TEST(FontNames, RecordOutsideTheStorageEndsTheWalk) {
  Bytes table = name_table({win_name(1, "First"), win_name(1, "Second")});
  // The header takes 6 bytes, a record 12, and the length lies 8 bytes into a record, so the field
  // written is at byte 26.
  set16(table, 6 + 12 + 8, 400);  // the second record's length runs past the table
  const Bytes bytes = font_file(Face().with("name", table));
  const Result<OpenTypeFace> face = OpenTypeFace::open(bytes, 0);
  ASSERT_TRUE(face.ok());
  // The record before the bad one is kept, so a damaged table still gives the names read so far.
  EXPECT_EQ(face_names(*face, 1), std::vector<std::string>{"First"});
  EXPECT_EQ(face->name_records().size(), 1u);
}

// Unlike the report, this listing drops nothing: Macintosh and other Windows encodings are read,
// and "Legacy" appears twice.
TEST(FontNames, TableStringsReadEveryPlatformInIdOrder) {
  const Bytes bytes = font_file(
      Face().names({win_name(1, "Legacy"), Name{1, 0, 0, 16, Bytes{'M', 'a', 'c'}}, win_name(16, "Typo", 0x0411),
                    win_name(1, "Legacy", 0x0407), Name{3, 10, 0x0409, 16, utf16be("Wide")}}));
  const Result<OpenTypeFace> face = OpenTypeFace::open(bytes, 0);
  ASSERT_TRUE(face.ok());
  // Results follow the order of this list, then the order of the records, so the three strings of
  // id 16 come before those of id 1.
  const std::array<std::uint16_t, 2> ids = {16, 1};
  EXPECT_EQ(name_table_strings(*face, ids), (std::vector<std::string>{"Mac", "Typo", "Wide", "Legacy", "Legacy"}));
}

// Shows which value a field takes when its table is missing, too short or just long enough.
TEST(FontFaceFields, Os2AndPostValues) {
  struct FieldsCase {
    const char* name;
    Face face;
    std::uint16_t weight;
    bool italic, monospace;
    std::uint16_t family_class;
    // First of the ten expected Panose bytes, which count up from it; zero stands for ten zeros.
    std::uint8_t panose_first;
  };
  // The sizes sit on either side of a limit. Family class and Panose appear at 42 bytes but not at
  // 41, and the italic bit at 64 but not at 63, because its field ends there. A missing OS/2 gives
  // weight 400, whereas one of 5 bytes gives 0, as the weight field ends at byte 6. The angle
  // 0xFFF40000 is -12 in 16.16 fixed point, and a post table of 31 bytes is one short of its
  // header.
  const std::vector<FieldsCase> cases = {
      {"no OS/2, no post", Face(), 400, false, false, 0, 0},
      {"OS/2 of 5 bytes", Face().with("OS/2", Bytes(5, 0xFF)), 0, false, false, 0, 0},
      {"OS/2 of 41 bytes", Face().with("OS/2", os2_table({41, 700, 0x0001, 0x0801, 2})), 700, false, false, 0, 0},
      {"OS/2 of 42 bytes", Face().with("OS/2", os2_table({42, 300, 0x0001, 0x0801, 2})), 300, false, false, 0x0801, 2},
      {"italic bit in a 63-byte OS/2", Face().with("OS/2", os2_table({63, 400, 0x0001})), 400, false, false, 0, 0},
      {"italic bit in a 64-byte OS/2", Face().with("OS/2", os2_table({64, 400, 0x0001})), 400, true, false, 0, 0},
      {"italic angle in post", Face().with("post", post_table(0xFFF40000, 0)), 400, true, false, 0, 0},
      {"fixed pitch in post", Face().with("post", post_table(0, 1)), 400, false, true, 0, 0},
      {"a post shorter than its header", Face().with("post", post_table(0xFFF40000, 1, 31)), 400, false, false, 0, 0},
  };
  for (const FieldsCase& c : cases) {
    const FontFaceReport report = inspect(c.face);
    EXPECT_EQ(report.weight, c.weight) << c.name;
    EXPECT_EQ(report.italic, c.italic) << c.name;
    EXPECT_EQ(report.monospace, c.monospace) << c.name;
    EXPECT_EQ(report.family_class, c.family_class) << c.name;
    std::array<std::uint8_t, 10> panose{};
    // A start of 2 gives 2, 3 and so on up to 11. With a start of 0 the loop does not run and the
    // zeros stay.
    for (std::size_t i = 0; i < 10 && c.panose_first; ++i) panose[i] = static_cast<std::uint8_t>(c.panose_first + i);
    EXPECT_EQ(report.panose, panose) << c.name;
  }
}

// Each fault must give its own message, since the text is what callers receive.
TEST(FontFaceErrors, EveryMessage) {
  Bytes truncated_directory = font_file(Face());
  // The file header takes 12 bytes and a table record 16, so 20 bytes end inside the first record.
  truncated_directory.resize(20);
  Bytes head_outside = font_file(Face());
  // The offset is a 32-bit field 8 bytes into the record, and the extra 2 selects its low half.
  set16(head_outside, 12 + 8 + 2, 0xFFF0);  // "head" is the first record: its offset runs past the end
  struct ErrorCase {
    const char* name;
    Bytes bytes;
    std::uint32_t face_index;
    const char* message;
  };
  // The short tables miss their minimum by one byte: 53 of 54 for head and 35 of 36 for hhea. In
  // the last case index 1 is within the 3 faces claimed, but the file ends before their offsets,
  // so the error is "malformed font" and not a bad index.
  const std::vector<ErrorCase> cases = {
      {"too short for a tag", Bytes{0, 1}, 0, "unknown magic"},
      {"not a font", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, 0, "unknown magic"},
      {"a second face of a plain font", font_file(Face()), 1, "face index is out of bounds"},
      {"past a collection's faces", collection({Face(), Face()}), 2, "face index is out of bounds"},
      {"a collection face that is not a font", collection({Face()}, {{0, Bytes(16, 0x55)}}), 0, "unknown magic"},
      {"no head", font_file(Face().without("head")), 0, "the head table is missing or malformed"},
      {"a short head", font_file(Face().with("head", head_table(1000, 53))), 0,
       "the head table is missing or malformed"},
      {"head outside the file", head_outside, 0, "the head table is missing or malformed"},
      {"no hhea", font_file(Face().without("hhea")), 0, "the hhea table is missing or malformed"},
      {"a short hhea", font_file(Face().with("hhea", Bytes(35, 0))), 0, "the hhea table is missing or malformed"},
      {"no maxp", font_file(Face().without("maxp")), 0, "the maxp table is missing or malformed"},
      {"a maxp of an unknown version", font_file(Face().with("maxp", Bytes(32, 0))), 0,
       "the maxp table is missing or malformed"},
      {"a truncated table directory", truncated_directory, 0, "malformed font"},
      {"a collection header without offsets", Bytes{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 3}, 1, "malformed font"},
  };
  for (const ErrorCase& c : cases) {
    const Result<FontFaceReport> report = inspect_font_face(c.bytes, c.face_index);
    // error() is read next, which makes sense only if the call failed.
    ASSERT_FALSE(report.ok()) << c.name;
    EXPECT_EQ(report.error(), c.message) << c.name;
  }
}

TEST(FontFile, CollectionWithABrokenFaceReportsTheOthers) {
  const Face good = Face().names({win_name(1, "Good")});
  // The middle face has no hhea table and cannot be opened.
  const Bytes bytes = collection({good, Face().without("hhea"), good});
  const Result<std::vector<FontFaceReport>> reports = inspect_font_file(bytes, std::string("C:/fonts/good.ttc"));
  ASSERT_TRUE(reports.ok()) << reports.error();
  ASSERT_EQ(reports->size(), 2u);
  EXPECT_EQ((*reports)[0].face_index, 0u);
  // Faces keep their index in the collection, so the third is still 2 although it is second in the
  // list.
  EXPECT_EQ((*reports)[1].face_index, 2u);
  for (const FontFaceReport& report : *reports) {
    EXPECT_EQ(report.source, "C:/fonts/good.ttc");
    EXPECT_EQ(report.family, "Good");
  }
  // A plain font goes through the same function as a list of one, and a source that is not given
  // stays empty.
  const Result<std::vector<FontFaceReport>> unnamed = inspect_font_file(font_file(good), std::nullopt);
  ASSERT_TRUE(unnamed.ok());
  ASSERT_EQ(unnamed->size(), 1u);
  EXPECT_EQ(unnamed->front().source, std::nullopt);
}

TEST(FontFile, FailuresWhenNoFaceOpens) {
  // The two faces fail for different reasons, which shows that the error of the last one is
  // reported.
  const Result<std::vector<FontFaceReport>> last =
      inspect_font_file(collection({Face().without("head"), Face().without("maxp")}), std::nullopt);
  ASSERT_FALSE(last.ok());
  EXPECT_EQ(last.error(), "the maxp table is missing or malformed");

  // With no faces there is no face error to pass on, so this case has a message of its own.
  const Result<std::vector<FontFaceReport>> none = inspect_font_file(collection({}), std::nullopt);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "the font file declares no faces");

  const Result<std::vector<FontFaceReport>> junk = inspect_font_file(Bytes{'a', 'b', 'c', 'd', 'e'}, std::nullopt);
  ASSERT_FALSE(junk.ok());
  EXPECT_EQ(junk.error(), "unknown magic");

  // A header that claims four billion faces in a few bytes ends at the bytes' end.
  Bytes huge = collection({Face()});
  // The face count is a 32-bit field at byte 8, written here as two halves that make 0xFFFFFFFF.
  set16(huge, 8, 0xFFFF);
  set16(huge, 10, 0xFFFF);
  const Result<std::vector<FontFaceReport>> claimed = inspect_font_file(huge, std::nullopt);
  ASSERT_TRUE(claimed.ok());
  // The one real face is still reported, and the claimed entries that cannot be read add nothing.
  EXPECT_EQ(claimed->size(), 1u);
}

// The installed Noto fonts, where the system has them.
std::optional<Bytes> read_installed(const std::filesystem::path& path) {
  // A font that cannot be read becomes std::nullopt, which the tests below take as a reason to
  // skip.
  Result<std::vector<std::uint8_t>> bytes = read_font_file(path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

TEST(InstalledFonts, NotoSansArabicCoversArabic) {
  const std::optional<Bytes> bytes = read_installed("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
  // GTEST_SKIP returns from the test, so the dereference below is not reached without bytes.
  if (!bytes) GTEST_SKIP() << "Noto Sans Arabic is not installed here (fonts-noto-core)";
  const Result<std::vector<FontFaceReport>> reports = inspect_font_file(*bytes, std::string("NotoSansArabic"));
  ASSERT_TRUE(reports.ok()) << reports.error();
  ASSERT_EQ(reports->size(), 1u);
  const FontFaceReport& report = reports->front();
  EXPECT_EQ(report.family, "Noto Sans Arabic");
  EXPECT_EQ(report.subfamily, "Regular");
  EXPECT_EQ(report.weight, 400);
  EXPECT_FALSE(report.italic);
  // A real font may cover further scripts, so the test looks for single ones instead of comparing
  // the whole list.
  EXPECT_NE(std::find(report.scripts.begin(), report.scripts.end(), FontScript::Arabic), report.scripts.end());
  EXPECT_EQ(std::find(report.scripts.begin(), report.scripts.end(), FontScript::Han), report.scripts.end());
}

TEST(InstalledFonts, NotoSansCjkCollectionCoversHanKanaAndHangul) {
  const std::optional<Bytes> bytes = read_installed("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  if (!bytes) GTEST_SKIP() << "Noto Sans CJK is not installed here (fonts-noto-cjk)";
  const Result<std::vector<FontFaceReport>> reports = inspect_font_file(*bytes, std::nullopt);
  ASSERT_TRUE(reports.ok()) << reports.error();
  ASSERT_GT(reports->size(), 1u);
  // The checks on the "SC" face run inside a condition; this flag makes the test fail if no face
  // matched.
  bool found_sc = false;
  for (std::size_t i = 0; i < reports->size(); ++i) {
    const FontFaceReport& report = (*reports)[i];
    // Position and face index agree only if no earlier face was dropped.
    EXPECT_EQ(report.face_index, i);
    for (FontScript script : {FontScript::Latin, FontScript::Han, FontScript::Kana, FontScript::Hangul}) {
      EXPECT_NE(std::find(report.scripts.begin(), report.scripts.end(), script), report.scripts.end())
          << report.family << " " << static_cast<int>(script);
    }
    if (report.family == "Noto Sans CJK SC") {
      found_sc = true;
      EXPECT_EQ(report.subfamily, "Regular");
      EXPECT_FALSE(report.monospace);
    }
  }
  EXPECT_TRUE(found_sc);
}

}  // namespace
}  // namespace tolvane::ui
