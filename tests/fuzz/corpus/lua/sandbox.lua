-- What is out of reach stays out of reach, and load takes text only.
local f, m = load("\27LuaS\0\25\147\13\10\26\10\4\8\4\8")
assert(not f)
assert(io == nil and os == nil and require == nil and debug == nil and string == nil)
local g = load("return ...", "chunk", "t", {})
setmetatable(_G, {__index = function(_, k) error("no global " .. tostring(k)) end})
probe = nil
table = nil
return g(1, 2, 3)
