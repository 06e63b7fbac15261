-- The chemical burn FX on the camera preview. Each time the camera screen loads it, the damage
-- gets a new place and course; the full-size script keeps it, so a picture is saved with the
-- burn it was seen with.
burnSeed = fx:randomNumber(0, 999)
usePreviewLookup()
preview:setUniformFloat("uSeed", burnSeed)
