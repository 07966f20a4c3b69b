/*
 * Answers each post in one pass: path, method, mode and headers are checked first, then the body
 * is split into lines and decoded. Decoded events gather in a local list without the lock and are
 * stored together with the post's metadata under `mu_`, after which waiting tests are woken.
 * Readers take copies under the same mutex. Since path and method come before the mode, a wrong
 * path still gets 404 while the fake is failing or stalling.
 */
#include "testing/fake_apm/fake_apm.h"

#include <boost/json.hpp>

#include <optional>

namespace fake_apm {
namespace {

constexpr std::chrono::hours kStall{1};

// The content type is set only along with a body, so the plain 202 carries neither.
http_fake::Reply reply(int status, std::string body = {}) {
  http_fake::Reply out{status, std::move(body), {}, {}};
  if (!out.Body.empty()) out.Headers = {{"Content-Type", "application/json"}};
  return out;
}

// The accepted count is fixed at 0 because serve refuses this way only before it reads any event
// line.
http_fake::Reply refusal(int status, std::string_view message) {
  boost::json::object error{{"message", message}};
  return reply(status, boost::json::serialize(boost::json::object{{"accepted", 0}, {"errors", {error}}}));
}

// A missing key and a value of another type both give "", so to the checks in decode an "id" of 5
// is the same as no id.
std::string text(const boost::json::object& o, std::string_view key) {
  const auto* v = o.if_contains(key);
  return v != nullptr && v->is_string() ? std::string(v->as_string()) : std::string();
}

// An absent number stays distinct from 0, so a duration of 0 passes as present.
std::optional<double> number(const boost::json::object& o, std::string_view key) {
  const auto* v = o.if_contains(key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->to_number<double>();
}

std::string nested(const boost::json::object& o, std::string_view outer, std::string_view key) {
  const auto* v = o.if_contains(outer);
  return v != nullptr && v->is_object() ? text(v->as_object(), key) : std::string();
}

// The transaction or span of one line's body, or why it is not one.
std::optional<Event> decode(const boost::json::object& body, bool transaction, std::string& why) {
  Event e;
  e.Transaction = transaction;
  e.Id = text(body, "id");
  e.TraceId = text(body, "trace_id");
  // Fields that do not belong to the kind stay empty even when the body carries them.
  e.TransactionId = transaction ? "" : text(body, "transaction_id");
  e.ParentId = transaction ? "" : text(body, "parent_id");
  e.Name = text(body, "name");
  e.Type = text(body, "type");
  e.Result = transaction ? text(body, "result") : "";
  const auto duration = number(body, "duration");
  const auto timestamp = number(body, "timestamp");
  // A missing name or timestamp is not refused: the name stays "" and the timestamp becomes 0.
  if (e.Id.empty() || e.TraceId.empty() || e.Type.empty() || !duration) {
    why = "id, trace_id, type and duration are required";
    return std::nullopt;
  }
  if (!transaction && e.ParentId.empty()) {
    why = "a span requires parent_id";
    return std::nullopt;
  }
  e.Duration = *duration;
  e.Timestamp = timestamp ? static_cast<std::int64_t>(*timestamp) : 0;
  if (transaction) {
    const auto* count = body.if_contains("span_count");
    const auto started = count != nullptr && count->is_object() ? number(count->as_object(), "started") : std::nullopt;
    if (!started) {
      why = "a transaction requires span_count.started";
      return std::nullopt;
    }
    e.SpansStarted = static_cast<std::int64_t>(*started);
    // `count` can be dereferenced here because `started` has a value only when `count` is an
    // object. A missing "dropped" counts as 0.
    e.SpansDropped = static_cast<std::int64_t>(number(count->as_object(), "dropped").value_or(0));
  }
  return e;
}

std::optional<boost::json::object> object(std::string_view line) {
  boost::system::error_code ec;
  auto value = boost::json::parse(line, ec);
  // A line must hold exactly one member, its kind as the key and its body as the value. serve
  // relies on this when it takes the first member without looking for others.
  if (ec || !value.is_object() || value.as_object().size() != 1) return std::nullopt;
  return std::move(value.as_object());
}

}  // namespace

Server::Server() {
  // The handler captures `this`, which is why the server can be neither copied nor assigned.
  server_.SetHandler([this](const http_fake::Request& request) { return serve(request); });
}

// Serving ends while the mutex, the lists and the condition variable used by serve still exist.
Server::~Server() { server_.Stop(); }

std::string Server::Url() const { return server_.Url(); }

void Server::SetMode(Mode mode) {
  std::lock_guard lock(mu_);
  mode_ = mode;
}

std::vector<Event> Server::Events() const { return EventsSince(0); }

std::vector<Event> Server::EventsSince(std::size_t first) const {
  std::lock_guard lock(mu_);
  // Keeps the iterator below from passing the end: with three events, position 2 gives the last
  // one and position 3 gives none.
  if (first >= events_.size()) return {};
  return {events_.begin() + static_cast<std::ptrdiff_t>(first), events_.end()};
}

std::size_t Server::EventCount() const {
  std::lock_guard lock(mu_);
  return events_.size();
}

std::vector<Metadata> Server::Metadatas() const {
  std::lock_guard lock(mu_);
  return metadatas_;
}

std::vector<http_fake::Request> Server::Requests() const { return server_.Requests(); }

bool Server::WaitForEvents(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  // The condition is tested before the first wait, so events that arrived before the call count
  // too. On a time-out the result is the condition's value at that moment.
  return arrived_.wait_for(lock, timeout, [&] { return events_.size() >= n; });
}

void Server::Stop() { server_.Stop(); }

http_fake::Reply Server::serve(const http_fake::Request& request) {
  const std::string_view target = request.Target;
  if (target.substr(0, target.find('?')) != kIntakePath) return refusal(404, "404 page not found");
  if (request.Method != "POST") return refusal(405, "only POST requests are supported");
  {
    // The lock covers only the look at the mode. A stall is returned as a delay for the HTTP fake
    // to carry out, so `mu_` is not held meanwhile and tests can go on calling the other members.
    std::lock_guard lock(mu_);
    if (mode_ == Mode::Fail) return refusal(503, "queue is full");
    if (mode_ == Mode::Stall) {
      http_fake::Reply stalled = reply(503);
      stalled.Delay = kStall;
      return stalled;
    }
  }
  // Matching the start only lets parameters through, such as "; charset=utf-8".
  if (!request.Header("Content-Type").starts_with("application/x-ndjson")) {
    return refusal(400, "invalid content type: '" + request.Header("Content-Type") + "'");
  }
  if (const std::string encoding = request.Header("Content-Encoding"); !encoding.empty() && encoding != "identity") {
    return refusal(400, "compressed bodies are not read: '" + encoding + "'");
  }

  std::vector<std::string_view> lines;
  for (std::string_view rest = request.Body; !rest.empty();) {
    // Both minimums handle a last line without a newline. For "a\nb" the first round takes "a" and
    // removes 2 characters; the second finds no newline, takes "b" and removes 1, not 2.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    if (std::string_view line = rest.substr(0, end); !line.empty() && line != "\r") lines.push_back(line);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const auto first = lines.empty() ? std::nullopt : object(lines.front());
  if (!first || !first->contains("metadata") || !first->at("metadata").is_object()) {
    return refusal(400, "did not recognize object type: the metadata must come first");
  }
  const auto& meta = first->at("metadata").as_object();
  Metadata metadata{nested(meta, "service", "name"), nested(meta, "service", "version"),
                    nested(meta, "service", "environment"), ""};
  // The agent's name lies one level deeper than nested reaches, so the service object is opened
  // first.
  if (const auto* service = meta.if_contains("service"); service != nullptr && service->is_object()) {
    metadata.AgentName = nested(service->as_object(), "agent", "name");
  }

  std::vector<Event> read;
  // Counts the accepted lines of dropped kinds as well, so it can exceed the size of `read`.
  std::int64_t accepted = 0;
  boost::json::array errors;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // This reason stands for a line that does not parse, a second metadata line and an event whose
    // body is no object. decode replaces it when a field is missing.
    std::string why = "did not recognize object type";
    const auto line = object(lines[i]);
    if (line) {
      const std::string_view kind = line->begin()->key();
      const boost::json::value& body = line->begin()->value();
      const bool event = kind == "transaction" || kind == "span";
      if (event && body.is_object()) {
        if (auto decoded = decode(body.as_object(), kind == "transaction", why)) {
          read.push_back(std::move(*decoded));
          ++accepted;
          continue;
        }
      } else if (!event && kind != "metadata") {
        // Errors, metric sets and logs are the intake's too; the fake keeps none of them.
        ++accepted;
        continue;
      }
    }
    errors.push_back(boost::json::object{{"message", why}, {"document", lines[i]}});
  }
  {
    std::lock_guard lock(mu_);
    // A post with some bad lines gets here too, so its metadata is kept although the answer is
    // 400. Inserting under one lock keeps the events of a post together when posts arrive at once.
    metadatas_.push_back(std::move(metadata));
    events_.insert(events_.end(), read.begin(), read.end());
  }
  arrived_.notify_all();
  if (errors.empty()) return reply(202);
  return reply(400, boost::json::serialize(boost::json::object{{"accepted", accepted}, {"errors", errors}}));
}

}  // namespace fake_apm
