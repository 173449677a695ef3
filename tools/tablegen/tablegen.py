#!/usr/bin/env python3
"""Turns the table declarations (src/core/db/tables/*.tables) into C++.

    tablegen.py table  <in.tables> <out_dir>     -> <name>.h, <name>.cpp
    tablegen.py schema <order.list> <out_dir> <in.tables>...  -> declared_tables.h/.cpp

Each declared table becomes a row struct, a companion struct and a table class. The generated
code is thin on purpose: member lists and a tuple of member pointers. Everything that is the
same for every table (DDL, mapping, checks, JSON and text forms) lives once in
core/db/table_support.h.

A column may say what it names, so that merges and repairs find every reference in one list
(declaredReferences()):
    ref=units                 the column holds a units id
    ref=contacts,refund:orders   a contacts id, or "refund:" and an orders id
    ref=@entity_type          the id of a record of the table that the row's entity_type names
    lines                     (with one plain ref) the row is a line of that document
    mentions                  a text that may carry any record's id (a queued payload or path)
"""
import os
import re
import sys

KINDS = {
    "text": ("QString", "ColumnKind::Text"),
    "integer": ("qint64", "ColumnKind::Integer"),
    "real": ("double", "ColumnKind::Real"),
    "bool": ("bool", "ColumnKind::Boolean"),
    "datetime": ("DateTime", "ColumnKind::DateTime"),
}


class DeclError(Exception):
    pass


def camel(words, upper_first):
    parts = [p for p in words.split("_") if p]
    out = "".join(p[:1].upper() + p[1:] for p in parts)
    return out if upper_first else out[:1].lower() + out[1:]


class Column:
    def __init__(self, sql, kind, nullable, default, key, field, json):
        self.sql, self.kind, self.nullable, self.default = sql, kind, nullable, default
        self.key, self.field, self.json = key, field or camel(sql, False), json
        if self.json is None:
            self.json = self.field
        # What the column names: [(prefix, table)] for ids, "@column" for a record of whatever
        # table that column's entity type names.
        self.refs, self.lines, self.mentions = [], False, False

    @property
    def autoincrement(self):
        return self.key and self.kind == "integer"

    @property
    def required(self):
        return not self.nullable and self.default is None and not self.autoincrement

    def cpp_type(self):
        base = KINDS[self.kind][0]
        return f"std::optional<{base}>" if self.nullable else base


class Table:
    def __init__(self, sql, row, insert, path, line):
        self.sql, self.row, self.has_insert = sql, row, insert
        self.columns, self.where = [], f"{path}:{line}"

    @property
    def cls(self):
        return camel(self.sql, True) + "Table"

    @property
    def companion(self):
        return camel(self.sql, True) + "Companion"

    @property
    def getter(self):
        return camel(self.sql, False)

    @property
    def text_key(self):
        return self.columns[0].kind == "text"


def cxx_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def parse(path):
    tables = []
    with open(path, encoding="utf-8") as fh:
        for n, raw in enumerate(fh, 1):
            line = raw.rstrip()
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = f"{path}:{n}"
            if not line.startswith(" "):
                words = line.split()
                if words[0] != "table" or len(words) < 3 or not words[2].startswith("row="):
                    raise DeclError(f"{where}: expected 'table <name> row=<Row> [noinsert]'")
                extra = words[3:]
                if any(w != "noinsert" for w in extra):
                    raise DeclError(f"{where}: unknown table option {extra}")
                tables.append(Table(words[1], words[2][4:], "noinsert" not in extra, path, n))
                continue
            if not tables:
                raise DeclError(f"{where}: column before any table")
            m = re.match(r"^\s+(\w+)\s+(\w+)(\?)?(.*)$", line)
            if not m:
                raise DeclError(f"{where}: cannot read column line")
            sql, kind, q, rest = m.groups()
            if kind not in KINDS:
                raise DeclError(f"{where}: unknown kind '{kind}'")
            default = None
            rest = rest.strip()
            dm = re.match(r"^=\s*('(?:[^']|'')*'|-?[0-9.]+|now)\s*(.*)$", rest)
            if rest.startswith("="):
                if not dm:
                    raise DeclError(f"{where}: cannot read default")
                default, rest = dm.group(1), dm.group(2)
            key, field, json = False, None, None
            refs, lines, mentions = [], False, False
            for opt in rest.split():
                if opt == "key":
                    key = True
                elif opt.startswith("ref="):
                    refs += [parse_ref(t, where) for t in opt[4:].split(",")]
                elif opt == "lines":
                    lines = True
                elif opt == "mentions":
                    mentions = True
                elif opt.startswith("field="):
                    field = opt[6:]
                elif opt.startswith("json="):
                    json = opt[5:]
                else:
                    raise DeclError(f"{where}: unknown column option '{opt}'")
            col = Column(sql, kind, bool(q), default, key, field, json)
            if (refs or mentions) and kind != "text":
                raise DeclError(f"{where}: only a text column names other records")
            if lines and (len(refs) != 1 or refs[0][1].startswith("@") or refs[0][0]):
                raise DeclError(f"{where}: 'lines' needs exactly one plain ref")
            col.refs, col.lines, col.mentions = refs, lines, mentions
            tables[-1].columns.append(col)
    for t in tables:
        if not t.columns or t.columns[0].sql != "id" or not t.columns[0].key:
            raise DeclError(f"{t.where}: the first column must be the 'id' key")
        if len({c.sql for c in t.columns}) != len(t.columns):
            raise DeclError(f"{t.where}: a column is declared twice")
    return tables


def parse_ref(text, where):
    """'table', 'prefix:table' (the column holds the prefix and the id) or '@type_column'."""
    prefix, _, table = text.rpartition(":")
    if not re.match(r"^@?[a-z_]+$", table):
        raise DeclError(f"{where}: cannot read ref '{text}'")
    return (prefix + ":" if prefix else "", table)


def check_refs(by_name):
    for t in by_name.values():
        names = {c.sql for c in t.columns}
        for c in t.columns:
            for _, target in c.refs:
                if target.startswith("@"):
                    if target[1:] not in names:
                        raise DeclError(f"{t.where}: {t.sql}.{c.sql} names its table by the unknown column {target}")
                elif target not in by_name:
                    raise DeclError(f"{t.where}: {t.sql}.{c.sql} refers to the undeclared table {target}")


def gen_references(order, by_name):
    rows = []
    for n in order:
        for c in by_name[n].columns:
            for prefix, target in c.refs:
                if target.startswith("@"):
                    rows.append(f"TableReference::Kind::ByEntityType, {cxx_string(n)}, {cxx_string(c.sql)}, "
                                f"nullptr, \"\", {cxx_string(target[1:])}, false")
                else:
                    rows.append(f"TableReference::Kind::Id, {cxx_string(n)}, {cxx_string(c.sql)}, "
                                f"{cxx_string(target)}, {cxx_string(prefix)}, nullptr, {'true' if c.lines else 'false'}")
            if c.mentions:
                rows.append(f"TableReference::Kind::Mention, {cxx_string(n)}, {cxx_string(c.sql)}, nullptr, \"\", "
                            "nullptr, false")
    body = ",\n".join(f"        {{{r}}}" for r in rows)
    return ("const std::vector<TableReference> &declaredReferences()\n{\n"
            f"    static const std::vector<TableReference> references = {{\n{body}\n    }};\n"
            "    return references;\n}\n")


def default_expr(col):
    if col.default is None:
        return "DefaultKind::None, nullptr"
    if col.default == "now":
        return "DefaultKind::CurrentTime, nullptr"
    return f"DefaultKind::Literal, {cxx_string(col.default)}"


def gen_table_header(t):
    out = []
    row_members = "\n".join(f"    {c.cpp_type()} {c.field}{{}};" for c in t.columns)
    # Every slot starts absent; the braces let a writer name only the slots it gives
    # (ProductsCompanion{.id = ..., .name = ...}) without a missing-initializer warning.
    comp_members = "\n".join(f"    Value<{c.cpp_type()}> {c.field}{{}};" for c in t.columns)
    row_ptrs = ", ".join(f"&{t.row}::{c.field}" for c in t.columns)
    comp_ptrs = ", ".join(f"&{t.companion}::{c.field}" for c in t.columns)
    req = [c for c in t.columns if c.required]
    out.append(f"""
struct {t.row};
struct {t.companion};

class {t.cls}
{{
public:
    using Row = {t.row};
    using Companion = {t.companion};
    static const TableInfo &info();
    static QString sqlName() {{ return info().sqlName(); }}
    static {t.row} map(const SqlRow &row, QStringView prefix = {{}});
}};

struct {t.row}
{{
{row_members}

    using Table = {t.cls};
    static constexpr auto fields() {{ return std::make_tuple({row_ptrs}); }}
    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const {t.row} &other) const;
    size_t hashCode() const;
}};

struct {t.companion}
{{
{comp_members}""")
    if t.text_key:
        out.append("    Value<qint64> rowid{};")
    out.append(f"""
    using Table = {t.cls};
    static constexpr bool hasRowid = {'true' if t.text_key else 'false'};
    static constexpr auto fields() {{ return std::make_tuple({comp_ptrs}); }}
    ColumnMap toColumns() const;
    void columnsInto(ColumnMap &out) const;
    QString toString() const;""")
    if t.has_insert:
        params = ", ".join(f"{c.cpp_type()} {c.field}" for c in req)
        out.append(f"    static {t.companion} insert({params});")
    out.append("};")
    return "\n".join(out)


def gen_table_source(t):
    cols = ",\n".join(
        f"        ColumnInfo{{{cxx_string(c.sql)}, {cxx_string(c.field)}, {cxx_string(c.json)}, "
        f"{KINDS[c.kind][1]}, {'true' if c.nullable else 'false'}, {default_expr(c)}, "
        f"{'true' if c.key else 'false'}, {'true' if c.autoincrement else 'false'}, "
        f"{'true' if c.required else 'false'}}}"
        for c in t.columns)
    out = [f"""
const TableInfo &{t.cls}::info()
{{
    static const ColumnInfo columns[] = {{
{cols}
    }};
    static const TableInfo table({cxx_string(t.sql)}, {cxx_string(t.row)}, {cxx_string(t.companion)},
                                 columns, {'true' if t.has_insert else 'false'}, {'true' if t.text_key else 'false'});
    return table;
}}

{t.row} {t.cls}::map(const SqlRow &row, QStringView prefix)
{{
    return mapRow<{t.row}>(row, prefix);
}}

nlohmann::ordered_json {t.row}::toJson() const {{ return rowToJson(*this); }}
QString {t.row}::toString() const {{ return rowToString(*this); }}
bool {t.row}::operator==(const {t.row} &other) const {{ return rowEquals(*this, other); }}
size_t {t.row}::hashCode() const {{ return rowHash(*this); }}
ColumnMap {t.companion}::toColumns() const {{ return companionToColumns(*this); }}
void {t.companion}::columnsInto(ColumnMap &out) const {{ companionColumnsInto(*this, out); }}
QString {t.companion}::toString() const {{ return companionToString(*this); }}"""]
    if t.has_insert:
        req = [c for c in t.columns if c.required]
        params = ", ".join(f"{c.cpp_type()} {c.field}" for c in req)
        sets = "\n".join(f"    c.{c.field} = std::move({c.field});" for c in req)
        out.append(f"""
{t.companion} {t.companion}::insert({params})
{{
    {t.companion} c;
{sets}
    return c;
}}""")
    return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


HEADER_TOP = "// Generated from {src} by tools/tablegen; edit the declaration, not this file.\n#pragma once\n"


def cmd_table(src, out_dir):
    tables = parse(src)
    base = os.path.splitext(os.path.basename(src))[0]
    h = [HEADER_TOP.format(src=os.path.basename(src)), '#include "core/db/table_support.h"\n']
    h += [gen_table_header(t) for t in tables]
    c = [f"// Generated from {os.path.basename(src)} by tools/tablegen.\n#include \"{base}.h\"\n"]
    c += [gen_table_source(t) for t in tables]
    write_if_changed(os.path.join(out_dir, base + ".h"), "\n".join(h) + "\n")
    write_if_changed(os.path.join(out_dir, base + ".cpp"), "\n".join(c) + "\n")


def cmd_schema(order_file, out_dir, sources):
    by_name, header_of = {}, {}
    for src in sources:
        for t in parse(src):
            by_name[t.sql] = t
            header_of[t.sql] = os.path.splitext(os.path.basename(src))[0] + ".h"
    with open(order_file, encoding="utf-8") as fh:
        order = [l.strip() for l in fh if l.strip() and not l.lstrip().startswith("#")]
    missing = [n for n in order if n not in by_name]
    unlisted = [n for n in by_name if n not in order]
    if missing or unlisted:
        raise DeclError(f"{order_file}: undeclared {missing}, not in the order {unlisted}")
    check_refs(by_name)
    includes = "".join(f'#include "{h}"\n' for h in dict.fromkeys(header_of[n] for n in order))
    getters = "".join(f"    static {by_name[n].cls} {by_name[n].getter}() {{ return {{}}; }}\n" for n in order)
    h = (HEADER_TOP.format(src=os.path.basename(order_file)) + includes +
         "\n#include <vector>\n\n"
         "// The declared tables, in declaration order: the order in which a new file creates them.\n"
         "const std::vector<const TableInfo *> &declaredTables();\n"
         "const TableInfo *declaredTable(QStringView sqlName);\n"
         "// Every column that names another record, in declaration order.\n"
         "const std::vector<TableReference> &declaredReferences();\n\n"
         "class DeclaredTables\n{\npublic:\n" + getters + "};\n")
    infos = ",\n".join(f"        &{by_name[n].cls}::info()" for n in order)
    c = (f'// Generated from {os.path.basename(order_file)} by tools/tablegen.\n#include "declared_tables.h"\n\n'
         "const std::vector<const TableInfo *> &declaredTables()\n{\n"
         f"    static const std::vector<const TableInfo *> tables = {{\n{infos}\n    }};\n    return tables;\n}}\n\n"
         "const TableInfo *declaredTable(QStringView sqlName)\n{\n"
         "    for (const TableInfo *t : declaredTables())\n"
         "        if (t->sqlName() == sqlName)\n            return t;\n    return nullptr;\n}\n\n" +
         gen_references(order, by_name))
    write_if_changed(os.path.join(out_dir, "declared_tables.h"), h)
    write_if_changed(os.path.join(out_dir, "declared_tables.cpp"), c)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "table":
            cmd_table(argv[2], argv[3])
        elif len(argv) >= 4 and argv[1] == "schema":
            cmd_schema(argv[2], argv[3], argv[4:])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except DeclError as e:
        print(f"tablegen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
