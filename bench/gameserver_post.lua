-- Posts the game's form field "data" to one endpoint, cycling through the accounts of the
-- file named by AMORELLE_BENCH_UIDS; ENDPOINT is one of saveEp.php, login9.php, ping.
local endpoint = os.getenv("AMORELLE_BENCH_ENDPOINT") or "ping"
local uids = {}
for line in io.lines(os.getenv("AMORELLE_BENCH_UIDS")) do uids[#uids + 1] = line end
local counter = 0

local function formEncode(text)
    return (text:gsub("[^%w%-_%.~]", function(c) return string.format("%%%02X", string.byte(c)) end))
end

request = function()
    counter = counter + 1
    local uid = uids[(counter % #uids) + 1]
    local data
    if endpoint == "saveEp.php" then
        -- The first episode of another novel each time: a write the server accepts without a key.
        data = '{"u_id":"' .. uid .. '","n":"' .. counter .. '","ep":"2"}'
    elseif endpoint == "login9.php" then
        data = '{"u_id":"' .. uid .. '","u_gc":"-1"}'
    else
        data = "{}"
    end
    return wrk.format("POST", "/Vesperine/" .. endpoint,
                      {["Content-Type"] = "application/x-www-form-urlencoded"}, "data=" .. formEncode(data))
end
