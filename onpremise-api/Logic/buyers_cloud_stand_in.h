// BuyersCloud: a cloud link for tests of buyers and notices that answers the buyer and notice calls as
// the test scripts them and records what it was sent; everything else is absent. A call left unscripted
// answers as the absent link does ("not available", taken for an unreachable cloud).
//
// Thread safety: the calls and the readers may run on any threads; set the scripts before the operations
// under test run.
#pragma once

#include <grpcpp/support/status.h>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {

class BuyersCloud final : public Seams::AbsentCloud {
 public:
  using Buyer = DataStructures::Buyer;
  using Notices = platform::List<DataStructures::CashRegisterNotice>;

  // The failure of a cloud that can't be reached (gRPC code 14).
  static platform::Error Unreachable() {
    return Tarno_gRPC::StatusError(grpc::Status(grpc::StatusCode::UNAVAILABLE, "connection refused"));
  }

  std::function<Seams::CreatedBuyer(const Buyer&)> create;
  std::function<platform::Result<Buyer>(const Buyer&)> update;
  // Answered in order, one per call; once used up the calls are absent.
  std::deque<platform::Result<Seams::BuyersDeltaPage>> pages;
  std::optional<platform::Result<Notices>> notices;

  Seams::CreatedBuyer CreateBuyerGrpc(const platform::Context& ctx, const Buyer& buyer) override {
    std::lock_guard lock(mu_);
    created_.push_back(buyer);
    if (!create) return AbsentCloud::CreateBuyerGrpc(ctx, buyer);
    return create(buyer);
  }
  platform::Result<Buyer> UpdateBuyerGrpc(const platform::Context& ctx, const Buyer& buyer) override {
    std::lock_guard lock(mu_);
    updated_.push_back(buyer);
    if (!update) return AbsentCloud::UpdateBuyerGrpc(ctx, buyer);
    return update(buyer);
  }
  platform::Result<Seams::BuyersDeltaPage> GetBuyersDeltaPageGrpc(const platform::Context& ctx, std::int64_t since,
                                                                  const std::string& token) override {
    std::lock_guard lock(mu_);
    deltaCalls_.emplace_back(since, token);
    if (pages.empty()) return AbsentCloud::GetBuyersDeltaPageGrpc(ctx, since, token);
    auto page = std::move(pages.front());
    pages.pop_front();
    return page;
  }
  platform::Result<Notices> GetCashRegisterNoticesArrayGrpc(const platform::Context& ctx) override {
    std::lock_guard lock(mu_);
    if (!notices) return AbsentCloud::GetCashRegisterNoticesArrayGrpc(ctx);
    return *notices;
  }
  void NotifyFrontEnds(std::string_view type, std::string_view id) override {
    std::lock_guard lock(mu_);
    notices_.emplace_back(type, id);
  }

  std::vector<Buyer> Created() const {
    std::lock_guard lock(mu_);
    return created_;
  }
  std::vector<Buyer> Updated() const {
    std::lock_guard lock(mu_);
    return updated_;
  }
  // (changed since, page token) of each delta call.
  std::vector<std::pair<std::int64_t, std::string>> DeltaCalls() const {
    std::lock_guard lock(mu_);
    return deltaCalls_;
  }
  // The front-end notices handed over, as (type, id).
  std::vector<std::pair<std::string, std::string>> FrontEndNotices() const {
    std::lock_guard lock(mu_);
    return notices_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<Buyer> created_;
  std::vector<Buyer> updated_;
  std::vector<std::pair<std::int64_t, std::string>> deltaCalls_;
  std::vector<std::pair<std::string, std::string>> notices_;
};

}  // namespace Logic
