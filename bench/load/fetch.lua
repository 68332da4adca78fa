-- Fetches of the table as the game makes them: a POST of "OK" to the score script.
wrk.method = "POST"
wrk.path = "/highscorescript/highscore.asp?game=Zintaro"
wrk.body = "OK"
wrk.headers["Content-Type"] = "text/plain"
