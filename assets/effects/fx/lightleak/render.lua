-- The light leak FX at full size: the leak the preview showed, or a new one when no preview
-- has chosen one (the preset editor's sample).
if lightLeakSeed == nil then
  lightLeakSeed = fx:randomNumber(0, 999)
end
render:setUniformFloat("uSeed", lightLeakSeed)
