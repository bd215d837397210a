# This tool is linked with the program's own code (zelvane_core), so it runs after that is
# built. Each further line names a source of another tool folder (relative to tools/) that it
# is compiled with.
zelvcontent/ZelvPackageWriter.cpp
