-- The dust and scratches FX on the camera preview. Each time the camera screen loads it, the
-- marks get a new layout; the full-size script keeps it, so a picture is saved with the marks
-- it was seen with.
dustSeed = fx:randomNumber(0, 999)
usePreviewLookup()
preview:setUniformFloat("uSeed", dustSeed)
