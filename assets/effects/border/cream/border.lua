-- Classic square print on aged cream card: warmer, with a livelier formation.
-- Written by `framegen script frames.json cream` from the description that the
-- frame pictures are generated from at build time: regenerate it when the description changes.

-- The card and its window in millimetres, the window measured from the card's top left.
local CARD_W, CARD_H = 88, 107
local WINDOW_LEFT, WINDOW_TOP, WINDOW_W, WINDOW_H = 4.5, 6, 79, 79

-- The frame picture of each render size and its size in pixels.
local FRAMES = {
  ["thumb/"] = { file = "frame_thumb.webp", w = 263, h = 320 },
  ["lo/"] = { file = "frame_lo.webp", w = 1184, h = 1440 },
  ["mid/"] = { file = "frame_mid.webp", w = 2105, h = 2560 },
  ["hi/"] = { file = "frame_hi.webp", w = 3369, h = 4096 },
}

-- Frame pictures of the borders that ran this script, by border key.
BORDER_FRAMES = BORDER_FRAMES or {}
BORDER_FRAMES[borderkey] = FRAMES

local function loadFrame(frames)
  local frame = frames[rendersize] or frames["lo/"]
  fx:removeTextureFromCache("border")
  if not fx:addTextureToCache(frame.file .. "$" .. fx:encryptString(borderkey), "border") then
    error("border " .. borderkey .. ": the archive has no readable " .. frame.file)
  end
  return frame
end

-- Saving switches the render size through changeRenderSize() without running this script
-- again, so that function must load the frame picture of the new size. It is wrapped once:
-- what was there before still runs, and then a border of this kind loads its frame.
if changeRenderSize ~= borderFrameSizeChange then
  local previous = changeRenderSize
  borderFrameSizeChange = function()
    if previous then
      previous()
    end
    local frames = BORDER_FRAMES[borderkey]
    if frames then
      loadFrame(frames)
    end
  end
  changeRenderSize = borderFrameSizeChange
end

local frame = loadFrame(FRAMES)
-- The window as fractions of the picture, y from the bottom: the same at every size.
fx:setBorderRect(WINDOW_LEFT / CARD_W, (CARD_H - WINDOW_TOP - WINDOW_H) / CARD_H,
                 WINDOW_W / CARD_W, WINDOW_H / CARD_H)
fx:setBorderSize(frame.w, frame.h)
