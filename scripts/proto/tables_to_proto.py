#!/usr/bin/env python3
"""Builds the cloud protocol's .proto from its field tables, and checks a .proto against them.

The cloud protocol is written down as Markdown tables: one table per message (number, field, type,
kind or label), enum tables (number, name), a method table (number, method, request, reply, kind),
plus a few short forms in running text ("`X`: no fields.", "`X` (...): `a` (1, string), ...").
This tool reads those forms and either writes the .proto or compares an existing .proto with them.
It is a developer tool: the build uses the committed .proto and never runs this.

  tables_to_proto.py generate DOC.md > gRPC.proto
  tables_to_proto.py check DOC.md gRPC.proto      # compiles with protoc and compares descriptor by descriptor

Only the headings of DOC.md whose sections hold the protocol are read: pass --sections to pick them by a
regular expression on the heading (default: every heading).
"""

import argparse
import re
import subprocess
import sys
import tempfile
from collections import OrderedDict

PACKAGE = "TarnoEndpointAPI_gRPC"
SERVICE = "TarnoEndpointAPI_gRPC"
SCALARS = {"string", "int64", "int32", "uint64", "uint32", "bool", "bytes", "double", "float",
           "sint64", "sint32", "fixed64", "fixed32"}


class Field:
    def __init__(self, number, name, type_, repeated, oneof):
        self.number, self.name, self.type, self.repeated, self.oneof = number, name, type_, repeated, oneof

    def key(self):
        return (self.number, self.name, self.type, self.repeated, self.oneof)


def cells(line):
    parts = line.strip().strip("|").split("|")
    return [p.strip() for p in parts]


def ticked(text):
    return re.findall(r"`([A-Za-z_][A-Za-z0-9_]*)`", text)


def parse_type(text):
    names = ticked(text)
    if names:
        return names[0]
    word = text.strip().split()[0] if text.strip() else ""
    if word not in SCALARS:
        raise ValueError("unknown type %r" % text)
    return word


def parse_kind(text):
    """Returns (repeated, oneof name or None) from a Kind or Label cell."""
    t = text.strip()
    if t.startswith("oneof"):
        return False, ticked(t)[0]
    if t.startswith("repeated"):
        return True, None
    if t in ("", "single"):
        return False, None
    raise ValueError("unknown kind %r" % text)


def intro_names(line):
    """Names a message table belongs to: the ticked names before the first colon of its intro line."""
    if not line.startswith("`"):
        return []
    head = line.split(":", 1)[0]
    # "`A` and `B` (same shape)" names two messages; "`A` (in)" one.
    head = re.sub(r"\([^)]*\)", "", head)
    return ticked(head)


def read_tables(lines, start):
    """Reads the table starting at lines[start]; returns (header cells, row cells, index after)."""
    header = cells(lines[start])
    rows = []
    i = start + 2  # skip the |---| line
    while i < len(lines) and lines[i].startswith("|"):
        rows.append(cells(lines[i]))
        i += 1
    return header, rows, i


class Schema:
    def __init__(self):
        self.messages = OrderedDict()  # name -> list of Field
        self.enums = OrderedDict()     # name -> list of (number, name)
        self.methods = []              # (number, name, request, reply, client_stream, server_stream)
        self.positions = {}            # message name -> declaration index
        self.problems = []

    def add_message(self, name, fields, where):
        if name in self.messages:
            old = [f.key() for f in self.messages[name]]
            new = [f.key() for f in fields]
            if old != new:
                self.problems.append("%s defined twice with different fields (%s)" % (name, where))
            return
        numbers = [f.number for f in fields]
        if len(set(numbers)) != len(numbers):
            self.problems.append("%s repeats a field number" % name)
        self.messages[name] = fields


def parse(doc, section_pattern):
    lines = doc.splitlines()
    schema = Schema()
    active = section_pattern is None
    last_text = ""
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("# "):
            active = section_pattern is None or re.search(section_pattern, line) is not None
            i += 1
            continue
        if not active:
            i += 1
            continue
        if line.startswith("|") and i + 1 < len(lines) and lines[i + 1].startswith("|-"):
            header, rows, after = read_tables(lines, i)
            handle_table(schema, header, rows, last_text, i + 1)
            i = after
            continue
        if line.strip():
            last_text = line.strip()
            handle_text(schema, last_text)
        i += 1
    return schema


def handle_table(schema, header, rows, intro, lineno):
    where = "line %d" % lineno
    if header[:3] == ["No.", "Field", "Type"]:
        names = intro_names(intro)
        if not names:
            schema.problems.append("message table without a name at %s: %r" % (where, intro[:60]))
            return
        fields = []
        has_kind = len(header) > 3 and header[3] in ("Kind", "Label")
        for r in rows:
            repeated, oneof = parse_kind(r[3]) if has_kind else (False, None)
            fields.append(Field(int(r[0]), ticked(r[1])[0], parse_type(r[2]), repeated, oneof))
        for n in names:
            schema.add_message(n, fields, where)
    elif header[:5] == ["Message", "No.", "Field", "Type", "Kind"]:
        grouped = OrderedDict()
        for r in rows:
            repeated, oneof = parse_kind(r[4])
            grouped.setdefault(ticked(r[0])[0], []).append(
                Field(int(r[1]), ticked(r[2])[0], parse_type(r[3]), repeated, oneof))
        for n, fields in grouped.items():
            schema.add_message(n, fields, where)
    elif header == ["No.", "Field", "No.", "Field"]:
        # Two columns of (number, field); the intro names the message and which fields take which type:
        # "`M`: the two ... are `A`, all others `B`."
        names = ticked(intro)
        message, special_type, other_type = names[0], names[1], names[2]
        pairs = []
        for r in rows:
            pairs.append((int(r[0]), ticked(r[1])[0]))
            pairs.append((int(r[2]), ticked(r[3])[0]))
        pairs.sort()
        special = re.search(r"the (\w+) \w+ values are", intro)
        count = {"one": 1, "two": 2, "three": 3}[special.group(1)] if special else 0
        fields = [Field(n, f, special_type if k < count else other_type, False, None)
                  for k, (n, f) in enumerate(pairs)]
        schema.add_message(message, fields, where)
    elif header[:2] == ["Number", "Name"]:
        m = re.match(r"Enum `(\w+)`", intro)
        if not m:
            schema.problems.append("enum table without a name at %s" % where)
            return
        schema.enums[m.group(1)] = [(int(r[0]), ticked(r[1])[0]) for r in rows]
    elif header[:5] == ["No.", "Method", "Request", "Reply", "Kind"]:
        for r in rows:
            schema.methods.append((int(r[0]), ticked(r[1])[0], ticked(r[2])[0], ticked(r[3])[0],
                                   r[2].startswith("stream"), r[3].startswith("stream")))


def handle_text(schema, text):
    m = re.match(r"`(\w+)`[^.]*?: no fields\.", text) or re.match(r"`(\w+)`: [^.]*\. It has no fields\.", text)
    if m:
        schema.add_message(m.group(1), [], "text")
        return
    m = re.match(r"`(\w+)`", text)
    inline = re.findall(r"`(\w+)` \((\d+), (repeated )?(\w+)[^)]*\)", text)
    if m and inline and ":" in text:
        fields = [Field(int(num), name, typ, bool(rep), None) for name, num, rep, typ in inline]
        schema.add_message(m.group(1), fields, "text")
        return
    if text.startswith("Declaration positions"):
        for name, pos in re.findall(r"`(\w+)` (\d+)", text):
            schema.positions[name] = int(pos)


def declaration_order(schema, first_names):
    """Messages in file order: the fixed positions where given, the rest filling the free slots, the
    names in first_names first and then in the order the tables give them."""
    fixed = dict(schema.positions)
    rest = [n for n in first_names if n in schema.messages and n not in fixed]
    rest += [n for n in schema.messages if n not in fixed and n not in rest]
    total = len(schema.messages)
    order = [None] * total
    for n, p in fixed.items():
        if p >= total or order[p] is not None:
            raise ValueError("bad position %d for %s" % (p, n))
        order[p] = n
    it = iter(rest)
    for k in range(total):
        if order[k] is None:
            order[k] = next(it)
    return order


def check_refs(schema):
    known = set(schema.messages) | set(schema.enums)
    for name, fields in schema.messages.items():
        for f in fields:
            if f.type not in SCALARS and f.type not in known:
                schema.problems.append("%s.%s: unknown type %s" % (name, f.name, f.type))
    for _, m, req, rep, _, _ in schema.methods:
        for t in (req, rep):
            if t not in schema.messages:
                schema.problems.append("method %s: unknown message %s" % (m, t))


def reserved_numbers(fields):
    used = {f.number for f in fields}
    top = max(used) if used else 0
    return [n for n in range(1, top) if n not in used]


def emit(schema, first_names):
    out = []
    w = out.append
    w("// Cloud protocol of the point-of-sale back end: the messages, enums and the one service that the")
    w("// system exchanges with the maker's cloud. The cloud is the peer that defines this wire form; names")
    w("// (odd spellings included), numbers and types are kept exactly as the cloud uses them.")
    w("//")
    w("// Message order is part of the contract: it fixes each message's index in the file descriptor.")
    w('syntax = "proto3";')
    w("")
    w("package %s;" % PACKAGE)
    w("")
    for name, values in schema.enums.items():
        w("enum %s {" % name)
        for num, val in values:
            w("  %s = %d;" % (val, num))
        w("}")
        w("")
    for name in declaration_order(schema, first_names):
        fields = schema.messages[name]
        if not fields:
            w("message %s {}" % name)
            w("")
            continue
        w("message %s {" % name)
        emitted_oneofs = set()
        for f in sorted(fields, key=lambda f: f.number):
            if f.oneof:
                if f.oneof in emitted_oneofs:
                    continue
                emitted_oneofs.add(f.oneof)
                w("  oneof %s {" % f.oneof)
                for g in sorted((g for g in fields if g.oneof == f.oneof), key=lambda g: g.number):
                    w("    %s %s = %d;" % (g.type, g.name, g.number))
                w("  }")
                continue
            w("  %s%s %s = %d;" % ("repeated " if f.repeated else "", f.type, f.name, f.number))
        gaps = reserved_numbers(fields)
        if gaps:
            w("  reserved %s;" % ", ".join(str(n) for n in gaps))
        w("}")
        w("")
    w("service %s {" % SERVICE)
    for _, m, req, rep, cs, ss in sorted(schema.methods):
        w("  rpc %s(%s%s) returns (%s%s);" % (m, "stream " if cs else "", req, "stream " if ss else "", rep))
    w("}")
    return "\n".join(out) + "\n"


# --- check: compile the .proto and compare its descriptor with the tables -------------------------

LABEL_REPEATED = "LABEL_REPEATED"


def descriptor_text(proto_path):
    import os
    include = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(proto_path))))
    rel = os.path.relpath(os.path.abspath(proto_path), include)
    with tempfile.NamedTemporaryFile(suffix=".pb") as tmp:
        subprocess.run(["protoc", "-I", include, "--descriptor_set_out=" + tmp.name, rel], check=True)
        with open(tmp.name, "rb") as f:
            data = f.read()
    res = subprocess.run(["protoc", "-I", "/usr/include", "--decode=google.protobuf.FileDescriptorSet",
                          "google/protobuf/descriptor.proto"], input=data, capture_output=True, check=True)
    return res.stdout.decode(), rel


def parse_text_format(text):
    """A tiny reader of protoc's text format: returns nested lists of (key, value-or-children)."""
    tokens = re.findall(r'"(?:\\.|[^"\\])*"|[{}]|[A-Za-z_0-9.\-]+:?', text)
    pos = 0

    def block():
        nonlocal pos
        items = []
        while pos < len(tokens) and tokens[pos] != "}":
            key = tokens[pos].rstrip(":")
            pos += 1
            if tokens[pos] == "{":
                pos += 1
                items.append((key, block()))
                pos += 1
            else:
                val = tokens[pos]
                pos += 1
                items.append((key, val.strip('"')))
        return items

    return block()


def get(items, key):
    return [v for k, v in items if k == key]


def one(items, key, default=""):
    vals = get(items, key)
    return vals[0] if vals else default


def check(schema, proto_path, first_names):
    text, rel = descriptor_text(proto_path)
    files = get(parse_text_format(text), "file")
    f = files[0]
    problems = []
    if one(f, "name") != "gRPC/Tarno_gRPC/gRPC.proto":
        problems.append("file name is %s" % one(f, "name"))
    if one(f, "package") != PACKAGE or one(f, "syntax") != "proto3":
        problems.append("package or syntax differ")
    if get(f, "dependency"):
        problems.append("the file imports others")
    got_messages = get(f, "message_type")
    want_order = declaration_order(schema, first_names)
    got_order = [one(m, "name") for m in got_messages]
    for name, pos in schema.positions.items():
        if pos >= len(got_order) or got_order[pos] != name:
            problems.append("%s is not at position %d" % (name, pos))
    if set(got_order) != set(want_order):
        problems.append("messages differ: extra %s, missing %s" % (
            sorted(set(got_order) - set(want_order)), sorted(set(want_order) - set(got_order))))
    for m in got_messages:
        name = one(m, "name")
        if name not in schema.messages:
            continue
        if get(m, "nested_type") or get(m, "enum_type"):
            problems.append("%s has nested declarations" % name)
        oneofs = [one(o, "name") for o in get(m, "oneof_decl")]
        got = {}
        for fd in get(m, "field"):
            t = one(fd, "type_name").split(".")[-1] if one(fd, "type_name") else \
                one(fd, "type").replace("TYPE_", "").lower()
            idx = one(fd, "oneof_index", None)
            got[int(one(fd, "number"))] = (int(one(fd, "number")), one(fd, "name"), t,
                                           one(fd, "label") == LABEL_REPEATED,
                                           oneofs[int(idx)] if idx is not None else None)
            if one(fd, "proto3_optional"):
                problems.append("%s.%s has explicit presence" % (name, one(fd, "name")))
        want = {fl.number: fl.key() for fl in schema.messages[name]}
        if got != want:
            for n in sorted(set(got) | set(want)):
                if got.get(n) != want.get(n):
                    problems.append("%s field %d: proto %s, tables %s" % (name, n, got.get(n), want.get(n)))
        ranges = [(int(one(r, "start")), int(one(r, "end"))) for r in get(m, "reserved_range")]
        reserved = sorted(n for s, e in ranges for n in range(s, e))
        if reserved != reserved_numbers(schema.messages[name]):
            problems.append("%s reserves %s, tables skip %s" % (name, reserved,
                                                                 reserved_numbers(schema.messages[name])))
    got_enums = {one(e, "name"): [(int(one(v, "number")), one(v, "name")) for v in get(e, "value")]
                 for e in get(f, "enum_type")}
    if got_enums != dict(schema.enums):
        problems.append("enums differ: %s vs %s" % (got_enums.keys(), schema.enums.keys()))
        for n in set(got_enums) | set(schema.enums):
            if got_enums.get(n) != schema.enums.get(n):
                problems.append("enum %s: proto %s, tables %s" % (n, got_enums.get(n), schema.enums.get(n)))
    services = get(f, "service")
    if len(services) != 1 or one(services[0], "name") != SERVICE:
        problems.append("expected one service %s" % SERVICE)
    else:
        got_methods = [(one(m, "name"), one(m, "input_type").split(".")[-1],
                        one(m, "output_type").split(".")[-1], one(m, "client_streaming") == "true",
                        one(m, "server_streaming") == "true") for m in get(services[0], "method")]
        want_methods = [(m, req, rep, cs, ss) for _, m, req, rep, cs, ss in sorted(schema.methods)]
        if got_methods != want_methods:
            for k, (g, wnt) in enumerate(zip(got_methods, want_methods)):
                if g != wnt:
                    problems.append("method %d: proto %s, tables %s" % (k + 1, g, wnt))
            if len(got_methods) != len(want_methods):
                problems.append("method count %d vs %d" % (len(got_methods), len(want_methods)))
    return problems


# Messages without a fixed position that open the file, before the domain messages: the common
# messages and those of the command stream.
FIRST = ["Empty", "Confirmation", "HelloWorld", "LongString", "Time", "TimestampRequest", "BillUUID",
         "CashRegisterId", "BusinessUnitId", "BillCode", "CommandRequest", "CommandFinishedResponse",
         "ExchangeMessage", "PrintRequest"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["generate", "check", "summary"])
    ap.add_argument("doc")
    ap.add_argument("proto", nargs="?")
    ap.add_argument("--sections", default=None, help="regular expression on the headings to read")
    args = ap.parse_args()
    with open(args.doc, encoding="utf-8") as fh:
        schema = parse(fh.read(), args.sections)
    check_refs(schema)
    if schema.problems:
        print("\n".join(schema.problems), file=sys.stderr)
        return 1
    if args.mode == "generate":
        sys.stdout.write(emit(schema, FIRST))
    elif args.mode == "summary":
        print("%d messages, %d enums, %d methods, %d fields" % (
            len(schema.messages), len(schema.enums), len(schema.methods),
            sum(len(f) for f in schema.messages.values())))
    else:
        problems = check(schema, args.proto, FIRST)
        print("\n".join(problems) if problems else "schema matches the tables")
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
