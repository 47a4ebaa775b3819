#!/usr/bin/env bash
# Whole-process benchmark: `bellcut PICTURE` against the floor program
# (bench/floor.c: decode only the window, mask it, save the JPEG durably),
# each as a separate process, paired in rounds of hyperfine runs per picture.
#
#   bench/whole_process.sh [--short] [--rounds N] [--runs N] [--only NAME[,NAME...]]
#
# Builds bellcut (Release, build/release unless BELLCUT_BUILD_DIR says
# otherwise), the floor and the photo generator, makes the pictures once into
# build/bench-photos, and prints a table of medians, ratios and peak memory
# (maximum resident set size from /usr/bin/time -v, median of three runs).
# Each picture gets 11 rounds (--rounds) of 3 runs (--runs) of bellcut and
# then of the floor, 1 warm-up run of each first.
# --short: 3 rounds (a quick look, noisier).
# Names: tiny p05 p12 p24 p48 p24bmp p12rst.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

rounds=11
runs=3
warmup=1
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --short) rounds=3 ;;
    --rounds) rounds=$2; shift ;;
    --runs) runs=$2; shift ;;
    --only) only=$2; shift ;;
    *) echo "usage: bench/whole_process.sh [--short] [--rounds N] [--runs N] [--only NAME,...]" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps --bench

build=${BELLCUT_BUILD_DIR:-build/release}
if [ -z "${BELLCUT_BIN:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBELLCUT_TESTS=OFF >/dev/null
  cmake --build "$build" --target bellcut -j"$(nproc)" >/dev/null
  BELLCUT_BIN=$root/$build/app/bellcut
fi
bellcut=$BELLCUT_BIN

work=$root/build/bench-photos
mkdir -p "$work"
cc -O2 -Wall -Wextra bench/floor.c -o "$work/floor" -ljpeg
cc -O2 -Wall -Wextra bench/photogen.c -o "$work/photogen" -lm

# The pictures: the JPEGs quality 90 with 4:2:0 sampling (cjpeg's defaults),
# a 12-megapixel one about 4.4 MB as a camera's; p12rst has a restart marker
# after every MCU row; p24bmp is a 24-bit bottom-up BMP of p24.
make_jpeg() {  # name width height [cjpeg options]
  local name=$1 w=$2 h=$3
  shift 3
  [ -s "$work/$name.jpg" ] && return
  "$work/photogen" "$w" "$h" | cjpeg -quality 90 "$@" >"$work/$name.tmp"
  mv "$work/$name.tmp" "$work/$name.jpg"
}
make_jpeg tiny 100 100
make_jpeg p05 866 577
make_jpeg p12 4000 3000
make_jpeg p24 6000 4000
make_jpeg p48 8000 6000
make_jpeg p12rst 4000 3000 -restart 1
if [ ! -s "$work/p24bmp.bmp" ]; then
  djpeg -bmp "$work/p24.jpg" >"$work/p24bmp.tmp"
  mv "$work/p24bmp.tmp" "$work/p24bmp.bmp"
fi

# The headless desktop, whatever the calling shell has.
unset DISPLAY BELLCUT_BACKEND

peak_mib() {  # command...: median of three peak resident sizes, in MiB
  local i kb=()
  for i in 1 2 3; do
    kb+=("$(/usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {print $2 + 0}')")
  done
  printf '%s\n' "${kb[@]}" | sort -n | sed -n 2p | awk '{printf "%.1f", $1 / 1024}'
}

describe() {
  case "$1" in
    tiny) echo "JPEG 100 x 100" ;;
    p05) echo "JPEG 0.5 MP (866 x 577)" ;;
    p12) echo "JPEG 12 MP (4000 x 3000)" ;;
    p24) echo "JPEG 24 MP (6000 x 4000)" ;;
    p48) echo "JPEG 48 MP (8000 x 6000)" ;;
    p24bmp) echo "BMP 24 MP (24-bit)" ;;
    p12rst) echo "JPEG 12 MP, restart every MCU row" ;;
  esac
}

table=$work/table.md
{
  echo "| input | floor | bellcut | bellcut / floor | bellcut peak memory | floor peak memory |"
  echo "|---|---|---|---|---|---|"
} >"$table"
for name in tiny p05 p12 p24 p48 p24bmp p12rst; do
  if [ -n "$only" ] && ! [[ ",$only," == *",$name,"* ]]; then continue; fi
  input=$work/$name.jpg
  [ "$name" = p24bmp ] && input=$work/$name.bmp
  csv=$work/$name.csv
  # Rounds of a few runs of each, one after the other, so that a machine
  # whose speed drifts (a shared virtual machine) affects both alike; the
  # ratio is the median of the rounds' ratios.
  pairs=$work/$name.pairs
  : >"$pairs"
  for ((round = 0; round < rounds; round++)); do
    hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-csv "$csv" \
      "$bellcut $input" "$work/floor $input $work/floor-$name.jpg" >/dev/null
    # Rows: command,mean,stddev,median,user,system,min,max (seconds).
    awk -F, 'NR == 2 {b = $4 * 1000} NR == 3 {print b, $4 * 1000}' "$csv" >>"$pairs"
  done
  mb=$(peak_mib "$bellcut" "$input")
  mf=$(peak_mib "$work/floor" "$input" "$work/floor-$name.jpg")
  median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
  b=$(awk '{print $1}' "$pairs" | median)
  f=$(awk '{print $2}' "$pairs" | median)
  r=$(awk '{print $1 / $2}' "$pairs" | median)
  awk -v d="$(describe "$name")" -v b="$b" -v f="$f" -v r="$r" -v mb="$mb" -v mf="$mf" \
    'BEGIN {printf "| %s | %.1f ms | %.1f ms | %.2f | %s MiB | %s MiB |\n", d, f, b, r, mb, mf}' >>"$table"
  tail -n 1 "$table"
done
echo
echo "$rounds rounds of $runs runs of each command (hyperfine, $warmup warm-up runs per round): the times are"
echo "medians of the rounds' medians, the ratio the median of the rounds' ratios; $(nproc) cores, $(uname -m);"
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'); load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo
cat "$table"
