#include "libs/platform/sentry/event.h"

#include "libs/platform/json/writer.h"

namespace platform::sentry {
namespace {

void key(json::Writer& w, std::string_view name) {
  w.String(name);
  w.Char(':');
}

void field(json::Writer& w, std::string_view name, std::string_view value) {
  key(w, name);
  w.String(value);
  w.Char(',');
}

}  // namespace

Result<Dsn> Dsn::Parse(std::string_view text) {
  const Error bad = Error::New("sentry: the reporting address is not a valid DSN");
  const auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return Fail(bad);
  const std::string_view scheme = text.substr(0, schemeEnd);
  if (scheme != "http" && scheme != "https") return Fail(bad);
  std::string_view rest = text.substr(schemeEnd + 3);
  const auto at = rest.find('@');
  const auto slash = rest.find('/');
  if (at == std::string_view::npos || slash == std::string_view::npos || at > slash) return Fail(bad);
  std::string_view keys = rest.substr(0, at);
  const std::string_view host = rest.substr(at + 1, slash - at - 1);
  std::string_view path = rest.substr(slash + 1);
  if (const auto q = path.find_first_of("?#"); q != std::string_view::npos) path = path.substr(0, q);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const auto lastSlash = path.rfind('/');
  const std::string_view project = lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1);
  const std::string_view prefix = lastSlash == std::string_view::npos ? "" : path.substr(0, lastSlash + 1);

  Dsn dsn;
  if (const auto colon = keys.find(':'); colon != std::string_view::npos) {
    dsn.SecretKey = keys.substr(colon + 1);
    keys = keys.substr(0, colon);
  }
  dsn.PublicKey = keys;
  if (dsn.PublicKey.empty() || host.empty() || project.empty()) return Fail(bad);
  dsn.EnvelopeUrl = std::string(scheme) + "://" + std::string(host) + "/" + std::string(prefix) + "api/" +
                    std::string(project) + "/envelope/";
  return dsn;
}

std::string Dsn::AuthHeader(std::string_view client) const {
  std::string out = "Sentry sentry_version=7, sentry_client=" + std::string(client) + ", sentry_key=" + PublicKey;
  if (!SecretKey.empty()) out += ", sentry_secret=" + SecretKey;
  return out;
}

std::string EventJSON(const Event& event) {
  std::string out;
  json::Writer w(out);
  w.Char('{');
  field(w, "event_id", event.EventId);
  field(w, "timestamp", event.Timestamp.UTC().Format());
  field(w, "platform", "native");
  field(w, "level", LevelName(event.Severity));
  if (!event.Release.empty()) field(w, "release", event.Release);
  if (!event.Environment.empty()) field(w, "environment", event.Environment);
  if (!event.ServerName.empty()) field(w, "server_name", event.ServerName);
  if (!event.Message.empty()) {
    key(w, "message");
    w.Char('{');
    key(w, "formatted");
    w.String(event.Message);
    w.Raw("},");
  }
  if (!event.Exception.empty()) {
    // The protocol lists the chain from the innermost cause to the error that was caught.
    key(w, "exception");
    w.Raw("{\"values\":[");
    for (auto it = event.Exception.rbegin(); it != event.Exception.rend(); ++it) {
      if (it != event.Exception.rbegin()) w.Char(',');
      w.Char('{');
      field(w, "type", "Error");
      key(w, "value");
      w.String(*it);
      w.Char('}');
    }
    w.Raw("]},");
  }
  key(w, "tags");
  w.Char('{');
  bool first = true;
  for (const auto& [name, value] : event.Data.Tags()) {
    if (!first) w.Char(',');
    first = false;
    key(w, name);
    w.String(value);
  }
  w.Raw("},");
  key(w, "breadcrumbs");
  w.Raw("{\"values\":[");
  first = true;
  for (const auto& crumb : event.Data.Breadcrumbs()) {
    if (!first) w.Char(',');
    first = false;
    w.Char('{');
    field(w, "type", crumb.Type);
    field(w, "category", crumb.Category);
    field(w, "message", crumb.Message);
    key(w, "timestamp");
    w.String(crumb.Timestamp.UTC().Format());
    w.Char('}');
  }
  w.Raw("]}");
  w.Char('}');
  w.Flush();
  return out;
}

std::string Envelope(const Event& event, std::string_view sdkName) {
  const std::string payload = EventJSON(event);
  std::string out;
  json::Writer w(out);
  w.Char('{');
  field(w, "event_id", event.EventId);
  field(w, "sent_at", Time::Now().UTC().Format());
  key(w, "sdk");
  w.Char('{');
  key(w, "name");
  w.String(sdkName);
  w.Raw("}}\n{\"type\":\"event\",\"length\":");
  w.Uint(payload.size());
  w.Raw(",\"content_type\":\"application/json\"}\n");
  w.Raw(payload);
  w.Char('\n');
  w.Flush();
  return out;
}

}  // namespace platform::sentry
