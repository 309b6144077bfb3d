/*
 * Prints one line saying the main window is not built yet, then exits with 0.
 */
#include <cstdio>

int main() {
    std::puts("Tarnel: the main window is not built yet.");
    return 0;
}
