// Issued bills to and from the fake cloud with a real store: the confirmation of a sent bill, the
// own-consumption refusal, the lookup by code, the paged downloads and their marks, and the push of
// changed bills.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"

namespace gRPCLogic::bill_operations_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// The tests look for this message text in the reports and for this status code in the returned
// errors, so both must change together with those checks.
const grpc::Status kDown(grpc::StatusCode::UNAVAILABLE, "cloud down");
// Has to equal kFullPage in the downloads. With a smaller value the first page would count as the
// last one, and the tests of following pages would see a single request.
constexpr int kPage = 1000;

// Gives n as an object id of 24 hex digits; the buffer has one more place for the terminating
// zero. Hex(1000) is 21 zeros followed by 3e8. The zero padding makes ids sort like their numbers,
// which the download by id relies on when it compares the last id with the one asked for.
std::string Hex(int n) {
  char text[25];
  std::snprintf(text, sizeof text, "%024x", static_cast<unsigned>(n));
  return text;
}

// A bill as the cloud sends it, with everything its conversion requires; its id is Hex(n).
pb::IssuedBill BillMessage(int n) {
  pb::IssuedBill bill;
  bill.set_id(Hex(n));
  bill.set_uuid("bill-" + std::to_string(n));
  bill.set_certificate_id(Hex(0xce));
  bill.set_logo_id(Hex(0x10));
  // Bill times run with n, so bill 1000 carries 1700001000. They are independent of the timestamp
  // a page reports for itself.
  bill.set_timestamp(1700000000 + n);
  bill.mutable_employee()->set_id(Hex(0xe1));
  bill.mutable_employee()->mutable_employee_permission_group()->set_id(Hex(0xe2));
  return bill;
}

// Bills `first` .. `first + count - 1`.
template <class Reply>
Reply Page(int first, int count) {
  // Works for each reply type that has an issuedbills list. Page(1001, 3) holds bills 1001, 1002
  // and 1003, and a count of 0 gives an empty page.
  Reply reply;
  for (int n = first; n < first + count; ++n) *reply.add_issuedbills() = BillMessage(n);
  return reply;
}

// The timestamp belongs to the page, not to a bill: it is what the download by time stores as its
// mark and asks from next.
pb::IssuedBillsWithTimeStamp TimedPage(int first, int count, std::int64_t timestamp) {
  auto reply = Page<pb::IssuedBillsWithTimeStamp>(first, count);
  reply.set_timestamp(timestamp);
  return reply;
}

// A page whose bill `bad` (counted from 0) does not convert (no logo id) or does not merge (no UUID).
enum class Spoiled { Conversion, Merge };
// The index must be one the page already has, because the bill is changed in place and not added.
template <class Reply>
void Spoil(Reply& page, int bad, Spoiled how) {
  if (how == Spoiled::Conversion) {
    page.mutable_issuedbills(bad)->set_logo_id("");
  } else {
    // The id and the other required fields stay, so the bill still converts and the failure comes
    // from the store instead.
    page.mutable_issuedbills(bad)->set_uuid("");
  }
}

// A bill of this register for sending or storing. Its Timestamp decides whether the push of
// changed bills picks it up.
DataStructures::IssuedBill BillRecord(const std::string& uuid, platform::Time at) {
  DataStructures::IssuedBill bill;
  bill.UUId = uuid;
  bill.Timestamp = at;
  bill.SendToCloud = true;
  return bill;
}

// Runs each test against a connected link, the fake cloud and a real store. The helpers read back
// what a download left behind: the number of bills, the two marks, and the starting points the
// cloud was asked for, in the order of the calls.
class BillOperationsTest : public CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    // A test that replaces the cloud with StartCloud has to call Connect again, as the link set up
    // here belongs to the earlier one.
    Connect();
  }

  std::int64_t StoredBills() {
    auto count = db_->GetIssuedBillsCount(ctx_);
    EXPECT_TRUE(count);
    // A count that cannot be read becomes -1, which no test expects, so the comparison at the
    // caller fails as well. The check above is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    return count ? *count : -1;
  }

  // The stored last sync time in Unix seconds; nothing when none is stored.
  std::optional<std::int64_t> LastSyncSeconds() {
    auto time = db_->GetCashRegisterLastSyncTime(ctx_);
    if (!time) {
      // Only "not found" means that no mark is stored. Another store error fails the test here,
      // although the caller still gets an empty value.
      EXPECT_TRUE(time.error().Is(InternalErrors::ErrNotFound)) << time.error().Message();
      return std::nullopt;
    }
    return time->Unix();
  }

  std::optional<std::string> LastSyncId() {
    auto id = db_->GetCashRegisterLastSyncId(ctx_);
    if (!id) {
      // Same rule as for the time: an empty result is acceptable only when the store says that
      // there is no id.
      EXPECT_TRUE(id.error().Is(InternalErrors::ErrNotFound)) << id.error().Message();
      return std::nullopt;
    }
    return id->Hex();
  }

  std::vector<std::int64_t> TimesAskedFrom() {
    std::vector<std::int64_t> out;
    // One entry for each request, so the length of the list also shows how many pages were asked
    // for.
    for (const auto& c : cloud_->CallsTo("GetUpdatedBillsFromCloud")) {
      out.push_back(c.Request<pb::SyncCashRegisterBill>().timestamp());
    }
    return out;
  }

  std::vector<std::string> IdsAskedAfter() {
    std::vector<std::string> out;
    for (const auto& c : cloud_->CallsTo("GetUpdatedBillsFromCloudById")) {
      out.push_back(c.Request<pb::SyncCashRegisterBillId>().id());
    }
    return out;
  }
};

// ---- a single bill up ----

TEST_F(BillOperationsTest, SentBillGivesTheCloudsVerdictOrMinusOneBesideAnError) {
  // Each case programs the cloud's answer and states the confirmation expected from it. A refusal
  // by the cloud keeps its own code and message and brings no error, while a reply that cannot be
  // read gives -1, an empty message and an error.
  struct Case {
    std::string name;
    std::function<void(fake_cloud::FakeCloud&)> program;
    std::int64_t wantCode;
    std::string wantMessage;
    platform::Map<std::string> wantData;
    bool wantError;
  } cases[] = {
      {"fiscalised",
       [](auto& c) {
         pb::ConfirmationIssuedBillV2 reply;
         reply.set_message("ok");
         reply.set_fiscalizationdata(R"({"eor":"e-1","zoi":"z-1"})");
         c.SetReply("SendBillV2", reply);
       },
       0, "ok", {{"eor", "e-1"}, {"zoi", "z-1"}}, false},
      {"refused with a message and no fiscal data",
       [](auto& c) {
         pb::ConfirmationIssuedBillV2 reply;
         reply.set_error(2);
         reply.set_message("tax authority unreachable");
         c.SetReply("SendBillV2", reply);
       },
       2, "tax authority unreachable", {}, false},
      {"fiscal data with a number",
       [](auto& c) {
         pb::ConfirmationIssuedBillV2 reply;
         // The fiscal data are decoded as a map of strings, so the number 5 makes the whole
         // decoding fail rather than being turned into text.
         reply.set_fiscalizationdata(R"({"eor":5})");
         c.SetReply("SendBillV2", reply);
       },
       -1, "", {}, true},
      {"fiscal data that are no object",
       [](auto& c) {
         pb::ConfirmationIssuedBillV2 reply;
         // The message is set but the case expects an empty one: once the fiscal data fail to
         // decode, nothing of the reply is kept.
         reply.set_message("ok");
         reply.set_fiscalizationdata(R"(["eor"])");
         c.SetReply("SendBillV2", reply);
       },
       -1, "", {}, true},
      {"the call fails", [](auto& c) { c.SetStatus("SendBillV2", kDown); }, -1, "", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new cloud for each case keeps the answers and the recorded calls of the case before out of
    // it; the check for exactly one call below depends on that.
    StartCloud(fake_cloud::FakeCloud::Start());
    Connect();
    c.program(*cloud_);
    auto sent = link_->SendIssuedBill(ctx_, BillRecord("issued-1", At("2026-03-01T10:00:00Z")));
    EXPECT_EQ(sent.Confirmation.Error, c.wantCode);
    EXPECT_EQ(sent.Confirmation.Message, c.wantMessage);
    // The equal size together with the lookup of each wanted key shows that the two maps are the
    // same, with no extra key.
    EXPECT_EQ(sent.Confirmation.FiscalizationData.size(), c.wantData.size());
    for (const auto& [key, value] : c.wantData) {
      auto found = sent.Confirmation.FiscalizationData.find(key);
      ASSERT_NE(found, sent.Confirmation.FiscalizationData.end()) << key;
      EXPECT_EQ(found->second, value);
    }
    EXPECT_EQ(sent.Err.Empty(), !c.wantError) << sent.Err.Message();
    EXPECT_EQ(reports_.Count(), c.wantError ? 1u : 0u);
    auto calls = cloud_->CallsTo("SendBillV2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Request<pb::IssuedBill>().uuid(), "issued-1");
  }
  // A failed call keeps its gRPC status for the caller.
  auto failed = link_->SendIssuedBill(ctx_, BillRecord("issued-2", At("2026-03-01T10:00:00Z")));
  // The cloud of the last case is still in use and still answers SendBillV2 with kDown, so the
  // failing call must stay last in the table.
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.Err), grpc::StatusCode::UNAVAILABLE);
}

// Both ways of sending a bill convert it first and return on failure, so the cloud must not see a
// call from either.
TEST_F(BillOperationsTest, BillThatDoesNotConvertIsNotSent) {
  auto bill = BillRecord("issued-1", At("2026-03-01T10:00:00Z"));
  DataStructures::IssuedProduct line;
  // Raw JSON that does not parse is what makes the conversion of this line fail.
  line.AdditionalOptions["size"] = platform::RawJSON("{not json");
  bill.Products = {line};
  // Cleared so that the count at the end covers the two sends alone: one bad line, converted once
  // by each, gives two reports.
  reports_.Clear();
  auto sent = link_->SendIssuedBill(ctx_, bill);
  EXPECT_EQ(sent.Confirmation, DataStructures::ConfirmationIssuedBill::Failed());
  EXPECT_FALSE(sent.Err.Empty());
  auto own = link_->SendBillOwnConsumption(ctx_, bill);
  EXPECT_FALSE(own);
  EXPECT_TRUE(cloud_->CallsTo("SendBillV2").empty());
  EXPECT_TRUE(cloud_->CallsTo("SendBillOwnConsumptionV2").empty());
  // Only the line converter's own reports, none from the operations.
  EXPECT_EQ(reports_.Count(), 2u);
}

TEST_F(BillOperationsTest, OwnConsumptionGivesTheCloudsBillOrItsRefusalText) {
  // Four answers are queued and taken in this order by the four sends below: accepted, refused,
  // accepted without a bill, and unreachable. Moving a send means moving its answer too.
  pb::ConfirmationIssuedBillOwnConsumption accepted;
  *accepted.mutable_issuedbill() = BillMessage(7);
  cloud_->QueueReply("SendBillOwnConsumptionV2", accepted);
  pb::ConfirmationIssuedBillOwnConsumption refused;
  // The refusal also carries a bill, number 8. A nonzero error must win over it, so the caller
  // gets the text and not the bill.
  refused.set_error(1);
  refused.set_message("Own consumption is not allowed today");
  *refused.mutable_issuedbill() = BillMessage(8);
  cloud_->QueueReply("SendBillOwnConsumptionV2", refused);
  cloud_->QueueReply("SendBillOwnConsumptionV2", pb::ConfirmationIssuedBillOwnConsumption());
  cloud_->QueueStatus("SendBillOwnConsumptionV2", kDown);
  const auto bill = BillRecord("own-1", At("2026-03-01T10:00:00Z"));

  auto got = link_->SendBillOwnConsumption(ctx_, bill);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(got->UUId, "bill-7");
  EXPECT_EQ(got->Id.Hex(), Hex(7));
  EXPECT_EQ(cloud_->CallsTo("SendBillOwnConsumptionV2")[0].Request<pb::IssuedBill>().uuid(), "own-1");

  got = link_->SendBillOwnConsumption(ctx_, bill);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "Own consumption is not allowed today");
  EXPECT_EQ(reports_.Count(), 0u);

  got = link_->SendBillOwnConsumption(ctx_, bill);  // accepted, but no bill came back
  EXPECT_FALSE(got);

  // The reply without a bill may have left a report, so the list is emptied before the failed call
  // is counted.
  reports_.Clear();
  got = link_->SendBillOwnConsumption(ctx_, bill);
  ASSERT_FALSE(got);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(got.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(reports_.CountContaining("cloud down"), 1u);
  // The bill that came back with the first answer is handed to the caller and not written to the
  // store.
  EXPECT_EQ(StoredBills(), 0);
}

TEST_F(BillOperationsTest, LookupByCodeConvertsTheCloudsBillsAndStoresNothing) {
  cloud_->QueueReply("GetIssuedBillsByCode", Page<pb::IssuedBills>(1, 2));
  auto found = link_->GetIssuedBillsByCodeFromCloud(ctx_, "PP1-BL2-17");
  ASSERT_TRUE(found) << found.error().Message();
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[1].UUId, "bill-2");
  EXPECT_EQ(cloud_->CallsTo("GetIssuedBillsByCode")[0].Request<pb::BillCode>().bill_code(), "PP1-BL2-17");
  EXPECT_EQ(StoredBills(), 0);

  auto bad = Page<pb::IssuedBills>(1, 2);
  // The second of two bills is spoiled. The lookup fails as a whole instead of returning the first
  // bill, which would convert.
  Spoil(bad, 1, Spoiled::Conversion);
  cloud_->QueueReply("GetIssuedBillsByCode", bad);
  EXPECT_FALSE(link_->GetIssuedBillsByCodeFromCloud(ctx_, "PP1-BL2-17"));

  reports_.Clear();
  cloud_->QueueStatus("GetIssuedBillsByCode", kDown);
  auto failed = link_->GetIssuedBillsByCodeFromCloud(ctx_, "PP1-BL2-17");
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(reports_.CountContaining("cloud down"), 1u);
}

// ---- the download by time ----

TEST_F(BillOperationsTest, DownloadByTimeFollowsFullPagesFromTheirTimestamp) {
  // The page's timestamp differs from the time of its last bill, 1700001000. The second request
  // asking from 1700000100 therefore shows that the reply's own timestamp is followed.
  cloud_->QueueReply("GetUpdatedBillsFromCloud", TimedPage(1, kPage, 1700000100));
  cloud_->QueueReply("GetUpdatedBillsFromCloud", TimedPage(kPage + 1, 3, 1700000200));
  cloud_->SetStatus("GetUpdatedBillsFromCloud", kDown);  // a third request would be a fault

  ASSERT_TRUE(link_->GetBillsFromOtherCashRegisters(ctx_, platform::Time::Unix(1700000000)));
  EXPECT_EQ(TimesAskedFrom(), (std::vector<std::int64_t>{1700000000, 1700000100}));
  // A full page of 1000 asks for another; the page of 3 is not full and ends the download, leaving
  // 1003 bills and the second page's timestamp as the mark.
  EXPECT_EQ(StoredBills(), kPage + 3);
  EXPECT_EQ(LastSyncSeconds(), 1700000200);
  auto first = db_->GetIssuedBillById(ctx_, "bill-1");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->LastEditTimestamp.IsZero());
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, "bill-1003"));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(BillOperationsTest, EmptyDownloadByTimeWritesNothing) {
  // A mark is stored beforehand so that an unwanted write would show. The empty page even carries
  // a later timestamp, 1700000999, which must not replace it.
  ASSERT_TRUE(db_->UpdateCashRegisterLastSyncTime(ctx_, platform::Time::Unix(1600000000)));
  cloud_->SetReply("GetUpdatedBillsFromCloud", TimedPage(1, 0, 1700000999));
  ASSERT_TRUE(link_->GetBillsFromOtherCashRegisters(ctx_, platform::Time()));
  // This is midnight at the start of the year 1 in Unix seconds, so a zero time is sent as a large
  // negative number and not as 0.
  EXPECT_EQ(TimesAskedFrom(), (std::vector<std::int64_t>{-62135596800}));  // the zero time
  EXPECT_EQ(LastSyncSeconds(), 1600000000);
  EXPECT_EQ(StoredBills(), 0);
}

// A page that fails to convert or to merge must be asked for again: the mark stays before it.
TEST_F(BillOperationsTest, DownloadByTimeMovesItsMarkOnlyPastMergedPages) {
  for (auto how : {Spoiled::Conversion, Spoiled::Merge}) {
    SCOPED_TRACE(how == Spoiled::Conversion ? "conversion" : "merge");
    StartCloud(fake_cloud::FakeCloud::Start());
    Connect();
    ASSERT_TRUE(db_->UpdateCashRegisterLastSyncTime(ctx_, platform::Time::Unix(1700000000)));
    // Bills 10001 to 10003 lie well away from bills 1 to 1000 of the full page used further down,
    // so the stored count tells the two pages apart.
    auto spoiled = TimedPage(10 * kPage + 1, 3, 1700000500);
    Spoil(spoiled, 2, how);
    cloud_->QueueReply("GetUpdatedBillsFromCloud", spoiled);
    auto got = link_->GetBillsFromOtherCashRegisters(ctx_, platform::Time::Unix(1700000000));
    EXPECT_FALSE(got);
    EXPECT_EQ(LastSyncSeconds(), 1700000000);
    // The download returns a merge error without reporting it itself, so a report is required for
    // the failed conversion only.
    if (how == Spoiled::Conversion) {
      EXPECT_GE(reports_.Count(), 1u);
    }

    // A failure on a later page keeps the earlier pages and their mark.
    reports_.Clear();
    cloud_->QueueReply("GetUpdatedBillsFromCloud", TimedPage(1, kPage, 1700000100));
    cloud_->QueueReply("GetUpdatedBillsFromCloud", spoiled);
    EXPECT_FALSE(link_->GetBillsFromOtherCashRegisters(ctx_, platform::Time::Unix(1700000000)));
    EXPECT_EQ(LastSyncSeconds(), 1700000100);
    // Bills 10001 and 10002 are good and stand before the spoiled one, yet the count stays at
    // 1000: a page is merged whole or not at all.
    EXPECT_EQ(StoredBills(), kPage);
  }
  reports_.Clear();
  cloud_->QueueStatus("GetUpdatedBillsFromCloud", kDown);
  auto failed = link_->GetBillsFromOtherCashRegisters(ctx_, platform::Time::Unix(1700000100));
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(reports_.CountContaining("cloud down"), 1u);
}

// A cloud that answers a full page without moving on would otherwise be asked the same page forever.
TEST_F(BillOperationsTest, FullPageThatDoesNotMoveOnStopsTheDownload) {
  struct Case {
    std::string name;
    // The download goes on only when the timestamp is greater than the one asked from, so an equal
    // one and an earlier one must both stop it.
    std::int64_t timestamp;
  } cases[] = {{"the same timestamp", 1700000000}, {"an earlier timestamp", 1690000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCloud(fake_cloud::FakeCloud::Start());
    Connect();
    ASSERT_TRUE(db_->UpdateCashRegisterLastSyncTime(ctx_, platform::Time::Unix(1700000000)));
    cloud_->QueueReply("GetUpdatedBillsFromCloud", TimedPage(1, kPage, c.timestamp));
    cloud_->SetStatus("GetUpdatedBillsFromCloud", kDown);  // a second request would be a fault
    auto got = link_->GetBillsFromOtherCashRegisters(ctx_, platform::Time::Unix(1700000000));
    ASSERT_FALSE(got);
    EXPECT_EQ(cloud_->CallsTo("GetUpdatedBillsFromCloud").size(), 1u);
    EXPECT_EQ(reports_.CountContaining("did not move"), 1u);
    // The page is merged before the check and the mark is written after it. That is why the bills
    // are stored below while the mark stays where it was.
    EXPECT_EQ(LastSyncSeconds(), 1700000000);
    EXPECT_EQ(StoredBills(), kPage);  // what came is kept
  }
}

// ---- the download by id ----

TEST_F(BillOperationsTest, DownloadByIdFollowsFullPagesFromTheirLastBill) {
  cloud_->QueueReply("GetUpdatedBillsFromCloudById", Page<pb::IssuedBills>(1, kPage));
  cloud_->QueueReply("GetUpdatedBillsFromCloudById", Page<pb::IssuedBills>(kPage + 1, 2));
  cloud_->SetStatus("GetUpdatedBillsFromCloudById", kDown);

  ASSERT_TRUE(link_->GetBillsFromOtherCashRegistersById(ctx_, platform::ObjectId()));
  // The first request carries the zero id. The second carries the id of bill 1000, the last one on
  // the full page, since replies of this download have no timestamp to follow.
  EXPECT_EQ(IdsAskedAfter(), (std::vector<std::string>{"000000000000000000000000", Hex(kPage)}));
  EXPECT_EQ(StoredBills(), kPage + 2);
  EXPECT_EQ(LastSyncId(), Hex(kPage + 2));
  // The download by id writes both marks, taking the time from the last bill's last edit. It
  // therefore leaves a stored zero time here, not an absent one.
  auto time = db_->GetCashRegisterLastSyncTime(ctx_);
  ASSERT_TRUE(time);
  EXPECT_TRUE(time->IsZero());  // a bill from the cloud carries no last edit
  EXPECT_EQ(reports_.Count(), 0u);

  // An empty page writes nothing.
  ASSERT_TRUE(db_->UpdateCashRegisterLastSyncId(ctx_, Id(Hex(5))));
  // The stored id was just set to 5, different from the 1002 asked for next. Still finding 5
  // afterwards shows that an empty page leaves the mark alone.
  cloud_->QueueReply("GetUpdatedBillsFromCloudById", pb::IssuedBills());
  ASSERT_TRUE(link_->GetBillsFromOtherCashRegistersById(ctx_, Id(Hex(kPage + 2))));
  EXPECT_EQ(IdsAskedAfter().back(), Hex(kPage + 2));
  EXPECT_EQ(LastSyncId(), Hex(5));
}

TEST_F(BillOperationsTest, DownloadByIdMovesItsMarksOnlyPastMergedPages) {
  for (auto how : {Spoiled::Conversion, Spoiled::Merge}) {
    SCOPED_TRACE(how == Spoiled::Conversion ? "conversion" : "merge");
    StartCloud(fake_cloud::FakeCloud::Start());
    Connect();
    auto spoiled = Page<pb::IssuedBills>(kPage + 1, 3);
    // The middle one of three bills is spoiled, number 1002. Neither its neighbours nor their ids
    // may reach the store or the mark.
    Spoil(spoiled, 1, how);
    cloud_->QueueReply("GetUpdatedBillsFromCloudById", Page<pb::IssuedBills>(1, kPage));
    cloud_->QueueReply("GetUpdatedBillsFromCloudById", spoiled);
    EXPECT_FALSE(link_->GetBillsFromOtherCashRegistersById(ctx_, platform::ObjectId()));
    EXPECT_EQ(LastSyncId(), Hex(kPage));  // the next try asks for the failed page again
    EXPECT_EQ(StoredBills(), kPage);
  }
  reports_.Clear();
  cloud_->QueueStatus("GetUpdatedBillsFromCloudById", kDown);
  auto failed = link_->GetBillsFromOtherCashRegistersById(ctx_, platform::ObjectId());
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(reports_.CountContaining("cloud down"), 1u);
}

TEST_F(BillOperationsTest, FullPageByIdThatDoesNotMoveOnStopsTheDownload) {
  // The request asks after id 5000, but the full page ends at id 1000. The last id is not greater
  // than the one asked for, so following it would lead the download backwards.
  ASSERT_TRUE(db_->UpdateCashRegisterLastSyncId(ctx_, Id(Hex(5 * kPage))));
  cloud_->QueueReply("GetUpdatedBillsFromCloudById", Page<pb::IssuedBills>(1, kPage));  // ends below the id asked
  cloud_->SetStatus("GetUpdatedBillsFromCloudById", kDown);  // a second request would be a fault
  auto got = link_->GetBillsFromOtherCashRegistersById(ctx_, Id(Hex(5 * kPage)));
  ASSERT_FALSE(got);
  EXPECT_EQ(cloud_->CallsTo("GetUpdatedBillsFromCloudById").size(), 1u);
  EXPECT_EQ(reports_.CountContaining("did not move"), 1u);
  // Had the mark been written before the check, it would have dropped from 5000 to 1000.
  EXPECT_EQ(LastSyncId(), Hex(5 * kPage));
}

// ---- changed bills up, every bill down ----

TEST_F(BillOperationsTest, ChangedBillsGoUpInOnePushAlsoWhenThereAreNone) {
  // The push covers the range from this time to now. Two hours leave room to place one bill
  // clearly on each side of its start.
  const auto since = platform::Time::Now().Add(-2h);
  ASSERT_TRUE(link_->SendUpdatedBills(ctx_, since));
  auto calls = cloud_->CallsTo("SendUpdatedBillsV2");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Request<pb::IssuedBills>().issuedbills_size(), 0);

  // One bill is three hours old and the other one hour old, so only the second falls into the
  // range.
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, BillRecord("before", since.Add(-1h))));
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, BillRecord("within", since.Add(1h))));
  ASSERT_TRUE(link_->SendUpdatedBills(ctx_, since));
  calls = cloud_->CallsTo("SendUpdatedBillsV2");
  // The calls add up over the test: the empty push is still the first entry and the one with the
  // bill is the second.
  ASSERT_EQ(calls.size(), 2u);
  auto sent = calls[1].Request<pb::IssuedBills>();
  ASSERT_EQ(sent.issuedbills_size(), 1);
  EXPECT_EQ(sent.issuedbills(0).uuid(), "within");

  cloud_->QueueStatus("SendUpdatedBillsV2", kDown);
  auto failed = link_->SendUpdatedBills(ctx_, since);
  ASSERT_FALSE(failed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(failed.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(reports_.CountContaining("cloud down"), 1u);
}

// This download takes a single reply, without following pages, and keeps no mark; a last sync time
// must therefore still be absent afterwards.
TEST_F(BillOperationsTest, EveryBillFromTheCloudIsMerged) {
  cloud_->QueueReply("GetBillsFromCloud", Page<pb::IssuedBills>(1, 4));
  ASSERT_TRUE(link_->GetBillsFromCloud(ctx_));
  EXPECT_EQ(StoredBills(), 4);
  EXPECT_FALSE(LastSyncSeconds());

  auto bad = Page<pb::IssuedBills>(10, 2);
  // The first of two bills is spoiled, so a count that stays at 4 shows that the good bill 11 was
  // not stored either.
  Spoil(bad, 0, Spoiled::Conversion);
  cloud_->QueueReply("GetBillsFromCloud", bad);
  EXPECT_FALSE(link_->GetBillsFromCloud(ctx_));
  EXPECT_EQ(StoredBills(), 4);

  reports_.Clear();
  cloud_->QueueStatus("GetBillsFromCloud", kDown);
  EXPECT_FALSE(link_->GetBillsFromCloud(ctx_));
  EXPECT_EQ(reports_.CountContaining("cloud down"), 1u);
}

}  // namespace
}  // namespace gRPCLogic::bill_operations_test
