-- The same fetch's size from a static file, as a plain web server answers it.
wrk.path = "/table.txt"
