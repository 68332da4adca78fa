// The server's counters, and the page that shows them.
#include "server_metrics.h"

#include <algorithm>
#include <cstdio>

namespace zintaro::server {

namespace {

// Reasons are the server's own texts, but a bound keeps a fault from growing the page.
constexpr size_t kMaxReasons = 64;

// A label value with the characters the format reserves escaped.
std::string Label(std::string_view text) {
  // Bytes outside printable ASCII, other than the newline, are left out, so a label stays on its
  // line: a, tab, b becomes ab.
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      out += c;
    }
  }
  return out;
}

std::string Number(double value) {
  // Nine significant digits print the bucket bounds as they are written, 0.00025 for instance, and
  // the longest result is well within the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void Header(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// The shard this thread counts in: threads take them in turn as they first count.
size_t ShardOfThisThread(size_t shards) {
  static std::atomic<size_t> next{0};
  // The number is taken once, on the thread's first call, and kept for the thread's life. With 64
  // shards, the threads numbered 0 and 64 both count in shard 0.
  thread_local const size_t taken = next.fetch_add(1, std::memory_order_relaxed);
  return taken % shards;
}

}  // namespace

void ServerMetrics::Answered(std::string_view route, int status, std::string_view reason) {
  // The common case, a 200 on a known route, is one relaxed add without a lock. Another status, or
  // a route not in kRoutes, goes on to the map.
  if (status == 200) {
    const auto known = std::find(kRoutes.begin(), kRoutes.end(), route);
    if (known != kRoutes.end()) {
      Shard& shard = shards[ShardOfThisThread(kShards)];
      shard.answered[static_cast<size_t>(known - kRoutes.begin())].fetch_add(
          1, std::memory_order_relaxed);
      return;
    }
  }
  std::lock_guard lock(mutex);
  ++requests[{std::string(route), status}];
  if (status == 200) return;
  while (!reason.empty() && reason.back() == '\n') reason.remove_suffix(1);
  // Trailing newlines are gone by now, so a reason counts under one key with or without them.
  std::string key(reason.empty() ? "unknown" : reason);
  // Once 64 reasons are known, a new one counts as other, while the known ones go on under their
  // own names. The entry other may itself be the 65th.
  if (refusals.count(key) == 0 && refusals.size() >= kMaxReasons) key = "other";
  ++refusals[key];
}

void ServerMetrics::Took(std::chrono::steady_clock::duration time) {
  const double taken = std::chrono::duration<double>(time).count();
  // lower_bound gives the first bound not below the time, which matches the format's le: 0.003 s
  // goes to the 0.005 bucket, and 3 s passes 2.5 and lands in the extra last slot.
  const auto bound = std::lower_bound(kBuckets.begin(), kBuckets.end(), taken);
  Shard& shard = shards[ShardOfThisThread(kShards)];
  shard.buckets[static_cast<size_t>(bound - kBuckets.begin())].fetch_add(
      1, std::memory_order_relaxed);
  const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
  // A negative duration would turn into a huge unsigned number and spoil the sum, so it adds zero.
  shard.nanoseconds.fetch_add(static_cast<uint64_t>(std::max<int64_t>(spent, 0)),
                        std::memory_order_relaxed);
}

std::string ServerMetrics::Text(size_t connections, uint64_t storeErrors) const {
  std::map<std::pair<std::string, int>, uint64_t> all;
  std::map<std::string, uint64_t> refused;
  {
    // The maps are copied under the lock and the text is built after its release, so that building
    // the page does not hold up Answered.
    std::lock_guard lock(mutex);
    all = requests;
    refused = refusals;
  }
  // The shards added up once, so that the histogram's count is the sum of its own buckets.
  std::array<uint64_t, kRoutes.size()> answered{};
  std::array<uint64_t, kBuckets.size() + 1> buckets{};
  uint64_t nanoseconds = 0;
  for (const Shard& shard : shards) {
    for (size_t i = 0; i < answered.size(); ++i) {
      answered[i] += shard.answered[i].load(std::memory_order_relaxed);
    }
    for (size_t i = 0; i < buckets.size(); ++i) {
      buckets[i] += shard.buckets[i].load(std::memory_order_relaxed);
    }
    nanoseconds += shard.nanoseconds.load(std::memory_order_relaxed);
  }
  for (size_t i = 0; i < kRoutes.size(); ++i) {
    // Answered keeps these pairs out of the requests map, so nothing is counted twice. A known
    // route without a 200 so far gets no line for it.
    if (answered[i] > 0) all[{std::string(kRoutes[i]), 200}] += answered[i];
  }
  std::string out;
  Header(out, "zintaro_requests_total", "counter", "Answers sent, by route and status.");
  for (const auto& [key, count] : all) {
    out += "zintaro_requests_total{route=\"" + Label(key.first) + "\",status=\"" +
           std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
  }
  Header(out, "zintaro_refusals_total", "counter", "Requests refused, by reason.");
  for (const auto& [reason, count] : refused) {
    out += "zintaro_refusals_total{reason=\"" + Label(reason) + "\"} " + std::to_string(count) +
           "\n";
  }
  Header(out, "zintaro_request_duration_seconds", "histogram",
         "Time from a request's arrival at its route to its answer.");
  // The count is the buckets' sum, so that the page agrees with itself while answers go out.
  uint64_t cumulative = 0;
  for (size_t i = 0; i < kBuckets.size(); ++i) {
    // A time is counted in one bucket, while the format wants a bucket to include the smaller
    // ones: counts of 3, 2 and 0 go out as 3, 5 and 5.
    cumulative += buckets[i];
    out += "zintaro_request_duration_seconds_bucket{le=\"" + Number(kBuckets[i]) + "\"} " +
           std::to_string(cumulative) + "\n";
  }
  // Adding the slot above the bounds makes this the total, which serves as both the +Inf bucket
  // and the count.
  cumulative += buckets.back();
  const double seconds = static_cast<double>(nanoseconds) / 1e9;
  out += "zintaro_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(cumulative) +
         "\n";
  out += "zintaro_request_duration_seconds_sum " + Number(seconds) + "\n";
  out += "zintaro_request_duration_seconds_count " + std::to_string(cumulative) + "\n";
  Header(out, "zintaro_store_errors_total", "counter",
         "Store operations that failed (the database unreachable or refusing).");
  out += "zintaro_store_errors_total " + std::to_string(storeErrors) + "\n";
  Header(out, "zintaro_connections", "gauge", "Client connections open now.");
  out += "zintaro_connections " + std::to_string(connections) + "\n";
  return out;
}

}  // namespace zintaro::server
