#!/usr/bin/env bash
# Builds Fernwick in release mode with the benchmark programs, runs every
# benchmark on this machine and prints one table of medians and ratios.
# Usage: bench/run.sh [BUILD_DIR]   (default: build/bench)
# RUNS sets how many times each download is repeated (default 5);
# LATENCIES the round trips of the downloads through the latency relay
# (default "0 20 100" milliseconds); BENCHMARKS a choice of "parsing
# downloads latency memory posts-cache" (default all five).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${RUNS:-5}
# LATENCIES sets the round trips of the relayed downloads, in milliseconds;
# BENCHMARKS which of the benchmarks run.
LATENCIES=${LATENCIES:-0 20 100}
BENCHMARKS=${BENCHMARKS:-parsing downloads latency memory posts-cache}
wanted() { [[ " $BENCHMARKS " == *" $1 "* ]]; }
fixtures=$root/tests/support/fixtures

# What only the benchmarks need; the build and test needs stay in
# tools/packages.txt.
bench_packages=(rapidjson-dev nginx curl wget aria2 time)
missing=()
for package in "${bench_packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""; [[ $(id -u) == 0 ]] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
"$root/tools/setup.sh"

[[ -f "$build/CMakeCache.txt" ]] ||
  # Release at -O2: GCC 12 at -O3 warns falsely (-Wrestrict) inside std::string.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DFERNWICK_BENCH=ON >/dev/null
cmake --build "$build" --target fernwick_bench_json fernwick_bench_reply fernwick_bench_relay fernwick_bench_post_cache \
  fernwick-cli >/dev/null
cli=$build/cli/fernwick-cli

work=$(mktemp -d /tmp/fernwick-bench.XXXXXX)
chmod 755 "$work"
results=$work/results
stop_nginx() {
  [[ -f $work/nginx.pid ]] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
}
relay_pid=""
stop_relay() {
  [[ -n $relay_pid ]] && kill "$relay_pid" 2>/dev/null || true
  relay_pid=""
}
trap 'stop_relay; stop_nginx; rm -rf "$work"' EXIT

if wanted parsing; then
  echo "discovery and parsing ..." >&2
  "$build/bench/fernwick_bench_json" >>"$results"
fi

if wanted posts-cache; then
  # Two searches at the current source's own pace, on a fake service of the
  # program's own: about 14 minutes.
  echo "the picture posts with the cache of posts read ..." >&2
  "$build/bench/fernwick_bench_post_cache" >>"$results"
fi

# A local HTTPS server with keep-alive: the two API paths answer with fixed
# replies, every address under /bfs/ with one 100 KiB picture, every address
# under /big/ with one 200 MiB picture, and under /MiB1/, /MiB64/ and
# /MiB256/ with a picture of 1, 64 and 256 MiB.
port=$((20000 + RANDOM % 20000))
while ss -ltn | grep -q ":$port "; do port=$((port + 1)); done
mkdir -p "$work/www" "$work/temp"
head -c 102400 /dev/urandom >"$work/www/picture.jpg"
head -c 209715200 /dev/urandom >"$work/www/big.jpg"
if wanted memory; then
  for mib in 1 64 256; do head -c "$((mib << 20))" /dev/urandom >"$work/www/MiB$mib.jpg"; done
fi
printf '{"code":0,"data":{"face":"","name":"bench"}}' >"$work/www/info.json"
chmod -R a+rX "$work/www"
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path $work/temp; proxy_temp_path $work/temp; fastcgi_temp_path $work/temp;
  uwsgi_temp_path $work/temp; scgi_temp_path $work/temp;
  keepalive_timeout 60s;
  keepalive_requests 100000;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $fixtures/test-server.pem;
    ssl_certificate_key $fixtures/test-server.key;
    root $work/www;
    location = /x/space/acc/info { default_type application/json; try_files /info.json =404; }
    location = /link_draw/v1/doc/doc_list { default_type application/json; try_files /album.json =404; }
    location /bfs/ { try_files /picture.jpg =404; }
    location /big/ { try_files /big.jpg =404; }
    location /MiB1/ { try_files /MiB1.jpg =404; }
    location /MiB64/ { try_files /MiB64.jpg =404; }
    location /MiB256/ { try_files /MiB256.jpg =404; }
  }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log"
for _ in $(seq 50); do ss -ltn | grep -q "127.0.0.1:$port " && break; sleep 0.1; done

base=https://127.0.0.1:$port
service=(--connect-to "api.bilibili.com:443:127.0.0.1:$port" --connect-to "api.vc.bilibili.com:443:127.0.0.1:$port"
         --cacert "$fixtures/test-ca.pem")
"$build/bench/fernwick_bench_reply" 250 1000 "$base/bfs/album/" >"$work/www/album.json"
for i in $(seq 0 999); do echo "$base/bfs/album/$i.jpg"; done >"$work/urls.txt"
awk -v out="$work/out" '{ printf "url = \"%s\"\noutput = \"%s/%d.jpg\"\n", $0, out, NR }' "$work/urls.txt" >"$work/curl.cfg"

seconds_now() { date +%s.%N; }
# time_once KEY COMMAND...: one run into a fresh folder, which must hold
# 1,000 whole pictures afterwards; its wall time is noted under KEY.
time_once() {
  local key=$1
  shift
  rm -rf "$work/out"; mkdir "$work/out"
  local start end whole
  start=$(seconds_now)
  "$@" >/dev/null 2>&1
  end=$(seconds_now)
  whole=$(find "$work/out" -type f -size 102400c | wc -l)
  if [[ $whole != 1000 ]]; then echo "$key: $whole of 1000 pictures arrived" >&2; exit 1; fi
  awk -v key="$key" -v a="$start" -v b="$end" 'BEGIN { print key, b - a }' >>"$work/times"
}
# record_median KEY: the median of the times noted under KEY, and their number.
record_median() {
  awk -v key="$1" '$1 == key { print $2 }' "$work/times" | sort -g | awk -v key="$1" \
    '{ t[NR] = $1 } END { printf "%s %.6f %d\n", key, t[int((NR + 1) / 2)], NR }' >>"$results"
}

if wanted downloads; then
  echo "downloads ..." >&2
  # The three programs take turns, so that a change in the machine's load
  # during the runs weighs on each of them alike.
  for _ in $(seq "$runs"); do
    time_once download_fernwick "$cli" download --out "$work/out" "${service[@]}" 12345
    time_once download_curl curl -s --cacert "$fixtures/test-ca.pem" -K "$work/curl.cfg"
    time_once download_wget wget -q -i "$work/urls.txt" -P "$work/out" --ca-certificate="$fixtures/test-ca.pem"
  done
  # A run without reuse takes long; three give a median.
  for _ in $(seq "$((runs < 3 ? runs : 3))"); do
    time_once download_fernwick_no_reuse "$cli" download --out "$work/out" "${service[@]}" --no-connection-reuse 12345
  done
  for key in download_fernwick download_fernwick_no_reuse download_curl download_wget; do
    record_median "$key"
  done
fi

if wanted latency; then
  echo "downloads over a link with latency ..." >&2
  # The relay holds every chunk half the round trip in each direction. The
  # album lists the pictures behind the relay; discovery's own two requests go
  # to nginx directly, as no peer makes them.
  for rtt in $LATENCIES; do
    "$build/bench/fernwick_bench_relay" "$((rtt / 2))" "$port" >"$work/relay.port" &
    relay_pid=$!
    for _ in $(seq 50); do [[ -s $work/relay.port ]] && break; sleep 0.1; done
    relayed=https://127.0.0.1:$(cat "$work/relay.port")
    "$build/bench/fernwick_bench_reply" 250 1000 "$relayed/bfs/album/" >"$work/www/album.json"
    for i in $(seq 0 999); do echo "$relayed/bfs/album/$i.jpg"; done >"$work/relayed.txt"
    awk -v out="$work/out" '{ printf "url = \"%s\"\noutput = \"%s/%d.jpg\"\n", $0, out, NR }' "$work/relayed.txt" \
      >"$work/relayed.cfg"
    for _ in $(seq "$runs"); do
      time_once "rtt${rtt}_fernwick" "$cli" download --out "$work/out" "${service[@]}" 12345
      time_once "rtt${rtt}_curl" curl -s --cacert "$fixtures/test-ca.pem" -K "$work/relayed.cfg"
      time_once "rtt${rtt}_curl_parallel" curl -s --parallel --parallel-max 6 --cacert "$fixtures/test-ca.pem" \
        -K "$work/relayed.cfg"
      time_once "rtt${rtt}_wget" wget -q -i "$work/relayed.txt" -P "$work/out" --ca-certificate="$fixtures/test-ca.pem"
      time_once "rtt${rtt}_aria2c" aria2c -q -j 6 -i "$work/relayed.txt" -d "$work/out" \
        --ca-certificate="$fixtures/test-ca.pem" --file-allocation=none --auto-file-renaming=false
      time_once "rtt${rtt}_fernwick_one" "$cli" download --parallel 1 --out "$work/out" "${service[@]}" 12345
    done
    for tool in fernwick fernwick_one curl curl_parallel wget aria2c; do
      record_median "rtt${rtt}_$tool"
    done
    stop_relay
    rm -f "$work/relay.port"
  done
fi

# peak_rss KEY PICTURES MIB: the "Maximum resident set size" of a download of
# an album of one post of that many pictures of MIB MiB each, six in flight,
# noted under KEY; every picture must arrive whole.
peak_rss() {
  local key=$1 pictures=$2 mib=$3
  "$build/bench/fernwick_bench_reply" 1 "$pictures" "$base/MiB$mib/" >"$work/www/album.json"
  rm -rf "$work/out"; mkdir "$work/out"
  /usr/bin/time -v "$cli" download --out "$work/out" "${service[@]}" 12345 >/dev/null 2>"$work/time.log"
  local whole
  whole=$(find "$work/out" -type f -size "$((mib << 20))c" | wc -l)
  [[ $whole == "$pictures" ]] || { echo "$key: $whole of $pictures pictures of $mib MiB arrived whole" >&2; exit 1; }
  awk -v key="$key" '/Maximum resident set size/ { printf "%s %d 1\n", key, $NF }' "$work/time.log" >>"$results"
}

if wanted memory; then
  echo "peak memory ..." >&2
  "$build/bench/fernwick_bench_reply" 1 1 "$base/big/" >"$work/www/album.json"
  rm -rf "$work/out"; mkdir "$work/out"
  /usr/bin/time -v "$cli" download --out "$work/out" "${service[@]}" 12345 >/dev/null 2>"$work/time.log"
  [[ $(stat -c %s "$work/out/1.jpg") == 209715200 ]] || { echo "the 200 MiB picture did not arrive whole" >&2; exit 1; }
  awk '/Maximum resident set size/ { printf "peak_rss_kib %d 1\n", $NF }' "$work/time.log" >>"$results"
  peak_rss peak_rss_1x1 1 1
  peak_rss peak_rss_1x256 1 256
  peak_rss peak_rss_6x64 6 64
fi

awk -v latencies="$LATENCIES" '
  { value[$1] = $2; runs[$1] = $3 }
  function row(what, shown, n, note) { printf "| %s | %s | %s | %s |\n", what, shown, n, note }
  function s(key) { return sprintf("%.3f s", value[key]) }
  function ratio(a, b) { return value[a] / value[b] }
  function verdict(ok) { return ok ? "met" : "missed" }
  END {
    print "| benchmark | median | runs | ratio and goal |"
    print "|---|---|---|---|"
    if ("discovery_index" in value) {
      mb = value["reply_bytes"] / 1e6
      row("(a) discovery on 9,999 posts / 30,000 pictures, index", s("discovery_index"), runs["discovery_index"],
          "goal < 0.3 s: " verdict(value["discovery_index"] < 0.3))
      row("(a) the same with the scan", s("discovery_scan"), runs["discovery_scan"] (runs["discovery_scan"] == 1 ? " (over 3 s, not repeated)" : ""),
          sprintf("scan / index = %.0fx, goal >= 100x: %s", ratio("discovery_scan", "discovery_index"),
                  verdict(ratio("discovery_scan", "discovery_index") >= 100)))
      row(sprintf("(b) parseText of the %.1f MB reply", mb), sprintf("%.1f ms, %.0f MB/s", value["parse_fernwick"] * 1e3, mb / value["parse_fernwick"]),
          runs["parse_fernwick"], "")
      row("(b) RapidJSON DOM parse of the same bytes", sprintf("%.1f ms, %.0f MB/s", value["parse_rapidjson"] * 1e3, mb / value["parse_rapidjson"]),
          runs["parse_rapidjson"], sprintf("Fernwick / RapidJSON time = %.1fx, goal <= 3x: %s", ratio("parse_fernwick", "parse_rapidjson"),
                                           verdict(ratio("parse_fernwick", "parse_rapidjson") <= 3)))
    }
    if ("download_fernwick" in value) {
      row("(c) fernwick-cli download, 1,000 x 100 KiB over HTTPS", s("download_fernwick"), runs["download_fernwick"],
          sprintf("Fernwick / curl = %.2fx, goal <= 1.2x: %s", ratio("download_fernwick", "download_curl"),
                  verdict(ratio("download_fernwick", "download_curl") <= 1.2)))
      row("(c) the same without connection reuse", s("download_fernwick_no_reuse"), runs["download_fernwick_no_reuse"],
          sprintf("without / with reuse = %.1fx, goal >= 3x: %s", ratio("download_fernwick_no_reuse", "download_fernwick"),
                  verdict(ratio("download_fernwick_no_reuse", "download_fernwick") >= 3)))
      row("(c) curl, the 1,000 addresses in one process", s("download_curl"), runs["download_curl"], "")
      row("(c) wget -i, the same list", s("download_wget"), runs["download_wget"],
          sprintf("wget / curl = %.2fx", ratio("download_wget", "download_curl")))
    }
    if ("peak_rss_kib" in value) {
      rss = value["peak_rss_kib"] / 1024
      row("(d) peak resident memory, one 200 MiB picture", sprintf("%.0f MiB", rss), runs["peak_rss_kib"],
          sprintf("%.2fx the picture, goal < 2.5x: %s", rss / 200, verdict(rss / 200 < 2.5)))
      small = value["peak_rss_1x1"] / 1024
      row("(d) peak resident memory, one 1 MiB picture", sprintf("%.0f MiB", small), runs["peak_rss_1x1"], "")
      n = split("peak_rss_1x256 peak_rss_6x64", keys, " ")
      split("one 256 MiB picture|six 64 MiB pictures in flight", names, "|")
      for (k = 1; k <= n; k++) {
        mib = value[keys[k]] / 1024
        row("(d) peak resident memory, " names[k], sprintf("%.0f MiB", mib), runs[keys[k]],
            sprintf("%+.0f MiB beside one 1 MiB picture, goal <= +64 MiB: %s", mib - small, verdict(mib - small <= 64)))
      }
    }
    if ("posts_cache_first_seconds" in value) {
      p = "posts_cache_"; pace = value[p "pace_seconds"]
      for (k = 1; k <= 2; k++) {
        run = p (k == 1 ? "first" : "second") "_"
        own[k] = value[run "listing_pages"] + value[run "posts_asked"]
        cookies[k] = value[run "requests"] - own[k]
      }
      goal = value[p "second_listing_pages"] + value[p "new_posts"]
      row("(f) picture posts of 200 posts on pages of 20, default pace: first search, empty cache",
          s(p "first_seconds"), runs[p "first_seconds"],
          sprintf("%d requests: %d listing pages + %d posts, and %d for the visitor cookies", value[p "first_requests"],
                  value[p "first_listing_pages"], value[p "first_posts_asked"], cookies[1]))
      row("(f) the second search, 3 new posts at the top", s(p "second_seconds"), runs[p "second_seconds"],
          sprintf("%d requests: %d listing pages + %d posts, goal <= %d (pages + new posts): %s; and %d for the visitor cookies; time = %.2f x %d paces of %.2f s, goal <= 1.1x: %s",
                  value[p "second_requests"], value[p "second_listing_pages"], value[p "second_posts_asked"], goal,
                  verdict(own[2] <= goal), cookies[2], value[p "second_seconds"] / (goal * pace), goal, pace,
                  verdict(value[p "second_seconds"] <= 1.1 * goal * pace)))
    }
    split("curl curl_parallel wget aria2c", peers, " ")
    peer_name["curl"] = "curl one after another"; peer_name["curl_parallel"] = "curl --parallel"
    peer_name["wget"] = "wget"; peer_name["aria2c"] = "aria2c"
    n = split(latencies, rtts, " ")
    for (k = 1; k <= n; k++) {
      rtt = rtts[k]; p = "rtt" rtt "_"
      if (!((p "fernwick") in value)) continue
      fastest = ""
      for (j = 1; j <= 4; j++)
        if (fastest == "" || value[p peers[j]] < value[p fastest]) fastest = peers[j]
      vs_fastest = ratio(p "fernwick", p fastest); one = ratio(p "fernwick_one", p "fernwick")
      note = sprintf("Fernwick / fastest peer (%s) = %.2fx", peer_name[fastest], vs_fastest)
      if (rtt == 100) note = note sprintf(", goal <= 1.1x: %s", verdict(vs_fastest <= 1.1))
      note = note sprintf("; --parallel 1 / Fernwick = %.1fx", one)
      if (rtt == 100) note = note sprintf(", goal >= 4x: %s", verdict(one >= 4))
      if (rtt == 0) note = note sprintf("; Fernwick / curl one after another = %.2fx, goal <= 1.2x: %s",
                                        ratio(p "fernwick", p "curl"), verdict(ratio(p "fernwick", p "curl") <= 1.2))
      what = sprintf("(e) RTT %d ms, 1,000 x 100 KiB through the relay:", rtt)
      row(what " fernwick-cli download (6 in flight)", s(p "fernwick"), runs[p "fernwick"], note)
      row(what " fernwick-cli download --parallel 1", s(p "fernwick_one"), runs[p "fernwick_one"], "")
      row(what " curl, one after another in one process", s(p "curl"), runs[p "curl"], "")
      row(what " curl --parallel --parallel-max 6", s(p "curl_parallel"), runs[p "curl_parallel"], "")
      row(what " wget -i", s(p "wget"), runs[p "wget"], "")
      row(what " aria2c -j 6", s(p "aria2c"), runs[p "aria2c"], "")
    }
  }' "$results"
