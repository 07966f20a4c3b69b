// Delivery-platform and reservation operations against the fake cloud with a real store: the request each
// sends, the order answers kept under their platform id, the replacement of the active orders, the reason
// a rejection carries, and failed calls.
#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/support/sanitizers.h"

namespace gRPCLogic::remote_delivery_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using DataStructures::WoltOrderBill;
using platform::Result;

// The status a failing method answers with; the code UNAVAILABLE must still be readable from the
// error that the link hands back after reporting it.
const grpc::Status kDown(grpc::StatusCode::UNAVAILABLE, "cloud down");
// The zero time in Unix seconds, as the cloud receives a time that was never set.
constexpr std::int64_t kZeroTime = -62135596800;
// A well-formed product id, so that the missing option group is what makes the unreadable order
// fail.
const std::string kProduct = "65f000000000000000000b06";
const std::string kMissingItems = "Zmanjkalo je sestavin";
// Letters outside ASCII: the text has to pass through the store's configuration and the request
// unchanged to match.
const std::string kTooBusy = "Preveč naročil";

// An order as the cloud answers it; it converts.
pb::WoltOrderBill OrderMessage(const std::string& woltId, const std::string& notes = "") {
  pb::WoltOrderBill order;
  // The uuid is derived as in StoreOrder: "w-1" gives "uuid-w-1" in both, so a cloud answer and a
  // seeded order stand for the same order and differ in their notes.
  order.set_uuid("uuid-" + woltId);
  order.set_wolt_id(woltId);
  order.set_notes(notes);
  // StoreOrder does not set this flag, so finding it as UpdatedAfterAccept in an answer shows that
  // the value came from the cloud's message.
  order.set_update_after_accept(true);
  order.set_is_valid(true);
  return order;
}

// An order with a selected option that names no option group: it does not convert.
pb::WoltOrderBill UnreadableOrderMessage(const std::string& woltId) {
  auto order = OrderMessage(woltId);
  order.add_products()->add_selected_options()->set_product_id(kProduct);
  return order;
}

// Keeps the given sequence, which the tests rely on to place a readable order before an unreadable
// one.
pb::WoltOrderBills OrdersMessage(std::initializer_list<pb::WoltOrderBill> orders) {
  pb::WoltOrderBills reply;
  for (const auto& order : orders) *reply.add_wolt_order_bills() = order;
  return reply;
}

// Checks a received request against the text form of the one expected.
using RequestCheck = std::function<void(const fake_cloud::FakeCloudCall&)>;
// The message type is named by the caller, since nothing in the arguments lets it be deduced. An
// empty text stands for a message with no field set.
template <class Message>
RequestCheck Expect(const std::string& text) {
  // The text is captured by value because the check runs long after Expect has returned, when the
  // case table is walked.
  return [text](const fake_cloud::FakeCloudCall& call) {
    Message want;
    // A fatal assertion returns from the lambda only: on a text that does not parse, the
    // comparison is skipped and the calling loop goes on to its own checks.
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &want)) << text;
    const auto got = call.Request<Message>();
    // Repeated fields are compared in sequence, so menu items or options sent in another order
    // fail. A field the expected text leaves out must be unset in the request too, which is how
    // "sends the pickup time only" is checked.
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(want, got))
        << "want {" << want.ShortDebugString() << "} got {" << got.ShortDebugString() << "}";
  };
}

// Runs each test against a connected link. The helpers write to and read from the store directly,
// past the link, so what a test seeds or checks does not depend on the code under test.
class RemoteDeliveryTest : public CloudLinkTest {
 protected:
  // The base must be set up before Connect. Connecting makes calls of its own, so a count over all
  // calls has to start from a snapshot taken afterwards.
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
  }

  // The platform configuration of the set in use, with an empty closing-soon text.
  void StoreWoltConfig() {
    DataStructures::WoltConfig config;
    config.RejectReasonMissingItems = kMissingItems;
    // Left empty on purpose: a rejection for closing soon must then go out with an empty reason
    // and not fall back to the front end's "closing-soon".
    config.RejectReasonVenueClosingSoon = "";
    config.RejectReasonTooBusy = kTooBusy;
    config.WoltEnabled = true;
    // Stored under the set in use because RejectWoltOrder looks the configuration up by the
    // database's CurrentlyUsedDatabase; under another name it would not be found.
    ASSERT_TRUE(db_->CreateWoltConfiguration(ctx_, config, kSet));
  }

  // Creates the order or replaces the one with the same platform id, through the same store call
  // that keeps the cloud's answers.
  void StoreOrder(const std::string& woltId, const std::string& notes) {
    WoltOrderBill order;
    order.Uuid = "uuid-" + woltId;
    order.WoltId = woltId;
    order.Notes = notes;
    ASSERT_TRUE(db_->UpdateWoltOrderBill(ctx_, order));
  }

  // The stored orders as platform id -> notes.
  std::map<std::string, std::string> StoredOrders() {
    // A map makes the comparison independent of the sequence in which the store lists its orders.
    std::map<std::string, std::string> out;
    auto orders = db_->GetWoltOrderBills(ctx_);
    // Not a fatal assertion, as those cannot be used in a function that returns a value; hence the
    // separate test before the loop.
    EXPECT_TRUE(orders) << orders.error().Message();
    if (orders) {
      for (const auto& order : *orders) out[order.WoltId] = order.Notes;
    }
    return out;
  }
};

// ---- what goes out ----

TEST_F(RemoteDeliveryTest, EachOperationSendsItsRequestToItsMethodWithinThirtySeconds) {
  // The reject case needs this: RejectWoltOrder reads the configuration first and gives up without
  // a call if there is none.
  StoreWoltConfig();
  // These six store their answer, so it must convert and carry a platform id. The other methods
  // get by without a prepared reply.
  for (const char* method : {"AcceptWoltOrder", "AcceptWoltOrderSelfDelivery", "RejectWoltOrder",
                             "ConfirmWoltPreorder", "MarkWoltOrderAsReady", "MarkWoltOrderAsDelivered"}) {
    cloud_->SetReply(method, OrderMessage("w-1"));
  }
  // Two different times, 5400 seconds apart, so that a mix-up shows: a plain accept must carry t1
  // as pickup time and a self-delivery accept t2 as delivery time.
  const auto t1 = At("2026-03-02T10:00:00Z");  // 1772445600
  const auto t2 = At("2026-03-02T11:30:00Z");  // 1772451000
  const auto callsBefore = cloud_->Calls().size();  // those of the dial's download
  using Run = std::function<bool(CloudLink&, const platform::Context&)>;
  // The method is the name the cloud sees, which can differ from the link's: GetWoltVenueData
  // calls GetVenueStatus, and UpdateWoltVenueOpeningStatus calls UpdateVenueOnline.
  struct Case {
    std::string name;
    std::string method;
    Run run;
    RequestCheck check;
  } cases[] = {
      {"reserved tables", "GetResvoReservedTables",
       [](auto& l, auto& c) { return bool(l.GetResvoReservedTables(c)); }, Expect<pb::Empty>("")},
      {"menu", "GetWoltMenu", [](auto& l, auto& c) { return bool(l.GetWoltMenu(c)); }, Expect<pb::Empty>("")},
      {"menu items in order, an unset until as the zero time", "UpdateWoltMenuItems",
       [&](auto& l, auto& c) {
         return bool(l.UpdateWoltMenuItems(c, {{"x-1", false, t1}, {"x-2", true, platform::Time()}}));
       },
       Expect<pb::WoltMenuChangeItems>(
           R"(items { external_id: "x-1" enabled: false disabled_until: 1772445600 }
              items { external_id: "x-2" enabled: true disabled_until: -62135596800 })")},
      {"no menu items still calls", "UpdateWoltMenuItems",
       [](auto& l, auto& c) { return bool(l.UpdateWoltMenuItems(c, {})); }, Expect<pb::WoltMenuChangeItems>("")},
      {"menu options in order", "UpdateWoltMenuOptions",
       [](auto& l, auto& c) { return bool(l.UpdateWoltMenuOptions(c, {{"o-1", true}, {"o-2", false}})); },
       Expect<pb::WoltMenuChangeOptions>(
           R"(options { external_id: "o-1" enabled: true } options { external_id: "o-2" enabled: false })")},
      {"accept sends the pickup time only", "AcceptWoltOrder",
       [&](auto& l, auto& c) { return bool(l.AcceptWoltOrder(c, {"w-1", t1, t2})); },
       Expect<pb::WoltAcceptOrder>(R"(wolt_id: "w-1" adjusted_pickup_time: 1772445600)")},
      {"accept with an unset pickup time", "AcceptWoltOrder",
       [&](auto& l, auto& c) { return bool(l.AcceptWoltOrder(c, {"w-1", platform::Time(), t2})); },
       Expect<pb::WoltAcceptOrder>(R"(wolt_id: "w-1" adjusted_pickup_time: -62135596800)")},
      {"self-delivery accept sends the delivery time only", "AcceptWoltOrderSelfDelivery",
       [&](auto& l, auto& c) { return bool(l.AcceptWoltOrderSelfDelivery(c, {"w-1", t1, t2})); },
       Expect<pb::WoltAcceptOrder>(R"(wolt_id: "w-1" total_delivery_time: 1772451000)")},
      {"self-delivery accept with an unset delivery time", "AcceptWoltOrderSelfDelivery",
       [&](auto& l, auto& c) { return bool(l.AcceptWoltOrderSelfDelivery(c, {"w-1", t1, platform::Time()})); },
       Expect<pb::WoltAcceptOrder>(R"(wolt_id: "w-1" total_delivery_time: -62135596800)")},
      {"reject", "RejectWoltOrder",
       [](auto& l, auto& c) { return bool(l.RejectWoltOrder(c, {"w-1", "other", "GENERIC"})); },
       Expect<pb::WoltUuidWithReason>(R"(id: "w-1" reason: "other" code: "GENERIC")")},
      {"pre-order confirmed with its duration's count", "ConfirmWoltPreorder",
       [](auto& l, auto& c) { return bool(l.ConfirmWoltPreorder(c, "w-1", platform::Duration(900))); },
       Expect<pb::WoltUuidWithDuration>(R"(id: "w-1" duration: 900)")},
      {"ready", "MarkWoltOrderAsReady", [](auto& l, auto& c) { return bool(l.MarkWoltOrderAsReady(c, "w-1")); },
       Expect<pb::WoltUuid>(R"(id: "w-1")")},
      {"delivered", "MarkWoltOrderAsDelivered",
       [](auto& l, auto& c) { return bool(l.MarkWoltOrderAsDelivered(c, "w-1")); },
       Expect<pb::WoltUuid>(R"(id: "w-1")")},
      {"active orders", "GetActiveWoltOrders", [](auto& l, auto& c) { return bool(l.GetActiveWoltOrders(c)); },
       Expect<pb::Empty>("")},
      {"orders since a time", "GetWoltOrdersFromTimestamp",
       [&](auto& l, auto& c) { return bool(l.GetWoltOrdersFromTimestamp(c, t1)); },
       Expect<pb::TimestampRequest>("timestamp: 1772445600")},
      {"orders since the zero time", "GetWoltOrdersFromTimestamp",
       [](auto& l, auto& c) { return bool(l.GetWoltOrdersFromTimestamp(c, platform::Time())); },
       Expect<pb::TimestampRequest>("timestamp: -62135596800")},
      {"venue data with an empty venue id", "GetVenueStatus",
       [](auto& l, auto& c) { return bool(l.GetWoltVenueData(c)); }, Expect<pb::WoltVenueId>(R"(venue_id: "")")},
      {"opening status with an empty venue id", "UpdateVenueOnline",
       [&](auto& l, auto& c) { return bool(l.UpdateWoltVenueOpeningStatus(c, {"offline", t1})); },
       Expect<pb::WoltVenueIdWithStatus>(R"(venue_id: "" status: "offline" until: 1772445600)")},
      {"opening status with an unset until", "UpdateVenueOnline",
       [](auto& l, auto& c) { return bool(l.UpdateWoltVenueOpeningStatus(c, {"online", platform::Time()})); },
       Expect<pb::WoltVenueIdWithStatus>(R"(status: "online" until: -62135596800)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted anew for each case because the log keeps growing: the second UpdateWoltMenuItems
    // case finds the call of the first already there.
    const auto before = cloud_->CallsTo(c.method).size();
    EXPECT_TRUE(c.run(*link_, ctx_));
    const auto calls = cloud_->CallsTo(c.method);
    // Fatal, since the lines below take the last call, which must exist and belong to this case.
    ASSERT_EQ(calls.size(), before + 1);
    c.check(calls.back());
    EXPECT_EQ(calls.back().Metadata("token"), "token-1");
    auto deadline = calls.back().DeadlineAfterArrival();
    // A call sent without a deadline has none to read, so this has to hold before the bounds are
    // checked.
    ASSERT_TRUE(deadline);
    // The transport carries a deadline as a time-out, rounded up a little, and works it out from a clock
    // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
    EXPECT_GT(*deadline, 29500ms);
    EXPECT_LT(*deadline, 30s + test_support::Slowed(500ms));
  }
  // The count per method cannot see a stray call to some other method; the total over all cases
  // can.
  EXPECT_EQ(cloud_->Calls().size() - callsBefore, std::size(cases)) << "one call each, nothing else";
  // Calls that succeed must not leave a report.
  EXPECT_EQ(reports_.Count(), 0u);
}

// ---- what comes back ----

TEST_F(RemoteDeliveryTest, OrderAnswersAreStoredUnderTheirPlatformIdUnlessTheyDoNotConvert) {
  // Needed by RejectWoltOrder alone, which would otherwise fail before it asks the cloud.
  StoreWoltConfig();
  using Run = std::function<Result<WoltOrderBill>(CloudLink&, const platform::Context&)>;
  // Returns the whole result, unlike the request test, because the order itself is compared with
  // the stored one.
  struct Case {
    std::string method;
    Run run;
  } cases[] = {
      {"AcceptWoltOrder", [](auto& l, auto& c) { return l.AcceptWoltOrder(c, {"w-1", {}, {}}); }},
      {"AcceptWoltOrderSelfDelivery", [](auto& l, auto& c) { return l.AcceptWoltOrderSelfDelivery(c, {"w-1", {}, {}}); }},
      {"RejectWoltOrder", [](auto& l, auto& c) { return l.RejectWoltOrder(c, {"w-1", "other", "GENERIC"}); }},
      {"ConfirmWoltPreorder", [](auto& l, auto& c) { return l.ConfirmWoltPreorder(c, "w-1", platform::Duration(60)); }},
      {"MarkWoltOrderAsReady", [](auto& l, auto& c) { return l.MarkWoltOrderAsReady(c, "w-1"); }},
      {"MarkWoltOrderAsDelivered", [](auto& l, auto& c) { return l.MarkWoltOrderAsDelivered(c, "w-1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // Seeded again for every method: the previous round leaves "from the cloud" under w-1, and an
    // operation that stored nothing would otherwise pass.
    StoreOrder("w-1", "as stored");
    // A bystander: storing one order's answer must leave the others alone, in contrast to
    // GetActiveWoltOrders, which replaces the whole set.
    StoreOrder("w-2", "another");

    // The cloud's version replaces the stored one and comes back as stored.
    cloud_->SetReply(c.method, OrderMessage("w-1", "from the cloud"));
    auto answered = c.run(*link_, ctx_);
    ASSERT_TRUE(answered) << answered.error().Message();
    EXPECT_EQ(answered->Notes, "from the cloud");
    EXPECT_TRUE(answered->UpdatedAfterAccept);
    auto stored = db_->GetWoltOrderBillByWoltId(ctx_, "w-1");
    ASSERT_TRUE(stored);
    // orderReply hands back the converted order without reading it again, so this comparison of
    // all fields shows that the stored form is the same as the returned one.
    EXPECT_EQ(*stored, *answered);
    EXPECT_EQ(StoredOrders(), (std::map<std::string, std::string>{{"w-1", "from the cloud"}, {"w-2", "another"}}));

    // An answer that does not convert fails unreported and leaves the stored version.
    cloud_->SetReply(c.method, UnreadableOrderMessage("w-1"));
    auto unreadable = c.run(*link_, ctx_);
    ASSERT_FALSE(unreadable);
    // The conversion's own message, passed on as it is: orderReply reports failed calls but not
    // failed conversions.
    EXPECT_EQ(unreadable.error().Message(), "the provided hex string is not a valid ObjectID");
    EXPECT_EQ(reports_.Count(), 0u);
    // Still the version from the first answer of this round, not the seeded "as stored".
    EXPECT_EQ(StoredOrders(), (std::map<std::string, std::string>{{"w-1", "from the cloud"}, {"w-2", "another"}}));

    // An order without a platform id has no place in the store: the store's error comes back.
    cloud_->SetReply(c.method, OrderMessage("", "nameless"));
    // This answer converts, so it reaches the last failure in orderReply: the write to the store.
    auto nameless = c.run(*link_, ctx_);
    ASSERT_FALSE(nameless);
    EXPECT_EQ(nameless.error().Message(), "key required");
    EXPECT_EQ(StoredOrders(), (std::map<std::string, std::string>{{"w-1", "from the cloud"}, {"w-2", "another"}}));
    // Without this the next method's check for zero reports would count the one left here.
    reports_.Clear();  // the store reports its own failure
  }
}

// Covers the three outcomes for a stored order: w-1 is missing from the answer and goes, w-2 is
// overwritten, w-3 is new.
TEST_F(RemoteDeliveryTest, ActiveOrdersReplaceTheStoredOnesAllOrNothing) {
  StoreOrder("w-1", "gone");
  StoreOrder("w-2", "old");

  cloud_->SetReply("GetActiveWoltOrders", OrdersMessage({OrderMessage("w-2", "new"), OrderMessage("w-3", "added")}));
  ASSERT_TRUE(link_->GetActiveWoltOrders(ctx_));
  EXPECT_EQ(StoredOrders(), (std::map<std::string, std::string>{{"w-2", "new"}, {"w-3", "added"}}));

  // One bad order among good ones changes nothing, reported or not.
  cloud_->SetReply("GetActiveWoltOrders", OrdersMessage({OrderMessage("w-4"), UnreadableOrderMessage("w-5")}));
  // w-4 converts and comes before the bad w-5. GetActiveWoltOrders looks at the conversion error
  // before it touches the store, so not even w-4 is written and the earlier set stays.
  auto bad = link_->GetActiveWoltOrders(ctx_);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "the provided hex string is not a valid ObjectID");
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_EQ(StoredOrders(), (std::map<std::string, std::string>{{"w-2", "new"}, {"w-3", "added"}}));

  // No active orders: none is kept.
  cloud_->SetReply("GetActiveWoltOrders", pb::WoltOrderBills());
  // An empty answer is a valid one and clears the store, whereas a failed call keeps what was
  // there.
  ASSERT_TRUE(link_->GetActiveWoltOrders(ctx_));
  EXPECT_TRUE(StoredOrders().empty());
}

// This query only hands the orders to the caller. Unlike the other order operations it never
// writes, so both the good and the bad answer must leave the store empty.
TEST_F(RemoteDeliveryTest, OrdersSinceATimeComeBackUnstored) {
  cloud_->SetReply("GetWoltOrdersFromTimestamp",
                   OrdersMessage({OrderMessage("w-1", "first"), OrderMessage("w-2", "second")}));
  auto orders = link_->GetWoltOrdersFromTimestamp(ctx_, At("2026-03-02T00:00:00Z"));
  ASSERT_TRUE(orders) << orders.error().Message();
  ASSERT_EQ(orders->size(), 2u);
  // One order is recognised by its id and the other by its notes, which also pins the cloud's
  // sequence.
  EXPECT_EQ((*orders)[0].WoltId, "w-1");
  EXPECT_EQ((*orders)[1].Notes, "second");
  EXPECT_TRUE(StoredOrders().empty());

  cloud_->SetReply("GetWoltOrdersFromTimestamp", OrdersMessage({OrderMessage("w-1"), UnreadableOrderMessage("w-2")}));
  auto bad = link_->GetWoltOrdersFromTimestamp(ctx_, At("2026-03-02T00:00:00Z"));
  // One unreadable order fails the whole list; the readable w-1 is not handed back as a partial
  // result.
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "the provided hex string is not a valid ObjectID");
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_TRUE(StoredOrders().empty());
}

TEST_F(RemoteDeliveryTest, TablesVenueAndMenuConvertAndTheOpeningStatusComesBackEmpty) {
  pb::ResvoReservedTables tables;
  auto* table = tables.add_tables();
  table->set_table_id("t-1");
  table->set_color("#ff0000");
  // Table times travel in milliseconds, unlike the seconds used in the requests: 1772445600000
  // must come out as Unix time 1772445600.
  table->set_date_from(1772445600000);
  table->set_date_to(1772451000000);
  tables.add_tables()->set_table_id("t-2");  // no colour: left out
  cloud_->SetReply("GetResvoReservedTables", tables);
  auto reserved = link_->GetResvoReservedTables(ctx_);
  ASSERT_TRUE(reserved) << reserved.error().Message();
  // Two tables were sent and one is left, so the entry without a colour is dropped without failing
  // the conversion.
  ASSERT_EQ(reserved->size(), 1u);
  EXPECT_EQ((*reserved)[0].TableId, "t-1");
  EXPECT_EQ((*reserved)[0].DateFrom.Unix(), 1772445600);
  EXPECT_EQ((*reserved)[0].DateTo.Unix(), 1772451000);

  // Only the status and the contact details are filled in; the parts left unset must not make the
  // conversion fail.
  pb::WoltVenueData venue;
  venue.mutable_status()->set_is_open(true);
  venue.mutable_contact_details()->set_phone("+386 1 000 000");
  cloud_->SetReply("GetVenueStatus", venue);
  auto data = link_->GetWoltVenueData(ctx_);
  ASSERT_TRUE(data) << data.error().Message();
  EXPECT_TRUE(data->Status.IsOpen);
  EXPECT_EQ(data->ContactDetails.Phone, "+386 1 000 000");

  pb::WoltMenuFrontend menu;
  menu.add_categories()->set_id("cat-1");
  cloud_->SetReply("GetWoltMenu", menu);
  auto got = link_->GetWoltMenu(ctx_);
  ASSERT_TRUE(got) << got.error().Message();
  ASSERT_EQ(got->Categories.size(), 1u);
  EXPECT_EQ(got->Categories[0].Id, "cat-1");

  // Filled with real values so that the check below means something: neither the status nor the
  // until text may appear in the result.
  pb::WoltVenueOnline online;
  online.set_status("ONLINE");
  online.set_until("2026-03-02T10:00:00Z");
  cloud_->SetReply("UpdateVenueOnline", online);
  auto status = link_->UpdateWoltVenueOpeningStatus(ctx_, {"online", At("2026-03-02T10:00:00Z")});
  ASSERT_TRUE(status) << status.error().Message();
  // A default value even on success, so a caller learns from it that the call went through, not
  // what the venue's status now is.
  EXPECT_EQ(*status, DataStructures::WoltVenueOpeningStatus{});
}

// ---- the rejection's reason ----

TEST_F(RemoteDeliveryTest, RejectionSendsTheConfiguredReasonForKnownCodesAndTooBusy) {
  StoreWoltConfig();
  cloud_->SetReply("RejectWoltOrder", OrderMessage("w-1"));
  // The reason and code come from the front end; wantReason is what must reach the cloud in place
  // of the reason.
  struct Case {
    std::string reason;
    std::string code;
    std::string wantReason;
  } cases[] = {
      {"missing-items", "ITEMS_UNAVAILABLE", kMissingItems},
      {"too-busy", "ITEMS_UNAVAILABLE", kMissingItems},  // the code decides first
      {"closing-soon", "VENUE_CLOSING_SOON", ""},        // configured empty: sent empty
      {"too-busy", "GENERIC", kTooBusy},
      {"other", "GENERIC", "other"},
      {"x", "items_unavailable", "x"},  // codes compare case included
      {"Too-Busy", "GENERIC", "Too-Busy"},
      {"", "VENUE_CLOSED", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason + " / " + c.code);
    ASSERT_TRUE(link_->RejectWoltOrder(ctx_, {"w-1", c.reason, c.code}));
    // The rejection has just succeeded, which takes a call, so the last one logged belongs to this
    // case.
    auto sent = cloud_->CallsTo("RejectWoltOrder").back().Request<pb::WoltUuidWithReason>();
    EXPECT_EQ(sent.id(), "w-1");
    EXPECT_EQ(sent.reason(), c.wantReason);
    // The code goes out untouched even where the reason is replaced: "too-busy" with "GENERIC"
    // sends the configured text, still under "GENERIC".
    EXPECT_EQ(sent.code(), c.code);
  }
}

// The configuration is loaded before the reason is looked at, so its absence stops any rejection,
// including one whose reason would go out as given.
TEST_F(RemoteDeliveryTest, RejectionWithoutAPlatformConfigurationSendsNothing) {
  auto rejected = link_->RejectWoltOrder(ctx_, {"w-1", "too-busy", "GENERIC"});
  ASSERT_FALSE(rejected);
  // The store's error must stay recognisable as not found.
  EXPECT_TRUE(rejected.error().Is(InternalErrors::ErrNotFound)) << rejected.error().Message();
  EXPECT_TRUE(cloud_->CallsTo("RejectWoltOrder").empty());
}

// ---- failed calls ----

TEST_F(RemoteDeliveryTest, FailedCallsAreReportedAndReturnedWithTheirStatusAndStoreNothing) {
  // Lets RejectWoltOrder get as far as the cloud, so that its failure is the call's and not a
  // missing configuration.
  StoreWoltConfig();
  StoreOrder("w-1", "as stored");
  using Run = std::function<platform::Error(CloudLink&, const platform::Context&)>;
  // Brings the different result types down to one, so that a single table can hold all operations.
  // Success becomes an empty error, which the loop then rejects.
  auto err = [](const auto& result) { return result ? platform::Error() : result.error(); };
  struct Case {
    std::string method;
    Run run;
  } cases[] = {
      {"GetResvoReservedTables", [&](auto& l, auto& c) { return err(l.GetResvoReservedTables(c)); }},
      {"GetWoltMenu", [&](auto& l, auto& c) { return err(l.GetWoltMenu(c)); }},
      {"UpdateWoltMenuItems", [&](auto& l, auto& c) { return err(l.UpdateWoltMenuItems(c, {{"x-1", true, {}}})); }},
      {"UpdateWoltMenuOptions", [&](auto& l, auto& c) { return err(l.UpdateWoltMenuOptions(c, {{"o-1", true}})); }},
      {"AcceptWoltOrder", [&](auto& l, auto& c) { return err(l.AcceptWoltOrder(c, {"w-1", {}, {}})); }},
      {"AcceptWoltOrderSelfDelivery",
       [&](auto& l, auto& c) { return err(l.AcceptWoltOrderSelfDelivery(c, {"w-1", {}, {}})); }},
      {"RejectWoltOrder", [&](auto& l, auto& c) { return err(l.RejectWoltOrder(c, {"w-1", "x", "GENERIC"})); }},
      {"ConfirmWoltPreorder",
       [&](auto& l, auto& c) { return err(l.ConfirmWoltPreorder(c, "w-1", platform::Duration(900))); }},
      {"MarkWoltOrderAsReady", [&](auto& l, auto& c) { return err(l.MarkWoltOrderAsReady(c, "w-1")); }},
      {"MarkWoltOrderAsDelivered", [&](auto& l, auto& c) { return err(l.MarkWoltOrderAsDelivered(c, "w-1")); }},
      {"GetActiveWoltOrders", [&](auto& l, auto& c) { return err(l.GetActiveWoltOrders(c)); }},
      {"GetWoltOrdersFromTimestamp",
       [&](auto& l, auto& c) { return err(l.GetWoltOrdersFromTimestamp(c, At("2026-03-02T00:00:00Z"))); }},
      {"GetVenueStatus", [&](auto& l, auto& c) { return err(l.GetWoltVenueData(c)); }},
      {"UpdateVenueOnline",
       [&](auto& l, auto& c) { return err(l.UpdateWoltVenueOpeningStatus(c, {"offline", At("2026-03-02T00:00:00Z")})); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    cloud_->SetStatus(c.method, kDown);
    // Cleared per case, so that the count of one below belongs to this call alone.
    reports_.Clear();
    auto failed = c.run(*link_, ctx_);
    ASSERT_FALSE(failed.Empty());
    // The reported error still carries the gRPC code, so callers can tell an unreachable cloud
    // from other failures.
    EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed), grpc::StatusCode::UNAVAILABLE);
    // Exactly one report per failed call: a second one on the way up would show here.
    EXPECT_EQ(reports_.Count(), 1u);
    // One attempt, with no retry. Each method occurs once in the table, so the plain count is
    // enough.
    EXPECT_EQ(cloud_->CallsTo(c.method).size(), 1u);
    // Matters most for GetActiveWoltOrders: it must return before the replacement, or an outage
    // would wipe the active orders.
    EXPECT_EQ(StoredOrders(), (std::map<std::string, std::string>{{"w-1", "as stored"}}));
  }
}

}  // namespace
}  // namespace gRPCLogic::remote_delivery_test
