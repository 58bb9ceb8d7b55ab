// Placeholder entry point until the application shell is written.
#include <cstdio>

int main() {
    std::puts("KAVRO for Linux: the application shell is not built yet.");
    return 0;
}
