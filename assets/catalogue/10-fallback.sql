-- The three effects the effect host falls back on when no preset can be found (10001,
-- 20001, 30001), a preset combining them, and the first settings.

INSERT INTO Films ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (10001, 'neutral', 'Neutral', 'True colours, no film look.', 'Plain', 'neutral.png', 1.0, 0, 'Orvelline', '');

INSERT INTO Fx ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (20001, 'clean', 'Clean', 'The picture as the camera took it.', 'Plain', 'clean.png', 1.0, 0, 'Orvelline', '');

INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (30001, 'none', 'None', 'No frame: the picture fills the print.', 'Borderless', 'none.png', 1.0, 0, 'Orvelline', '');

INSERT INTO Favorites ("id", "film", "fx", "border", "name", "factory", "icon", "banner", "sample")
VALUES ('plain', 10001, 20001, 30001, 'Plain', 1, 'plain_icon.png', 'plain_banner.png', 'plain_sample.jpg');

INSERT INTO Settings ("id", "value") VALUES ('audio_fx', 'true');
INSERT INTO Settings ("id", "value") VALUES ('audio_clicks', 'true');
-- A first run starts on a real instant film, warm with the classic white frame, instead of the
-- plain fallback: what the camera shows first is what the application is for.
INSERT INTO Settings ("id", "value") VALUES ('preset', 'preset_golden_classic');
