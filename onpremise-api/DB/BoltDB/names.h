// The bucket tree of the store file: names of root buckets, of the sub-buckets of a catalogue set and
// of index sub-buckets, and the lists that the first-run initialisation and the schema set-up create.
// Stored files depend on these texts; change none of them.
//
// Thread safety: constants.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace BoltDB {

// Catalogue sets.
inline constexpr std::string_view kDatabaseA = "database_A";
// Neither set name is in the root bucket lists below; kSetSubBuckets gives the names that belong
// inside a set.
inline constexpr std::string_view kDatabaseB = "database_B";

// Root buckets.
inline constexpr std::string_view kConfig = "config";
// Holds the open bills as whole records, each keyed by its UUID.
inline constexpr std::string_view kOpenTabs = "open_tabs";
// Keyed by the table's id in hex; deleting the last open bill of a table deletes its entry here
// too.
inline constexpr std::string_view kOpenTables = "open_tables";
inline constexpr std::string_view kTabArchives = "tab_archives";
// Comes only with the schema set-up, although tab_archives itself is already made by the first-run
// initialisation.
inline constexpr std::string_view kTabArchivesIndexes = "tab_archives_indexes";
inline constexpr std::string_view kCounters = "counters";
inline constexpr std::string_view kIssuedBills = "issued_bills";
// Reversals have a root bucket of their own beside issued_bills, made by the schema set-up and not
// by the first run.
inline constexpr std::string_view kReversalBills = "reversal_bills";
// The first run puts unsynced_index and timestamp_index in it; the schema set-up lists those two
// again and adds bill_identifier.
inline constexpr std::string_view kIssuedBillsIndexes = "issued_bills_indexes";
// A root bucket, unlike products, which is a sub-bucket of each catalogue set; its records
// therefore do not belong to one set.
inline constexpr std::string_view kDeletedProducts = "deleted_products";
inline constexpr std::string_view kDeletedProductsIndexes = "deleted_products_indexes";
inline constexpr std::string_view kIssuedBillsMeta = "issued_bills_meta";
inline constexpr std::string_view kTimeLog = "time_log";
inline constexpr std::string_view kTimeLogIndexes = "time_log_indexes";
inline constexpr std::string_view kBuyerMigrations = "buyer_migrations";
inline constexpr std::string_view kBuyers = "buyers";
inline constexpr std::string_view kProcessPayments = "process_payments";
// Its fixed key is kServerTimeKey, whose text differs from the bucket's name.
inline constexpr std::string_view kServerTime = "server_time";
// The same text also names a sub-bucket in kSetSubBuckets. The two are different buckets, told
// apart only by their place in the tree.
inline constexpr std::string_view kCashRegister = "cash_register";
// Lies at the root while employees lies inside a catalogue set, so the events are not split by
// set.
inline constexpr std::string_view kEmployeeTimeEvents = "employee_time_events";
inline constexpr std::string_view kEmployeeTimeEventsIndexes = "employee_time_events_indexes";
inline constexpr std::string_view kMojeKarteSlips = "moje_karte_slips";
inline constexpr std::string_view kSlips = "slips";
// The one sub-bucket that the schema set-up lists under it is open_tabs_by_table_id_index.
inline constexpr std::string_view kIndexes = "indexes";
inline constexpr std::string_view kWoltOrderBills = "wolt_order_bills";
// The matching "returnable_packaging_configuration" is a sub-bucket of a set and stands only as a
// literal in kSetSubBuckets.
inline constexpr std::string_view kReturnablePackaging = "returnable_packaging";
inline constexpr std::string_view kReturnablePackagingIssuedBills = "returnable_packaging_issued_bills";
inline constexpr std::string_view kReturnablePackagingIndexes = "returnable_packaging_indexes";
inline constexpr std::string_view kCashRegisterJournalEvents = "cash_register_journal_events";
inline constexpr std::string_view kGasStationJournalEvents = "gas_station_journal_events";
// Where the journals' sending pass sets aside records it cannot read or convert.
inline constexpr std::string_view kCashRegisterJournalEventsQuarantine = "cash_register_journal_events_quarantine";
// Like the other quarantine bucket and fuel_settlements, this name is in neither root bucket list,
// so code that opens it cannot rely on those lists having made it.
inline constexpr std::string_view kGasStationJournalEventsQuarantine = "gas_station_journal_events_quarantine";
// Fuel transactions sold on issued bills and waiting for the controller's clear.
inline constexpr std::string_view kFuelSettlements = "fuel_settlements";

// Index sub-buckets.
inline constexpr std::string_view kTimestampIndex = "timestamp_index";
// Both set-up lists place it under issued_bills_indexes and under no other root.
inline constexpr std::string_view kUnsyncedIndex = "unsynced_index";
// Made by the schema set-up only, so a file that has had just the first-run initialisation lacks
// it.
inline constexpr std::string_view kBillIdentifier = "bill_identifier";
// Stands in neither list of sub-buckets below, unlike the other index names here.
inline constexpr std::string_view kReversalBillParent = "reversal_bill_parent";
// This and the two names after it lie under time_log_indexes, and both set-up lists make them.
inline constexpr std::string_view kLastLog = "last_log";
inline constexpr std::string_view kLastStartWork = "last_start_work";
inline constexpr std::string_view kLastStartLunch = "last_start_lunch";
// Ties a table to its open bills: the bills' UUIDs are filed under the table's id in hex. An entry
// may outlive its bill or the bill's stay on that table, so readers must check the bill itself.
inline constexpr std::string_view kOpenTabsByTableIdIndex = "open_tabs_by_table_id_index";

// Keys of config.
inline constexpr std::string_view kInitializedKey = "initialized";
inline constexpr std::string_view kOnPremiseDataKey = "on_premise_data";
inline constexpr std::string_view kCurrentDatabaseKey = "current_database";
inline constexpr std::string_view kPosIntegrationKey = "pos_integration";
inline constexpr std::string_view kCashRegisterLastSyncKey = "cash_register_last_sync";
inline constexpr std::string_view kCashRegisterLastSyncIdKey = "cash_register_last_sync_id";
inline constexpr std::string_view kBuyersSyncWatermarkKey = "buyers_sync_watermark";
inline constexpr std::string_view kPosIntegrationConfigurationSentKey = "pos_integration_configuration_sent";
inline constexpr std::string_view kEmployeeTimeEventLastSyncKey = "employee_time_event_last_sync";

// Sub-buckets of a catalogue set, and the fixed keys of records held once (a singleton's key is the name
// of its sub-bucket unless listed here).
inline constexpr std::string_view kFursCertificates = "furs_certificates";
inline constexpr std::string_view kWebConfig = "web_config";
// Sub-buckets named here must match the literals in kSetSubBuckets letter for letter, as that list
// repeats the texts instead of using these constants.
inline constexpr std::string_view kPrinterConfig = "printer_config";
inline constexpr std::string_view kEmployees = "employees";
inline constexpr std::string_view kHotelRooms = "hotel_rooms";
inline constexpr std::string_view kWorkPremises = "work_premises";
inline constexpr std::string_view kLogos = "logos";
inline constexpr std::string_view kTipsConfiguration = "tips_configuration";
inline constexpr std::string_view kCourseMenuConfiguration = "course_menu_configuration";
// Belongs to a catalogue set, while wolt_order_bills is a root bucket.
inline constexpr std::string_view kWoltConfiguration = "wolt_configuration";
inline constexpr std::string_view kTableColorConfiguration = "table_color_configuration";
inline constexpr std::string_view kResvoConfiguration = "resvo_configuration";
inline constexpr std::string_view kResvoReservedTables = "resvo_reserved_tables";
inline constexpr std::string_view kDepositSpecificationConfiguration = "deposit_specification_configuration";
// A separate sub-bucket from deposit_specification_configuration; the set-up list holds both.
inline constexpr std::string_view kDepositSpecification = "deposit_specification";
inline constexpr std::string_view kIntegrationsConfig = "integrations_config";
inline constexpr std::string_view kCashRegisterNotices = "cash_register_notices";
// Being a key and not a bucket, it has no place in kSetSubBuckets.
inline constexpr std::string_view kCashRegisterConfigKey = "cash_register_config";  // in the set bucket itself
// Singular, where its sub-bucket furs_certificates is plural, so the rule that a singleton's key
// is its bucket's name does not hold here.
inline constexpr std::string_view kFursCertificateKey = "furs_certificate";
inline constexpr std::string_view kProducts = "products";
inline constexpr std::string_view kProductDisplayGroups = "product_display_groups";
inline constexpr std::string_view kSupergroupDisplayGroups = "supergroup_display_groups";
inline constexpr std::string_view kPriceLists = "price_lists";
// The items have a bucket of their own beside price_lists, so a price list and its items are
// separate records.
inline constexpr std::string_view kPriceListItems = "price_list_items";
inline constexpr std::string_view kModificators = "modificators";
inline constexpr std::string_view kPaymentTypes = "payment_types";
inline constexpr std::string_view kQuickPaymentTypes = "quick_payment_types";  // also its record's key
inline constexpr std::string_view kPredefinedDiscounts = "predefined_discounts";
inline constexpr std::string_view kVATGroups = "vat_groups";
inline constexpr std::string_view kWarehouses = "warehouses";
// Keys of root buckets held once.
inline constexpr std::string_view kCashRegisterStatusKey = "cash_register_status";
inline constexpr std::string_view kCashRegisterDeletedKey = "cash_register_deleted";
// An exception to keys named after their bucket: the bucket is server_time, the key just "time".
inline constexpr std::string_view kServerTimeKey = "time";

using SubBucket = std::pair<std::string_view, std::string_view>;  // (root bucket, its sub-bucket)

// Made by the first-run initialisation, in this order.
inline constexpr std::array kBaseRootBuckets = {kOpenTabs,         kTabArchives, kCounters,          kConfig,
                                                kOpenTables,       kIssuedBills, kIssuedBillsIndexes, kDeletedProducts,
                                                kIssuedBillsMeta,  kTimeLog,     kTimeLogIndexes};
// Each root named here must also be in kBaseRootBuckets, since a sub-bucket needs its root first.
// The entries spell out SubBucket because the array's type and length are deduced from them. All
// five pairs come again in kSchemaSubBuckets.
inline constexpr std::array kBaseSubBuckets = {
    SubBucket{kIssuedBillsIndexes, kUnsyncedIndex}, SubBucket{kIssuedBillsIndexes, kTimestampIndex},
    SubBucket{kTimeLogIndexes, kLastLog}, SubBucket{kTimeLogIndexes, kLastStartWork},
    SubBucket{kTimeLogIndexes, kLastStartLunch}};

// The sub-buckets of a catalogue set, in the order of the schema set-up.
inline constexpr std::array<std::string_view, 30> kSetSubBuckets = {
    "predefined_discounts", "cash_register", "furs_certificates", "web_config", "printer_config", "employees",
    "hotel_rooms", "modificators", "payment_types", "quick_payment_types", "price_lists", "price_list_items",
    "supergroup_display_groups", "product_display_groups", "products", "vat_groups", "warehouses",
    "work_premises", "logos", "tips_configuration", "course_menu_configuration",
    "returnable_packaging_configuration", "wolt_configuration", "table_color_configuration",
    "resvo_configuration", "resvo_reserved_tables", "deposit_specification_configuration",
    "integrations_config", "deposit_specification", "cash_register_notices"};

// The root buckets of the schema set-up, in its order.
inline constexpr std::array kSchemaRootBuckets = {
    kOpenTabs,          kTabArchives,         kTabArchivesIndexes,        kCounters,
    kConfig,            kOpenTables,          kIssuedBills,               kReversalBills,
    kIssuedBillsIndexes, kDeletedProducts,    kDeletedProductsIndexes,    kIssuedBillsMeta,
    kTimeLog,           kTimeLogIndexes,      kBuyerMigrations,           kBuyers,
    kProcessPayments,   kServerTime,          kCashRegister,              kEmployeeTimeEvents,
    kEmployeeTimeEventsIndexes, kMojeKarteSlips, kSlips,                  kIndexes,
    kWoltOrderBills,    kReturnablePackaging, kReturnablePackagingIssuedBills, kReturnablePackagingIndexes,
    kCashRegisterJournalEvents, kGasStationJournalEvents};

// The index sub-buckets of the schema set-up, in its order.
inline constexpr std::array kSchemaSubBuckets = {
    SubBucket{kTabArchivesIndexes, kTimestampIndex},       SubBucket{kDeletedProductsIndexes, kTimestampIndex},
    SubBucket{kIssuedBillsIndexes, kUnsyncedIndex},        SubBucket{kIssuedBillsIndexes, kTimestampIndex},
    SubBucket{kIssuedBillsIndexes, kBillIdentifier},       SubBucket{kTimeLogIndexes, kLastLog},
    SubBucket{kTimeLogIndexes, kLastStartWork},            SubBucket{kTimeLogIndexes, kLastStartLunch},
    SubBucket{kEmployeeTimeEventsIndexes, kTimestampIndex}, SubBucket{kIndexes, kOpenTabsByTableIdIndex},
    SubBucket{kReturnablePackagingIndexes, kTimestampIndex}};

}  // namespace BoltDB
