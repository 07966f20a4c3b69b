// The installation's side of the registration service: register, check register, get credentials, and
// the two operations through which the front ends drive them.
#include <chrono>
#include <string>
#include <utility>

#include "libs/platform/http/client.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using namespace std::chrono_literals;

// Applies to each request by itself. One GetOnPremiseName can make up to three in a row: check,
// credentials and register.
constexpr auto kRegistrationTimeout = 30s;
// The paths are appended to registrationConnector as they are, so they carry the leading slash.
constexpr std::string_view kRegisterPath = "/api/registration/v1/register";
constexpr std::string_view kCheckRegisterPath = "/api/registration/v1/check_register";
constexpr std::string_view kCredentialsPath = "/api/registration/v1/get_credentials";

// The service does not know this installation (check register answered 400).
const platform::Error ErrDoesntExist = platform::Error::New("doesnt-exist");

// Answers of the registration service; other keys are ignored.
struct OnPremiseName {
  std::string Name;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&OnPremiseName::Name>("name"));
  }
};

struct OnPremiseStatus {
  // True once the cloud has adopted the installation, which is also the moment its credentials can
  // be fetched.
  bool Status = false;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&OnPremiseStatus::Status>("status"));
  }
};

struct OnPremiseJwtToken {
  std::string Token;  // the cloud-link credential: stored, never logged
  // Handed to the store together with the token; nothing here acts on it.
  bool Reassigned = false;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&OnPremiseJwtToken::Token>("token"), Field<&OnPremiseJwtToken::Reassigned>("reassigned"));
  }
};

// 200 to 299 count as success; a redirect such as 302 does not.
bool successful(int status) { return status >= 200 && status < 300; }

// Returns the error it reports, so a failure can be reported and returned in one expression. It is
// called where an error first arises; callers further up pass the error on without reporting it
// again.
platform::Error reported(const platform::Context& ctx, platform::Error err) {
  CustomSentry::CaptureError(ctx, err);
  return err;
}

// The answer of `path` decoded, when its status is 2xx.
template <class T>
platform::Result<T> decodeAnswer(const platform::Context& ctx, std::string_view path,
                                 const std::pair<int, std::string>& answer) {
  // The message names the path and the status, as in "answered status 500", and leaves the body
  // out.
  if (!successful(answer.first)) {
    return platform::Fail(reported(ctx, platform::Error::New("registration service: " + std::string(path) +
                                                             " answered status " + std::to_string(answer.first))));
  }
  auto decoded = platform::json::Decode<T>(answer.second);
  if (!decoded) return platform::Fail(reported(ctx, decoded.error()));
  return decoded;
}

}  // namespace

// Posts the installation's UUID to one of the three paths. It fails only when the body cannot be
// encoded or no answer arrives. Any HTTP status comes back as a result, because the callers judge
// it differently: 400 has a meaning of its own for the register check.
platform::Result<std::pair<int, std::string>> Link::registrationCall(
    const platform::Context& ctx, std::string_view path, const DataStructures::OnPremiseData& installation) {
  auto body = platform::json::Encode(DataStructures::Token{installation.OnPremiseUUID});
  if (!body) return platform::Fail(reported(ctx, body.error()));
  platform::http::Request request;
  request.Method = "POST";
  request.Url = registrationConnector + std::string(path);
  request.Body = std::move(*body);
  // This is the registration token from the link's configuration, not the cloud-link token that
  // GetJwtTokenFromCloud stores.
  request.Headers = {{"Authorization", "Bearer " + registrationJWT}, {"Content-Type", "application/json"}};
  request.Timeout = kRegistrationTimeout;
  auto response = platform::http::Do(request);
  if (!response.Err.Empty()) return platform::Fail(reported(ctx, response.Err));
  return std::pair{response.Status, std::move(response.Body)};
}

// Registers the installation and stores the name the cloud gives it. The returned record holds
// only that name and the Registered flag, so it must not be taken for the full stored record.
platform::Result<DataStructures::OnPremiseData> Link::SendOnPremiseToCloud(
    const platform::Context& ctx, const DataStructures::OnPremiseData& installation) {
  auto span = platform::tracing::StartSpan(ctx, "SendOnPremiseToCloud", kSpanType);
  auto answer = registrationCall(span.Ctx(), kRegisterPath, installation);
  if (!answer) return platform::Fail(answer.error());
  auto name = decodeAnswer<OnPremiseName>(span.Ctx(), kRegisterPath, *answer);
  if (!name) return platform::Fail(name.error());
  // Has to come before the name is moved into the result below.
  if (auto stored = configuration.UpdateOnpremiseName(span.Ctx(), name->Name); !stored)
    return platform::Fail(stored.error());
  DataStructures::OnPremiseData registered;
  registered.OnPremiseName = std::move(name->Name);
  registered.Registered = true;
  return registered;
}

// Asks whether the cloud has adopted the installation and, if so, fetches the credentials at once.
// Only Adopted is filled in the returned record.
platform::Result<DataStructures::OnPremiseData> Link::CheckStatusOnCloud(
    const platform::Context& ctx, const DataStructures::OnPremiseData& installation) {
  auto span = platform::tracing::StartSpan(ctx, "CheckStatusOnCloud", kSpanType);
  auto answer = registrationCall(span.Ctx(), kCheckRegisterPath, installation);
  if (!answer) return platform::Fail(answer.error());
  // Must precede decodeAnswer, which would report the 400 as a fault and turn it into a general
  // error. GetOnPremiseName needs to tell this case from the others.
  if (answer->first == 400) return platform::Fail(ErrDoesntExist);
  auto status = decodeAnswer<OnPremiseStatus>(span.Ctx(), kCheckRegisterPath, *answer);
  if (!status) return platform::Fail(status.error());
  // A credential call that fails leaves the store unadopted; the next check fetches it again.
  if (status->Status) (void)GetJwtTokenFromCloud(span.Ctx(), installation);
  DataStructures::OnPremiseData adopted;
  adopted.Adopted = status->Status;
  return adopted;
}

// Fetches the cloud-link token and stores it. It succeeds only when the store does.
platform::Result<void> Link::GetJwtTokenFromCloud(const platform::Context& ctx,
                                                        const DataStructures::OnPremiseData& installation) {
  auto span = platform::tracing::StartSpan(ctx, "GetJwtTokenFromCloud", kSpanType);
  auto answer = registrationCall(span.Ctx(), kCredentialsPath, installation);
  if (!answer) return platform::Fail(answer.error());
  auto credentials = decodeAnswer<OnPremiseJwtToken>(span.Ctx(), kCredentialsPath, *answer);
  if (!credentials) return platform::Fail(credentials.error());
  // Stored, an empty token would adopt an installation that no cloud call can authorise.
  if (credentials->Token.empty()) {
    return platform::Fail(reported(span.Ctx(), platform::Error::New("registration service: empty credentials")));
  }
  return configuration.UpdateOnpremiseJwtToken(span.Ctx(), credentials->Token, credentials->Reassigned);
}

// Answers with the stored record and, while that is not adopted, first checks with the cloud and
// registers where needed. An adopted installation is answered without any call to the service.
platform::Result<DataStructures::OnPremiseDataFrontend> Link::GetOnPremiseName(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetOnPremiseName", kSpanType);
  auto installation = configuration.GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  if (!installation->Adopted) {
    // What the check finds shows in the store (and in the next answer), not in this one.
    auto checked = CheckStatusOnCloud(span.Ctx(), *installation);
    // Only the service's own 400 counts as unknown. A timeout or a 500 does not, so a registered
    // installation keeps its open bills and tables through an outage.
    const bool unknown = !checked && checked.error().Is(ErrDoesntExist);
    // An installation that never registered goes this way whatever the check returned, even an
    // error. The results of the three schema steps are ignored, so a failure there does not hold
    // up the registration.
    if (!installation->Registered || unknown) {
      // A new registration starts without the bills and tables of the old one.
      (void)schema.DropDatabase(span.Ctx(), "open_tabs");
      (void)schema.DropDatabase(span.Ctx(), "open_tables");
      (void)schema.SetUpSchemaOpenTabs(span.Ctx());
      auto registered = SendOnPremiseToCloud(span.Ctx(), *installation);
      if (!registered) return platform::Fail(registered.error());
      // Replaces the whole record, so the answer shows the new name and Registered, with the other
      // fields at their defaults.
      installation = std::move(*registered);
    } else if (!checked) {
      // Registered, but the check failed for another reason: the error goes to the front end and
      // nothing is dropped.
      return platform::Fail(checked.error());
    }
  }
  // Copies the fields meant for the front end; the installation's UUID is not among them.
  return DataStructures::OnPremiseDataFrontend{installation->OnPremiseName,
                                               installation->Registered,
                                               installation->Adopted,
                                               installation->Errors,
                                               installation->SuccessfulFirstDownload,
                                               installation->MandatoryFieldsCount};
}

// Asks the cloud only while the store says not adopted. Unlike GetOnPremiseName it never
// registers: an installation the service does not know comes back as an error.
platform::Result<bool> Link::CheckIfAdopted(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "CheckIfAdopted", kSpanType);
  auto installation = configuration.GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  bool adopted = installation->Adopted;
  if (!adopted) {
    auto checked = CheckStatusOnCloud(span.Ctx(), *installation);
    if (!checked) return platform::Fail(checked.error());
    // This is the cloud's word, true even if fetching the credentials failed. The store then still
    // says not adopted, so the next call checks and fetches again.
    adopted = checked->Adopted;
  }
  // Every time: the link dials anew with the stored token and downloads (a download already running
  // skips itself).
  if (adopted) (void)cloudLinkState.EstablishConnection(span.Ctx());
  return adopted;
}

}  // namespace Logic
