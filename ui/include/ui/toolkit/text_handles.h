#pragma once
// The text handles of the labels the toolkit draws, kept from frame to frame without the callers
// holding them: each window area hands out its handles in the order its labels ask for them, so a
// label drawn at the same turn of an unchanged frame gets back the handle it had, and paints from
// it without its text being hashed or laid out again. A label whose turn now holds another text
// lays its own out into that handle (through the engine's cache), so a changed frame costs what it
// did without handles.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "ui/text/text_engine.h"

namespace tolvane::ui {

class TextHandles {
 public:
  // The next handle of `area`'s turns in this frame. It stays where it is until the frame ends.
  TextHandle& next(const void* area);

  // Starts a frame: every area's turns start again from the first, the handles past those an area
  // used last frame are let go, and an area unused for a while is forgotten.
  void begin_frame();

  // Areas kept, and the handles they hold.
  std::size_t areas() const { return areas_.size(); }
  std::size_t handles() const;
  // The layouts the handles made (TextHandle::layouts), those let go included: unchanged while
  // frames find every label's text in its handle.
  std::uint64_t layouts() const;
  // The handles whose long text is laid out in part so far (TextHandle::pending).
  std::size_t pending() const;

 private:
  struct Area {
    std::deque<TextHandle> handles;  // a deque, so that handing out another moves none
    std::size_t used = 0;            // handed out in this frame
    std::uint64_t frame = 0;         // the frame it was last used in
  };
  std::unordered_map<const void*, Area> areas_;
  const void* last_key_ = nullptr;  // the area asked for last, which most calls ask for again
  Area* last_area_ = nullptr;
  std::uint64_t frame_ = 0;
  std::uint64_t retired_layouts_ = 0;  // made by handles let go
};

}  // namespace tolvane::ui
