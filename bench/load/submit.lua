-- Submissions as the game makes them, each with a name and score of its own and the build's
-- check value, from many players behind the trusted proxy the bench says it is.
local multiplier = tonumber(os.getenv("ZINTARO_CHECK_MULTIPLIER"))
local addend = tonumber(os.getenv("ZINTARO_CHECK_ADDEND"))
local players = 4096

function request()
  sent = (sent or 0) + 1
  local score = (sent * 13 + id) % 1000000 + 1
  -- score times multiplier plus addend, wrapped round as signed 32-bit arithmetic wraps it
  local check = (score * multiplier + addend) % 4294967296
  if check >= 2147483648 then check = check - 4294967296 end
  local player = sent % players
  return wrk.format("POST",
    string.format("/highscorescript/highscore.asp?game=Zintaro&init=B%dN%d&score=%d&special=%d",
      id, sent, score, check),
    {["Content-Type"] = "text/plain",
     ["X-Forwarded-For"] = string.format("10.%d.%d.%d", id % 256, math.floor(player / 256),
                                         player % 256)},
    "OK")
end
