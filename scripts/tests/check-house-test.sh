#!/usr/bin/env bash
# Runs the house check on small trees made here, each with one fault of a kind (or none), and checks
# that it finds exactly what each holds.
set -uo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check-house.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree <name> <file=include,include ...>...: a tree of files that include what follows their "=",
# with a README that orders the modules of the engine and the folders of the window.
tree() {
  local dir=$work/$1; shift
  mkdir -p "$dir"
  printf '%s\n' "### The engine's modules" "" "    http → download" "        → store" "" \
    "### The window's folders" "" "    text → toolkit → app, widgets → views (views/frame last)" "" > "$dir/README.md"
  local spec file
  for spec in "$@"; do
    file=${spec%%=*}
    mkdir -p "$dir/$(dirname "$file")"
    : > "$dir/$file"
    if [[ $spec == *=* ]]; then
      local inc
      IFS=, read -ra incs <<< "${spec#*=}"
      for inc in "${incs[@]}"; do echo "#include \"$inc\"" >> "$dir/$file"; done
    fi
  done
  echo "$dir"
}

# expect <name> <exit code> <text the output must hold>...
expect() {
  local name=$1 dir=$2 code=$3; shift 3
  local out got
  out=$(cd / && bash "$check" "$dir" 2>&1); got=$?
  local ok=1 text
  [ "$got" = "$code" ] || ok=0
  for text in "$@"; do grep -qF -- "$text" <<< "$out" || ok=0; done
  if [ $ok = 0 ]; then
    printf 'FAILED %s (exit %s, expected %s):\n%s\n' "$name" "$got" "$code" "$out"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

base=(base/include/base/result.h model/src/version.cpp=base/result.h
      native/src/http/http.cpp=model/version.h native/src/download/download.cpp=native/http/http.h
      native/include/native/http/http.h native/tests/loop_test.cpp=testsupport/x.h,ui/app/y.h
      native/include/native/log_targets.h ui/include/ui/log_targets.h
      ui/src/toolkit/ui.cpp=ui/text/text_engine.h,imgui.h ui/include/ui/text/text_engine.h
      ui/src/views/frame/frame.cpp=ui/views/library/library.h ui/include/ui/views/library/library.h)

expect "a layered tree passes" "$(tree clean "${base[@]}")" 0 "the layering holds"
expect "a library including one above it" "$(tree up "${base[@]}" model/src/asset.cpp=native/http/http.h)" 1 \
  "model/src/asset.cpp (model) includes native/http/http.h (native), which does not lie below it"
expect "a library including one beside it" "$(tree beside "${base[@]}" kes-search/src/rank.cpp=bidi/layout.h)" 1 \
  "kes-search/src/rank.cpp (search) includes bidi/layout.h (bidi)"
expect "a library including the test helpers" "$(tree helpers "${base[@]}" platform/src/x.cpp=testsupport/temp_dir.h)" 1 \
  "platform/src/x.cpp includes the test helper testsupport/temp_dir.h"
expect "engine modules in a loop of three" \
  "$(tree loop "${base[@]}" native/src/http/proxy.cpp=native/store/store.h native/src/store/store.cpp=download/detail.h \
     native/src/download/detail.h native/include/native/store/store.h)" 1 \
  "modules include each other in a loop:" "native/src/http/proxy.cpp includes native/store/store.h" \
  "native/src/store/store.cpp includes download/detail.h" "native/src/download/download.cpp includes native/http/http.h"
expect "window folders in a loop" "$(tree ui_loop "${base[@]}" ui/include/ui/text/text_engine.h=ui/toolkit/gui.h)" 1 \
  "ui/include/ui/text/text_engine.h includes ui/toolkit/gui.h"
expect "an engine module including a later one" \
  "$(tree later "${base[@]}" native/src/download/cache.cpp=native/store/store.h native/include/native/store/store.h)" 1 \
  "native/src/download/cache.cpp (download) includes native/store/store.h (store), which the README's order of modules does not put below it"
expect "window folders of one step" "$(tree same_step "${base[@]}" ui/src/app/a.cpp=ui/widgets/w.h ui/include/ui/widgets/w.h)" 1 \
  "ui/src/app/a.cpp (app) includes ui/widgets/w.h (widgets), which the README's order of modules does not put below it"
expect "a view including the frame" "$(tree frame "${base[@]}" ui/src/views/library/card.cpp=ui/views/frame/frame.h)" 1 \
  "ui/src/views/library/card.cpp (views) includes ui/views/frame/frame.h (views/frame)"
expect "a folder the README does not order" "$(tree unordered "${base[@]}" ui/src/details/d.cpp)" 1 \
  "ui/src/details/d.cpp lies in the module details, which the README does not place in the order"
expect "a tree without the README's orders" "$(tree no_order "${base[@]}" && rm "$work/no_order/README.md")" 1 \
  "the README gives no order of the native library's modules"
expect "Dear ImGui outside the toolkit" "$(tree imgui "${base[@]}" ui/src/app/view.cpp=imgui.h apps/brindle-launcher/src/tray.cpp=backends/imgui_impl_glfw.h)" 1 \
  "ui/src/app/view.cpp includes Dear ImGui (imgui.h), which only the toolkit may" \
  "apps/brindle-launcher/src/tray.cpp includes Dear ImGui (backends/imgui_impl_glfw.h)"
expect "two files of a library including each other" \
  "$(tree pair "${base[@]}" kes-launcher-feed/include/feed/records.h kes-launcher-feed/src/records.cpp=feed/records.h,feed/readers.h \
     kes-launcher-feed/include/feed/readers.h=feed/records.h)" 1 \
  "kes-launcher-feed/include/feed/readers.h includes feed/records.h, and kes-launcher-feed/src/records.cpp includes feed/readers.h: the two include each other in a loop"
expect "a private header and a source file including each other" \
  "$(tree private_pair "${base[@]}" platform/include/platform/process.h platform/src/process.cpp=platform/process.h,checks.h \
     platform/src/checks.h=platform/process.h platform/src/sub/spawn.cpp=../checks.h platform/src/sub/spawn.h platform/src/checks.cpp=sub/spawn.h)" 1 \
  "platform/src/checks.h includes platform/process.h, and platform/src/process.cpp includes checks.h" \
  "platform/src/checks.cpp includes sub/spawn.h, and platform/src/sub/spawn.cpp includes ../checks.h"
expect "files including each other one way, or inside one module folder" \
  "$(tree one_way "${base[@]}" model/include/model/catalog.h model/src/catalog.cpp=model/catalog.h \
     model/src/catalog_internal.h=model/catalog.h model/src/catalog_internal.cpp=catalog_internal.h,model/catalog.h \
     model/src/brand.cpp=catalog_internal.h,model/catalog.h \
     native/src/http/proxy.cpp=native/http/http.h native/include/native/http/proxy.h native/src/http/http.cpp=native/http/proxy.h)" 0 \
  "the layering holds"
expect "a second log-target header" "$(tree logs "${base[@]}" native/src/http/log_target.h)" 1 \
  "the native library names its log targets in 2 headers"

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
