#pragma once
// Pictures a repository could serve as icons and screenshots to freeze, exhaust or crash the
// window: the small ones kept in tests/data/hostile-pictures (its README says what each does to
// an unguarded decoder), the large ones made here from a few lines each. Shared by the decoder
// tests and the window tests. Header only.

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/paths.h"

namespace tolvane::ui::testing {

struct HostilePicture {
  std::string name;  // a file name: its suffix gives its format
  std::string bytes;
};

inline std::string hostile_picture_file(std::string_view name) {
  std::ifstream in(testsupport::source_dir() / "ui" / "tests" / "data" / "hostile-pictures" / std::string(name),
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string svg_document(std::string_view attributes, std::string_view body) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ")
      .append(attributes)
      .append(">")
      .append(body)
      .append("</svg>");
}

// One gradient of `stops` stops and `shapes` squares painted with it: NanoSVG copies every stop into
// every shape.
inline std::string stop_bomb(int stops, int shapes) {
  std::string body = "<linearGradient id=\"g\">";
  for (int i = 0; i < stops; ++i) body += "<stop />";
  body += "</linearGradient><g fill=\"url(#g)\">";
  for (int i = 0; i < shapes; ++i) body += "<rect width=\"1\" height=\"1\"/>";
  body += "</g>";
  return svg_document("width=\"64\" height=\"64\"", body);
}

// `gradients` gradients without stops, each referring to the next, and `shapes` shapes painted with
// the first: for each shape NanoSVG follows 32 references, walking the list of all gradients for
// every one.
inline std::string gradient_walk(int gradients, int shapes) {
  std::string body;
  for (int i = 0; i < gradients; ++i) {
    body += "<linearGradient id=\"g" + std::to_string(i) + "\" xlink:href=\"#g" + std::to_string(i + 1) + "\"/>";
  }
  for (int i = 0; i < shapes; ++i) body += "<rect width=\"1\" height=\"1\" fill=\"url(#g0)\"/>";
  return svg_document("width=\"64\" height=\"64\"", body);
}

// A zigzag of `steps` strokes down and up a 100-unit square, stroked `width` wide with round joins
// and caps: every join a circle of thousands of edges spanning the picture.
inline std::string zigzag(int steps, std::string_view width) {
  std::string path = "M0 0";
  for (int i = 0; i < steps; ++i) path += i % 2 == 0 ? " l.0042 100" : " l.0042-100";
  return svg_document("width=\"100\" height=\"100\" viewBox=\"0 0 100 100\"",
                      "<path d=\"" + path + "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" + std::string(width) +
                          "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>");
}

// A path of `points` points, in a document of about `points` * 6 bytes.
inline std::string long_path(int points) {
  std::string path = "M0 0";
  for (int i = 0; i < points; ++i) path += i % 2 == 0 ? " L64 64" : " L0 1";
  return svg_document("width=\"64\" height=\"64\"", "<path d=\"" + path + "\"/>");
}

// The kept progressive JPEG (4096 x 4096 grey pixels of one value, six scans) with its last scan
// repeated until it has `scans`: each one more pass over all 262,144 blocks.
inline std::string progressive_scans(int scans) {
  const std::string base = hostile_picture_file("flat_4096_progressive.jpg");
  const std::size_t last = base.rfind("\xFF\xDA");
  const std::size_t end = base.size() - 2;  // the end-of-image marker
  if (last == std::string::npos || end < last) return base;
  std::string jpeg = base.substr(0, end);
  for (int i = 6; i < scans; ++i) jpeg.append(base, last, end - last);
  return jpeg.append(base, end, 2);
}

inline std::vector<HostilePicture> hostile_pictures() {
  std::vector<HostilePicture> pictures;
  for (const char* name : {
           "dash_at_a_million.svg",
           "dash_below_float_spacing.svg",
           "half_pixel_dash_at_a_million.svg",
           "many_half_pixel_dashes.svg",
           "gradient_scale_overflow.svg",
           "radial_gradient_scale_overflow.svg",
           "singular_transform.svg",
           "singular_gradient_transform.svg",
           "nan_arc.svg",
           "placed_beyond_int.svg",
           "edge_steps_beyond_int.svg",
           "almost_level_edge.svg",
           "zigzag_round_stroke.svg",
           "zeros_4096.png",
           "zeros_4096_interlaced.png",
           "flat_4096_progressive.jpg",
       }) {
    pictures.push_back({name, hostile_picture_file(name)});
  }
  pictures.push_back({"stop_bomb.svg", stop_bomb(20000, 2600)});
  pictures.push_back({"stop_copies.svg", stop_bomb(1000, 4000)});
  pictures.push_back({"gradient_walk.svg", gradient_walk(4000, 4000)});
  pictures.push_back({"wide_zigzag.svg", zigzag(22000, "10000")});
  pictures.push_back({"large_document.svg", long_path(143000)});
  pictures.push_back({"crossing_path.svg", long_path(80000)});
  pictures.push_back({"progressive_250_scans.jpg", progressive_scans(250)});
  pictures.push_back({"progressive_5000_scans.jpg", progressive_scans(5000)});
  return pictures;
}

}  // namespace tolvane::ui::testing
