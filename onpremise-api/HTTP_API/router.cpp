/*
 * Resolves a method and path against a tree of path segments and runs the matching chain of
 * handlers on the Request. Routes come in through Group::Handle, which puts the group's path and
 * handlers in front, and end in AddRoute, which grows the tree. Serve asks Find for an outcome,
 * points the Request at the engine handlers and at one chain, and starts Next, which steps through
 * both with a single index. The Request keeps plain pointers to these chains, so the Router must
 * outlive it.
 */
#include "onpremise-api/HTTP_API/router.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <cstdlib>

#include "libs/platform/json/writer.h"
#include "libs/platform/log/log.h"

namespace HTTP_API {
namespace {

// "/a/b/" -> {"a", "b", ""}; "/" -> {""}.
std::vector<std::string_view> splitPath(std::string_view path) {
  // The views point into the caller's text, which has to outlive them.
  std::vector<std::string_view> segments;
  // Only one leading slash is dropped, so "//a" gives {"", "a"}. The result holds at least one
  // segment, even for an empty path.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  for (;;) {
    auto slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

// Puts exactly one slash at the seam: "/" and "/api" give "/api", "/api" and "ping" give
// "/api/ping". A trailing slash in the relative part is kept, because it makes a different route.
std::string joinRoutePaths(std::string_view base, std::string_view relative) {
  if (relative.empty()) return std::string(base);
  std::string out(base);
  if (!out.empty() && out.back() == '/') out.pop_back();
  if (relative.front() != '/') out.push_back('/');
  out.append(relative);
  return out;
}

// AddRoute has no return after its checks and relies on this call ending the process; the code
// that follows takes the pattern as valid.
[[noreturn]] void badRoute(const std::string& pattern, const char* why) {
  platform::log::Fatal("route " + pattern + ": " + why);
}

}  // namespace

// Decoding comes before the split into segments, so "/a%2Fb" is looked up as the two segments "a"
// and "b". A target that does not parse as origin form is used undecoded, up to the '?'.
std::string decodedPath(std::string_view target) {
  std::string path;
  if (auto parsed = boost::urls::parse_origin_form(target)) {
    path = parsed->path();
  } else {
    path = std::string(target.substr(0, target.find('?')));
  }
  if (path.empty()) path.push_back('/');
  return path;
}

std::string ErrorObject(std::string_view message) {
  std::string out;
  {
    platform::json::Writer w(out);
    w.Raw("{\"error\":");
    // String escapes the message, so an error that quotes its input, such as parsing "2.5", still
    // yields valid JSON.
    w.String(message);
    w.Char('}');
  }
  return out;
}

// ---- Request ----

Request::Request(BeastRequest request, std::string clientIP, platform::Context ctx)
    : request_(std::move(request)), clientIP_(std::move(clientIP)), ctx_(std::move(ctx)) {
  // The constructor's argument has been moved from by now, so the target must be read from the
  // member.
  path_ = decodedPath(request_.target());
  response_.version(request_.version());
  response_.result(http::status::ok);
}

// The first entry wins if a pattern uses a name twice. An empty result may also mean that the
// parameter matched an empty segment.
std::string Request::Param(std::string_view name) const {
  for (const auto& [key, value] : params_) {
    if (key == name) return value;
  }
  return {};
}

// Parses the target anew on each call. A key without '=' is present with an empty value, whereas a
// target that does not parse looks the same as an absent key.
std::optional<std::string> Request::Query(std::string_view key) const {
  auto parsed = boost::urls::parse_origin_form(request_.target());
  if (!parsed) return std::nullopt;
  for (auto param : parsed->params()) {
    if (param.key == key) return std::string(param.has_value ? param.value : std::string());
  }
  return std::nullopt;
}

// Field names compare without regard to case, and the first of several equal fields is returned.
// The view points into request_ and lives no longer than that field.
std::string_view Request::Header(std::string_view name) const {
  auto it = request_.find(name);
  if (it == request_.end()) return {};
  return it->value();
}

// With two engine handlers and a chain of three, index 3 means chain_[1]. The loop carries on
// after a handler that returned without calling Next; if it did call Next, the nested loop has
// already used up the index and this one ends. Abort is noticed between handlers and does not
// interrupt the running one.
void Request::Next() {
  while (!aborted_) {
    const Handler* handler = nullptr;
    const std::size_t engineSize = engine_ ? engine_->size() : 0;
    if (index_ < engineSize) {
      handler = &(*engine_)[index_];
    } else if (chain_ && index_ - engineSize < chain_->size()) {
      handler = &(*chain_)[index_ - engineSize];
    } else {
      return;
    }
    // Must come before the call: a handler that calls Next would otherwise be started again,
    // without end.
    ++index_;
    (*handler)(*this);
  }
}

void Request::markWritten(unsigned status) {
  if (written_) return;
  written_ = true;
  response_.result(status);
}

void Request::Data(unsigned status, std::string_view contentType, std::string_view body) {
  // Tested before markWritten sets the flag. After a bare Status call the body is still appended,
  // but no content type is set.
  if (!written_) {
    markWritten(status);
    response_.set(http::field::content_type, contentType);
  }
  response_.body().append(body);
}

void Request::Status(unsigned status) { markWritten(status); }

void Request::JSON(unsigned status, std::string_view json) { Data(status, kJSONContentType, json); }

void Request::TakeJSON(unsigned status, std::string json) {
  // After an earlier write the text has to be appended, since replacing the body would lose what
  // is already there.
  if (written_ || !response_.body().empty()) return JSON(status, json);
  markWritten(status);
  response_.set(http::field::content_type, kJSONContentType);
  response_.body() = std::move(json);
}

// If something was written before, the first status stays and the error object is added to the
// existing body. The calling handler keeps running, so it should return right after this.
void Request::AbortWithError(unsigned status, std::string_view message) {
  JSON(status, ErrorObject(message));
  Abort();
}

void Request::SetHeader(std::string_view name, std::string_view value) { response_.set(name, value); }
void Request::AddHeader(std::string_view name, std::string_view value) { response_.insert(name, value); }

// ---- Group ----

Group Group::NewGroup(std::string_view relativePath, HandlersChain handlers) const {
  // The child works on a copy, so a later Use on either group does not reach the other.
  HandlersChain combined = handlers_;
  for (auto& h : handlers) combined.push_back(std::move(h));
  return Group(router_, joinRoutePaths(basePath_, relativePath), std::move(combined));
}

void Group::Handle(http::verb method, std::string_view relativePath, HandlersChain handlers) {
  HandlersChain combined = handlers_;
  for (auto& h : handlers) combined.push_back(std::move(h));
  router_->AddRoute(method, joinRoutePaths(basePath_, relativePath), std::move(combined));
}

// ---- Router ----

struct Router::Node {
  // The transparent comparison lets a lookup use a string_view without building a string.
  std::map<std::string, std::unique_ptr<Node>, std::less<>> statics;
  // One child serves all parameters at this place, whatever their names; the names are taken from
  // the matched pattern.
  std::unique_ptr<Node> param;
  std::map<http::verb, std::pair<std::string, HandlersChain>> routes;  // method -> pattern, chain
};

Router::Router() : root_(std::make_unique<Node>()) {
  // The redirect and the not-found answer are ordinary chains, so Serve runs the engine handlers
  // before them as well. 307 makes the client repeat the same method and body, which a 301 does
  // not guarantee.
  redirect_.push_back([](Request& r) {
    r.Status(r.Method() == http::verb::get ? 301 : 307);
  });
  notFound_.push_back([](Request& r) { r.Data(404, kPlainTextContentType, "404 page not found"); });
}

// Defined here because destroying the unique_ptr needs the complete Node, which the header only
// declares.
Router::~Router() = default;

// Walks down one node per segment and creates what is missing. Only the last node receives the
// route: after "/api/bills/:id", the path "/api/bills" exists in the tree but answers nothing by
// itself.
void Router::AddRoute(http::verb method, std::string pattern, HandlersChain chain) {
  if (pattern.empty() || pattern.front() != '/') badRoute(pattern, "the pattern must begin with '/'");
  Node* node = root_.get();
  for (auto segment : splitPath(pattern)) {
    if (!segment.empty() && segment.front() == '*') badRoute(pattern, "catch-all segments are not supported");
    if (!segment.empty() && segment.front() == ':') {
      std::string_view name = segment.substr(1);
      if (name.empty()) badRoute(pattern, "a parameter needs a name");
      // Routes may name the parameter at one place differently ("/:table_id/new", "/:bill_uuid/:item_uuid");
      // a match takes the names of the route it found.
      if (!node->param) node->param = std::make_unique<Node>();
      node = node->param.get();
      continue;
    }
    auto it = node->statics.find(segment);
    if (it == node->statics.end()) it = node->statics.emplace(std::string(segment), std::make_unique<Node>()).first;
    node = it->second.get();
  }
  // Since names do not separate nodes, "/x/:a" and "/x/:b" collide here when they share a method.
  if (!node->routes.emplace(method, std::make_pair(pattern, std::move(chain))).second) {
    badRoute(pattern, "registered twice for one method");
  }
  ++routes_;
}

namespace {

// Depth-first, static branch before the parameter, so "/bills/open" beats "/bills/:id" and a parameter
// still catches what the static branch could not finish.
template <class Node>
struct Walk {
  http::verb method;
  const std::vector<std::string_view>& segments;
  // Both outputs may be null, for callers that only ask whether a route exists.
  std::string* pattern;
  std::vector<std::pair<std::string, std::string>>* params;

  const HandlersChain* operator()(const Node* node, std::size_t i) const {
    if (i == segments.size()) {
      auto it = node->routes.find(method);
      // A node without this method counts as a miss, and the search goes on: with only POST on
      // "/bills/open", a GET for that path can still reach "/bills/:id".
      if (it == node->routes.end()) return nullptr;
      if (pattern) *pattern = it->second.first;
      return &it->second.second;
    }
    const auto segment = segments[i];
    if (auto it = node->statics.find(segment); it != node->statics.end()) {
      if (auto* found = (*this)(it->second.get(), i + 1)) return found;
    }
    // A parameter takes an empty segment inside the path ("/bills//details/print", which its handler then
    // refuses by name), but not the empty last segment of a trailing slash: that one is the redirect's.
    if (node->param && (!segment.empty() || i + 1 < segments.size())) {
      // The name stays empty until Find knows the pattern. The entry is removed again if this
      // branch fails, so a hit leaves just the values along its own path.
      if (params) params->emplace_back(std::string(), std::string(segment));
      if (auto* found = (*this)(node->param.get(), i + 1)) return found;
      if (params) params->pop_back();
    }
    return nullptr;
  }
};

}  // namespace

const HandlersChain* Router::lookup(http::verb method, std::string_view path, std::string* pattern,
                                    std::vector<std::pair<std::string, std::string>>* params) const {
  const auto segments = splitPath(path);
  // Node is private to Router; the template argument lets Walk use it from outside the class.
  return Walk<Node>{method, segments, pattern, params}(root_.get(), 0);
}

Router::Match Router::Find(http::verb method, std::string_view path, std::string_view rawTarget) const {
  Match m;
  if (auto* chain = lookup(method, path, &m.pattern, &m.params)) {
    std::size_t next = 0;
    // Values were collected in path order, so the n-th ':' segment of the pattern names the n-th
    // value.
    for (auto segment : splitPath(m.pattern)) {
      if (!segment.empty() && segment.front() == ':' && next < m.params.size()) {
        m.params[next++].first = std::string(segment.substr(1));
      }
    }
    m.outcome = Outcome::Found;
    m.chain = chain;
    return m;
  }
  m.params.clear();
  // "/" is left out because removing its slash gives an empty path, which splits into the same
  // single empty segment.
  if (path.size() > 1) {
    std::string other(path);
    if (other.back() == '/') {
      other.pop_back();
    } else {
      other.push_back('/');
    }
    if (lookup(method, other, nullptr, nullptr)) {
      const auto query = rawTarget.find('?');
      std::string rawPath(rawTarget.substr(0, query));
      if (!rawPath.empty() && rawPath.back() == '/') {
        rawPath.pop_back();
      } else {
        rawPath.push_back('/');
      }
      // The location is built from the path as sent; where that differs from the decoded path ("ping%2f"
      // decodes to "ping/"), it may name no route, and a redirect there would only lead to a 404.
      if (lookup(method, decodedPath(rawPath), nullptr, nullptr)) {
        m.outcome = Outcome::Redirect;
        m.location = std::move(rawPath);
        // The query goes back on after the slash has been changed: "/bills/?x=1" leads to
        // "/bills?x=1".
        if (query != std::string_view::npos) m.location.append(rawTarget.substr(query));
      }
    }
  }
  return m;
}

void Router::Serve(Request& request) const {
  auto m = Find(request.Method(), request.Path(), request.Target());
  request.engine_ = &engine_;
  switch (m.outcome) {
    case Outcome::Found:
      // Points into the route tree, not into m, so it stays valid after Find's result is gone.
      request.chain_ = m.chain;
      request.fullPath_ = std::move(m.pattern);
      request.params_ = std::move(m.params);
      break;
    case Outcome::Redirect:
      request.chain_ = &redirect_;
      request.SetHeader("Location", m.location);
      break;
    case Outcome::NotFound:
      request.chain_ = &notFound_;
      break;
  }
  // Only the index is reset. The aborted and written flags keep their values, so a Request is
  // meant for a single Serve.
  request.index_ = 0;
  request.Next();
}

}  // namespace HTTP_API
