// The picture cache's way from bytes to textures: decoded on its worker, never on the thread that
// asks; pending until a frame takes the result in; withdrawn when no frame asks any more; kept by
// recent use up to a byte budget; refused for good when the decoder goes over its limit; and the
// child process that decodes for the program, with its messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "test_pictures.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/picture_decoder.h"

namespace tolvane::ui {
namespace {

using testing::png_of;

// An SVG picture of one colour, drawn at whatever size it is asked for.
std::vector<std::uint8_t> square_svg(std::string_view colour) {
  const std::string text =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
      "height='10' fill='" +
      std::string(colour) + "'/></svg>";
  return {text.begin(), text.end()};
}

class CountingUploader : public TextureUploader {
 public:
  void* upload(const RgbaImage& image) override {
    ++uploads;
    live += static_cast<std::size_t>(image.width) * image.height * 4;
    sizes[++next] = static_cast<std::size_t>(image.width) * image.height * 4;
    return reinterpret_cast<void*>(next);
  }
  void release(void* texture) override {
    ++releases;
    live -= sizes.at(reinterpret_cast<std::uintptr_t>(texture));
  }
  int uploads = 0;
  int releases = 0;
  std::size_t live = 0;
  std::uintptr_t next = 0;
  std::map<std::uintptr_t, std::size_t> sizes;
};

// Decodes in this process, but only as far as the test lets it: each picture waits at the gate
// until the test opens it, and the decoder notes what it was asked for.
class GatedDecoder : public PictureDecoder {
 public:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int open = 0;  // pictures that may still pass
    std::vector<std::string> asked;
    std::set<std::string> over_limit;  // sources that fail as over the limit
  };
  explicit GatedDecoder(std::shared_ptr<State> state) : state_(std::move(state)) {}

  Result<RgbaImage, PictureFailure> decode(std::span<const std::uint8_t> bytes, std::string_view source, int width,
                                           int height) override {
    std::unique_lock lock(state_->mutex);
    state_->asked.emplace_back(source);
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return state_->open > 0; });
    --state_->open;
    if (state_->over_limit.contains(std::string(source))) return PictureFailure{"over", true};
    Result<RgbaImage> decoded = decode_image(bytes, source, width, height);
    if (!decoded) return PictureFailure{decoded.error(), false};
    return std::move(*decoded);
  }

 private:
  std::shared_ptr<State> state_;
};

void open_gate(GatedDecoder::State& state, int pictures) {
  std::lock_guard lock(state.mutex);
  state.open += pictures;
  state.changed.notify_all();
}

void wait_until_asked(GatedDecoder::State& state, std::size_t count) {
  std::unique_lock lock(state.mutex);
  state.changed.wait(lock, [&] { return state.asked.size() >= count; });
}

class MemoryRefusals : public RefusedPictures {
 public:
  explicit MemoryRefusals(std::shared_ptr<std::set<std::string>> known) : known_(std::move(known)) {}
  bool known(std::string_view identity) override { return known_->contains(std::string(identity)); }
  void remember(std::string_view identity) override { known_->insert(std::string(identity)); }

 private:
  std::shared_ptr<std::set<std::string>> known_;
};

struct Wakes {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  void wake() {
    std::lock_guard lock(mutex);
    ++count;
    changed.notify_all();
  }
  void wait_for(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return count >= n; });
  }
};

TEST(PicturePipeline, APictureIsPendingUntilTheWorkerIsDoneThenWakesTheWindowAndIsDrawn) {
  auto state = std::make_shared<GatedDecoder::State>();
  Wakes wakes;
  auto* uploader = new CountingUploader;
  ImageCache cache{std::unique_ptr<TextureUploader>(uploader)};
  cache.set_decoder(std::make_unique<GatedDecoder>(state), [&] { wakes.wake(); });
  const auto png = png_of(8, 4, 0x11223344);

  cache.begin_frame();
  // The frame that asks does not wait for the decoder, which is held at its gate.
  const CachedImage& first = cache.get("test://a.png", png, 16, 16);
  EXPECT_TRUE(first.pending);
  EXPECT_FALSE(first.ready());
  EXPECT_TRUE(first.ok()) << "pending is not a failure: the view draws its placeholder";
  wait_until_asked(*state, 1);
  cache.begin_frame();
  EXPECT_TRUE(cache.get("test://a.png", {}, 16, 16).pending);
  EXPECT_EQ(uploader->uploads, 0);

  open_gate(*state, 1);
  wakes.wait_for(1);
  cache.begin_frame();
  const CachedImage& drawn = cache.get("test://a.png", {}, 16, 16);
  ASSERT_TRUE(drawn.ready());
  EXPECT_EQ(drawn.width, 8) << "a raster picture is never enlarged to its box";
  EXPECT_EQ(drawn.height, 4);
  EXPECT_NE(drawn.texture, nullptr);
  EXPECT_EQ(uploader->uploads, 1);
  EXPECT_EQ(cache.texture_bytes(), 8u * 4 * 4);
  EXPECT_EQ(state->asked.size(), 1u) << "decoded once";
}

// The window's first frame waits a moment for the pictures its layout asked for: it takes in what is
// done when the time is up, leaves the rest pending, and never waits when nothing is pending.
TEST(PicturePipeline, AWaitForThePicturesAskedForTakesInWhatIsDoneAndLeavesTheRestPending) {
  auto state = std::make_shared<GatedDecoder::State>();
  ImageCache cache{std::make_unique<CountingUploader>()};
  cache.set_decoder(std::make_unique<GatedDecoder>(state), nullptr);
  constexpr std::chrono::hours kNoEnd{1};
  EXPECT_EQ(cache.settle_for(kNoEnd), 0u) << "nothing pending: no wait";

  const auto png = png_of(8, 4, 0x11223344);
  cache.begin_frame();
  (void)cache.get("test://a.png", png, 16, 16);
  (void)cache.get("test://b.png", png, 16, 16);
  open_gate(*state, 1);
  // The decoder holds b at its gate once a is done.
  wait_until_asked(*state, 2);
  EXPECT_EQ(cache.settle_for(std::chrono::milliseconds(0)), 1u);
  EXPECT_TRUE(cache.get("test://a.png", {}, 16, 16).ready()) << "taken in without another frame";
  EXPECT_TRUE(cache.get("test://b.png", {}, 16, 16).pending);

  open_gate(*state, 1);
  EXPECT_EQ(cache.settle_for(kNoEnd), 1u) << "the wait ends when the last picture is done";
  EXPECT_TRUE(cache.get("test://b.png", {}, 16, 16).ready());
}

TEST(PicturePipeline, APictureNoFrameAsksForAnyMoreLeavesTheQueue) {
  auto state = std::make_shared<GatedDecoder::State>();
  ImageCache cache;
  cache.set_decoder(std::make_unique<GatedDecoder>(state), nullptr);
  const auto png = png_of(2, 2, 0xFF0000FF);

  cache.begin_frame();
  for (const char* source : {"test://1.png", "test://2.png", "test://3.png", "test://4.png"}) {
    cache.get(source, png, 32, 32);
  }
  wait_until_asked(*state, 1);  // the first is under way and holds the worker
  // The library scrolled: the next frame draws only the first two.
  cache.begin_frame();
  cache.get("test://1.png", png, 32, 32);
  cache.get("test://2.png", png, 32, 32);
  cache.begin_frame();
  EXPECT_FALSE(cache.contains("test://3.png"));
  EXPECT_FALSE(cache.contains("test://4.png"));
  cache.get("test://1.png", png, 32, 32);
  cache.get("test://2.png", png, 32, 32);
  open_gate(*state, 10);
  cache.settle();
  EXPECT_EQ(state->asked, (std::vector<std::string>{"test://1.png", "test://2.png"}));
  EXPECT_TRUE(cache.get("test://2.png", {}, 32, 32).ready());

  // Scrolled back: the picture is asked for again and decoded then.
  cache.begin_frame();
  EXPECT_TRUE(cache.get("test://3.png", png, 32, 32).pending);
  cache.settle();
  EXPECT_TRUE(cache.get("test://3.png", {}, 32, 32).ready());
}

TEST(PicturePipeline, TexturesBeyondTheBudgetGoLeastRecentlyDrawnFirstButNeverThoseOnScreen) {
  auto* uploader = new CountingUploader;
  ImageCache cache{std::unique_ptr<TextureUploader>(uploader)};
  // Each icon takes 16 x 16 x 4 = 1 KiB; the budget holds eight.
  cache.set_byte_budget(8 * 1024);
  const auto png = png_of(16, 16, 0x00FF00FF);
  const auto icon = [](int i) { return "test://icon-" + std::to_string(i) + ".png"; };

  // A library of 200 icons scrolled through, a screenful of five at a time.
  for (int first = 0; first < 200; first += 5) {
    for (int round = 0; round < 2; ++round) {
      cache.begin_frame();
      for (int i = first; i < first + 5; ++i) cache.get(icon(i), png, 16, 16);
      cache.settle();
    }
    cache.begin_frame();
    for (int i = first; i < first + 5; ++i) {
      EXPECT_TRUE(cache.get(icon(i), png, 16, 16).ready()) << "a screenful is always kept: " << i;
    }
    EXPECT_LE(cache.texture_bytes(), 10u * 1024) << "at most the budget and the screen before it";
    EXPECT_EQ(uploader->live, cache.texture_bytes());
  }
  EXPECT_EQ(uploader->uploads, 200) << "each icon decoded once while it was scrolled past";
  EXPECT_LE(cache.size(), 10u);
  // The oldest ones went, and come back when drawn again.
  EXPECT_FALSE(cache.contains(icon(0)));
  cache.begin_frame();
  EXPECT_TRUE(cache.get(icon(0), png, 16, 16).pending);
}

TEST(PicturePipeline, AnotherSizeOfTheSamePictureStandsInWhileTheNewSizeIsDecoded) {
  auto state = std::make_shared<GatedDecoder::State>();
  ImageCache cache;
  cache.set_decoder(std::make_unique<GatedDecoder>(state), nullptr);
  const auto svg = square_svg("#00f");
  open_gate(*state, 1);
  cache.begin_frame();
  cache.get("test://shot.svg", svg, 32, 32);
  cache.settle();
  cache.begin_frame();
  ASSERT_EQ(cache.get("test://shot.svg", svg, 32, 32).width, 32);

  // The window grew: the box is now 48 pixels, which the held decoder has not drawn yet.
  cache.begin_frame();
  const CachedImage& meanwhile = cache.get("test://shot.svg", svg, 48, 48);
  EXPECT_TRUE(meanwhile.ready());
  EXPECT_EQ(meanwhile.width, 32) << "the old size is drawn instead of a placeholder";
  open_gate(*state, 1);
  cache.settle();
  cache.begin_frame();
  EXPECT_EQ(cache.get("test://shot.svg", svg, 48, 48).width, 48);
}

TEST(PicturePipeline, APictureOverItsLimitIsRefusedAndNotDecodedAgainInThisRunOrTheNext) {
  auto state = std::make_shared<GatedDecoder::State>();
  state->over_limit = {"test://bomb.svg"};
  auto known = std::make_shared<std::set<std::string>>();
  const auto bomb = png_of(4, 4, 0);  // the bytes do not matter: the decoder fails on the source
  const auto fine = png_of(4, 4, 0xFFFFFFFF);
  open_gate(*state, 100);
  {
    ImageCache cache;
    cache.set_decoder(std::make_unique<GatedDecoder>(state), nullptr, std::make_unique<MemoryRefusals>(known));
    cache.begin_frame();
    cache.get("test://bomb.svg", bomb, 96, 96);
    cache.get("test://fine.png", fine, 96, 96);
    cache.settle();
    for (int frame = 0; frame < 3; ++frame) {
      cache.begin_frame();
      const CachedImage& refused = cache.get("test://bomb.svg", bomb, 96, 96);
      EXPECT_FALSE(refused.ok());
      EXPECT_FALSE(refused.pending);
      EXPECT_EQ(refused.texture, nullptr);
      EXPECT_TRUE(cache.get("test://fine.png", fine, 96, 96).ready());
    }
  }
  EXPECT_EQ(state->asked.size(), 2u) << "refused once, not again each frame";
  ASSERT_EQ(known->size(), 1u);

  // The next start: the same bytes, under another address, are not decoded at all.
  ImageCache next;
  next.set_decoder(std::make_unique<GatedDecoder>(state), nullptr, std::make_unique<MemoryRefusals>(known));
  next.begin_frame();
  next.get("test://moved/bomb.svg", bomb, 96, 96);
  next.get("test://bomb-at-another-size.svg", bomb, 48, 48);
  next.settle();
  next.begin_frame();
  EXPECT_FALSE(next.get("test://moved/bomb.svg", bomb, 96, 96).ok());
  EXPECT_EQ(state->asked.size(), 3u) << "only the other size, which was never refused, is decoded";
}

TEST(PictureMessages, ARequestAndItsReplyCarryThePictureWhole) {
  const auto svg = square_svg("#804020");
  const std::vector<std::uint8_t> reply = answer_picture_request(encode_picture_request(svg, "test://a.svg", 20, 10));
  const Result<RgbaImage> decoded = decode_picture_reply(reply);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->width, 20);
  EXPECT_EQ(decoded->height, 10);
  const Result<RgbaImage> direct = decode_image(svg, "test://a.svg", 20, 10);
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(decoded->rgba, direct->rgba);

  const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
  const Result<RgbaImage> refused =
      decode_picture_reply(answer_picture_request(encode_picture_request(gif, "test://a.gif", 0, 0)));
  EXPECT_EQ(refused.error(), "unsupported picture format");
}

TEST(PictureMessages, AReplyThatDoesNotAddUpIsRefused) {
  const auto u32 = [](std::uint32_t v) {
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  };
  const auto reply = [&](std::uint8_t status, std::uint32_t w, std::uint32_t h, std::size_t pixel_bytes) {
    std::vector<std::uint8_t> out{status};
    for (const auto& part : {u32(w), u32(h)}) out.insert(out.end(), part.begin(), part.end());
    out.resize(out.size() + pixel_bytes, 0x7F);
    return out;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown status", reply(7, 1, 1, 4)},
      {"cut short in its size", {0, 1, 0, 0}},
      {"fewer pixels than its size", reply(0, 2, 2, 15)},
      {"more pixels than its size", reply(0, 2, 2, 17)},
      {"no pixels", reply(0, 0, 0, 0)},
      {"wider than any picture", reply(0, 9000, 1, 9000 * 4)},
      {"more pixels than any picture", reply(0, 8192, 8192, 0)},
  };
  for (const auto& c : cases) {
    const Result<RgbaImage> decoded = decode_picture_reply(c.bytes);
    EXPECT_FALSE(decoded.ok()) << c.what;
  }
  const Result<RgbaImage> fine = decode_picture_reply(reply(0, 2, 2, 16));
  EXPECT_TRUE(fine.ok());
}

// The child beside this test's executable.
platform::Command decoder_child() {
  platform::Command command;
  Result<std::filesystem::path> self = platform::executable_path();
  command.program = self ? self->parent_path() / "picture_decoder_child" : "picture_decoder_child";
#ifdef _WIN32
  command.program += ".exe";
#endif
  return command;
}

TEST(PictureChild, DecodesInAChildAndOneThatGoesOverItsBudgetCostsOnlyItsOwnPicture) {
  platform::WorkerBudget budget = picture_budget();
  budget.cpu_time = std::chrono::milliseconds(500);
  budget.memory_bytes = 256ull << 20;
  budget.wall_time = std::chrono::milliseconds(60000);  // a loaded machine; the CPU budget is what ends it
  std::unique_ptr<PictureDecoder> decoder = child_process_picture_decoder(decoder_child(), budget);

  const auto svg = square_svg("#102030");
  const auto drawn = decoder->decode(svg, "test://a.svg", 15, 5);
  ASSERT_TRUE(drawn.ok()) << drawn.error().message;
  EXPECT_EQ(drawn->width, 15);
  EXPECT_EQ(drawn->height, 5);

  const auto refused = decoder->decode(std::vector<std::uint8_t>{'n', 'o'}, "test://no.png", 0, 0);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "unsupported picture format");
  EXPECT_FALSE(refused.error().over_limit) << "a refusal by the decoders is no reason to remember it";

  for (const char* source : {"test://spins", "test://hoards"}) {
    const auto over = decoder->decode(svg, source, 15, 5);
    ASSERT_FALSE(over.ok()) << source;
    EXPECT_TRUE(over.error().over_limit) << source << ": " << over.error().message;
    // The next picture is drawn by a new child.
    const auto after = decoder->decode(svg, "test://a.svg", 15, 5);
    ASSERT_TRUE(after.ok()) << source << ": " << after.error().message;
    EXPECT_EQ(after->rgba, drawn->rgba);
  }
}

TEST(PictureChild, AProgramThatCannotBeStartedIsNoReasonToRefuseThePictureForGood) {
  platform::Command command;
  command.program = decoder_child().program.parent_path() / "no-such-decoder";
  std::unique_ptr<PictureDecoder> decoder = child_process_picture_decoder(command);
  const auto failed = decoder->decode(png_of(2, 2, 0), "test://a.png", 0, 0);
  ASSERT_FALSE(failed.ok());
  EXPECT_FALSE(failed.error().over_limit);
}

}  // namespace
}  // namespace tolvane::ui
