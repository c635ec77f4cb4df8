// harbix_gui: the windows.
