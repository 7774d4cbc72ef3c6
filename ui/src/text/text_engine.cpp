#include "ui/text/text_engine.h"

#include <hb.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "bidi/bidi.h"
#include "bidi/bidi_layout.h"
#include "font_face.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/script_fonts.h"
#include "ui/text/text_engine_cache.h"

namespace tolvane::ui {
namespace {

// Layouts not asked for in this many frames (about five seconds) are dropped.
constexpr std::uint64_t kLayoutLifetimeFrames = 300;
// Bounds of the two caches: a frame of a thousand labels holds a few thousand blocks.
constexpr std::size_t kBlockCapacity = 16384;
constexpr std::size_t kParagraphCapacity = 4096;
constexpr std::size_t kPartialCapacity = 64;

// Characters that belong with the character before them: they stay in its font when it has them.
bool extends_previous(char32_t c) {
  if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// A stretch of one line shaped as one: one font, one direction.
struct Piece {
  unsigned begin = 0;  // bytes within the line
  unsigned end = 0;
  std::uint32_t face = 0;
  bool rtl = false;
  // The script of its first character that has one (not Common, Inherited or Unknown), as
  // HarfBuzz would guess it for the whole piece; invalid while it has none.
  hb_script_t script = HB_SCRIPT_INVALID;
};

// One glyph as HarfBuzz gave it, before it is placed.
struct RawGlyph {
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;  // bytes within the line
  std::int32_t x_advance = 0;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
};

RawGlyph raw_glyph(const hb_glyph_info_t* infos, const hb_glyph_position_t* positions, std::size_t i) {
  return {infos[i].codepoint, infos[i].cluster, positions[i].x_advance, positions[i].x_offset, positions[i].y_offset};
}

// The least part of a long run shaped in one go, and how far before a part's end a cut must lie:
// lookups that look ahead (contextual alternates, Arabic forms) reach past a part's end in the
// whole run, where the part cannot see them.
constexpr unsigned kLeastPartBytes = 256;
constexpr unsigned kCutMarginBytes = 64;
// Bytes of a long run scanned for fonts and directions ahead of its shaping in one go, and per
// unit of work (decoding costs a small part of what shaping does).
constexpr unsigned kScanPartBytes = 4096;
constexpr unsigned kScanBytesPerUnit = 8;

// A run laid out a part at a time (TextEngine::begin_section): its pieces as far as it is
// scanned, the pieces before the one in hand placed in `block`, and the parts of the one in hand
// shaped so far.
struct PartialSection final : bidi::SectionInPart {
  std::uint64_t fonts_generation = 0;
  std::string text;
  bidi::FontId font;
  std::shared_ptr<const ShapedBlock> done;  // once whole, or found laid out at the start
  std::shared_ptr<ShapedBlock> block = std::make_shared<ShapedBlock>();
  float pen = 0.0f;
  std::vector<Piece> pieces;
  bool open = false;                         // whether the last piece takes the next character
  unsigned scanned = 0;                      // bytes of the text split into pieces
  unsigned last_base = 0;                    // where the last character scanned that is no mark (nor joiner) starts
  std::size_t piece = 0;                     // the piece in hand
  unsigned shaped = 0;                       // bytes of the text whose glyphs are final
  unsigned least = kLeastPartBytes;          // doubled after a part with no place to cut it
  std::vector<std::vector<RawGlyph>> parts;  // the piece in hand's, in logical order
};

// A family's faces in fallback order. A face loaded on need holds its place as null until a
// character asks for it (and stays null when it could not be loaded); no glyph refers to a null
// face, and the first face is always loaded.
struct FamilyFaces {
  std::vector<std::shared_ptr<const FontFace>> faces;
  std::vector<std::string> names;
  std::vector<bool> waiting;  // the face is loaded on need and not asked for yet
};

}  // namespace

struct TextEngine::Impl {
  FreeTypeLibrary library = open_freetype();
  FontDefinitions definitions;
  std::map<std::string, std::shared_ptr<const FontFace>, std::less<>> faces;  // null: did not open
  std::map<std::string, FamilyFaces, std::less<>> families;
  TextLayoutCache<std::shared_ptr<const ShapedBlock>> blocks{kBlockCapacity, kLayoutLifetimeFrames};
  TextLayoutCache<std::shared_ptr<const bidi::BidiLayout>> paragraphs{kParagraphCapacity, kLayoutLifetimeFrames};
  // Long texts being laid out a part a frame (TextHandle), null once done.
  TextLayoutCache<std::shared_ptr<bidi::ParagraphLayouter>> partial{kPartialCapacity, kLayoutLifetimeFrames};
  float pixels_per_point = 1.0f;
  std::uint64_t fonts_generation = 1;
  std::uint64_t shaped_bytes = 0;
  std::size_t layout_allowance = kLayoutUnitsPerFrame;
  CjkFontNeed missing_cjk = CjkFontNeed::None;
  GlyphCache glyphs;
  hb_buffer_t* shaping = hb_buffer_create();
  hb_buffer_t* decoding = hb_buffer_create();

  ~Impl() {
    hb_buffer_destroy(shaping);
    hb_buffer_destroy(decoding);
  }

  std::shared_ptr<const FontFace> face(const std::string& name) {
    if (const auto found = faces.find(name); found != faces.end()) return found->second;
    std::shared_ptr<const FontFace> opened;
    if (const auto font = definitions.fonts.find(name); font != definitions.fonts.end()) {
      opened = FontFace::open(library, font->second);
    } else if (const auto loader = definitions.loaded_on_need.find(name); loader != definitions.loaded_on_need.end()) {
      if (const SharedRegisteredFont loaded = loader->second.load ? loader->second.load() : nullptr) {
        opened = FontFace::open(library, loaded);
      }
    }
    faces.emplace(name, opened);
    return opened;
  }

  // A font loaded on need that no family has asked for yet.
  bool waits_for_need(const std::string& name) const {
    return !faces.contains(name) && !definitions.fonts.contains(name) && definitions.loaded_on_need.contains(name);
  }

  FamilyFaces& family(std::string_view name) {
    auto list = definitions.families.find(name);
    if (list == definitions.families.end()) list = definitions.families.find(kProportionalFamily);
    const std::string resolved = list == definitions.families.end() ? std::string(kProportionalFamily) : list->first;
    if (const auto found = families.find(resolved); found != families.end()) return found->second;
    FamilyFaces result;
    if (list != definitions.families.end()) {
      for (const std::string& font_name : list->second) {
        if (!result.faces.empty() && waits_for_need(font_name)) {
          result.faces.push_back(nullptr);
          result.names.push_back(font_name);
          result.waiting.push_back(true);
        } else if (auto opened = face(font_name)) {
          result.faces.push_back(std::move(opened));
          result.names.push_back(font_name);
          result.waiting.push_back(false);
        }
      }
    }
    return families.emplace(resolved, std::move(result)).first->second;
  }

  // Whether a face of the family after `index`, read already, has `c`.
  static bool later_face_has(const FamilyFaces& family, std::uint32_t index, char32_t c) {
    for (std::uint32_t i = index + 1; i < family.faces.size(); ++i) {
      if (family.faces[i] && family.faces[i]->has_character(c)) return true;
    }
    return false;
  }

  // The first face of the family that has `c`. A face read on need is read when every face before
  // it lacks `c` and `c` is a character it is for, or one no later face has.
  std::uint32_t face_for(FamilyFaces& family, char32_t c) {
    for (std::uint32_t i = 0; i < family.faces.size(); ++i) {
      if (family.waiting[i]) {
        const std::string& name = family.names[i];
        const auto on_need = definitions.loaded_on_need.find(name);
        const bool wanted = !faces.contains(name) && on_need != definitions.loaded_on_need.end() &&
                            on_need->second.wanted_for != nullptr && on_need->second.wanted_for(c);
        if (faces.contains(name) || wanted || !later_face_has(family, i, c)) {
          family.waiting[i] = false;
          family.faces[i] = face(name);
        }
      }
      if (family.faces[i] && family.faces[i]->has_character(c)) return i;
    }
    return 0;  // nobody has it: the first font's missing-glyph box
  }

  void note_missing(char32_t c) {
    const CjkFontNeed need = cjk_need_of(c);
    if (need == CjkFontNeed::Japanese || (need == CjkFontNeed::Chinese && missing_cjk == CjkFontNeed::None)) {
      missing_cjk = need;
    }
  }

  // Splits the characters of `line` from byte `from` on into `result`'s pieces (`open`: whether
  // its last piece takes the next character), up to byte `until`: a character cut there is left
  // for the next call, which starts where this one returns. HarfBuzz's decoding from a
  // character's start reads the same characters as from the line's.
  unsigned scan_pieces(FamilyFaces& family, std::string_view line, unsigned from, unsigned until,
                       std::vector<Piece>& result, bool& open, unsigned* last_base = nullptr) {
    const auto size = static_cast<unsigned>(line.size());
    const unsigned stop = std::min(until, size);
    hb_buffer_clear_contents(decoding);
    // Room for every character at once: growing step by step copies a long text again and again.
    hb_buffer_pre_allocate(decoding, stop - from);
    hb_buffer_add_utf8(decoding, line.data(), static_cast<int>(size), from, static_cast<int>(stop - from));
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(decoding, &count);
    const unsigned take = stop < size && count > 1 ? count - 1 : count;
    for (unsigned i = 0; i < take; ++i) {
      const char32_t c = infos[i].codepoint;
      const unsigned begin = infos[i].cluster;
      const unsigned end = i + 1 < count ? infos[i + 1].cluster : stop;
      if (last_base != nullptr && !extends_previous(c)) *last_base = begin;
      if (c < 0x20 || c == 0x7F) {  // control characters take no room
        open = false;
        continue;
      }
      const bool rtl = bidi::in_arabic_ranges(c);
      std::uint32_t face = 0;
      if (open && extends_previous(c) && family.faces[result.back().face]->has_character(c)) {
        face = result.back().face;
      } else {
        face = face_for(family, c);
        if (!family.faces[face]->has_character(c)) note_missing(c);
      }
      if (open && result.back().face == face && result.back().rtl == rtl) {
        result.back().end = end;
      } else {
        result.push_back({begin, end, face, rtl});
        open = true;
      }
      if (result.back().script == HB_SCRIPT_INVALID) {
        const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
        if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN) {
          result.back().script = script;
        }
      }
    }
    return take < count ? infos[take].cluster : stop;
  }

  std::vector<Piece> pieces(FamilyFaces& family, std::string_view line) {
    std::vector<Piece> result;
    bool open = false;
    scan_pieces(family, line, 0, static_cast<unsigned>(line.size()), result, open);
    return result;
  }

  // Shapes bytes [begin, end) of `piece` into `shaping`, with the whole line as context, so that
  // joining sees the neighbours of the part, in the piece's direction and script.
  void shape_part(const FontFace& face, std::string_view line, const Piece& piece, unsigned begin, unsigned end) {
    hb_buffer_clear_contents(shaping);
    hb_buffer_pre_allocate(shaping, end - begin);
    hb_buffer_add_utf8(shaping, line.data(), static_cast<int>(line.size()), begin, static_cast<int>(end - begin));
    hb_buffer_set_direction(shaping, piece.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(shaping, piece.script);
    hb_buffer_guess_segment_properties(shaping);
    hb_shape(face.shaper(), shaping, nullptr, 0);
  }

  // The glyphs left in `shaping`, as they are.
  std::vector<RawGlyph> shaped_glyphs() const {
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(shaping, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(shaping, &count);
    std::vector<RawGlyph> glyphs(count);
    for (unsigned i = 0; i < count; ++i) glyphs[i] = raw_glyph(infos, positions, i);
    return glyphs;
  }

  // Where a part of a piece shaped in `shaping` from byte `begin` may be cut for the next part
  // to start: the last cluster start after `begin` and at or before `latest` whose glyphs
  // HarfBuzz does not mark unsafe to break before; 0 when there is none.
  unsigned safe_cut(unsigned begin, unsigned latest) const {
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(shaping, &count);
    unsigned cut = 0;
    // A cluster's glyphs stand together in either direction.
    for (unsigned i = 0; i < count;) {
      const unsigned cluster = infos[i].cluster;
      bool safe = true;
      for (; i < count && infos[i].cluster == cluster; ++i) {
        if ((hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0) safe = false;
      }
      if (safe && cluster > begin && cluster <= latest) cut = std::max(cut, cluster);
    }
    return cut;
  }

  // Whether the glyphs in `shaping` are all of one cluster.
  bool one_cluster() const {
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(shaping, &count);
    return count > 0 && infos[0].cluster == infos[count - 1].cluster;
  }

  // Places a piece's `count` glyphs, in visual order (`glyph_at(i)` the i-th), from `pen` on.
  template <typename GlyphAt>
  static void place_piece(ShapedBlock& block, const FamilyFaces& family, const Piece& piece, std::size_t count,
                          const GlyphAt& glyph_at, float size, float baseline_top, std::size_t line_start,
                          float spacing, float& pen) {
    const FontFace& face = *family.faces[piece.face];
    const FontTweak& tweak = face.font().tweak;
    const float face_size = size * tweak.scale;
    const float scale = face_size / face.units_per_em();
    const float baseline = baseline_top + tweak.y_offset_factor * size + tweak.y_offset;
    // A long piece's glyphs go in at once (growing step by step copies them again and again);
    // after many short pieces the room still doubles.
    std::vector<ShapedGlyph>& placed = block.glyphs;
    if (placed.capacity() < placed.size() + count)
      placed.reserve(std::max(placed.size() + count, 2 * placed.capacity()));
    for (std::size_t i = 0; i < count; ++i) {
      const RawGlyph raw = glyph_at(i);
      ShapedGlyph glyph;
      glyph.face = piece.face;
      glyph.glyph = raw.glyph;
      glyph.cluster = static_cast<std::uint32_t>(line_start + raw.cluster);
      glyph.x = pen + static_cast<float>(raw.x_offset) * scale;
      glyph.baseline = baseline - static_cast<float>(raw.y_offset) * scale;
      glyph.size = face_size;
      placed.push_back(glyph);
      pen += static_cast<float>(raw.x_advance) * scale;
      // Joined Arabic letters would come apart, so right-to-left pieces get no spacing.
      if (!piece.rtl && (i + 1 == count || glyph_at(i + 1).cluster != raw.cluster)) pen += spacing;
    }
  }

  // Places the glyphs left in `shaping` (a whole piece), as place_piece does.
  void place_shaped(ShapedBlock& block, const FamilyFaces& family, const Piece& piece, float size, float baseline_top,
                    std::size_t line_start, float spacing, float& pen) const {
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(shaping, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(shaping, &count);
    const auto glyph_at = [infos, positions](std::size_t i) { return raw_glyph(infos, positions, i); };
    place_piece(block, family, piece, count, glyph_at, size, baseline_top, line_start, spacing, pen);
  }

  std::shared_ptr<const ShapedBlock> shape(std::string_view text, const bidi::FontId& font, float spacing) {
    auto block = std::make_shared<ShapedBlock>();
    block->text = std::string(text);
    FamilyFaces& family_faces = family(font.family);
    const float size = font.size;
    std::size_t line_count = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (family_faces.faces.empty()) {
      block->height = static_cast<float>(line_count) * size * 1.2f;
      return block;
    }
    const FontFace& primary = *family_faces.faces.front();
    const float primary_size = size * primary.font().tweak.scale;
    const float line_height = primary.line_height() * primary_size;
    const float ascent = primary.ascent() * primary_size;

    std::size_t line_start = 0;
    for (std::size_t line_index = 0; line_index < line_count; ++line_index) {
      const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
      const std::string_view line = text.substr(line_start, line_end - line_start);
      const float line_top = static_cast<float>(line_index) * line_height;
      float pen = 0.0f;
      for (const Piece& piece : pieces(family_faces, line)) {
        shape_part(*family_faces.faces[piece.face], line, piece, piece.begin, piece.end);
        place_shaped(*block, family_faces, piece, size, line_top + ascent, line_start, spacing, pen);
      }
      block->width = std::max(block->width, pen);
      line_start = line_end + 1;
    }
    // After the lines: shaping them may have loaded faces on need.
    block->faces = family_faces.faces;
    block->face_names = family_faces.names;
    block->height = static_cast<float>(line_count) * line_height;
    set_reach(*block);
    return block;
  }

  // Whether the section holds marks alone from where its shaping stands, for a part's length at
  // least, as far as it is scanned: one cluster that no part can cut before its end.
  static bool marks_alone_ahead(const PartialSection& s) {
    return s.scanned >= s.shaped + kLeastPartBytes && s.last_base <= s.shaped;
  }

  // The next part of `section`, within about `units` of work: scanning ahead for fonts and
  // directions, then shaping a piece a part at a time. A part is shaped with the whole run as
  // context and kept up to its last safe cut, the next part starting there, so that the parts
  // give the glyphs one shaping of the piece would; a part with no safe cut is shaped again, twice
  // as long (or to the piece's end, when it is one cluster), in the next call. The last part of a
  // piece is kept whole.
  bidi::SectionPart continue_section(PartialSection& s, std::size_t units) {
    const std::string_view text = s.text;
    const auto size = static_cast<unsigned>(text.size());
    FamilyFaces& family_faces = family(s.font.family);
    if (family_faces.faces.empty() || text.find('\n') != std::string_view::npos) {
      // Nothing to shape, or more than one line (never a run of a paragraph): laid out whole.
      s.done = blocks.insert({text, s.font.family, s.font.size, 0.0f}, shape(text, s.font, 0.0f));
      shaped_bytes += size;
      return {s.done, size + 1};
    }
    const FontFace& primary = *family_faces.faces.front();
    const float primary_size = s.font.size * primary.font().tweak.scale;
    const float ascent = primary.ascent() * primary_size;
    std::size_t spent = 0;
    while (true) {
      if (s.piece == s.pieces.size() && s.scanned == size) {
        ShapedBlock& block = *s.block;
        block.text = s.text;
        block.width = std::max(0.0f, s.pen);
        block.faces = family_faces.faces;
        block.face_names = family_faces.names;
        block.height = primary.line_height() * primary_size;
        set_reach(block);
        s.done = blocks.insert({text, s.font.family, s.font.size, 0.0f}, std::move(s.block));
        return {s.done, spent + 1};
      }
      if (spent >= units) break;
      if (s.piece < s.pieces.size()) {
        const Piece& piece = s.pieces[s.piece];
        s.shaped = std::max(s.shaped, piece.begin);
        // Its end and script are known once a piece follows it or the text is scanned to its end.
        const bool known = s.piece + 1 < s.pieces.size() || s.scanned == size || !s.open;
        // Marks alone ahead: the part goes to the piece's end.
        const bool one_cluster_ahead = marks_alone_ahead(s);
        const auto want = static_cast<unsigned>(
            one_cluster_ahead ? size : std::min<std::size_t>(std::max<std::size_t>(units - spent, s.least), size));
        const unsigned left = piece.end - s.shaped;
        if (known || (left >= want && piece.script != HB_SCRIPT_INVALID)) {
          const bool last_part = known && left <= want;
          unsigned end = piece.end;
          if (!last_part) {
            // Not inside a character, which would come out as another (U+FFFD) at the part's end.
            end = s.shaped + want;
            while (end > s.shaped + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
          }
          shape_part(*family_faces.faces[piece.face], text, piece, s.shaped, end);
          spent += end - s.shaped;
          shaped_bytes += end - s.shaped;
          const unsigned cut = last_part ? end : safe_cut(s.shaped, end - kCutMarginBytes);
          if (cut == 0) {
            // A part that is one cluster (a letter under a flood of marks) cannot be cut before
            // the cluster ends, past the part: the rest of the piece goes in one part, shaped in
            // linear time.
            s.least = one_cluster() ? size : 2 * (end - s.shaped);
            continue;
          }
          if (last_part && s.parts.empty()) {
            // A piece in one part: placed from HarfBuzz's buffer, as a whole shaping places it.
            place_shaped(*s.block, family_faces, piece, s.font.size, ascent, 0, 0.0f, s.pen);
            s.shaped = cut;
            s.least = kLeastPartBytes;
            ++s.piece;
            continue;
          }
          std::vector<RawGlyph> glyphs = shaped_glyphs();
          std::erase_if(glyphs, [cut](const RawGlyph& glyph) { return glyph.cluster >= cut; });
          s.parts.push_back(std::move(glyphs));
          s.shaped = cut;
          s.least = kLeastPartBytes;
          if (last_part) {
            // Right to left, the later parts stand to the left of the earlier ones.
            if (piece.rtl) std::reverse(s.parts.begin(), s.parts.end());
            std::vector<RawGlyph> all;
            for (const std::vector<RawGlyph>& part : s.parts) all.insert(all.end(), part.begin(), part.end());
            const auto glyph_at = [&all](std::size_t i) { return all[i]; };
            place_piece(*s.block, family_faces, piece, all.size(), glyph_at, s.font.size, ascent, 0, 0.0f, s.pen);
            s.parts.clear();
            ++s.piece;
          }
          continue;
        }
      }
      // Ahead as far as the next part may reach, so that a part that must go to its piece's end
      // finds that end in one scan.
      const unsigned from = s.scanned;
      const std::size_t ahead = marks_alone_ahead(s) ? size : std::max<std::size_t>(units - spent, s.least) + s.shaped;
      const auto until =
          static_cast<unsigned>(std::min<std::size_t>(std::max<std::size_t>(ahead, from + kScanPartBytes), size));
      s.scanned = scan_pieces(family_faces, text, from, until, s.pieces, s.open, &s.last_base);
      spent += (s.scanned - from) / kScanBytesPerUnit + 1;
    }
    return {nullptr, spent};
  }

  static void set_reach(ShapedBlock& block) {
    float left = 0.0f;
    float top = 0.0f;
    float right = block.width;
    float bottom = block.height;
    float largest = 0.0f;
    for (const ShapedGlyph& glyph : block.glyphs) {
      left = std::min(left, glyph.x);
      right = std::max(right, glyph.x);
      top = std::min(top, glyph.baseline);
      bottom = std::max(bottom, glyph.baseline);
      largest = std::max(largest, glyph.size);
    }
    // A glyph's ink lies within a couple of its sizes of its pen position and baseline.
    const float margin = 2.0f * largest;
    block.reach_left = left - margin;
    block.reach_top = top - margin;
    block.reach_right = right + margin;
    block.reach_bottom = bottom + margin;
  }
};

TextEngine::TextEngine(FontDefinitions definitions) : impl_(std::make_unique<Impl>()) {
  impl_->definitions = std::move(definitions);
}

TextEngine::~TextEngine() = default;

void TextEngine::set_font_definitions(FontDefinitions definitions) {
  impl_->definitions = std::move(definitions);
  ++impl_->fonts_generation;
  impl_->faces.clear();
  impl_->families.clear();
  impl_->blocks.clear();
  impl_->paragraphs.clear();
  impl_->partial.clear();
}

const FontDefinitions& TextEngine::font_definitions() const { return impl_->definitions; }

bidi::TextBlockRef TextEngine::layout_section(std::string_view text, const bidi::FontId& font) {
  return layout(text, font, 0.0f);
}

std::shared_ptr<const ShapedBlock> TextEngine::layout(std::string_view text, const bidi::FontId& font,
                                                      float letter_spacing) {
  const TextLayoutKey key{text, font.family, font.size, letter_spacing};
  if (const auto* cached = impl_->blocks.find(key)) return *cached;
  impl_->shaped_bytes += text.size();
  return impl_->blocks.insert(key, impl_->shape(text, font, letter_spacing));
}

std::optional<std::uint64_t> TextEngine::shaped_bytes() const { return impl_->shaped_bytes; }

std::unique_ptr<bidi::SectionInPart> TextEngine::begin_section(std::string_view text, const bidi::FontId& font) {
  auto section = std::make_unique<PartialSection>();
  section->fonts_generation = impl_->fonts_generation;
  section->text.assign(text);
  section->font = font;
  if (const auto* cached = impl_->blocks.find({text, font.family, font.size, 0.0f})) section->done = *cached;
  return section;
}

bidi::SectionPart TextEngine::continue_section(bidi::SectionInPart& section, std::size_t units) {
  // Only sections this engine began come here.
  auto& partial = static_cast<PartialSection&>(section);
  if (partial.done) return {partial.done, 0};
  if (partial.fonts_generation != impl_->fonts_generation) {
    // New fonts: what was shaped so far is of the old ones.
    std::string text = std::move(partial.text);
    bidi::FontId font = std::move(partial.font);
    partial = PartialSection{};
    partial.fonts_generation = impl_->fonts_generation;
    partial.text = std::move(text);
    partial.font = std::move(font);
  }
  return impl_->continue_section(partial, units);
}

namespace {
TextLayoutKey paragraphs_key(std::string_view text, bool base_rtl, const bidi::FontId& font, float wrap_width) {
  return {text, font.family, font.size,
          0.0f, wrap_width,  base_rtl ? TextDirection::RightToLeft : TextDirection::LeftToRight};
}
}  // namespace

std::shared_ptr<const bidi::BidiLayout> TextEngine::find_paragraphs(std::string_view text, bool base_rtl,
                                                                    const bidi::FontId& font, float wrap_width) {
  const auto* cached = impl_->paragraphs.find(paragraphs_key(text, base_rtl, font, wrap_width));
  return cached != nullptr ? *cached : nullptr;
}

std::shared_ptr<bidi::ParagraphLayouter> TextEngine::paragraphs_in_part(std::string_view text, bool base_rtl,
                                                                        const bidi::FontId& font, float wrap_width) {
  const TextLayoutKey key = paragraphs_key(text, base_rtl, font, wrap_width);
  if (const auto* found = impl_->partial.find(key); found != nullptr && *found != nullptr) return *found;
  return impl_->partial.insert(key, std::make_shared<bidi::ParagraphLayouter>(text, base_rtl, font, wrap_width));
}

std::shared_ptr<const bidi::BidiLayout> TextEngine::keep_paragraphs(std::string_view text, bool base_rtl,
                                                                    const bidi::FontId& font, float wrap_width,
                                                                    const bidi::ParagraphLayouter& layouter) {
  const TextLayoutKey key = paragraphs_key(text, base_rtl, font, wrap_width);
  if (const auto* cached = impl_->paragraphs.find(key)) return *cached;
  // Copied, not taken: another label of the same text may still paint the layouter's lines.
  auto layout = impl_->paragraphs.insert(key, std::make_shared<const bidi::BidiLayout>(layouter.layout()));
  impl_->partial.insert(key, nullptr);
  return layout;
}

std::shared_ptr<const bidi::BidiLayout> TextEngine::layout_paragraphs(std::string_view text, bool base_rtl,
                                                                      const bidi::FontId& font, float wrap_width) {
  const TextLayoutKey key = paragraphs_key(text, base_rtl, font, wrap_width);
  if (const auto* cached = impl_->paragraphs.find(key)) return *cached;
  return impl_->paragraphs.insert(key, std::make_shared<const bidi::BidiLayout>(
                                           bidi::layout_bidi_paragraphs(*this, text, base_rtl, font, wrap_width)));
}

bool TextEngine::advance_paragraphs(bidi::ParagraphLayouter& layouter) {
  if (impl_->layout_allowance == 0) return false;
  const std::size_t before = layouter.units();
  layouter.advance(*this, impl_->layout_allowance);
  impl_->layout_allowance -= std::min(impl_->layout_allowance, layouter.units() - before);
  return true;
}

void TextEngine::begin_frame() {
  impl_->layout_allowance = kLayoutUnitsPerFrame;
  impl_->blocks.begin_frame();
  impl_->paragraphs.begin_frame();
  impl_->partial.begin_frame();
  impl_->glyphs.begin_frame();
}

void TextEngine::set_pixels_per_point(float pixels_per_point) {
  impl_->pixels_per_point = pixels_per_point > 0.0f ? pixels_per_point : 1.0f;
}

float TextEngine::pixels_per_point() const { return impl_->pixels_per_point; }

GlyphCache& TextEngine::glyphs() { return impl_->glyphs; }

std::uint64_t TextEngine::fonts_generation() const { return impl_->fonts_generation; }

CjkFontNeed TextEngine::take_missing_cjk() { return std::exchange(impl_->missing_cjk, CjkFontNeed::None); }

namespace {
constexpr int kParagraphsLeftToRight = 1;
constexpr int kParagraphsRightToLeft = 2;
constexpr int kBlock = 3;
}  // namespace

bool TextHandle::holds(const TextEngine& engine, std::string_view text, int kind, const bidi::FontId& font,
                       float extra) const {
  return layout_ != nullptr && kind_ == kind && fonts_generation_ == engine.fonts_generation() &&
         std::bit_cast<std::uint32_t>(size_) == std::bit_cast<std::uint32_t>(font.size) &&
         std::bit_cast<std::uint32_t>(extra_) == std::bit_cast<std::uint32_t>(extra) && text_ == text &&
         family_ == font.family;
}

void TextHandle::remember(const TextEngine& engine, std::string_view text, int kind, const bidi::FontId& font,
                          float extra) {
  painted.layout = nullptr;
  text_.assign(text);
  family_ = font.family;
  size_ = font.size;
  extra_ = extra;
  kind_ = kind;
  fonts_generation_ = engine.fonts_generation();
  ++layouts_;
}

const bidi::BidiLayout& TextHandle::update(TextEngine& engine, std::string_view text, bool base_rtl,
                                           const bidi::FontId& font, float wrap_width) {
  const int kind = base_rtl ? kParagraphsRightToLeft : kParagraphsLeftToRight;
  if (holds(engine, text, kind, font, wrap_width)) {
    if (pending_) go_on(engine);
    return *layout_;
  }
  remember(engine, text, kind, font, wrap_width);
  if (text.size() > kWholeLayoutBytes) {
    // A layout made whole before (at another wrap width for a frame, say) is not made again.
    if (auto kept = engine.find_paragraphs(text, base_rtl, font, wrap_width)) {
      pending_.reset();
      layout_ = std::move(kept);
      width_ = layout_->width;
      height_ = layout_->height;
      return *layout_;
    }
    pending_ = engine.paragraphs_in_part(text, base_rtl, font, wrap_width);
    // The layouter's own lines, shown as they grow until the layout is whole.
    layout_ = std::shared_ptr<const bidi::BidiLayout>(pending_, &pending_->layout());
    width_ = 0.0f;
    height_ = 0.0f;
    go_on(engine);
    return *layout_;
  }
  pending_.reset();
  layout_ = engine.layout_paragraphs(text, base_rtl, font, wrap_width);
  width_ = layout_->width;
  height_ = layout_->height;
  return *layout_;
}

void TextHandle::go_on(TextEngine& engine) {
  if (!pending_->done() && !engine.advance_paragraphs(*pending_)) return;
  // The lines have grown: the painter gathers their glyphs again.
  painted.layout = nullptr;
  if (pending_->done()) {
    layout_ = engine.keep_paragraphs(text_, kind_ == kParagraphsRightToLeft, {size_, family_}, extra_, *pending_);
    pending_.reset();
    width_ = layout_->width;
    height_ = layout_->height;
    return;
  }
  const bidi::BidiLayout& so_far = pending_->layout();
  width_ = so_far.width;
  const std::size_t laid_out = pending_->laid_out_bytes();
  // Until a line is there, one line of the font: a single long line (a flood of marks on one
  // letter) is the commonest such text, and a view sized for it does not shrink when it comes.
  height_ = laid_out == 0 ? std::max(so_far.height, size_ * 1.2f + 2.0f)
                          : so_far.height * static_cast<float>(text_.size()) / static_cast<float>(laid_out);
}

const bidi::BidiLayout& TextHandle::update_block(TextEngine& engine, std::string_view text, const bidi::FontId& font,
                                                 float letter_spacing) {
  if (holds(engine, text, kBlock, font, letter_spacing)) return *layout_;
  pending_.reset();
  std::shared_ptr<const ShapedBlock> block = engine.layout(text, font, letter_spacing);
  auto layout = std::make_shared<bidi::BidiLayout>();
  width_ = block->width;
  height_ = block->height;
  // A line is its tallest block plus 2 points, and a block sits centred in it without them: the
  // block's top is the line's.
  layout->lines.push_back({{bidi::PlacedBlock{std::move(block), 0.0f}}, width_, height_ + 2.0f});
  layout->width = width_;
  layout->height = height_ + 2.0f;
  layout_ = std::move(layout);
  remember(engine, text, kBlock, font, letter_spacing);
  return *layout_;
}

}  // namespace tolvane::ui
