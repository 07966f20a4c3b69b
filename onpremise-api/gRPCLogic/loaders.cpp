// The data-set loaders of the full refresh: one remote call, the converter, one store write per data set.
// Nothing is written unless the whole reply converted, so a data set is either whole in the spare set or
// absent from it.
#include <algorithm>
#include <string>
#include <utility>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/course_menus.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/delivery_platform.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/deposits_packaging.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/display_groups.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/payment_types.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/premises_notices.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/price_lists.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_configuration.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_settings.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/staff_buyers.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/tax_groups.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "onpremise-api/services/SentryTags/sentry_tags.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using InternalErrors::ErrEmptyDocument;
using platform::Context;
using platform::Fail;
using platform::Result;
using platform::tracing::StartSpan;

// The converted records written by `write`; a conversion failure writes nothing.
template <class T, class Write>
Result<void> written(DataConversion::Partial<T> converted, Write&& write) {
  // A Partial has a value and an error side by side, so Ok() must be asked first: whatever the
  // value holds beside an error is dropped here and never reaches the store.
  if (!converted.Ok()) return Fail(std::move(converted.Err));
  // The value is handed over as a modifiable lvalue, which lets a writer taking auto& adjust the
  // records in place before storing them, as the two payment type loaders do.
  return write(converted.Value);
}
// Overload for converters that return a Result instead of a Partial. The converter's return type
// picks the overload, so the loaders call both the same way.
template <class T, class Write>
Result<void> written(Result<T> converted, Write&& write) {
  // The error is wrapped again because the incoming Result holds a T while the returned one holds
  // nothing.
  if (!converted) return Fail(converted.error());
  return write(*converted);
}

// The same, for the loaders that report a conversion failure themselves.
template <class T, class Write>
Result<void> writtenReported(const Context& ctx, Result<T> converted, Write&& write) {
  // The error has to be captured before the next line moves the result away. Only a conversion
  // failure is reported here: an error of the store write is just returned.
  if (!converted) CustomSentry::CaptureError(ctx, converted.error());
  return written(std::move(converted), std::forward<Write>(write));
}

}  // namespace

// Calls a remote method that needs no arguments: Request is deduced from the member pointer and
// sent default-constructed. A failed call is reported here, once, so the loaders only pass the
// error on; capturing it again in a loader would report it twice. A call whose request carries
// fields has to use call directly, as GetBuyersDeltaPageGrpc does.
template <class Reply, class Request>
Result<Reply> CloudLink::fetch(const Context& ctx, std::string_view method,
                                Result<Reply> (Client::*op)(grpc::ClientContext&, const Request&)) {
  // The method name and the member pointer are passed separately and nothing ties them together,
  // so a loader copied for a new data set needs both changed.
  auto reply = call(ctx, method, op, Request());
  if (!reply) CustomSentry::CaptureError(ctx, reply.error());
  return reply;
}

// Fetches the register through GetCashRegisterFullDataGrpc, stores it and answers its printer id.
// The id comes back only after the write succeeded, so a caller holding one knows that the record
// was stored.
Result<platform::ObjectId> CloudLink::GetCashRegisterGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetCashRegisterGrpc", kSpanType);
  auto cashRegister = GetCashRegisterFullDataGrpc(span.Ctx());
  if (!cashRegister) return Fail(cashRegister.error());
  // The database name comes before the record here, while most of the store's Create calls in
  // these loaders take it last.
  if (auto stored = db_->CreateCashRegister(span.Ctx(), database, *cashRegister); !stored) {
    return Fail(stored.error());
  }
  return cashRegister->PrinterId;
}

// Fetches and converts the register without storing it, for callers that need the record itself.
// GetCashRegisterGrpc adds the write.
Result<DataStructures::CashRegisterWithBusinessUnit> CloudLink::GetCashRegisterFullDataGrpc(const Context& ctx) {
  auto span = StartSpan(ctx, "GetCashRegisterFullDataGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetCashRegister", &Client::GetCashRegister);
  if (!reply) return Fail(reply.error());
  auto cashRegister = TarnoGrpcToStruct::ConvertCashRegisterWithBusinessUnit(span.Ctx(), *reply);
  // The tags are set only from a record that converted. This happens before GetCashRegisterGrpc
  // writes to the store, so the new tags stay even when that write fails.
  if (cashRegister) SentryTags::SetCashRegisterData(*cashRegister);
  return cashRegister;
}

Result<void> CloudLink::GetWorkPremisesGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetWorkPremisesGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetWorkPremises", &Client::GetWorkPremises);
  if (!reply) return Fail(reply.error());
  // A reply without rooms is a failure, not an empty data set: the loader stops before the store
  // is touched, and the caller gets ErrEmptyDocument.
  if (reply->rooms().empty()) return Fail(ErrEmptyDocument);
  // The lambda borrows span and database by reference. That holds because written calls it before
  // returning and keeps no copy; a writer run later would find both gone.
  return written(TarnoGrpcToStruct::ConvertRooms(span.Ctx(), reply->rooms()),
                 [&](const auto& rooms) { return db_->CreateWorkPremises(span.Ctx(), rooms, database); });
}

Result<void> CloudLink::GetHotelRoomsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetHotelRoomsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetHotelRooms", &Client::GetHotelRooms);
  if (!reply) return Fail(reply.error());
  // There is no check for an empty list, unlike the work premises: a reply with no hotel rooms
  // goes through the converter and, if that succeeds, on to the store.
  return written(TarnoGrpcToStruct::ConvertHotelRooms(span.Ctx(), reply->hotel_rooms()),
                 [&](const auto& rooms) { return db_->CreateHotelRooms(span.Ctx(), rooms, database); });
}

Result<void> CloudLink::GetWarehousesGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetWarehousesGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetWarehouses", &Client::GetWarehouses);
  if (!reply) return Fail(reply.error());
  // No warehouses is an error, as with the work premises, and leaves the store as it was.
  if (reply->warehouses().empty()) return Fail(ErrEmptyDocument);
  return written(TarnoGrpcToStruct::ConvertWarehouses(span.Ctx(), reply->warehouses()),
                 [&](const auto& warehouses) { return db_->CreateWarehouses(span.Ctx(), warehouses, database); });
}

Result<void> CloudLink::GetTableColorConfiguration(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetTableColorConfiguration", kSpanType);
  auto reply = fetch(span.Ctx(), "GetTableColorConfiguration", &Client::GetTableColorConfiguration);
  if (!reply) return Fail(reply.error());
  // The one setting is copied straight from the reply, so there is no conversion that could fail
  // between the call and the write.
  DataStructures::TableColorConfig config;
  config.ColorType = reply->table_color();
  return db_->CreateTableColorConfiguration(span.Ctx(), config, database);
}

Result<void> CloudLink::GetModificatorsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetModificatorsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetModificators", &Client::GetModificators);
  if (!reply) return Fail(reply.error());
  // No modificators is a normal answer: the loader succeeds without calling the store, so success
  // here does not prove that a record was written.
  if (reply->modificators().empty()) return {};
  return written(TarnoGrpcToStruct::ConvertModificators(span.Ctx(), reply->modificators()),
                 [&](const auto& modificators) { return db_->CreateModificators(span.Ctx(), modificators, database); });
}

Result<void> CloudLink::GetReturnablePackagingConfiguration(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetReturnablePackagingConfiguration", kSpanType);
  auto reply = fetch(span.Ctx(), "GetReturnablePackagingConfiguration", &Client::GetReturnablePackagingConfiguration);
  if (!reply) return Fail(reply.error());
  // The converter takes a pointer to the reply held inside the Result. It cannot be null, as a
  // failed call has already returned above.
  return written(TarnoGrpcToStruct::ConvertReturnablePackagingConfiguration(&*reply), [&](const auto& config) {
    return db_->CreateReturnablePackagingConfiguration(span.Ctx(), config, database);
  });
}

Result<void> CloudLink::GetPrinterConfigsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetPrinterConfigsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetPrinterConfigs", &Client::GetPrinterConfigs);
  if (!reply) return Fail(reply.error());
  // An empty list answers ErrNotFound here, where the other loaders that refuse one answer
  // ErrEmptyDocument. Code that tells the two errors apart depends on this difference.
  if (reply->printer_configs().empty()) return Fail(InternalErrors::ErrNotFound);
  return written(TarnoGrpcToStruct::ConvertPrinterConfigs(span.Ctx(), reply->printer_configs()),
                 [&](const auto& printers) { return db_->CreatePrinterConfigs(span.Ctx(), printers, database); });
}

Result<void> CloudLink::GetLogos(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetLogos", kSpanType);
  auto reply = fetch(span.Ctx(), "GetLogos", &Client::GetLogos);
  if (!reply) return Fail(reply.error());
  // An empty logo list is not refused. The store call takes the database name before the logos,
  // the reverse of most writers here.
  return written(TarnoGrpcToStruct::ConvertLogos(span.Ctx(), reply->logos()),
                 [&](const auto& logos) { return db_->CreateLogos(span.Ctx(), database, logos); });
}

Result<void> CloudLink::GetCashRegisterConfig(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetCashRegisterConfig", kSpanType);
  // The remote method has a longer name than the loader and its span, so the two have to be
  // searched for separately when following a call.
  auto reply = fetch(span.Ctx(), "GetCashRegisterConfiguration", &Client::GetCashRegisterConfiguration);
  if (!reply) return Fail(reply.error());
  return written(TarnoGrpcToStruct::ConvertCashRegisterConfig(span.Ctx(), *reply),
                 [&](const auto& config) { return db_->CreateCashRegisterConfig(span.Ctx(), config, database); });
}

// Stores the employees and then derives the time-limited permission flag from them. Both steps
// must succeed for the loader to succeed.
Result<void> CloudLink::GetEmployeesGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetEmployeesGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetEmployees", &Client::GetEmployees);
  if (!reply) return Fail(reply.error());
  if (reply->employees().empty()) return Fail(ErrEmptyDocument);
  // The write has to come before the flag is set, because the flag is worked out from the
  // employees read back from this same database, not from the reply.
  auto stored =
      written(TarnoGrpcToStruct::ConvertEmployees(span.Ctx(), reply->employees()),
              [&](const auto& employees) { return db_->CreateEmployees(span.Ctx(), employees, database); });
  // When the employees were not stored, the flag keeps its former value.
  if (!stored) return stored;
  // A failure in this step fails the loader although the employees are already written; nothing
  // takes them back.
  return setTimeLimitedPermissionEnabledGlobalVariable(span.Ctx(), database);
}

Result<void> CloudLink::GetPaymentTypesGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetPaymentTypesGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetPaymentTypes", &Client::GetPaymentTypes);
  if (!reply) return Fail(reply.error());
  if (reply->payment_types().empty()) return Fail(ErrEmptyDocument);
  // The parameter is auto& and not const, since the records are changed before they are stored.
  return written(TarnoGrpcToStruct::ConvertPaymentTypes(span.Ctx(), reply->payment_types()), [&](auto& types) {
    // The position in the converted list becomes the sort index, replacing any value the converter
    // set: three types get 0, 1 and 2. Reordering the list before this loop would therefore change
    // the stored order.
    for (std::size_t i = 0; i < types.size(); ++i) types[i].SortIndex = static_cast<std::int64_t>(i);
    return db_->CreatePaymentTypes(span.Ctx(), types, database);
  });
}

Result<void> CloudLink::GetQuickPaymentTypesGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetQuickPaymentTypesGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetQuickPaymentTypes", &Client::GetQuickPaymentTypes);
  if (!reply) return Fail(reply.error());
  // Switched-off quick payments are answered like an empty data set: an error, with nothing
  // converted or written, even if the reply lists payment types.
  if (!reply->enabled()) return Fail(ErrEmptyDocument);
  return written(TarnoGrpcToStruct::ConvertQuickPaymentTypesConfig(span.Ctx(), *reply), [&](auto& config) {
    // Here the indexes from the reply decide the order, whereas GetPaymentTypesGrpc numbers by
    // position. The stable sort keeps entries with equal indexes in their received order: A, B and
    // C with indexes 2, 1 and 1 are stored as B, C, A. A plain sort could swap B and C.
    std::stable_sort(config.PaymentTypes.begin(), config.PaymentTypes.end(),
                     [](const auto& a, const auto& b) { return a.SortIndex < b.SortIndex; });
    return db_->CreateQuickPaymentTypes(span.Ctx(), config, database);
  });
}

Result<void> CloudLink::GetPredefinedDiscountsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetPredefinedDiscountsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetPredefinedDiscounts", &Client::GetPredefinedDiscounts);
  if (!reply) return Fail(reply.error());
  // Having no predefined discounts is valid, so this succeeds without a write.
  if (reply->predefined_discounts().empty()) return {};
  return written(TarnoGrpcToStruct::ConvertPredefinedDiscounts(span.Ctx(), reply->predefined_discounts()),
                 [&](const auto& discounts) { return db_->CreatePredefinedDiscounts(span.Ctx(), discounts, database); });
}

// Works on the context it is given, with no span of its own.
Result<void> CloudLink::GetVATGroupsGrpc(const Context& ctx, const std::string& database) {
  auto reply = fetch(ctx, "GetVATGroups", &Client::GetVATGroups);
  if (!reply) return Fail(reply.error());
  // At least one VAT group is required; an empty list fails before conversion.
  if (reply->vat_groups().empty()) return Fail(ErrEmptyDocument);
  return written(TarnoGrpcToStruct::ConvertVatGroups(reply->vat_groups()),
                 [&](const auto& groups) { return db_->CreateVATGroups(ctx, groups, database); });
}

Result<void> CloudLink::GetProductsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetProductsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetProducts", &Client::GetProducts);
  if (!reply) return Fail(reply.error());
  // A register without products is treated as a failed load, not as an empty assortment.
  if (reply->products().empty()) return Fail(ErrEmptyDocument);
  return written(TarnoGrpcToStruct::ConvertProducts(span.Ctx(), reply->products()),
                 [&](const auto& products) { return db_->CreateProducts(span.Ctx(), products, database); });
}

Result<void> CloudLink::GetCertificate(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetCertificate", kSpanType);
  auto reply = fetch(span.Ctx(), "GetCertificate", &Client::GetCertificate);
  if (!reply) return Fail(reply.error());
  // A certificate that does not convert is both reported and returned, and nothing is stored.
  return writtenReported(span.Ctx(), TarnoGrpcToStruct::ConvertFursCertificate(span.Ctx(), *reply),
                         [&](const auto& certificate) { return db_->CreateCertificate(span.Ctx(), database, certificate); });
}

Result<void> CloudLink::GetSupergroupDisplayGroupsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetSupergroupDisplayGroupsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetSupergroupDisplayGroups", &Client::GetSupergroupDisplayGroups);
  if (!reply) return Fail(reply.error());
  // Supergroups are optional, so an empty list succeeds without a write; the product display
  // groups below are not, and fail when empty.
  if (reply->supergroup_display_groups().empty()) return {};
  return written(TarnoGrpcToStruct::ConvertSupergroupDisplayGroups(span.Ctx(), reply->supergroup_display_groups()),
                 [&](const auto& groups) { return db_->CreateSupergroupDisplayGroups(span.Ctx(), groups, database); });
}

Result<void> CloudLink::GetProductDisplayGroupsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetProductDisplayGroupsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetProductDisplayGroups", &Client::GetProductDisplayGroups);
  if (!reply) return Fail(reply.error());
  // Answers an error for an empty list, so the caller can tell it from a load that stored groups.
  if (reply->display_groups().empty()) return Fail(ErrEmptyDocument);
  return written(TarnoGrpcToStruct::ConvertDisplayGroups(span.Ctx(), reply->display_groups()),
                 [&](const auto& groups) { return db_->CreateProductDisplayGroups(span.Ctx(), groups, database); });
}

Result<void> CloudLink::GetPriceListsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetPriceListsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetPriceLists", &Client::GetPriceLists);
  if (!reply) return Fail(reply.error());
  // An empty reply fails here, and the prices themselves come by a separate call in
  // GetPriceListItemsGrpc.
  if (reply->price_lists().empty()) return Fail(ErrEmptyDocument);
  return written(TarnoGrpcToStruct::ConvertPriceLists(span.Ctx(), reply->price_lists()),
                 [&](const auto& lists) { return db_->CreatePriceLists(span.Ctx(), lists, database); });
}

Result<void> CloudLink::GetPriceListItemsGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetPriceListItemsGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetPriceListItems", &Client::GetPriceListItems);
  if (!reply) return Fail(reply.error());
  // Checked apart from the price lists: the lists may already be stored when this loader fails for
  // want of items.
  if (reply->items().empty()) return Fail(ErrEmptyDocument);
  return written(TarnoGrpcToStruct::ConvertPriceListItems(span.Ctx(), reply->items()),
                 [&](const auto& items) { return db_->CreatePriceListItems(span.Ctx(), items, database); });
}

Result<void> CloudLink::GetTipsConfiguration(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetTipsConfiguration", kSpanType);
  auto reply = fetch(span.Ctx(), "GetTipsConfiguration", &Client::GetTipsConfiguration);
  if (!reply) return Fail(reply.error());
  // A conversion failure is reported as well as returned, since written alone would only return
  // it.
  return writtenReported(span.Ctx(), TarnoGrpcToStruct::ConvertTipConfiguration(*reply),
                         [&](const auto& tips) { return db_->CreateTipConfiguration(span.Ctx(), tips, database); });
}

Result<void> CloudLink::GetCourseMenuConfiguration(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetCourseMenuConfiguration", kSpanType);
  auto reply = fetch(span.Ctx(), "GetCourseMenuConfiguration", &Client::GetCourseMenuConfiguration);
  if (!reply) return Fail(reply.error());
  // The converter's value goes straight into the store call, so the outcome of the loader after a
  // good reply is that of the write.
  return db_->CreateCourseMenuConfiguration(span.Ctx(), TarnoGrpcToStruct::ConvertCourseMenuConfiguration(&*reply),
                                            database);
}

Result<void> CloudLink::GetWoltConfiguration(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetWoltConfiguration", kSpanType);
  auto reply = fetch(span.Ctx(), "GetWoltConfiguration", &Client::GetWoltConfiguration);
  if (!reply) return Fail(reply.error());
  return db_->CreateWoltConfiguration(span.Ctx(), TarnoGrpcToStruct::ConvertWoltConfiguration(&*reply), database);
}

// Loads the buyers page by page and stores each page before asking for the next, so memory holds
// one page at a time. If the third page fails, the first two stay stored and the bills are not
// updated. The database name is ignored: neither store call here takes one.
Result<void> CloudLink::GetBuyersGrpc(const Context& ctx, const std::string&) {
  auto span = StartSpan(ctx, "GetBuyersGrpc", kSpanType);
  std::string pageToken;
  do {
    // The empty token asks for the first page, and each reply names the next one. The change mark
    // stays 0 throughout; only the token moves.
    auto page = GetBuyersDeltaPageGrpc(span.Ctx(), 0, pageToken);
    if (!page) return Fail(page.error());
    platform::List<DataStructures::Buyer> buyers;
    for (auto& buyer : page->Buyers) {
      // Deleted buyers are left out of the write. They are only skipped: nothing here removes a
      // buyer that the store already has. The flag is read before the buyer is moved.
      if (!buyer.Deleted) buyers.push_back(std::move(buyer));
    }
    // A page may hold nothing but deleted buyers. It then causes no write, but the loop still goes
    // on with its token.
    if (!buyers.empty()) {
      if (auto stored = db_->CreateBuyers(span.Ctx(), buyers); !stored) return stored;
    }
    // The token is kept outside the loop because page ends with each round while the condition
    // still needs it. Replies with the tokens "a", "b" and "" make three calls, and the empty one
    // ends the loop.
    pageToken = std::move(page->NextPageToken);
  } while (!pageToken.empty());
  // Runs once, after the last page is stored, and also when no buyer was written at all.
  return db_->UpdateBuyersOnBills(span.Ctx());
}

Result<void> CloudLink::GetIntegrationsConfig(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetIntegrationsConfig", kSpanType);
  auto reply = fetch(span.Ctx(), "GetIntegrationsConfig", &Client::GetIntegrationsConfig);
  if (!reply) return Fail(reply.error());
  // Conversion failures are reported here too; a failed store write is only returned.
  return writtenReported(span.Ctx(), TarnoGrpcToStruct::ConvertIntegrationsConfig(span.Ctx(), *reply),
                         [&](const auto& config) { return db_->CreateIntegrationsConfig(span.Ctx(), config, database); });
}

Result<void> CloudLink::GetDepositSpecificationConfigurationGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetDepositSpecificationConfigurationGrpc", kSpanType);
  auto reply =
      fetch(span.Ctx(), "GetDepositSpecificationConfiguration", &Client::GetDepositSpecificationConfiguration);
  if (!reply) return Fail(reply.error());
  // The whole reply is converted, not a list within it, so there is no empty case to turn away.
  return written(TarnoGrpcToStruct::ConvertDepositSpecificationConfig(span.Ctx(), *reply), [&](const auto& config) {
    return db_->CreateDepositSpecificationConfiguration(span.Ctx(), config, database);
  });
}

// The request goes empty: the refresh only takes the cloud's cash-ups of the day, it sends none.
Result<void> CloudLink::GetDepositSpecificationGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetDepositSpecificationGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetDepositSpecificationsForToday", &Client::GetDepositSpecificationsForToday);
  if (!reply) return Fail(reply.error());
  // A day without cash-ups is not an error: the empty list is passed on like any other.
  return written(TarnoGrpcToStruct::ConvertDepositSpecifications(span.Ctx(), reply->deposit_specifications()),
                 [&](const auto& records) { return db_->CreateDepositSpecifications(span.Ctx(), records, database); });
}

Result<void> CloudLink::GetCashRegisterNoticesGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetCashRegisterNoticesGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetCashRegisterNotices", &Client::GetCashRegisterNotices);
  if (!reply) return Fail(reply.error());
  // Notices go to a replacing store call, and an empty reply is not stopped before it.
  return written(TarnoGrpcToStruct::ConvertCashRegisterNotices(span.Ctx(), &*reply), [&](const auto& notices) {
    return db_->ReplaceCashRegisterNotices(span.Ctx(), notices, database);
  });
}

Result<void> CloudLink::GetResvoConfiguration(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetResvoConfiguration", kSpanType);
  auto reply = fetch(span.Ctx(), "GetResvoConfiguration", &Client::GetResvoConfiguration);
  if (!reply) return Fail(reply.error());
  // Both settings are copied by hand, without a converter. A field added to the configuration
  // keeps its default until it is copied here as well.
  DataStructures::ResvoConfiguration config;
  config.Active = reply->active();
  config.ShowReservedTablesBeforeDuration = reply->show_reserved_tables_before_duration();
  return db_->CreateResvoConfiguration(span.Ctx(), config, database);
}

// Takes no database name, unlike the data-set loaders: the counters are merged through the store,
// not created in a named set.
Result<void> CloudLink::GetCounters(const Context& ctx) {
  auto span = StartSpan(ctx, "GetCounters", kSpanType);
  auto reply = fetch(span.Ctx(), "GetCounters", &Client::GetCounters);
  if (!reply) return Fail(reply.error());
  return db_->MergeCounters(span.Ctx(), TarnoGrpcToStruct::ConvertCounters(span.Ctx(), reply->counters()));
}

Result<void> CloudLink::GetWebConfigGrpc(const Context& ctx, const std::string& database) {
  auto span = StartSpan(ctx, "GetWebConfigGrpc", kSpanType);
  auto reply = fetch(span.Ctx(), "GetWebConfig", &Client::GetWebConfig);
  if (!reply) return Fail(reply.error());
  // A conversion failure is returned without being reported here, unlike the integrations
  // configuration.
  return written(TarnoGrpcToStruct::ConvertWebConfig(span.Ctx(), *reply),
                 [&](const auto& config) { return db_->CreateWebConfig(span.Ctx(), config, database); });
}

// Fetches one page of buyers and stores nothing. Deleted buyers stay in the page with their mark,
// so the caller decides what to do with them; GetBuyersGrpc drops them.
Result<Seams::BuyersDeltaPage> CloudLink::GetBuyersDeltaPageGrpc(
    const Context& ctx, std::int64_t changedSince, const std::string& pageToken) {
  auto span = StartSpan(ctx, "GetBuyersDeltaPageGrpc", kSpanType);
  pb::GetBuyersDeltaRequest request;
  request.set_changed_since(changedSince);
  request.set_page_token(pageToken);
  // Uses call directly, as fetch could only send an empty request. The error report that fetch
  // would make is therefore made here.
  auto reply = call(span.Ctx(), "GetBuyersDelta", &Client::GetBuyersDelta, request);
  if (!reply) {
    CustomSentry::CaptureError(span.Ctx(), reply.error());
    return Fail(reply.error());
  }
  platform::List<DataStructures::Buyer> buyers;
  // An empty page skips the converter but still returns its token, so a caller following the
  // tokens does not stop early.
  if (!reply->buyers().empty()) {
    auto converted = TarnoGrpcToStruct::ConvertBuyers(span.Ctx(), reply->buyers());
    // One failed conversion fails the whole page, and its token is lost with it. The caller cannot
    // move on to the next page from here.
    if (!converted.Ok()) return Fail(std::move(converted.Err));
    buyers = std::move(converted.Value);
  }
  // The token is moved out of the reply, which is not used again afterwards.
  return Seams::BuyersDeltaPage{std::move(buyers), std::move(*reply->mutable_next_page_token())};
}

// Works out one flag for the whole link from the employees stored in the given database. If they
// cannot be read, the flag stays as it was.
Result<void> CloudLink::setTimeLimitedPermissionEnabledGlobalVariable(const Context& ctx,
                                                                      const std::string& database) {
  auto span = StartSpan(ctx, "setTimeLimitedPermissionEnabledGlobalVariable", kSpanType);
  auto employees = db_->GetEmployees(span.Ctx(), database);
  if (!employees) return Fail(employees.error());
  // One matching employee is enough: with three employees of whom one has this type, the flag is
  // true. With none, or with an empty list, it is false, so a flag set by an earlier load is also
  // cleared. No permission other than EditOrderedProducts counts.
  const bool limited = std::any_of(employees->begin(), employees->end(), [](const DataStructures::Employee& e) {
    return e.EmployeePermissionGroup.TimeLimitedPermissions.EditOrderedProducts.Type == "enabled_for_limited_time";
  });
  // The scan is finished before the lock is taken, so the mutex is held for the store alone.
  // Locking and unlocking are separate calls without a guard: a return added between them would
  // leave the mutex locked.
  mutexLock_->LockTimeLimitedPermissionMutex();
  timeLimitedPermissionEnabled_.store(limited);
  mutexLock_->UnlockTimeLimitedPermissionMutex();
  return {};
}

}  // namespace gRPCLogic
