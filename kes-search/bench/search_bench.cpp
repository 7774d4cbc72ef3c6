// Search over catalogs of 512 (the catalog cap), 2,048 and 8,192 products as a user types a few
// queries, one character at a time, each query into a new search session; and, beside it, every
// keystroke searched on its own without a session, as before sessions. A further catalog is
// sixteen indexes of 512 typed into in turn: each keystroke then finds as little of its index in
// the processor's caches as one over 8,192 products does (and as a keystroke does in the program,
// between frames).
//
// Times are the thread's own CPU time. The catalogs take turns within each round, the first one
// changing from round to round, so that a busy moment of the machine falls on all of them; a
// keystroke's time is its median over the rounds, and a ratio between catalogs is the median of
// the rounds' own ratios, with their spread.
//
// search_bench [--rounds N] [--catalog LABEL] [--keystrokes]   (15 rounds and every catalog by
// default; --keystrokes lists every keystroke's time)
//
// Under callgrind, --toggle-collect='tolvane::search::*search*' with one --catalog counts the
// instructions of the searches alone.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "search/index.h"
#include "search/query.h"
#include "testsupport/bench_timing.h"

namespace {

using namespace tolvane;
using tolvane::search::SearchDocument;
using tolvane::search::SearchIndex;

// `copies` indexes of `products` each, searched in turn.
struct Catalog {
  std::string label;
  std::size_t products;
  std::size_t copies;
};
const std::vector<Catalog> kCatalogs = {{"512", 512, 1}, {"2048", 2048, 1}, {"8192", 8192, 1}, {"512x16", 512, 16}};

// Small deterministic generator, so every run searches the same catalog.
struct Lcg {
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  std::size_t next(std::size_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((state >> 33) % bound);
  }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[next(items.size())];
  }
};

const std::vector<std::string> kBrands = {"Vellum", "Kesmark", "Brindle", "Ostrel", "Pendry",
                                          "Lumen",  "Arbor",   "Quill",   "Harbor", "Nimbus"};
const std::vector<std::string> kSubjects = {
    "Photo",  "Notes",  "Mail",      "Calendar",   "Music",    "Video",      "Files",   "Paint",    "Studio",
    "Reader", "Sketch", "Terminal",  "Backup",     "Weather",  "Maps",       "Chat",    "Scanner",  "Budget",
    "Tasks",  "Fonts",  "Clipboard", "Screenshot", "Recorder", "Translator", "Archive", "Password", "Timer"};
const std::vector<std::string> kKinds = {"Editor", "Manager", "Viewer",    "Player",    "Studio",   "Pro",
                                         "Lite",   "Sync",    "Organizer", "Converter", "Companion"};
const std::vector<std::string> kTaglines = {"Edit photos with layers, masks and gaussian blur",
                                            "Keep your notes in sync across every device",
                                            "A fast, private mail client for busy inboxes",
                                            "Plan your week and never miss a meeting",
                                            "Play, tag and organise a large music library",
                                            "Cut, trim and export videos in minutes",
                                            "Browse, search and share your files",
                                            "تحرير الصور بالطبقات والأقنعة",
                                            "ملاحظاتك متزامنة على كل أجهزتك",
                                            "مدير الملفات السريع والآمن",
                                            "مشغل الموسيقى والفيديو",
                                            "نسخ احتياطي تلقائي لملفاتك"};
const std::vector<std::string> kKeywords = {
    "photo",   "image",    "raw",    "crop",     "layers",  "brush",       "notes", "markdown",
    "sync",    "mail",     "imap",   "calendar", "music",   "playlist",    "video", "codec",
    "files",   "explorer", "backup", "cloud",    "privacy", "open source", "صور",   "تحرير",
    "ملاحظات", "بريد",     "ملفات",  "موسيقى",   "فيديو",   "نسخ احتياطي", "تقويم", "خطوط"};
const std::vector<std::string> kSecondNames = {
    "", "", "", "Layers", "Crop Tool", "محرر الصور", "مدير الملفات", "Settings", "Brush Tool"};

// The first `products` documents of one endless generated catalog, so a larger catalog holds
// every product of a smaller one.
std::vector<SearchDocument> catalog(std::size_t products) {
  Lcg random;
  std::vector<SearchDocument> documents;
  documents.reserve(products);
  for (std::size_t i = 0; i < products; ++i) {
    SearchDocument document;
    document.id = std::string("app-").append(std::to_string(i));
    document.name = random.pick(kBrands) + " " + random.pick(kSubjects) + " " + random.pick(kKinds);
    document.second_name = random.pick(kSecondNames);
    document.summary = random.pick(kTaglines);
    document.description = random.pick(kTaglines) + ". " + random.pick(kTaglines) + ".";
    for (std::size_t k = 0, n = 3 + random.next(6); k < n; ++k) {
      document.keywords.push_back(random.pick(kKeywords));
    }
    document.group = 1;
    documents.push_back(std::move(document));
  }
  return documents;
}

std::vector<SearchIndex> indexes_of(const Catalog& wanted) {
  std::vector<SearchIndex> built;
  const std::vector<SearchDocument> documents = catalog(wanted.products * wanted.copies);
  for (std::size_t copy = 0; copy < wanted.copies; ++copy) {
    const auto first = documents.begin() + static_cast<std::ptrdiff_t>(copy * wanted.products);
    built.push_back(tolvane::search::build_search_index(
        std::vector<SearchDocument>(first, first + static_cast<std::ptrdiff_t>(wanted.products))));
  }
  return built;
}

// Typed queries: English, Arabic, a misspelt one that only matches in order, and Arabic words
// typed on the Latin layout ("lpvv hgwb," is "محرر الصور").
const std::vector<std::string> kQueries = {"photo editor", "vellum notes", "gaussian blur",
                                           "مدير الملفات", "fotoedtr",     "lpvv hgwb,"};

// Every prefix of `query` that ends on a character boundary.
std::vector<std::string> prefixes(const std::string& query) {
  std::vector<std::string> out;
  for (std::size_t end = 1; end <= query.size(); ++end) {
    if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) continue;
    out.push_back(query.substr(0, end));
  }
  return out;
}

using testsupport::median;
using testsupport::Spread;
using testsupport::spread_of;

double thread_cpu_us() { return testsupport::thread_cpu_seconds() * 1e6; }

enum class Mode { Typed, Alone };

// One catalog's indexes and, per mode, each keystroke's time in every round so far.
struct Measured {
  const Catalog* catalog;
  std::vector<SearchIndex> indexes;
  std::vector<std::string> keystrokes;        // every prefix of every query, in typing order
  std::vector<std::vector<double>> times[2];  // [mode][keystroke]: microseconds per round
  std::vector<double> round_medians[2];       // [mode]: the median keystroke of each round
  std::size_t found = 0;                      // keeps the searches from being optimised away
};

// Types every query once into `measured`'s indexes (each index in turn per keystroke) and
// records each keystroke's time per index.
void type_queries(Measured& measured, Mode mode) {
  const std::vector<std::string> preferred;
  std::vector<double> round;
  std::size_t keystroke = 0;
  for (const std::string& query : kQueries) {
    std::vector<tolvane::search::SearchSession> sessions;
    for (const SearchIndex& index : measured.indexes) sessions.emplace_back(index);
    for (const std::string& prefix : prefixes(query)) {
      double total = 0;
      for (std::size_t copy = 0; copy < measured.indexes.size(); ++copy) {
        const SearchIndex& index = measured.indexes[copy];
        const double start = thread_cpu_us();
        const auto groups = mode == Mode::Typed
                                ? sessions[copy].search(prefix, index.documents.size(), preferred)
                                : tolvane::search::search(index, prefix, index.documents.size(), preferred);
        total += thread_cpu_us() - start;
        measured.found += groups.size();
      }
      const double us = total / static_cast<double>(measured.indexes.size());
      measured.times[static_cast<int>(mode)][keystroke++].push_back(us);
      round.push_back(us);
    }
  }
  measured.round_medians[static_cast<int>(mode)].push_back(median(round));
}

const char* mode_name(Mode mode) { return mode == Mode::Typed ? "typed into a session" : "each keystroke alone"; }

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  std::string only;
  bool each = false;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--keystrokes") {
      each = true;
      --i;
    } else if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", argv[i]);
      return 1;
    } else if (flag == "--rounds")
      rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--catalog")
      only = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: search_bench [--rounds N] [--catalog 512|2048|8192|512x16] [--keystrokes]\n");
      return 1;
    }
  }
  std::vector<Measured> catalogs;
  for (const Catalog& catalog : kCatalogs) {
    if (!only.empty() && catalog.label != only) continue;
    Measured measured{&catalog, indexes_of(catalog), {}, {}, {}, 0};
    for (const std::string& query : kQueries) {
      for (std::string& prefix : prefixes(query)) measured.keystrokes.push_back(std::move(prefix));
    }
    for (auto& times : measured.times) times.resize(measured.keystrokes.size());
    catalogs.push_back(std::move(measured));
  }
  if (catalogs.empty()) {
    std::fprintf(stderr, "no catalog %s\n", only.c_str());
    return 1;
  }
  // One warm-up round: the vocabulary, the scratch buffers and the caches are ready.
  for (Measured& measured : catalogs) {
    type_queries(measured, Mode::Typed);
    type_queries(measured, Mode::Alone);
    for (auto& mode_times : measured.times) {
      for (auto& times : mode_times) times.clear();
    }
    for (auto& medians : measured.round_medians) medians.clear();
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < catalogs.size(); ++turn) {
      Measured& measured = catalogs[(static_cast<std::size_t>(round) + turn) % catalogs.size()];
      // The two modes take turns too.
      const Mode first = round % 2 == 0 ? Mode::Typed : Mode::Alone;
      type_queries(measured, first);
      type_queries(measured, first == Mode::Typed ? Mode::Alone : Mode::Typed);
    }
  }

  std::printf("%d rounds; per keystroke its median over the rounds, thread CPU time\n", rounds);
  for (const Mode mode : {Mode::Typed, Mode::Alone}) {
    std::printf("\n%s:\n", mode_name(mode));
    for (const Measured& measured : catalogs) {
      const auto& mode_times = measured.times[static_cast<int>(mode)];
      std::vector<double> per_keystroke;
      std::size_t slowest = 0;
      for (std::size_t k = 0; k < mode_times.size(); ++k) {
        per_keystroke.push_back(median(mode_times[k]));
        if (per_keystroke[k] > per_keystroke[slowest]) slowest = k;
      }
      const Catalog& catalog = *measured.catalog;
      if (each) {
        for (std::size_t k = 0; k < per_keystroke.size(); ++k) {
          std::printf("  %-8s %9.1f us  \"%s\"\n", catalog.label.c_str(), per_keystroke[k],
                      measured.keystrokes[k].c_str());
        }
      }
      const std::string products = catalog.copies == 1 ? std::to_string(catalog.products)
                                                       : std::to_string(catalog.products) + " products, " +
                                                             std::to_string(catalog.copies) + " indexes in turn";
      std::printf("%-8s median time per keystroke: %.1f us over %zu keystrokes (%s%s); slowest %.1f us (\"%s\")\n",
                  catalog.label.c_str(), median(per_keystroke), per_keystroke.size(), products.c_str(),
                  catalog.copies == 1 ? " products" : "", per_keystroke[slowest], measured.keystrokes[slowest].c_str());
    }
    // Growth against the first catalog, round by round.
    const Measured& first = catalogs.front();
    for (std::size_t c = 1; c < catalogs.size(); ++c) {
      const Measured& other = catalogs[c];
      std::vector<double> ratios;
      const auto& a = other.round_medians[static_cast<int>(mode)];
      const auto& b = first.round_medians[static_cast<int>(mode)];
      for (std::size_t r = 0; r < a.size() && r < b.size(); ++r) ratios.push_back(a[r] / b[r]);
      const Spread spread = spread_of(ratios);
      std::printf("%s / %s median keystroke: %.2fx (rounds %.2f-%.2f)\n", other.catalog->label.c_str(),
                  first.catalog->label.c_str(), spread.median, spread.low, spread.high);
    }
  }
  std::size_t found = 0;
  for (const Measured& measured : catalogs) found += measured.found;
  return found == 0 ? 1 : 0;
}
