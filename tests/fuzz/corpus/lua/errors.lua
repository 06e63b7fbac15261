-- Wrong calls of the bindings, errors caught and rethrown, odd error values.
local results = {}
results[#results + 1] = pcall(probe.echo, probe)
results[#results + 1] = pcall(probe.add, probe, "x", {})
results[#results + 1] = pcall(probe.scale, probe, {1}, nil)
results[#results + 1] = pcall(probe.echo, {}, "not the object")
results[#results + 1] = pcall(stale.echo, stale, "released")
results[#results + 1] = pcall(error, setmetatable({}, {__tostring = function() return "boom" end}))
local ok, e = xpcall(function() error({code = 1}) end, function(m) return m end)
error(tostring(#results) .. tostring(ok))
