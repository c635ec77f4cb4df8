// harbix_core: the union of the logic libraries.
