#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "libs/platform/json/reader.h"
#include "libs/platform/json/writer.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace HTTP_API {
namespace {

namespace json = platform::json;
using DataStructures::DepositSpecification;

// An id in the path that is no object id; answered 400 with a fixed text, whatever the parser said.
const platform::Error errInvalidId = platform::Error::New("Invalid ID format");

// The members of an object as untyped values (see writeUntyped), by key in byte order; the last of a
// repeated key counts.
using UntypedObject = std::map<std::string, std::string>;

bool writeUntyped(json::Reader& r, json::Writer& w);

bool readUntypedObject(json::Reader& r, UntypedObject& members) {
  return r.ReadObject([&](std::string_view key) {
    std::string name(key);
    std::string value;
    json::Writer valueWriter(value);
    if (!writeUntyped(r, valueWriter)) return false;
    valueWriter.Flush();
    members[std::move(name)] = std::move(value);
    return true;
  });
}

void writeObject(const UntypedObject& members, json::Writer& w) {
  w.Char('{');
  bool first = true;
  for (const auto& [key, value] : members) {
    if (!first) w.Char(',');
    first = false;
    w.String(key);
    w.Char(':');
    w.Raw(value);
  }
  w.Char('}');
}

// Copies one JSON value the way the front ends have always received a saved cash-up: as an untyped
// value, objects with their keys sorted and every number a double (integers up to 2^53 keep every digit).
bool writeUntyped(json::Reader& r, json::Writer& w) {
  switch (r.Peek()) {
    case json::Kind::Object: {
      UntypedObject members;
      if (!readUntypedObject(r, members)) return false;
      writeObject(members, w);
      return true;
    }
    case json::Kind::Array: {
      bool first = true;
      w.Char('[');
      const bool read = r.ReadArray([&] {
        if (!first) w.Char(',');
        first = false;
        return writeUntyped(r, w);
      });
      w.Char(']');
      return read;
    }
    case json::Kind::Number: {
      double number = 0;
      if (!r.ReadDouble(number, "float64")) return false;
      w.Double(number);
      return true;
    }
    case json::Kind::String: {
      std::string text;
      if (!r.ReadString(text)) return false;
      w.String(text);
      return true;
    }
    case json::Kind::Bool: {
      bool flag = false;
      if (!r.ReadBool(flag)) return false;
      w.Bool(flag);
      return true;
    }
    default:
      if (r.TryNull()) {
        w.Null();
        return true;
      }
      return r.Skip();  // fails with the reader's message
  }
}

platform::Result<DepositSpecification> byId(Logic::Backoffice& c, const platform::Context& ctx, const std::string& id) {
  auto parsed = platform::ObjectId::FromHex(id);
  if (!parsed) return platform::Fail(errInvalidId);
  return c.GetDepositSpecificationById(ctx, *parsed);
}

// Saves the cash-up and answers the body as it came in (not as the save completed it), untyped, with
// "sync_failed" added.
platform::Result<platform::RawJSON> save(Logic::Backoffice& c, const platform::Context& ctx,
                                         DepositSpecification body) {
  auto received = json::Encode(body);
  if (!received) return platform::Fail(received.error());
  auto syncFailed = c.CreateOrUpdateDepositSpecification(ctx, std::move(body));
  if (!syncFailed) return platform::Fail(syncFailed.error());

  json::Reader r(*received);
  UntypedObject members;
  if (!readUntypedObject(r, members)) return platform::Fail(r.Err());
  members["sync_failed"] = *syncFailed ? "true" : "false";
  std::string answer;
  {
    json::Writer w(answer);
    writeObject(members, w);
  }
  return platform::RawJSON(std::move(answer));
}

}  // namespace

// The acting employee's cash-up of the day; no permission code, no sync lock.
RouteGroup ApiServer::depositSpecificationRoutes() {
  using L = Logic::Backoffice;
  return {"/deposit_specification",
          {},
          {
              Route{http::verb::get, "/", {}, call(&L::GetDepositSpecification, {500})},
              Route{http::verb::get, "/:id", {}, call(byId, {500, {{errInvalidId, 400}}}, Text{"id"})},
              Route{http::verb::post, "/", {}, call(save, {500}, Body<DepositSpecification>{})},
              Route{http::verb::post, "/print", {}, call(&Logic::Reports::PrintDepositSpecification, {500})},
          }};
}

}  // namespace HTTP_API
