-- The light leak FX on the camera preview. Each time the camera screen loads it, a new leak is
-- chosen (the seed picks the edge and the shape); the full-size script keeps it, so a picture
-- is saved with the leak it was seen with.
lightLeakSeed = fx:randomNumber(0, 999)
usePreviewLookup()
preview:setUniformFloat("uSeed", lightLeakSeed)
