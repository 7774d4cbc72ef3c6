#pragma once
// The add-repository window as a state machine over AddRepositoryState: what each button does,
// and which verified repositories the list would keep. Pure.

#include <optional>
#include <string_view>
#include <vector>

#include "feed/repository_list.h"
#include "native/backend/backend_request.h"
#include "ui/app/add_repository_state.h"

namespace tolvane::ui {

// The record "Add repository…" stores: open, both texts empty, nothing verified, no error.
AddRepositoryState fresh_add_repository_state();

// The body's width for a program window `window_width` wide: 80 less, within 100..510.
float add_repository_body_width(float window_width);

// "Fetch and verify" works: no verification runs and both texts hold more than white space.
bool can_fetch(const AddRepositoryState& state);

// "Fetch and verify": verifying on and the error cleared; the request carries both texts without
// the white space around them (the fields keep it). None, and nothing changed, unless can_fetch.
std::optional<native::request::AddRepository> start_fetch(AddRepositoryState& state);

// Why the stored list would not keep `verified`, in English (translated when shown): already
// listed by id or address, the user repositories full, the built-in id or core flag, a malformed
// id. None when the list would keep it.
std::optional<std::string_view> repository_refusal(const feed::RepositoryConfig& verified,
                                                   const std::vector<feed::RepositoryConfig>& repositories);

// "Add repository": appends the verified repository to the normalised list and closes the window;
// when the list would not keep it, the reason becomes the error and the result view stays. True
// when it was appended.
bool confirm_repository(AddRepositoryState& state, std::vector<feed::RepositoryConfig>& repositories);

// "Back": the input view again, texts and error as they were.
void go_back(AddRepositoryState& state);

// "Cancel": closed; the rest is kept, so a late answer still lands in it.
void cancel_add_repository(AddRepositoryState& state);

}  // namespace tolvane::ui
