-- The shipped films besides the fallback 10001. Each key is a folder of assets/effects/film/
-- whose film.txt names the look and the icon (`filename`) and banner (`bundleimg`) given here;
-- change both together.

INSERT INTO Films ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg") VALUES
(10002, 'warm', 'Golden Hour', 'Late-afternoon warmth: amber light, creamy highlights and soft brown shadows.', 'Warm', 'film_warm.png', 1.0, 0, 'Orvelline', 'film_warm.png'),
(10003, 'faded', 'Windowsill', 'A print left in the sun for a few summers: milky blacks, gentle colour and a blush in the highlights.', 'Faded', 'film_faded.png', 1.0, 0, 'Orvelline', 'film_faded.png'),
(10004, 'cool', 'Blue Morning', 'Cool early light: teal shadows and crisp blues, with faces kept natural.', 'Cool', 'film_cool.png', 1.0, 0, 'Orvelline', 'film_cool.png'),
(10005, 'expired', 'Attic Find', 'Film found in the back of a drawer: low contrast, green-tinged shadows and yellowed highlights.', 'Expired', 'film_expired.png', 1.0, 0, 'Orvelline', 'film_expired.png'),
(10006, 'monochrome', 'Soft Silver', 'Gentle black and white with open shadows and highlights that roll off softly.', 'Black & white', 'film_monochrome.png', 1.0, 0, 'Orvelline', 'film_monochrome.png'),
(10007, 'sepia', 'Old Letter', 'Warm brown-toned monochrome, like a page from a family album.', 'Sepia', 'film_sepia.png', 1.0, 0, 'Orvelline', 'film_sepia.png'),
(10008, 'cross', 'Cross Process', 'Slide film developed in the wrong chemistry: yellow highlights, blue shadows, bold contrast.', 'Cross-processed', 'film_cross.png', 1.0, 0, 'Orvelline', 'film_cross.png'),
(10009, 'vivid', 'Full Bloom', 'Rich colour and confident contrast that still keeps skin tones true.', 'Vivid', 'film_vivid.png', 1.0, 0, 'Orvelline', 'film_vivid.png'),
(10010, 'pastel', 'Sorbet', 'Light and airy: lifted tones, mint shadows and pink highlights.', 'Pastel', 'film_pastel.png', 1.0, 0, 'Orvelline', 'film_pastel.png'),
(10011, 'charcoal', 'Charcoal', 'Hard black and white with deep blacks and skies darkened as through a red filter.', 'High contrast', 'film_charcoal.png', 1.0, 0, 'Orvelline', 'film_charcoal.png');
