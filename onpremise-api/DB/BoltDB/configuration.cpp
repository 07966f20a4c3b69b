// The configuration records of a catalogue set: the settings held once per set, the web and printer
// configuration, receipt logos and the tables that reservations hold.
//
// The delivery platform's settings carry its credentials; they are stored as given and never put into a
// message of ours.
#include "onpremise-api/DB/BoltDB/configuration_access.h"
#include "onpremise-api/DB/BoltDB/configuration_store.h"
#include "onpremise-api/DB/BoltDB/names.h"

namespace BoltDB {

using DataStructures::CashRegisterConfig;
using DataStructures::CourseMenuConfiguration;
using DataStructures::DepositSpecificationConfig;
using DataStructures::IntegrationsConfig;
using DataStructures::Logo;
using DataStructures::PrinterConfig;
using DataStructures::ResvoConfiguration;
using DataStructures::ResvoReservedTable;
using DataStructures::TableColorConfig;
using DataStructures::TipsConfiguration;
using DataStructures::WebConfig;
using DataStructures::WoltConfig;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::kv::Txn;

namespace {

// A record held once per set lives in its own sub-bucket under a key equal to the sub-bucket's name.
template <class T>
auto readSingleton(const std::string& database, std::string_view bucket) {
  // The lambda holds `database` by reference, so it has to run while the caller's string is alive;
  // the getters below hand it straight to view in the same expression. The bucket name serves
  // twice: for kTipsConfiguration the path is set, then kTipsConfiguration, and the key inside is
  // kTipsConfiguration again.
  return [&database, bucket](Txn& tx) { return recordAt<T>(tx, {database, bucket}, bucket); };
}

// T is deduced from the record here, while readSingleton has to be told its T. A getter and its
// writer must therefore be kept on the same type by hand, as the compiler does not compare them.
template <class T>
auto writeSingleton(const std::string& database, std::string_view bucket, const T& record) {
  // The record is captured by reference too and encoded only when the transaction runs, so storing
  // this lambda beyond the call would leave it pointing at a dead argument.
  return [&database, bucket, &record](Txn& tx) { return writeAt(tx, {database, bucket}, bucket, record); };
}

// The record with the lowest key of the bucket at `path`; ErrNotFound when it holds none.
template <class T>
Result<T> readFirst(Txn& tx, std::initializer_list<std::string_view> path) {
  auto bucket = bucketAt(tx, path);
  if (!bucket) return Fail(InternalErrors::ErrNotFound);
  // Keys compare as bytes, and lower-case hexadecimal ids sort by their digits: of two ids
  // starting 5f and 60, the one starting 5f is read.
  auto first = bucket->OpenCursor().First();
  if (!first) return Fail(InternalErrors::ErrNotFound);
  // A first record that does not decode gives the decode error, not ErrNotFound, and the walk does
  // not move on to the next key.
  return platform::json::Decode<T>(first->Value);
}

// The key is the record's own Id, not its LogoId, so several sizes of one logo can lie side by
// side as long as their Ids differ.
std::string logoKey(const Logo& logo) { return logo.Id; }
// Keyed by table, so a list naming the same table twice leaves one record, the later one.
std::string reservedTableKey(const ResvoReservedTable& table) { return table.TableId; }

}  // namespace

// ---- the records held once per set ----

Result<CashRegisterConfig> ConfigurationStore::GetCashRegisterConfig(const Context& ctx, const std::string& database) {
  // This record sits directly in the set's bucket under its own key, with no sub-bucket around it,
  // which is why readSingleton does not fit.
  return view(ctx, "GetCashRegisterConfig",
              [&](Txn& tx) { return recordAt<CashRegisterConfig>(tx, {database}, kCashRegisterConfigKey); });
}

Result<void> ConfigurationStore::CreateCashRegisterConfig(const Context& ctx, const CashRegisterConfig& config,
                                                          const std::string& database) {
  // Needs just the set's bucket to exist; a missing set gives ErrNotFound, and no bucket is made
  // on the way.
  return update(ctx, "CreateCashRegisterConfig",
                [&](Txn& tx) { return writeAt(tx, {database}, kCashRegisterConfigKey, config); });
}

Result<CourseMenuConfiguration> ConfigurationStore::GetCourseMenuConfiguration(const Context& ctx,
                                                                               const std::string& database) {
  return view(ctx, "GetCourseMenuConfiguration",
              readSingleton<CourseMenuConfiguration>(database, kCourseMenuConfiguration));
}

Result<void> ConfigurationStore::CreateCourseMenuConfiguration(const Context& ctx,
                                                               const CourseMenuConfiguration& config,
                                                               const std::string& database) {
  // Despite the name this also overwrites: the key is the same on each call, so a second
  // configuration replaces the first. The sub-bucket must already be there, otherwise writeAt
  // answers ErrNotFound.
  return update(ctx, "CreateCourseMenuConfiguration", writeSingleton(database, kCourseMenuConfiguration, config));
}

Result<DepositSpecificationConfig> ConfigurationStore::GetDepositSpecificationConfiguration(
    const Context& ctx, const std::string& database) {
  return view(ctx, "GetDepositSpecificationConfiguration",
              readSingleton<DepositSpecificationConfig>(database, kDepositSpecificationConfiguration));
}

Result<void> ConfigurationStore::CreateDepositSpecificationConfiguration(const Context& ctx,
                                                                         const DepositSpecificationConfig& config,
                                                                         const std::string& database) {
  return update(ctx, "CreateDepositSpecificationConfiguration",
                writeSingleton(database, kDepositSpecificationConfiguration, config));
}

Result<IntegrationsConfig> ConfigurationStore::GetIntegrationsConfig(const Context& ctx, const std::string& database) {
  return view(ctx, "GetIntegrationsConfig", readSingleton<IntegrationsConfig>(database, kIntegrationsConfig));
}

Result<void> ConfigurationStore::CreateIntegrationsConfig(const Context& ctx, const IntegrationsConfig& config,
                                                          const std::string& database) {
  return update(ctx, "CreateIntegrationsConfig", writeSingleton(database, kIntegrationsConfig, config));
}

Result<TableColorConfig> ConfigurationStore::GetTableColorConfiguration(const Context& ctx,
                                                                        const std::string& database) {
  return view(ctx, "GetTableColorConfiguration", readSingleton<TableColorConfig>(database, kTableColorConfiguration));
}

Result<void> ConfigurationStore::CreateTableColorConfiguration(const Context& ctx, const TableColorConfig& config,
                                                               const std::string& database) {
  return update(ctx, "CreateTableColorConfiguration", writeSingleton(database, kTableColorConfiguration, config));
}

Result<TipsConfiguration> ConfigurationStore::GetTipConfiguration(const Context& ctx, const std::string& database) {
  return view(ctx, "GetTipConfiguration", readSingleton<TipsConfiguration>(database, kTipsConfiguration));
}

Result<void> ConfigurationStore::CreateTipConfiguration(const Context& ctx, const TipsConfiguration& config,
                                                        const std::string& database) {
  return update(ctx, "CreateTipConfiguration", writeSingleton(database, kTipsConfiguration, config));
}

// The whole record goes back to the caller, credentials included, so the rule about messages
// applies to whatever the caller does with it as well.
Result<WoltConfig> ConfigurationStore::GetWoltConfiguration(const Context& ctx, const std::string& database) {
  return view(ctx, "GetWoltConfiguration", readSingleton<WoltConfig>(database, kWoltConfiguration));
}

Result<void> ConfigurationStore::CreateWoltConfiguration(const Context& ctx, const WoltConfig& config,
                                                         const std::string& database) {
  return update(ctx, "CreateWoltConfiguration", writeSingleton(database, kWoltConfiguration, config));
}

Result<ResvoConfiguration> ConfigurationStore::GetResvoConfiguration(const Context& ctx, const std::string& database) {
  return view(ctx, "GetResvoConfiguration", readSingleton<ResvoConfiguration>(database, kResvoConfiguration));
}

// Lives in another sub-bucket than the reserved tables, so writing this configuration leaves those
// tables alone, and replacing the tables leaves this record alone.
Result<void> ConfigurationStore::CreateResvoConfiguration(const Context& ctx, const ResvoConfiguration& config,
                                                          const std::string& database) {
  return update(ctx, "CreateResvoConfiguration", writeSingleton(database, kResvoConfiguration, config));
}

// ---- web and printer configuration ----

Result<void> ConfigurationStore::CreateWebConfig(const Context& ctx, const WebConfig& config,
                                                 const std::string& database) {
  // Keyed by id, unlike the records above: a configuration with a new id is added beside the old
  // one instead of replacing it. GetWebConfig then reads the lower id, so after 60… is stored,
  // adding 5f… changes its answer, while adding 61… does not.
  return update(ctx, "CreateWebConfig",
                [&](Txn& tx) { return writeAt(tx, {database, kWebConfig}, config.Id.Hex(), config); });
}

Result<WebConfig> ConfigurationStore::GetWebConfig(const Context& ctx, const std::string& database) {
  return view(ctx, "GetWebConfig", [&](Txn& tx) { return readFirst<WebConfig>(tx, {database, kWebConfig}); });
}

Result<void> ConfigurationStore::CreatePrinterConfig(const Context& ctx, const PrinterConfig& config,
                                                     const std::string& database) {
  return update(ctx, "CreatePrinterConfig",
                [&](Txn& tx) { return writeAt(tx, {database, kPrinterConfig}, config.Id.Hex(), config); });
}

Result<void> ConfigurationStore::CreatePrinterConfigs(const Context& ctx,
                                                      const platform::List<PrinterConfig>& printerConfigs,
                                                      const std::string& database) {
  return update(ctx, "CreatePrinterConfigs", [&](Txn& tx) {
    // The list is merged into the bucket: printers with the same id are overwritten, and those not
    // in the list stay. An empty list writes nothing but still fails when the bucket is missing.
    // idKey needs its explicit argument, because KeyOf cannot be deduced from a bare template
    // name.
    return putAllAt(tx, {database, kPrinterConfig}, printerConfigs, idKey<PrinterConfig>);
  });
}

Result<PrinterConfig> ConfigurationStore::GetPrinterConfig(const Context& ctx, const std::string& database) {
  return view(ctx, "GetPrinterConfig", [&](Txn& tx) {
    return readFirst<PrinterConfig>(tx, {database, kPrinterConfig});
  });
}

Result<PrinterConfig> ConfigurationStore::GetPrinterConfigById(const Context& ctx, const std::string& database,
                                                               const platform::ObjectId& printerId) {
  return view(ctx, "GetPrinterConfigById", [&](Txn& tx) {
    // Goes straight to the key that the two writers above use, the id's hexadecimal form; changing
    // the key in one place would hide the records from the other.
    return recordAt<PrinterConfig>(tx, {database, kPrinterConfig}, printerId.Hex());
  });
}

// ---- logos ----

Result<void> ConfigurationStore::CreateLogos(const Context& ctx, const std::string& database,
                                             const platform::List<Logo>& logos) {
  // One transaction holds the whole list, so if the third of five logos fails, the first two are
  // not kept either.
  return update(ctx, "CreateLogos", [&](Txn& tx) { return putAllAt(tx, {database, kLogos}, logos, logoKey); });
}

Result<Logo> ConfigurationStore::GetLogoByIdAndSize(const Context& ctx, const std::string& database,
                                                    const platform::ObjectId& logoId, std::int64_t size) {
  // The return type is spelled out because the branches return different types, a failure and a
  // Logo, from which the compiler could not deduce one.
  return view(ctx, "GetLogoByIdAndSize", [&](Txn& tx) -> Result<Logo> {
    auto logos = bucketAt(tx, {database, kLogos});
    if (!logos) return Fail(InternalErrors::ErrNotFound);
    auto cursor = logos->OpenCursor();
    // Neither LogoId nor Size is part of the key, so the entries are decoded one after another
    // until one fits. The cost grows with the number of stored logos.
    for (auto entry = cursor.First(); entry; entry = cursor.Next()) {
      auto logo = platform::json::Decode<Logo>(entry->Value);
      // An undecodable entry ahead of the match ends the search with its error; one behind the
      // match is not reached.
      if (!logo) return Fail(logo.error());
      // Both parts have to match exactly; no nearest size is offered. If two records share the
      // pair, the one with the lower key wins.
      if (logo->LogoId == logoId && logo->Size == size) return std::move(*logo);
    }
    return Fail(InternalErrors::ErrNotFound);
  });
}

// ---- reserved tables ----

Result<platform::List<ResvoReservedTable>> ConfigurationStore::GetResvoReservedTables(const Context& ctx,
                                                                                      const std::string& database) {
  return view(ctx, "GetResvoReservedTables", [&](Txn& tx) -> Result<platform::List<ResvoReservedTable>> {
    // Unlike the other listings, a missing bucket is no empty answer: the set was never set up.
    if (!bucketAt(tx, {database, kResvoReservedTables})) return Fail(InternalErrors::ErrNotFound);
    // Reached once the bucket is known to exist, so a set whose tables were replaced by an empty
    // list passes the check above.
    return decodeAll<ResvoReservedTable>(tx, {database, kResvoReservedTables});
  });
}

Result<void> ConfigurationStore::ReplaceResvoReservedTables(const Context& ctx, const std::string& database,
                                                            const platform::List<ResvoReservedTable>& tables) {
  return update(ctx, "ReplaceResvoReservedTables", [&](Txn& tx) -> Result<void> {
    // Emptying comes before filling, so tables that left the list disappear: with T1 and T2
    // stored, a list of T2 and T3 leaves T2 and T3. The step also makes the sub-bucket when it is
    // missing, so only the set itself has to exist beforehand.
    auto bucket = replaceSubBucket(tx, database, kResvoReservedTables);
    if (!bucket) return Fail(bucket.error());
    // Runs in the same transaction as the emptying. If a record fails here, the error ends the
    // transaction and the old tables remain.
    return putAll(*bucket, tables, reservedTableKey);
  });
}

}  // namespace BoltDB
