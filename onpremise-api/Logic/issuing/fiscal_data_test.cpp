/*
 * Checks the fiscal data put on bills at issue and the register's standing with the tax authority.
 * Expected codes are made by calling the fiscalization libraries directly, so the tests check
 * which values Issuing passes to them and how it assembles the result, not the signing itself.
 * Small builders supply a register, a bill and a certificate that differ only in what a case
 * needs. Failures are also checked through the collected reports, which must not contain the start
 * of a private key.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "libs/CommonLib/Fiscalization/FiscalizationHr/fiscalization_hr.h"
#include "libs/CommonLib/Fiscalization/FiscalizationSl/fiscalization_sl.h"
#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "testing/support/environment.h"

namespace Logic {
namespace {

using DataStructures::CashRegisterWithBusinessUnit;
using DataStructures::FURSCertificate;
using DataStructures::IssuedBill;
using Fiscalization::testing::kEcKeyPkcs8;
using Fiscalization::testing::kRsaKeyPkcs8;

// Written out instead of taken from the library's constant; the host cases pass only while both
// name the same variable.
constexpr const char* kHostVariable = "FISCALIZATION_HR_RECEIPT_CHECK_HOST";

// Builders for the three inputs of a fiscal code. They return fresh values, so a test can alter
// one without touching another case.
class IssueFiscalDataTest : public RootTest {
 protected:
  // Both tax numbers are filled in whatever the flag says, so the flag alone decides which one
  // signs: 12345678 for the client, 87654321 for the foreign issuer.
  CashRegisterWithBusinessUnit Register(std::int64_t country, bool foreignCompany = false) const {
    CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Country = country;
    cashRegister.ClientTaxNumber = 12345678;
    cashRegister.CashRegisterId = "BL1";
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    cashRegister.BusinessUnit.ForeignCompanyInvoiceConfig.Enabled = foreignCompany;
    cashRegister.BusinessUnit.ForeignCompanyInvoiceConfig.IssuerTaxNumber = 87654321;
    return cashRegister;
  }

  // Bill 17 of 12.345 (a reversal: negative), issued at 14:07:09 in a zone two hours east of UTC.
  IssuedBill Bill(std::int64_t total = 12345000) const {
    IssuedBill bill;
    bill.BillIdentifier = 17;
    bill.TotalPrice = total;
    bill.Timestamp = At("2024-06-15T14:07:09+02:00");
    return bill;
  }

  FURSCertificate Certificate(const char* key = kRsaKeyPkcs8) const {
    // The expiry lies in 2020, before the bill's date in 2024, so the signing tests run with an
    // expired certificate.
    return {Id("0000000000000000000000f1"), key, At("2020-01-01T00:00:00Z")};
  }
};

// Compares the whole result per country. A country without fiscalization must give a successful,
// empty answer rather than an error.
TEST_F(IssueFiscalDataTest, EachCountryGetsItsCodeAndQrTextAndOtherCountriesNone) {
  // Held absent for the whole test, so the expected Croatian link can name the built-in host
  // whatever the machine's environment holds.
  test_support::EnvironmentVariable host(kHostVariable, std::nullopt);
  const IssuedBill bill = Bill();
  const platform::Time issued = bill.Timestamp;
  // What the library makes of the bill: number 17 bare, never the printed PP1-BL1-17.
  auto zoi = [&](std::int64_t taxNumber) {
    // Dereferenced without a check because the RSA key is expected to sign. The tax number is the
    // parameter since it is what differs between the two Slovenian cases.
    return *FiscalizationSl::GetZOI(taxNumber, issued, "17", "PP1", "BL1", bill.TotalPrice, kRsaKeyPkcs8);
  };
  // Uses the client's number although the Croatian case has the foreign-company flag on.
  const std::string zki = *FiscalizationHr::GetZKI(12345678, issued, "17", "PP1", "BL1", bill.TotalPrice, kRsaKeyPkcs8);
  struct Case {
    const char* name;
    CashRegisterWithBusinessUnit cashRegister;
    std::optional<DataStructures::FiscalizationData> want;
  } cases[] = {
      {"no country", Register(0), std::nullopt},
      {"unknown country", Register(3), std::nullopt},
      {"Slovenia",
       Register(1),
       DataStructures::FiscalizationData{
           "si",
           {{"eor", ""},
            {"zoi", zoi(12345678)},
            {"qr_code", *FiscalizationSl::GetQRCodeData(zoi(12345678), 12345678, issued)}}}},
      // Bills issued for a foreign company are signed with the issuer's tax number.
      {"Slovenia, foreign company",
       Register(1, true),
       DataStructures::FiscalizationData{
           "si",
           {{"eor", ""},
            {"zoi", zoi(87654321)},
            {"qr_code", *FiscalizationSl::GetQRCodeData(zoi(87654321), 87654321, issued)}}}},
      // Croatia ignores the foreign-company setting; the link keeps the bill's own zone.
      {"Croatia, foreign company",
       Register(2, true),
       DataStructures::FiscalizationData{
           "hr",
           {{"jir", ""},
            {"zki", zki},
            {"qr_code", "https://porezna.gov.hr/rn?zki=" + zki + "&datv=20240615_1407&izn=1234"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = issuing().generateFiscalizationData(ctx_, c.cashRegister, issued, bill, Certificate());
    ASSERT_TRUE(got) << got.error().Message();
    // Both sides are optionals, so this also covers the cases where no data is wanted.
    EXPECT_EQ(*got, c.want);
    if (c.want) {
      // The code's key depends on the country, zoi for Slovenia and zki for Croatia; either code
      // is 32 characters long.
      EXPECT_EQ(c.want->Data.find(c.want->Country == "si" ? "zoi" : "zki")->second.size(), 32u);
    }
  }
  // The Slovenian QR number: 39 digits of the code, the 8-digit tax number, 12 of time, the check digit.
  EXPECT_EQ(FiscalizationSl::GetQRCodeData(zoi(12345678), 12345678, issued)->size(), 60u);
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(IssueFiscalDataTest, ACroatianReversalKeepsItsMinusAndTheHostIsASetting) {
  // The amount falls exactly between two cents. The link shows -1236 for -12.355 and, in the test
  // above, 1234 for 12.345: the even cent both times.
  const IssuedBill reversal = Bill(-12355000);
  // Computed once outside the loop, since the host goes into the link and has no part in the code.
  auto zki = FiscalizationHr::GetZKI(12345678, reversal.Timestamp, "17", "PP1", "BL1", -12355000, kRsaKeyPkcs8);
  ASSERT_TRUE(zki);
  struct Case {
    std::optional<std::string> variable;
    std::string host;
  } cases[] = {
      {std::nullopt, "porezna.gov.hr"},
      {"racuni.example.hr", "racuni.example.hr"},
      // Present but empty counts as set.
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(absent)"));
    // Set inside the loop so each case calls with its own value; the host is read from the
    // environment on every call.
    test_support::EnvironmentVariable host(kHostVariable, c.variable);
    // Calls the Croatian step directly, as its answer still has the code and link as separate
    // fields.
    auto got = issuing().generateFiscalizationDataCroatia(ctx_, Register(2), reversal.Timestamp, reversal,
                                                             Certificate());
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(got->Code, *zki);
    EXPECT_EQ(got->QR, "https://" + c.host + "/rn?zki=" + *zki + "&datv=20240615_1407&izn=-1236");
  }
}

// Failures must surface as errors along both country paths. Where a case names no message, any
// text is accepted.
TEST_F(IssueFiscalDataTest, AKeyThatCannotSignFailsReportedAndNeverShowsTheKey) {
  struct Case {
    const char* name;
    std::int64_t country;
    const char* key;
    std::optional<std::string> message;
  } cases[] = {
      {"EC key, Slovenia", 1, kEcKeyPkcs8, "wrong private key format"},
      {"EC key, Croatia", 2, kEcKeyPkcs8, "wrong private key format"},
      {"empty key", 1, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so the count of two below belongs to this case's call alone.
    reports_.Clear();
    auto got = issuing().generateFiscalizationData(ctx_, Register(c.country), Bill().Timestamp, Bill(),
                                                      Certificate(c.key));
    ASSERT_FALSE(got);
    if (c.message) {
      EXPECT_EQ(got.error().Message(), *c.message);
    }
    // Once where the code failed, once more by the caller that passes it up.
    EXPECT_EQ(reports_.Count(), 2u);
  }
  // A certificate past its expiry still signs: only the confirmation route looks at the date.
  EXPECT_TRUE(issuing().generateFiscalizationData(ctx_, Register(1), Bill().Timestamp, Bill(), Certificate()));
  for (const auto& message : reports_.Messages()) {
    EXPECT_EQ(message.find(std::string(kRsaKeyPkcs8).substr(0, 40)), std::string::npos);
    EXPECT_EQ(message.find(std::string(kEcKeyPkcs8).substr(0, 40)), std::string::npos);
  }
}

// Walks through the states in order: no certificate, one in the spare set, then one in the set in
// use. The order matters, because the first two must fail before the last can succeed.
TEST_F(IssueFiscalDataTest, ConfirmationAnswersTheUnitsStandingAndTheCertificatesExpiry) {
  CashRegisterWithBusinessUnit cashRegister = Register(1);
  // Set before the register is stored, since the answer is read from the database and not from
  // this object.
  cashRegister.BusinessUnit.ConfirmedWithFURS = true;
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));

  // No certificate yet: the store's not-found, and nothing for the error tracker.
  auto none = issuing().FURSConfirmation(ctx_);
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 0u);

  // The certificate of the set in use counts; the spare set's does not.
  ASSERT_TRUE(db_->SetUpSchema(ctx_, "database_B"));
  ASSERT_TRUE(db_->CreateCertificate(ctx_, "database_B", Certificate()));
  // Still fails, because the lookup goes by the set named as currently used in the database
  // configuration.
  EXPECT_FALSE(issuing().FURSConfirmation(ctx_));
  const FURSCertificate expired = Certificate();
  ASSERT_TRUE(db_->CreateCertificate(ctx_, kSet, expired));
  auto state = issuing().FURSConfirmation(ctx_);
  ASSERT_TRUE(state) << state.error().Message();
  // True despite the 2020 expiry: this flag comes from the unit's confirmation, and the expiry is
  // handed back next to it as Unix seconds.
  EXPECT_TRUE(state->Valid);
  EXPECT_EQ(state->ValidUntil, expired.ValidUntil.Unix());
  for (const auto& message : reports_.Messages()) {
    EXPECT_EQ(message.find(std::string(kRsaKeyPkcs8).substr(0, 40)), std::string::npos);
  }
}

}  // namespace
}  // namespace Logic
