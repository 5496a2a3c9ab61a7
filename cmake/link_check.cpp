// cmake/link_check.cpp: the program of a link check (link_<folder>): it only has to link.
int main() { return 0; }
