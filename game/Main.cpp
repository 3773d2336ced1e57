// Entry point of the game. Until the application object exists it only reports what it is.
#include <cstdio>

int main() {
    std::printf("Vantor: the application object is not built yet.\n");
    return 0;
}
