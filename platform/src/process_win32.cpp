/*
 * Starts a command through CreateProcessW and either collects its outcome or lets it run on alone.
 * run_process makes three streams, starts the child, wraps our pipe ends in PipeIo objects and
 * waits on their events together with the process handle. Each completed operation is taken and
 * the next one begun, so one thread serves all pipes without blocking on one. When the child
 * exits, its input is closed and its output gets a short grace period; at the deadline it is
 * terminated. start_child must close the child's ends here, or the output pipes would not report
 * their end.
 */
#include <windows.h>

#include "process_win32.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "platform/path_text.h"
#include "platform/process.h"
#include "process_checks.h"
#include "system_error.h"
#include "win32_text.h"

namespace tolvane::platform {
namespace {

using Clock = std::chrono::steady_clock;
// A grandchild can inherit the output pipes and keep them open after the child has ended; this
// bounds how long run_process goes on reading.
constexpr auto kDrainAfterExit = std::chrono::seconds(2);

Error last_error() { return make_error(last_system_error_text()); }

// Windows treats variable names without regard to case, so a change to "PATH" must also match an
// entry named "Path".
bool same_name(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The name part of "NAME=value"; names of the hidden per-drive entries begin with "=".
std::wstring entry_name(const std::wstring& entry) {
  // The search starts at index 1 to skip a leading "=": "=C:=C:\work" gives "=C:", and "PATH=x"
  // gives "PATH".
  const auto eq = entry.find(L'=', 1);
  return entry.substr(0, eq);
}

Result<std::wstring> environment_block(const std::vector<EnvironmentChange>& changes) {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return last_error();
  // The block is a run of NUL-terminated strings that ends with an empty one, so each step skips a
  // string and its NUL.
  for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) entries.emplace_back(p);
  FreeEnvironmentStringsW(block);
  for (const auto& change : changes) {
    auto name = widen(change.name);
    // A removal gets an empty placeholder, so that the check below sees a missing value only when
    // the conversion failed.
    auto value = change.value ? widen(*change.value) : std::optional<std::wstring>(L"");
    if (!name || !value) return make_error("an environment change isn't valid UTF-8");
    // The old entry goes in both cases; a change without a value adds nothing back, which unsets
    // the variable. For repeated names the last change wins.
    std::erase_if(entries, [&](const std::wstring& e) { return same_name(entry_name(e), *name); });
    if (change.value) entries.push_back(*name + L"=" + *value);
  }
  // The system expects the block sorted by name, without regard to case.
  std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    const std::wstring na = entry_name(a);
    const std::wstring nb = entry_name(b);
    return CompareStringOrdinal(na.c_str(), static_cast<int>(na.size()), nb.c_str(), static_cast<int>(nb.size()),
                                TRUE) == CSTR_LESS_THAN;
  });
  std::wstring out;
  for (const auto& e : entries) {
    out += e;
    out += L'\0';
  }
  // Each entry brings its own NUL and one more closes the block: "A=1" and "B=2" become
  // "A=1\0B=2\0\0". An empty block has no entry to supply the first of the two closing NULs.
  if (entries.empty()) out += L'\0';
  out += L'\0';
  return out;
}

}  // namespace

Result<PipePair> make_pipe(bool child_writes) {
  // Shared by all threads, so two calls in this process get different numbers even within the same
  // clock tick.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::wstring name = L"\\\\.\\pipe\\tolvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter.fetch_add(1)) + L"-" + std::to_wstring(GetTickCount64());
    // The direction is seen from our side: a child that writes needs an inbound server end. The
    // first-instance flag makes creation fail if the name already exists, instead of joining that
    // pipe.
    const DWORD access = (child_writes ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) | FILE_FLAG_OVERLAPPED |
                         FILE_FLAG_FIRST_PIPE_INSTANCE;
    Handle server(CreateNamedPipeW(name.c_str(), access,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                   kPipeBuffer, kPipeBuffer, 0, nullptr));
    if (!server) {
      // A taken name leads to another attempt with a new counter value, up to 16 in all; other
      // errors are returned at once.
      if (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_PIPE_BUSY) continue;  // name taken
      return last_error();
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Opened without the overlapped flag, because the child expects standard handles that work
    // with plain blocking reads and writes.
    Handle client(CreateFileW(name.c_str(), child_writes ? GENERIC_WRITE : GENERIC_READ, 0, &inherit, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!client) return last_error();
    return PipePair{std::move(server), std::move(client)};
  }
  return make_error("couldn't create a pipe");
}

Result<Handle> open_null() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle h(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr));
  if (!h) return last_error();
  return h;
}

Result<Handle> inherited(DWORD which) {
  HANDLE own = GetStdHandle(which);
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return open_null();
  HANDLE copy = nullptr;
  // The original may not be inheritable, so an inheritable copy is made. The copy can also be
  // closed after the start without touching this process's own stream.
  if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return open_null();
  }
  return Handle(copy);
}

Result<Started> start_child(const Command& command, Stream* streams[3], DWORD extra_flags) {
  if (auto ok = check_command(command); !ok) return make_error(ok.error());
  auto line = windows_command_line(path_text(command.program), command.args);
  if (!line) return make_error(line.error());
  auto wide_line = widen(*line);
  if (!wide_line) return make_error("the command line isn't valid UTF-8");
  // CreateProcessW allows 32767 characters including the closing NUL, so 32766 is the longest line
  // that passes.
  if (wide_line->size() >= 32767) return make_error("the command line is too long");
  // Stays empty when there are no changes; CreateProcessW then gets a null pointer and the child
  // receives this process's environment as it is.
  std::optional<std::wstring> env;
  if (!command.environment.empty()) {
    auto block = environment_block(command.environment);
    if (!block) return make_error(block.error());
    env = std::move(*block);
  }
  std::wstring folder;
  if (command.working_folder) folder = command.working_folder->wstring();

  // Only the three standard handles reach the child, not every inheritable handle that other
  // threads of this process hold at this moment.
  std::vector<HANDLE> inherit;
  for (int i = 0; i < 3; ++i) {
    // The handle list must not name the same handle twice, so streams that share one add it once.
    if (std::find(inherit.begin(), inherit.end(), streams[i]->child.get()) == inherit.end()) {
      inherit.push_back(streams[i]->child.get());
    }
  }
  SIZE_T size = 0;
  // This first call is expected to fail; it only reports how much storage the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  const bool have_list = InitializeProcThreadAttributeList(attributes, 1, 0, &size) != 0;
  // The list keeps a pointer to the array in `inherit` rather than a copy, so that vector must
  // stay unchanged until the process has been created.
  const bool limited =
      have_list && UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                             inherit.size() * sizeof(HANDLE), nullptr, nullptr) != 0;

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof(info);
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = streams[0]->child.get();
  info.StartupInfo.hStdOutput = streams[1]->child.get();
  info.StartupInfo.hStdError = streams[2]->child.get();
  DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | extra_flags;
  if (limited) {
    info.lpAttributeList = attributes;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION pi{};
  // With no application name given, the program is taken from the start of the command line. The
  // line is passed as a writable buffer because CreateProcessW may modify it, and inheritance must
  // be on for the handle list to work.
  const BOOL ok = CreateProcessW(nullptr, wide_line->data(), nullptr, nullptr, TRUE, flags, env ? env->data() : nullptr,
                                 command.working_folder ? folder.c_str() : nullptr, &info.StartupInfo, &pi);
  // Read before the cleanup below, which could overwrite the error code.
  const DWORD error = GetLastError();
  if (have_list) DeleteProcThreadAttributeList(attributes);
  if (!ok) return make_error(system_error_text(error));
  Handle thread(pi.hThread);
  // Closing the handle doesn't stop the thread. A caller that asked for a suspended start needs it
  // to resume the child.
  if ((extra_flags & CREATE_SUSPENDED) == 0) thread.reset();
  for (int i = 0; i < 3; ++i) streams[i]->child.reset();
  return Started{Handle(pi.hProcess), std::move(thread)};
}

namespace {

// A pipe takes precedence, then the null device; with neither flag set the child gets a copy of
// this process's own stream. `ours` is valid only for a pipe.
Result<Stream> make_stream(bool capture_or_data, bool is_null, bool child_writes, DWORD std_which) {
  Stream s;
  if (capture_or_data) {
    auto pipe = make_pipe(child_writes);
    if (!pipe) return make_error(pipe.error());
    s.child = std::move(pipe->child);
    s.ours = std::move(pipe->ours);
  } else {
    auto h = is_null ? open_null() : inherited(std_which);
    if (!h) return make_error(h.error());
    s.child = std::move(*h);
  }
  return s;
}

// The kind is Exited even for a terminated child; after a timeout the code is normally the 1 given
// to TerminateProcess.
ExitStatus exit_status(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return {ExitStatus::Kind::Exited, static_cast<std::uint32_t>(code)};
}

}  // namespace

Result<ProcessOutcome> run_process(const Command& command, std::optional<std::chrono::milliseconds> timeout,
                                   std::size_t capture_limit) {
  auto in = make_stream(command.input == InputMode::Data, command.input == InputMode::Null, false, STD_INPUT_HANDLE);
  auto out =
      make_stream(command.output == OutputMode::Capture, command.output == OutputMode::Null, true, STD_OUTPUT_HANDLE);
  auto err = make_stream(command.error_output == OutputMode::Capture, command.error_output == OutputMode::Null, true,
                         STD_ERROR_HANDLE);
  if (!in) return make_error(in.error());
  if (!out) return make_error(out.error());
  if (!err) return make_error(err.error());
  Stream* streams[3] = {&*in, &*out, &*err};
  auto started = start_child(command, streams);
  if (!started) return make_error(started.error());
  const HANDLE process = started->process.get();

  // Streams without a pipe give an empty handle here: open() is then false and begin() does
  // nothing, so the loop needs no special case for them.
  auto input = std::make_unique<PipeIo>(std::move(in->ours), false);
  auto output = std::make_unique<PipeIo>(std::move(out->ours), true);
  auto errors = std::make_unique<PipeIo>(std::move(err->ours), true);
  ProcessOutcome outcome;
  std::size_t written = 0;
  auto next_write = [&] {
    if (written == command.input_data.size()) {
      input->close();  // end of file for the child
      return;
    }
    // At most one pipe buffer goes out at a time: 150000 bytes are offered as 65536, 65536 and
    // 18928. The data is not copied, so it must stay in place until the write has finished.
    const std::size_t chunk = std::min<std::size_t>(command.input_data.size() - written, kPipeBuffer);
    input->begin(command.input_data.data() + written, static_cast<DWORD>(chunk));
  };
  if (input->open()) next_write();
  output->begin();
  errors->begin();

  const auto begun = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = begun + *timeout;
  std::optional<Clock::time_point> drain_until;
  bool exited = false;

  for (;;) {
    std::array<HANDLE, 4> waits{};
    // Runs parallel to `waits`: a null owner marks the slot of the process handle.
    std::array<PipeIo*, 4> owners{};
    DWORD count = 0;
    // The handle of an ended process stays signalled, so it is left out after the exit; otherwise
    // it would satisfy each later wait at once.
    if (!exited) waits[count++] = process;
    for (PipeIo* io : {input.get(), output.get(), errors.get()}) {
      if (io->pending()) {
        owners[count] = io;
        waits[count++] = io->event();
      }
    }
    if (exited && !output->open() && !errors->open()) break;
    if (count == 0) break;
    DWORD wait_ms = INFINITE;
    const auto now = Clock::now();
    // After the exit the drain limit replaces the caller's deadline, so a child that ended in time
    // isn't reported as timed out.
    const auto limit = exited ? drain_until : deadline;
    if (limit) {
      // The cast rounds down, so 1 ms is added: with 0.4 ms left the wait is 1 ms rather than 0.
      wait_ms =
          *limit <= now
              ? 0
              : static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(*limit - now).count() + 1);
    }
    const DWORD r = WaitForMultipleObjects(count, waits.data(), FALSE, wait_ms);
    if (r == WAIT_TIMEOUT) {
      if (exited) break;  // a grandchild keeps the pipe open; stop waiting for it
      TerminateProcess(process, 1);
      // TerminateProcess only requests the end, so the exit code is read after the process is
      // really gone.
      WaitForSingleObject(process, INFINITE);
      outcome.status = exit_status(process);
      outcome.timed_out = true;
      break;
    }
    if (r >= WAIT_OBJECT_0 + count) {
      const std::string why = last_system_error_text();
      TerminateProcess(process, 1);
      return make_error("couldn't wait for it (" + why + ")");
    }
    const DWORD index = r - WAIT_OBJECT_0;
    if (owners[index] == nullptr) {
      exited = true;
      outcome.status = exit_status(process);
      drain_until = Clock::now() + kDrainAfterExit;
      // Nobody is expected to read the input now; closing it also cancels a write still in
      // progress.
      input->close();
      continue;
    }
    PipeIo* io = owners[index];
    auto moved = io->finish();
    // No value means that the pipe has closed and finish() has already released it; the next round
    // checks whether anything is left to wait for.
    if (!moved) continue;
    if (io == input.get()) {
      // A write may move fewer bytes than offered, so the next one continues from the count
      // actually moved. An operation still pending reports 0 and isn't started again.
      written += *moved;
      if (!io->pending()) next_write();
    } else if (!io->pending()) {
      std::string& text = io == output.get() ? outcome.output : outcome.error_output;
      // Bytes over the limit are read and dropped, so that the child doesn't stall on a full pipe.
      // With a limit of 100 and 90 bytes held, a read of 50 adds 10.
      const std::size_t room = capture_limit > text.size() ? capture_limit - text.size() : 0;
      text.append(io->data(), std::min<std::size_t>(room, *moved));
      // The next read reuses the same buffer, so it may start only after the bytes have been
      // copied out.
      io->begin();
    }
  }
  return outcome;
}

// Null devices stand in for all three streams, so the child doesn't hold on to this process's own
// standard handles.
Result<void> start_detached_process(const Command& command) {
  Stream in;
  Stream out;
  Stream err;
  for (Stream* s : {&in, &out, &err}) {
    auto null = open_null();
    if (!null) return make_error(null.error());
    s->child = std::move(*null);
  }
  Stream* streams[3] = {&in, &out, &err};
  auto started = start_child(command, streams);
  if (!started) return make_error(started.error());
  return {};  // the process handle closes here; the child runs on
}

}  // namespace tolvane::platform
