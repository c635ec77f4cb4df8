// Anchor so that a folder without logic files still forms a library.
