-- What every run of wrk here prints at its end, one line for the bench script to read: the
-- requests a second, the median and 99th percentile latency, and the answers counted by status.
local threads = {}

function setup(thread)
  thread:set("id", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  accepted = 0
  refused = 0
end

function response(status, headers, body)
  if status == 200 then
    accepted = accepted + 1
  else
    refused = refused + 1
  end
end

function done(summary, latency, requests)
  local ok, no = 0, 0
  for _, thread in ipairs(threads) do
    ok = ok + thread:get("accepted")
    no = no + thread:get("refused")
  end
  local seconds = summary.duration / 1e6
  io.write(string.format("RESULT rps=%.0f p50=%.3f p99=%.3f ok=%d refused=%d errors=%d\n",
    summary.requests / seconds, latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    ok, no, summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.timeout))
end
