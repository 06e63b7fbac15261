-- What an effect script does: read its globals, call the host's methods, build tables.
local size = size or "lo"
local scale = {lo = 0.25, mid = 0.5, hi = 1}
local amount = probe:scale({scale[size] or 1, 2}, 3)
local names = {}
for i = 1, 8 do names[#names + 1] = probe:echo("tex" .. i) end
if probe:flag(false) and probe:add(40, 2) == 42 then
  uResolution = table.concat(names, ",") .. amount
end
