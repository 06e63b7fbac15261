-- Helpers for preview scripts, run first in every effect's interpreter (before the global
-- "fx" exists there, so nothing here may call the host at load time).

-- The cache key of the preview's copy of the film's lookup picture. The full-size side keeps
-- its own ("lookupTex"), which the host manages.
PREVIEW_LOOKUP_KEY = "preview_lookup"

-- The suffix of every entry in the archive of the effect with this key.
function entrySuffix(key)
  return "$" .. fx:encryptString(key)
end

-- Loads the current film's lookup picture afresh and binds it to the preview's "uLookup".
-- Returns false (and binds nothing) when the film archive has no lookup picture.
function usePreviewLookup()
  fx:removeTextureFromCache(PREVIEW_LOOKUP_KEY)
  if not fx:addTextureToCache("lut.png" .. entrySuffix(filmkey), PREVIEW_LOOKUP_KEY) then
    return false
  end
  preview:set3dLut(PREVIEW_LOOKUP_KEY)
  return true
end
