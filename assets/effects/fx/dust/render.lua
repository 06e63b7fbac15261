-- The dust and scratches FX at full size: the layout the preview showed, or a new one when no
-- preview has chosen one (the preset editor's sample).
if dustSeed == nil then
  dustSeed = fx:randomNumber(0, 999)
end
render:setUniformFloat("uSeed", dustSeed)
