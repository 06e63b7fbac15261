-- The build's banner border: the whole picture is the window and nothing is drawn over it, at
-- the size of a preset's banner, so a wide scene is developed edge to edge through a preset's
-- film and FX (vignettes and leaks laid out on the banner itself). It never ships.
fx:removeTextureFromCache("border")
if not fx:addTextureToCache("frame.png" .. "$" .. fx:encryptString(borderkey), "border") then
  error("border " .. borderkey .. ": the archive has no frame.png")
end
fx:setBorderRect(0, 0, 1, 1)
fx:setBorderSize(960, 320)
