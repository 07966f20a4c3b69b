// Issuing built alone: over fakes of the issued bills, the catalogue sets and the employees, a cloud that
// answers as each case says, the absent print dispatcher and message bundle, a fixed clock and the real
// core pieces it calls, without a root. The store areas these tests never reach (catalogue, payment
// records, report scans, journals) come from an empty store file, and so do the tabs and forecourt areas
// it is built with (never called here).
#include "onpremise-api/Logic/issuing/issuing.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/catalogue_set.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/core.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/staff.h"
#include "onpremise-api/Logic/core/sync_lock.h"
#include "onpremise-api/Logic/core/tab_pushes.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/fake_store/configuration.h"
#include "testing/fake_store/issued_bills.h"
#include "testing/fake_store/open_bills.h"
#include "testing/fake_store/schema.h"
#include "testing/support/values.h"

namespace Logic {
namespace {

using DataStructures::Employee;
using DataStructures::IssuedBill;
using platform::Context;
using platform::ObjectId;
using platform::Result;
using test_support::At;
using test_support::Id;

// The ids carry no rights of their own: kManager's wider view comes from the permission SetUp
// stores for it. kWaiter and kOther get identical, empty permission lists, so only the bill's
// issuer can set them apart.
const ObjectId kManager = Id("5f00000000000000000000b0");  // sees every bill
const ObjectId kWaiter = Id("5f00000000000000000000a0");
const ObjectId kOther = Id("5f00000000000000000000c0");

struct CatalogueSets : fake_store::UnfakedSchema {
  Result<DataStructures::CurrentDatabaseConfig> GetDatabaseConfig(const Context&) override {
    DataStructures::CurrentDatabaseConfig config;
    config.CurrentlyUsedDatabase = "database_A";
    return config;
  }
};

// The lookup ignores the text argument, so an employee is found whichever catalogue set the caller
// names. An id not put in the map answers ErrNotFound rather than a blank employee.
struct Employees : fake_store::UnfakedConfiguration {
  std::map<ObjectId, Employee> stored;
  Result<Employee> GetEmployeeById(const Context&, const std::string&, const ObjectId& id) override {
    const auto found = stored.find(id);
    if (found == stored.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
};

// The stored issued bills, and the marks the cloud's answers left on them.
struct IssuedBills : fake_store::UnfakedIssuedBills {
  // The arguments of one marking call. An empty optional in fiscal means no codes were handed over
  // at all, which differs from handing over an empty map.
  struct Marks {
    bool subsequent = false;
    bool sent = false;
    std::optional<platform::Map<std::string>> fiscal;
  };
  std::map<std::string, IssuedBill> stored;
  // Grows by one entry per marking call, in call order, and includes calls that then fail.
  std::vector<Marks> marked;
  // While set, marking calls fail with this error; it stays in force until reset, so a test that
  // reuses the fixture must clear it.
  std::optional<platform::Error> markFailure;

  Result<IssuedBill> GetIssuedBillById(const Context&, const std::string& uuid) override {
    const auto found = stored.find(uuid);
    if (found == stored.end()) return platform::Fail(InternalErrors::ErrNotFound);
    return found->second;
  }
  Result<IssuedBill> MarkIssuedBillConfirmation(const Context& ctx, const std::string& uuid, bool subsequent, bool sent,
                                                const std::optional<platform::Map<std::string>>& fiscal) override {
    // Recorded before the failure is considered, so a test can still check what was asked for when
    // the write fails.
    marked.push_back({subsequent, sent, fiscal});
    if (markFailure) return platform::Fail(*markFailure);
    // Answers the bill as stored, without applying the marks to it. The bill must therefore be in
    // the map first, or marking ends in ErrNotFound even with no markFailure set.
    return GetIssuedBillById(ctx, uuid);
  }
};

// A cloud that answers every bill sent with the reply it holds.
struct AnsweringCloud : Seams::AbsentCloud {
  Seams::SentIssuedBill reply;
  // Counts calls to SendIssuedBill only; other use of the cloud leaves it unchanged.
  int sends = 0;
  Seams::SentIssuedBill SendIssuedBill(const Context&, const IssuedBill&) override {
    ++sends;
    return reply;
  }
};

class IssuingAlone : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so constructors that receive the clock or the
  // employees do so before the time is fixed and the staff exist.
  void SetUp() override {
    clock_.SetClockForTesting([] { return At("2024-06-15T12:00:00Z"); });
    employee(kManager, {DataStructures::PermissionViewAllBills});
    employee(kWaiter, {});
    employee(kOther, {});
  }

  void employee(const ObjectId& id, std::vector<std::int64_t> codes) {
    Employee e;
    e.Id = id;
    e.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(codes));
    employees_.stored[id] = e;
  }

  // Gives the bill exactly one payment line, so taxCertified alone settles whether the bill holds
  // a certified payment. A bill already stored under the same uuid is replaced, and the caller
  // gets a separate copy.
  IssuedBill storedBill(const std::string& uuid, const ObjectId& issuer, bool taxCertified) {
    IssuedBill bill;
    bill.UUId = uuid;
    bill.Employee.Id = issuer;
    DataStructures::PaymentTypeOnBill line;
    line.TaxCertification = taxCertified;
    bill.PaymentTypes.push_back(line);
    issuedBills_.stored[uuid] = bill;
    return bill;
  }

  // Puts the acting employee's id in the context under the user id key, which is how a test
  // chooses who makes the call.
  static Context as(const ObjectId& employee) {
    return Context::Background().WithValue(usercontext::UserIdCtxKey, employee);
  }

  static std::shared_ptr<BoltDB::BoltDB> emptyStore(const std::string& path) {
    auto env = platform::kv::Env::Open(path);
    EXPECT_TRUE(env);
    return std::make_shared<BoltDB::BoltDB>(std::move(*env));
  }

  // Fills in the store alone; the remaining collaborators keep their default values.
  static Collaborators otherAreas(std::shared_ptr<BoltDB::BoltDB> store) {
    Collaborators with;
    with.db = std::move(store);
    return with;
  }

  // Member order matters from here on: members are built top to bottom and destroyed in reverse.
  // The directory comes first because the store opens its file inside it and must be gone before
  // the directory is.
  platform::kv::TempDir dir_;
  std::shared_ptr<BoltDB::BoltDB> store_ = emptyStore(dir_.File("bolt.db"));
  // One store object stands in for several interfaces, which is why the same name is passed for
  // the catalogue, the payment records and the report scans below.
  BoltDB::BoltDB& unreached_ = *store_;
  // Shares ownership of the store. The two references after it are taken from this root, so it has
  // to be declared before them and outlive them.
  Root otherAreas_{otherAreas(store_)};
  Tabs& tabs_ = otherAreas_.Area<Tabs>();
  Forecourt& forecourt_ = otherAreas_.Area<Forecourt>();
  CatalogueSets sets_;
  Employees employees_;
  fake_store::UnfakedOpenBills openBills_;
  IssuedBills issuedBills_;
  AnsweringCloud cloud_;
  // The pointers are held here because the pieces below are given the dereferenced objects, which
  // must exist as long as those pieces do.
  std::shared_ptr<Seams::PrintDispatcher> printer_ = Seams::AbsentPrintDispatcher();
  std::shared_ptr<Seams::Localization> localization_ = Seams::AbsentLocalization();
  MutexLock::SharedStatus status_;  // the cloud link is down: no pushes start
  Clock clock_;
  SyncLock syncLock_;
  CatalogueSet catalogueSet_{sets_};
  // Staff is built on the catalogue set and the employees, and Permissions on Staff, so the
  // permission codes stored by SetUp are what decides who may see a bill.
  Staff staff_{catalogueSet_, employees_};
  Permissions permissions_{staff_, openBills_, clock_};
  RegisterSettings registerSettings_{catalogueSet_, sets_,    employees_, unreached_, cloud_,
                                     *printer_,     status_,  clock_};
  Counters counters_{employees_, unreached_, clock_};
  BusinessDay businessDay_{clock_};
  OneWrite oneWrite_{openBills_, syncLock_};
  Journal journal_{clock_, sets_, employees_, unreached_, openBills_, unreached_, cloud_};
  TabPushes tabPushes_{sets_, employees_, status_, cloud_};
  // Gets the same fakes, clock and lock as the core pieces above, so both sides see one state.
  // Designated initialisers must follow the declaration order of IssuingUses, so a new entry has
  // to go in at its matching place.
  Issuing issuing_{IssuingUses{.schema = sets_,
                               .configuration = employees_,
                               .catalogue = unreached_,
                               .openBills = openBills_,
                               .issuedBills = issuedBills_,
                               .paymentRecords = unreached_,
                               .reportScans = unreached_,
                               .issuedBillsCloud = cloud_,
                               .packagingCloud = cloud_,
                               .printer = *printer_,
                               .localization = *localization_,
                               .status = status_,
                               .clock = clock_,
                               .syncLock = syncLock_,
                               .catalogueSet = catalogueSet_,
                               .staff = staff_,
                               .permissions = permissions_,
                               .registerSettings = registerSettings_,
                               .counters = counters_,
                               .businessDay = businessDay_,
                               .oneWrite = oneWrite_,
                               .journal = journal_,
                               .tabPushes = tabPushes_,
                               .tabs = tabs_,
                               .forecourt = forecourt_}};
};

TEST_F(IssuingAlone, TheCloudsReplyDecidesTheMarksAndOnlyAFailedFiscalMergeFailsTheIssue) {
  // Put in every reply, even those of failed calls and uncertified bills. A mark without codes
  // therefore shows that issuing held them back, not that the cloud sent none.
  const platform::Map<std::string> codes{{"eor", "E-1"}};
  // The code and the call's error are set independently, so a reply can carry both: reply(2,
  // false) is a failed call that still asks for a later submission.
  auto reply = [&](std::int64_t code, bool reached) {
    Seams::SentIssuedBill sent;
    sent.Confirmation.Error = code;
    sent.Confirmation.FiscalizationData = codes;
    if (!reached) sent.Err = platform::Error::New("cloud unreachable");
    return sent;
  };
  // Read together, the rows give these rules: subsequent is set by code 2 or 3 or by a failed
  // call; sent needs a call that succeeded or code 2; codes are passed on only when the call
  // succeeded and the line is certified. For example, reply(2, false) gives subsequent and sent
  // but no codes, while reply(0, false) gives subsequent alone.
  const struct {
    const char* why;
    Seams::SentIssuedBill reply;
    bool taxCertified;
    bool markFails;
    bool subsequent, sent, fiscal, ok;
  } cases[] = {
      {"taken and signed", reply(0, true), true, false, false, true, true, true},
      {"taken, a bill the tax authority does not sign", reply(0, true), false, false, false, true, false, true},
      {"taken, to be submitted later", reply(2, true), true, false, true, true, true, true},
      {"taken, to be submitted later only", reply(3, true), true, false, true, true, true, true},
      {"the call failed with a later submission asked", reply(2, false), true, false, true, true, false, true},
      {"the call failed: left for the resend", reply(0, false), true, false, true, false, false, true},
      {"the marks could not be written, no codes to merge", reply(0, true), false, true, false, true, false, true},
      {"the codes could not be merged", reply(0, true), true, true, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    cloud_.reply = c.reply;
    // The cases share one fixture, so marks and failure from the previous row are cleared;
    // otherwise the count of one below would break on the second row.
    issuedBills_.marked.clear();
    issuedBills_.markFailure.reset();
    if (c.markFails) issuedBills_.markFailure = platform::Error::New("disk full");
    // Stored anew for each row under the same uuid, because the marking fake reads the bill back
    // from the map.
    const IssuedBill bill = storedBill("bill-1", kWaiter, c.taxCertified);

    auto confirmed = issuing_.handleIssuedBillConfirmation(as(kWaiter), bill);

    // A failed write shows in the result only when codes were being merged: "disk full" is
    // tolerated for the uncertified bill and returned for the certified one.
    EXPECT_EQ(static_cast<bool>(confirmed), c.ok);
    // Exactly one marking call is expected even where it fails, so a retry would break this. It
    // must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(issuedBills_.marked.size(), 1u);
    const auto& marks = issuedBills_.marked.front();
    EXPECT_EQ(marks.subsequent, c.subsequent);
    EXPECT_EQ(marks.sent, c.sent);
    EXPECT_EQ(marks.fiscal.has_value(), c.fiscal);
    if (c.fiscal) {
      EXPECT_EQ(*marks.fiscal, codes);
    }
  }
}

TEST_F(IssuingAlone, StaffLimitedToTheirOwnBillsAreRefusedAnothersBill) {
  storedBill("waiters", kWaiter, false);
  const struct {
    const char* why;
    ObjectId acting;
    std::string uuid;
    // Points at the shared error value, so the check goes by the error's identity and not by its
    // text.
    const platform::Error* refusal;  // nullptr: the bill is answered
  } cases[] = {
      {"the issuer", kWaiter, "waiters", nullptr},
      {"staff who see every bill", kManager, "waiters", nullptr},
      {"another waiter", kOther, "waiters", &InternalErrors::ErrNoPermissionForViewBill},
      {"a bill never stored", kManager, "missing", &InternalErrors::ErrNotFound},
  };
  // The missing bill is requested by the manager, who may see every bill, so that refusal can only
  // come from the lookup and not from a permission.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto bill = issuing_.GetIssuedBillById(as(c.acting), c.uuid);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(bill) << bill.error().Message();
      EXPECT_EQ(bill->UUId, c.uuid);
    } else {
      ASSERT_FALSE(bill);
      EXPECT_TRUE(bill.error().Is(*c.refusal)) << bill.error().Message();
    }
  }
  // Checked once after the loop: the count covers the four reads together, and the fixture is new
  // for this test, so sends from the other test cannot leak in.
  EXPECT_EQ(cloud_.sends, 0);
}

}  // namespace
}  // namespace Logic
