// The simulated forecourt controller's station: pumps driven through their states by test commands,
// transaction buffers with settable, wrapping sequence numbers and collect locks per POS id, grades,
// price sets, decimals, currency, totals and errors.
//
// Protocol-neutral: a listener (JSON or binary) hands every request over as its name, sub-code and a
// JSON body in the client's request shape, and writes back the reply that Handle returns, in the reply
// shape the client reads. State changes are announced to subscribers as unsolicited messages in the same
// shape ("FpStatus_resp", "FpSupTransBufStatus_resp").
//
// Choices made where the controller is left open: pump ids and grade ids are two-digit texts; a
// sequence number runs 1..9999 and wraps to 1; a collect lock belongs to the "PosId" that collected;
// clearing or unlocking a transaction another POS holds is refused with code "03H"; the FcStatus flags
// report totals ready, installation data received and, for "EUR", the euro bit; unknown requests are
// refused with "01H", unknown pumps with "02H"; a tank gauge without an error reports code "00"
// ("NoError"), and clearing a tank error with a code other than its own is refused with "02H".
//
// Thread safety: every member may be called from any thread; subscribers are called outside the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>

namespace fake_forecourt {

struct Message {
  std::string Name;
  std::string SubCode;
  boost::json::object Data;
};

struct Transaction {
  std::string SeqNo;
  std::string GradeId;
  std::string Volume;  // raw digit texts
  std::string Money;
  std::string Price;
  bool IsError = false;
  std::string LockedBy;  // the POS id holding the collect lock, empty when free
};

struct PumpError {
  std::string Code;  // "05"
  std::string Name;  // "Lost"
  std::string DateAndTime;
  std::string PumpErrorCode;
};

struct TankError {
  std::string Code;  // "03"
  std::string Name;  // "LowLevel"
  std::string DateAndTime;
  std::string Text;
};

struct Pump {
  std::string Id;
  std::string MainState = "02H";
  int SubStates = 4 | 16;  // online, free buffer
  std::string LockId;
  std::string GradeId;
  std::optional<Transaction> Fuelling;  // volume, money and grade of the running fuelling
  std::vector<Transaction> Buffer;
  int NextSeqNo = 1;
  std::optional<PumpError> Error;
  std::string GrandVolume = "0";
  std::string GrandMoney = "0";
  std::map<std::string, std::pair<std::string, std::string>> GradeTotals;  // grade -> volume, money
};

struct Grade {
  std::string Id;
  std::string Name;
};

struct PriceSet {
  std::string Id = "01";
  std::string DateAndTime = "20240101000000";
  std::vector<std::string> PriceGroupIds{"01"};
  std::vector<std::string> GradeIds;
  std::vector<std::vector<std::string>> Prices;
  std::string UserId;
};

class Station {
 public:
  using Subscriber = std::function<void(const Message&)>;

  Station();

  // Settings.
  void SetAccessCode(std::string code);  // the exact code a logon must carry
  void SetDecimals(int price, int volume, int money);
  void SetCurrency(std::string code);
  void SetGrades(std::vector<Grade> grades);
  void SetPriceSet(PriceSet set);
  PriceSet CurrentPriceSet() const;

  // Pumps, driven by the test.
  void AddPump(const std::string& id);
  void SetMainState(const std::string& id, const std::string& state);
  void SetSubStates(const std::string& id, int subStates);
  void StartFuelling(const std::string& id, const std::string& grade, const std::string& volume,
                     const std::string& money);
  // Ends the running fuelling; it lands in the buffer under the pump's next sequence number.
  void FinishFuelling(const std::string& id, const std::string& price, bool isError = false);
  void SetNextSeqNo(const std::string& id, int next);
  void SetPumpError(const std::string& id, std::optional<PumpError> error);
  void SetTotals(const std::string& id, std::string grandVolume, std::string grandMoney,
                 std::map<std::string, std::pair<std::string, std::string>> grades);
  std::optional<Pump> PumpById(const std::string& id) const;
  std::vector<Pump> Pumps() const;  // in id order
  // A tank gauge's current error; clearing it needs its code.
  void SetTankError(const std::string& tgId, std::optional<TankError> error);
  std::optional<TankError> TankErrorById(const std::string& tgId) const;

  // The reply to one request.
  Message Handle(const std::string& name, const std::string& subCode, const boost::json::object& body);

  // Unsolicited messages; returns an id for Unsubscribe.
  int Subscribe(Subscriber s);
  void Unsubscribe(int id);
  // Announces a message to every subscriber as it is.
  void Announce(const Message& m);

  // Message bodies in the client's reply shape.
  static boost::json::object StatusBody(const Pump& p);
  static boost::json::object BufferBody(const Pump& p);
  static Message Reject(const std::string& code, const std::string& rejectedName, const std::string& infoText = {});

 private:
  Message handleLocked(const std::string& name, const std::string& subCode, const boost::json::object& body,
                       std::vector<Message>& announce);
  Pump* find(const std::string& id);
  void changed(const Pump& p, bool buffer, std::vector<Message>& announce);
  void publish(const std::vector<Message>& announce);

  mutable std::mutex mu_;
  std::string accessCode_;
  int priceDecimals_ = 3, volumeDecimals_ = 2, moneyDecimals_ = 2;
  std::string currency_ = "EUR";
  std::vector<Grade> grades_;
  PriceSet prices_;
  std::map<std::string, Pump> pumps_;
  std::map<std::string, TankError> tankErrors_;
  std::map<int, Subscriber> subscribers_;
  int nextSubscriber_ = 1;
};

}  // namespace fake_forecourt
