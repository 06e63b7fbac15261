-- Loops that run inside the table library rather than in the script.
table.move({}, 1, 1 << 40, 1)
local big = {}
for i = 1, 1000 do big[i] = i end
table.sort(big, function(a, b) while true do end end)
