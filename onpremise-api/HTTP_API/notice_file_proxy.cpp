/*
 * Serves a file of a cash register notice by fetching it from an upstream HTTP service and
 * relaying the answer. Both ids are parsed and the caller's access to the notice is checked before
 * anything is sent upstream. The request's fields are then copied, without those bound to the
 * connection, and the installation's token takes the place of the caller's authorization. The
 * upstream's status, remaining fields and body go back the same way. Each early exit sets a status
 * and aborts, so nothing after it runs.
 */
#include "onpremise-api/HTTP_API/notice_file_proxy.h"

#include <boost/beast/core/string.hpp>
#include <boost/url/encode.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/http/client.h"
#include "libs/platform/log/log.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace HTTP_API {
namespace {

constexpr std::string_view kDefaultUpstream = "http://localhost:8000";
constexpr std::string_view kFilesPath = "/api/endpoint/v1/cash_register_notice_files/";
constexpr std::string_view kInvalidId = "Invalid ID format";
constexpr std::string_view kNoticeNotFound = "Notice not found";
// A file may be large and the connector slow; the front end waits for it as long as it takes a person.
constexpr auto kUpstreamTimeout = std::chrono::minutes(5);

bool equalFold(std::string_view a, std::string_view b) { return boost::beast::iequals(a, b); }

// The fields that belong to one connection, not to the message, and the ones the connection's
// "Connection" field names.
class HopByHop {
 public:
  // Splits the list at commas and trims blanks and tabs, so "close, X-A" yields "close" and "X-A".
  // Empty pieces are dropped; otherwise they would be kept as nameless fields.
  explicit HopByHop(std::string_view connection) {
    while (!connection.empty()) {
      const auto comma = connection.find(',');
      std::string_view token = connection.substr(0, comma);
      // Without a comma the rest must become empty: npos + 1 wraps to 0, and the loop would read
      // the same token forever.
      connection = comma == std::string_view::npos ? std::string_view() : connection.substr(comma + 1);
      while (!token.empty() && (token.front() == ' ' || token.front() == '\t')) token.remove_prefix(1);
      while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.remove_suffix(1);
      if (!token.empty()) named_.emplace_back(token);
    }
  }

  // Field names are compared without regard to case, as HTTP requires, so "te" and "TE" both match
  // "Te".
  bool Contains(std::string_view name) const {
    static constexpr std::string_view kAlways[] = {
        "Connection", "Proxy-Connection",  "Keep-Alive", "Proxy-Authenticate", "Proxy-Authorization", "Te",
        "Trailer",    "Transfer-Encoding", "Upgrade"};
    for (auto field : kAlways) {
      if (equalFold(field, name)) return true;
    }
    return std::any_of(named_.begin(), named_.end(), [&](const std::string& field) { return equalFold(field, name); });
  }

 private:
  std::vector<std::string> named_;
};

// a + b with exactly one slash between them when both have one.
std::string joinPaths(std::string_view a, std::string_view b) {
  // "/base/" and "/api" give "/base/api", and "/base" and "api" give the same. An empty first part
  // before "/api" leaves "/api" as it is.
  const bool aSlash = a.ends_with('/');
  const bool bSlash = b.starts_with('/');
  if (aSlash && bSlash) return std::string(a) + std::string(b.substr(1));
  if (!aSlash && !bSlash) return std::string(a) + "/" + std::string(b);
  return std::string(a) + std::string(b);
}

// The environment is read on each call. The default applies only when the variable is unset; one
// set to an empty text is used as it stands.
std::string upstreamBase() {
  const char* value = std::getenv("TARNO_CONNECTOR_HTTP_ADDRESS");
  return value ? std::string(value) : std::string(kDefaultUpstream);
}

// The upstream address of the file: the base's scheme, authority and path, the file's path, the base's
// query and then the request's.
std::string upstreamUrl(const boost::urls::url_view& base, std::string_view noticeId, std::string_view fileId,
                        std::string_view requestQuery) {
  // Everything but unreserved characters is percent-encoded, a slash included, so each id stays a
  // single path segment.
  std::string path(kFilesPath);
  path += boost::urls::encode(noticeId, boost::urls::unreserved_chars);
  path += '/';
  path += boost::urls::encode(fileId, boost::urls::unreserved_chars);

  // The parts are taken in their encoded form, so existing escapes are neither decoded nor encoded
  // twice. A base ending in "/x?k=1" with the request query "a=2" gives a path that starts with
  // "/x/api/" and the query "k=1&a=2".
  std::string url;
  if (base.has_scheme()) url.append(base.scheme()).append(":");
  if (base.has_authority()) url.append("//").append(base.encoded_authority());
  url += joinPaths(base.encoded_path(), path);
  std::string query = base.has_query() ? std::string(base.encoded_query()) : std::string();
  if (!requestQuery.empty())
    query = query.empty() ? std::string(requestQuery) : query + "&" + std::string(requestQuery);
  if (!query.empty()) url.append("?").append(query);
  return url;
}

}  // namespace

Handler NoticeFileProxy(std::shared_ptr<Logic::Root> c) {
  return [c = std::move(c)](Request& r) {
    auto span = platform::tracing::StartSpan(r.Ctx(), "NoticeFileProxy", "Http");
    const platform::Context& ctx = span.Ctx();
    const std::string noticeText = r.Param("id");
    const std::string fileText = r.Param("file_id");
    auto noticeId = platform::ObjectId::FromHex(noticeText);
    auto fileId = platform::ObjectId::FromHex(fileText);
    if (!noticeId || !fileId) return r.AbortWithError(400, kInvalidId);

    // The caller's own view of the notice decides: a file of a notice hidden from it is as missing.
    auto notice = Logic::AreaOf<Logic::Backoffice>(*c).GetCashRegisterNoticeById(ctx, *noticeId);
    // Only a missing notice is a 404; any other failure of the lookup is a bare 500, its message
    // kept from the caller.
    if (!notice) {
      if (notice.error().Is(InternalErrors::ErrNotFound)) return r.AbortWithError(404, kNoticeNotFound);
      r.Status(500);
      return r.Abort();
    }
    // Seeing the notice is not enough: the file must be one of its own. The answer is the same 404
    // as for a missing notice, so it does not tell which of the two failed.
    const bool listed =
        std::any_of(notice->Files.begin(), notice->Files.end(),
                    [&](const DataStructures::CashRegisterNoticeFile& file) { return file.Id == *fileId; });
    if (!listed) return r.AbortWithError(404, kNoticeNotFound);

    // The parsed base is a view into this text, so the text must live until upstreamUrl has run.
    const std::string baseText = upstreamBase();
    auto base = boost::urls::parse_uri_reference(baseText);
    if (!base) {
      r.Status(500);
      return r.Abort();
    }
    auto installation = Logic::AreaOf<Logic::Backoffice>(*c).GetOnPremiseData(ctx);
    if (!installation) {
      r.Status(500);
      return r.Abort();
    }

    // The query is cut at the first question mark and passed on still encoded, so parameters reach
    // the upstream as the caller wrote them.
    const std::string_view target = r.Target();
    const auto question = target.find('?');
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);

    platform::http::Request upstream;
    upstream.Method = "GET";
    upstream.Url = upstreamUrl(*base, noticeText, fileText, query);
    // A redirect is not followed here; its status and fields go back to the caller like those of
    // any other answer.
    upstream.FollowRedirects = false;
    upstream.Timeout = kUpstreamTimeout;
    // Captures the context by reference, which holds because the span that owns it outlives the
    // call to Do below.
    upstream.Interrupted = [&ctx] { return ctx.Err(); };
    const HopByHop requestHops(r.Header("Connection"));
    std::string forwardedFor;
    for (const auto& field : r.Raw()) {
      const std::string_view name = field.name_string();
      if (requestHops.Contains(name)) continue;
      // The upstream's own host and the token replace these; a GET passes on no body.
      if (equalFold(name, "Host") || equalFold(name, "Authorization") || equalFold(name, "Content-Length")) continue;
      // Several such fields are joined into one list, and the client's own address is added last:
      // "a, b" and "c" from client d become "a, b, c, d".
      if (equalFold(name, "X-Forwarded-For")) {
        forwardedFor += forwardedFor.empty() ? "" : ", ";
        forwardedFor += field.value();
        continue;
      }
      // Dropped because the field is set anew below from the request's Host; copying it too would
      // send it twice.
      if (equalFold(name, "X-Forwarded-Host")) continue;
      upstream.Headers.emplace_back(std::string(name), std::string(field.value()));
    }
    forwardedFor += forwardedFor.empty() ? "" : ", ";
    forwardedFor += r.ClientIP();
    upstream.Headers.emplace_back("X-Forwarded-For", forwardedFor);
    upstream.Headers.emplace_back("X-Forwarded-Host", std::string(r.Header("Host")));
    upstream.Headers.emplace_back("Authorization", "Bearer " + installation->OnPremiseToken);

    auto answer = platform::http::Do(upstream);
    // This branch is for a failed exchange. An answer that did arrive, even a 404 or 500 from the
    // upstream, is relayed with its own status.
    if (!answer.Err.Empty()) {
      // The client's messages name the method and the upstream's origin only, never a header.
      platform::log::Out("notice file proxy: " + answer.Err.Message());
      r.Status(502);
      return r.Abort();
    }
    r.Status(static_cast<unsigned>(answer.Status));
    // All Connection fields are gathered before any field is copied, since one may name a field
    // that came earlier. The comma after each value keeps the last name of one apart from the
    // first name of the next.
    std::string connection;
    for (const auto& [name, value] : answer.Headers) {
      if (equalFold(name, "Connection")) connection += value + ",";
    }
    const HopByHop answerHops(connection);
    for (const auto& [name, value] : answer.Headers) {
      // The server frames the body itself.
      if (answerHops.Contains(name) || equalFold(name, "Content-Length")) continue;
      r.AddHeader(name, value);
    }
    // The type is left empty because the upstream's Content-Type, if it sent one, was copied with
    // the fields above. With no body, the status and fields are the whole answer.
    if (!answer.Body.empty()) r.Data(static_cast<unsigned>(answer.Status), "", answer.Body);
  };
}

}  // namespace HTTP_API
