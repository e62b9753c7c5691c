#!/usr/bin/env bash
# Checks that the layers of the sources hold: no file includes a header of a higher
# layer, Qt Sql stays in the data layer, the benefit rules stay free of Qt Gui and
# Widgets, and no CMake target links a library of a higher layer.
#
#   bash scripts/check-layers.sh [--sql] [SRC_ROOT]
#
# SRC_ROOT defaults to the src/ folder beside this script's folder. --sql also reports
# SQL text in window and core code (calls of execute/select/scalar on a database object,
# record sets built there). Each finding is printed as `file:line: what (...)`, then a
# count per category; the exit status is 1 when a checked category has findings,
# 2 on a usage error, 0 otherwise. Reads the sources only; builds nothing.
set -euo pipefail

# ---------------------------------------------------------------------------------------
# The layers, lowest first. The year-end and repair cores are services beside their
# subsystems: they work on whole database files and may use SQL themselves. A file belongs to the CMake target whose add_library /
# add_executable / target_sources list names it, and so to that target's layer; a file
# no target lists takes the layer of its folder (third column).
#   layer    | Qt modules the layer may not use   | folders      | CMake targets
LAYERS='
util       | Gui Widgets PrintSupport Sql        | util         | kr_util
rules      | Gui Widgets PrintSupport Sql        | rules        | kr_rules
data       | Gui Widgets PrintSupport            | data         | kr_data kr-jet-convert
services   | Gui Widgets PrintSupport            | services     | kr_services kr_yearend_core kr_repair_core
core       | Widgets Sql                         |              | kr_import_core kr_report_core
windows    | Sql                                 | shell editors reports import yearend repair | kr_shell kr_editors kr_reports kr_import kr_yearend kr_repair
app        | Sql                                 | app          | korimbo-ruva
'

# Uses that the layer order alone would allow but that are refused all the same:
# the target on the left may neither include a header of nor link a target on the right.
#   target   | targets it may not use
FORBIDDEN='
kr_data    | kr_rules
kr_shell   | kr_editors kr_reports kr_import kr_yearend kr_repair
'

# Layers whose code should leave SQL text to the data layer (checked with --sql only).
SQL_TEXT_LAYERS='core windows app'
# ---------------------------------------------------------------------------------------

usage() {
  echo "usage: bash scripts/check-layers.sh [--sql] [SRC_ROOT]"
}

sql=0
root=""
for arg in "$@"; do
  case "$arg" in
    --sql) sql=1 ;;
    -h | --help)
      usage
      exit 0
      ;;
    -*)
      usage >&2
      exit 2
      ;;
    *)
      if [ -n "$root" ]; then
        usage >&2
        exit 2
      fi
      root="$arg"
      ;;
  esac
done

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ -z "$root" ]; then
  root="$here/../src"
  shown="src"
else
  shown="${root%/}"
fi
if [ ! -d "$root" ]; then
  echo "check-layers: no such folder: $root" >&2
  exit 2
fi

export KR_LAYERS="$LAYERS" KR_FORBIDDEN="$FORBIDDEN" KR_SQL_TEXT_LAYERS="$SQL_TEXT_LAYERS"
exec python3 - "$root" "$shown" "$sql" <<'PY'
import os
import re
import sys
from collections import defaultdict

root = os.path.abspath(sys.argv[1])
shown_root = sys.argv[2]
check_sql_text = sys.argv[3] == "1"


def table(text):
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            yield [col.split() for col in line.split("|")]


# ---- the layer table -------------------------------------------------------------------
layer_names = []
layer_rank = {}
forbidden_modules = {}
folder_layer = {}
target_layer = {}
for cols in table(os.environ["KR_LAYERS"]):
    name = cols[0][0]
    layer_rank[name] = len(layer_names)
    layer_names.append(name)
    forbidden_modules[name] = set(cols[1])
    for folder in cols[2]:
        folder_layer[folder] = name
    for target in cols[3]:
        target_layer[target] = name

forbidden_uses = set()
for cols in table(os.environ["KR_FORBIDDEN"]):
    for to in cols[1]:
        forbidden_uses.add((cols[0][0], to))

sql_text_layers = set(os.environ["KR_SQL_TEXT_LAYERS"].split())

CATEGORIES = ["include", "qt-sql", "qt-module", "link", "table", "sql-text"]
findings = defaultdict(list)  # category -> [(path, line, text)]
notes = []


def shown(path):
    return os.path.join(shown_root, os.path.relpath(path, root))


def report(category, path, line, text):
    findings[category].append((shown(path), line, text))


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


# ---- CMake: which target lists which file, and what each target links ------------------
CMAKE_COMMAND = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
CMAKE_TOKEN = re.compile(r'"(?:\\.|[^"\\])*"|[^\s()"]+')
TARGET_KEYWORDS = {
    "STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "EXCLUDE_FROM_ALL", "WIN32",
    "MACOSX_BUNDLE", "PUBLIC", "PRIVATE", "LINK_PUBLIC", "LINK_PRIVATE",
    "LINK_INTERFACE_LIBRARIES", "MANUAL_FINALIZATION", "FILE_SET", "TYPE", "BASE_DIRS",
    "FILES", "HEADERS",
}


def cmake_strip_comments(text):
    out = []
    for line in text.split("\n"):
        cut, quoted = len(line), False
        for i, ch in enumerate(line):
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                cut = i
                break
        out.append(line[:cut])
    return "\n".join(out)


def cmake_commands(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = cmake_strip_comments(f.read())
    pos = 0
    while True:
        m = CMAKE_COMMAND.search(text, pos)
        if not m:
            return
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        body_start = m.end()
        body = text[body_start:i - 1]
        args = [(t.group(0).strip('"'), line_of(text, body_start + t.start()))
                for t in CMAKE_TOKEN.finditer(body)]
        yield m.group(1).lower(), args, line_of(text, m.start())
        pos = i


def expand(token, variables):
    def one(m):
        return variables.get(m.group(1), m.group(0))
    return re.sub(r"\$\{(\w+)\}", one, token)


file_target = {}      # absolute path -> target
target_defined = {}   # target -> (CMakeLists path, line)
links = []            # (CMakeLists path, line, target, item)
for dirpath, dirnames, filenames in os.walk(root):
    dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
    if "CMakeLists.txt" not in filenames:
        continue
    cmake = os.path.join(dirpath, "CMakeLists.txt")
    variables = {"CMAKE_CURRENT_SOURCE_DIR": dirpath, "CMAKE_CURRENT_LIST_DIR": dirpath}
    for command, args, cline in cmake_commands(cmake):
        if not args:
            continue
        if command == "set":
            variables[args[0][0]] = ";".join(expand(a, variables) for a, _ in args[1:])
            continue
        target = args[0][0]
        if command in ("add_library", "add_executable", "qt_add_library",
                       "qt_add_executable", "qt6_add_library", "qt6_add_executable"):
            if any(a in ("IMPORTED", "ALIAS") for a, _ in args[1:]):
                continue
            target_defined.setdefault(target, (cmake, cline))
        elif command != "target_sources":
            if command == "target_link_libraries":
                for item, line in args[1:]:
                    if item not in TARGET_KEYWORDS:
                        links.append((cmake, line, target, item))
            continue
        for item, _ in args[1:]:
            for source in expand(item, variables).split(";"):
                if not source or source in TARGET_KEYWORDS or "$" in source:
                    continue
                path = os.path.normpath(os.path.join(dirpath, source))
                owner = file_target.get(path)
                if owner and owner != target:
                    notes.append("%s: listed by both %s and %s; taken as %s"
                                 % (shown(path), owner, target, owner))
                    continue
                file_target[path] = target

for target, (cmake, line) in sorted(target_defined.items()):
    if target not in target_layer:
        report("table", cmake, line,
               "target %s is in no layer (add it to the layer table of "
               "scripts/check-layers.sh)" % target)

# ---- the source files and their layers -------------------------------------------------
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".cxx", ".hxx")
files = []
for dirpath, dirnames, filenames in os.walk(root):
    dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
    files.extend(os.path.join(dirpath, f) for f in sorted(filenames)
                 if f.endswith(SOURCE_SUFFIXES))

by_basename = defaultdict(list)
for path in files:
    by_basename[os.path.basename(path)].append(path)

owner_of = {}  # path -> (target or None, layer)
for path in files:
    target = file_target.get(path)
    if target in target_layer:
        owner_of[path] = (target, target_layer[target])
        continue
    folder = os.path.relpath(path, root).split(os.sep)[0]
    layer = folder_layer.get(folder)
    if target:  # a target the table does not know, reported above
        owner_of[path] = (target, layer)
    elif layer:
        owner_of[path] = (None, layer)
        notes.append("%s: in no target's source list; taken as layer %s (folder %s)"
                     % (shown(path), layer, folder))
    else:
        owner_of[path] = (None, None)
        report("table", path, 1,
               "in no target's source list and folder %s is in no layer" % folder)

# ---- Qt headers and their modules ------------------------------------------------------
qt_root = None
for candidate in filter(None, [os.environ.get("QT_HEADERS"),
                               "/usr/include/x86_64-linux-gnu/qt6",
                               "/usr/include/aarch64-linux-gnu/qt6", "/usr/include/qt6"]):
    if os.path.isdir(os.path.join(candidate, "QtCore")):
        qt_root = candidate
        break

qt_module_dirs = set()
qt_header_module = {}
if qt_root:
    for d in sorted(os.listdir(qt_root)):
        full = os.path.join(qt_root, d)
        if d.startswith("Qt") and os.path.isdir(full):
            qt_module_dirs.add(d)
            for header in os.listdir(full):
                qt_header_module.setdefault(header, d[2:])
else:
    notes.append("Qt headers not found (set QT_HEADERS); only a few Qt Gui and Widgets "
                 "headers are known by name")
    for header in ("QWidget QApplication QMainWindow QDialog QMessageBox QLabel QPushButton "
                   "QLineEdit QComboBox QCheckBox QLayout QVBoxLayout QHBoxLayout "
                   "QGridLayout").split():
        qt_header_module[header] = "Widgets"
    for header in ("QColor QFont QFontMetrics QFontMetricsF QPainter QImage QPixmap QIcon "
                   "QGuiApplication QKeyEvent QMouseEvent QCloseEvent QAction QShortcut "
                   "QPageSize QPageLayout").split():
        qt_header_module[header] = "Gui"
    qt_module_dirs = {"Qt" + m for m in ("Core", "Gui", "Widgets", "Sql", "PrintSupport")}

# The print dialogs live in Qt PrintSupport but are windows.
for header in ("QPrintDialog QPrintPreviewDialog QPageSetupDialog QPrintPreviewWidget "
               "QAbstractPrintDialog").split():
    qt_header_module[header] = qt_header_module[header.lower() + ".h"] = "Widgets"


def qt_module(include):
    parts = include.split("/")
    if len(parts) == 2 and parts[0] in qt_module_dirs:
        name = parts[1]
        if name in ("QPrintDialog", "QPrintPreviewDialog", "QPageSetupDialog",
                    "QPrintPreviewWidget", "QAbstractPrintDialog"):
            return "Widgets"
        return parts[0][2:]
    if len(parts) == 1:
        if include in qt_module_dirs:
            return include[2:]
        if include.startswith("QSql") or include.startswith("qsql"):
            return "Sql"
        return qt_header_module.get(include)
    return None


# ---- C++ text: comments and literals ---------------------------------------------------
CPP_TOKEN = re.compile(
    r'(?P<raw>\b(?:u8|u|U|L)?R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")'
    r"|(?P<comment>//[^\n]*|/\*.*?\*/)"
    r'|(?P<string>(?:\b(?:u8|u|U|L))?"(?:\\.|[^"\\\n])*")'
    r"|(?P<number>\b\d[\w']*)"
    r"|(?P<char>'(?:\\.|[^'\\\n])*')",
    re.S)


def blank(s):
    return re.sub(r"[^\n]", " ", s)


def split_text(text):
    """The text without comments, and the text without comments or literal contents."""
    without_comments, code, pos = [], [], 0
    for m in CPP_TOKEN.finditer(text):
        without_comments.append(text[pos:m.start()])
        code.append(text[pos:m.start()])
        token = m.group(0)
        if m.group("comment"):
            without_comments.append(blank(token))
            code.append(blank(token))
        elif m.group("number"):
            without_comments.append(token)
            code.append(token)
        else:
            without_comments.append(token)
            quote = "'" if m.group("char") else '"'
            first = token.index(quote)
            code.append(token[:first + 1] + blank(token[first + 1:-1]) + token[-1])
        pos = m.end()
    without_comments.append(text[pos:])
    code.append(text[pos:])
    return "".join(without_comments), "".join(code)


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
QSQL_NAME = re.compile(r"\bQSql[A-Z]\w*")

texts = {}
includes = {}  # path -> [(line, delimiter, name, resolved path or None)]


def resolve(includer, name):
    candidates = by_basename.get(os.path.basename(name), [])
    if "/" in name:
        candidates = [c for c in candidates
                      if c.replace(os.sep, "/").endswith("/" + name)] or candidates
    if len(candidates) > 1:
        here = [c for c in candidates if os.path.dirname(c) == os.path.dirname(includer)]
        if here:
            return here[0]
        notes.append("%s: \"%s\" matches %s; taken as the first"
                     % (shown(includer), name, ", ".join(shown(c) for c in candidates)))
    return candidates[0] if candidates else None


for path in files:
    with open(path, encoding="utf-8", errors="replace") as f:
        without_comments, code = split_text(f.read())
    texts[path] = code
    found = []
    for m in INCLUDE.finditer(without_comments):
        delim, name = m.group(1), m.group(2).strip()
        target = resolve(path, name)
        if delim == "<" and (target is None or qt_module(name)):
            target = None
        found.append((line_of(without_comments, m.start()), delim, name, target))
    includes[path] = found


def shown_include(delim, name):
    return '"%s"' % name if delim == '"' else "<%s>" % name


# ---- includes across layers; Qt modules ------------------------------------------------
for path in files:
    target, layer = owner_of[path]
    if layer is None:
        continue
    sql_lines = {}
    for line, delim, name, header in includes[path]:
        if header:
            h_target, h_layer = owner_of[header]
            if h_layer is None:
                continue
            if layer_rank[h_layer] > layer_rank[layer]:
                report("include", path, line, "includes %s of %s (layer %s includes layer %s)"
                       % (shown_include(delim, name), h_target or h_layer, layer, h_layer))
            elif (target, h_target) in forbidden_uses:
                report("include", path, line,
                       "includes %s of %s (layer %s includes layer %s; %s may not use %s)"
                       % (shown_include(delim, name), h_target, layer, h_layer, target,
                          h_target))
            continue
        if delim != "<":
            continue
        module = qt_module(name)
        if module is None or module not in forbidden_modules[layer]:
            continue
        if module == "Sql":
            sql_lines[line] = "includes <%s>" % name
        else:
            report("qt-module", path, line, "includes <%s> (layer %s uses Qt %s)"
                   % (name, layer, module))
    if "Sql" in forbidden_modules[layer]:
        code = texts[path]
        used = defaultdict(list)
        for m in QSQL_NAME.finditer(code):
            names = used[line_of(code, m.start())]
            if m.group(0) not in names:
                names.append(m.group(0))
        for line, names in used.items():
            sql_lines.setdefault(line, "uses " + ", ".join(names))
        for line in sorted(sql_lines):
            report("qt-sql", path, line, "%s (layer %s uses Qt Sql)" % (sql_lines[line], layer))

# ---- links across layers; Qt modules linked --------------------------------------------
for cmake, line, target, item in links:
    layer = target_layer.get(target)
    if layer is None:
        continue
    if item in target_layer:
        other = target_layer[item]
        if layer_rank[other] > layer_rank[layer]:
            report("link", cmake, line, "%s links %s (layer %s links layer %s)"
                   % (target, item, layer, other))
        elif (target, item) in forbidden_uses:
            report("link", cmake, line, "%s links %s (layer %s links layer %s; %s may not use %s)"
                   % (target, item, layer, other, target, item))
        continue
    m = re.match(r"^Qt[56]?::(\w+)$", item)
    if m and m.group(1) in forbidden_modules[layer]:
        report("link", cmake, line, "%s links %s (layer %s uses Qt %s)"
               % (target, item, layer, m.group(1)))

# ---- SQL text above the data layer (--sql) ---------------------------------------------
if check_sql_text:
    DB_DECL = re.compile(r"(?<![\w:])Database\s*(?:const\b\s*)?[&*]*\s*(?:const\s+)?"
                         r"([A-Za-z_]\w*)\s*(?=[;,)=({\[])")
    DB_ALIAS = re.compile(r"\b(?:auto|Database)\s*(?:const\s*)?[&*]?\s*([A-Za-z_]\w*)\s*=\s*"
                          r"([^;{}]*?)\s*;")
    DB_CALL = re.compile(r"\b([A-Za-z_]\w*)\s*(?:\(\s*\))?\s*(?:\.|->)\s*"
                         r"(execute|select|scalar)\s*\(")
    RECORDSET = re.compile(r"(?<![\w:~])RecordSet\s+[A-Za-z_]\w*\s*[({]"
                           r"|(?<![\w:~])RecordSet\s*[({]"
                           r"|\bnew\s+RecordSet\b"
                           r"|\bmake_(?:unique|shared)\s*<\s*RecordSet\s*>")
    declared = {path: set(DB_DECL.findall(texts[path])) for path in files}

    def closure(path):
        seen, todo = set(), [path]
        while todo:
            p = todo.pop()
            if p in seen:
                continue
            seen.add(p)
            todo.extend(h for _, _, _, h in includes[p] if h)
        return seen

    for path in files:
        target, layer = owner_of[path]
        if layer not in sql_text_layers:
            continue
        code = texts[path]
        names = set()
        for p in closure(path):
            names |= declared[p]
        for m in DB_ALIAS.finditer(code):
            last = re.findall(r"[A-Za-z_]\w*", m.group(2))
            if last and last[-1] in names:
                names.add(m.group(1))
        for m in DB_CALL.finditer(code):
            if m.group(1) in names:
                report("sql-text", path, line_of(code, m.start(2)),
                       "calls %s on the database %s (layer %s runs SQL)"
                       % (m.group(2), m.group(1), layer))
        for m in RECORDSET.finditer(code):
            before = code[max(0, m.start() - 16):m.start()]
            if re.search(r"\b(?:class|struct)\s*$", before):
                continue
            report("sql-text", path, line_of(code, m.start()),
                   "constructs a RecordSet (layer %s runs SQL)" % layer)

# ---- the report -------------------------------------------------------------------------
for note in notes:
    print("note: " + note, file=sys.stderr)
failed = False
for category in CATEGORIES:
    if category == "sql-text" and not check_sql_text:
        continue
    items = sorted(set(findings[category]))
    if not items:
        continue
    failed = True
    print("== %s" % category)
    for path, line, text in items:
        print("%s:%d: %s" % (path, line, text))
    if category == "sql-text":
        per_file = defaultdict(int)
        for path, _, _ in items:
            per_file[path] += 1
        for path in sorted(per_file):
            print("   %4d  %s" % (per_file[path], path))
print("Summary (%d files, %d targets):" % (len(files), len(target_defined)))
for category in CATEGORIES:
    if category == "sql-text" and not check_sql_text:
        print("  %-10s not checked (--sql checks it)" % category)
    else:
        print("  %-10s %d" % (category, len(set(findings[category]))))
sys.exit(1 if failed else 0)
PY
