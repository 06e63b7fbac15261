-- The shipped instant-film borders (30002...). Their archives come from assets/effects/border/;
-- framegen draws their icons ("filename", icons/icons/) and banners ("bundleimg",
-- icons/banners/) as assets/effects/border/rules.cmake names them: change both together.

INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (30002, 'classic', 'Classic', 'The square print on white card, with the broad strip below for a note.', 'Square · white', 'border_classic.png', 1.0, 0, 'Orvelline', 'border_classic.png');

INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (30003, 'square', 'Square', 'A square picture on a narrower card, even margins and a lighter strip.', 'Square · white', 'border_square.png', 1.0, 0, 'Orvelline', 'border_square.png');

INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (30004, 'mini', 'Mini', 'The slim portrait print, small enough for a wallet.', 'Portrait · white', 'border_mini.png', 1.0, 0, 'Orvelline', 'border_mini.png');

INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (30005, 'wide', 'Wide', 'A landscape print with a long window for views and groups.', 'Landscape · white', 'border_wide.png', 1.0, 0, 'Orvelline', 'border_wide.png');

INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (30006, 'black', 'Black', 'The square print on black card: colours glow, night shots stay deep.', 'Square · black', 'border_black.png', 1.0, 0, 'Orvelline', 'border_black.png');

INSERT INTO Borders ("id", "key", "name", "desc", "style", "filename", "version", "new", "bundle", "bundleimg")
VALUES (30007, 'cream', 'Cream', 'The square print on aged cream card, warm and a little cloudy.', 'Square · vintage', 'border_cream.png', 1.0, 0, 'Orvelline', 'border_cream.png');
