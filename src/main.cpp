#include <cstdio>
int main() { std::puts("orvelline"); return 0; }
