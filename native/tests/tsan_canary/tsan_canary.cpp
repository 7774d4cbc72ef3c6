// A race that ThreadSanitizer must report: one thread of ours writes a buffer, then another hands
// it to libcurl, which reads it, with nothing that orders the two. The report's stack runs inside
// the library; a suppression that drops every report with a library frame hides it, and with it
// any such race of ours.

#include <curl/curl.h>

#include <atomic>
#include <thread>

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  static char text[16] = "query text";
  // Relaxed: it makes the read come after the write without ordering them for the sanitizer.
  std::atomic<bool> written{false};
  std::thread writer([&written] {
    for (int i = 0; i < 10; ++i) text[i] = static_cast<char>('a' + i);
    written.store(true, std::memory_order_relaxed);
  });
  while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
  // A length of 0 makes curl measure the text itself, a read the sanitizer sees.
  curl_free(curl_easy_escape(curl, text, 0));
  writer.join();
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  return 0;
}
