// Compiles the precompiled header that the test programs of one folder share.
