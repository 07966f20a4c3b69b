// The wire form of the cloud protocol: what the generated messages put on the wire and read back, and the
// frame of the schema that peers and later code rely on.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/methods.h"

namespace Tarno_gRPC {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using google::protobuf::Descriptor;
using google::protobuf::FileDescriptor;

const FileDescriptor& schemaFile() { return *pb::Empty::descriptor()->file(); }

TEST(TarnoSchema, FileFrameIsTheCloudsOwn) {
  const FileDescriptor& file = schemaFile();
  EXPECT_EQ(file.name(), "gRPC/Tarno_gRPC/gRPC.proto");
  EXPECT_EQ(file.package(), "TarnoEndpointAPI_gRPC");
  EXPECT_EQ(file.syntax(), FileDescriptor::SYNTAX_PROTO3);
  EXPECT_EQ(file.dependency_count(), 0);
  EXPECT_EQ(file.enum_type_count(), 4);
  EXPECT_EQ(file.message_type_count(), 322);
  ASSERT_EQ(file.service_count(), 1);
  const auto* service = file.service(0);
  EXPECT_EQ(service->full_name(), "TarnoEndpointAPI_gRPC.TarnoEndpointAPI_gRPC");
  EXPECT_EQ(service->method_count(), 102);
  const auto* stream = service->FindMethodByName("ExchangeData");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->client_streaming());
  EXPECT_TRUE(stream->server_streaming());
  EXPECT_EQ(stream->input_type()->name(), "CommandFinishedResponse");
  EXPECT_EQ(stream->output_type()->name(), "CommandRequest");
  for (int i = 0; i < file.message_type_count(); ++i) {
    const Descriptor* m = file.message_type(i);
    EXPECT_EQ(m->nested_type_count() + m->enum_type_count(), 0) << m->name();
    for (int f = 0; f < m->field_count(); ++f) {
      EXPECT_FALSE(m->field(f)->has_presence() && m->field(f)->type() != m->field(f)->TYPE_MESSAGE &&
                   m->field(f)->real_containing_oneof() == nullptr)
          << m->name() << "." << m->field(f)->name() << " has explicit presence";
      EXPECT_FALSE(m->field(f)->is_map()) << m->name();
    }
  }
}

// The declaration index of a message is part of its descriptor's identity.
TEST(TarnoSchema, MessagesSitAtTheirDeclarationPositions) {
  struct Case {
    const char* message;
    int index;
  } cases[] = {
      {"WoltMenuChangeItems", 3}, {"WoltMenuChangeOption", 6}, {"WoltMenuFrontend", 18},
      {"WoltGroupConnection", 41}, {"WoltVenueData", 55},     {"WoltOrders", 56},
      {"WoltOrderBill", 58},       {"WoltAcceptOrder", 59},   {"WoltMerchant", 84},
      {"WoltConfig", 85},
  };
  for (const auto& c : cases) {
    const Descriptor* d = schemaFile().FindMessageTypeByName(c.message);
    ASSERT_NE(d, nullptr) << c.message;
    EXPECT_EQ(d->index(), c.index) << c.message;
  }
}

// The one list of unary methods that the client and the fake cloud are built from covers the service.
TEST(TarnoSchema, MethodListMatchesTheService) {
  struct Entry {
    std::string method, request, reply;
  };
  std::vector<Entry> listed = {
#define TARNO_LIST_ENTRY(method, request, reply) {#method, #request, #reply},
      TARNO_ENDPOINT_API_UNARY_METHODS(TARNO_LIST_ENTRY)
#undef TARNO_LIST_ENTRY
  };
  const auto* service = schemaFile().service(0);
  std::vector<Entry> declared;
  for (int i = 0; i < service->method_count(); ++i) {
    const auto* m = service->method(i);
    if (m->client_streaming() || m->server_streaming()) continue;
    declared.push_back({m->name(), m->input_type()->name(), m->output_type()->name()});
  }
  ASSERT_EQ(listed.size(), declared.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].method, declared[i].method);
    EXPECT_EQ(listed[i].request, declared[i].request) << listed[i].method;
    EXPECT_EQ(listed[i].reply, declared[i].reply) << listed[i].method;
  }
}

TEST(TarnoSchema, SkippedFieldNumbersAreReserved) {
  struct Case {
    const char* message;
    std::vector<int> reserved;
  } cases[] = {
      {"ProductOnBill", {6, 7}},
      {"IssuedBill", {26}},
      {"Charge", {7}},
      {"ProductDisplayGroup", {6}},
      {"CashRegisterWithBusinessUnit", {14}},
  };
  for (const auto& c : cases) {
    const Descriptor* d = schemaFile().FindMessageTypeByName(c.message);
    ASSERT_NE(d, nullptr);
    for (int n : c.reserved) {
      EXPECT_TRUE(d->IsReservedNumber(n)) << c.message << " " << n;
      EXPECT_EQ(d->FindFieldByNumber(n), nullptr) << c.message << " " << n;
    }
  }
}

// With no explicit presence anywhere, a message whose fields all hold zero values has nothing to write.
TEST(TarnoWire, EveryZeroMessageEncodesToNoBytes) {
  google::protobuf::DynamicMessageFactory factory;
  const FileDescriptor& file = schemaFile();
  for (int i = 0; i < file.message_type_count(); ++i) {
    std::unique_ptr<google::protobuf::Message> m(factory.GetPrototype(file.message_type(i))->New());
    EXPECT_EQ(m->SerializeAsString(), "") << file.message_type(i)->name();
    EXPECT_TRUE(m->ParseFromString("")) << file.message_type(i)->name();
  }

  pb::Confirmation accepted;
  accepted.set_error(0);
  accepted.set_message("");
  EXPECT_EQ(accepted.SerializeAsString(), "");
  pb::Confirmation decoded;
  decoded.set_error(7);
  ASSERT_TRUE(decoded.ParseFromString(""));
  EXPECT_EQ(decoded.error(), 0);
  EXPECT_EQ(decoded.message(), "");
}

TEST(TarnoWire, AbsentMessagesReadAsZeroValues) {
  EXPECT_EQ(pb::Time::default_instance().time(), 0);
  pb::IssuedBill bill;  // no table, no fiscal data, no room
  EXPECT_FALSE(bill.has_table());
  EXPECT_EQ(bill.table().table_id(), "");
  EXPECT_EQ(bill.fiscalization().data(), "");
  EXPECT_EQ(bill.room_info().account_id(), "");
  EXPECT_EQ(pb::WoltOrderBill().wolt_metadata_order_bill().cash_payment().cash_amount().amount(), 0);
}

// The enums are open: numbers the schema does not declare travel and survive a round trip.
TEST(TarnoWire, UndeclaredEnumNumbersSurviveARoundTrip) {
  struct Case {
    const char* message;
    const char* field;
    int number;
  } cases[] = {
      {"PosSlipOutcome", "status", 12},
      {"CommandRequest", "CommandType", 40},
      {"PaymentType", "integration_type", 7},
      {"PaymentTypeOnBill", "integration_type", -1},
      {"AdditionalProductOptions", "name_change_policy", 5},
  };
  auto* factory = google::protobuf::MessageFactory::generated_factory();
  for (const auto& c : cases) {
    const Descriptor* d = schemaFile().FindMessageTypeByName(c.message);
    ASSERT_NE(d, nullptr) << c.message;
    const auto* field = d->FindFieldByName(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    std::unique_ptr<google::protobuf::Message> sent(factory->GetPrototype(d)->New());
    sent->GetReflection()->SetEnumValue(sent.get(), field, c.number);
    std::unique_ptr<google::protobuf::Message> received(factory->GetPrototype(d)->New());
    ASSERT_TRUE(received->ParseFromString(sent->SerializeAsString())) << c.message;
    EXPECT_EQ(received->GetReflection()->GetEnumValue(*received, field), c.number) << c.message;
    EXPECT_EQ(received->GetReflection()->GetUnknownFields(*received).field_count(), 0) << c.message;
  }
}

TEST(TarnoWire, EnumNamesAndNumbers) {
  pb::POS_TRANSACTION_STATUS status{};
  EXPECT_TRUE(pb::POS_TRANSACTION_STATUS_Parse("SUCCESS", &status));
  EXPECT_EQ(status, pb::SUCCESS);
  EXPECT_EQ(status, 3);
  // The table is exact; trimming and upper-casing are the caller's.
  EXPECT_FALSE(pb::POS_TRANSACTION_STATUS_Parse("success", &status));
  EXPECT_FALSE(pb::POS_TRANSACTION_STATUS_Parse(" SUCCESS ", &status));
  EXPECT_EQ(pb::POS_TRANSACTION_STATUS_Name(pb::REVERTED), "REVERTED");
  EXPECT_EQ(pb::CommandType_Name(pb::UpdateIssuedBillInvoiceNote), "UpdateIssuedBillInvoiceNote");
  EXPECT_EQ(pb::UpdateIssuedBillInvoiceNote, 22);
  EXPECT_EQ(pb::KASTREL_CASHLESS, 3);
  EXPECT_EQ(pb::NAME_CHANGE_REQUIRED, 2);

  // The text form renders an undeclared number as its digits, on one line.
  pb::PosSlipOutcome outcome;
  outcome.set_status(static_cast<pb::POS_TRANSACTION_STATUS>(12));
  outcome.set_uuid("u");
  EXPECT_EQ(outcome.ShortDebugString(), "uuid: \"u\" status: 12");
  outcome.set_status(pb::DECLINED);
  EXPECT_EQ(outcome.ShortDebugString(), "uuid: \"u\" status: DECLINED");
}

TEST(TarnoWire, CommandFrames) {
  // A command without field 1 is an UpdateTab command.
  pb::CommandRequest command;
  ASSERT_TRUE(command.ParseFromString(std::string("\x12\x02id", 4)));
  EXPECT_EQ(command.commandtype(), pb::UpdateTab);
  EXPECT_EQ(command.commandid(), "id");

  // A push of kind UpdateTab carries only its data.
  pb::ExchangeMessage push;
  push.set_commandtype(pb::UpdateTab);
  push.set_data("{}");
  EXPECT_EQ(push.SerializeAsString(), std::string("\x12\x02{}", 4));

  // A reply to a command it could not handle carries only the id.
  pb::CommandFinishedResponse reply;
  reply.set_commandid("c-19");
  EXPECT_EQ(reply.SerializeAsString(), std::string("\x0a\x04" "c-19", 6));
}

TEST(TarnoWire, OneofKeepsOnlyTheLastCaseSet) {
  pb::ProcessPaymentSync payment;
  EXPECT_EQ(payment.integration_data_case(), pb::ProcessPaymentSync::INTEGRATION_DATA_NOT_SET);
  payment.mutable_pos_data()->set_transaction_id("t1");
  payment.mutable_moje_karte_transaction_data()->set_ref_id(5);
  EXPECT_EQ(payment.integration_data_case(), pb::ProcessPaymentSync::kMojeKarteTransactionData);
  EXPECT_FALSE(payment.has_pos_data());
  EXPECT_EQ(payment.pos_data().transaction_id(), "");  // the zero value, not the old case

  pb::ProcessPaymentSync back;
  ASSERT_TRUE(back.ParseFromString(payment.SerializeAsString()));
  EXPECT_EQ(back.integration_data_case(), pb::ProcessPaymentSync::kMojeKarteTransactionData);
  EXPECT_EQ(back.moje_karte_transaction_data().ref_id(), 5);

  // Two cases on the wire (a peer may send that): the last one read wins.
  pb::PaymentTypeOnBill first, second;
  first.mutable_pos_data()->set_vendor("v");
  second.mutable_kastrel_cashless_transaction_data()->set_transaction_id("k");
  pb::PaymentTypeOnBill merged;
  ASSERT_TRUE(merged.ParseFromString(first.SerializeAsString() + second.SerializeAsString()));
  EXPECT_EQ(merged.integration_data_case(), pb::PaymentTypeOnBill::kKastrelCashlessTransactionData);

  // An empty case message is still a case: it is written and read back as set.
  pb::JournalEvent closed;
  closed.mutable_table_closed();
  EXPECT_EQ(closed.SerializeAsString(), std::string("\x6a\x00", 2));
  pb::JournalEvent closedBack;
  ASSERT_TRUE(closedBack.ParseFromString(closed.SerializeAsString()));
  EXPECT_EQ(closedBack.data_case(), pb::JournalEvent::kTableClosed);

  // Field 15 of a forecourt event stands outside its oneof.
  pb::GasStationJournalEvent pump;
  pump.mutable_transaction_unlocked()->set_transaction_id("17");
  pump.set_order_uuid("o");
  EXPECT_EQ(pump.data_case(), pb::GasStationJournalEvent::kTransactionUnlocked);
  EXPECT_EQ(pb::GasStationJournalEvent::descriptor()->FindFieldByName("order_uuid")->containing_oneof(), nullptr);

  pb::PosIntegrationConfiguration config;
  config.mutable_none();
  EXPECT_EQ(config.data_case(), pb::PosIntegrationConfiguration::kNone);
}

}  // namespace
}  // namespace Tarno_gRPC
