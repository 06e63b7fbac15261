-- Copying a string of megabytes over and over: each round is one instruction.
local s = "x"
for i = 1, 20 do s = s .. s end
local keep
for i = 1, 1000 do keep = s .. i end
