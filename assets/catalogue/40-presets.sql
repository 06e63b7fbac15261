-- The factory presets besides the fallback "plain": looks people pick, each a film, an FX and
-- a border. assets/effects/presets/rules.cmake reads these rows, one a line, and develops each
-- preset's icon and banner under the file names given here; they share the plain preset's
-- sample photo. Every preset has a golden picture in tests/develop/golden/<id>/.

INSERT INTO Favorites ("id", "film", "fx", "border", "name", "factory", "icon", "banner", "sample") VALUES
('preset_golden_classic', 10002, 20004, 30002, 'Golden Classic', 1, 'golden_classic_icon.png', 'golden_classic_banner.png', 'plain_sample.jpg'),
('preset_faded_summer', 10003, 20003, 30007, 'Faded Summer', 1, 'faded_summer_icon.png', 'faded_summer_banner.png', 'plain_sample.jpg'),
('preset_cool_morning', 10004, 20001, 30004, 'Cool Morning', 1, 'cool_morning_icon.png', 'cool_morning_banner.png', 'plain_sample.jpg'),
('preset_silver_square', 10006, 20002, 30003, 'Silver Square', 1, 'silver_square_icon.png', 'silver_square_banner.png', 'plain_sample.jpg'),
('preset_attic_wide', 10005, 20003, 30005, 'Attic Wide', 1, 'attic_wide_icon.png', 'attic_wide_banner.png', 'plain_sample.jpg'),
('preset_cross_grain', 10008, 20002, 30006, 'Cross Grain', 1, 'cross_grain_icon.png', 'cross_grain_banner.png', 'plain_sample.jpg'),
('preset_keepsake', 10007, 20005, 30007, 'Keepsake', 1, 'keepsake_icon.png', 'keepsake_banner.png', 'plain_sample.jpg'),
('preset_charcoal_street', 10011, 20002, 30001, 'Charcoal Street', 1, 'charcoal_street_icon.png', 'charcoal_street_banner.png', 'plain_sample.jpg'),
('preset_sorbet_mini', 10010, 20004, 30004, 'Sorbet Mini', 1, 'sorbet_mini_icon.png', 'sorbet_mini_banner.png', 'plain_sample.jpg'),
('preset_garden_party', 10009, 20001, 30002, 'Garden Party', 1, 'garden_party_icon.png', 'garden_party_banner.png', 'plain_sample.jpg'),
('preset_steel_blue', 10004, 20006, 30006, 'Steel Blue', 1, 'steel_blue_icon.png', 'steel_blue_banner.png', 'plain_sample.jpg'),
('preset_last_sheet', 10003, 20007, 30002, 'Last Sheet', 1, 'last_sheet_icon.png', 'last_sheet_banner.png', 'plain_sample.jpg');
