-- A finalizer that loops would run where no instruction is counted, at collection and at close.
local t = setmetatable({}, {__gc = function() while true do end end})
t = nil
collectgarbage()
