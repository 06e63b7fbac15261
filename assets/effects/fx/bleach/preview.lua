-- The bleach bypass FX on the camera preview: the film's lookup; the bypass has no settings.
usePreviewLookup()
