-- Texture caching for the full-size scripts, run first in every effect's interpreter (before
-- the global "fx" exists there, so nothing here may call the host at load time).
--
-- The host calls changeRenderSize() after it has set "rendersize" to the size a picture is
-- saved at (and back), and showRenderCache() after every film change, each in the current
-- border's interpreter and then in the current FX's. The global "render" is not set during
-- either call.

-- Frame pictures of a border archive, one per render size: "frame_thumb.webp",
-- "frame_lo.webp", "frame_mid.webp" and "frame_hi.webp" (each followed by the entry suffix).
FRAME_PICTURES = {
  ["thumb/"] = "frame_thumb.webp",
  ["lo/"] = "frame_lo.webp",
  ["mid/"] = "frame_mid.webp",
  ["hi/"] = "frame_hi.webp",
}

-- The border that loaded its frame through useBorderFrame(); changeRenderSize() reloads its
-- frame while it is the current border. Borders that load their frames themselves wrap
-- changeRenderSize() and take over from here.
local frameBorderKey = nil

-- Set to true (from an effect's scripts, for that effect) to have showRenderCache() report
-- what is cached.
debugRenderCache = false

local function loadFrame()
  local picture = FRAME_PICTURES[rendersize] or FRAME_PICTURES["lo/"]
  fx:removeTextureFromCache("border")
  return fx:addTextureToCache(picture .. "$" .. fx:encryptString(frameBorderKey), "border")
end

-- Loads the current border's frame picture for the current render size under "border".
-- Border scripts call it; false when the archive has no picture for that size.
function useBorderFrame()
  frameBorderKey = borderkey
  return loadFrame()
end

function changeRenderSize()
  if frameBorderKey ~= nil and frameBorderKey == borderkey then
    loadFrame()
  end
end

function showRenderCache()
  if debugRenderCache then
    logger("render cache: film " .. tostring(filmkey) .. ", fx " .. tostring(fxkey) .. ", border frame of " ..
           tostring(frameBorderKey) .. " at " .. tostring(rendersize))
  end
end
