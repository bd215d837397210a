# The gallery paints the program's own widgets, pages and dialogs: it links the program's code.
# The fake audio drivers, devices and MIDI inputs of the tests, for the hardware page's sheets.
../tests/support/FakeDevices.cpp
