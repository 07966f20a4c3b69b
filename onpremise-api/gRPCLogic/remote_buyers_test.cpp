// Buyers, cash-ups, returnable packaging and notices against the fake cloud with a real
// store: what each call sends (request, metadata, deadline), how each reply code and each reply that does
// not convert is answered, what is reported, and what reaches the store.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/deposits_packaging.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/support/sanitizers.h"

namespace gRPCLogic::remote_buyers_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using DataStructures::Buyer;
using Keys = std::vector<std::string>;

// Builds cloud messages and local records that convert as they stand, spoils one field where a
// failure is wanted, and runs them through `link_` in tables of cases. The usual round queues one
// answer on `cloud_`, makes the one call that uses it up, then compares the result, `reports_`
// and, where it matters, the store behind `db_`. Queueing and calling must stay paired, or an
// unused answer meets the next call of that method. Cases of one test share the cloud, the store
// and the reports, so counts are cleared and ids kept apart between them.
const grpc::Status kDown(grpc::StatusCode::UNAVAILABLE, "cloud down");
const std::string kNoDiscount(24, '0');
const std::string kBuyerHex = "0000000000000000000000a1";
const std::string kUnitHex = "0000000000000000000000b1";
const std::string kRegisterHex = "0000000000000000000000c1";
const std::string kEmployeeHex = "0000000000000000000000e1";

// Sets the discount id as well as the three arguments, because conversion rejects a buyer whose
// discount id is empty. Fields not set here keep their protobuf defaults.
pb::Buyer BuyerMessage(const std::string& id, const std::string& name, const std::string& taxNumber) {
  pb::Buyer buyer;
  buyer.set_id(id);
  buyer.set_name(name);
  buyer.set_tax_number(taxNumber);
  buyer.set_predefined_discount_id(kNoDiscount);
  return buyer;
}

// A buyer whose conversion fails: a buyer without a standing discount must say so with 24 zeros.
pb::Buyer BrokenBuyerMessage() {
  // Starting from a good message leaves the discount id as the only thing that can fail, so a test
  // that sees an error knows its cause.
  auto buyer = BuyerMessage(kBuyerHex, "Ana", "SI100");
  buyer.clear_predefined_discount_id();
  return buyer;
}

// `Edited` is true and the name differs from the names the programmed replies carry. A link method
// that echoed its argument in place of the cloud's buyer would therefore be caught by the checks
// on `Edited` and `Name`.
Buyer BuyerRecord() {
  Buyer buyer;
  buyer.Id = Id(kBuyerHex);
  buyer.Name = "Ana d.o.o.";
  buyer.TaxNumber = "SI12345678";
  buyer.Edited = true;
  return buyer;
}

// An issued bill as the cloud sends it, with everything its conversion requires.
pb::IssuedBill BillMessage(const std::string& uuid) {
  // The ids here must be full 24-digit hex strings. One test clears the logo id alone and expects
  // the whole bill to be rejected, so dropping an id from this helper can turn success cases into
  // failures.
  pb::IssuedBill bill;
  bill.set_id("0000000000000000000000f1");
  bill.set_uuid(uuid);
  bill.set_certificate_id("0000000000000000000000ce");
  bill.set_logo_id("000000000000000000000010");
  bill.set_timestamp(1700000000);
  bill.mutable_employee()->set_id(kEmployeeHex);
  bill.mutable_employee()->mutable_employee_permission_group()->set_id("0000000000000000000000e2");
  bill.mutable_buyer()->set_id(kBuyerHex);
  bill.mutable_buyer()->set_name("Ana d.o.o.");
  bill.mutable_buyer()->set_predefined_discount_id(kNoDiscount);
  return bill;
}

// Without a bill the sub-message stays unset. Reading it then yields protobuf's default instance,
// whose id is empty, and that is what makes `ChangeBuyerGrpc` fail on a code 0 reply with no bill.
pb::ConfirmationChangeBuyerIssuedBill ChangeReply(std::int64_t code, const std::string& message,
                                                  std::optional<pb::IssuedBill> bill) {
  pb::ConfirmationChangeBuyerIssuedBill reply;
  reply.set_error(code);
  reply.set_message(message);
  if (bill) *reply.mutable_issuedbill() = *bill;
  return reply;
}

// Leaving the buyer out keeps `has_buyer()` false. `GetBuyerData` checks that flag and answers an
// empty buyer, while `CreateBuyerGrpc` does not check it and fails in the conversion on the empty
// id.
pb::ConfirmationBuyer BuyerReply(std::int64_t code, const std::string& message, std::optional<pb::Buyer> buyer) {
  pb::ConfirmationBuyer reply;
  reply.set_error(code);
  reply.set_message(message);
  if (buyer) *reply.mutable_buyer() = *buyer;
  return reply;
}

// Creator and last editor are set both on the message and on its nested data. The exchange test
// clears the outer creator of one such message and expects that alone to fail the conversion.
pb::DepositSpecification DepositMessage(const std::string& id) {
  pb::DepositSpecification deposit;
  deposit.set_id(id);
  deposit.set_created_by(kEmployeeHex);
  deposit.set_last_edited_by(kEmployeeHex);
  deposit.mutable_data()->set_created_by(kEmployeeHex);
  deposit.mutable_data()->set_last_edited_by(kEmployeeHex);
  return deposit;
}

// The bill's id is derived from the packaging's, so "pack-1" belongs to "bill-pack-1"; the request
// test checks both and would notice the two being swapped.
DataStructures::ReturnablePackagingOnBill PackagingRecord(const std::string& uuid) {
  DataStructures::ReturnablePackagingOnBill packaging;
  packaging.UUId = uuid;
  packaging.BillUUId = "bill-" + uuid;
  packaging.Type = "issued_returnable_packaging";
  packaging.TotalPrice = 1'000000;
  packaging.Timestamp = At("2026-03-01T10:00:00Z");
  return packaging;
}

// The keys of records, for comparing lists.
template <class Records, class Key>
platform::Result<Keys> KeysOf(const platform::Result<Records>& records, Key key) {
  // The error is passed on unchanged, so callers can still read its gRPC status code after the
  // records have been reduced to keys.
  if (!records) return platform::Fail(records.error());
  Keys keys;
  // Keys keep the order and the duplicates of the records, so comparing two key lists also checks
  // the order in which the cloud sent them.
  for (const auto& record : *records) keys.push_back(key(record));
  return keys;
}

// Fixture whose tests start with a connected link. It adds readers that reduce what the store
// holds to a flag or a list of keys, so that the state before and after a call can be compared in
// one line.
class RemoteBuyersTest : public CloudLinkTest {
 protected:
  // An override replaces the base's set-up, so that has to be called by hand, and it comes before
  // `Connect`, which works on the fixture the base prepared.
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
  }

  // A lookup that fails for any reason counts as not stored; a true result therefore proves more
  // than a false one.
  bool Stored(const std::string& issuedBillUuid) { return db_->GetIssuedBillById(ctx_, issuedBillUuid).has_value(); }

  // Lists the packaging the store still holds as unsent: once "pack-1" has been sent it drops out
  // and only "pack-2" is left.
  Keys Unsent() {
    auto unsent = KeysOf(db_->GetAllReturnablePackagings(ctx_), [](const auto& p) { return p.UUId; });
    // Googletest's ASSERT macros return without a value and cannot be used in a function that
    // returns one. EXPECT records the failure instead, and the fallback below keeps the missing
    // result from being read.
    EXPECT_TRUE(unsent) << unsent.error().Message();
    return unsent.value_or(Keys{});
  }

  // Reads the register's own cash-ups of today as hex ids, in the store's order. A failed read is
  // recorded as a test failure and then looks like an empty list.
  Keys DepositsToday() {
    auto today = KeysOf(db_->GetDepositSpecificationsForToday(ctx_, kSet), [](const auto& d) { return d.Id.Hex(); });
    EXPECT_TRUE(today) << today.error().Message();
    return today.value_or(Keys{});
  }
};

// ---- requests ----

TEST_F(RemoteBuyersTest, EachOperationSendsItsRequestWithTheLinksMetadataAndDeadline) {
  // The link marks the packaging as sent in the store once the cloud has taken it, so the record
  // is put there first. Without it the request would still go out, but the call would end in a
  // not-found error.
  ASSERT_TRUE(db_->AddReturnablePackaging(ctx_, PackagingRecord("pack-1")));
  // `GetNew` takes the employee's id, which the first cash-up case expects to find again as
  // `created_by` in the request.
  DataStructures::DepositSpecification first = DataStructures::DepositSpecification::GetNew(Id(kEmployeeHex));
  first.Id = Id("0000000000000000000000d1");
  DataStructures::DepositSpecification second = first;
  // Only the id differs from the first cash-up, so the ids in the request show that both were sent
  // and in which order.
  second.Id = Id("0000000000000000000000d2");

  // One row per request: `invoke` makes the link call and `check` looks at what the fake cloud
  // recorded for it. `deadline` is the time allowed, which is 3 s for creating and looking up a
  // buyer and 30 s for the other rows. The lambdas capture locals by reference, so the table must
  // not outlive this test.
  struct Case {
    std::string method;
    std::chrono::milliseconds deadline;
    std::function<void()> invoke;
    std::function<void(const fake_cloud::FakeCloudCall&)> check;
  } cases[] = {
      {"CreateNewBuyer", 3s, [&] { (void)link_->CreateBuyerGrpc(ctx_, BuyerRecord()); },
       [](const auto& call) {
         // The parameter is `auto`, which makes `Request` a dependent name; the word `template` is
         // needed for the compiler to read the angle bracket as a template argument.
         auto sent = call.template Request<pb::Buyer>();
         EXPECT_EQ(sent.id(), kBuyerHex);
         EXPECT_EQ(sent.name(), "Ana d.o.o.");
         EXPECT_EQ(sent.tax_number(), "SI12345678");
         // The record sets no discount, yet the request must carry the 24 zeros: the conversion
         // spells out the absence and does not send an empty string.
         EXPECT_EQ(sent.predefined_discount_id(), kNoDiscount);
       }},
      {"UpdateBuyer", 30s, [&] { (void)link_->UpdateBuyerGrpc(ctx_, BuyerRecord()); },
       [](const auto& call) {
         auto sent = call.template Request<pb::Buyer>();
         EXPECT_EQ(sent.id(), kBuyerHex);
         EXPECT_EQ(sent.name(), "Ana d.o.o.");
       }},
      {"GetBuyerData", 3s, [&] { (void)link_->GetBuyerData(ctx_, "SI12345678"); },
       [](const auto& call) { EXPECT_EQ(call.template Request<pb::BuyerTax>().tax_number(), "SI12345678"); }},
      {"ChangeBuyerOnIssuedBill", 30s, [&] { (void)link_->ChangeBuyerGrpc(ctx_, "issued-1", Id(kBuyerHex)); },
       [](const auto& call) {
         auto sent = call.template Request<pb::ChangeBuyerRequest>();
         EXPECT_EQ(sent.uuid(), "issued-1");
         // The id object travels as its 24-digit hex text, so it is compared with the string it
         // was built from.
         EXPECT_EQ(sent.buyer_id(), kBuyerHex);
       }},
      {"GetDepositSpecificationsForToday", 30s,
       [&] {
         (void)link_->GetDepositSpecificationsArrayGrpc(ctx_, {first, second});
       },
       [](const auto& call) {
         auto sent = call.template Request<pb::DepositSpecifications>();
         // Guards the indexed reads below, which are not valid past the end. Inside a lambda
         // ASSERT leaves only the lambda, so the checks on metadata and deadline still run for
         // this row.
         ASSERT_EQ(sent.deposit_specifications_size(), 2);
         EXPECT_EQ(sent.deposit_specifications(0).id(), "0000000000000000000000d1");
         EXPECT_EQ(sent.deposit_specifications(1).id(), "0000000000000000000000d2");
         EXPECT_EQ(sent.deposit_specifications(0).created_by(), kEmployeeHex);
       }},
      // With nothing of its own today the register still asks for the cloud's cash-ups.
      {"GetDepositSpecificationsForToday", 30s,
       [&] {
         (void)link_->GetDepositSpecificationsArrayGrpc(ctx_, platform::List<DataStructures::DepositSpecification>());
       },
       [](const auto& call) {
         EXPECT_EQ(call.template Request<pb::DepositSpecifications>().deposit_specifications_size(), 0);
       }},
      {"CreateOrUpdateDepositSpecification", 30s,
       [&] {
         (void)link_->CreateOrUpdateDepositSpecification(ctx_,
                                                         TarnoStructToGrpc::ConvertDepositSpecificationToGrpc(first));
       },
       [](const auto& call) {
         EXPECT_EQ(call.template Request<pb::DepositSpecification>().id(), "0000000000000000000000d1");
       }},
      {"AddReturnablePackaging", 30s, [&] { (void)link_->AddReturnablePackaging(ctx_, PackagingRecord("pack-1")); },
       [](const auto& call) {
         auto sent = call.template Request<pb::ReturnablePackagingOnBill>();
         EXPECT_EQ(sent.uuid(), "pack-1");
         EXPECT_EQ(sent.bill_uuid(), "bill-pack-1");
         EXPECT_EQ(sent.type(), "issued_returnable_packaging");
         EXPECT_EQ(sent.total_price(), 1'000000);
       }},
      {"GetReturnablePackagingStatuses", 30s, [&] { (void)link_->GetReturnablePackagingStatuses(ctx_, Id(kUnitHex)); },
       [](const auto& call) { EXPECT_EQ(call.template Request<pb::BusinessUnitId>().id(), kUnitHex); }},
      {"GetReturnablePackagingStatistics", 30s,
       [&] { (void)link_->GetReturnablePackagingStatistics(ctx_, Id(kUnitHex)); },
       [](const auto& call) { EXPECT_EQ(call.template Request<pb::BusinessUnitId>().id(), kUnitHex); }},
      {"GetReturnablePackagingsForBill", 30s, [&] { (void)link_->GetReturnablePackagingsForBill(ctx_, Id(kUnitHex)); },
       [](const auto& call) { EXPECT_EQ(call.template Request<pb::BusinessUnitId>().id(), kUnitHex); }},
      {"GetReturnablePackagingPaymentTypes", 30s,
       [&] { (void)link_->GetReturnablePackagingPaymentTypes(ctx_, Id(kUnitHex)); },
       [](const auto& call) { EXPECT_EQ(call.template Request<pb::BusinessUnitId>().id(), kUnitHex); }},
      {"GetReturnablePackagingDetailsByCashRegisterId", 30s,
       [&] { (void)link_->GetReturnablePackagingDetailsByCashRegisterId(ctx_, Id(kRegisterHex)); },
       [](const auto& call) { EXPECT_EQ(call.template Request<pb::CashRegisterId>().id(), kRegisterHex); }},
      {"GetReturnablePackagingByPaymentTypesTurnover", 30s,
       [&] { (void)link_->GetReturnablePackagingByPaymentTypesTurnover(ctx_, Id(kRegisterHex)); },
       [](const auto& call) { EXPECT_EQ(call.template Request<pb::CashRegisterId>().id(), kRegisterHex); }},
      {"GetCashRegisterNotices", 30s, [&] { (void)link_->GetCashRegisterNoticesArrayGrpc(ctx_); },
       [](const auto& call) { EXPECT_TRUE(call.request.empty()); }},
  };
  // No answers are queued and the rows discard their results, because only what was sent matters
  // here. A call may well end in an error, as the buyer change does if its reply brings no bill.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // Counted afresh for each row because one method appears twice: the second cash-up row starts
    // with one call already recorded and must end with two.
    const size_t before = cloud_->CallsTo(c.method).size();
    c.invoke();
    auto calls = cloud_->CallsTo(c.method);
    // Exactly one more call means that the operation neither skipped the cloud nor repeated its
    // request. It must be an ASSERT, since `back()` on an empty list is undefined.
    ASSERT_EQ(calls.size(), before + 1);
    const auto& call = calls.back();
    c.check(call);
    // These three values are the same for each row: they belong to the link and not to the
    // operation, so a new operation that bypasses the common call path would fail here.
    EXPECT_EQ(call.Metadata("token"), "token-1");
    EXPECT_EQ(call.Metadata("version"), "dev");
    EXPECT_EQ(call.Metadata("device_type"), "0");
    auto deadline = call.DeadlineAfterArrival();
    // The optional is dereferenced below, so a call that arrived without a deadline has to stop
    // the test at this point.
    ASSERT_TRUE(deadline.has_value());
    // The transport carries a deadline as a time-out, rounded up a little, and works it out from a clock
    // reading gRPC takes once per batch of its work: a slower process sends a little more than is left.
    EXPECT_GT(*deadline, c.deadline - 500ms) << deadline->count();
    // For a 3 s row the accepted range runs from 2500 ms to 3000 ms plus whatever `Slowed` makes
    // of 200 ms. The margins absorb delay but stay far too small to confuse 3 s with 30 s.
    EXPECT_LT(*deadline, c.deadline + test_support::Slowed(200ms)) << deadline->count();
  }
}

// ---- buyers ----

TEST_F(RemoteBuyersTest, NewBuyerIsAcceptedOnlyByCodeZeroAndOnlyTheAlreadyExistsRefusalBringsABuyer) {
  // `wantUnavailable` takes precedence over `wantError`: a failed call is recognised by its status
  // code, and its text is not compared. A row with neither expects success without an error.
  struct Case {
    std::string name;
    std::function<void(fake_cloud::FakeCloud&)> program;
    std::string wantBuyerId;               // empty: the empty buyer
    std::optional<std::string> wantError;  // the error's exact text; nothing: no error
    bool wantUnavailable;
    size_t wantReports;
  } cases[] = {
      {"accepted",
       [](auto& cloud) { cloud.QueueReply("CreateNewBuyer", BuyerReply(0, "", BuyerMessage(kBuyerHex, "x", "y"))); },
       "", std::nullopt, false, 0},
      {"accepted with an empty reply", [](auto& cloud) { cloud.QueueReply("CreateNewBuyer", pb::ConfirmationBuyer()); },
       "", std::nullopt, false, 0},
      {"already exists",
       [](auto& cloud) {
         // The id ends in a9 while the buyer that was sent ends in a1, so the result can only have
         // come from the cloud's reply.
         cloud.QueueReply("CreateNewBuyer", BuyerReply(1, "Buyer already exists",
                                                       BuyerMessage("0000000000000000000000a9", "Ana", "SI1")));
       },
       "0000000000000000000000a9", "Buyer already exists", false, 0},
      // The swap the caller makes on this refusal needs a real buyer; it gets the conversion error instead.
      {"already exists with a buyer that does not convert",
       [](auto& cloud) {
         // Code 1 passes both earlier checks in `CreateBuyerGrpc` and reaches the conversion,
         // which fails on the empty discount id. The cloud's own message is then dropped in favour
         // of the conversion error, and that one is reported.
         cloud.QueueReply("CreateNewBuyer", BuyerReply(1, "Buyer already exists", BrokenBuyerMessage()));
       },
       "", std::string("the provided hex string is not a valid ObjectID"), false, 1},
      {"already exists without a buyer",
       [](auto& cloud) { cloud.QueueReply("CreateNewBuyer", BuyerReply(1, "Buyer already exists", std::nullopt)); }, "",
       std::string("the provided hex string is not a valid ObjectID"), false, 1},
      // Any other code is a refusal too, and hands on no buyer, even one the reply carries.
      {"refused with code 2",
       [](auto& cloud) {
         // Code 2 is neither 0 nor 1, so the method returns before any conversion. The buyer in
         // this reply would convert, which shows that the code alone keeps it back.
         cloud.QueueReply("CreateNewBuyer", BuyerReply(2, "Davčna številka ni veljavna",
                                                       BuyerMessage("0000000000000000000000a9", "A", "B")));
       },
       "", "Davčna številka ni veljavna", false, 0},
      {"refused with a negative code and no message",
       [](auto& cloud) { cloud.QueueReply("CreateNewBuyer", BuyerReply(-1, "", std::nullopt)); }, "", "", false, 0},
      {"the call fails", [](auto& cloud) { cloud.QueueStatus("CreateNewBuyer", kDown); }, "", std::nullopt, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The report list lives as long as the fixture, so without clearing it the count of one case
    // would include those of the cases before it.
    reports_.Clear();
    c.program(*cloud_);
    auto created = link_->CreateBuyerGrpc(ctx_, BuyerRecord());
    // A zero id still has a hex form of 24 digits, so it is mapped to the empty string that the
    // table uses for "no buyer".
    EXPECT_EQ(created.Buyer.Id.IsZero() ? "" : created.Buyer.Id.Hex(), c.wantBuyerId);
    if (!c.wantBuyerId.empty()) {
      EXPECT_EQ(created.Buyer.Name, "Ana");
      // The conversion marks a buyer from the cloud as synced: sent, and with no edit pending,
      // even though the buyer passed in was marked as edited.
      EXPECT_TRUE(created.Buyer.SendToCloud);
      EXPECT_FALSE(created.Buyer.Edited);
    } else {
      // Comparing the whole record catches any single field that leaks out of a refused or
      // accepted reply, which a check of the id would miss.
      EXPECT_EQ(created.Buyer, Buyer{});
    }
    if (c.wantUnavailable) {
      // The status code must survive the wrapping done by `ReportWithBreadcrumbs`, because callers
      // tell an outage from a refusal by it.
      EXPECT_EQ(Tarno_gRPC::StatusCodeOf(created.Err), grpc::StatusCode::UNAVAILABLE) << created.Err.Message();
    } else if (c.wantError) {
      // Emptiness and text are checked apart because of the row with code -1: its message is
      // empty, and the result must still count as an error. Judged by its text alone, that refusal
      // would pass for an accepted buyer.
      EXPECT_FALSE(created.Err.Empty());
      EXPECT_EQ(created.Err.Message(), *c.wantError);
    } else {
      EXPECT_TRUE(created.Err.Empty()) << created.Err.Message();
    }
    // Failed calls and failed conversions are reported once, refusals not at all. Reporting
    // refusals would raise the count of the code 1 and code 2 rows from 0 to 1.
    EXPECT_EQ(reports_.Count(), c.wantReports);
  }
}

TEST_F(RemoteBuyersTest, UpdatedBuyerIsTheCloudsSyncedRecordAndAReplyWithoutOneFails) {
  // `wantUnavailable` has a meaning only where `wantBuyer` is false; it separates a call that
  // failed from a reply that could not be used.
  struct Case {
    std::string name;
    std::function<void(fake_cloud::FakeCloud&)> program;
    bool wantBuyer;
    bool wantUnavailable;
  } cases[] = {
      {"the cloud's buyer",
       [](auto& cloud) { cloud.QueueReply("UpdateBuyer", BuyerMessage(kBuyerHex, "Ana d.d.", "SI12345678")); }, true,
       false},
      // The caller stores what comes back: an empty buyer must not take the place of the edit.
      {"an empty reply", [](auto& cloud) { cloud.QueueReply("UpdateBuyer", pb::Buyer()); }, false, false},
      {"a buyer that does not convert", [](auto& cloud) { cloud.QueueReply("UpdateBuyer", BrokenBuyerMessage()); },
       false, false},
      {"the call fails", [](auto& cloud) { cloud.QueueStatus("UpdateBuyer", kDown); }, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.Clear();
    c.program(*cloud_);
    auto updated = link_->UpdateBuyerGrpc(ctx_, BuyerRecord());
    // Both branches below depend on this: the first reads the buyer and the rest reads the error,
    // and neither may be touched when the result is of the other kind.
    ASSERT_EQ(updated.has_value(), c.wantBuyer) << (updated ? "" : updated.error().Message());
    if (c.wantBuyer) {
      EXPECT_EQ(updated->Id.Hex(), kBuyerHex);
      // The request said "Ana d.o.o." and the reply says "Ana d.d.", so the name proves that the
      // cloud's version is returned.
      EXPECT_EQ(updated->Name, "Ana d.d.");
      EXPECT_TRUE(updated->SendToCloud);
      EXPECT_FALSE(updated->Edited);
      EXPECT_EQ(reports_.Count(), 0u);
      continue;
    }
    // Comparing two booleans checks both directions: an outage must carry UNAVAILABLE, and a reply
    // that does not convert must not look like one.
    EXPECT_EQ(Tarno_gRPC::StatusCodeOf(updated.error()) == grpc::StatusCode::UNAVAILABLE, c.wantUnavailable);
    EXPECT_EQ(reports_.Count(), 1u);
  }
}

TEST_F(RemoteBuyersTest, BuyerByTaxNumberIsEmptyWithoutErrorWhenTheCloudHasNone) {
  // "No such buyer" and "could not find out" are kept apart: the first is a value, the empty
  // buyer, and only the second is an error.
  struct Case {
    std::string name;
    std::function<void(fake_cloud::FakeCloud&)> program;
    std::string wantTaxNumber;  // empty: the empty buyer
    bool wantError;
  } cases[] = {
      {"found",
       [](auto& cloud) { cloud.QueueReply("GetBuyerData", BuyerReply(0, "", BuyerMessage(kBuyerHex, "Ana", "SI1"))); },
       "SI1", false},
      {"none (code 1), whatever the reply carries",
       [](auto& cloud) { cloud.QueueReply("GetBuyerData", BuyerReply(1, "", BuyerMessage(kBuyerHex, "Ana", "SI1"))); },
       "", false},
      {"none (code 2)", [](auto& cloud) { cloud.QueueReply("GetBuyerData", BuyerReply(2, "no", std::nullopt)); }, "",
       false},
      {"an empty reply", [](auto& cloud) { cloud.QueueReply("GetBuyerData", pb::ConfirmationBuyer()); }, "", false},
      {"a buyer that does not convert",
       [](auto& cloud) { cloud.QueueReply("GetBuyerData", BuyerReply(0, "", BrokenBuyerMessage())); }, "", true},
      {"the call fails", [](auto& cloud) { cloud.QueueStatus("GetBuyerData", kDown); }, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.Clear();
    c.program(*cloud_);
    auto found = link_->GetBuyerData(ctx_, "SI1");
    // The rows with codes 1 and 2 expect a value here. If such a code became an error, a lookup
    // that merely found nothing would look like a failed call.
    ASSERT_EQ(found.has_value(), !c.wantError);
    // Finding nothing is an ordinary answer and goes unreported; a failed call or conversion gives
    // exactly one report.
    EXPECT_EQ(reports_.Count(), c.wantError ? 1u : 0u);
    if (!found) continue;
    EXPECT_EQ(found->TaxNumber, c.wantTaxNumber);
    if (c.wantTaxNumber.empty()) {
      // The code 1 row carries a complete buyer in its reply, so comparing the whole record proves
      // that none of it gets through.
      EXPECT_EQ(*found, Buyer{});
    }
  }
  // The call's own status reaches the caller.
  cloud_->QueueStatus("GetBuyerData", kDown);
  // The loop checks only that this call fails. Here the error is read directly, which is valid
  // because the status queued above makes the call fail.
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(link_->GetBuyerData(ctx_, "SI1").error()), grpc::StatusCode::UNAVAILABLE);
}

// Follows a bill from the cloud's reply into the store. The stored state is checked for failures
// too, since a bill saved after a refusal would show a buyer change that the cloud did not make.
TEST_F(RemoteBuyersTest, ChangedBuyerStoresTheCloudsBillAndAnyNonZeroCodeIsARefusal) {
  struct Case {
    std::string name;
    // Each row has its own bill id because the rows share one store: a bill saved by the first row
    // would otherwise make `Stored` true for the failing rows after it.
    std::string uuid;
    std::function<void(fake_cloud::FakeCloud&, const std::string&)> program;
    std::optional<std::string> wantError;  // exact text, when the text is the cloud's
    bool wantFailure;
  } cases[] = {
      {"changed", "issued-1",
       [](auto& cloud, const auto& uuid) {
         cloud.QueueReply("ChangeBuyerOnIssuedBill", ChangeReply(0, "", BillMessage(uuid)));
       },
       std::nullopt, false},
      {"refused (1)", "issued-2",
       [](auto& cloud, const auto& uuid) {
         // The refusal carries a bill that would convert and could be stored, so only the check of
         // the code keeps it out of the store.
         cloud.QueueReply("ChangeBuyerOnIssuedBill", ChangeReply(1, "Račun je zaklenjen", BillMessage(uuid)));
       },
       "Račun je zaklenjen", true},
      // Once counted as success, which stored the bill and told the front end the buyer was changed.
      {"refused (2)", "issued-3",
       [](auto& cloud, const auto& uuid) {
         cloud.QueueReply("ChangeBuyerOnIssuedBill", ChangeReply(2, "Kupec ne obstaja", BillMessage(uuid)));
       },
       "Kupec ne obstaja", true},
      {"no bill in the reply", "issued-4",
       [](auto& cloud, const auto&) { cloud.QueueReply("ChangeBuyerOnIssuedBill", ChangeReply(0, "", std::nullopt)); },
       std::nullopt, true},
      {"a bill that does not convert", "issued-5",
       [](auto& cloud, const auto& uuid) {
         auto bill = BillMessage(uuid);
         // Everything else in the bill stays valid, so the missing logo id is the sole cause of
         // the failure, and it strikes after code 0 has been accepted.
         bill.clear_logo_id();
         cloud.QueueReply("ChangeBuyerOnIssuedBill", ChangeReply(0, "", bill));
       },
       std::nullopt, true},
      {"the call fails", "issued-6",
       [](auto& cloud, const auto&) { cloud.QueueStatus("ChangeBuyerOnIssuedBill", kDown); }, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.Clear();
    // The id is passed in so that the bill in the reply has the same id that the call asks for and
    // the store is searched for.
    c.program(*cloud_, c.uuid);
    auto changed = link_->ChangeBuyerGrpc(ctx_, c.uuid, Id(kBuyerHex));
    ASSERT_EQ(!changed.has_value(), c.wantFailure) << (changed ? "" : changed.error().Message());
    // Stored and failed must be exact opposites: a success that was not saved is as wrong as a
    // failure that was.
    EXPECT_EQ(Stored(c.uuid), !c.wantFailure);
    if (!changed) {
      if (c.wantError) {
        EXPECT_EQ(changed.error().Message(), *c.wantError);
        // A refused buyer change is reported, unlike a refused creation, which `CreateBuyerGrpc`
        // hands back without a report.
        EXPECT_EQ(reports_.Count(), 1u);
      } else {
        // The exact count is pinned only for refusals. Here the test asks for at least the link's
        // own report and leaves room for further ones.
        EXPECT_GE(reports_.Count(), 1u);
      }
      continue;
    }
    EXPECT_EQ(changed->UUId, c.uuid);
    // The bill's buyer is optional. The fallback has an empty name, so a missing buyer shows up as
    // a failed comparison and not as an invalid read.
    EXPECT_EQ(changed->Buyer.value_or(DataStructures::BuyerOnBill{}).Name, "Ana d.o.o.");
    EXPECT_EQ(reports_.Count(), 0u);
    // Reading the bill back shows that the new buyer reached the store, whereas `Stored` only
    // tells that some bill with this id is there.
    auto stored = db_->GetIssuedBillById(ctx_, c.uuid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Buyer.value_or(DataStructures::BuyerOnBill{}).Name, "Ana d.o.o.");
  }
  cloud_->QueueStatus("ChangeBuyerOnIssuedBill", kDown);
  // The row for the failed call checks only that there is a failure and a report; this repeats it
  // to see that the status code gets through to the caller.
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(link_->ChangeBuyerGrpc(ctx_, "issued-7", Id(kBuyerHex)).error()),
            grpc::StatusCode::UNAVAILABLE);
}

// ---- cash-ups ----

TEST_F(RemoteBuyersTest, DepositExchangeAnswersTheWholeConvertedListOrAnErrorAndLeavesTheStoreAlone) {
  StoreCashRegister(false);
  DataStructures::DepositSpecification mine = DataStructures::DepositSpecification::GetNew(Id(kEmployeeHex));
  mine.Id = Id("0000000000000000000000d1");
  ASSERT_TRUE(db_->CreateOrUpdateDepositSpecification(ctx_, kSet, mine));
  // The starting point for each row. The check that follows makes sure it is not empty, since an
  // exchange that wiped the store could not be noticed against an empty list.
  const Keys before = DepositsToday();
  ASSERT_EQ(before, Keys{"0000000000000000000000d1"});

  pb::DepositSpecifications two;
  *two.add_deposit_specifications() = DepositMessage("0000000000000000000000d7");
  *two.add_deposit_specifications() = DepositMessage("0000000000000000000000d3");
  // The second of these lacks its creator: no part of the list may come back.
  pb::DepositSpecifications halfBroken = two;
  // Index 1 is the cash-up ending in d3. The first one still converts, so a link that kept what it
  // could would return d7 alone and fail the test.
  halfBroken.mutable_deposit_specifications(1)->clear_created_by();

  struct Case {
    std::string name;
    std::function<void(fake_cloud::FakeCloud&)> program;
    // An empty list and no list are different wishes: `Keys{}` is a successful exchange in which
    // the cloud has nothing, `nullopt` is a failed one.
    std::optional<Keys> want;  // nothing: an error
    bool wantUnavailable;
  } cases[] = {
      {"the cloud's list, in its order",
       [&](auto& cloud) { cloud.QueueReply("GetDepositSpecificationsForToday", two); },
       Keys{"0000000000000000000000d7", "0000000000000000000000d3"}, false},
      {"none", [](auto& cloud) { cloud.QueueReply("GetDepositSpecificationsForToday", pb::DepositSpecifications()); },
       Keys{}, false},
      {"a list that does not convert whole",
       [&](auto& cloud) { cloud.QueueReply("GetDepositSpecificationsForToday", halfBroken); }, std::nullopt, false},
      {"the call fails", [](auto& cloud) { cloud.QueueStatus("GetDepositSpecificationsForToday", kDown); },
       std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.Clear();
    c.program(*cloud_);
    auto received =
        KeysOf(link_->GetDepositSpecificationsArrayGrpc(ctx_, {mine}), [](const auto& d) { return d.Id.Hex(); });
    if (c.want) {
      ASSERT_TRUE(received) << received.error().Message();
      // The reply lists d7 before d3, against their numeric order, so sorting the list anywhere on
      // the way would be noticed.
      EXPECT_EQ(*received, *c.want);
    } else {
      ASSERT_FALSE(received);
      EXPECT_EQ(Tarno_gRPC::StatusCodeOf(received.error()) == grpc::StatusCode::UNAVAILABLE, c.wantUnavailable);
      // Only the failed call has its number of reports pinned; for a list that does not convert
      // the count is left open.
      if (c.wantUnavailable) {
        EXPECT_EQ(reports_.Count(), 1u);
      }
    }
    // The business logic owns the store's side of the exchange.
    EXPECT_EQ(DepositsToday(), before);
  }
}

// This operation leaves reporting to its caller, so the count must stay at 0 where the other calls
// in these tests give one report for an outage.
TEST_F(RemoteBuyersTest, SavedCashUpFailureIsReturnedUnreported) {
  cloud_->QueueStatus("CreateOrUpdateDepositSpecification", kDown);
  auto failed = link_->CreateOrUpdateDepositSpecification(ctx_, DepositMessage("0000000000000000000000d1"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(reports_.Count(), 0u);
  // The queued status served one call only. The same request now goes through, which shows that a
  // failure leaves nothing behind in the link that would block a repeat.
  EXPECT_TRUE(link_->CreateOrUpdateDepositSpecification(ctx_, DepositMessage("0000000000000000000000d1")));
}

// ---- returnable packaging ----

TEST_F(RemoteBuyersTest, SentPackagingIsMarkedSentOnlyOnceTheCloudTookIt) {
  // Two records are stored so that the test can tell marking the one that was sent from marking
  // everything.
  ASSERT_TRUE(db_->AddReturnablePackaging(ctx_, PackagingRecord("pack-1")));
  ASSERT_TRUE(db_->AddReturnablePackaging(ctx_, PackagingRecord("pack-2")));

  ASSERT_TRUE(link_->AddReturnablePackaging(ctx_, PackagingRecord("pack-1")));
  // Nothing was queued, so the fake cloud accepted "pack-1", and the link then marked just that
  // record.
  EXPECT_EQ(Unsent(), Keys{"pack-2"});

  cloud_->QueueStatus("AddReturnablePackaging", kDown);
  auto failed = link_->AddReturnablePackaging(ctx_, PackagingRecord("pack-2"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::UNAVAILABLE);
  // The reports were not cleared since the start of the test, so a count of 1 also says that the
  // successful send before it reported nothing.
  EXPECT_EQ(reports_.Count(), 1u);
  // "pack-2" stays unsent after the outage. Were it marked before the cloud answered, it would
  // vanish from this list and not be offered for sending again.
  EXPECT_EQ(Unsent(), Keys{"pack-2"});

  // A record the store does not hold is still sent; then the store has nothing to mark.
  auto missing = link_->AddReturnablePackaging(ctx_, PackagingRecord("pack-9"));
  ASSERT_FALSE(missing);
  // The error comes from the store and not from the cloud, which by then has already received the
  // record. A caller must not read it as proof that nothing was sent.
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound)) << missing.error().Message();
  auto calls = cloud_->CallsTo("AddReturnablePackaging");
  // The three are "pack-1", "pack-2" and "pack-9": the fake cloud also records a call that it
  // answers with an error.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.back().Request<pb::ReturnablePackagingOnBill>().uuid(), "pack-9");
}

// Prepares a good reply for each reading operation and, where the conversion can fail, a copy with
// one broken entry. One loop then puts every operation through the same rounds.
TEST_F(RemoteBuyersTest, PackagingReportsAndNoticesComeConvertedInTheCloudsOrder) {
  const platform::ObjectId unit = Id(kUnitHex);
  const platform::ObjectId cashRegister = Id(kRegisterHex);

  pb::ReturnablePackagingStatuses statuses;
  using Pairs = std::initializer_list<std::pair<const char*, const char*>>;
  // Register 2 comes before register 1 on purpose, so that a result sorted by id or by name would
  // differ from the expected order.
  for (auto [id, name] :
       Pairs{{"0000000000000000000000c2", "Blagajna 2"}, {"0000000000000000000000c1", "Blagajna 1"}}) {
    auto* status = statuses.add_statuses();
    status->set_id(id);
    status->set_cash_register(name);
  }
  pb::ReturnablePackagingStatuses badStatuses = statuses;
  // An ObjectID needs 24 hex digits and "c1" has two. The entry before it stays valid, so
  // returning the good part of the list would be noticed.
  badStatuses.mutable_statuses(1)->set_id("c1");

  pb::ReturnablePackagingStatistics statistics;
  // These entries carry a name and no id, so there is nothing in them to break, and their row has
  // no bad reply.
  statistics.add_statistics()->set_name("Gajba");
  statistics.add_statistics()->set_name("Steklenica");

  pb::ReturnablePackagingsForBill forBill;
  for (auto name : {"Steklenica", "Gajba"}) {
    auto* packaging = forBill.add_returnable_packagings_for_bill();
    packaging->set_name(name);
    packaging->set_returnable_packaging_id("0000000000000000000000aa");
  }
  pb::ReturnablePackagingsForBill badForBill = forBill;
  // Here the first entry is the broken one and its id is missing altogether, so the failure must
  // not depend on the position of the bad entry.
  badForBill.mutable_returnable_packagings_for_bill(0)->clear_returnable_packaging_id();

  pb::PaymentTypesOnBill paymentTypes;
  for (auto name : {"Gotovina", "Kartica"}) {
    auto* type = paymentTypes.add_payment_types_on_bill();
    type->set_name(name);
    type->set_payment_type_id("0000000000000000000000ab");
  }
  pb::PaymentTypesOnBill badPaymentTypes = paymentTypes;
  // "x" is neither of the right length nor a hex digit, a third kind of bad id beside the short
  // and the missing one.
  badPaymentTypes.mutable_payment_types_on_bill(1)->set_payment_type_id("x");

  pb::ReturnablePackagingDetails details;
  details.add_details()->set_name("Gajba");
  pb::ReturnablePackagingTurnovers turnover;
  turnover.add_returnable_packaging_turnover()->set_name("Gajba");
  turnover.add_returnable_packaging_turnover()->set_name("Sod");

  pb::CashRegisterNotices notices;
  for (auto [id, title] : Pairs{{"0000000000000000000000f2", "Inventura"}, {"0000000000000000000000f1", "Sestanek"}}) {
    auto* notice = notices.add_notices();
    notice->set_id(id);
    notice->set_title(title);
  }
  pb::CashRegisterNotices badNotices = notices;
  // The empty string equals the protobuf default, so this has the same effect as clearing the id:
  // a notice without an id fails the whole list.
  badNotices.mutable_notices(0)->set_id("");

  // Generic, so that it fits each record type with a `Name`. Statuses and notices are identified
  // by other fields and bring their own lambdas.
  const auto name = [](const auto& record) { return record.Name; };
  struct Case {
    std::string method;
    std::function<platform::Result<Keys>()> read;
    // Held through the common base class, so replies of different types fit in one table. The
    // pointers refer to the locals above, which must stay alive until the loop ends.
    const google::protobuf::Message* reply;
    Keys want;
    const google::protobuf::Message* badReply;  // may be null: nothing in the reply can fail
  } cases[] = {
      {"GetReturnablePackagingStatuses",
       [&] {
         return KeysOf(link_->GetReturnablePackagingStatuses(ctx_, unit), [](const auto& s) { return s.CashRegister; });
       },
       &statuses, Keys{"Blagajna 2", "Blagajna 1"}, &badStatuses},
      {"GetReturnablePackagingStatistics",
       [&] { return KeysOf(link_->GetReturnablePackagingStatistics(ctx_, unit), name); }, &statistics,
       Keys{"Gajba", "Steklenica"}, nullptr},
      {"GetReturnablePackagingsForBill",
       [&] { return KeysOf(link_->GetReturnablePackagingsForBill(ctx_, unit), name); }, &forBill,
       Keys{"Steklenica", "Gajba"}, &badForBill},
      {"GetReturnablePackagingPaymentTypes",
       [&] { return KeysOf(link_->GetReturnablePackagingPaymentTypes(ctx_, unit), name); }, &paymentTypes,
       Keys{"Gotovina", "Kartica"}, &badPaymentTypes},
      {"GetReturnablePackagingDetailsByCashRegisterId",
       [&] { return KeysOf(link_->GetReturnablePackagingDetailsByCashRegisterId(ctx_, cashRegister), name); }, &details,
       Keys{"Gajba"}, nullptr},
      {"GetReturnablePackagingByPaymentTypesTurnover",
       [&] { return KeysOf(link_->GetReturnablePackagingByPaymentTypesTurnover(ctx_, cashRegister), name); }, &turnover,
       Keys{"Gajba", "Sod"}, nullptr},
      {"GetCashRegisterNotices",
       [&] { return KeysOf(link_->GetCashRegisterNoticesArrayGrpc(ctx_), [](const auto& n) { return n.Title; }); },
       &notices, Keys{"Inventura", "Sestanek"}, &badNotices},
  };
  // Each row goes through up to four rounds: filled, empty, broken and failed call. Every round
  // queues one answer and reads once, so none is left over for the next round.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    cloud_->QueueReply(c.method, *c.reply);
    auto got = c.read();
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(*got, c.want);

    // `New` creates an empty message of the same concrete type without naming it, and the caller
    // owns the result, hence the `unique_ptr`.
    std::unique_ptr<google::protobuf::Message> empty(c.reply->New());
    cloud_->QueueReply(c.method, *empty);
    got = c.read();
    ASSERT_TRUE(got) << got.error().Message();
    // An empty reply is a valid answer with no records. It must not turn into an error, or a
    // register without packaging or notices would seem to be cut off from the cloud.
    EXPECT_TRUE(got->empty());

    if (c.badReply != nullptr) {
      cloud_->QueueReply(c.method, *c.badReply);
      // One bad entry fails the entire read; the caller gets no shortened list that could pass for
      // a complete one.
      EXPECT_FALSE(c.read());
    }

    // Cleared only now because the broken reply before it may have been reported, and the count
    // below is meant for the failed call alone.
    reports_.Clear();
    cloud_->QueueStatus(c.method, kDown);
    got = c.read();
    ASSERT_FALSE(got);
    EXPECT_EQ(Tarno_gRPC::StatusCodeOf(got.error()), grpc::StatusCode::UNAVAILABLE);
    EXPECT_EQ(reports_.Count(), 1u);
  }
}

}  // namespace
}  // namespace gRPCLogic::remote_buyers_test
