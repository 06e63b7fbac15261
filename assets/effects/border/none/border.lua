-- Borderless: the photograph fills the whole print. The window is the whole frame picture,
-- and the frame pictures are fully transparent at the size of the print for each render
-- size (3 : 4, the camera's own shape), so saving gives the picture at exactly that size.
local PRINT_SIZES = {
  ["thumb/"] = { 240, 320 },
  ["lo/"] = { 1080, 1440 },
  ["mid/"] = { 1920, 2560 },
  ["hi/"] = { 3072, 4096 },
}

local size = PRINT_SIZES[rendersize] or PRINT_SIZES["lo/"]
useBorderFrame()
fx:setBorderRect(0, 0, 1, 1)
fx:setBorderSize(size[1], size[2])
