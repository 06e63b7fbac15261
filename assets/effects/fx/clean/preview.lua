-- The clean FX on the camera preview: the current film's lookup picture, nothing else.
-- usePreviewLookup comes from the shipped preview_cache_control.lua.
usePreviewLookup()
