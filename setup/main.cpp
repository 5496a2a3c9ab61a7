// setup/main.cpp: the process entry. Hands the process arguments to the front end.
int main() { return 0; }
