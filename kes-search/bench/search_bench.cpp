// Search over catalogs of 512 (the catalog cap), 2,048 and 8,192 products for every prefix of a
// few typed queries, one benchmark per keystroke and catalog; prints the median and the slowest
// keystroke of each catalog side by side at the end. A fourth row searches sixteen catalogs of
// 512 in turn: each keystroke then finds as little of its index in the processor's caches as one
// over 8,192 products does (and as a keystroke does in the program, between frames).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/index.h"
#include "search/query.h"

namespace {

using tolvane::search::SearchDocument;
using tolvane::search::SearchIndex;

// `copies` indexes of `products` each, searched in turn.
struct Catalog {
  std::string label;
  std::size_t products;
  std::size_t copies;
};
const std::vector<Catalog> kCatalogs = {
    {"512", 512, 1}, {"2048", 2048, 1}, {"8192", 8192, 1}, {"512x16", 512, 16}};

// Small deterministic generator, so every run searches the same catalog.
struct Lcg {
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  std::size_t next(std::size_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((state >> 33) % bound);
  }
  template <typename T>
  const T& pick(const std::vector<T>& items) { return items[next(items.size())]; }
};

const std::vector<std::string> kBrands = {"Vellum", "Kesmark", "Brindle", "Ostrel", "Pendry",
                                          "Lumen", "Arbor", "Quill", "Harbor", "Nimbus"};
const std::vector<std::string> kSubjects = {
    "Photo", "Notes", "Mail", "Calendar", "Music", "Video", "Files", "Paint", "Studio", "Reader",
    "Sketch", "Terminal", "Backup", "Weather", "Maps", "Chat", "Scanner", "Budget", "Tasks",
    "Fonts", "Clipboard", "Screenshot", "Recorder", "Translator", "Archive", "Password", "Timer"};
const std::vector<std::string> kKinds = {"Editor", "Manager", "Viewer", "Player", "Studio", "Pro",
                                         "Lite", "Sync", "Organizer", "Converter", "Companion"};
const std::vector<std::string> kTaglines = {
    "Edit photos with layers, masks and gaussian blur",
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
    "photo", "image", "raw", "crop", "layers", "brush", "notes", "markdown", "sync", "mail",
    "imap", "calendar", "music", "playlist", "video", "codec", "files", "explorer", "backup",
    "cloud", "privacy", "open source", "صور", "تحرير", "ملاحظات", "بريد", "ملفات", "موسيقى",
    "فيديو", "نسخ احتياطي", "تقويم", "خطوط"};
const std::vector<std::string> kSecondNames = {"", "", "", "Layers", "Crop Tool", "محرر الصور",
                                               "مدير الملفات", "Settings", "Brush Tool"};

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

const std::vector<SearchIndex>& shared_indexes(const Catalog& wanted) {
  static std::map<std::string, std::vector<SearchIndex>> indexes;
  std::vector<SearchIndex>& built = indexes[wanted.label];
  if (built.empty()) {
    const std::vector<SearchDocument> documents = catalog(wanted.products * wanted.copies);
    for (std::size_t copy = 0; copy < wanted.copies; ++copy) {
      const auto first = documents.begin() + static_cast<std::ptrdiff_t>(copy * wanted.products);
      built.push_back(tolvane::search::build_search_index(
          std::vector<SearchDocument>(first, first + static_cast<std::ptrdiff_t>(wanted.products))));
    }
  }
  return built;
}

// Typed queries: English, Arabic, a misspelt one that only matches in order, and Arabic words
// typed on the Latin layout ("lpvv hgwb," is "محرر الصور").
const std::vector<std::string> kQueries = {"photo editor", "vellum notes", "gaussian blur",
                                           "مدير الملفات", "fotoedtr", "lpvv hgwb,"};

// Every prefix of `query` that ends on a character boundary.
std::vector<std::string> prefixes(const std::string& query) {
  std::vector<std::string> out;
  for (std::size_t end = 1; end <= query.size(); ++end) {
    if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) continue;
    out.push_back(query.substr(0, end));
  }
  return out;
}

void keystroke(benchmark::State& state, const Catalog& catalog, std::string prefix) {
  const std::vector<SearchIndex>& indexes = shared_indexes(catalog);
  const std::vector<std::string> preferred;
  std::size_t turn = 0;
  for (auto _ : state) {
    const SearchIndex& index = indexes[turn++ % indexes.size()];
    auto groups = tolvane::search::search(index, prefix, index.documents.size(), preferred);
    benchmark::DoNotOptimize(groups);
  }
}

void build_index(benchmark::State& state, std::size_t products) {
  const std::vector<SearchDocument> documents = catalog(products);
  for (auto _ : state) {
    auto index = tolvane::search::build_search_index(documents);
    benchmark::DoNotOptimize(index);
  }
}

// Prints what the console reporter prints, then per catalog the median and the slowest
// keystroke, side by side, and how the median grows against the product count.
class KeystrokeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      std::string name = run.benchmark_name();
      if (run.run_type != Run::RT_Iteration || name.rfind("keystroke/", 0) != 0) continue;
      if (const std::size_t suffix = name.rfind("/iterations:"); suffix != std::string::npos) {
        name.resize(suffix);
      }
      const std::size_t slash = name.find('/', 10);
      // The adjusted time is in the run's own unit; convert it to microseconds.
      times_[name.substr(10, slash - 10)].push_back(
          {run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6,
           name.substr(slash + 1)});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    struct Summary {
      const Catalog* catalog;
      double median;
      Timing slowest;
    };
    std::vector<Summary> summaries;
    for (const Catalog& catalog : kCatalogs) {
      auto found = times_.find(catalog.label);
      if (found == times_.end()) continue;
      std::vector<Timing>& timings = found->second;
      std::sort(timings.begin(), timings.end(), [](const Timing& a, const Timing& b) { return a.us < b.us; });
      const std::size_t n = timings.size();
      const double median = n % 2 == 1 ? timings[n / 2].us : (timings[n / 2 - 1].us + timings[n / 2].us) / 2;
      summaries.push_back({&catalog, median, timings.back()});
    }
    if (summaries.empty()) return;
    std::printf("\n%-22s %10s %11s  %-18s %s\n", "products", "median us", "slowest us", "slowest keystroke",
                "median / first row");
    for (const Summary& summary : summaries) {
      const Catalog& catalog = *summary.catalog;
      const std::string label =
          catalog.copies == 1 ? catalog.label
                              : std::to_string(catalog.products) + ", " + std::to_string(catalog.copies) + " in turn";
      const double products = static_cast<double>(catalog.products) /
                              static_cast<double>(summaries.front().catalog->products);
      std::printf("%-22s %10.1f %11.1f  %-18s %6.2fx for %.0fx the products\n", label.c_str(), summary.median,
                  summary.slowest.us, ("\"" + summary.slowest.keystroke + "\"").c_str(),
                  summary.median / summaries.front().median, products);
    }
    const auto row = [&](const std::string& label) -> const Summary* {
      for (const Summary& summary : summaries) {
        if (summary.catalog->label == label) return &summary;
      }
      return nullptr;
    };
    if (const Summary* big = row("8192"); big != nullptr) {
      if (const Summary* turns = row("512x16"); turns != nullptr) {
        std::printf("8192 against 512 searched in turn: %.2fx for 16x the products\n", big->median / turns->median);
      }
    }
  }

 private:
  struct Timing {
    double us;
    std::string keystroke;
  };
  std::map<std::string, std::vector<Timing>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // "--iterations N" runs every keystroke exactly N times, for instruction counts under callgrind.
  std::int64_t iterations = 0;
  if (argc >= 3 && std::string_view(argv[1]) == "--iterations") {
    iterations = std::stoll(argv[2]);
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }
  for (const Catalog& catalog : kCatalogs) {
    if (catalog.copies == 1) {
      benchmark::RegisterBenchmark(("build_index/" + catalog.label).c_str(), build_index, catalog.products)
          ->Unit(benchmark::kMicrosecond);
    }
    for (const std::string& query : kQueries) {
      for (const std::string& prefix : prefixes(query)) {
        auto* registered = benchmark::RegisterBenchmark(
            ("keystroke/" + catalog.label + "/" + prefix).c_str(), keystroke, catalog, prefix);
        registered->Unit(benchmark::kMicrosecond);
        if (iterations > 0) registered->Iterations(iterations);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeystrokeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
