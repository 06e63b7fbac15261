-- The shipped FX besides the fallback 20001. Each key is a folder of assets/effects/fx/ whose
-- fx.txt names the icon (`filename`) given here; change both together.

INSERT INTO Fx ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg") VALUES
(20002, 'grain', 'Fine Grain', 'The quiet texture of film: fine grain that lives in the midtones and leaves clean whites alone.', 'Texture', 'fx_grain.png', 1.0, 0, 'Orvelline', ''),
(20003, 'lightleak', 'Light Leak', 'A warm glow of orange and red that crept in at one edge of the film; every picture gets its own.', 'Light', 'fx_lightleak.png', 1.0, 0, 'Orvelline', ''),
(20004, 'vignette', 'Old Lens', 'Corners that fall off gently into shade and softness, like a simple lens of long ago.', 'Lens', 'fx_vignette.png', 1.0, 0, 'Orvelline', ''),
(20005, 'dust', 'Dust & Scratches', 'A print carried in a wallet for years: a few specks of dust, a stray fibre, faint scratches from the rollers.', 'Wear', 'fx_dust.png', 1.0, 0, 'Orvelline', ''),
(20006, 'bleach', 'Bleach Bypass', 'Developed without the bleach: drained colours, dense shadows and hard, silvery contrast.', 'Process', 'fx_bleach.png', 1.0, 0, 'Orvelline', ''),
(20007, 'burn', 'Reagent Edge', 'The developer ran short at the top of the print: a pale, ragged edge with a warm stain ahead of it.', 'Wear', 'fx_burn.png', 1.0, 0, 'Orvelline', '');
