/*
 * Requests go into one list and scripted events into another, and nothing here turns a request
 * into an event: a test scripts the replies itself. Events wait until take_events finds that the
 * shared clock has reached their time, so a test moves the clock and then polls. The lists have no
 * lock, so calls from several threads need outside ordering.
 */
#include "testsupport/recording_backend.h"

#include <variant>

namespace tolvane::testsupport {
namespace {

namespace rq = native::request;

struct RequestName {
  std::string operator()(const rq::SetRepositories& r) const {
    std::string name = "SetRepositories:";
    // The trailing colon marks the first id, which gets no comma: ids "a" and "b" give
    // "SetRepositories:a,b", and an empty list leaves "SetRepositories:".
    for (const auto& repository : r.repositories) name += (name.back() == ':' ? "" : ",") + repository.id;
    return name;
  }
  std::string operator()(const rq::AddRepository& r) const { return "AddRepository:" + r.url; }
  std::string operator()(const rq::DownloadCache& r) const {
    // The action appears as its enum number, so reordering the enumerators changes the names tests
    // compare with.
    return "DownloadCache:" + std::to_string(static_cast<int>(r.action));
  }
  std::string operator()(const rq::Refresh& r) const { return r.force ? "Refresh:force" : "Refresh"; }
  std::string operator()(const rq::ScanInstalled&) const { return "ScanInstalled"; }
  std::string operator()(const rq::Install& r) const { return "Install:" + r.app_id; }
  std::string operator()(const rq::Uninstall& r) const { return "Uninstall:" + r.app_id; }
  std::string operator()(const rq::Launch& r) const { return "Launch:" + r.app_id; }
  std::string operator()(const rq::Reveal& r) const { return "Reveal:" + r.app_id; }
  std::string operator()(const rq::Pause& r) const { return "Pause:" + r.app_id; }
  std::string operator()(const rq::Cancel& r) const { return "Cancel:" + r.app_id; }
  std::string operator()(const rq::UpdateLauncher&) const { return "UpdateLauncher"; }
  std::string operator()(const rq::FetchScreenshots& r) const { return "FetchScreenshots:" + r.app_id; }
  std::string operator()(const rq::SetInstallPreferences&) const { return "SetInstallPreferences"; }
};

}  // namespace

// The clock must not be null, since take_events, push and unix_now dereference it.
RecordingBackend::RecordingBackend(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}

void RecordingBackend::submit(native::BackendRequest request) { requests_.push_back(std::move(request)); }

std::vector<native::BackendEvent> RecordingBackend::take_events() {
  std::vector<native::BackendEvent> due;
  std::vector<Scripted> later;
  for (Scripted& entry : script_) {
    // Due events keep script order, not time order: with entries at 105 then 103 and the clock at
    // 105, the one at 105 comes out first.
    if (entry.at <= clock_->now()) {
      due.push_back(std::move(entry.event));
    } else {
      later.push_back(std::move(entry));
    }
  }
  script_ = std::move(later);
  return due;
}

// Stamped with the current time, so the event waits if the clock is set back before the next
// take_events.
void RecordingBackend::push(native::BackendEvent event) { schedule(clock_->now(), std::move(event)); }

void RecordingBackend::push(std::vector<native::BackendEvent> events) {
  for (native::BackendEvent& event : events) push(std::move(event));
}

void RecordingBackend::schedule(std::int64_t at, native::BackendEvent event) {
  script_.push_back({at, std::move(event)});
}

// The exchange leaves a definitely empty list behind, which a plain move would not promise.
std::vector<native::BackendRequest> RecordingBackend::take_requests() { return std::exchange(requests_, {}); }

// std::visit needs an overload for every alternative, so a new request type needs one in
// RequestName to compile.
std::string request_name(const native::BackendRequest& request) { return std::visit(RequestName{}, request); }

std::vector<std::string> request_names(const std::vector<native::BackendRequest>& requests) {
  std::vector<std::string> names;
  for (const native::BackendRequest& request : requests) names.push_back(request_name(request));
  return names;
}

}  // namespace tolvane::testsupport
