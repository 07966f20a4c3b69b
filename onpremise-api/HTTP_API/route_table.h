// Route tables: the routes of the API as data. Each route group is one table (one file per group) of
// rows in registration order; the API's index (ApiServer::routeIndex) lists the groups in their order.
//
// A row is a route (method, path relative to its group, the route's own middleware in order, the
// endpoint) or a Use: a middleware added to the group at that point. Group middleware reaches only the
// routes registered after it, as the router's groups work, so the order of rows and of the index is part
// of the API's behaviour; the tables keep it in one visible place.
//
// Registration checks each route: a path parameter that its endpoint reads but its pattern lacks ends
// the process with a message naming the route (a misspelt name would otherwise read as "" on every
// request); the router adds its own checks (a pattern registered twice, two names at one place).
//
// Thread safety: tables are built and registered once, before serving starts.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "onpremise-api/HTTP_API/endpoint.h"
#include "onpremise-api/HTTP_API/router.h"

namespace HTTP_API {

struct Route {
  http::verb Method;
  std::string_view Path;
  HandlersChain Middleware;  // the route's own: permission checks, the sync lock
  Endpoint Handler;
};

// A middleware added to the group here: it reaches the routes after it.
struct Use {
  Handler Middleware;
};

// Rows of a group in registration order.
using RouteRows = std::vector<std::variant<Route, Use>>;

struct RouteGroup {
  std::string_view Path;     // relative to the API group; "" for single routes of the API group itself
  HandlersChain Middleware;  // the group's own, reaching all its routes
  RouteRows Rows;
};

// One step of the API's index: a route or a middleware of the API group itself, or a group.
using IndexEntry = std::variant<Route, Use, RouteGroup>;

// Registers the entries on `api` in their order.
void RegisterIndex(Group& api, const std::vector<IndexEntry>& index);

// The parameter names of `pattern` (":name" segments), in path order.
std::vector<std::string_view> PatternParams(std::string_view pattern);

}  // namespace HTTP_API
