// Pictures from outside, served the way a repository the user adds serves them: the real program
// (tolvane_under_test) against the signed loopback mirror, with a library whose product icons are
// each a hostile picture (made here at run time): an SVG whose dashes are finer than the float
// spacing at a million, gradients whose transforms overflow or cannot be inverted, an arc that
// turns into NaN, 20,000 gradient stops copied into 2,600 shapes, a stroke a million pixels wide
// that turns back at each of its points (240 KB and 3.9 KB of it), a PNG of 4096 x 4096 zero bits
// and a progressive JPEG of 250 scans at 4096 x 4096 (served as an icon at an ".svg" address:
// icons are looked at for what they hold, and only an address ending in ".png" must hold a PNG).
// A second repository offers an icon of 860 KB, over the icon cap.
//
// The same session runs twice, with plain icons and with the hostile ones, in English and in
// Arabic: Tab presses walk the library (which scrolls each card into sight, so that every icon is
// asked for) until each icon has ended drawn or refused, then the JPEG's details page opens and Tab
// goes on there until the page's picture has ended too. Throughout:
//  - each press is timed from the key to the first frame in which the focus has moved (the widget
//    log's first line says when each frame was drawn, by the clock the test reads). How many
//    answers came later than 100 ms is reported; on a loaded machine a frame can be late without a
//    fault, so the test fails only where the window stopped answering: a press not answered within
//    10 s, or more than one answered after a second (a picture decoded inside a frame costs
//    seconds, and a library of them more than one frame);
//  - a second start of the program, made as soon as a picture is seen being decoded, is answered:
//    it hands over to the running one and ends with 0, and the running one goes on;
//  - the window's resident memory (its peak, which the system keeps) stays within 100 MB of the
//    plain run's; that of the picture decoder, a child process of the window, is reported beside it;
//  - the icon over the cap is refused with its repository, whose product is not listed.
// The details page shows no screenshot in this build (no catalog carries pictures), so the
// progressive JPEG reaches the details page as that page's icon.
// Screenshots of the library and the details page go to the test's output folder, with the figures
// (figures.txt).

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

// After cstdio, which it needs.
#include <jpeglib.h>
#include <png.h>

#include "feed/repository_document.h"
#include "mirrored_program.h"
#include "ui/details/details_drawer_model.h"

namespace tolvane::launcher {
namespace {

// ---------------------------------------------------------------------------------------------
// The hostile pictures

std::string repeated(std::string_view part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

constexpr std::string_view kSvgOpen = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)svg";

// A dashed line out to x = 1,000,000 whose dashes are far below the float spacing there.
std::string dash_svg() {
  return std::string(kSvgOpen) +
         R"svg(<path d="M0 32H1000000" stroke="#000" stroke-dasharray="0.001 0.001"/></svg>)svg";
}

// A gradient whose transform is seven scales of a million, each number within bounds: their product
// is beyond a float.
std::string scaled_gradient_svg(std::string_view kind) {
  const std::string tag(kind);
  return std::string(kSvgOpen) + "<defs><" + tag + R"svg( id="g" gradientTransform=")svg" +
         repeated("scale(1000000) ", 7) +
         R"svg("><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></)svg" + tag +
         R"svg(></defs><rect width="64" height="64" fill="url(#g)"/></svg>)svg";
}

// A gradient whose transform cannot be inverted.
std::string singular_gradient_svg() {
  return std::string(kSvgOpen) +
         R"svg(<defs><linearGradient id="g" gradientTransform="scale(0.0001)"><stop offset="0" stop-color="#f00"/>)svg"
         R"svg(<stop offset="1" stop-color="#00f"/></linearGradient></defs>)svg"
         R"svg(<rect width="64" height="64" fill="url(#g)"/></svg>)svg";
}

// An arc whose radii, each within bounds, overflow once they are scaled up to reach its end.
std::string nan_arc_svg() {
  return std::string(kSvgOpen) +
         R"svg(<path d="M0 0A0.000002 1000000 0 0 1 1000000 0" stroke="#000" fill="#0a0"/></svg>)svg";
}

// 20,000 gradient stops, which each of 2,600 shapes copies.
std::string stop_bomb_svg() {
  return std::string(kSvgOpen) + R"svg(<defs><linearGradient id="g">)svg" + repeated("<stop/>", 20'000) +
         "</linearGradient></defs>" + repeated(R"svg(<rect width="9" height="9" fill="url(#g)"/>)svg", 2'600) +
         "</svg>";
}

// A stroke a million pixels wide with round joins, which turns back on itself at every point.
std::string zigzag_svg(std::size_t turns) {
  return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><path fill="none" stroke="#000" )svg"
         R"svg(stroke-width="100000" stroke-linejoin="round" stroke-linecap="round" d="M2 2l)svg" +
         repeated("1 1-1-1 ", turns) + R"svg("/></svg>)svg";
}

// An ordinary picture, only larger than any icon may be (860 KB).
std::string oversize_svg() {
  return std::string(kSvgOpen) + repeated(R"svg(<rect x="1" y="1" width="2" height="2" fill="#123"/>)svg", 16'550) +
         "</svg>";
}

// `side` x `side` pixels of zeros at one bit each: some 2 KB.
std::string png_of_zeros(int side) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  std::vector<png_byte> row(static_cast<std::size_t>(side) / 8, 0);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
          static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
  } else {
    out.clear();
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// A progressive JPEG of `side` x `side` grey pixels in 250 scans: the DC coefficients in two, then
// 62 coefficients of every block one at a time, each in four steps of precision.
std::string progressive_jpeg(int side) {
  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compress, &buffer, &size);
  compress.image_width = static_cast<JDIMENSION>(side);
  compress.image_height = static_cast<JDIMENSION>(side);
  compress.input_components = 1;
  compress.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, 90, TRUE);
  std::vector<jpeg_scan_info> scans = {{1, {0, 0, 0, 0}, 0, 0, 0, 1}, {1, {0, 0, 0, 0}, 0, 0, 1, 0}};
  for (int k = 1; k <= 62; ++k) {
    for (int low = 3; low >= 0; --low) scans.push_back({1, {0, 0, 0, 0}, k, k, low == 3 ? 0 : low + 1, low});
  }
  compress.scan_info = scans.data();
  compress.num_scans = static_cast<int>(scans.size());
  jpeg_start_compress(&compress, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(side));
  while (compress.next_scanline < compress.image_height) {
    const int y = static_cast<int>(compress.next_scanline);
    for (int x = 0; x < side; ++x) row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>((x + y) / 32);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&compress, rows, 1);
  }
  jpeg_finish_compress(&compress);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&compress);
  std::free(buffer);
  return out;
}

struct Picture {
  std::string id;    // the product's
  std::string name;  // the product's, as the card shows it
  std::string file;  // the icon's file name on the mirror
  std::string bytes;
};

// The library's hostile icons; made once.
const std::vector<Picture>& hostile_icons() {
  static const std::vector<Picture> icons = {
      {"hostile-dash", "Hostile dash", "dash.svg", dash_svg()},
      {"hostile-linear", "Hostile linear", "linear.svg", scaled_gradient_svg("linearGradient")},
      {"hostile-radial", "Hostile radial", "radial.svg", scaled_gradient_svg("radialGradient")},
      {"hostile-singular", "Hostile singular", "singular.svg", singular_gradient_svg()},
      {"hostile-arc", "Hostile arc", "arc.svg", nan_arc_svg()},
      {"hostile-stops", "Hostile stops", "stops.svg", stop_bomb_svg()},
      {"hostile-stroke", "Hostile stroke", "stroke.svg", zigzag_svg(30'000)},
      {"hostile-zigzag", "Hostile zigzag", "zigzag.svg", zigzag_svg(470)},
      {"hostile-zeros", "Hostile zeros", "zeros.png", png_of_zeros(4096)},
      {"hostile-scans", "Hostile scans", "scans.svg", progressive_jpeg(4096)},
  };
  return icons;
}

constexpr std::string_view kScansId = "hostile-scans";
constexpr std::string_view kOversizeId = "hostile-oversize";

// ---------------------------------------------------------------------------------------------
// What the widget log says

std::int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The first line's frame number and the time it was drawn.
struct FrameMark {
  std::uint64_t number = 0;
  std::int64_t drawn_us = 0;
};

std::optional<FrameMark> frame_mark(const std::string& log) {
  if (!log.starts_with("#frame\t")) return std::nullopt;
  std::istringstream fields(log.substr(7, log.find('\n') - 7));
  int width = 0;
  int height = 0;
  float scale = 0;
  FrameMark mark;
  if (!(fields >> width >> height >> scale >> mark.number >> mark.drawn_us)) return std::nullopt;
  return mark;
}

std::optional<float> frame_scale(const std::string& log) {
  if (!log.starts_with("#frame\t")) return std::nullopt;
  std::istringstream fields(log.substr(7, log.find('\n') - 7));
  int width = 0;
  int height = 0;
  float scale = 0;
  if (!(fields >> width >> height >> scale)) return std::nullopt;
  return scale;
}

std::string focused_id(const std::string& log) {
  for (const Widget& w : parse_widgets(log)) {
    if (w.focused) return w.id;
  }
  return {};
}

bool lists(const std::string& log, std::string_view id) {
  const std::vector<Widget> widgets = parse_widgets(log);
  return std::any_of(widgets.begin(), widgets.end(), [&](const Widget& w) { return w.id == id; });
}

// The picture lines: "#picture <app id> <width>x<height> <pending|drawn|refused>", one for each
// size a product's icon is held at.
struct PictureLine {
  std::string id;
  std::string size;
  std::string state;
};

std::vector<PictureLine> picture_lines(const std::string& log) {
  std::vector<PictureLine> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("#picture\t")) continue;
    std::istringstream fields(line.substr(9));
    PictureLine picture;
    if (std::getline(fields, picture.id, '\t') && std::getline(fields, picture.size, '\t') &&
        std::getline(fields, picture.state)) {
      lines.push_back(std::move(picture));
    }
  }
  return lines;
}

// What became of each product's icon over a session: for each size it was held at, how often a
// decode ended drawn and refused (an entry evicted and asked for again is decoded again).
struct PictureHistory {
  struct Size {
    std::string last;  // the state in the last log read
    int drawn = 0;
    int refused = 0;
  };
  std::map<std::string, std::map<std::string, Size>> icons;  // app id -> size -> what it did

  void read(const std::string& log) {
    // A log that could not be read (on Windows while the program replaces it) says nothing.
    if (!frame_mark(log)) return;
    for (const PictureLine& line : picture_lines(log)) {
      Size& size = icons[line.id][line.size];
      if (line.state != size.last) {
        size.drawn += line.state == "drawn" ? 1 : 0;
        size.refused += line.state == "refused" ? 1 : 0;
      }
      size.last = line.state;
    }
    // An entry no longer held (evicted, or withdrawn while pending) counts again when it comes back.
    std::set<std::pair<std::string, std::string>> held;
    for (const PictureLine& line : picture_lines(log)) held.insert({line.id, line.size});
    for (auto& [id, sizes] : icons) {
      for (auto& [size, history] : sizes) {
        if (!held.contains({id, size})) history.last.clear();
      }
    }
  }
  // Whether `id` was drawn at some size.
  bool drawn(const std::string& id) const {
    const auto found = icons.find(id);
    return found != icons.end() && std::any_of(found->second.begin(), found->second.end(),
                                               [](const auto& size) { return size.second.drawn > 0; });
  }
  // Whether `id` has ended drawn or refused at `size` at least once.
  bool ended(const std::string& id, const std::string& size) const {
    const auto found = icons.find(id);
    if (found == icons.end()) return false;
    const auto at = found->second.find(size);
    return at != found->second.end() && at->second.drawn + at->second.refused > 0;
  }
  // The sizes of `id` that have ended drawn or refused at least once.
  std::size_t ended_sizes(const std::string& id) const {
    const auto found = icons.find(id);
    if (found == icons.end()) return 0;
    return static_cast<std::size_t>(std::count_if(found->second.begin(), found->second.end(), [](const auto& size) {
      return size.second.drawn + size.second.refused > 0;
    }));
  }
  bool all_ended(const std::vector<std::string>& ids) const {
    return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return ended_sizes(id) > 0; });
  }
  // "112x112 refused; 64x64 drawn 3 times", for the report.
  std::string text(const std::string& id) const {
    const auto found = icons.find(id);
    if (found == icons.end()) return "never asked for";
    std::string out;
    for (const auto& [size, history] : found->second) {
      if (!out.empty()) out += "; ";
      out += size;
      if (history.drawn > 0)
        out += " drawn" + (history.drawn > 1 ? " " + std::to_string(history.drawn) + " times" : "");
      if (history.refused > 0)
        out += " refused" + (history.refused > 1 ? " " + std::to_string(history.refused) + " times" : "");
      if (history.drawn + history.refused == 0) out += " never ended";
    }
    return out;
  }
};

std::size_t pending_pictures(const std::string& log) {
  std::size_t pending = 0;
  for (const PictureLine& line : picture_lines(log)) pending += line.state == "pending" ? 1 : 0;
  return pending;
}

// ---------------------------------------------------------------------------------------------
// Resident memory

struct Memory {
  bool known = false;
  std::uint64_t window = 0;       // bytes resident in the window's process
  std::uint64_t window_peak = 0;  // the most it held, as the system kept it
  std::uint64_t decoders = 0;     // its picture decoders' (child processes)
  std::uint64_t decoders_peak = 0;
};

std::uint64_t status_bytes(const std::string& status, std::string_view field) {
  const std::size_t at = status.find(std::string(field) + ":");
  if (at == std::string::npos) return 0;
  std::istringstream value(status.substr(at + field.size() + 1));
  std::uint64_t kib = 0;
  value >> kib;
  return kib * 1024;
}

// Linux: the processes of the program under test whose parent is `parent`, by /proc.
std::vector<std::string> program_children(const std::string& parent) {
  std::vector<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const std::string stat = read_file(entry.path() / "stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    std::string ppid;
    fields >> state >> ppid;
    if (ppid != parent) continue;
    std::error_code unreadable;
    if (fs::read_symlink(entry.path() / "exe", unreadable).filename() == "tolvane_under_test") found.push_back(pid);
  }
  return found;
}

// One process of the program under Wine, as the window driver lists it.
struct WindowsProcess {
  std::string id;
  std::string parent;
  std::uint64_t resident = 0;
  std::uint64_t peak = 0;
};

std::vector<WindowsProcess> windows_processes() {
  Result<platform::ProcessOutcome> ran = run_window_driver({"memory", "tolvane_under_test.exe"});
  std::vector<WindowsProcess> found;
  if (!ran || !ran->status.success()) return found;
  std::istringstream lines(ran->output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    WindowsProcess process;
    if (fields >> process.id >> process.parent >> process.resident >> process.peak) found.push_back(process);
  }
  return found;
}

// ---------------------------------------------------------------------------------------------

// Presses are answered within this, or the window is taken as frozen.
constexpr auto kUnanswered = 10s;
constexpr double kLateMs = 100.0;
constexpr double kStalledMs = 1000.0;
constexpr std::uint64_t kMemoryMargin = 100'000'000;

struct Figures {
  std::vector<double> answers_ms;  // from each press to the frame that showed it
  Memory memory;
  PictureHistory pictures;  // what became of each icon, in the library and on the details page
  bool library_ended = false;
  bool details_ended = false;
  std::size_t pending_at_second_start = 0;
  std::optional<Result<platform::ProcessOutcome>> second_start;
  std::string apps_counted;      // the library's count of all apps, at the end of the walk
  bool oversize_listed = false;  // the product with the oversized icon showed a card
  bool oversize_asked = false;
};

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

std::string summary(const Figures& figures) {
  const std::vector<double>& a = figures.answers_ms;
  const auto count_over = [&](double limit) {
    return std::count_if(a.begin(), a.end(), [&](double v) { return v > limit; });
  };
  std::ostringstream out;
  out << a.size() << " presses: median " << percentile(a, 0.5) << " ms, 95th " << percentile(a, 0.95) << " ms, slowest "
      << (a.empty() ? 0 : *std::max_element(a.begin(), a.end())) << " ms; " << count_over(kLateMs) << " later than "
      << kLateMs << " ms, " << count_over(kStalledMs) << " later than " << kStalledMs << " ms\n";
  if (figures.memory.known) {
    out << "window resident " << figures.memory.window / 1'000'000 << " MB at the end, peak "
        << figures.memory.window_peak / 1'000'000 << " MB; decoders " << figures.memory.decoders / 1'000'000
        << " MB at the end, peak " << figures.memory.decoders_peak / 1'000'000 << " MB\n";
  } else {
    out << "resident memory not read\n";
  }
  out << "  quill: " << figures.pictures.text("quill") << '\n';
  for (const Picture& picture : hostile_icons())
    out << "  " << picture.id << ": " << figures.pictures.text(picture.id) << '\n';
  out << "second start made with " << figures.pending_at_second_start << " pictures pending; " << figures.apps_counted
      << " apps listed\n";
  return out.str();
}

class HostilePictures : public MirroredProgram {
 protected:
  HostilePictures() : MirroredProgram("hostile-pictures") {
    // A session walks the library until every picture has ended, which takes minutes under Wine.
    program_limit = std::chrono::seconds(900);
  }

  void TearDown() override {
    if (second_.joinable()) second_.join();
    MirroredProgram::TearDown();
  }

  // The library: quill, then ten products with the hostile icons (or plain ones), in the signed
  // user repository; the product with the oversized icon in a second one.
  void publish_library(bool hostile) {
    std::vector<RepositoryProduct> products = {quill};
    std::uint32_t colour = 0x2060a0;
    for (const Picture& picture : hostile_icons()) {
      std::string bytes = picture.bytes;
      std::string file = picture.file;
      if (!hostile) {
        const std::vector<std::uint8_t> png = tolvane::ui::testing::png_of(64, 64, (colour << 8) | 0xff);
        colour += 0x0a0a0a;
        bytes.assign(png.begin(), png.end());
        file = picture.id + ".png";
      }
      products.push_back(product(picture.id, picture.name, file, bytes));
    }
    publish("/repo/example.json", "example", std::move(products), true);

    std::string oversize =
        hostile ? oversize_svg() : std::string(kSvgOpen) + "<rect width=\"64\" height=\"64\"/></svg>";
    RepositoryProduct big = product(std::string(kOversizeId), "Hostile oversize", "oversize.svg", oversize);
    // A repository may say what it likes: the icon claims the largest size allowed and is longer.
    if (hostile) big.icon.size = feed::kMaxIconSize;
    publish("/repo/oversize.json", "oversize", {big}, true);
    feed::RepositoryConfig second;
    second.id = "oversize";
    second.name = {"Oversize", "كبير"};
    second.url = docs.url("/repo/oversize.json");
    second.public_key = key.public_key_text();
    settings.kesmark.repositories.push_back(second);
  }

  RepositoryProduct product(const std::string& id, const std::string& name, const std::string& file,
                            const std::string& bytes) {
    docs.put("/icons/" + file, bytes);
    RepositoryProduct p = native::repository_product(id);
    p.name = name;
    p.icon = {docs.url("/icons/" + file), feed::sha256_hex(bytes), bytes.size()};
    p.source = quill.source;
    return p;
  }

  // Gives `keys` and times the window's answer: from the key to the first frame of which `answered`
  // holds, given the log before the key and the log of that frame. A press not answered within
  // kUnanswered counts as that long.
  void timed_press(const std::string& keys,
                   const std::function<bool(const std::string&, const std::string&)>& answered) {
    const std::string before = frame_log();
    const std::optional<FrameMark> before_mark = frame_mark(before);
    std::atomic<bool> given{false};
    std::atomic<std::int64_t> sent{0};
    std::string failure;
    std::thread input([&] {
      if (windows_build()) {
        Result<platform::ProcessOutcome> ran = run_window_driver({"keys", "Tolvane", keys});
        if (!ran || !ran->status.success()) {
          failure = ran ? ran->error_output : ran.error();
        } else if (const std::size_t at = ran->output.find("sent "); at != std::string::npos) {
          sent = std::stoll(ran->output.substr(at + 5));
        } else {
          failure = "the window driver said nothing of its keys";
        }
      } else {
        // xdotool takes most of its run to start: the key has surely gone in once it has ended.
        const bool ok = std::system(("xdotool key --delay 0 " + keys).c_str()) == 0;
        sent = now_us();
        if (!ok) failure = "xdotool failed";
      }
      given = true;
    });
    std::optional<FrameMark> answer;
    std::optional<std::chrono::steady_clock::time_point> give_up;
    while (!answer) {
      if (given && !give_up) give_up = std::chrono::steady_clock::now() + kUnanswered;
      if (give_up && std::chrono::steady_clock::now() > *give_up) break;
      const std::string now = frame_log();
      figures_.pictures.read(now);
      figures_.oversize_listed = figures_.oversize_listed || lists(now, "card-open" + std::string(kOversizeId));
      maybe_start_second(now, false);
      const std::optional<FrameMark> mark = frame_mark(now);
      if (mark && (!before_mark || mark->number > before_mark->number) && answered(before, now)) {
        answer = mark;
      } else {
        // Under Wine each read keeps the program from replacing the log: read less often there.
        std::this_thread::sleep_for(windows_build() ? 10ms : 2ms);
      }
    }
    input.join();
    ASSERT_TRUE(failure.empty()) << keys << ": " << failure;
    const double ms = answer ? std::max<double>(0.0, static_cast<double>(answer->drawn_us - sent) / 1000.0)
                             : std::chrono::duration<double, std::milli>(kUnanswered).count();
    figures_.answers_ms.push_back(ms);
    ASSERT_TRUE(answer) << keys << " was not answered within " << kUnanswered.count() << " s: the window froze";
    // A brisk user's pace; the window is not flooded.
    std::this_thread::sleep_for(100ms);
  }

  // Starts the program a second time, beside the running one, once `log` shows a picture pending
  // or when `anyway`.
  void maybe_start_second(const std::string& log, bool anyway) {
    if (second_started_) return;
    const std::size_t pending = pending_pictures(log);
    if (pending == 0 && !anyway) return;
    second_started_ = true;
    figures_.pending_at_second_start = pending;
    second_ = std::thread([this, command = program_command()] {
      figures_.second_start = platform::run_process(command, std::chrono::seconds(60));
      second_ended_ = true;
    });
  }

  static bool focus_moved(const std::string& before, const std::string& now) {
    return focused_id(now) != focused_id(before);
  }
  void press_tab() { timed_press("Tab", focus_moved); }

  // The window's and its decoders' resident memory now, and their peaks so far.
  void sample_memory() {
    Memory& m = figures_.memory;
    if (windows_build()) {
      const std::vector<WindowsProcess> processes = windows_processes();
      if (window_process_.empty()) {
        // The first start is the program whose parent is none of the program's own processes.
        for (const WindowsProcess& p : processes) {
          const bool child = std::any_of(processes.begin(), processes.end(),
                                         [&](const WindowsProcess& other) { return other.id == p.parent; });
          if (!child) window_process_ = p.id;
        }
      }
      std::uint64_t decoders = 0;
      for (const WindowsProcess& p : processes) {
        if (p.id == window_process_) {
          m.known = true;
          m.window = p.resident;
          m.window_peak = std::max(m.window_peak, p.peak);
        } else if (p.parent == window_process_) {
          decoders += p.resident;
          m.decoders_peak = std::max(m.decoders_peak, p.peak);
        }
      }
      m.decoders = decoders;
      m.decoders_peak = std::max(m.decoders_peak, decoders);
      return;
    }
    if (window_process_.empty()) {
      std::error_code error;
      const std::string self = fs::read_symlink("/proc/self", error).string();
      const std::vector<std::string> found = program_children(self);
      if (found.size() == 1) window_process_ = found.front();
      if (window_process_.empty()) return;
    }
    const std::string status = read_file("/proc/" + window_process_ + "/status");
    if (status.empty()) return;
    m.known = true;
    m.window = status_bytes(status, "VmRSS");
    m.window_peak = std::max(m.window_peak, status_bytes(status, "VmHWM"));
    std::uint64_t decoders = 0;
    for (const std::string& child : program_children(window_process_)) {
      const std::string child_status = read_file("/proc/" + child + "/status");
      decoders += status_bytes(child_status, "VmRSS");
      m.decoders_peak = std::max(m.decoders_peak, status_bytes(child_status, "VmHWM"));
    }
    m.decoders = decoders;
    m.decoders_peak = std::max(m.decoders_peak, decoders);
  }

  // One session of the program: the library walked by Tab until every icon has ended, a second
  // start on the way, then the JPEG's details page until its picture has ended.
  Figures session(bool hostile, bool arabic) {
    figures_ = {};
    window_process_.clear();
    last_shot = {};
    const std::string run = hostile ? "hostile" : "plain";
    publish_library(hostile);
    settings.language = arabic ? "ar" : "en";
    EXPECT_TRUE(write_settings_file(settings_file(), settings).saved());
    settings.kesmark.repositories.pop_back();

    start_program();
    if (HasFatalFailure()) return figures_;
    sample_memory();
    // Quill's plain icon beside the others.
    std::vector<std::string> ids = {"quill"};
    for (const Picture& picture : hostile_icons()) ids.push_back(picture.id);
    const std::string first_card = "card-open" + hostile_icons().front().id;
    if (!find([&](const Widget& w) { return w.id == first_card; }, 60s)) {
      ADD_FAILURE() << "the library never listed the apps";
      return figures_;
    }
    if (!windows_build()) xdotool("windowfocus --sync " + window_id());

    // Along the library (round it more than once) until every icon has ended.
    constexpr int kMinPresses = 60;
    const auto give_up = std::chrono::steady_clock::now() + (windows_build() ? 400s : 240s);
    // A second start is made as soon as a picture is seen pending (or at the sixth press, when the
    // decoders are quicker than the log is read).
    second_started_ = false;
    second_ended_ = false;
    for (int presses = 0; std::chrono::steady_clock::now() < give_up; ++presses) {
      press_tab();
      if (HasFatalFailure()) break;
      maybe_start_second(frame_log(), presses >= 6);
      if (!windows_build() || presses % 8 == 0) sample_memory();
      if (presses == 20) screenshot(run + "-01-library-busy");
      figures_.library_ended = figures_.pictures.all_ended(ids);
      if (presses >= kMinPresses && figures_.library_ended && second_ended_) break;
    }
    if (second_.joinable()) second_.join();
    for (const Widget& w : parse_widgets(frame_log())) {
      if (w.id == "count-all") figures_.apps_counted = w.text;
    }
    if (HasFatalFailure()) return figures_;
    EXPECT_TRUE(figures_.library_ended) << "an icon never ended drawn or refused:\n" << summary(figures_);
    EXPECT_TRUE(figures_.pictures.drawn("quill")) << "the plain icon beside the others was not drawn";
    EXPECT_TRUE(running()) << "the program ended after the second start";
    screenshot(run + "-02-library");
    for (const ts::Request& request : docs.server().requests()) {
      if (request.path == "/icons/oversize.svg") figures_.oversize_asked = true;
    }

    // The JPEG's details page, and Tab there until its picture has ended at the page's size too.
    const std::string scans_card = "card-open" + std::string(kScansId);
    for (int i = 0; i < 80 && focused_id(frame_log()) != scans_card && !HasFatalFailure(); ++i) press_tab();
    if (HasFatalFailure()) return figures_;
    EXPECT_EQ(focused_id(frame_log()), scans_card) << "Tab never reached the JPEG's card";
    timed_press("Return", [](const std::string&, const std::string& now) { return lists(now, "details-icon"); });
    if (HasFatalFailure()) return figures_;
    // The page draws the picture at a size of its own (the cards' at 100 %).
    const std::optional<float> scale = frame_scale(frame_log());
    const int drawer_pixels = static_cast<int>(std::lround(ui::kDrawerIconSize * scale.value_or(1.0f)));
    const std::string drawer_size = std::to_string(drawer_pixels) + "x" + std::to_string(drawer_pixels);
    const auto details_give_up = std::chrono::steady_clock::now() + 120s;
    for (int i = 0; std::chrono::steady_clock::now() < details_give_up && !HasFatalFailure(); ++i) {
      press_tab();
      if (!windows_build() || i % 8 == 0) sample_memory();
      figures_.details_ended = figures_.pictures.ended(std::string(kScansId), drawer_size);
      if (i >= 5 && figures_.details_ended) break;
    }
    if (HasFatalFailure()) return figures_;
    EXPECT_TRUE(figures_.details_ended) << "the details page's picture never ended drawn or refused:\n"
                                        << summary(figures_);
    screenshot(run + "-03-details");
    timed_press("Escape", [](const std::string&, const std::string& now) { return !lists(now, "details-icon"); });

    sample_memory();
    ask_to_quit();
    expect_clean_exit();
    // In the sanitizer build a fault in the window or in a decoder (whose errors go where the
    // window's go) is reported on the way: the decoder's crash alone would only refuse a picture.
    if (outcome && *outcome) {
      for (const char* report : {"Sanitizer", "runtime error:"}) {
        EXPECT_EQ((**outcome).error_output.find(report), std::string::npos) << "the program or its decoder reported:\n"
                                                                            << (**outcome).error_output;
      }
    }
    return figures_;
  }

  void compare(bool arabic) {
    const Figures plain = session(false, arabic);
    if (HasFatalFailure()) return;
    std::error_code ignored;
    fs::remove_all(data(), ignored);
    fs::remove(widget_file(), ignored);
    const Figures hostile = session(true, arabic);

    const std::string report = "plain icons:\n" + summary(plain) + "hostile icons:\n" + summary(hostile);
    write_file(shots / "figures.txt", report);
    std::cout << report;
    if (HasFatalFailure()) return;

    for (const Figures* f : {&plain, &hostile}) {
      const auto stalled =
          std::count_if(f->answers_ms.begin(), f->answers_ms.end(), [](double ms) { return ms > kStalledMs; });
      EXPECT_LE(stalled, 1) << "the window stopped answering its keys:\n" << summary(*f);
      ASSERT_TRUE(f->second_start && *f->second_start) << "the second start did not run";
      const platform::ProcessOutcome& ran = **f->second_start;
      EXPECT_FALSE(ran.timed_out) << "the second start was not answered";
      EXPECT_TRUE(ran.status.success()) << "the second start ended with " << ran.status.code << "\n"
                                        << ran.error_output;
    }
    // The icon over the cap is refused with its repository, whose other products do not show.
    EXPECT_TRUE(plain.oversize_listed) << "the second repository's product never showed";
    EXPECT_EQ(plain.apps_counted, std::to_string(hostile_icons().size() + 2));
    EXPECT_TRUE(hostile.oversize_asked) << "the oversized icon was never asked for";
    EXPECT_FALSE(hostile.oversize_listed) << "a product whose icon is over the cap was listed";
    EXPECT_EQ(hostile.apps_counted, std::to_string(hostile_icons().size() + 1));
    if (plain.memory.known && hostile.memory.known) {
      EXPECT_LE(hostile.memory.window_peak, plain.memory.window_peak + kMemoryMargin)
          << "the hostile pictures cost the window more than 100 MB";
    } else {
      std::cout << "the resident memory could not be read here\n";
    }
  }

  Figures figures_;
  std::string window_process_;  // the first start's process id
  std::thread second_;          // the second start, while it runs
  bool second_started_ = true;  // none is made outside the library's walk
  std::atomic<bool> second_ended_{false};
};

TEST_F(HostilePictures, EnglishWindowKeepsAnswering) { compare(false); }

TEST_F(HostilePictures, ArabicWindowKeepsAnswering) { compare(true); }

}  // namespace
}  // namespace tolvane::launcher
