-- The chemical burn FX at full size: the damage the preview showed, or new damage when no
-- preview has chosen it (the preset editor's sample).
if burnSeed == nil then
  burnSeed = fx:randomNumber(0, 999)
end
render:setUniformFloat("uSeed", burnSeed)
