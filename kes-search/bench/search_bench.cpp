// Search over a full catalog (512 products) for every prefix of a few typed queries, one
// benchmark per keystroke; prints the median time per keystroke at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "search/index.h"
#include "search/query.h"

namespace {

using tolvane::search::SearchDocument;
using tolvane::search::SearchIndex;

constexpr std::size_t kProducts = 512;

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

std::vector<SearchDocument> catalog() {
  Lcg random;
  std::vector<SearchDocument> documents;
  documents.reserve(kProducts);
  for (std::size_t i = 0; i < kProducts; ++i) {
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

const SearchIndex& shared_index() {
  static const SearchIndex index = tolvane::search::build_search_index(catalog());
  return index;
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

void keystroke(benchmark::State& state, std::string prefix) {
  const SearchIndex& index = shared_index();
  const std::vector<std::string> preferred;
  for (auto _ : state) {
    auto groups = tolvane::search::search(index, prefix, index.documents.size(), preferred);
    benchmark::DoNotOptimize(groups);
  }
}

void build_index(benchmark::State& state) {
  const std::vector<SearchDocument> documents = catalog();
  for (auto _ : state) {
    auto index = tolvane::search::build_search_index(documents);
    benchmark::DoNotOptimize(index);
  }
}

// Prints what the console reporter prints, then the median over all keystroke runs.
class KeystrokeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration &&
          run.benchmark_name().rfind("keystroke/", 0) == 0) {
        // The adjusted time is in the run's own unit; convert it to microseconds.
        times_us_.push_back(run.GetAdjustedRealTime() /
                            benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6);
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (times_us_.empty()) return;
    std::sort(times_us_.begin(), times_us_.end());
    const std::size_t n = times_us_.size();
    const double median =
        n % 2 == 1 ? times_us_[n / 2] : (times_us_[n / 2 - 1] + times_us_[n / 2]) / 2;
    std::printf("median time per keystroke: %.1f us over %zu keystrokes (%zu products); "
                "slowest %.1f us\n",
                median, n, kProducts, times_us_.back());
  }

 private:
  std::vector<double> times_us_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("build_index/512", build_index)->Unit(benchmark::kMicrosecond);
  for (const std::string& query : kQueries) {
    for (const std::string& prefix : prefixes(query)) {
      benchmark::RegisterBenchmark(("keystroke/" + prefix).c_str(), keystroke, prefix)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeystrokeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
