/*
 * Turns field descriptions into a Plan and uses it to write and read records as JSON objects.
 * BuildPlan flattens inline fields, settles which field owns each key and renders the keys in
 * advance; WriteRecord and ReadRecord then follow each entry's steps from the record to the leaf's
 * storage and let the leaf's own functions do the rest. The codecs at the end handle Time,
 * ObjectId, Bytes and RawJSON. Errors on reading go through the Reader, and DecodeError decides
 * which one is finally reported.
 */
#include "libs/platform/json/codec.h"

#include <algorithm>

namespace platform::json {

// Folds only ASCII letters; all other bytes must match exactly.
bool KeysMatch(std::string_view read, std::string_view key) {
  if (read.size() != key.size()) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    char x = read[i], y = key[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

namespace {

// One possible owner of a key. The length of index is the nesting depth, and steps are the inline
// fields to pass through to reach leaf.
struct Candidate {
  std::string_view key;
  bool tagged;
  std::vector<int> index;  // position at each nesting level: orders fields as declared
  std::vector<const FieldDesc*> steps;
  const FieldDesc* leaf;
};

// Walks the fields depth first. index and steps serve as stacks shared by the recursion, so each
// push is matched by a pop, and a candidate takes copies of their current state. An inline field
// gives no candidate of its own, only those of its inner fields.
void collect(std::span<const FieldDesc> fields, std::vector<int>& index, std::vector<const FieldDesc*>& steps,
             std::vector<Candidate>& out) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    index.push_back(static_cast<int>(i));
    if (f.isInline) {
      steps.push_back(&f);
      collect(f.innerFields(), index, steps, out);
      steps.pop_back();
    } else {
      out.push_back(Candidate{f.key, (f.flags & NoTag) == 0, index, steps, &f});
    }
    index.pop_back();
  }
}

}  // namespace

Plan BuildPlan(std::string_view typeName, std::span<const FieldDesc> fields) {
  std::vector<Candidate> all;
  std::vector<int> index;
  std::vector<const FieldDesc*> steps;
  collect(fields, index, steps, all);

  // For each key the shallowest field wins; at equal depth an explicitly named field beats a field
  // known only by its name, and two equal claims cancel each other.
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.index.size() != b.index.size()) return a.index.size() < b.index.size();
    return a.tagged && !b.tagged;
  });
  std::vector<Candidate> kept;
  // Each round handles one run of equal keys, from i up to j.
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i + 1;
    while (j < all.size() && all[j].key == all[i].key) ++j;
    // Sorting put the strongest claim first, so comparing the first two is enough. On a tie the
    // whole run is dropped, deeper fields included. Two untagged "id" fields at one depth cancel
    // out, but if one is tagged it is kept.
    const bool clash = j - i > 1 && all[i + 1].index.size() == all[i].index.size() && all[i + 1].tagged == all[i].tagged;
    if (!clash) kept.push_back(std::move(all[i]));
    i = j;
  }
  // Comparing index paths brings back declaration order: {0}, {1,0}, {1,1}, {2}.
  std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.index < b.index; });

  Plan plan;
  plan.typeName = typeName;
  plan.entries.reserve(kept.size());
  for (auto& c : kept) {
    PlanEntry e;
    e.key = std::string(c.key);
    // Holds the comma, both quotes and the colon besides the key, as in ,"id": for the key id.
    e.rendered.reserve(c.key.size() + 4);
    e.rendered.push_back(',');
    e.rendered.push_back('"');
    AppendEscaped(e.rendered, c.key);
    e.rendered.append("\":", 2);
    e.flags = c.leaf->flags;
    e.steps = std::move(c.steps);
    // The entry points into the descriptors passed to BuildPlan, so they must outlive the plan.
    e.leaf = c.leaf;
    plan.entries.push_back(std::move(e));
  }
  return plan;
}

// hint is the caller's position, 0 at the start of a record. A match moves it to the following
// entry; an unknown key leaves it alone.
const PlanEntry* Plan::Find(std::string_view key, std::size_t& hint) const {
  // Records mostly arrive in the order they were written: try the next field first.
  if (hint < entries.size() && entries[hint].key == key) return &entries[hint++];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].key == key) {
      hint = i + 1;
      return &entries[i];
    }
  }
  // Runs only after no exact match was found, so a key "ID" prefers an entry "ID" over an earlier
  // "id".
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (KeysMatch(key, entries[i].key)) {
      hint = i + 1;
      return &entries[i];
    }
  }
  return nullptr;
}

void WriteRecord(Writer& w, const Plan& plan, const void* record) {
  w.Char('{');
  bool first = true;
  for (const PlanEntry& e : plan.entries) {
    const void* p = record;
    for (const FieldDesc* s : e.steps) {
      p = s->innerConst(p);
      // An inline part that is absent yields null, and its fields are then left out altogether.
      if (p == nullptr) break;
    }
    if (p == nullptr) continue;
    if ((e.flags & OmitEmpty) != 0 && e.leaf->isEmpty(p)) continue;
    // The rendered key begins with a comma, which the first field actually written must drop.
    // Position in the plan would not do as a test, since earlier fields may have been skipped.
    w.Raw(first ? std::string_view(e.rendered).substr(1) : std::string_view(e.rendered));
    first = false;
    e.leaf->write(w, p);
  }
  w.Char('}');
}

bool ReadRecord(Reader& r, const Plan& plan, void* record) {
  const Kind k = r.Peek();
  if (k != Kind::Object) return k == Kind::Invalid ? r.Skip() : r.TypeError(JsonKindName(k), plan.typeName);
  // Records nest, so the outer type name is kept and put back after the object, on failure as
  // well.
  const std::string_view outer = r.SetRootType(plan.typeName);
  std::size_t hint = 0;
  const bool ok = r.ReadObject([&](std::string_view key) {
    const PlanEntry* e = plan.Find(key, hint);
    // Unknown keys are passed over, not refused.
    if (e == nullptr) return r.Skip();
    void* p = record;
    // innerMut must supply storage at every step, as p is used without a null check.
    for (const FieldDesc* s : e->steps) p = s->innerMut(p);
    r.PushField(e->key);
    // The result is held so that PopField runs on failure too.
    const bool fieldOk = e->leaf->read(r, p);
    r.PopField();
    return fieldOk;
  });
  r.SetRootType(outer);
  return ok;
}

// Scans the whole text again, so that a syntax error anywhere in it, even beyond the point where
// decoding stopped, takes precedence over err.
Error DecodeError(std::string_view text, const Error& err) {
  Reader check(text);
  if (!check.Skip() || !check.Finish()) return check.Err();
  return err;
}

// ---- value codecs ----

void Codec<Time>::Write(Writer& w, const Time& v) {
  // The extra two characters are the quotes.
  char* p = w.Reserve(Time::kMaxFormatLength + 2);
  *p++ = '"';
  int year = 0;
  p = v.FormatTo(p, &year);
  *p++ = '"';
  w.Commit(p);
  // The year is known only once the text is formatted, so the check comes after writing and marks
  // the writer as failed.
  if (year < 0 || year > 9999) w.Fail(Error::New("Time.MarshalJSON: year outside of range [0,9999]"));
}

bool Codec<Time>::Read(Reader& r, Time& v) {
  // A null leaves v as it was.
  if (r.TryNull()) return true;
  const Kind k = r.Peek();
  if (k != Kind::String) return k == Kind::Invalid ? r.Skip() : r.TypeError(JsonKindName(k), Name());
  // text may refer to scratch, so scratch has to live until parsing is done.
  std::string scratch;
  std::string_view text;
  if (!r.ReadStringView(text, scratch)) return false;
  auto t = Time::Parse(text);
  if (!t) return r.Fail(t.error());
  v = *t;
  return true;
}

void Codec<ObjectId>::Write(Writer& w, const ObjectId& v) {
  char* p = w.Reserve(ObjectId::kSize * 2 + 2);
  *p++ = '"';
  p = v.HexTo(p);
  *p++ = '"';
  w.Commit(p);
}

bool Codec<ObjectId>::Read(Reader& r, ObjectId& v) {
  if (r.TryNull()) return true;
  std::string scratch;
  std::string_view text;
  const Kind k = r.Peek();
  if (k == Kind::Object) {
    // The extended form {"$oid": "..."} is accepted too.
    bool found = false;
    std::string oid;
    if (!r.ReadObject([&](std::string_view key) {
          if (key != "$oid") return r.Skip();
          found = true;
          return r.ReadString(oid);
        })) {
      return false;
    }
    // An object without "$oid" is refused even when it is otherwise well formed.
    if (!found) return r.Fail(Error::New("not an extended JSON ObjectID"));
    // oid ends with this block, so its content moves to the outer scratch before text refers to
    // it.
    scratch = std::move(oid);
    text = scratch;
  } else if (k == Kind::String) {
    if (!r.ReadStringView(text, scratch)) return false;
  } else {
    return k == Kind::Invalid ? r.Skip() : r.TypeError(JsonKindName(k), Name());
  }
  // An empty string stands for the zero id.
  if (text.empty()) {
    v = ObjectId();
    return true;
  }
  // Tested ahead of FromHex so that the message can give the actual length.
  if (text.size() != 24) {
    return r.Fail(Error::New("cannot unmarshal into an ObjectID, the length must be 24 but it is " +
                             std::to_string(text.size())));
  }
  auto id = ObjectId::FromHex(text);
  if (!id) return r.Fail(id.error());
  v = *id;
  return true;
}

void Codec<Bytes>::Write(Writer& w, const Bytes& v) {
  // Both conditions are needed: empty data without the null flag is written as "".
  if (v.null && v.data.empty()) return w.Null();
  w.Char('"');
  // The base64 alphabet has no character that JSON must escape, so the text goes out raw.
  w.Raw(Base64Encode(v.data));
  w.Char('"');
}

bool Codec<Bytes>::Read(Reader& r, Bytes& v) {
  if (r.TryNull()) {
    // Unlike the Time and ObjectId codecs, a null replaces the earlier value here.
    v = Bytes();
    return true;
  }
  const Kind k = r.Peek();
  if (k != Kind::String) return k == Kind::Invalid ? r.Skip() : r.TypeError(JsonKindName(k), Name());
  std::string scratch;
  std::string_view text;
  if (!r.ReadStringView(text, scratch)) return false;
  auto decoded = Base64Decode(text);
  if (!decoded) return r.Fail(decoded.error());
  v = Bytes(std::move(*decoded));
  return true;
}

void Codec<RawJSON>::Write(Writer& w, const RawJSON& v) {
  // Writing nothing would leave a key without a value, so empty text becomes null.
  if (v.text.empty()) return w.Null();
  w.Compact(v.text);
}

bool Codec<RawJSON>::Read(Reader& r, RawJSON& v) {
  std::string_view raw;
  if (!r.RawValue(raw)) return false;
  // Copies the text, so v does not depend on the input staying alive.
  v.text.assign(raw);
  return true;
}

}  // namespace platform::json
