-- The grain FX on the camera preview. Each time the camera screen loads it, the grain gets a
-- new pattern; the full-size script keeps that one, so a picture is saved with the grain it
-- was seen with.
grainSeed = fx:randomNumber(0, 999)
usePreviewLookup()
preview:setUniformFloat("uSeed", grainSeed)
