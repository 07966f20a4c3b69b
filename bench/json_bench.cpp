// Record codec against Boost.JSON on a bill-sized record (~40 fields, nested lists, ~3 KB of JSON).
// Decode is compared with Boost.JSON parsing the same text into its DOM, encode with Boost.JSON
// serializing the parsed value. Boost.JSON gets its best case: one parser and one serializer reused for
// every iteration, the DOM in a monotonic resource over a reused buffer (no allocation per parse), and
// the text written into a reused string, as the codec's encoder writes into one. The codec does strictly
// more work (typed fields, key matching, building the record's own strings and lists), so the ratios
// show what the typed layer costs.
#include <benchmark/benchmark.h>
#include <boost/json.hpp>

#include <algorithm>

#include "libs/platform/json/codec.h"

namespace {

using platform::List;
using platform::ObjectId;
using platform::Time;
using namespace platform::json;

// Times four operations on one in-memory sample bill: decoding its text with the platform codec,
// parsing it with Boost.JSON, and encoding or serializing it back with each. The nested record
// types describe their JSON keys through JsonFields, which is what the codec works from. The
// sample record is built once and encoded once by the codec, and that text is the input of the
// decode and parse runs and the source of the DOM that Boost.JSON serializes. All four runs report
// throughput against the length of that same text, so their byte rates compare directly.
struct Option {
  ObjectId Id;
  std::string Name;
  std::int64_t Price = 0;
  std::int64_t Quantity = 0;
  // The defaulted template argument makes this a function template, so its body and deduced return
  // type are instantiated only when something uses it.
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&Option::Id>("id"), Field<&Option::Name>("name"), Field<&Option::Price>("price"),
                  Field<&Option::Quantity>("quantity"));
  }
};

// Discount and Note are marked OmitEmpty, and the sample leaves both at their defaults.
struct Line {
  std::string UUId;
  ObjectId ProductId;
  std::string Name;
  std::int64_t Quantity = 0;
  std::int64_t Price = 0;
  std::int64_t Discount = 0;
  std::int64_t VatRate = 0;
  bool Printed = false;
  Time CreatedAt;
  std::string Note;
  List<Option> Options;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(Field<&Line::UUId>("uuid"), Field<&Line::ProductId>("product_id"), Field<&Line::Name>("name"),
                  Field<&Line::Quantity>("quantity"), Field<&Line::Price>("price"),
                  Field<&Line::Discount>("discount", OmitEmpty), Field<&Line::VatRate>("vat_rate"),
                  Field<&Line::Printed>("printed"), Field<&Line::CreatedAt>("created_at"),
                  Field<&Line::Note>("note", OmitEmpty), Field<&Line::Options>("options"));
  }
};

// The members are tied to JSON only by the list in JsonFields, so a new member needs an entry
// there as well. BuyerName is the one field here marked OmitEmpty.
struct Bill {
  std::string BillUUId;
  ObjectId TableId, CashRegisterId, BusinessUnitId, EmployeeId, BuyerId, PriceListId;
  std::string TableName, EmployeeName, BuyerName, Note, OrderNumber, Currency, Status, Source, ExternalId;
  std::int64_t Total = 0, TotalWithoutVat = 0, Vat = 0, Discount = 0, Tip = 0, Paid = 0, Covers = 0, Course = 0;
  std::int64_t SplitIndex = 0, ChangeIndex = 0, PrintCount = 0;
  bool Locked = false, Printed = false, Delivery = false, SentToCloud = false, Split = false;
  Time CreatedAt, UpdatedAt, OpenedAt, PrintedAt;
  List<Line> Items;
  List<std::string> Tags;
  template <int = 0>
  static constexpr auto JsonFields() {
    return Fields(
        Field<&Bill::BillUUId>("bill_uuid"), Field<&Bill::TableId>("table_id"),
        Field<&Bill::CashRegisterId>("cash_register_id"), Field<&Bill::BusinessUnitId>("business_unit_id"),
        Field<&Bill::EmployeeId>("employee_id"), Field<&Bill::BuyerId>("buyer_id"),
        Field<&Bill::PriceListId>("price_list_id"), Field<&Bill::TableName>("table_name"),
        Field<&Bill::EmployeeName>("employee_name"), Field<&Bill::BuyerName>("buyer_name", OmitEmpty),
        Field<&Bill::Note>("note"), Field<&Bill::OrderNumber>("order_number"), Field<&Bill::Currency>("currency"),
        Field<&Bill::Status>("status"), Field<&Bill::Source>("source"), Field<&Bill::ExternalId>("external_id"),
        Field<&Bill::Total>("total"), Field<&Bill::TotalWithoutVat>("total_without_vat"), Field<&Bill::Vat>("vat"),
        Field<&Bill::Discount>("discount"), Field<&Bill::Tip>("tip"), Field<&Bill::Paid>("paid"),
        Field<&Bill::Covers>("covers"), Field<&Bill::Course>("course"), Field<&Bill::SplitIndex>("split_index"),
        Field<&Bill::ChangeIndex>("change_index"), Field<&Bill::PrintCount>("print_count"),
        Field<&Bill::Locked>("locked"), Field<&Bill::Printed>("printed"), Field<&Bill::Delivery>("delivery"),
        Field<&Bill::SentToCloud>("sent_to_cloud"), Field<&Bill::Split>("split"),
        Field<&Bill::CreatedAt>("created_at"), Field<&Bill::UpdatedAt>("updated_at"),
        Field<&Bill::OpenedAt>("opened_at"), Field<&Bill::PrintedAt>("printed_at"), Field<&Bill::Items>("items"),
        Field<&Bill::Tags>("tags"));
  }
};

Bill makeBill() {
  Bill b;
  b.BillUUId = "3f2b9c1e-7a4d-4e8b-9c2f-1a2b3c4d5e6f";
  // One generated id is shared by these four fields; BuyerId and PriceListId keep their default
  // values.
  b.TableId = b.CashRegisterId = b.BusinessUnitId = b.EmployeeId = ObjectId::New();
  b.TableName = "Terasa 12";
  b.EmployeeName = "Ana Novak";
  // The note mixes a multi-byte UTF-8 letter with <, > and &, so the strings are not all plain
  // ASCII words.
  b.Note = "Brez čebule, prosim <hitro> & toplo";
  b.OrderNumber = "#A17";
  b.Currency = "EUR";
  b.Status = "open";
  b.Source = "pos";
  // The amounts agree with each other: 39754098 + 8745902 = 48500000.
  b.Total = 48500000;
  b.TotalWithoutVat = 39754098;
  b.Vat = 8745902;
  b.Covers = 4;
  b.ChangeIndex = 12;
  b.CreatedAt = b.UpdatedAt = b.OpenedAt = Time::Parse("2024-03-01T19:05:00.123456789+01:00").value();
  // The loop below indexes this array up to 5, so its bound and the number of names must change
  // together.
  const char* names[] = {"Pizza Margherita", "Lasagne", "Pivo 0,5 l", "Kava z mlekom", "Tiramisu", "Voda"};
  for (int i = 0; i < 6; ++i) {
    Line l;
    // Starting from 100000000 keeps the suffix at nine digits, so the six ids have equal length.
    l.UUId = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f" + std::to_string(100000000 + i);
    l.ProductId = ObjectId::New();
    l.Name = names[i];
    // Values vary by line: the last one, i = 5, gets quantity 600 and price 9750000.
    l.Quantity = 100 * (i + 1);
    l.Price = 8500000 + i * 250000;
    l.VatRate = 2200;
    l.Printed = i % 2 == 0;
    l.CreatedAt = b.CreatedAt;
    for (int j = 0; j < 2; ++j) l.Options.push_back(Option{ObjectId::New(), "Dodatek " + std::to_string(j), 500000, 1});
    b.Items.push_back(std::move(l));
  }
  b.Tags = {"terasa", "vip"};
  return b;
}

// A function-local static, so the generated ids stay the same for every benchmark in the process,
// though they differ between runs.
const Bill& bill() {
  static const Bill b = makeBill();
  return b;
}
const std::string& text() {
  static const std::string t = Encode(bill()).value();
  return t;
}

void BM_CodecDecode(benchmark::State& state) {
  for (auto _ : state) {
    auto b = Decode<Bill>(text());
    benchmark::DoNotOptimize(b);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void BM_BoostParse(benchmark::State& state) {
  boost::json::parser parser;
  // Static storage keeps the 64 KB off the stack. A document needing more would make the resource
  // fall back to its upstream heap allocator.
  static unsigned char arena[64 * 1024];
  for (auto _ : state) {
    // A new resource each iteration starts again at the beginning of the arena. It is declared
    // before the value, which is therefore destroyed first, while its memory is still valid.
    boost::json::monotonic_resource resource(arena, sizeof arena);
    // release() hands the finished value over, so the parser must be reset before the next write;
    // reset also points it at this iteration's resource.
    parser.reset(&resource);
    parser.write(text());
    auto v = parser.release();
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void BM_CodecEncode(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    // Emptying the string leaves its buffer in place for the next iteration to reuse.
    out.clear();
    auto r = EncodeTo(bill(), out);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

void BM_BoostSerialize(benchmark::State& state) {
  const boost::json::value v = boost::json::parse(text());
  boost::json::serializer serializer;
  std::string out;
  for (auto _ : state) {
    out.clear();
    // The serializer keeps a pointer to v rather than a copy, so v has to outlive the loop.
    serializer.reset(&v);
    while (!serializer.done()) {
      const std::size_t used = out.size();
      // Offers all the spare capacity, but at least 4096 bytes. A 5000-byte text would take two
      // passes into a new string, 4096 bytes and then 904; later iterations find the larger buffer
      // and need one.
      const std::size_t room = std::max<std::size_t>(out.capacity() - used, 4096);
      // resize_and_overwrite avoids zero-filling bytes that read() is about to write. The value
      // returned becomes the new size, so the string ends right after the text and the next pass
      // appends there.
      out.resize_and_overwrite(used + room, [&](char* data, std::size_t) {
        return used + serializer.read(data + used, room).size();
      });
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

BENCHMARK(BM_CodecDecode);
BENCHMARK(BM_BoostParse);
BENCHMARK(BM_CodecEncode);
BENCHMARK(BM_BoostSerialize);

}  // namespace

// Expands to main(), which must stand outside the unnamed namespace to be the program's entry
// point.
BENCHMARK_MAIN();
