/*
 * Turns the route tables into registrations on the router, walking the index and each group's rows
 * in order. Single routes and group rows share one registration step, so both get the parameter
 * check.
 */
#include "onpremise-api/HTTP_API/route_table.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "libs/platform/log/log.h"

namespace HTTP_API {
namespace {

void registerRoute(Group& group, const Route& route) {
  // The full pattern serves only the check and its message; the router gets the relative path. One
  // slash joins the parts: "/api/" and "bills" give "/api/bills".
  std::string pattern = group.BasePath();
  if (!pattern.empty() && pattern.back() == '/') pattern.pop_back();
  if (!route.Path.empty() && route.Path.front() != '/') pattern.push_back('/');
  pattern.append(route.Path);
  const auto named = PatternParams(pattern);
  for (auto param : route.Handler.Params) {
    if (std::find(named.begin(), named.end(), param) == named.end()) {
      platform::log::Fatal("route " + pattern + ": its handler reads the parameter \"" + std::string(param) +
                           "\", which the path does not name");
    }
  }
  HandlersChain chain = route.Middleware;
  chain.push_back(route.Handler.Run);
  group.Handle(route.Method, route.Path, std::move(chain));
}

// Merges several lambdas into one callable for std::visit; an entry kind that no lambda takes
// fails to compile.
template <class... Kinds>
struct Overloaded : Kinds... {
  using Kinds::operator()...;
};
template <class... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

void registerGroup(Group& api, const RouteGroup& table) {
  Group group = api.NewGroup(table.Path, table.Middleware);
  for (const auto& row : table.Rows) {
    std::visit(Overloaded{[&](const Route& route) { registerRoute(group, route); },
                          [&](const Use& use) { group.Use(use.Middleware); }},
               row);
  }
}

}  // namespace

// The names are views into `pattern`, so its text must outlive them. "/notices/:id/files/:file_id"
// gives "id" and "file_id"; a lone ":" gives nothing.
std::vector<std::string_view> PatternParams(std::string_view pattern) {
  std::vector<std::string_view> names;
  while (!pattern.empty()) {
    const auto slash = pattern.find('/');
    const auto segment = pattern.substr(0, slash);
    if (segment.size() > 1 && segment.front() == ':') names.push_back(segment.substr(1));
    // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // not end.
    if (slash == std::string_view::npos) break;
    pattern.remove_prefix(slash + 1);
  }
  return names;
}

void RegisterIndex(Group& api, const std::vector<IndexEntry>& index) {
  for (const auto& entry : index) {
    std::visit(Overloaded{[&](const Route& route) { registerRoute(api, route); },
                          [&](const Use& use) { api.Use(use.Middleware); },
                          [&](const RouteGroup& group) { registerGroup(api, group); }},
               entry);
  }
}

}  // namespace HTTP_API
