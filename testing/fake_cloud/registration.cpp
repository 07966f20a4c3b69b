/*
 * Installs one handler that picks its reply by the end of the request path alone; it holds its own
 * copy of the token, because it runs after ServeAdoption has returned.
 */
#include "testing/fake_cloud/registration.h"

namespace fake_cloud {

void ServeAdoption(http_fake::Server& registration, const std::string& token) {
  registration.SetHandler([token](const http_fake::Request& r) {
    http_fake::Reply reply;
    if (r.Target.ends_with("/check_register")) {
      reply.Body = R"({"status":true})";
    } else if (r.Target.ends_with("/get_credentials")) {
      reply.Body = R"({"token":")" + token + R"(","reassigned":false})";
    } else {
      reply.Status = 404;
    }
    return reply;
  });
}

}  // namespace fake_cloud
