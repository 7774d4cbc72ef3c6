// A race that ThreadSanitizer must report: one thread of ours writes a buffer while another hands
// it to libcurl, which reads it. One of the two stacks runs inside the library; a suppression
// that drops every report with a library frame would hide it, and with it any such race of ours.

#include <curl/curl.h>

#include <thread>

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  static char text[16] = "query text";
  std::thread writer([] {
    for (int i = 0; i < 10'000; ++i) text[i % 10] = static_cast<char>('a' + i % 26);
  });
  for (int i = 0; i < 10'000; ++i) {
    // A length of 0 makes curl measure the text itself, a read the sanitizer sees.
    curl_free(curl_easy_escape(curl, text, 0));
  }
  writer.join();
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  return 0;
}
