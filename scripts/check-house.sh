#!/usr/bin/env bash
# Checks the layering of the tree from its #include lines (CTest runs it as `house_layers`):
#   - a library's own files (src/ and include/) include only libraries below it in the README's
#     order, never one beside or above it, and never the test helpers;
#   - the modules inside a library (the engine's module folders, the window library's folders)
#     include only modules listed before their own in the README's order of them ("The engine's
#     modules", "The window's folders"), and include each other in one direction only: no loop,
#     however long;
#   - in the libraries without module folders, whose modules are their files, no two files include
#     each other, a header and its source file counting as one (a.h or a.cpp includes b.h while b.h
#     or b.cpp includes a.h): what both need belongs in the lower one, or in a header of its own;
#   - only the toolkit includes Dear ImGui: the window library's toolkit folders and the program's
#     window code that runs Dear ImGui's back-ends and frames;
#   - each library names its log targets in one header.
# Prints every fault it finds and exits with 1 when there is one.
# Usage: check-house.sh [source-root]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# Every file of the tree ("file -", so that the log-target check sees each), then each quoted
# include it makes ("file include") and each one in angle brackets ("file <include").
files=$(git ls-files -- '*.h' '*.cpp' 2>/dev/null || find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||')
includes=$( { sed 's/$/ -/' <<< "$files"
  xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' <<< "$files" |
    sed -nE 's|^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*|\1 \2|p'
  xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' <<< "$files" |
    sed -nE 's|^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*|\1 <\2|p'; })

# The README's order of the modules inside a library: the indented block under its heading, steps
# joined by "→", modules of one step by ",". "views (views/frame last)" puts views/frame one step
# after views. Prints "<library> <module> <step>" for each.
module_order() {
  [ -f README.md ] || return 0
  awk -v heading="$1" -v lib="$2" '
    $0 == heading { inside = 1; next }
    inside && /^    / { block = block " " $0; started = 1; next }
    inside && started && !/^    / { exit }
    END {
      n = split(block, steps, "→")
      rank = 0
      for (i = 1; i <= n; i++) {
        step = steps[i]
        later = ""
        if (match(step, /\([^)]*\)/)) {
          later = substr(step, RSTART + 1, RLENGTH - 2); sub(/ last$/, "", later)
          step = substr(step, 1, RSTART - 1) substr(step, RSTART + RLENGTH)
        }
        m = split(step, names, ",")
        for (j = 1; j <= m; j++) {
          name = names[j]; gsub(/[ \t]/, "", name)
          if (name != "" && name !~ /\./) print lib, name, rank
        }
        if (later != "") { rank++; print lib, later, rank }
        rank++
      }
    }' README.md
}
order=$(module_order "### The engine's modules" native; module_order "### The window's folders" ui)

# The headers of Dear ImGui and its back-ends, and the files that may include them: the toolkit's
# folders, and the program's window, which starts the back-ends and runs the frame loop over them.
export imgui_header='^(imgui|imgui_internal|imgui_stdlib|imconfig|imstb_[a-z]+)\.h$|^backends/imgui_impl_'
export toolkit_file='^ui/(src|include/ui)/toolkit/|^apps/brindle-launcher/src/window(_framework|_renderer[a-z0-9_]*)?\.cpp$'

report=$(awk -v modules="$(ls native/src 2>/dev/null | tr '\n' ' ')" -v order="$order" '
# The libraries, bottom to top; libraries of one rank sit beside each other and may not include each
# other.
BEGIN {
  split("base:0 platform:1 model:2 feed:3 native:4 bidi:5 search:5 ui_i18n:6 ui_settings:6 ui:7 launcher:8", pairs, " ")
  for (i in pairs) { split(pairs[i], kv, ":"); rank[kv[1]] = kv[2] }
  split(modules, names, " ")
  for (i in names) native_module[names[i]] = 1
  imgui_header = ENVIRON["imgui_header"]; toolkit_file = ENVIRON["toolkit_file"];
  n = split(order, lines, "\n")
  for (i = 1; i <= n; i++) {
    split(lines[i], f, " ")
    if (f[1] != "") step[f[1] ":" f[2]] = f[3]
  }
}
# The library a file belongs to, by its folder; "" for tests, benchmarks, fuzz targets, tools and the
# test helpers, which may use any library.
function library_of_file(f) {
  if (f ~ /\/(tests|bench|fuzz|tools)\// || f ~ /^testsupport\//) return ""
  if (f ~ /^base\//) return "base"
  if (f ~ /^platform\//) return "platform"
  if (f ~ /^model\//) return "model"
  if (f ~ /^kes-launcher-feed\//) return "feed"
  if (f ~ /^native\//) return "native"
  if (f ~ /^kes-dialogs\//) return "bidi"
  if (f ~ /^kes-search\//) return "search"
  if (f ~ /^ui\/(src|include\/ui)\/i18n\// || f == "ui/include/ui/log_targets.h") return "ui_i18n"
  if (f ~ /^ui\/(src|include\/ui)\/settings\//) return "ui_settings"
  if (f ~ /^ui\//) return "ui"
  if (f ~ /^apps\/brindle-launcher\//) return "launcher"
  return ""
}
# The library an include names, by its prefix; "test" for the test helpers; "" for a third-party
# header or a library'"'"'s own private one.
function library_of_include(i) {
  if (i ~ /^testsupport\//) return "test"
  # The four window libraries name their log targets once, in the lowest of them.
  if (i ~ /^ui\/i18n\// || i == "ui/log_targets.h") return "ui_i18n"
  if (i ~ /^ui\/settings\//) return "ui_settings"
  n = split(i, parts, "/")
  if (n > 1 && (parts[1] in rank)) return parts[1]
  return ""
}
# The module a file belongs to inside a library with module folders: "native:<module>" for the
# engine, "ui:<folder>" for the window library.
function module_of_file(f,   p) {
  if (match(f, /^native\/(src|include\/native)\/[^\/]+\//)) {
    p = substr(f, 1, RLENGTH - 1); sub(/.*\//, "", p); return "native:" p
  }
  if (match(f, /^ui\/(src|include\/ui)\/[^\/]+\/[^\/]+\//)) {
    p = substr(f, 1, RLENGTH - 1); sub(/^ui\/(src|include\/ui)\//, "", p)
    if (("ui:" p) in step) return "ui:" p
  }
  if (match(f, /^ui\/(src|include\/ui)\/[^\/]+\//)) {
    p = substr(f, 1, RLENGTH - 1); sub(/.*\//, "", p); return "ui:" p
  }
  return ""
}
# The path with "dir/../" and "./" steps taken out.
function normalized(path,   n, parts, out, i, k, stack) {
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && k > 0 && stack[k] != "..") { k--; continue }
    stack[++k] = parts[i]
  }
  out = ""
  for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") stack[i]
  return out
}
# The file of the tree a quoted include of `f` names: beside it, or under the include/ or
# src/ folder of its library; "" for any other (one of another library, a third-party one).
function file_of_include(f, i,   dir, top, candidate) {
  dir = f; sub(/\/[^\/]*$/, "", dir)
  candidate = normalized(dir "/" i)
  if (candidate in exists) return candidate
  if (!match(f, /\/(src|include)\//)) return ""
  top = substr(f, 1, RSTART - 1)
  if ((top "/include/" i) in exists) return top "/include/" i
  if ((top "/src/" i) in exists) return top "/src/" i
  return ""
}
# A header and its source file are one unit: "lib/include/name/x/a.h" and "lib/src/x/a.cpp" are
# both "lib/src/x/a".
function unit_of_file(f) {
  sub(/\.(h|cpp)$/, "", f)
  sub(/\/include\/[^\/]+\//, "/src/", f)
  return f
}
function module_of_include(lib_of_file, i,   n, parts) {
  n = split(i, parts, "/")
  if (lib_of_file == "native") {
    if (parts[1] == "native" && n > 2) return "native:" parts[2]
    if (parts[1] != "native" && n > 1 && (parts[1] in native_module)) return "native:" parts[1]
  }
  if (parts[1] == "ui" && n > 3 && (("ui:" parts[2] "/" parts[3]) in step)) return "ui:" parts[2] "/" parts[3]
  if (parts[1] == "ui" && n > 2 && parts[2] != "i18n" && parts[2] != "settings") return "ui:" parts[2]
  return ""
}
{
  file = $1; inc = $2
  lib = library_of_file(file)
  if (lib == "") next
  if (file ~ /log_target[^\/]*\.h$/ && !(file in seen_log)) { seen_log[file] = 1; logs[lib] = logs[lib] " " file; nlogs[lib]++ }
  if (inc == "-") {
    exists[file] = 1
    m = module_of_file(file)
    if (m != "" && !(m in step) && !(m in unordered)) {
      unordered[m] = 1
      print "fault " file " lies in the module " substr(m, index(m, ":") + 1) ", which the README does not place in the order of the " lib " library'"'"'s modules"
    }
    next
  }
  angle = (substr(inc, 1, 1) == "<")
  if (angle) inc = substr(inc, 2)
  if (inc ~ imgui_header && file !~ toolkit_file)
    print "fault " file " includes Dear ImGui (" inc "), which only the toolkit may"
  if (angle) next
  other = library_of_include(inc)
  # The "file -" lines all come first, so every file of the tree is known by now.
  target = file_of_include(file, inc)
  if (target != "" && library_of_file(target) == lib && module_of_file(file) == "" && module_of_file(target) == "" &&
      unit_of_file(target) != unit_of_file(file)) {
    pair = unit_of_file(file) SUBSEP unit_of_file(target)
    if (!(pair in unit_why)) unit_why[pair] = file " includes " inc
  }
  if (other == "test") print "fault " file " includes the test helper " inc
  else if (other != "" && other != lib && rank[other] >= rank[lib])
    print "fault " file " (" lib ") includes " inc " (" other "), which does not lie below it"
  from = module_of_file(file)
  to = module_of_include(lib, inc)
  if (from != "" && to != "" && from != to && substr(from, 1, 3) == substr(to, 1, 3)) {
    if ((from in step) && (to in step) && step[to] + 0 >= step[from] + 0)
      print "fault " file " (" substr(from, index(from, ":") + 1) ") includes " inc " (" substr(to, index(to, ":") + 1) "), which the README'"'"'s order of modules does not put below it"
    print "edge " to " " from
    if (!((from, to) in why)) why[from, to] = file " includes " inc
  }
}
END {
  for (k in unit_why) {
    split(k, ab, SUBSEP)
    if (ab[1] < ab[2] && ((ab[2], ab[1]) in unit_why)) {
      print "fault " unit_why[k] ", and " unit_why[ab[2], ab[1]] ": the two include each other in a loop"
    }
  }
  for (lib in nlogs) if (nlogs[lib] > 1) print "fault the " lib " library names its log targets in " nlogs[lib] " headers:" logs[lib]
  for (k in why) { split(k, ft, SUBSEP); print "why " ft[1] " " ft[2] " " why[k] }
}' <<< "$includes")

faults=$(grep '^fault ' <<< "$report" | sed 's/^fault //')
for lib in native ui; do
  grep -q "^$lib " <<< "$order" || faults+=$'\n'"the README gives no order of the $lib library's modules"
done
# tsort names the members of each loop it finds after a line of its own; one loop per fault.
loops=$(grep '^edge ' <<< "$report" | cut -d' ' -f2- | sort -u | tsort 2>&1 >/dev/null |
  awk '/input contains a loop/ { if (l != "") print l; l = ""; next } { sub(/^tsort: /, ""); l = l (l == "" ? "" : " ") $0 } END { if (l != "") print l }')
while IFS= read -r loop; do
  [ -n "$loop" ] || continue
  read -ra members <<< "$loop"
  line="modules include each other in a loop: ${loop// / → } → ${members[0]}"
  for ((i = 0; i < ${#members[@]}; i++)); do
    a=${members[$i]}; b=${members[$(((i + 1) % ${#members[@]}))]}
    # The loop runs a → b: b is included by a? tsort lists each member before what must follow it,
    # so the edge is "a before b", i.e. b includes a.
    w=$(grep -F "why $b $a " <<< "$report" | head -1 | cut -d' ' -f4-)
    [ -n "$w" ] && line+=$'\n'"  $w"
  done
  faults+=$'\n'"$line"
done <<< "$loops"

faults=$(sed '/^$/d' <<< "$faults")
if [ -n "$faults" ]; then
  sed 's/^/house: /' <<< "$faults"
  echo "house: $(grep -c '^[^ ]' <<< "$faults") fault(s)"
  exit 1
fi
echo "house: the layering holds"
