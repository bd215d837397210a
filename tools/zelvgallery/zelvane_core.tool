# The gallery paints the program's own widgets, pages and dialogs: it links the program's code.
