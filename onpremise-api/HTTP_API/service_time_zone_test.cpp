// The service binary under a TZ of its own, whatever the machine's zone file says: the bills it issues are
// signed with the wall clock of the issue in the zone that TZ names, its records carry that zone, and its
// request log shows the same clock. The expected codes are worked out here from the bill's instant
// alone: the wall clock as the C library reads it under the same TZ (the date command), the signature and
// digests with OpenSSL.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/HTTP_API/service_binary.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/support/values.h"

namespace HTTP_API::service_time_zone_test {
namespace {

// `unixSeconds` written with a strftime `format` by the C library under TZ=`tz`.
std::string cLibraryClock(std::int64_t unixSeconds, const std::string& tz, const std::string& format) {
  const std::string command = "TZ='" + tz + "' date -d @" + std::to_string(unixSeconds) + " '+" + format + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) out += chunk;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// MD5 of the RSA PKCS#1 v1.5 signature of `text` under `digest` with the test key, in lower-case hex.
std::string protectiveCode(const std::string& text, const EVP_MD* digest) {
  const std::string base64 = Fiscalization::testing::kRsaKeyPkcs8;
  std::vector<unsigned char> der(base64.size());
  int length = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                               static_cast<int>(base64.size()));
  if (length < 0) return {};
  for (auto c = base64.rbegin(); c != base64.rend() && *c == '='; ++c) --length;
  const unsigned char* read = der.data();
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(d2i_AutoPrivateKey(nullptr, &read, length), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> signer(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t size = 0;
  if (!key || EVP_DigestSignInit(signer.get(), nullptr, digest, nullptr, key.get()) != 1 ||
      EVP_DigestSign(signer.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size()) != 1) {
    return {};
  }
  std::vector<unsigned char> signature(size);
  if (EVP_DigestSign(signer.get(), signature.data(), &size, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size()) != 1) {
    return {};
  }
  unsigned char md5[EVP_MAX_MD_SIZE];
  unsigned int md5Size = 0;
  if (EVP_Digest(signature.data(), size, md5, &md5Size, EVP_md5(), nullptr) != 1) return {};
  std::string hex;
  for (unsigned int i = 0; i < md5Size; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[md5[i] >> 4];
    hex += kDigits[md5[i] & 15];
  }
  return hex;
}

// The Slovenian QR number: the code in decimal to 39 digits, the tax number, the wall clock, a check digit.
std::string slovenianQR(const std::string& zoi, const std::string& taxNumber, const std::string& yyMMddHHmmss) {
  BIGNUM* number = nullptr;
  if (BN_hex2bn(&number, zoi.c_str()) == 0) return {};
  char* decimal = BN_bn2dec(number);
  std::string text = decimal;
  OPENSSL_free(decimal);
  BN_free(number);
  text = std::string(39 - std::min<std::size_t>(39, text.size()), '0') + text + taxNumber + yyMMddHHmmss;
  int sum = 0;
  for (char c : text) sum += c - '0';
  return text + static_cast<char>('0' + sum % 10);
}

struct IssueAnswer {
  std::string error;
  std::string new_uuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&IssueAnswer::error>("error"), Field<&IssueAnswer::new_uuid>("new_uuid"));
  }
};

struct Case {
  std::string name;
  std::string tz;
  std::int64_t country;  // 1 Slovenia, 2 Croatia
  std::string warning;   // the one console line the service must print about TZ; empty: none

  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name << " (TZ=\"" << c.tz << "\")"; }
};

class ServiceTimeZoneTest : public ServiceBinaryTest, public ::testing::WithParamInterface<Case> {
 protected:
  // A register that signs bills paid in cash, one table and one product, in a store the service opens.
  void PrepareStore(std::int64_t country) {
    std::string set;
    auto store = OpenStore(dir_.File("bolt.db"), set);
    ASSERT_TRUE(store);
    const platform::Context ctx;

    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.Country = country;
    cashRegister.ClientTaxNumber = std::stoll(TaxNumber());
    cashRegister.CashRegisterId = "BL1";
    cashRegister.PrinterId = kPrinter;
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    ASSERT_TRUE(store->CreateCashRegister(ctx, set, cashRegister));
    DataStructures::PrinterConfig printer;  // on this register's own network: printed by the printer service
    printer.Id = kPrinter;
    printer.InterfaceType = 1;
    printer.CashRegister = kRegister;
    ASSERT_TRUE(store->CreatePrinterConfig(ctx, printer, set));
    ASSERT_TRUE(store->CreateTipConfiguration(ctx, DataStructures::TipsConfiguration{}, set));
    ASSERT_TRUE(store->CreateCashRegisterConfig(ctx, DataStructures::CashRegisterConfig{}, set));
    DataStructures::FURSCertificate certificate;
    certificate.Id = test_support::Id("0000000000000000000000c9");
    certificate.PrivateKeyPkcs8 = Fiscalization::testing::kRsaKeyPkcs8;
    ASSERT_TRUE(store->CreateCertificate(ctx, set, certificate));
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Active = true;
    cash.Name = "Gotovina";
    cash.TaxCertification = true;
    ASSERT_TRUE(store->CreatePaymentTypes(ctx, {cash}, set));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ASSERT_TRUE(store->CreateEmployees(ctx, platform::List<DataStructures::Employee>{ana}, set));
    DataStructures::Table table;
    table.Id = kTable;
    table.Name = "T1";
    DataStructures::Room room;
    room.Id = test_support::Id("0000000000000000000000d1");
    room.Name = "Terasa";
    room.Tables = {table};
    ASSERT_TRUE(store->CreateWorkPremises(ctx, {room}, set));
    DataStructures::PriceList list;
    list.Id = test_support::Id("00000000000000000000f001");
    list.Active = true;
    list.ValidConditions.Interval = "daily";
    list.ValidConditions.ValidInfinite = true;
    list.ValidConditions.IsWholeDay = true;
    ASSERT_TRUE(store->CreatePriceLists(ctx, {list}, set));
    DataStructures::Product soup;
    soup.Id = kSoup;
    soup.Name = "Juha";
    ASSERT_TRUE(store->CreateProducts(ctx, {soup}, set));
    DataStructures::PriceListItem price;
    price.Id = test_support::Id("00000000000000000000f002");
    price.ItemId = kSoup;
    price.Price = kPrice;
    price.PriceListId = list.Id;
    ASSERT_TRUE(store->CreatePriceListItems(ctx, {price}, set));
    ASSERT_TRUE(store->Close());
  }

  std::string TaxNumber() const { return GetParam().country == 1 ? "12345678" : "12345678903"; }

  Reply Call(http::verb method, const std::string& path, std::string body = {}) {
    return Send(port_, method, std::string(kAPIPath) + path, {{"User", kAna.Hex()}}, std::move(body));
  }

  // Opens a bill on the table with one soup, pays it in cash and issues it; the issued bill's uuid.
  std::string IssueABill() {
    auto opened = Call(http::verb::get, "/bills/" + kTable.Hex() + "/new");
    EXPECT_EQ(opened.status, 200u) << opened.body;
    Logic::OpenedBill bills;
    EXPECT_TRUE(platform::json::DecodeInto(opened.body, bills)) << opened.body;
    if (bills.Bills.empty()) return {};
    const std::string bill = bills.Bills.back().UUId;
    auto added = Call(http::verb::post, "/bills/" + bill + "/" + kSoup.Hex(), "{}");
    EXPECT_EQ(added.status, 200u) << added.body;
    auto paid = Call(http::verb::post, "/payment_types/process_payment",
                     R"({"bill_uuid":")" + bill + R"(","payment_type_id":")" + kCash.Hex() +
                         R"(","amount":)" + std::to_string(kPrice) + "}");
    EXPECT_EQ(paid.status, 200u) << paid.body;
    auto issued = Call(http::verb::post, "/finish_orders/" + bill + "/" + kAna.Hex());
    EXPECT_EQ(issued.status, 200u) << issued.body;
    IssueAnswer answer;
    EXPECT_TRUE(platform::json::DecodeInto(issued.body, answer)) << issued.body;
    EXPECT_EQ(answer.error, "success");
    return answer.new_uuid;
  }

  // Stops the service and reads the bill from the store it leaves.
  DataStructures::IssuedBill StoredAfterStop(const std::string& uuid) {
    EXPECT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);
    ::setenv("DB_PATH", dir_.File("bolt.db").c_str(), 1);
    auto opened = BoltDB::BoltDB::New();
    EXPECT_TRUE(opened);
    if (!opened) return {};
    auto bill = (*opened)->GetIssuedBillById(platform::Context(), uuid);
    EXPECT_TRUE(bill) << uuid;
    EXPECT_TRUE((*opened)->Close());
    return bill ? *bill : DataStructures::IssuedBill{};
  }

  std::uint16_t port_ = 0;
  static constexpr std::int64_t kPrice = 12350000;  // 12.35
  const platform::ObjectId kRegister = test_support::Id("0000000000000000000000c1");
  const platform::ObjectId kPrinter = test_support::Id("0000000000000000000000f7");
  const platform::ObjectId kCash = test_support::Id("0000000000000000000001a1");
  const platform::ObjectId kAna = test_support::Id("0000000000000000000000e1");
  const platform::ObjectId kTable = test_support::Id("0000000000000000000000b1");
  const platform::ObjectId kSoup = test_support::Id("00000000000000000000aa01");
};

TEST_P(ServiceTimeZoneTest, BillsAreSignedWithTheWallClockOfTheZoneTZNames) {
  const Case& c = GetParam();
  auto printer = fake_printer::FakePrinter::Start();
  ASSERT_TRUE(printer) << printer.error().Message();
  PrepareStore(c.country);
  if (HasFatalFailure()) return;
  port_ = StartService({"TZ=" + c.tz, std::string("PRINT_SERVICE_CONNECTOR_GRPC=") + (*printer)->Address(),
                        "FISCALIZATION_HR_RECEIPT_CHECK_HOST=receipt-check.test"});
  const std::string uuid = IssueABill();
  ASSERT_FALSE(uuid.empty());
  DataStructures::IssuedBill bill = StoredAfterStop(uuid);
  ASSERT_TRUE(bill.Fiscalization) << uuid;

  const std::int64_t issuedAt = bill.Timestamp.Unix();
  const auto wall = [&](const std::string& format) { return cLibraryClock(issuedAt, c.tz, format); };
  // The bill keeps the zone's offset at the issue, as the C library has it.
  const int offset = bill.Timestamp.Offset();
  char offsetText[16];
  std::snprintf(offsetText, sizeof offsetText, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                std::abs(offset) / 60 % 60);
  EXPECT_EQ(offsetText, wall("%z")) << bill.Timestamp.Format();

  const std::string signedText = TaxNumber() + wall("%d.%m.%Y %H:%M:%S") + std::to_string(bill.BillIdentifier) +
                                 "PP1" + "BL1" + "12.35";
  auto& data = bill.Fiscalization->Data;
  if (c.country == 1) {
    EXPECT_EQ(bill.Fiscalization->Country, "si");
    const std::string zoi = protectiveCode(signedText, EVP_sha256());
    ASSERT_EQ(zoi.size(), 32u);
    EXPECT_EQ(data["zoi"], zoi) << signedText;
    EXPECT_EQ(data["qr_code"], slovenianQR(zoi, TaxNumber(), wall("%y%m%d%H%M%S")));
    EXPECT_EQ(data["eor"], "");
  } else {
    EXPECT_EQ(bill.Fiscalization->Country, "hr");
    const std::string zki = protectiveCode(signedText, EVP_sha1());
    ASSERT_EQ(zki.size(), 32u);
    EXPECT_EQ(data["zki"], zki) << signedText;
    EXPECT_EQ(data["qr_code"],
              "https://receipt-check.test/rn?zki=" + zki + "&datv=" + wall("%Y%m%d_%H%M") + "&izn=1235");
    EXPECT_EQ(data["jir"], "");
  }

  // The request log writes the same clock: the issue's line is stamped when its answer is ready.
  const std::string out = ReadFile(out_);
  std::istringstream lines(out);
  std::string logged;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("[HTTP] ") && line.find("/finish_orders/") != std::string::npos) logged = line;
  }
  ASSERT_FALSE(logged.empty()) << out;
  bool sameClock = false;
  for (int late = 0; late <= 30 && !sameClock; ++late) {
    sameClock = logged.starts_with("[HTTP] " + cLibraryClock(issuedAt + late, c.tz, "%Y/%m/%d - %H:%M:%S") + " |");
  }
  EXPECT_TRUE(sameClock) << logged << " for the issue at " << wall("%Y/%m/%d - %H:%M:%S");

  // TZ is spoken of once, at start-up, only when it names no zone.
  std::size_t said = 0;
  for (std::size_t at = out.find("local time zone: "); at != std::string::npos;
       at = out.find("local time zone: ", at + 1)) {
    ++said;
  }
  EXPECT_EQ(said, c.warning.empty() ? 0u : 1u) << out.substr(0, 500);
  if (!c.warning.empty()) {
    EXPECT_TRUE(out.starts_with(c.warning + "\n")) << out.substr(0, 500);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ServiceTimeZoneTest,
    ::testing::Values(
        Case{"LjubljanaSlovenia", "Europe/Ljubljana", 1, ""}, Case{"LjubljanaCroatia", "Europe/Ljubljana", 2, ""},
        Case{"NewYorkSlovenia", ":America/New_York", 1, ""}, Case{"NewYorkCroatia", "America/New_York", 2, ""},
        Case{"UnknownZoneIsUTC", "Mars/Olympus", 1,
             "local time zone: TZ=\"Mars/Olympus\" names no known time zone; local time is UTC"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace HTTP_API::service_time_zone_test
