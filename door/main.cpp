// The door's entry point: the door kit runs the door and ends the program through its exit path.
#include "door/door.h"

int main(int argc, char** argv) {
    doorkit::Run([&] { return RunDoor(argc, argv); });
}
