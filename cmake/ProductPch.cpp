// Compiled only to make a precompiled header the program's targets share.
