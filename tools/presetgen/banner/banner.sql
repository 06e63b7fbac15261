-- The build's banner border (tools/presetgen/banner): only in the catalogue the presets'
-- banners are developed with, never in the shipped one.
INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (39999, 'banner', 'Banner', 'The whole banner, unframed.', 'Build only', 'banner.png', 1.0, 0, 'Orvelline', '');
