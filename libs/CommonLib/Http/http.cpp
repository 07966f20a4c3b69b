#include "libs/CommonLib/Http/http.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "libs/platform/http/client.h"
#include "libs/platform/sentry/capture.h"
#include "libs/platform/tracing/tracer.h"

namespace Http {
namespace {

using namespace std::chrono_literals;

constexpr platform::Duration kCallTimeout = 30s;

CallResult call(const platform::Context& ctx, std::string_view spanName, std::string_view method,
                std::string_view url, std::optional<std::string> body, const Header* header) {
  platform::tracing::ActiveSpan span = platform::tracing::StartSpan(ctx, spanName, "Http");
  auto [callCtx, cancel] = span.Ctx().WithTimeout(kCallTimeout);

  platform::http::Request req;
  req.Method = method;
  req.Url = url;
  req.Body = std::move(body);
  if (header != nullptr) {
    for (const auto& [name, value] : *header) {
      std::string key = CanonicalHeaderKey(name);
      // Two spellings of one name: the later entry wins, as when setting them one after another.
      std::erase_if(req.Headers, [&](const auto& h) { return h.first == key; });
      req.Headers.emplace_back(std::move(key), value);
    }
  }
  // Rounded up to the client's milliseconds, so that its own time-out never comes before the deadline: the
  // failure then reads as the caller's deadline.
  const auto remaining =
      std::chrono::ceil<std::chrono::milliseconds>(*callCtx.Deadline() - std::chrono::steady_clock::now());
  req.Timeout = std::max<platform::Duration>(std::chrono::duration_cast<platform::Duration>(remaining), 1ms);
  // A caller that gives up ends the exchange; its stop does not (see the header).
  req.Interrupted = [&ctx = callCtx] { return ctx.Err(); };

  platform::http::Response res = platform::http::Do(req);
  cancel();
  if (res.Status == 0) {
    platform::sentry::CaptureException(res.Err);
    return CallResult{"", 0, res.Err};
  }
  return CallResult{std::move(res.Body), res.Status, res.Err};
}

}  // namespace

std::string CanonicalHeaderKey(std::string_view name) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  const bool valid = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
  });
  std::string out(name);
  if (!valid) return out;
  bool upper = true;
  for (char& c : out) {
    c = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
              : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    upper = c == '-';
  }
  return out;
}

CallResult Call(const platform::Context& ctx, std::string_view method, std::string_view url,
                std::optional<std::string> body) {
  return call(ctx, "makeApiCallWithoutHeader", method, url, std::move(body), nullptr);
}

CallResult Call(const platform::Context& ctx, std::string_view method, std::string_view url,
                std::optional<std::string> body, const Header& header) {
  return call(ctx, "makeApiCallWithHeader", method, url, std::move(body), &header);
}

}  // namespace Http
