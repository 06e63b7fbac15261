-- Memory ends at the cap: tables, strings and closures that keep growing.
local t = {}
local s = "x"
for i = 1, 40 do s = s .. s end
while true do t[#t + 1] = {s, function() return t end} end
