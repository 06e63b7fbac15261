-- The vignette FX on the camera preview: the film's lookup; the lens has no settings.
usePreviewLookup()
