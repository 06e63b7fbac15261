-- The grain FX at full size: the pattern the preview showed, or a new one when no preview has
-- chosen one (the preset editor's sample).
if grainSeed == nil then
  grainSeed = fx:randomNumber(0, 999)
end
render:setUniformFloat("uSeed", grainSeed)
