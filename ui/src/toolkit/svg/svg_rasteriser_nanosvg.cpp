// SVG pictures through NanoSVG, on every system. It draws shapes, paths, strokes and gradients;
// text, references, images, clipping, masks, patterns, markers, filters and style sheets are left
// out.
//
// NanoSVG trusts what it reads: a transform or an arc can give it infinities and NaN, which it
// turns into int, a dash shorter than the float spacing at its coordinate never ends, and a small
// file can ask for billions of edges or stop copies. So a document is read through NanoSVG's own
// parser one element at a time, and each element is checked before NanoSVG acts on it; the picture
// is then drawn with NanoSVG's own flattening and scanline code one shape at a time, its edges
// checked and its work counted before each shape is filled. A document over any bound is refused
// as "SVG picture too complex", before the work it would have cost.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#define NANOSVG_IMPLEMENTATION
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvg.h>
#include <nanosvgrast.h>

#include "../svg_rasteriser.h"

namespace tolvane::ui {

namespace {

// The size given to a document that states none.
constexpr float kDefaultSide = 64.0f;
// CSS pixels: lengths in other units are converted at 96 per inch.
constexpr float kDotsPerInch = 96.0f;
// How far NanoSVG reads into a "url(" value.
constexpr std::size_t kUrlReach = 64;

// The program's own pictures are a few kilobytes of a few dozen shapes and a few thousand points;
// the bounds leave room for detailed drawings many times that.
constexpr std::size_t kMaxDocumentBytes = 512 * 1024;
constexpr std::size_t kMaxElements = 16384;
constexpr std::size_t kMaxShapes = 4096;
constexpr std::size_t kMaxPoints = 262144;
// NanoSVG sorts each stop into its gradient one by one, and copies a gradient's stops into every
// shape painted with it; it finds a gradient by walking the list of all of them.
constexpr int kMaxStopsPerGradient = 1024;
constexpr std::uint64_t kMaxStopCopies = 262144;
constexpr std::uint64_t kMaxGradientSteps = 4'000'000;
// A transform's scale, and its shift, after every transform above a shape is applied.
constexpr float kMaxTransformScale = 1e6f;
constexpr float kMaxTransformShift = 1e9f;
// NanoSVG takes a transform whose determinant is smaller than this for one it cannot invert.
constexpr double kMinDeterminant = 1e-6;
// A gradient's matrix from pixels to its own space: bounded so that no pixel meets an infinity.
constexpr float kMaxGradientEntry = 1e15f;
// A picture drawn at less than a millionth of its own size is not a picture.
constexpr float kMinScale = 1e-6f;

// NanoSVG's scanline code keeps x in int at 1/1024 of a pixel, and turns an edge's slope into int
// too. Placed points stay within 2^18 pixels of the picture, edges (points widened by their stroke)
// within 2^19, so that x, and x plus one step of a slope within 2^20, stay inside int.
constexpr float kMaxPlaced = 262144.0f;
constexpr float kMaxEdgeCoordinate = 524288.0f;
constexpr float kMaxSlope = 1048576.0f;
constexpr float kMaxStrokeWidth = 16384.0f;
// What one shape, and the whole picture, may be flattened into, and how many dashes one path may
// have.
constexpr std::uint64_t kMaxShapeEdges = 524288;
constexpr std::uint64_t kMaxPictureEdges = 4'194'304;
constexpr std::uint64_t kMaxDashes = 65536;
// The scanline work of the whole picture, in steps of about a nanosecond: the rows each shape is
// swept over, the pixels it is blended into, and the active edges it sorts on every subsample row
// (counted as their square, which bounds the sorting however the edges cross).
constexpr std::uint64_t kMaxRasterWork = 400'000'000;

struct ImageDeleter {
  void operator()(NSVGimage* image) const { nsvgDelete(image); }
};
struct ParserDeleter {
  void operator()(NSVGparser* parser) const { nsvg__deleteParser(parser); }
};
struct RasterizerDeleter {
  void operator()(NSVGrasterizer* rasterizer) const { nsvgDeleteRasterizer(rasterizer); }
};
using ImageHandle = std::unique_ptr<NSVGimage, ImageDeleter>;

// NanoSVG draws whatever it has read when the text stops early; a document cut short (a broken
// download) is refused instead: the root element must be closed.
bool closes_its_root(std::string_view text) {
  const std::size_t root = text.find("<svg");
  if (root == std::string_view::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  if (last == std::string_view::npos || text[last] != '>') return false;
  if (text.find("</svg", root) != std::string_view::npos) return true;
  const std::size_t root_end = text.find('>', root);
  return root_end == last && text[root_end - 1] == '/';
}

// NanoSVG computes in float and turns some results into int: a number beyond float's range (such as
// 1e3845) makes an infinity there, and converting that is undefined. Real pictures use numbers of a
// few thousand at most; a document holding one larger than this is refused before it is parsed.
constexpr double kMaxNumber = 1e6;

bool numbers_within_bounds(const std::string& text) {
  const char* const begin = text.c_str();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      while (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0) ++i;
      continue;
    }
    const bool starts_number =
        (c >= '0' && c <= '9') || (c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9');
    if (!starts_number) continue;
    // Not the rest of a longer number, nor the digits of a colour (#1e3845), which are skipped whole.
    const char before = i > 0 ? text[i - 1] : ' ';
    if ((before >= '0' && before <= '9') || before == '.') continue;
    char* end = nullptr;
    const double value = std::strtod(begin + i, &end);
    if (!std::isfinite(value) || std::fabs(value) > kMaxNumber) return false;
    if (end > begin + i) i = static_cast<std::size_t>(end - begin) - 1;
  }
  return true;
}

bool named(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }

bool is_shape(const char* name) {
  for (const char* shape : {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"}) {
    if (named(name, shape)) return true;
  }
  return false;
}

// NanoSVG's determinant test of a matrix it inverts (nsvg__xformInverse): below it, the inverse is
// never written.
bool invertible(const float* t) {
  const double determinant = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[2]) * t[1];
  return !(determinant > -kMinDeterminant && determinant < kMinDeterminant);
}

bool transform_allowed(const float* t, bool inverted) {
  for (int i = 0; i < 6; ++i) {
    if (!std::isfinite(t[i])) return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (std::fabs(t[i]) > kMaxTransformScale) return false;
  }
  if (std::fabs(t[4]) > kMaxTransformShift || std::fabs(t[5]) > kMaxTransformShift) return false;
  return !inverted || invertible(t);
}

// An arc as NanoSVG computes it (nsvg__pathArcTo), in the same float steps, up to the angles it
// turns into a number of segments. Any arc whose centre and angles come out finite and sound is
// allowed; one that overflows on the way, or whose end points land far off the unit circle they
// must lie on (so that its angles are meaningless or NaN), is refused.
bool arc_allowed(float x1, float y1, const float* args, bool relative) {
  float rx = std::fabs(args[0]);
  float ry = std::fabs(args[1]);
  const float rotation = args[2] / 180.0f * NSVG_PI;
  const int large_arc = std::fabs(args[3]) > 1e-6 ? 1 : 0;
  const int sweep = std::fabs(args[4]) > 1e-6 ? 1 : 0;
  const float x2 = relative ? x1 + args[5] : args[5];
  const float y2 = relative ? y1 + args[6] : args[6];
  const float dx = x1 - x2;
  const float dy = y1 - y2;
  float d = std::sqrt(dx * dx + dy * dy);
  // A line, as NanoSVG draws it.
  if (d < 1e-6f || rx < 1e-6f || ry < 1e-6f) return true;
  const float sin_rotation = std::sin(rotation);
  const float cos_rotation = std::cos(rotation);
  const float x1p = cos_rotation * dx / 2.0f + sin_rotation * dy / 2.0f;
  const float y1p = -sin_rotation * dx / 2.0f + cos_rotation * dy / 2.0f;
  d = nsvg__sqr(x1p) / nsvg__sqr(rx) + nsvg__sqr(y1p) / nsvg__sqr(ry);
  if (d > 1) {
    d = std::sqrt(d);
    rx *= d;
    ry *= d;
  }
  float sa = nsvg__sqr(rx) * nsvg__sqr(ry) - nsvg__sqr(rx) * nsvg__sqr(y1p) - nsvg__sqr(ry) * nsvg__sqr(x1p);
  const float sb = nsvg__sqr(rx) * nsvg__sqr(y1p) + nsvg__sqr(ry) * nsvg__sqr(x1p);
  if (!std::isfinite(sa) || !std::isfinite(sb)) return false;
  if (sa < 0.0f) sa = 0.0f;
  float s = 0.0f;
  if (sb > 0.0f) s = std::sqrt(sa / sb);
  if (large_arc == sweep) s = -s;
  const float cxp = s * rx * y1p / ry;
  const float cyp = s * -ry * x1p / rx;
  const float cx = (x1 + x2) / 2.0f + cos_rotation * cxp - sin_rotation * cyp;
  const float cy = (y1 + y2) / 2.0f + sin_rotation * cxp + cos_rotation * cyp;
  const float ux = (x1p - cxp) / rx;
  const float uy = (y1p - cyp) / ry;
  const float vx = (-x1p - cxp) / rx;
  const float vy = (-y1p - cyp) / ry;
  const float u = nsvg__vmag(ux, uy);
  const float v = nsvg__vmag(vx, vy);
  if (!(u >= 0.5f && u <= 2.0f && v >= 0.5f && v <= 2.0f)) return false;
  return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(nsvg__vecang(1.0f, 0.0f, ux, uy)) &&
         std::isfinite(nsvg__vecang(ux, uy, vx, vy));
}

// Reads a path's data as NanoSVG does (nsvg__parsePath), following the current point through every
// command, to check each arc at the point NanoSVG will start it from.
bool path_arcs_allowed(const char* s) {
  char item[64];
  char command = '\0';
  float args[10];
  int count = 0;
  int wanted = 0;
  bool started = false;
  float x = 0.0f;
  float y = 0.0f;
  // How many points NanoSVG holds for the open subpath (none, one, or more), and its first.
  int held = 0;
  float first_x = 0.0f;
  float first_y = 0.0f;
  const auto move_to = [&](float to_x, float to_y) {
    if (held <= 1) {
      first_x = to_x;
      first_y = to_y;
      held = 1;
    }
  };
  const auto add = [&] {
    if (held > 0) held = 2;
  };
  while (*s != '\0') {
    s = nsvg__getNextPathItem(s, item);
    if (item[0] == '\0') break;
    if (command != '\0' && nsvg__isCoordinate(item) != 0) {
      if (count < 10) args[count++] = static_cast<float>(nsvg__atof(item));
      if (count < wanted) continue;
      const bool relative = command >= 'a' && command <= 'z';
      switch (command) {
        case 'm':
        case 'M':
          x = relative ? x + args[0] : args[0];
          y = relative ? y + args[1] : args[1];
          move_to(x, y);
          command = relative ? 'l' : 'L';
          wanted = nsvg__getArgsPerElement(command);
          started = true;
          break;
        case 'l':
        case 'L':
        case 't':
        case 'T':
          x = relative ? x + args[0] : args[0];
          y = relative ? y + args[1] : args[1];
          add();
          break;
        case 'h':
        case 'H':
          x = relative ? x + args[0] : args[0];
          add();
          break;
        case 'v':
        case 'V':
          y = relative ? y + args[0] : args[0];
          add();
          break;
        case 'c':
        case 'C':
          x = relative ? x + args[4] : args[4];
          y = relative ? y + args[5] : args[5];
          add();
          break;
        case 's':
        case 'S':
        case 'q':
        case 'Q':
          x = relative ? x + args[2] : args[2];
          y = relative ? y + args[3] : args[3];
          add();
          break;
        case 'a':
        case 'A':
          if (!arc_allowed(x, y, args, relative)) return false;
          x = relative ? x + args[5] : args[5];
          y = relative ? y + args[6] : args[6];
          add();
          break;
        default:
          if (count >= 2) {
            x = args[count - 2];
            y = args[count - 1];
          }
          break;
      }
      count = 0;
    } else {
      command = item[0];
      if (command == 'M' || command == 'm') {
        held = 0;
        count = 0;
      } else if (!started) {
        command = '\0';
      }
      if (command == 'Z' || command == 'z') {
        if (held > 0) {
          x = first_x;
          y = first_y;
        }
        held = 0;
        move_to(x, y);
        count = 0;
      }
      wanted = nsvg__getArgsPerElement(command);
      if (wanted == -1) {
        command = '\0';
        wanted = 0;
      }
    }
  }
  return true;
}

// Follows NanoSVG's parser element by element: counts what it will hold, checks a shape's
// transform, arcs and gradient look-ups before NanoSVG reads the shape, and after a refusal lets
// NanoSVG read nothing more.
struct ParseGuard {
  NSVGparser* parser = nullptr;
  bool refused = false;
  std::size_t elements = 0;
  std::size_t shapes = 0;
  // The gradients NanoSVG holds, each a step of every look-up that does not find its gradient first.
  std::uint64_t gradients = 0;
  int stops_in_newest = 0;
  std::uint64_t stop_copies = 0;
  std::uint64_t gradient_steps = 0;
  // The newest gradient of each id: the one NanoSVG's look-up (newest first) finds.
  std::unordered_map<std::string, const NSVGgradientData*> by_id;
};

const NSVGgradientData* find_gradient(const ParseGuard& guard, const char* id) {
  if (id[0] == '\0') return nullptr;
  const auto found = guard.by_id.find(id);
  return found == guard.by_id.end() ? nullptr : found->second;
}

// The look-ups and the stops copied when a shape is painted with gradient `id`, as
// nsvg__createGradient follows its references.
bool gradient_paint_allowed(ParseGuard& guard, const char* id) {
  if (id[0] == '\0') return true;
  guard.gradient_steps += guard.gradients;
  const NSVGgradientData* reference = find_gradient(guard, id);
  for (int hops = 0; reference != nullptr; ++hops) {
    if (reference->stops != nullptr) {
      guard.stop_copies += static_cast<std::uint64_t>(std::max(reference->nstops, 0));
      break;
    }
    guard.gradient_steps += guard.gradients;
    const NSVGgradientData* next = find_gradient(guard, reference->ref);
    if (next == reference || hops + 1 > 32) break;
    reference = next;
  }
  return guard.gradient_steps <= kMaxGradientSteps && guard.stop_copies <= kMaxStopCopies;
}

bool shape_allowed(ParseGuard& guard, const char* name, const char** attributes) {
  if (++guard.shapes > kMaxShapes) return false;
  // The style the shape will be drawn with: its attributes read onto its parent's, as NanoSVG
  // will, and the parent's put back.
  NSVGattrib& top = *nsvg__getAttr(guard.parser);
  const NSVGattrib parent = top;
  nsvg__parseAttribs(guard.parser, attributes);
  const NSVGattrib style = top;
  top = parent;
  // NanoSVG inverts the transform of a shape painted with a gradient.
  if (!transform_allowed(style.xform, style.hasFill == 2 || style.hasStroke == 2)) return false;
  if (style.hasFill == 2 && !gradient_paint_allowed(guard, style.fillGradient)) return false;
  if (style.hasStroke == 2 && !gradient_paint_allowed(guard, style.strokeGradient)) return false;
  if (named(name, "path")) {
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      if (named(attributes[i], "d") && !path_arcs_allowed(attributes[i + 1])) return false;
    }
  }
  return true;
}

void start_element(void* context, const char* name, const char** attributes) {
  auto& guard = *static_cast<ParseGuard*>(context);
  if (guard.refused) return;
  NSVGparser* const parser = guard.parser;
  // Inside <defs> NanoSVG reads gradients and their stops only.
  const bool shape = parser->defsFlag == 0 && is_shape(name);
  const bool stop = named(name, "stop");
  bool allowed = ++guard.elements <= kMaxElements;
  if (allowed && stop && parser->gradients != nullptr) allowed = ++guard.stops_in_newest <= kMaxStopsPerGradient;
  if (allowed && shape) allowed = shape_allowed(guard, name, attributes);
  if (!allowed) {
    guard.refused = true;
    return;
  }
  const NSVGgradientData* const newest_gradient = parser->gradients;
  nsvg__startElement(parser, name, attributes);
  if (parser->gradients != newest_gradient) {
    const NSVGgradientData* gradient = parser->gradients;
    ++guard.gradients;
    guard.stops_in_newest = 0;
    if (gradient->id[0] != '\0') guard.by_id[gradient->id] = gradient;
    // Its transform is part of every matrix NanoSVG inverts for it.
    if (!transform_allowed(gradient->xform, true)) guard.refused = true;
  }
}

void end_element(void* context, const char* name) {
  auto& guard = *static_cast<ParseGuard*>(context);
  if (!guard.refused) nsvg__endElement(guard.parser, name);
}

// The scale nsvg__scaleToViewbox gives each axis of a document measured in pixels.
void viewbox_scale(NSVGparser& parser, float& sx, float& sy) {
  float bounds[4];
  nsvg__imageBounds(&parser, bounds);
  float view_width = parser.viewWidth;
  float view_height = parser.viewHeight;
  float width = parser.image->width;
  float height = parser.image->height;
  if (view_width == 0) view_width = width > 0 ? width : bounds[2] - bounds[0];
  if (view_height == 0) view_height = height > 0 ? height : bounds[3] - bounds[1];
  if (width == 0) width = view_width;
  if (height == 0) height = view_height;
  sx = view_width > 0 ? width / view_width : 0;
  sy = view_height > 0 ? height / view_height : 0;
  if (parser.alignType == NSVG_ALIGN_MEET) {
    sx = sy = nsvg__minf(sx, sy);
  } else if (parser.alignType == NSVG_ALIGN_SLICE) {
    sx = sy = nsvg__maxf(sx, sy);
  }
}

bool drawn_gradient(const NSVGpaint& paint) {
  return (paint.type == NSVG_PAINT_LINEAR_GRADIENT || paint.type == NSVG_PAINT_RADIAL_GRADIENT) &&
         paint.gradient->nstops > 1;
}

void paint_colour(NSVGpaint& paint, unsigned int colour) {
  std::free(paint.gradient);
  paint.type = NSVG_PAINT_COLOR;
  paint.color = colour;
}

// nsvg__scaleToViewbox inverts each gradient's matrix once it is scaled to the viewbox, and leaves
// a singular one as it is, which paints nonsense. A gradient whose line or radius comes out that
// short paints its last stop's colour instead, as SVG has it.
void settle_singular_gradients(NSVGparser& parser) {
  float sx = 0;
  float sy = 0;
  viewbox_scale(parser, sx, sy);
  const auto settle = [&](NSVGpaint& paint) {
    if (!drawn_gradient(paint)) return;
    const float* t = paint.gradient->xform;
    const float scaled[4] = {t[0] * sx, t[1] * sy, t[2] * sx, t[3] * sy};
    if (!invertible(scaled)) paint_colour(paint, paint.gradient->stops[paint.gradient->nstops - 1].color);
  };
  for (NSVGshape* shape = parser.image->shapes; shape != nullptr; shape = shape->next) {
    settle(shape->fill);
    settle(shape->stroke);
  }
}

bool gradients_bounded(const NSVGimage& image) {
  const auto bounded = [](const NSVGpaint& paint) {
    if (!drawn_gradient(paint)) return true;
    for (const float value : paint.gradient->xform) {
      if (!(std::fabs(value) <= kMaxGradientEntry)) return false;
    }
    return true;
  };
  for (const NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    if (!bounded(shape->fill) || !bounded(shape->stroke)) return false;
  }
  return true;
}

struct Parsed {
  ImageHandle image;
  bool too_complex = false;
};

// nsvgParse, through the guard.
Parsed parse_document(char* text) {
  const std::unique_ptr<NSVGparser, ParserDeleter> parser(nsvg__createParser());
  if (!parser) return {};
  parser->dpi = kDotsPerInch;
  ParseGuard guard;
  guard.parser = parser.get();
  nsvg__parseXML(text, start_element, end_element, nsvg__content, &guard);
  if (guard.refused) return {nullptr, true};
  settle_singular_gradients(*parser);
  nsvg__scaleToViewbox(parser.get(), "px");
  if (!gradients_bounded(*parser->image)) return {nullptr, true};
  ImageHandle image(parser->image);
  parser->image = nullptr;
  return {std::move(image), false};
}

bool within_element_bounds(const NSVGimage& image) {
  std::size_t points = 0;
  for (const NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    for (const NSVGpath* path = shape->paths; path != nullptr; path = path->next) {
      points += static_cast<std::size_t>(std::max(path->npts, 0));
      if (points > kMaxPoints) return false;
    }
  }
  return true;
}

// NanoSVG's rasteriser reads a gradient's first 256 stops when it has one, and the stop before its
// first when it has none. A gradient of one stop paints that stop's colour, one of none paints
// nothing: they are given those paints before the picture is drawn.
void settle_short_gradient(NSVGpaint& paint) {
  if (paint.type != NSVG_PAINT_LINEAR_GRADIENT && paint.type != NSVG_PAINT_RADIAL_GRADIENT) return;
  if (paint.gradient->nstops > 1) return;
  const bool one = paint.gradient->nstops == 1;
  paint_colour(paint, one ? paint.gradient->stops[0].color : 0);
  if (!one) paint.type = NSVG_PAINT_NONE;
}

void settle_short_gradients(NSVGimage& image) {
  for (NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    settle_short_gradient(shape->fill);
    settle_short_gradient(shape->stroke);
  }
}

// Every point where it is placed, and every stroke's width, at the scale the picture is drawn at.
bool placed_within_bounds(const NSVGimage& image, float scale, float left, float top) {
  const auto fits = [](float value, float bound) { return std::isfinite(value) && std::fabs(value) <= bound; };
  for (const NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    if (shape->stroke.type != NSVG_PAINT_NONE && !fits(shape->strokeWidth * scale, kMaxStrokeWidth)) return false;
    for (const NSVGpath* path = shape->paths; path != nullptr; path = path->next) {
      for (int i = 0; i < path->npts; ++i) {
        if (!fits(path->pts[i * 2] * scale + left, kMaxPlaced) || !fits(path->pts[i * 2 + 1] * scale + top, kMaxPlaced))
          return false;
      }
    }
  }
  return true;
}

// How many points NanoSVG's flattening (nsvg__flattenCubicBez) makes of one cubic segment at most.
// Each halving quarters how far the control points bend away from a straight line, and a piece is
// flat once they lie within half a pixel of its chord; one more level for a piece whose ends meet,
// which is halved without looking, and never more than NanoSVG's ten levels.
std::uint64_t segment_points(const float* p, float scale) {
  const float bend = std::max(std::hypot(p[0] - 2 * p[2] + p[4], p[1] - 2 * p[3] + p[5]),
                              std::hypot(p[2] - 2 * p[4] + p[6], p[3] - 2 * p[5] + p[7])) *
                     scale;
  int levels = 1;
  for (float reach = 4 * bend; reach >= 1.0f && levels < 10; reach /= 4) ++levels;
  return std::uint64_t{1} << levels;
}

std::uint64_t path_points(const NSVGpath& path, float scale) {
  std::uint64_t points = 2;
  for (int i = 0; i + 3 < path.npts; i += 3) points += segment_points(&path.pts[i * 2], scale);
  return points;
}

// The number of dash ends along a path, or more than kMaxDashes. A dash shorter than a few float
// steps at the path's coordinates does not move NanoSVG's walk along it, so it counts as no length.
std::uint64_t path_dashes(const NSVGshape& shape, const NSVGpath& path, float scale) {
  double length = 0;
  float largest = 0;
  for (int i = 0; i < path.npts; ++i) {
    largest = std::max({largest, std::fabs(path.pts[i * 2] * scale), std::fabs(path.pts[i * 2 + 1] * scale)});
    if (i > 0) {
      length += std::hypot(static_cast<double>(path.pts[i * 2] - path.pts[i * 2 - 2]),
                           static_cast<double>(path.pts[i * 2 + 1] - path.pts[i * 2 - 1])) *
                scale;
    }
  }
  if (path.npts > 0) {
    length += std::hypot(static_cast<double>(path.pts[0] - path.pts[(path.npts - 1) * 2]),
                         static_cast<double>(path.pts[1] - path.pts[(path.npts - 1) * 2 + 1])) *
              scale;
  }
  const float step = std::max(largest, 1.0f) * 0x1p-20f;
  const int repeats = (shape.strokeDashCount & 1) != 0 ? 2 : 1;
  double period = 0;
  for (int i = 0; i < shape.strokeDashCount; ++i) {
    const float dash = shape.strokeDashArray[i] * scale;
    if (dash >= step) period += dash;
  }
  period *= repeats;
  if (!(period > 0)) return kMaxDashes + 1;
  const double ends = (length / period + 1) * shape.strokeDashCount * repeats + 1;
  return ends > static_cast<double>(kMaxDashes) ? kMaxDashes + 1 : static_cast<std::uint64_t>(ends);
}

// The edges NanoSVG's stroking makes of a shape at most: per point a join (a round one a step per
// division of the circle), per dash two caps.
bool stroke_edges(const NSVGrasterizer& r, const NSVGshape& shape, float scale, std::uint64_t& edges) {
  const int divisions = nsvg__curveDivs(shape.strokeWidth * scale * 0.5f, NSVG_PI, r.tessTol);
  const std::uint64_t join = shape.strokeLineJoin == NSVG_JOIN_ROUND ? 2 * static_cast<std::uint64_t>(divisions) : 4;
  const std::uint64_t cap = shape.strokeLineCap == NSVG_CAP_ROUND ? static_cast<std::uint64_t>(divisions) + 2 : 3;
  edges = 0;
  for (const NSVGpath* path = shape.paths; path != nullptr; path = path->next) {
    std::uint64_t pieces = 1;
    if (shape.strokeDashCount > 0) {
      pieces = path_dashes(shape, *path, scale);
      if (pieces > kMaxDashes) return false;
    }
    edges += (path_points(*path, scale) + 2 * pieces) * join + 2 * pieces * cap + 2;
    if (edges > kMaxShapeEdges) return false;
  }
  return true;
}

std::uint64_t fill_edges(const NSVGshape& shape, float scale) {
  std::uint64_t edges = 0;
  for (const NSVGpath* path = shape.paths; path != nullptr; path = path->next) edges += path_points(*path, scale);
  return edges;
}

// Strokes the points NanoSVG holds as one open dash.
void stroke_dash(NSVGrasterizer* r, const NSVGshape& shape, float line_width) {
  nsvg__prepareStroke(r, shape.miterLimit, shape.strokeLineJoin);
  nsvg__expandStroke(r, r->points, r->npoints, 0, shape.strokeLineJoin, shape.strokeLineCap, line_width);
}

// NanoSVG's dashed stroke (the dash half of nsvg__flattenShapeStroke) with two changes: the walk
// gives up after `allowed` dash ends, and the last dash is prepared like the others (NanoSVG
// strokes it with directions it never computed, from memory it never wrote).
bool flatten_dashed_stroke(NSVGrasterizer* r, const NSVGshape& shape, float scale, std::uint64_t allowed) {
  const float line_width = shape.strokeWidth * scale;
  const int count = shape.strokeDashCount;
  const float* dashes = shape.strokeDashArray;
  for (const NSVGpath* path = shape.paths; path != nullptr; path = path->next) {
    r->npoints = 0;
    nsvg__addPathPoint(r, path->pts[0] * scale, path->pts[1] * scale, NSVG_PT_CORNER);
    for (int i = 0; i < path->npts - 1; i += 3) {
      const float* p = &path->pts[i * 2];
      nsvg__flattenCubicBez(r, p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale, p[4] * scale, p[5] * scale,
                            p[6] * scale, p[7] * scale, 0, NSVG_PT_CORNER);
    }
    if (r->npoints < 2) continue;
    bool closed = path->closed != 0;
    // A path that ends where it starts is closed.
    const NSVGpoint& last = r->points[r->npoints - 1];
    if (nsvg__ptEquals(last.x, last.y, r->points[0].x, r->points[0].y, r->distTol) != 0) {
      r->npoints--;
      closed = true;
    }
    if (closed) nsvg__appendPathPoint(r, r->points[0]);
    nsvg__duplicatePoints(r);

    // Where in the pattern the path starts.
    float pattern = 0;
    for (int i = 0; i < count; ++i) pattern += dashes[i];
    if ((count & 1) != 0) pattern *= 2.0f;
    float offset = std::fmod(shape.strokeDashOffset, pattern);
    if (offset < 0.0f) offset += pattern;
    int dash = 0;
    for (int steps = 0; offset > dashes[dash] && steps < 4 * count * count; ++steps) {
      offset -= dashes[dash];
      dash = (dash + 1) % count;
    }
    float dash_length = (dashes[dash] - offset) * scale;
    bool drawn = true;
    float walked = 0;
    NSVGpoint at = r->points2[0];
    r->npoints = 0;
    nsvg__appendPathPoint(r, at);
    for (int j = 1; j < r->npoints2;) {
      const float dx = r->points2[j].x - at.x;
      const float dy = r->points2[j].y - at.y;
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (walked + distance > dash_length) {
        if (allowed-- == 0) return false;
        // The dash ends on this segment.
        const float along = (dash_length - walked) / distance;
        const float x = at.x + dx * along;
        const float y = at.y + dy * along;
        nsvg__addPathPoint(r, x, y, NSVG_PT_CORNER);
        if (r->npoints > 1 && drawn) stroke_dash(r, shape, line_width);
        drawn = !drawn;
        dash = (dash + 1) % count;
        dash_length = dashes[dash] * scale;
        at.x = x;
        at.y = y;
        at.flags = NSVG_PT_CORNER;
        walked = 0.0f;
        r->npoints = 0;
        nsvg__appendPathPoint(r, at);
      } else {
        walked += distance;
        at = r->points2[j];
        nsvg__appendPathPoint(r, at);
        ++j;
      }
    }
    if (r->npoints > 1 && drawn) stroke_dash(r, shape, line_width);
  }
  return true;
}

// Places the edges NanoSVG made of one shape as nsvgRasterize does (shifted, y in subsample rows),
// checks them and counts their scanline work. An edge rising less than one subsample row is met by
// at most one row, at one x: one steeper than NanoSVG's int can hold is stood upright there.
bool place_edges(NSVGrasterizer* r, float tx, float ty, std::vector<std::int64_t>& active, std::uint64_t& work) {
  const int rows = r->height * NSVG__SUBSAMPLES;
  std::fill(active.begin(), active.end(), 0);
  float min_x = static_cast<float>(r->width);
  float max_x = 0;
  float min_y = static_cast<float>(rows);
  float max_y = 0;
  const auto fits = [](float value, float bound) { return std::isfinite(value) && std::fabs(value) <= bound; };
  for (int i = 0; i < r->nedges; ++i) {
    NSVGedge& e = r->edges[i];
    e.x0 = tx + e.x0;
    e.y0 = (ty + e.y0) * NSVG__SUBSAMPLES;
    e.x1 = tx + e.x1;
    e.y1 = (ty + e.y1) * NSVG__SUBSAMPLES;
    constexpr float kMaxRow = kMaxEdgeCoordinate * NSVG__SUBSAMPLES;
    if (!fits(e.x0, kMaxEdgeCoordinate) || !fits(e.x1, kMaxEdgeCoordinate) || !fits(e.y0, kMaxRow) ||
        !fits(e.y1, kMaxRow)) {
      return false;
    }
    const float rise = e.y1 - e.y0;
    if (rise < 1.0f && std::fabs(e.x1 - e.x0) > rise * kMaxSlope) {
      const double row = std::ceil(static_cast<double>(e.y0) - 0.5) + 0.5;
      const double x = row < e.y1 ? e.x0 + (static_cast<double>(e.x1) - e.x0) * (row - e.y0) / (e.y1 - e.y0) : e.x0;
      e.x0 = e.x1 = static_cast<float>(x);
    }
    // The subsample rows whose centre lies in [y0, y1): the rows the edge is active on.
    const auto first = static_cast<std::int64_t>(std::clamp(std::ceil(e.y0 - 0.5), 0.0, static_cast<double>(rows)));
    const auto end = static_cast<std::int64_t>(std::clamp(std::ceil(e.y1 - 0.5), 0.0, static_cast<double>(rows)));
    if (first < end) {
      ++active[static_cast<std::size_t>(first)];
      --active[static_cast<std::size_t>(end)];
      min_x = std::min({min_x, e.x0, e.x1});
      max_x = std::max({max_x, e.x0, e.x1});
      min_y = std::min(min_y, e.y0);
      max_y = std::max(max_y, e.y1);
    }
  }
  // Each pass sweeps every row and clears its scanline, sorts the edges, and blends the pixels the
  // shape covers.
  work += static_cast<std::uint64_t>(r->height) * (static_cast<std::uint64_t>(r->width) / 16 + 8) +
          static_cast<std::uint64_t>(r->nedges) * 24;
  if (min_x < max_x && min_y < max_y) {
    const double covered_width = std::min<double>(max_x, r->width) - std::max(0.0f, min_x) + 1;
    const double covered_rows = (std::min<double>(max_y, rows) - std::max(0.0f, min_y)) / NSVG__SUBSAMPLES + 1;
    work += static_cast<std::uint64_t>(std::max(0.0, covered_width) * std::max(0.0, covered_rows));
  }
  std::int64_t edges = 0;
  for (int row = 0; row < rows; ++row) {
    edges += active[static_cast<std::size_t>(row)];
    work += static_cast<std::uint64_t>(edges) * static_cast<std::uint64_t>(edges + 1);
  }
  return work <= kMaxRasterWork;
}

// Sorts, and fills with `paint`, the edges of one shape.
void draw_edges(NSVGrasterizer* r, float tx, float ty, float scale, NSVGpaint& paint, float opacity, char fill_rule) {
  if (r->nedges == 0) return;
  std::qsort(r->edges, static_cast<std::size_t>(r->nedges), sizeof(NSVGedge), nsvg__cmpEdge);
  NSVGcachedPaint cache;
  nsvg__initPaint(&cache, &paint, opacity);
  nsvg__rasterizeSortedEdges(r, tx, ty, scale, &cache, fill_rule);
}

void start_shape(NSVGrasterizer* r) {
  nsvg__resetPool(r);
  r->freelist = nullptr;
  r->nedges = 0;
}

// nsvgRasterize, one shape at a time with the bounds above: false when the picture is over one.
bool rasterise(NSVGrasterizer* r, NSVGimage& image, float tx, float ty, float scale, RgbaImage& out) {
  r->bitmap = out.rgba.data();
  r->width = out.width;
  r->height = out.height;
  r->stride = out.width * 4;
  if (out.width > r->cscanline) {
    auto* scanline = static_cast<unsigned char*>(std::realloc(r->scanline, static_cast<std::size_t>(out.width)));
    if (scanline == nullptr) return false;
    r->scanline = scanline;
    r->cscanline = out.width;
  }
  std::vector<std::int64_t> active(static_cast<std::size_t>(out.height) * NSVG__SUBSAMPLES + 1);
  std::uint64_t edges = 0;
  std::uint64_t work = static_cast<std::uint64_t>(out.width) * static_cast<std::uint64_t>(out.height) * 2;
  for (NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    if ((shape->flags & NSVG_FLAGS_VISIBLE) == 0) continue;
    if (shape->fill.type != NSVG_PAINT_NONE) {
      const std::uint64_t fill = fill_edges(*shape, scale);
      edges += fill;
      if (fill > kMaxShapeEdges || edges > kMaxPictureEdges) return false;
      start_shape(r);
      nsvg__flattenShape(r, shape, scale);
      if (!place_edges(r, tx, ty, active, work)) return false;
      draw_edges(r, tx, ty, scale, shape->fill, shape->opacity, shape->fillRule);
    }
    if (shape->stroke.type != NSVG_PAINT_NONE && shape->strokeWidth * scale > 0.01f) {
      std::uint64_t stroke = 0;
      if (!stroke_edges(*r, *shape, scale, stroke)) return false;
      edges += stroke;
      if (edges > kMaxPictureEdges) return false;
      start_shape(r);
      if (shape->strokeDashCount > 0) {
        if (!flatten_dashed_stroke(r, *shape, scale, kMaxDashes)) return false;
      } else {
        nsvg__flattenShapeStroke(r, shape, scale);
      }
      if (!place_edges(r, tx, ty, active, work)) return false;
      draw_edges(r, tx, ty, scale, shape->stroke, shape->opacity, NSVG_FILLRULE_NONZERO);
    }
  }
  nsvg__unpremultiplyAlpha(out.rgba.data(), out.width, out.height, out.width * 4);
  r->bitmap = nullptr;
  return true;
}

}  // namespace

Result<RgbaImage> rasterise_svg(std::span<const std::uint8_t> bytes, int width, int height) {
  if (bytes.size() > kMaxDocumentBytes) return make_error("SVG picture too complex");
  // The parser writes into its input and needs it terminated.
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!closes_its_root(text)) return make_error("unreadable SVG picture");
  if (!numbers_within_bounds(text)) return make_error("SVG picture too complex");
  // NanoSVG reads a "url(" value up to its ")" or 63 bytes, past the end of an unclosed one: the
  // text is followed by as many zero bytes, so that it never reads past the buffer.
  text.append(kUrlReach, '\0');
  Parsed parsed = parse_document(text.data());
  if (parsed.too_complex) return make_error("SVG picture too complex");
  if (!parsed.image) return make_error("unreadable SVG picture");
  NSVGimage& image = *parsed.image;
  if (!within_element_bounds(image)) return make_error("SVG picture too complex");
  settle_short_gradients(image);
  float natural_width = image.width;
  float natural_height = image.height;
  if (!(natural_width > 0.0f) || !(natural_height > 0.0f) || !std::isfinite(natural_width) ||
      !std::isfinite(natural_height)) {
    natural_width = kDefaultSide;
    natural_height = kDefaultSide;
  }
  if (width <= 0 || height <= 0) {
    if (natural_width > kMaxImageSide || natural_height > kMaxImageSide) return make_error("picture too large");
    width = static_cast<int>(std::ceil(natural_width));
    height = static_cast<int>(std::ceil(natural_height));
  }
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels) {
    return make_error("picture too large");
  }

  // Fitted and centred in the target, as a viewer places a document in its viewport.
  const float scale = std::min(static_cast<float>(width) / natural_width, static_cast<float>(height) / natural_height);
  const float left = (static_cast<float>(width) - natural_width * scale) / 2.0f;
  const float top = (static_cast<float>(height) - natural_height * scale) / 2.0f;
  if (!std::isfinite(scale) || scale < kMinScale || !placed_within_bounds(image, scale, left, top)) {
    return make_error("SVG picture too complex");
  }
  const std::unique_ptr<NSVGrasterizer, RasterizerDeleter> rasterizer(nsvgCreateRasterizer());
  if (!rasterizer) return make_error("not enough memory for the SVG picture");
  RgbaImage decoded;
  decoded.width = width;
  decoded.height = height;
  decoded.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // NanoSVG leaves straight-alpha RGBA, which is what the textures take.
  if (!rasterise(rasterizer.get(), image, left, top, scale, decoded)) return make_error("SVG picture too complex");
  return decoded;
}

}  // namespace tolvane::ui
