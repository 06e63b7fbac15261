-- Recursion through pcall, and an error handler that never returns.
local function f() pcall(f) f() end
pcall(f)
xpcall(error, function() while true do end end)
