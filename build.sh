#!/usr/bin/env bash
# Sets up, builds and runs Tarvex, or runs its tests.
#   ./build.sh demo   build, then run Tarvex on the demo data in demo/
#   ./build.sh test   check the sources' formatting, build with warnings as
#                     errors and the package's flags, run every test, make the
#                     package of that build and run it unpacked, then the
#                     Windows build and its tests, the tests again under
#                     AddressSanitizer and UndefinedBehaviorSanitizer, then
#                     each fuzzer for 30 seconds
#   ./build.sh build  build only (build/app/tarvex, build/cli/tarvex-odds,
#                     build/tools/make-demo-day)
#   ./build.sh package  build the Debian package tarvex_VERSION_ARCH.deb in
#                     this directory (build-package/, no tests)
#   ./build.sh windows  cross-build tarvex.exe and tarvex-odds.exe for Windows
#                     with mingw-w64 and the zip a user unpacks and runs
#                     (build-windows/)
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake make g++ pkg-config libncurses-dev libgtest-dev libvterm-dev libbenchmark-dev
          tmux python3 valgrind clang libclang-rt-dev libcli11-dev groff man-db dpkg-dev file
          lintian locales nlohmann-json3-dev libcsv-dev python3-jsonschema libsqlite3-dev
          nettle-dev libcairo2-dev libpango1.0-dev fonts-noto-cjk ncurses-term clang-format
          libcpp-httplib-dev)
# Only for the tests, so that `demo` stays light: luit for the Shift-JIS and
# EUC-JP terminals, and the browser of serve's page test. Debian 12's chromium
# needs x11-utils, which the luit package breaks; x11-utils has a luit of its
# own, which takes its encodings from xfonts-encodings.
test_packages=(x11-utils xfonts-encodings chromium chromium-driver python3-selenium)
# Only for the Windows build and its tests.
windows_packages=(g++-mingw-w64-x86-64 wine wine64 zip unzip dpkg-dev tcl)

# install_missing_packages [PACKAGE...]: the given ones, or the common list.
install_missing_packages() {
  local missing=() wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Tarvex needs these Debian packages; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# The end-to-end tests run Tarvex in a Shift-JIS and an EUC-JP locale; they
# are skipped where these cannot be made.
make_test_locales() {
  local have
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '_-')
  local wanted=() entry
  grep -qx 'jajp.sjis' <<<"$have" || wanted+=("SHIFT_JIS:ja_JP.SJIS")
  grep -qx 'jajp.eucjp' <<<"$have" || wanted+=("EUC-JP:ja_JP.EUC-JP")
  [ ${#wanted[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Not root: the Shift-JIS and EUC-JP tests are skipped (locales missing)" >&2
    return 0
  fi
  for entry in "${wanted[@]}"; do
    # localedef warns that SHIFT_JIS is not ASCII-compatible and exits 1;
    # the locale works all the same.
    localedef -f "${entry%%:*}" -i ja_JP "${entry#*:}" 2>/dev/null || true
  done
}

job_count() { nproc 2>/dev/null || echo 2; }
# One compile more than the cores, so that a core is not idle while another
# job waits on the disk or the linker.
build_jobs() { echo $(($(job_count) + 1)); }

# Every C++ source laid out as .clang-format says; a file that differs fails
# the run, its lines shown. Build trees and hidden folders are not sources.
check_format() {
  find . \( -path './build*' -o -path './.*' \) -prune -o -type f \
    \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 |
    xargs -0 clang-format --dry-run --Werror || {
    echo "The sources above are not laid out as .clang-format says: run clang-format -i on them" >&2
    return 1
  }
}

# configure DIR [cmake options...]
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# The Debian package, built as Debian builds its own: with dpkg-buildflags'
# hardening flags, stripped, the changelog dated by the last commit.
#   configure_package_build DIR [cmake options...]
configure_package_build() {
  local dir=$1
  shift
  buildflags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s) \
    configure "$dir" -DTARVEX_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$(buildflags CPPFLAGS) $(buildflags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(buildflags LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(buildflags LDFLAGS)" \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@"
}

# package_from DIR: the package of a build configured as above.
package_from() {
  local dir=$1
  cmake --build "$dir" -j "$(build_jobs)" --target tarvex_installed
  rm -f "$dir"/tarvex_*.deb
  (cd "$dir" && cpack -G DEB >/dev/null)
  rm -f tarvex_*.deb
  mv "$dir"/tarvex_*.deb .
  ls tarvex_*.deb
}

build_package() {
  configure_package_build build-package -DTARVEX_TESTS=OFF
  package_from build-package
}

# Debian's own source of libcsv, which Debian builds for the host alone,
# unpacked once into build-windows/libcsv/source for the cross build to
# compile. apt-get reads a list of sources of its own there, so the system's
# apt sources stay as they are; the source package is checked against
# Debian's signed index as any package is.
# A Debian source package, unpacked into $dir/$into by apt-get source with a
# private sources list (the machine's own lists are left alone); done once,
# while $dir/$into/$made is there.
fetch_debian_source() {
  local package=$1 dir=$2 into=$3 made=$4
  if [ ! -f "$dir/$into/$made" ]; then
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    rm -rf "$dir"
    mkdir -p "$dir/lists/partial" "$dir/archives/partial"
    echo "deb-src http://deb.debian.org/debian $codename main" >"$dir/sources.list"
    local apt=(apt-get -qq -o Dir::Etc::SourceList="$PWD/$dir/sources.list"
               -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$PWD/$dir/lists"
               -o Dir::Cache::Archives="$PWD/$dir/archives")
    "${apt[@]}" update
    (cd "$dir" && "${apt[@]}" source --download-only "$package" 2>/dev/null)
    dpkg-source -x "$dir/${package}"_*.dsc "$dir/$into" >/dev/null 2>&1
    [ -f "$dir/$into/$made" ] || {
      echo "Debian's source of $package could not be had (apt-get source $package)" >&2
      return 1
    }
  fi
}

fetch_libcsv_source() {
  fetch_debian_source libcsv build-windows/libcsv source libcsv.c
}

# SHA-256 of the history's store: three C files of nettle's source, compiled
# alone. Unpacked as nettle/ so that <nettle/sha2.h> is found beside it.
fetch_nettle_source() {
  fetch_debian_source nettle build-windows/nettle nettle sha256.c
}

# SQLite's source package has no amalgamation (sqlite3.c): it is made from
# the source by SQLite's own build, configured for this machine, which needs
# tclsh; it is then cross-compiled as one file.
fetch_sqlite_source() {
  local dir=build-windows/sqlite
  fetch_debian_source sqlite3 "$dir" source configure
  if [ ! -f "$dir/amalgamation/sqlite3.c" ]; then
    mkdir -p "$dir/amalgamation"
    (cd "$dir/amalgamation" && ../source/configure --disable-tcl >/dev/null &&
      make -j "$(build_jobs)" sqlite3.c >/dev/null) || {
      echo "SQLite's sqlite3.c could not be made from Debian's source (it needs tclsh)" >&2
      return 1
    }
  fi
}

# The live page's HTTP server: the source package's httplib.h is the whole
# library, header-only.
fetch_httplib_source() {
  fetch_debian_source cpp-httplib build-windows/httplib source httplib.h
}

# tarvex.exe and tarvex-odds.exe, static and stripped, and
# tarvex-windows.zip: the programs with the demo race day beside them and a
# README, in one folder to unpack and run.
build_windows() {
  fetch_libcsv_source
  fetch_nettle_source
  fetch_sqlite_source
  fetch_httplib_source
  # The programs are stripped and Wine reads no mingw debug information, so
  # none is made: it took a fifth to a third of each file's compile.
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DTARVEX_CSV_SOURCE="$PWD/build-windows/libcsv/source" \
    -DTARVEX_ODDS_HISTORY=ON -DTARVEX_NETTLE_SOURCE="$PWD/build-windows/nettle/nettle" \
    -DTARVEX_SQLITE_SOURCE="$PWD/build-windows/sqlite/amalgamation" \
    -DTARVEX_HTTPLIB_SOURCE="$PWD/build-windows/httplib/source" \
    "$@" >/dev/null
  cmake --build build-windows -j "$(build_jobs)" --target tarvex tarvex-odds
  x86_64-w64-mingw32-strip -o build-windows/tarvex.exe build-windows/app/tarvex.exe
  x86_64-w64-mingw32-strip -o build-windows/tarvex-odds.exe build-windows/cli/tarvex-odds.exe
  local stage=build-windows/zip/tarvex
  rm -rf build-windows/zip build-windows/tarvex-windows.zip
  mkdir -p "$stage/data"
  cp build-windows/tarvex.exe build-windows/tarvex-odds.exe demo/tarvex.env "$stage/"
  cp demo/data/*.QXT "$stage/data/"
  sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
  (cd build-windows/zip && zip -qrX ../tarvex-windows.zip tarvex)
  ls build-windows/tarvex.exe build-windows/tarvex-odds.exe build-windows/tarvex-windows.zip
}

# The Windows tests under Wine (see tests/winconsole/), then the zip as a user
# gets it: unpacked, and tarvex.exe run from it in tmux.
test_windows() {
  build_windows -DTARVEX_WERROR=ON -DTARVEX_TESTS=ON
  run_tests build-windows
  local unpacked
  unpacked=$(mktemp -d)
  unzip -q build-windows/tarvex-windows.zip -d "$unpacked"
  local status=0
  tests/winconsole/wine_prefix.sh start "$PWD/build-windows/wine-prefix"
  python3 tests/winconsole/wine_tmux_test.py "$unpacked/tarvex/tarvex.exe" "$unpacked/tarvex" \
    "$PWD/build-windows/wine-prefix" || status=$?
  tests/winconsole/wine_prefix.sh stop "$PWD/build-windows/wine-prefix"
  rm -rf "$unpacked"
  return $status
}

run_tests() {
  local dir=$1
  cmake --build "$dir" -j "$(build_jobs)"
  (cd "$dir" && ctest --output-on-failure -j "$(job_count)")
}

case "${1:-demo}" in
  demo)
    install_missing_packages
    configure build
    cmake --build build -j "$(build_jobs)" --target tarvex tarvex-odds
    cd demo
    exec ../build/app/tarvex
    ;;
  build)
    install_missing_packages
    configure build
    cmake --build build -j "$(build_jobs)" --target tarvex tarvex-odds make-demo-day
    ;;
  package)
    install_missing_packages
    build_package
    ;;
  windows)
    install_missing_packages cmake make libcli11-dev nlohmann-json3-dev "${windows_packages[@]}"
    build_windows -DTARVEX_TESTS=OFF
    ;;
  test)
    install_missing_packages
    install_missing_packages "${test_packages[@]}" "${windows_packages[@]}"
    make_test_locales
    check_format
    # The tests run on the programs the package ships: one build, with the
    # package's flags (line tables only, as no debugger reads them here).
    configure_package_build build -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    run_tests build
    # The package as a user gets it: lintian finds no error or warning in it,
    # and unpacked into a temporary root its programs and demo day work.
    package_from build
    lintian --fail-on error,warning tarvex_*.deb
    python3 tests/packaging/installed_test.py tarvex_*.deb
    test_windows
    # The sanitizers check; they need line tables, not full debug information,
    # and no benchmarks (the plain build keeps those compiling). Built with
    # clang, the fuzzers' compiler: it builds them in about half the time,
    # and its warnings keep the code building with a second compiler.
    CC=clang CXX=clang++ configure build-sanitize -DTARVEX_WERROR=ON -DTARVEX_SANITIZE=ON \
      -DTARVEX_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      run_tests build-sanitize
    # Every fuzzer briefly (30 s, all at once: the CI's time is the limit that
    # binds, not the fuzzers' executions; clang, build-fuzz); a finding fails.
    FUZZ_PARALLEL=1 tests/fuzz/run_fuzzers.sh 30
    ;;
  *)
    echo "usage: $0 [demo|build|test|package|windows]" >&2
    exit 2
    ;;
esac
