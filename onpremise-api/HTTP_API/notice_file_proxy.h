// The notice-file proxy: GET "/notices/:id/files/:file_id" passed on to the cloud connector's HTTP
// interface, which keeps the files of notices, authenticated with the installation's cloud token.
//
// Only a file of a notice that the acting employee may see now is fetched: both ids must be 24
// hexadecimal digits (else 400 "Invalid ID format") and the file must be listed by a notice visible to
// the employee (else 404 "Notice not found", exactly as for a missing one). Then the request goes to
// "<base>/api/endpoint/v1/cash_register_notice_files/<id>/<file_id>", the base address read anew from
// TARNO_CONNECTOR_HTTP_ADDRESS (present, even empty) or "http://localhost:8000": the base's path goes in
// front of that path, its query in front of the request's query (joined with "&"); the front end's
// headers go along without the hop-by-hop ones and its Authorization, replaced by the cloud token as a
// Bearer token; X-Forwarded-Host carries the front end's Host and X-Forwarded-For gains its address.
// The upstream's status, headers (less hop-by-hop ones) and body come back unchanged; redirects are
// passed on, not followed.
//
// Failures: a base address that does not parse, or an installation record that can't be read, answers
// 500 with no body; an upstream that can't be reached, or whose answer breaks off, answers 502 with no
// body and one console line naming the method and the upstream's scheme, host and port. The token
// reaches neither the console nor an answer.
//
// The answer is gathered whole before it is passed on (at most platform::http::kMaxBodyBytes).
//
// Thread safety: the handler may run on any number of threads at once.
#pragma once

#include <memory>

#include "onpremise-api/HTTP_API/router.h"
#include "onpremise-api/Logic/areas.h"

namespace HTTP_API {

Handler NoticeFileProxy(std::shared_ptr<Logic::Root> c);

}  // namespace HTTP_API
