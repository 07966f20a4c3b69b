/*
 * Runs one exchange per call on a fresh libcurl handle and turns its outcome into a Response. Do
 * passes the request through Validate, polls the caller's interruption once, then configures the
 * handle so that the write, header and progress callbacks share one Transfer on Do's stack. When
 * curl_easy_perform returns, status, body and headers move into the Response whether or not the
 * transfer succeeded, and a failure is reported under a label of method and Origin. Validate and
 * Origin both rest on parseUrl, so what counts as an address is decided in one place.
 */
#include "libs/platform/http/client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

namespace platform::http {
namespace {

void globalInit() {
  // curl_easy_init would run the global set-up implicitly, which is not thread safe in every
  // libcurl build. With call_once, concurrent first callers wait for one run.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
  // all_of is true for an empty range, so emptiness needs its own test.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

bool equalFold(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters of b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct UrlParts {
  std::string scheme, host, port;
};

std::optional<UrlParts> parseUrl(std::string_view url) {
  globalInit();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), curl_url_cleanup);
  if (!h) return std::nullopt;
  // With flags 0 libcurl guesses no scheme, so a text such as "noaddress/x" fails here.
  if (curl_url_set(h.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* text = nullptr;
    if (curl_url_get(h.get(), which, &text, 0) != CURLUE_OK) return std::nullopt;
    // libcurl allocates the text, so it is copied and then released with curl_free.
    std::string out(text);
    curl_free(text);
    return out;
  };
  auto scheme = part(CURLUPART_SCHEME);
  auto host = part(CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  // A port that the address does not spell out is left as "", not filled in with the scheme's
  // default.
  return UrlParts{*scheme, *host, part(CURLUPART_PORT).value_or("")};
}

// Everything the callbacks learn during a transfer. They report failure to libcurl only by a
// return value, so the reason is kept here for Do to read afterwards.
struct Transfer {
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool tooLarge = false;
  const std::function<Error()>* interrupted = nullptr;
  Error interruption;
};

size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Tested before appending, so body never grows past the limit. An answer of exactly 67108864
  // bytes passes; one byte more ends the transfer.
  if (t->body.size() + n > kMaxBodyBytes) {
    t->tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

// One header line of the answer; a status line starts a new answer (a redirect's or an interim one).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // libcurl does not end the line with NUL, so its length has to come from size * count.
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    t->headers.clear();
    return n;
  }
  const auto colon = line.find(':');
  // The blank line that closes the header block lands here too. It must still return n, since any
  // other count makes libcurl abort the transfer.
  if (colon == std::string_view::npos || colon == 0) return n;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  t->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // The pointer is set for each transfer, but the function behind it may be empty, and calling an
  // empty std::function throws.
  if (t->interrupted && *t->interrupted) {
    if (Error e = (*t->interrupted)(); !e.Empty()) {
      t->interruption = e;
      // A non-zero result makes libcurl end the transfer.
      return 1;
    }
  }
  return 0;
}

// Owns the header list. libcurl keeps only the pointer, so the list must outlive
// curl_easy_perform.
struct Slist {
  curl_slist* list = nullptr;
  ~Slist() { curl_slist_free_all(list); }
  void Add(const std::string& line) {
    // The append copies the text, so temporaries may be passed. It returns null on failure and
    // leaves the old list intact, which is why list is not overwritten blindly.
    if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
  }
};

}  // namespace

std::string Origin(std::string_view url) {
  auto parts = parseUrl(url);
  if (!parts) return "";
  std::string out = parts->scheme + "://" + parts->host;
  if (!parts->port.empty()) out += ":" + parts->port;
  return out;
}

// Checks run in the order method, address, scheme, headers, and the first failure is returned.
Result<void> Validate(const Request& request) {
  if (!isToken(request.Method)) return Fail("net/http: invalid method \"" + request.Method + "\"");
  auto parts = parseUrl(request.Url);
  if (!parts) return Fail("parse address: not a valid absolute address");
  if (parts->scheme != "http" && parts->scheme != "https") {
    return Fail("unsupported protocol scheme \"" + parts->scheme + "\"");
  }
  for (const auto& [name, value] : request.Headers) {
    // A token holds neither ':' nor ';', so a name cannot change the meaning of the header line
    // that Do builds from it.
    if (!isToken(name)) return Fail("net/http: invalid header field name \"" + name + "\"");
    // The explicit length 3 keeps the NUL in the set; without it the view would end after "\r\n".
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return Fail("net/http: invalid header field value for \"" + name + "\"");
    }
  }
  return {};
}

Response Do(const Request& request) {
  Response out;
  if (auto ok = Validate(request); !ok) {
    out.Err = ok.error();
    return out;
  }
  const std::string label = request.Method + " " + Origin(request.Url);
  // Asked before a handle exists, so a request that is already cancelled sends nothing.
  if (request.Interrupted) {
    if (Error e = request.Interrupted(); !e.Empty()) {
      out.Err = Error::Wrap(e, label);
      return out;
    }
  }

  globalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    out.Err = Error::New(label + ": cannot make a transfer handle");
    return out;
  }
  CURL* h = curl.get();
  Transfer transfer;
  transfer.interrupted = &request.Interrupted;
  // Starts out empty because libcurl does not fill it for every error; Do then falls back to
  // curl_easy_strerror.
  char errorText[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(h, CURLOPT_URL, request.Url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect's target does not pass through Validate, so libcurl has to enforce the scheme
  // itself.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.FollowRedirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // libcurl reads a time-out of 0 as "no limit". A Timeout of 500 microseconds is cut to 0 ms and
  // then raised to 1.
  const auto timeoutMs = std::max<long>(1, static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(request.Timeout).count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  // The progress callback is off by default, and without it Interrupted would not be polled during
  // the transfer.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

  if (request.Body) {
    // The explicit size lets a body contain NUL bytes. libcurl does not copy the data, so
    // request.Body must stay unchanged until the transfer ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.Body->data());
    // POSTFIELDS already selects POST; any other method only replaces the word in the request
    // line.
    if (request.Method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
  } else if (request.Method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.Method == "HEAD") {
    // Sent as a custom method instead, HEAD would leave libcurl waiting for a body that does not
    // come.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
  }

  Slist headers;
  bool hasContentType = false;
  for (const auto& [name, value] : request.Headers) {
    hasContentType = hasContentType || equalFold(name, "Content-Type");
    // "Name;" is libcurl's way of sending a header with an empty value.
    headers.Add(value.empty() ? name + ";" : name + ": " + value);
  }
  // libcurl would label a body as a form and wait for "100 Continue" on large ones; neither is wanted.
  if (request.Body && !hasContentType) headers.Add("Content-Type:");
  // A name with nothing after the colon removes the header libcurl would add.
  headers.Add("Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);

  const CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  out.Status = static_cast<int>(status);
  out.Body = std::move(transfer.body);
  out.Headers = std::move(transfer.headers);
  // Statuses such as 404 or 500 end here as well, since libcurl was not told to treat them as
  // failures.
  if (rc == CURLE_OK) return out;

  // A time-out that the caller's deadline caused reads as the caller's error.
  if (transfer.interruption.Empty() && request.Interrupted) transfer.interruption = request.Interrupted();
  // The order matters: for an interruption or an oversized body libcurl's own text would only
  // speak of an aborted callback or a write error.
  if (!transfer.interruption.Empty()) {
    out.Err = Error::Wrap(transfer.interruption, label);
  } else if (transfer.tooLarge) {
    out.Err = Error::New(label + ": response body exceeds " + std::to_string(kMaxBodyBytes) + " bytes");
  } else {
    out.Err = Error::New(label + ": " + (errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(rc)));
  }
  return out;
}

}  // namespace platform::http
