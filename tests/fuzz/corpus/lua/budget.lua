-- Loops and recursion end at the budget, even when the error is caught.
local function deep(n) return deep(n + 1) + 1 end
pcall(deep, 1)
while true do pcall(function() while true do end end) end
