// Request, Router and Group: the route table of the HTTP API and the per-request object that its
// handlers and middleware share.
//
// A route is a method, a pattern and a chain of handlers. Patterns are split at '/'; a segment ":name"
// takes one path segment as the parameter `name` (an empty segment inside the path too, but not the empty
// last segment of a trailing slash), any other segment must match exactly, and a static segment wins over
// a parameter at the same place (the parameter is tried when the static branch finds no route). A pattern
// that ends in '/' matches only paths that end in '/'.
//
// Lookup (Router::Find) answers one of three outcomes: the route; a redirect when the path differs from a
// route of the same method only by a trailing slash and the location, built from the path as sent, leads
// to that route (301 for GET, 307 otherwise, query kept); or not found, which also covers a known path
// under another method.
//
// Chains: a Group carries the handlers added to it with Use; a route registered on it gets the group's
// handlers as they stand at registration, followed by its own. The engine-level handlers of the Router
// (Router::Use) run before every chain, the redirect and not-found answers included. A handler runs the
// rest of the chain inside itself with Request::Next, or lets it run after itself by returning; Abort (and
// every error answer) skips what is left.
//
// Answers follow the rule of the front ends: the first write fixes status and content type; a later write
// only appends to the body. Nothing written means 200 with an empty body.
//
// Thread safety: routes are registered before serving starts; from then on the Router is only read and
// may be used by any number of threads. A Request belongs to the one thread that runs its chain.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/verb.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/json/codec.h"

namespace HTTP_API {

namespace http = boost::beast::http;
using BeastRequest = http::request<http::string_body>;
using BeastResponse = http::response<http::string_body>;

class Request;
using Handler = std::function<void(Request&)>;
using HandlersChain = std::vector<Handler>;

// The connection's stream as a Hijacker gets it (hijacked_stream.h); only its maker (the server) and its
// taker (the WebSocket route) include the socket layer, not every unit that registers a route.
struct HijackedStream;

// Takes over the connection after the chain has run (the WebSocket upgrade): the stream and the request
// are handed to it on the connection's executor and no answer is written.
using Hijacker = std::function<void(HijackedStream&& connection, BeastRequest request)>;

inline constexpr std::string_view kJSONContentType = "application/json; charset=utf-8";
// The server's own refusals, the not-found answer and the refused WebSocket handshake.
inline constexpr std::string_view kPlainTextContentType = "text/plain; charset=utf-8";

class Request {
 public:
  Request(BeastRequest request, std::string clientIP, platform::Context ctx);

  // ---- what came in ----
  http::verb Method() const { return request_.method(); }
  std::string_view MethodName() const { return request_.method_string(); }
  // The percent-decoded path, without the query.
  const std::string& Path() const { return path_; }
  // The path and query as sent.
  std::string_view Target() const { return request_.target(); }
  // The matched route's pattern ("/api/onpremise/v1/bills/:bill_uuid"); empty when no route matched.
  const std::string& FullPath() const { return fullPath_; }
  // The path parameter, "" when the route has none of that name.
  std::string Param(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& Params() const { return params_; }
  // The first value of the query key, decoded; nothing when the key is absent.
  std::optional<std::string> Query(std::string_view key) const;
  // The header's value, "" when absent.
  std::string_view Header(std::string_view name) const;
  const std::string& Body() const { return request_.body(); }
  const std::string& ClientIP() const { return clientIP_; }
  const BeastRequest& Raw() const { return request_; }

  // ---- the request's context (values, deadline, trace span) ----
  const platform::Context& Ctx() const { return ctx_; }
  void SetCtx(platform::Context ctx) { ctx_ = std::move(ctx); }

  // ---- the chain ----
  // Runs the handlers after the current one; returns when they have returned.
  void Next();
  void Abort() { aborted_ = true; }
  bool IsAborted() const { return aborted_; }

  // ---- the answer ----
  void Data(unsigned status, std::string_view contentType, std::string_view body);
  // 200 (or `status`) with an empty body.
  void Status(unsigned status);
  void JSON(unsigned status, std::string_view json);
  // JSON, taking the text over: a large answer is not copied when it is the whole body.
  void TakeJSON(unsigned status, std::string json);
  // The JSON error object {"error": message}, and the end of the chain.
  void AbortWithError(unsigned status, std::string_view message);
  void SetHeader(std::string_view name, std::string_view value);
  // Adds a field, keeping those of the same name (repeated fields of a passed-on answer).
  void AddHeader(std::string_view name, std::string_view value);
  bool Written() const { return written_; }
  unsigned StatusCode() const { return response_.result_int(); }
  const BeastResponse& Response() const { return response_; }

  // Decodes the body into `out`; on failure answers 400 with the decoder's message, ends the chain and
  // returns false.
  template <class T>
  bool BindJSON(T& out) {
    auto decoded = platform::json::DecodeInto(Body(), out);
    if (decoded) return true;
    AbortWithError(400, decoded.error().Message());
    return false;
  }

  // The connection ends after this answer ("Connection: close"), whatever the client asked for.
  void CloseAfterAnswer() { closeAfter_ = true; }

  // Hands the connection to `hijacker` once the chain has run; nothing is answered.
  void Hijack(Hijacker hijacker) { hijacker_ = std::move(hijacker); }

 private:
  friend class Router;
  friend class Server;
  void markWritten(unsigned status);

  BeastRequest request_;
  BeastResponse response_;
  std::string clientIP_;
  platform::Context ctx_;
  std::string path_;
  std::string fullPath_;
  std::vector<std::pair<std::string, std::string>> params_;
  const HandlersChain* engine_ = nullptr;
  const HandlersChain* chain_ = nullptr;
  std::size_t index_ = 0;  // position in engine_ then chain_, counted across both
  bool aborted_ = false;
  bool written_ = false;
  bool closeAfter_ = false;
  Hijacker hijacker_;
};

class Router;

class Group {
 public:
  // A child group: its path is this group's path joined with `relativePath`; its handlers are this
  // group's followed by `handlers`.
  Group NewGroup(std::string_view relativePath, HandlersChain handlers = {}) const;
  void Use(Handler handler) { handlers_.push_back(std::move(handler)); }

  void Handle(http::verb method, std::string_view relativePath, HandlersChain handlers);
  void GET(std::string_view path, HandlersChain handlers) { Handle(http::verb::get, path, std::move(handlers)); }
  void POST(std::string_view path, HandlersChain handlers) { Handle(http::verb::post, path, std::move(handlers)); }
  void PUT(std::string_view path, HandlersChain handlers) { Handle(http::verb::put, path, std::move(handlers)); }
  void PATCH(std::string_view path, HandlersChain handlers) { Handle(http::verb::patch, path, std::move(handlers)); }
  void DELETE(std::string_view path, HandlersChain handlers) {
    Handle(http::verb::delete_, path, std::move(handlers));
  }

  const std::string& BasePath() const { return basePath_; }

 private:
  friend class Router;
  Group(Router* router, std::string basePath, HandlersChain handlers)
      : router_(router), basePath_(std::move(basePath)), handlers_(std::move(handlers)) {}

  Router* router_;
  std::string basePath_;
  HandlersChain handlers_;
};

class Router {
 public:
  Router();
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // An engine-level handler: runs first on every request, in the order added.
  void Use(Handler handler) { engine_.push_back(std::move(handler)); }
  // The group of the root path "/", without handlers of its own.
  Group Root() { return Group(this, "/", {}); }

  // Adds a route; a pattern registered twice for one method is a programming error that ends the process
  // with a message. Routes may name the parameter at one place of the path differently.
  void AddRoute(http::verb method, std::string pattern, HandlersChain chain);

  enum class Outcome { Found, Redirect, NotFound };
  struct Match {
    Outcome outcome = Outcome::NotFound;
    const HandlersChain* chain = nullptr;  // Found
    std::string pattern;                    // Found
    std::vector<std::pair<std::string, std::string>> params;
    std::string location;  // Redirect: the path to go to, query included
  };
  // `path` is the decoded path; `rawTarget` the target as sent, for the redirect's location.
  Match Find(http::verb method, std::string_view path, std::string_view rawTarget) const;

  // Resolves the request's route and runs the engine handlers and the route's chain (or the redirect or
  // not-found answer) on it.
  void Serve(Request& request) const;

  std::size_t Routes() const { return routes_; }

 private:
  struct Node;
  const HandlersChain* lookup(http::verb method, std::string_view path, std::string* pattern,
                              std::vector<std::pair<std::string, std::string>>* params) const;

  std::unique_ptr<Node> root_;
  HandlersChain engine_;
  HandlersChain redirect_;
  HandlersChain notFound_;
  std::size_t routes_ = 0;
};

// The percent-decoded path of a request target, without the query; "/" for an empty path.
std::string decodedPath(std::string_view target);

// The JSON error object {"error": message}.
std::string ErrorObject(std::string_view message);

}  // namespace HTTP_API
