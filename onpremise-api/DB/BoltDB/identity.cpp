// The installation's identity and link state, the marks of the issued-bill download, the cloud's time
// against ours, and the fiscal signing certificate of a catalogue set.
//
// The identity record holds the cloud-link token and the certificate the private key: both are stored
// as given and never put into a message of ours.
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::FURSCertificate;
using DataStructures::OnPremiseData;
using DataStructures::ServerTime;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

// The body of one change of the identity record: read, change, write back, all in the caller's write
// transaction, so two changes never lose each other's fields.
template <class Change>
auto changeIdentity(Change change) {
  return [change](Txn& tx) -> Result<void> {
    auto identity = recordAt<OnPremiseData>(tx, {kConfig}, kOnPremiseDataKey);
    if (!identity) return Fail(identity.error());
    change(*identity);
    return writeAt(tx, {kConfig}, kOnPremiseDataKey, *identity);
  };
}

// The error list as stored: an empty list is written as [], like the one of a fresh identity, however the
// caller built it.
platform::List<std::string> filled(platform::List<std::string> errors) {
  errors.MarkFilled();
  return errors;
}

// A sync mark of config; ErrNotFound when absent.
template <class T>
auto readSyncMark(std::string_view key) {
  return [key](Txn& tx) -> Result<T> {
    auto mark = configScalar<T>(tx, key);
    if (!mark) return Fail(mark.error());
    if (!*mark) return Fail(InternalErrors::ErrNotFound);
    return std::move(**mark);
  };
}

template <class T>
auto writeSyncMark(std::string_view key, const T& value) {
  return [key, &value](Txn& tx) { return writeConfigScalar(tx, key, value); };
}

}  // namespace

Result<OnPremiseData> ConfigurationStore::GetOnPremiseData(const Context& ctx) {
  return view(ctx, "GetOnPremiseData",
              [](Txn& tx) { return recordAt<OnPremiseData>(tx, {kConfig}, kOnPremiseDataKey); });
}

Result<void> ConfigurationStore::CreateOnPremiseData(const Context& ctx, const OnPremiseData& data) {
  return update(ctx, "CreateOnPremiseData", [&](Txn& tx) { return writeAt(tx, {kConfig}, kOnPremiseDataKey, data); });
}

Result<void> ConfigurationStore::DeleteOnPremiseData(const Context& ctx) {
  return update(ctx, "DeleteOnPremiseData", [&](Txn& tx) -> Result<void> {
    auto config = bucketAt(tx, {kConfig});
    if (!config) return Fail(InternalErrors::ErrNotFound);
    return config->Delete(kOnPremiseDataKey);
  });
}

Result<void> ConfigurationStore::UpdateOnpremiseName(const Context& ctx, const std::string& name) {
  return update(ctx, "UpdateOnpremiseName", changeIdentity([&](OnPremiseData& d) {
                  d.OnPremiseName = name;
                  d.Registered = true;
                }));
}

Result<void> ConfigurationStore::UpdateOnpremiseErrors(const Context& ctx, const platform::List<std::string>& errors) {
  return update(ctx, "UpdateOnpremiseErrors", changeIdentity([&](OnPremiseData& d) { d.Errors = filled(errors); }));
}

Result<void> ConfigurationStore::UpdateOnpremiseFirstDownload(const Context& ctx,
                                                              const platform::List<std::string>& errors) {
  return update(ctx, "UpdateOnpremiseFirstDownload", changeIdentity([&](OnPremiseData& d) {
                  d.SuccessfulFirstDownload = true;
                  d.Errors = filled(errors);
                }));
}

Result<void> ConfigurationStore::UpdateOnpremiseReassignedFirstDownload(const Context& ctx) {
  return update(ctx, "UpdateOnpremiseReassignedFirstDownload",
                changeIdentity([](OnPremiseData& d) { d.DownloadedReassignedData = true; }));
}

Result<void> ConfigurationStore::UpdateOnpremiseJwtToken(const Context& ctx, const std::string& token,
                                                         bool reassigned) {
  return update(ctx, "UpdateOnpremiseJwtToken", changeIdentity([&](OnPremiseData& d) {
                  d.OnPremiseToken = token;
                  d.Adopted = true;
                  d.Reassigned = reassigned;
                }));
}

Result<platform::Time> ConfigurationStore::GetCashRegisterLastSyncTime(const Context& ctx) {
  return view(ctx, "GetCashRegisterLastSyncTime", readSyncMark<platform::Time>(kCashRegisterLastSyncKey));
}

Result<void> ConfigurationStore::UpdateCashRegisterLastSyncTime(const Context& ctx, const platform::Time& time) {
  return update(ctx, "UpdateCashRegisterLastSyncTime", writeSyncMark(kCashRegisterLastSyncKey, time));
}

Result<platform::ObjectId> ConfigurationStore::GetCashRegisterLastSyncId(const Context& ctx) {
  return view(ctx, "GetCashRegisterLastSyncId", readSyncMark<platform::ObjectId>(kCashRegisterLastSyncIdKey));
}

Result<void> ConfigurationStore::UpdateCashRegisterLastSyncId(const Context& ctx, const platform::ObjectId& id) {
  return update(ctx, "UpdateCashRegisterLastSyncId", writeSyncMark(kCashRegisterLastSyncIdKey, id));
}

Result<std::int64_t> ConfigurationStore::GetServerTimeDiff(const Context& ctx) {
  return view(ctx, "GetServerTimeDiff", [](Txn& tx) -> Result<std::int64_t> {
    auto serverTime = recordAt<ServerTime>(tx, {kServerTime}, kServerTimeKey);
    if (!serverTime) return Fail(serverTime.error());
    return serverTime->Difference;
  });
}

Result<void> ConfigurationStore::SetServerTime(const Context& ctx, const ServerTime& serverTime) {
  return update(ctx, "SetServerTime",
                [&](Txn& tx) { return writeAt(tx, {kServerTime}, kServerTimeKey, serverTime); });
}

Result<FURSCertificate> ConfigurationStore::GetCertificate(const Context& ctx, const std::string& database) {
  // A register not yet given a certificate is a state the front ends ask about, not a fault.
  return view(
      ctx, "GetCertificate",
      [&](Txn& tx) { return recordAt<FURSCertificate>(tx, {database, kFursCertificates}, kFursCertificateKey); },
      Reports::AllButNotFound);
}

Result<void> ConfigurationStore::CreateCertificate(const Context& ctx, const std::string& database,
                                                   const FURSCertificate& certificate) {
  return update(ctx, "CreateCertificate", [&](Txn& tx) {
    return writeAt(tx, {database, kFursCertificates}, kFursCertificateKey, certificate);
  });
}

}  // namespace BoltDB
